// The firewall exports: the managed programs' authorized-application entries and the
// file-sharing service of the current firewall profile.

#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "firewall/CollectionWalk.h"
#include "firewall/Gatemoor.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/firewall/FirewallPolicy.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

using platform::com::Bstr;
using platform::com::ComError;
using platform::com::ComPtr;
using gatemoor::forEachItem;

namespace {

// One managed program: where the registry says it is installed, and its entry's name.
struct Program {
    // The key is relative to HKEY_LOCAL_MACHINE and the value holds a folder. The file is appended
    // to that folder and may itself start with a subfolder, as "binn\\sqlservr.exe" does. The
    // entry name is used only when an entry is created; lookups go by the program's file.
    const char* key;
    const char* value;
    const char* file;
    const char* entryName;
};

constexpr Program kVTSQLServer{"Software\\Microsoft\\Microsoft SQL Server\\BRIMOLTVT\\Setup",
                               "SQLPath", "binn\\sqlservr.exe", "SQL Server (BRIMOLTVT)"};
constexpr Program kSQLBrowser{"Software\\Microsoft\\Microsoft SQL Server\\90", "SharedCode",
                              "sqlbrowser.exe", "SQLBrowser"};
constexpr Program kTM{"Software\\QSCommercial\\TransactionManager", "InstallDirectory", "tm.exe",
                      "Quelsand Transaction Manager"};

constexpr const char* kFileSharingService = "File and Printer Sharing";
// Three distinct results let a caller tell a program that is not installed (0x80070003) from an
// installed one without an entry (0x80070002) and from an entry that is already there
// (0x80070050).
constexpr HRESULT kNotInstalled = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
constexpr HRESULT kNoEntry = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
constexpr HRESULT kEntryExists = HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);

// Only failure codes throw; a success code says nothing about the out pointer, which is why
// callers test it for null as well.
void check(HRESULT hr)
{
    if (FAILED(hr))
        throw ComError(hr);
}

// Packs a Win32 error into an HRESULT: 5 becomes 0x80070005. Error 2, a missing registry key or
// value, is turned into kNotInstalled instead, because packed plainly it would equal kNoEntry.
HRESULT win32Failure(LONG error)
{
    if (error == ERROR_FILE_NOT_FOUND)
        return kNotInstalled;
    return static_cast<HRESULT>(0x80070000u | (static_cast<DWORD>(error) & 0xFFFF));
}

bool isUserAdministrator() { return platform::firewall::callerIsPrivileged(); }

// Every export gets its profile here, so the privilege test applies to the questions as well as to
// the changes: an unprivileged caller gets E_ACCESSDENIED before any COM object is created.
// Manager and policy are released on return; only the profile is handed on.
ComPtr<INetFwProfile> getFirewallProfile()
{
    if (!isUserAdministrator())
        throw ComError(E_ACCESSDENIED);
    ComPtr<INetFwMgr> manager;
    check(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_ALL, INetFwMgr::iid,
                           reinterpret_cast<void**>(manager.out())));
    ComPtr<INetFwPolicy> policy;
    check(manager->get_LocalPolicy(policy.out()));
    if (!policy)
        throw ComError(E_POINTER);
    ComPtr<INetFwProfile> profile;
    check(policy->get_CurrentProfile(profile.out()));
    if (!profile)
        throw ComError(E_FAIL);
    return profile;
}

// Builds the program's full path from the registry and proves that it exists. A folder "C:\\Tools"
// and the file "tm.exe" give "C:\\Tools\\tm.exe"; a separator already at the folder's end is not
// doubled. A missing key, value, folder or file ends in kNotInstalled.
std::string programPath(const Program& program)
{
    HKEY key = nullptr;
    if (LONG error = RegOpenKeyExA(HKEY_LOCAL_MACHINE, program.key, 0, KEY_READ, &key);
        error != ERROR_SUCCESS)
        throw ComError(win32Failure(error));
    char buffer[MAX_PATH] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    LONG error = RegQueryValueExA(key, program.value, nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer), &size);
    // Closed before the result is examined, since the throws below would otherwise leak the key.
    RegCloseKey(key);
    if (error != ERROR_SUCCESS)
        throw ComError(win32Failure(error));
    // Other types are refused, REG_EXPAND_SZ included: nothing here expands variables.
    if (type != REG_SZ)
        throw ComError(kNotInstalled);
    // Registry strings need not end in a zero, so the length is bounded by the buffer.
    std::string folder(buffer, strnlen(buffer, sizeof buffer));
    if (!platform::folderExists(folder))
        throw ComError(kNotInstalled);
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += program.file;
    if (!platform::fileExists(path))
        throw ComError(kNotInstalled);
    return path;
}

// The file's identity (device and index), none when it does not exist. A file that exists but
// cannot be examined is a failure of its own.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::string& path)
{
    auto host = platform::hostPath(path);
    if (!host)
        return std::nullopt;
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0) {
        // These errors mean that no such file can be there, which is an answer; the rest leave the
        // question open and throw.
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
            return std::nullopt;
        throw ComError(errno == EACCES ? E_ACCESSDENIED : E_FAIL);
    }
    return std::pair{st.st_dev, st.st_ino};
}

