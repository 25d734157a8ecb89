#pragma once
// The firewall of this machine: a recorded policy (firewall on or off, exceptions allowed or not,
// the services of the current profile, its authorized applications), kept in the file
// "firewall-policy.txt" beside the registry hive, and reached through the firewall manager's COM
// interfaces (class HNetCfg.FwMgr, built into the COM runtime once this library is linked).
// Reading needs no rights; every change needs a privileged caller (root) and answers
// E_ACCESSDENIED otherwise, leaving the file as it was.
//
// The file holds one record a line, fields separated by tabs:
//     firewall	on|off
//     exceptions	allowed|notallowed
//     service	<0|1 enabled>	<name>
//     application	<0|1 enabled>	<scope 0..2>	<image path>	<name>
// A missing file is the default policy: firewall on, exceptions allowed, the service
// "File and Printer Sharing" disabled, no applications. A line that does not parse makes the
// whole policy unreadable (the manager's LocalPolicy then fails with E_FAIL).

#include <optional>
#include <string>
#include <vector>

#include "platform/com/Interfaces.h"
#include "platform/com/TypeDescription.h"

enum NET_FW_SCOPE : LONG {
    NET_FW_SCOPE_ALL = 0,
    NET_FW_SCOPE_LOCAL_SUBNET = 1,
    NET_FW_SCOPE_CUSTOM = 2,
};

inline constexpr CLSID CLSID_NetFwMgr = guid("304CE942-6E39-40D8-943A-B913C40C9CD4");
inline constexpr CLSID CLSID_NetFwAuthorizedApplication =
    guid("EC9846B3-2762-4A6B-A214-6ACB603462D2");

struct INetFwService : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("79FD57C8-908E-4A36-9888-D5B3F0A444CF");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
};

struct INetFwServices : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("79649BB4-903E-421B-94C9-79848E79F6EE");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
};

struct INetFwAuthorizedApplication : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("B5E64FFA-C2C5-444E-A301-FB5E00018050");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_ProcessImageFileName(BSTR* path) = 0;
    virtual HRESULT put_ProcessImageFileName(BSTR path) = 0;
    virtual HRESULT get_Scope(LONG* scope) = 0;
    virtual HRESULT put_Scope(LONG scope) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
};

struct INetFwAuthorizedApplications : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("644EFD52-CCF9-486C-97A2-39F352570B30");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Count(LONG* count) = 0;
    // The application's image path must be set; one already listed under that path is replaced.
    virtual HRESULT Add(INetFwAuthorizedApplication* app) = 0;
    // The entry registered under that path text, compared without regard to case;
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is none.
    virtual HRESULT Remove(BSTR imageFileName) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
};

struct INetFwProfile : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("174A0DDA-E9F9-449D-993B-21AB667CA456");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_FirewallEnabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT put_FirewallEnabled(VARIANT_BOOL enabled) = 0;
    virtual HRESULT get_ExceptionsNotAllowed(VARIANT_BOOL* notAllowed) = 0;
    virtual HRESULT put_ExceptionsNotAllowed(VARIANT_BOOL notAllowed) = 0;
    virtual HRESULT get_Services(INetFwServices** services) = 0;
    virtual HRESULT get_AuthorizedApplications(INetFwAuthorizedApplications** apps) = 0;
};

struct INetFwPolicy : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("D46D2478-9AC9-4008-9DC7-5563CE5536CC");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_CurrentProfile(INetFwProfile** profile) = 0;
};

struct INetFwMgr : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("F7898AF5-CAC4-4632-A2EC-DA06E5111AF2");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_LocalPolicy(INetFwPolicy** policy) = 0;
};

namespace platform::firewall {

struct Service {
    std::string name;
    bool enabled = false;
};

struct Application {
    std::string name;
    std::string imagePath;
    LONG scope = NET_FW_SCOPE_ALL;
    bool enabled = true;
};

struct Policy {
    bool firewallOn = true;
    bool exceptionsNotAllowed = false;
    std::vector<Service> services;
    std::vector<Application> applications;

    static Policy defaults();
    // None when a line does not parse.
    static std::optional<Policy> parse(const std::string& text);
    std::string text() const;
};

std::string policyPath();
// None when the file exists but cannot be read or parsed.
std::optional<Policy> loadPolicy();
// Writes the file whole (aside, then renamed over it). False when it cannot be written.
bool savePolicy(const Policy& policy);

// Whether the calling process may change the firewall and counts as an administrator: it runs
// as root, unless a test has said otherwise.
bool callerIsPrivileged();
// For tests: answer `privileged` from now on; none goes back to asking the system.
void overridePrivilegeForTests(std::optional<bool> privileged);

}  // namespace platform::firewall
