#pragma once
// BRiShop's reports to the outside logging component ("BRiShopLog.BRLog"): object lifetimes
// (kinds below) and usage events. Without the component every report is skipped; a failing
// component never fails the operation that reports to it. Every report looks for a component
// found absent again: one that could not be made, or lacked its interface, is tried again at
// once; one whose ProgID is not registered stays absent, without a look into the hive, while
// the hive is the version it was looked for in, so that building thousands of objects costs no
// more than a look at the hive file's stamp for each.

#include <optional>
#include <string>

#include "platform/os/AtomicFile.h"

#include "platform/com/ComPtr.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

// Object kinds of objectCreated and objectDestroyed.
enum class LoggedKind : LONG {
    RepairServer = 6,
    PartsServer = 7,
    MaintenanceData = 8,
    PartsLaborDataItemList = 9,
    ServerAdmin = 10,
    MessageSet = 11,
    Message = 12,
    NavSet = 13,
    NavStateSet = 14,
    NavItem = 15,
    Manufacturer = 16,
    Price = 17,
    ParentFirmServer = 18,
};

// Usage events of logEvent.
enum class LoggedEvent : LONG { PartsChoice = 2, RepairChoice = 3, MaintenanceLines = 4, PartsLaborLines = 5 };

class ExternalLogClient {
public:
    static ExternalLogClient& instance();

    // Holds the component, creating it when its ProgID is registered; false when absent.
    bool connect();

    void logVehicle(const std::string& first, const std::string& second);
    void log(const std::string& first, const std::string& second);
    // The component's handle, or -1 when it is absent or the call failed.
    LONG objectCreated(LoggedKind kind, const std::string& text = {});
    void objectDestroyed(LoggedKind kind, LONG handle, const std::string& text = {});
    void logEvent(LoggedEvent event, const std::string& text, const std::string& clientName);

    // Lets the component go, and looks for it again at the next report (tests, and the end of
    // the process's apartment).
    void drop()
    {
        component_.reset();
        absentIn_.reset();
    }

private:
    // A failed call: E_INVALIDARG drops the component, so the next report connects again.
    void failed(HRESULT hr);

    // The hive the component's ProgID was last found missing from: its path, its stamp and
    // when it was looked at (real time, ns).
    struct AbsentIn {
        std::string hive;
        platform::FileStamp stamp;
        long long lookedAt = 0;
    };
    // Whether the hive is still the one the component was found absent in, settled before the
    // look (a hive changed within the file system's clock tick may keep its stamp).
    bool stillAbsent() const;

    platform::com::ComPtr<IBRLog> component_;
    std::optional<AbsentIn> absentIn_;
};

// One object's lifetime report: created with the object, destroyed with it.
class LoggedLifetime {
public:
    explicit LoggedLifetime(LoggedKind kind)
        : kind_(kind), handle_(ExternalLogClient::instance().objectCreated(kind))
    {
    }
    ~LoggedLifetime() { ExternalLogClient::instance().objectDestroyed(kind_, handle_); }
    LoggedLifetime(const LoggedLifetime&) = delete;
    LoggedLifetime& operator=(const LoggedLifetime&) = delete;

private:
    LoggedKind kind_;
    LONG handle_;
};

}  // namespace kez::shop
