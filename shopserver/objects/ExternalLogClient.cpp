/*
 * Forwards reports to an outside COM logging component through one shared client. Each report
 * first calls connect(), which hands back the held component or tries to make one, and the report
 * is skipped when that fails. After logVehicle, objectCreated and objectDestroyed an error goes to
 * failed(), which decides whether the connection is kept; the results of log and logEvent are
 * ignored.
 */
#include "shopserver/objects/ExternalLogClient.h"

#include <algorithm>
#include <ctime>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/os/Registry.h"

namespace kez::shop {

using platform::com::Bstr;

ExternalLogClient& ExternalLogClient::instance()
{
    static ExternalLogClient client;
    return client;
}

bool ExternalLogClient::stillAbsent() const
{
    if (!absentIn_ || absentIn_->hive != platform::Registry::hivePath())
        return false;
    const platform::FileStamp now = platform::fileStamp(absentIn_->hive);
    // An equal stamp is not enough: the later of the two file times must also lie more than
    // kSettledFileAge before the look. A hive written just before the look is therefore looked
    // into again.
    return now == absentIn_->stamp &&
           std::max(now.modified, now.changed) <
               absentIn_->lookedAt - platform::FileVersion::kSettledFileAge;
}

bool ExternalLogClient::connect()
{
    if (component_)
        return true;
    if (stillAbsent())
        return false;
    // The hive as it is before the look: a ProgID missing from it stays missing until it
    // changes. Any other failure (the component not made, or without its interface) is tried
    // again at the next report.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::string hive = platform::Registry::hivePath();
    // Stamped before the ProgID lookup, so a registration written in between shows as a changed
    // stamp next time. The time is in nanoseconds: 2 s and 5 ns give 2000000005.
    AbsentIn looked{hive, platform::fileStamp(hive),
                    static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec};
    absentIn_.reset();
    CLSID registered{};
    // The CLSID found only proves the registration; creation below uses CLSID_BRLog.
    if (FAILED(CLSIDFromProgID(u"BRiShopLog.BRLog", &registered))) {
        absentIn_ = std::move(looked);
        return false;
    }
    platform::com::ComPtr<IUnknown> object;
    if (FAILED(CoCreateInstance(CLSID_BRLog, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                    CLSCTX_REMOTE_SERVER,
                                IID_IUnknown, object.outVoid())))
        return false;
    platform::com::ComPtr<IBRLog> log;
    if (FAILED(object->QueryInterface(IBRLog::iid, log.outVoid())) || !log)
        return false;
    // Set only once the interface is held, so a non-null component_ can be called directly.
    component_ = std::move(log);
    return true;
}

void ExternalLogClient::failed(HRESULT hr)
{
    if (hr == E_INVALIDARG)
        component_.reset();
}

void ExternalLogClient::logVehicle(const std::string& first, const std::string& second)
{
    if (!connect())
        return;
    HRESULT hr = component_->logVehicle(Bstr::fromAnsi(first), Bstr::fromAnsi(second));
    if (FAILED(hr))
        failed(hr);
}

void ExternalLogClient::log(const std::string& first, const std::string& second)
{
    if (connect())
        component_->log(Bstr::fromAnsi(first), Bstr::fromAnsi(second));
}

LONG ExternalLogClient::objectCreated(LoggedKind kind, const std::string& text)
{
    if (!connect())
        return -1;
    // Stays -1 if the call succeeds without writing a handle.
    LONG handle = -1;
    HRESULT hr = component_->objectCreated(static_cast<LONG>(kind), Bstr::fromAnsi(text), &handle);
    if (FAILED(hr)) {
        failed(hr);
        return -1;
    }
    return handle;
}

void ExternalLogClient::objectDestroyed(LoggedKind kind, LONG handle, const std::string& text)
{
    if (!connect())
        return;
    HRESULT hr =
        component_->objectDestroyed(static_cast<LONG>(kind), handle, Bstr::fromAnsi(text));
    if (FAILED(hr))
        failed(hr);
}

void ExternalLogClient::logEvent(LoggedEvent event, const std::string& text,
                                 const std::string& clientName)
{
    if (connect())
        component_->logEvent(static_cast<LONG>(event), Bstr::fromAnsi(text),
                             Bstr::fromAnsi(clientName));
}

}  // namespace kez::shop