// Finds the entry by the identity of its file rather than by comparing path text, so a different
// spelling of the path, or a link to the same file, still matches. Throws kNoEntry when the walk
// ends without a match, so the returned pointer is never null.
ComPtr<INetFwAuthorizedApplication> findAuthorizedApplication(INetFwProfile* profile,
                                                              const std::string& path)
{
    // Taken once, before the walk; the identity of each entry's file is then compared with it.
    auto wanted = fileIdentity(path);
    ComPtr<INetFwAuthorizedApplications> apps;
    check(profile->get_AuthorizedApplications(apps.out()));
    if (!apps)
        throw ComError(E_POINTER);
    ComPtr<IUnknown> enumerator;
    check(apps->get__NewEnum(enumerator.out()));
    ComPtr<INetFwAuthorizedApplication> found;
    forEachItem(enumerator.get(), [&](IDispatch* item) {
        ComPtr<INetFwAuthorizedApplication> app;
        // An item without this interface is passed over and the walk goes on.
        if (FAILED(item->QueryInterface(INetFwAuthorizedApplication::iid,
                                        reinterpret_cast<void**>(app.out()))))
            return false;
        Bstr image;
        check(app->get_ProcessImageFileName(image.out()));
        // Two missing files both have an empty identity and would compare equal; testing `wanted`
        // first keeps a vanished program from matching a stale entry.
        if (wanted && fileIdentity(image.ansi()) == wanted) {
            // The copy holds its own reference, so the entry outlives the batch it was fetched in.
            found = app;
            return true;
        }
        return false;
    });
    if (!found)
        throw ComError(kNoEntry);
    return found;
}

// Same walk as for the applications, but matched by exact service name. A missing service is
// E_FAIL, not kNoEntry.
ComPtr<INetFwService> findFileSharingService(INetFwProfile* profile)
{
    ComPtr<INetFwServices> services;
    check(profile->get_Services(services.out()));
    if (!services)
        throw ComError(E_POINTER);
    ComPtr<IUnknown> enumerator;
    check(services->get__NewEnum(enumerator.out()));
    ComPtr<INetFwService> found;
    forEachItem(enumerator.get(), [&](IDispatch* item) {
        ComPtr<INetFwService> service;
        if (FAILED(item->QueryInterface(INetFwService::iid,
                                        reinterpret_cast<void**>(service.out()))))
            return false;
        Bstr name;
        check(service->get_Name(name.out()));
        if (name.ansi() == kFileSharingService) {
            found = service;
            return true;
        }
        return false;
    });
    if (!found)
        throw ComError(E_FAIL);
    return found;
}

// Runs one export: its COM errors become its result.
std::int32_t run(const std::function<std::int32_t()>& body)
{
    // The exports have C linkage and callers that may know nothing of C++ exceptions, so what the
    // body throws is turned into a code here. ComError keeps its own HRESULT; the specific
    // handlers must stand before std::exception to be reached.
    try {
        return body();
    } catch (const ComError& e) {
        return e.error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// The exports answer 0 for yes, the reverse of a C++ bool. VARIANT_TRUE is -1, so the test is
// against VARIANT_FALSE and not against 1.
std::int32_t yesNo(VARIANT_BOOL value) { return value != VARIANT_FALSE ? 0 : 1; }

// Answers 1 only for an entry that exists and is switched off; a missing entry comes back as
// kNoEntry.
std::int32_t isExceptionEnabled(const Program& program)
{
    return run([&] {
        // Kept in a variable because get() lends a raw pointer that must stay valid during the
        // search.
        auto profile = getFirewallProfile();
        auto app = findAuthorizedApplication(profile.get(), programPath(program));
        VARIANT_BOOL enabled = VARIANT_FALSE;
        check(app->get_Enabled(&enabled));
        return yesNo(enabled);
    });
}

std::int32_t doesExceptionExist(const Program& program)
{
    return run([&]() -> std::int32_t {
        auto profile = getFirewallProfile();
        // Outside the inner try, so a program that is not installed is reported as such and not as
        // a plain "no".
        std::string path = programPath(program);
        try {
            findAuthorizedApplication(profile.get(), path);
            return 0;
        } catch (const ComError& e) {
            // Only this error means "no"; others, such as a failed walk, go on to run() and become
            // the result.
            if (e.error() == kNoEntry)
                return 1;
            throw;
        }
    });
}

// Leaves an existing entry untouched, whether enabled or not, and answers kEntryExists. The path
// is established first, so nothing is created for a program that is not installed.
std::int32_t createException(const Program& program)
{
    return run([&]() -> std::int32_t {
        auto profile = getFirewallProfile();
        std::string path = programPath(program);
        try {
            findAuthorizedApplication(profile.get(), path);
            return kEntryExists;
        } catch (const ComError&) {
            // no entry, or the walk failed: create one
        }
        ComPtr<INetFwAuthorizedApplication> app;
        check(CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_ALL,
                               INetFwAuthorizedApplication::iid,
                               reinterpret_cast<void**>(app.out())));
        // The new object is filled in completely before Add hands it to the profile's collection.
        // The scope limits the entry to the local subnet.
        check(app->put_Name(Bstr::fromAnsi(program.entryName)));
        check(app->put_ProcessImageFileName(Bstr::fromAnsi(path)));
        check(app->put_Scope(NET_FW_SCOPE_LOCAL_SUBNET));
        ComPtr<INetFwAuthorizedApplications> apps;
        check(profile->get_AuthorizedApplications(apps.out()));
        if (!apps)
            throw ComError(E_POINTER);
        check(apps->Add(app.get()));
        return 0;
    });
}

std::int32_t removeException(const Program& program)
{
    return run([&] {
        auto profile = getFirewallProfile();
        std::string path = programPath(program);
        // The found entry itself is not used: the search is made for its exception, which answers
        // kNoEntry before Remove is reached.
        findAuthorizedApplication(profile.get(), path);
        ComPtr<INetFwAuthorizedApplications> apps;
        check(profile->get_AuthorizedApplications(apps.out()));
        if (!apps)
            throw ComError(E_POINTER);
        check(apps->Remove(Bstr::fromAnsi(path)));
        return 0;
    });
}

// Changes an entry but never creates one: without an entry the result is kNoEntry.
std::int32_t setExceptionEnabled(const Program& program, bool enabled)
{
    return run([&] {
        auto profile = getFirewallProfile();
        auto app = findAuthorizedApplication(profile.get(), programPath(program));
        check(app->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE));
        return 0;
    });
}

}  // namespace

