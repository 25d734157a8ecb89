/*
 * Records a firewall policy in a tab-separated text file and offers it to callers as a tree of
 * automation objects: manager, local policy, profile, then the services and the authorized
 * applications. Property reads mostly load and parse the file again, so the objects hold little
 * state and see each other's changes through it. Every change runs through one helper that checks
 * the caller's privilege, loads the policy, edits the copy and saves it whole. Parsing is all or
 * nothing: one line that is not understood makes the whole policy unavailable, to reads and
 * changes alike.
 */
#include "platform/firewall/FirewallPolicy.h"

#include <unistd.h>

#include <atomic>
#include <new>
#include <sstream>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/HandOut.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"

using namespace platform::com;

const InterfaceDesc& INetFwService::description()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. Getter and setter of a property share one dispatch id, here 9 for Enabled; the
    // kind of access tells them apart.
    static const InterfaceDesc d("INetFwService", INetFwService::iid, &dispatchDescription(),
                                 {
                                     propget<&INetFwService::get_Name>(1, "Name", {"name"}),
                                     propget<&INetFwService::get_Enabled>(9, "Enabled", {"enabled"}),
                                     propput<&INetFwService::put_Enabled>(9, "Enabled", {"enabled"}),
                                 });
    return d;
}

const InterfaceDesc& INetFwServices::description()
{
    // DISPID_NEWENUM is the id automation clients ask for when they loop over a collection, so
    // _NewEnum has to keep that id.
    static const InterfaceDesc d(
        "INetFwServices", INetFwServices::iid, &dispatchDescription(),
        {
            propget<&INetFwServices::get_Count>(1, "Count", {"count"}),
            propget<&INetFwServices::get__NewEnum>(DISPID_NEWENUM, "_NewEnum", {"enumerator"}),
        });
    return d;
}

const InterfaceDesc& INetFwAuthorizedApplication::description()
{
    using A = INetFwAuthorizedApplication;
    static const InterfaceDesc d("INetFwAuthorizedApplication", A::iid, &dispatchDescription(),
                                 {
                                     propget<&A::get_Name>(1, "Name", {"name"}),
                                     propput<&A::put_Name>(1, "Name", {"name"}),
                                     propget<&A::get_ProcessImageFileName>(
                                         2, "ProcessImageFileName", {"path"}),
                                     propput<&A::put_ProcessImageFileName>(
                                         2, "ProcessImageFileName", {"path"}),
                                     propget<&A::get_Scope>(4, "Scope", {"scope"}),
                                     propput<&A::put_Scope>(4, "Scope", {"scope"}),
                                     propget<&A::get_Enabled>(6, "Enabled", {"enabled"}),
                                     propput<&A::put_Enabled>(6, "Enabled", {"enabled"}),
                                 });
    return d;
}

const InterfaceDesc& INetFwAuthorizedApplications::description()
{
    using A = INetFwAuthorizedApplications;
    static const InterfaceDesc d(
        "INetFwAuthorizedApplications", A::iid, &dispatchDescription(),
        {
            propget<&A::get_Count>(1, "Count", {"count"}),
            method<&A::Add>(2, "Add", {"app"}),
            method<&A::Remove>(3, "Remove", {"imageFileName"}),
            propget<&A::get__NewEnum>(DISPID_NEWENUM, "_NewEnum", {"enumerator"}),
        });
    return d;
}

const InterfaceDesc& INetFwProfile::description()
{
    using P = INetFwProfile;
    static const InterfaceDesc d(
        "INetFwProfile", P::iid, &dispatchDescription(),
        {
            propget<&P::get_FirewallEnabled>(2, "FirewallEnabled", {"enabled"}),
            propput<&P::put_FirewallEnabled>(2, "FirewallEnabled", {"enabled"}),
            propget<&P::get_ExceptionsNotAllowed>(3, "ExceptionsNotAllowed", {"notAllowed"}),
            propput<&P::put_ExceptionsNotAllowed>(3, "ExceptionsNotAllowed", {"notAllowed"}),
            propget<&P::get_Services>(10, "Services", {"services"}),
            propget<&P::get_AuthorizedApplications>(11, "AuthorizedApplications", {"apps"}),
        });
    return d;
}

