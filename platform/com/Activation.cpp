/*
 * Turns a class identifier into a class object and, through its IClassFactory, into an instance.
 * CoGetClassObject asks the registered class objects first, then the built-in classes, the
 * runtime's own modules, the registry's in-process library and last its local server, as far as
 * the context allows. Registrations, built-in classes and the out-of-process hooks lie in one
 * table for the process, guarded by a mutex; loaded libraries are listed per thread and freed when
 * the apartment ends. The text functions translate between GUIDs, their text and ProgIDs, the
 * latter through the registry.
 */
#include "platform/com/Activation.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/XmlDom.h"
#include "platform/os/CodePage.h"
#include "platform/os/Guid.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/TrustedFiles.h"

namespace platform::com {

namespace {

const std::string kClasses = "HKEY_CLASSES_ROOT\\";
constexpr int kMaxCurVerHops = 4;

std::string clsidKey(REFCLSID clsid) { return kClasses + "CLSID\\" + guidText(clsid); }

// ---- The class table and the built-in classes (one per process) ---------------------------

struct RegisteredClass {
    CLSID clsid;
    ComPtr<IUnknown> object;
    DWORD context;
    DWORD flags;
    DWORD cookie;
};

// The mutex is not recursive, so the functions copy what they need under it and call class objects
// and hooks after letting go of it.
struct ClassTable {
    std::mutex mutex;
    std::vector<RegisteredClass> registered;
    DWORD nextCookie = 1;
    std::vector<std::pair<CLSID, BuiltInClassObject>> builtIn;
    OutOfProcessActivation outOfProcess;
};

ClassTable& classTable()
{
    static ClassTable table;
    return table;
}

ComPtr<IUnknown> registeredClassObject(REFCLSID clsid, DWORD context)
{
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    // One shared context bit is enough: a class registered with CLSCTX_LOCAL_SERVER (4) is found
    // by a request for 4 | 1 = 5. The earliest registration wins. The returned pointer holds a
    // reference of its own, so a revoke on another thread does not destroy the object under the
    // caller.
    for (const auto& r : table.registered)
        if (r.clsid == clsid && (r.context & context))
            return r.object;
    return {};
}

BuiltInClassObject builtInClass(REFCLSID clsid)
{
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    for (const auto& [id, getter] : table.builtIn)
        if (id == clsid)
            return getter;
    return nullptr;
}

// Takes a registration out of the table; false when the cookie names none.
bool removeRegistered(DWORD cookie, DWORD& context)
{
    // Locals are destroyed in reverse order, so the guard unlocks before this releases. A release
    // under the lock could run a destructor that calls back into this table and would then wait
    // for itself.
    ComPtr<IUnknown> released;  // released outside the lock
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    auto it = std::find_if(table.registered.begin(), table.registered.end(),
                           [&](const RegisteredClass& r) { return r.cookie == cookie; });
    if (it == table.registered.end())
        return false;
    released = std::move(it->object);
    context = it->context;
    table.registered.erase(it);
    return true;
}

OutOfProcessActivation outOfProcessHooks()
{
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    return table.outOfProcess;
}

// ---- In-process server libraries, per apartment --------------------------------------------

using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowEntry = HRESULT (*)();

// The loader counts dlopen calls, so closing this handle does not unmap a library that another
// apartment has open too. canUnloadNow is null when the library does not export it, and such a
// library is not closed.
struct ServerLibrary {
    std::string path;
    void* handle;
    GetClassObjectEntry getClassObject;
    CanUnloadNowEntry canUnloadNow;
};

struct ApartmentLibraries {
    std::vector<ServerLibrary> loaded;
    bool freedAtExit = false;
};

thread_local ApartmentLibraries libraries;

void freeUnusedLibraries()
{
    auto& loaded = libraries.loaded;
    // Going backwards, an erase moves just the entries already visited: of three libraries the
    // order is 2, 1, 0, and erasing 1 shifts the old 2 but not 0.
    for (std::size_t i = loaded.size(); i-- > 0;) {
        ServerLibrary& library = loaded[i];
        if (library.canUnloadNow && library.canUnloadNow() == S_OK) {
            ::dlclose(library.handle);
            loaded.erase(loaded.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void freeLibrariesAtApartmentExit(void*)
{
    freeUnusedLibraries();
    libraries.loaded.clear();  // libraries with live objects stay loaded for good
    // Lets a later apartment on the same thread register the exit callback again at its first
    // load.
    libraries.freedAtExit = false;
}

HRESULT loadServerLibrary(const std::string& path, GetClassObjectEntry& entry)
{
    for (const auto& library : libraries.loaded)
        if (library.path == path) {
            entry = library.getClassObject;
            return S_OK;
        }
    // Code that other users can change is not run: it would run with this process's rights.
    // A bare name is found by the loader in the system's folders.
    // The path is judged as written before what it leads to is looked at: another user's link
    // is refused as such, wherever it leads.
    if (path.find('/') != std::string::npos) {
        // lstat does not follow links, so a link that leads nowhere still passes here and is
        // sorted out below.
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0)
            return CO_E_DLLNOTFOUND;
        if (std::string reason = untrustedReason(path); !reason.empty()) {
            // This compares with the exact wording of untrustedReason; a change there would turn
            // the not-found answer into an access error.
            if (reason == path + " cannot be examined" && ::access(path.c_str(), F_OK) != 0)
                return CO_E_DLLNOTFOUND;  // a trusted link that leads nowhere
            return setErrorInfo(E_ACCESSDENIED,
                                "The library " + path + " is not loaded: " + reason + ".", "COM",
                                IID_NULL);
        }
    }
    // RTLD_NOW reports unresolved symbols here instead of in a later call; RTLD_LOCAL keeps the
    // equally named entry points of different servers apart.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return CO_E_DLLNOTFOUND;
    auto getClassObject =
        reinterpret_cast<GetClassObjectEntry>(::dlsym(handle, "DllGetClassObject"));
    if (!getClassObject) {
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    auto canUnloadNow = reinterpret_cast<CanUnloadNowEntry>(::dlsym(handle, "DllCanUnloadNow"));
    libraries.loaded.push_back({path, handle, getClassObject, canUnloadNow});
    if (!libraries.freedAtExit) {
        atApartmentExit(&freeLibrariesAtApartmentExit, nullptr);
        libraries.freedAtExit = true;
    }
    entry = getClassObject;
    return S_OK;
}

// The class object of a class that an in-process server library serves.
HRESULT libraryClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** object)
{
    GetClassObjectEntry entry = nullptr;
    if (HRESULT hr = loadServerLibrary(path, entry); FAILED(hr))
        return hr;
    return entry(clsid, riid, object);
}

// The classes the runtime serves from modules of its own, which lie beside the program.
struct RuntimeModuleClass {
    const CLSID* clsid;
    const char* file;
};
// Classes listed here are looked for before the registry's, and a missing module file ends in
// CO_E_DLLNOTFOUND without a try at InprocServer32.
constexpr RuntimeModuleClass kRuntimeModuleClasses[] = {
    {&CLSID_XmlDomDocument4, kXmlDomModuleFile},
    {&CLSID_XmlDomDocument6, kXmlDomModuleFile},
};

const char* runtimeModuleOf(REFCLSID clsid)
{
    for (const auto& c : kRuntimeModuleClasses)
        if (*c.clsid == clsid)
            return c.file;
    return nullptr;
}

// The first place of the module that holds a file; nothing when neither does.
std::optional<std::string> runtimeModulePath(const char* file)
{
    for (std::string& path : programModulePaths(file))
        if (::access(path.c_str(), F_OK) == 0)
            return std::move(path);
    return std::nullopt;
}

// A ProgID names a key right under HKEY_CLASSES_ROOT.
bool isProgIdText(std::string_view text)
{
    return !text.empty() && text.find('\\') == std::string_view::npos;
}

std::optional<CLSID> clsidOfProgId(std::string progId)
{
    // Up to five keys are read: the given one and four successors, so a circle of CurVer entries
    // comes to an end. "App.Doc" without a CLSID but with the CurVer "App.Doc.2" goes on to that
    // key. A CLSID value that is present but does not parse ends the search with nothing.
    for (int hop = 0; hop <= kMaxCurVerHops && isProgIdText(progId); ++hop) {
        if (auto text = Registry::readString(kClasses + progId + "\\CLSID", ""))
            return parseGuid(*text);
        auto next = Registry::readString(kClasses + progId + "\\CurVer", "");
        if (!next)
            return std::nullopt;
        progId = *next;
    }
    return std::nullopt;
}

LPOLESTR taskMemString(std::u16string_view text)
{
    // The + 1 is for the terminator: "ab" takes 3 units of 2 bytes. The caller owns the block and
    // frees it with CoTaskMemFree; null means out of memory.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (out) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
    }
    return out;
}

std::string textOf(LPCOLESTR text) { return utf16ToCp1252(text ? text : u""); }

HRESULT answerClsid(const std::optional<CLSID>& found, CLSID* clsid)
{
    if (!found)
        return CO_E_CLASSSTRING;
    *clsid = *found;
    return S_OK;
}

}  // namespace

void setOutOfProcessActivation(const OutOfProcessActivation& hooks)
{
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    table.outOfProcess = hooks;
}

void addBuiltInClass(REFCLSID clsid, BuiltInClassObject getClassObject)
{
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    // Duplicates are not looked for; builtInClass takes the first match, so an earlier entry for
    // the same class stays in force.
    table.builtIn.emplace_back(clsid, getClassObject);
}

std::optional<CLSID> clsidFromText(std::string_view text)
{
    // The brace alone decides: a malformed GUID text is not tried as a ProgID.
    if (!text.empty() && text.front() == '{')
        return parseGuid(text);
    return clsidOfProgId(std::string(text));
}

}  // namespace platform::com

using namespace platform;
using namespace platform::com;

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    *clsid = CLSID_NULL;
    // A null text succeeds with CLSID_NULL. A text that names no class gives CO_E_CLASSSTRING, and
    // the output stays CLSID_NULL.
    return text ? answerClsid(clsidFromText(textOf(text)), clsid) : S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!iid)
        return E_INVALIDARG;
    auto found = parseGuid(textOf(text));
    if (!found)
        return E_INVALIDARG;
    *iid = *found;
    return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size)
{
    std::string text = guidText(guid);
    // size counts the terminator: the braced form of 38 characters needs 39, and 39 is returned. A
    // smaller buffer is left untouched and gives 0.
    if (!buffer || size < static_cast<int>(text.size()) + 1)
        return 0;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (!text)
        return E_INVALIDARG;
    std::string t = guidText(clsid);
    *text = taskMemString(std::u16string(t.begin(), t.end()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    return answerClsid(clsidOfProgId(textOf(progId)), clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    auto text = Registry::readString(clsidKey(clsid) + "\\ProgID", "");
    if (!text)
        return REGDB_E_CLASSNOTREG;
    *progId = taskMemString(cp1252ToUtf16(*text));
    return *progId ? S_OK : E_OUTOFMEMORY;
}

// The first source that knows the class decides, and its failure is returned as it is: an
// in-process library that does not load is not followed by a try at the local server, even when
// the context allows both.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid,
                         void** object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (!inApartment())
        return CO_E_NOTINITIALIZED;
    if (ComPtr<IUnknown> registered = registeredClassObject(clsid, context))
        return registered->QueryInterface(riid, object);
    if (context & CLSCTX_INPROC_SERVER) {
        if (BuiltInClassObject getter = builtInClass(clsid))
            return getter(riid, object);
        if (const char* module = runtimeModuleOf(clsid)) {
            auto path = runtimeModulePath(module);
            return path ? libraryClassObject(*path, clsid, riid, object) : CO_E_DLLNOTFOUND;
        }
        if (auto path = Registry::readString(clsidKey(clsid) + "\\InprocServer32", ""))
            return libraryClassObject(*path, clsid, riid, object);
    }
    // Either bit leads to the LocalServer32 command. Starting the server and reaching its class
    // object is left to the installed hooks; without them the class is known but cannot be
    // started.
    if (context & (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)) {
        if (auto command = Registry::readString(clsidKey(clsid) + "\\LocalServer32", "")) {
            OutOfProcessActivation hooks = outOfProcessHooks();
            if (!hooks.getClassObject)
                return CO_E_SERVER_EXEC_FAILURE;
            return hooks.getClassObject(clsid, *command, serverInfo, riid, object);
        }
    }
    return REGDB_E_CLASSNOTREG;
}

namespace {

// What the class object makes of the class. A local server can end between handing out its
// class object and making the instance (its last client had just let go of it): the class
// object is then a proxy to nobody (RPC_E_DISCONNECTED), and the activation is made once more,
// which starts the server anew.
template <class Make>
HRESULT createInstance(REFCLSID clsid, DWORD context, void* serverInfo, Make&& make)
{
    for (int attempt = 1;; ++attempt) {
        // Declared within the loop, so a dead proxy is released before the class object is asked
        // for again.
        ComPtr<IClassFactory> factory;
        if (HRESULT hr = CoGetClassObject(clsid, context, serverInfo, IID_IClassFactory,
                                          factory.outVoid());
            FAILED(hr))
            return hr;
        const HRESULT hr = make(*factory);
        // Just a lost connection earns a second try, and attempt 2 returns whatever it got, so a
        // server that keeps ending does not make this loop.
        if (hr != RPC_E_DISCONNECTED || attempt == 2)
            return hr;
    }
}

}  // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return createInstance(clsid, context, nullptr, [&](IClassFactory& factory) {
        return factory.CreateInstance(outer, riid, object);
    });
}

HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown* outer, DWORD context,
                           COSERVERINFO* serverInfo, DWORD count, MULTI_QI* results)
{
    if (count == 0 || !results)
        return E_INVALIDARG;
    for (DWORD i = 0; i < count; ++i) {
        // Filled in before the activation, so the caller finds defined entries when that fails.
        results[i].pItf = nullptr;
        results[i].hr = E_NOINTERFACE;
    }
    ComPtr<IUnknown> object;
    if (HRESULT hr = createInstance(clsid, context, serverInfo,
                                    [&](IClassFactory& factory) {
                                        // This can run twice, so the pointer is emptied before the
                                        // factory writes to it again.
                                        object.reset();
                                        return factory.CreateInstance(outer, IID_IUnknown,
                                                                      object.outVoid());
                                    });
        FAILED(hr))
        return hr;
    DWORD answered = 0;
    for (DWORD i = 0; i < count; ++i) {
        results[i].hr = results[i].pIID ? object->QueryInterface(*results[i].pIID,
                                                                 reinterpret_cast<void**>(
                                                                     &results[i].pItf))
                                        : E_INVALIDARG;
        if (SUCCEEDED(results[i].hr))
            ++answered;
    }
    // Of three interfaces asked for, three answered give S_OK, two give CO_S_NOTALLINTERFACES and
    // none E_NOINTERFACE. The local reference goes at the return; from then on the pointers in
    // results keep the object alive.
    return answered == count ? S_OK : answered ? CO_S_NOTALLINTERFACES : E_NOINTERFACE;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie)
{
    if (!classObject || !cookie)
        return E_INVALIDARG;
    *cookie = 0;
    if (!inApartment())
        return CO_E_NOTINITIALIZED;
    OutOfProcessActivation hooks;
    {
        auto& table = classTable();
        std::lock_guard lock(table.mutex);
        *cookie = table.nextCookie++;
        table.registered.push_back({clsid, ComPtr<IUnknown>(classObject), context, flags, *cookie});
        hooks = table.outOfProcess;
    }
    // The hook runs outside the lock, as it may come back to the class table. The class can
    // already be found by then, so a failure has to take the entry out again and clear the cookie.
    if ((context & CLSCTX_LOCAL_SERVER) && hooks.classObjectRegistered) {
        if (HRESULT hr = hooks.classObjectRegistered(clsid, classObject, flags, *cookie);
            FAILED(hr)) {
            DWORD unused = 0;
            removeRegistered(*cookie, unused);
            *cookie = 0;
            return hr;
        }
    }
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    DWORD context = 0;
    // The entry leaves the table first, so new requests no longer find it while the hook is told.
    // The context it was registered with decides whether the hook has to know.
    if (!removeRegistered(cookie, context))
        return E_INVALIDARG;
    OutOfProcessActivation hooks = outOfProcessHooks();
    if ((context & CLSCTX_LOCAL_SERVER) && hooks.classObjectRevoked)
        hooks.classObjectRevoked(cookie);
    return S_OK;
}

void CoFreeUnusedLibraries() { freeUnusedLibraries(); }

HRESULT OleRun(IUnknown* object)
{
    if (!object)
        return E_INVALIDARG;
    ComPtr<IRunnableObject> runnable;
    // An object without IRunnableObject has no separate running state and counts as running
    // already.
    if (FAILED(object->QueryInterface(IID_IRunnableObject, runnable.outVoid())))
        return S_OK;
    return runnable->Run(nullptr);
}