extern "C" {

std::int32_t IsFirewallEnabled()
{
    return run([] {
        VARIANT_BOOL on = VARIANT_FALSE;
        // The temporary profile lives until the end of the full expression, so the call on it is
        // valid.
        check(getFirewallProfile()->get_FirewallEnabled(&on));
        return yesNo(on);
    });
}

std::int32_t AreFirewallExceptionsEnabled()
{
    return run([] {
        VARIANT_BOOL notAllowed = VARIANT_FALSE;
        check(getFirewallProfile()->get_ExceptionsNotAllowed(&notAllowed));
        // The property is worded in the negative, so the answer is turned round and yesNo() does
        // not fit: "not allowed" gives 1, the "no" of the exports.
        return notAllowed != VARIANT_FALSE ? 1 : 0;
    });
}

// The wrappers down to RemoveTMException only bind an action to a program. Supporting another
// program takes a Program constant, a wrapper for each action and their declarations in
// Gatemoor.h.
std::int32_t CreateVTSQLServerException() { return createException(kVTSQLServer); }
std::int32_t CreateSQLBrowserException() { return createException(kSQLBrowser); }
std::int32_t CreateTMException() { return createException(kTM); }
std::int32_t DisableVTSQLServerException() { return setExceptionEnabled(kVTSQLServer, false); }
std::int32_t DisableSQLBrowserException() { return setExceptionEnabled(kSQLBrowser, false); }
std::int32_t DisableTMException() { return setExceptionEnabled(kTM, false); }
std::int32_t DoesVTSQLServerExceptionExist() { return doesExceptionExist(kVTSQLServer); }
std::int32_t DoesSQLBrowserExceptionExist() { return doesExceptionExist(kSQLBrowser); }
std::int32_t DoesTMExceptionExist() { return doesExceptionExist(kTM); }
std::int32_t EnableVTSQLServerException() { return setExceptionEnabled(kVTSQLServer, true); }
std::int32_t EnableSQLBrowserException() { return setExceptionEnabled(kSQLBrowser, true); }
std::int32_t EnableTMException() { return setExceptionEnabled(kTM, true); }
std::int32_t IsVTSQLServerExceptionEnabled() { return isExceptionEnabled(kVTSQLServer); }
std::int32_t IsSQLBrowserExceptionEnabled() { return isExceptionEnabled(kSQLBrowser); }
std::int32_t IsTMExceptionEnabled() { return isExceptionEnabled(kTM); }
std::int32_t RemoveVTSQLServerException() { return removeException(kVTSQLServer); }
std::int32_t RemoveSQLBrowserException() { return removeException(kSQLBrowser); }
std::int32_t RemoveTMException() { return removeException(kTM); }

// File sharing is a service of the profile, not an authorized application, so no installation path
// is looked up.
std::int32_t IsFileSharingExceptionEnabled()
{
    return run([] {
        auto profile = getFirewallProfile();
        VARIANT_BOOL enabled = VARIANT_FALSE;
        check(findFileSharingService(profile.get())->get_Enabled(&enabled));
        return yesNo(enabled);
    });
}

std::int32_t EnableFileSharingException()
{
    return run([] {
        auto profile = getFirewallProfile();
        // Switches on the service found in the profile; no entry is added, so a profile without
        // that service answers E_FAIL.
        check(findFileSharingService(profile.get())->put_Enabled(VARIANT_TRUE));
        return 0;
    });
}

}  // extern "C"