const InterfaceDesc& INetFwPolicy::description()
{
    static const InterfaceDesc d(
        "INetFwPolicy", INetFwPolicy::iid, &dispatchDescription(),
        {propget<&INetFwPolicy::get_CurrentProfile>(1, "CurrentProfile", {"profile"})});
    return d;
}

const InterfaceDesc& INetFwMgr::description()
{
    static const InterfaceDesc d(
        "INetFwMgr", INetFwMgr::iid, &dispatchDescription(),
        {propget<&INetFwMgr::get_LocalPolicy>(1, "LocalPolicy", {"policy"})});
    return d;
}

namespace platform::firewall {

namespace {

// Doubles as the key of the service: findService compares names exactly, so changing this text
// makes entries in files already saved a different service.
constexpr const char* kFileSharing = "File and Printer Sharing";

// Keeps empty fields, since the parser counts them: "a", tab, tab, "b" gives three fields, and a
// trailing tab gives an empty last one. The result has at least one field even for an empty line,
// which is why the parser may look at f[0] unchecked.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        // Without a further tab the count passed is npos, which takes the rest of the line.
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The outer optional says whether the field is valid and the inner bool what it means, so a valid
// "0" still passes the parser's test.
std::optional<bool> flag(const std::string& field)
{
    if (field == "1")
        return true;
    if (field == "0")
        return false;
    return std::nullopt;
}

// -1 means no override, 0 forces an unprivileged caller and 1 a privileged one.
std::atomic<int> privilegeOverride{-1};

// VARIANT_TRUE is -1, not 1, so a C++ bool has to be mapped rather than cast.
HRESULT boolOut(VARIANT_BOOL* out, bool value)
{
    return handOutValue(value ? VARIANT_TRUE : VARIANT_FALSE, out);
}

// Reads the recorded policy, lets `change` edit it and writes it back: the unit of every change.
// `change` answers S_OK to have the policy written, or the failure to report.
template <class F>
HRESULT changePolicy(F change)
{
    // Checked before the file is touched, so an unprivileged caller gets E_ACCESSDENIED whatever
    // state the file is in.
    if (!callerIsPrivileged())
        return E_ACCESSDENIED;
    // A file that cannot be read or parsed stops the change here; going on with defaults would
    // overwrite the entries it holds.
    auto policy = loadPolicy();
    if (!policy)
        return E_FAIL;
    // Only the loaded copy has been edited so far, so returning here leaves the file as it was.
    if (HRESULT hr = change(*policy); FAILED(hr))
        return hr;
    return savePolicy(*policy) ? S_OK : E_FAIL;
}

// Matches the name exactly, case included, and answers the first entry if there are duplicates.
// The pointer goes into the policy's own vector: it is good only while that policy lives and the
// vector is not resized.
Service* findService(Policy& policy, const std::string& name)
{
    for (auto& s : policy.services)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Paths are compared without regard to case, so two spellings of one path are the same entry. The
// pointer has the same limited life as that of findService.
Application* findApplication(Policy& policy, const std::string& path)
{
    for (auto& a : policy.applications)
        if (platform::equalsIgnoreCase(a.imagePath, path))
            return &a;
    return nullptr;
}

// A service of the recorded policy, by name; reads go to the file each time.
class ServiceObject : public DispatchImpl<INetFwService> {
public:
    using Interfaces = InterfaceList<INetFwService>;
    explicit ServiceObject(std::string name) : name_(std::move(name)) {}

    HRESULT get_Name(BSTR* name) override { return handOutAnsi(name_, name); }
    HRESULT get_Enabled(VARIANT_BOOL* enabled) override
    {
        auto policy = loadPolicy();
        Service* s = policy ? findService(*policy, name_) : nullptr;
        // Fails both when the file is unusable and when the service is no longer listed in it.
        if (!s)
            return E_FAIL;
        return boolOut(enabled, s->enabled);
    }
    HRESULT put_Enabled(VARIANT_BOOL enabled) override
    {
        return changePolicy([&](Policy& policy) {
            Service* s = findService(policy, name_);
            if (!s)
                return E_FAIL;
            // Any nonzero value counts as true, so a caller passing 1 instead of VARIANT_TRUE
            // still enables the service.
            s->enabled = enabled != VARIANT_FALSE;
            return S_OK;
        });
    }

private:
    std::string name_;
};

// An authorized application: either one recorded in the policy (its changes are written through
// at once) or a new one made by the class HNetCfg.FwAuthorizedApplication, which is only data
// until it is added.
class ApplicationObject : public DispatchImpl<INetFwAuthorizedApplication> {
public:
    using Interfaces = InterfaceList<INetFwAuthorizedApplication>;
    // With the defaults this is an empty, unrecorded entry; the collection's enumerator passes
    // true for entries it read from the file.
    explicit ApplicationObject(Application data = {}, bool recorded = false)
        : data_(std::move(data)), recorded_(recorded)
    {
    }

    // The getters here answer from the object's own copy, unlike those of ServiceObject. A change
    // made to the same entry through another object shows only in items enumerated afterwards.
    HRESULT get_Name(BSTR* name) override { return handOutAnsi(data_.name, name); }
    HRESULT put_Name(BSTR name) override
    {
        return change([&](Application& a) { a.name = bstrToAnsi(name); });
    }
    HRESULT get_ProcessImageFileName(BSTR* path) override
    {
        return handOutAnsi(data_.imagePath, path);
    }
    HRESULT put_ProcessImageFileName(BSTR path) override
    {
        if (recorded_)
            return E_INVALIDARG;  // the path is the entry's key
        std::string text = bstrToAnsi(path);
        // A tab would split the path into two fields and a line end would cut the record in two.
        // The parser refuses an empty path as well, so any of these would make the whole file
        // unreadable.
        if (text.empty() || text.find_first_of("\t\n\r") != std::string::npos)
            return E_INVALIDARG;
        data_.imagePath = text;
        return S_OK;
    }
    HRESULT get_Scope(LONG* scope) override
    {
        if (!scope)
            return E_POINTER;
        *scope = data_.scope;
        return S_OK;
    }
    HRESULT put_Scope(LONG scope) override
    {
        // The accepted range is 0 to 2, the same single digit the parser accepts; a wider range
        // needs both places changed.
        if (scope < NET_FW_SCOPE_ALL || scope > NET_FW_SCOPE_CUSTOM)
            return E_INVALIDARG;
        return change([&](Application& a) { a.scope = scope; });
    }
    HRESULT get_Enabled(VARIANT_BOOL* enabled) override { return boolOut(enabled, data_.enabled); }
    HRESULT put_Enabled(VARIANT_BOOL enabled) override
    {
        return change([&](Application& a) { a.enabled = enabled != VARIANT_FALSE; });
    }

    const Application& data() const { return data_; }

private:
    // The one way name, scope and enabled are changed. An unrecorded object edits its data in
    // place and needs no privilege; a recorded one goes through changePolicy and so may be denied.
    template <class F>
    HRESULT change(F edit)
    {
        if (!recorded_) {
            edit(data_);
            return data_.name.find_first_of("\t\n\r") == std::string::npos ? S_OK : E_INVALIDARG;
        }
        // The edit is made on a copy, so that a denied or failed write leaves this object showing
        // what it showed before.
        Application edited = data_;
        edit(edited);
        // A tab in the name would give the record a sixth field, and the parser takes exactly
        // five.
        if (edited.name.find_first_of("\t\n\r") != std::string::npos)
            return E_INVALIDARG;
        // The entry is looked up by its path, which cannot change once recorded, and is replaced
        // whole by the edited copy. If it has been removed in the meantime, the answer is the
        // file-not-found code and nothing is written.
        HRESULT hr = changePolicy([&](Policy& policy) {
            Application* a = findApplication(policy, data_.imagePath);
            if (!a)
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            *a = edited;
            return S_OK;
        });
        // Taken over only after the file has been written.
        if (SUCCEEDED(hr))
            data_ = edited;
        return hr;
    }

    Application data_;
    bool recorded_;
};

// Holds the list as it was when get_Services was called, so Count and the enumeration agree with
// each other for the life of the object.
class ServicesObject : public DispatchImpl<INetFwServices> {
public:
    using Interfaces = InterfaceList<INetFwServices>;
    explicit ServicesObject(Policy policy) : policy_(std::move(policy)) {}

    HRESULT get_Count(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(policy_.services.size());
        return S_OK;
    }
    HRESULT get__NewEnum(IUnknown** enumerator) override
    {
        if (!enumerator)
            return E_POINTER;
        std::vector<Variant> items;
        for (const auto& s : policy_.services) {
            ComPtr<INetFwService> item;
            // The item gets just the name; its Enabled state is read from the file when asked for,
            // not taken from this snapshot.
            if (HRESULT hr = handOutNew<ServiceObject>(item.out(), s.name); FAILED(hr))
                return hr;
            items.push_back(interfaceVariant(item.get()));
        }
        *enumerator = createEnumVariant(std::move(items), this).detach();
        return S_OK;
    }

private:
    Policy policy_;
};

// Count and enumeration load the file on every call, so an entry added or removed through this
// object shows in the next one. An enumerator already handed out keeps the items it was made with.
class ApplicationsObject : public DispatchImpl<INetFwAuthorizedApplications> {
public:
    using Interfaces = InterfaceList<INetFwAuthorizedApplications>;
    explicit ApplicationsObject(Policy policy) : policy_(std::move(policy)) {}

    HRESULT get_Count(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        auto policy = loadPolicy();
        if (!policy)
            return E_FAIL;
        *count = static_cast<LONG>(policy->applications.size());
        return S_OK;
    }
    HRESULT Add(INetFwAuthorizedApplication* app) override
    {
        if (!app)
            return E_POINTER;
        // The entry is read through the interface and not through ApplicationObject, so any
        // implementation of it can be added. All four properties are fetched before the policy is
        // loaded, and a getter that fails ends the call with nothing changed.
        Application data;
        Bstr text;
        if (HRESULT hr = app->get_ProcessImageFileName(text.out()); FAILED(hr))
            return hr;
        data.imagePath = text.ansi();
        if (data.imagePath.empty())
            return E_INVALIDARG;
        if (HRESULT hr = app->get_Name(text.out()); FAILED(hr))
            return hr;
        data.name = text.ansi();
        VARIANT_BOOL enabled = VARIANT_TRUE;
        if (HRESULT hr = app->get_Enabled(&enabled); FAILED(hr))
            return hr;
        data.enabled = enabled != VARIANT_FALSE;
        if (HRESULT hr = app->get_Scope(&data.scope); FAILED(hr))
            return hr;
        return changePolicy([&](Policy& policy) {
            // Adding a path that is already recorded replaces the entry instead of duplicating it.
            // With "/opt/App" recorded, adding "/opt/app" leaves the count the same and the new
            // spelling, name, scope and state in place.
            if (Application* existing = findApplication(policy, data.imagePath))
                *existing = data;
            else
                policy.applications.push_back(data);
            return S_OK;
        });
    }
    HRESULT Remove(BSTR imageFileName) override
    {
        std::string path = bstrToAnsi(imageFileName);
        return changePolicy([&](Policy& policy) {
            for (auto it = policy.applications.begin(); it != policy.applications.end(); ++it)
                if (platform::equalsIgnoreCase(it->imagePath, path)) {
                    // Erasing invalidates the iterator, so the loop has to be left at once; only
                    // the first match is removed.
                    policy.applications.erase(it);
                    return S_OK;
                }
            // This failure makes changePolicy skip the save, so removing an unknown path does not
            // rewrite the file.
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        });
    }
    HRESULT get__NewEnum(IUnknown** enumerator) override
    {
        if (!enumerator)
            return E_POINTER;
        auto policy = loadPolicy();
        if (!policy)
            return E_FAIL;
        std::vector<Variant> items;
        for (const auto& a : policy->applications) {
            ComPtr<INetFwAuthorizedApplication> item;
            // Marked as recorded, so that setting a property of an enumerated item writes to the
            // file and its path is locked.
            if (HRESULT hr = handOutNew<ApplicationObject>(item.out(), a, true); FAILED(hr))
                return hr;
            items.push_back(interfaceVariant(item.get()));
        }
        *enumerator = createEnumVariant(std::move(items), this).detach();
        return S_OK;
    }

private:
    Policy policy_;
};

// Keeps no state: each property is read from or written to the file, so all profile objects agree.
class ProfileObject : public DispatchImpl<INetFwProfile> {
public:
    using Interfaces = InterfaceList<INetFwProfile>;

    HRESULT get_FirewallEnabled(VARIANT_BOOL* enabled) override
    {
        auto policy = loadPolicy();
        return policy ? boolOut(enabled, policy->firewallOn) : E_FAIL;
    }
    HRESULT put_FirewallEnabled(VARIANT_BOOL enabled) override
    {
        return changePolicy([&](Policy& p) {
            // Only this switch changes; services and applications are saved back as they were
            // loaded.
            p.firewallOn = enabled != VARIANT_FALSE;
            return S_OK;
        });
    }
    HRESULT get_ExceptionsNotAllowed(VARIANT_BOOL* notAllowed) override
    {
        auto policy = loadPolicy();
        return policy ? boolOut(notAllowed, policy->exceptionsNotAllowed) : E_FAIL;
    }
    HRESULT put_ExceptionsNotAllowed(VARIANT_BOOL notAllowed) override
    {
        return changePolicy([&](Policy& p) {
            p.exceptionsNotAllowed = notAllowed != VARIANT_FALSE;
            return S_OK;
        });
    }
    HRESULT get_Services(INetFwServices** services) override
    {
        auto policy = loadPolicy();
        if (!policy)
            return E_FAIL;
        return handOutNew<ServicesObject>(services, *policy);
    }
    HRESULT get_AuthorizedApplications(INetFwAuthorizedApplications** apps) override
    {
        auto policy = loadPolicy();
        if (!policy)
            return E_FAIL;
        return handOutNew<ApplicationsObject>(apps, *policy);
    }
};

class PolicyObject : public DispatchImpl<INetFwPolicy> {
public:
    using Interfaces = InterfaceList<INetFwPolicy>;
    HRESULT get_CurrentProfile(INetFwProfile** profile) override
    {
        // The loaded policy is thrown away: the call only makes an unusable file fail here instead
        // of at the first property of the profile.
        if (!loadPolicy())
            return E_FAIL;
        return handOutNew<ProfileObject>(profile);
    }
};

class ManagerObject : public DispatchImpl<INetFwMgr> {
public:
    using Interfaces = InterfaceList<INetFwMgr>;
    HRESULT get_LocalPolicy(INetFwPolicy** policy) override
    {
        if (!loadPolicy())
            return E_FAIL;
        return handOutNew<PolicyObject>(policy);
    }
};

// Runs during static initialization for its side effect alone, so addBuiltInClass must already
// work at that point, whatever order the source files are initialized in. The value itself is
// never needed.
[[maybe_unused]] const bool registered = [] {
    addBuiltInClass(CLSID_NetFwMgr, &createClassObject<ManagerObject>);
    addBuiltInClass(CLSID_NetFwAuthorizedApplication, &createClassObject<ApplicationObject>);
    return true;
}();

}  // namespace

// One service, switched off, and no applications added; the two switches stay as a newly made
// Policy has them.
Policy Policy::defaults()
{
    Policy policy;
    policy.services.push_back({kFileSharing, false});
    return policy;
}

// Switches with no line keep their initial values, and a repeated switch line overrides the
// earlier one. Service lines are only appended: an empty file therefore does not bring in the file
// sharing entry that a missing file gets from defaults().
std::optional<Policy> Policy::parse(const std::string& text)
{
    Policy policy;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline removes only the newline, so a file with CRLF line ends leaves the carriage
        // return here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // A carriage return left inside a line would not survive writing the policy back.
        if (line.find('\r') != std::string::npos)
            return std::nullopt;
        auto f = splitTabs(line);
        if (f[0] == "firewall" && f.size() == 2 && (f[1] == "on" || f[1] == "off")) {
            policy.firewallOn = f[1] == "on";
        } else if (f[0] == "exceptions" && f.size() == 2 &&
                   (f[1] == "allowed" || f[1] == "notallowed")) {
            policy.exceptionsNotAllowed = f[1] == "notallowed";
        } else if (f[0] == "service" && f.size() == 3 && flag(f[1])) {
            policy.services.push_back({f[2], *flag(f[1])});
        } else if (f[0] == "application" && f.size() == 5 && flag(f[1]) && f[2].size() == 1 &&
                   f[2][0] >= '0' && f[2][0] <= '2' && !f[3].empty()) {
            // The file's order differs from the struct's: enabled, scope, path, name. The fields
            // "application", "1", "2", "/opt/a", "A" give name "A", path "/opt/a", scope 2 and
            // enabled. A nameless entry still needs the tab after its path, or it has four fields
            // and is refused.
            policy.applications.push_back({f[4], f[3], f[2][0] - '0', *flag(f[1])});
        } else {
            // Refusing the file instead of skipping the line keeps the next change from silently
            // dropping an entry that was not understood.
            return std::nullopt;
        }
    }
    return policy;
}

// Has to stay in step with parse: same keywords, field order and field counts. Nothing is escaped,
// so a tab or line end inside a name or path would change how the record is read back.
std::string Policy::text() const
{
    std::string out = std::string("firewall\t") + (firewallOn ? "on" : "off") + "\n";
    out += std::string("exceptions\t") + (exceptionsNotAllowed ? "notallowed" : "allowed") + "\n";
    for (const auto& s : services)
        out += "service\t" + std::string(s.enabled ? "1" : "0") + "\t" + s.name + "\n";
    for (const auto& a : applications)
        out += "application\t" + std::string(a.enabled ? "1" : "0") + "\t" +
               std::to_string(a.scope) + "\t" + a.imagePath + "\t" + a.name + "\n";
    return out;
}

// The policy lives in the same folder as the registry hive file and moves with it.
std::string policyPath()
{
    return folderPart(Registry::hivePath()) + "/firewall-policy.txt";
}

std::optional<Policy> loadPolicy()
{
    std::string path = policyPath();
    // A missing file is the normal first state and means the defaults, which reach the disk only
    // with the first successful change. A file that exists but cannot be read or parsed is a
    // failure instead.
    if (!fileExists(path))
        return Policy::defaults();
    std::string text;
    if (!readWholeFile(path, text))
        return std::nullopt;
    return Policy::parse(text);
}

// Does not check privilege itself; changePolicy does that before it gets here.
bool savePolicy(const Policy& policy)
{
    return writeFileAtomically(policyPath(), policy.text());
}

bool callerIsPrivileged()
{
    // Loaded once, so both tests below see the same value even if another thread changes the
    // override between them.
    int forced = privilegeOverride.load();
    if (forced >= 0)
        return forced == 1;
    // The effective user id counts, so a set-uid root program is privileged whoever started it.
    return geteuid() == 0;
}

// Applies to the whole process until called again; nullopt goes back to the real user id check.
void overridePrivilegeForTests(std::optional<bool> privileged)
{
    privilegeOverride = privileged ? (*privileged ? 1 : 0) : -1;
}

}  // namespace platform::firewall
