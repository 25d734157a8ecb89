#pragma once
// Finding and creating classes: class identifiers from ProgIDs, class objects from the
// process's class table, from the classes built into the runtime, from the runtime's own server
// modules, and from the servers the registry names.
//
// CoGetClassObject looks, in this order, at
// 1. the class objects registered in this process (CoRegisterClassObject) for a context the
//    caller allows;
// 2. the built-in classes (addBuiltInClass: outside components that have no server of their
//    own), for CLSCTX_INPROC_SERVER;
// 3. the runtime's own server modules, for CLSCTX_INPROC_SERVER: the XML DOM document classes
//    (XmlDom.h) are served by kez_xmldom.so, found beside the program (programModulePaths of
//    platform/os/Paths.h: the library folder beside the program's folder, then the program's
//    folder) without a registry entry, and loaded like a registered server;
// 4. HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, for CLSCTX_INPROC_SERVER: the shared library
//    it names is loaded (once per apartment) and asked through its DllGetClassObject;
// 5. HKEY_CLASSES_ROOT\CLSID\{clsid}\LocalServer32, for CLSCTX_LOCAL_SERVER: the out-of-process
//    half is asked (setOutOfProcessActivation).
// Failures: CO_E_NOTINITIALIZED outside an apartment, REGDB_E_CLASSNOTREG when no step knows the
// class, CO_E_DLLNOTFOUND when the library (or a runtime module, in neither place) does not load,
// CO_E_ERRORINDLL when it has no DllGetClassObject, CO_E_SERVER_EXEC_FAILURE when a local server
// is registered but nothing can start it; a server's own failure (CLASS_E_CLASSNOTAVAILABLE,
// E_NOINTERFACE) as it gives it.
//
// Libraries loaded by an apartment are freed by CoFreeUnusedLibraries and when the apartment
// ends, each only when its DllCanUnloadNow answers S_OK (a library with live objects stays).

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

// Text forms of identities. CLSIDFromString takes "{...}" or a ProgID; a text that is neither
// fails with CO_E_CLASSSTRING. StringFromGUID2 answers the characters written with the
// terminating zero, or 0 when the buffer is too small.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
// The text in memory from CoTaskMemAlloc, for the caller to free.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);

// HKEY_CLASSES_ROOT\<ProgID>\CLSID, or the CLSID of the ProgID its "CurVer" names;
// CO_E_CLASSSTRING for a ProgID that is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID, in memory from CoTaskMemAlloc; REGDB_E_CLASSNOTREG.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// serverInfo is for remote activation and is handed to the out-of-process half as it is.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid,
                         void** object);
// The class object's IClassFactory::CreateInstance; with an outer object the caller must ask
// for IUnknown (the factory answers CLASS_E_NOAGGREGATION otherwise). A local server that ended
// between handing out its class object and making the instance (RPC_E_DISCONNECTED) is
// activated once more.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);

// Where and how to activate: a named computer (null or this computer's own name activates
// here; others are refused, see Remote.h) and the authentication to use (not enforced).
struct COAUTHIDENTITY;
struct COAUTHINFO {
    DWORD dwAuthnSvc;
    DWORD dwAuthzSvc;
    LPOLESTR pwszServerPrincName;
    DWORD dwAuthnLevel;
    DWORD dwImpersonationLevel;
    COAUTHIDENTITY* pAuthIdentityData;
    DWORD dwCapabilities;
};
struct COSERVERINFO {
    DWORD dwReserved1;
    LPOLESTR pwszName;
    COAUTHINFO* pAuthInfo;
    DWORD dwReserved2;
};
// One interface asked of CoCreateInstanceEx, and the answer.
struct MULTI_QI {
    const IID* pIID;
    IUnknown* pItf;
    HRESULT hr;
};
inline constexpr HRESULT CO_S_NOTALLINTERFACES = 0x00080012;

// Creates one object and asks it for each interface of `results`: S_OK when it answers all,
// CO_S_NOTALLINTERFACES when some, E_NOINTERFACE when none (each entry has its own answer).
HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown* outer, DWORD context,
                           COSERVERINFO* serverInfo, DWORD count, MULTI_QI* results);

// Offers a class object to CoGetClassObject in this process (CLSCTX_INPROC_SERVER) and, through
// the out-of-process half, to other processes (CLSCTX_LOCAL_SERVER). The table holds a
// reference until CoRevokeClassObject.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

void CoFreeUnusedLibraries();

// Puts an object into its running state: IRunnableObject::Run when it has that interface, else
// nothing (S_OK).
HRESULT OleRun(IUnknown* object);

namespace platform::com {

// What the out-of-process half plugs into activation; every member may stay null.
struct OutOfProcessActivation {
    // The class object of a class whose LocalServer32 key names the command that starts its
    // server (the key's default value as written, "%MODULE%" already replaced at registration).
    HRESULT (*getClassObject)(REFCLSID clsid, const std::string& serverCommand, void* serverInfo,
                              REFIID riid, void** object) = nullptr;
    // A class object registered with CLSCTX_LOCAL_SERVER (after it entered the class table), and
    // its revocation.
    HRESULT (*classObjectRegistered)(REFCLSID clsid, IUnknown* classObject, DWORD flags,
                                     DWORD cookie) = nullptr;
    void (*classObjectRevoked)(DWORD cookie) = nullptr;
};
void setOutOfProcessActivation(const OutOfProcessActivation& hooks);

// A class built into the runtime: its class object's getter.
using BuiltInClassObject = HRESULT (*)(REFIID riid, void** object);
void addBuiltInClass(REFCLSID clsid, BuiltInClassObject getClassObject);

// The CLSID of a ProgID (or "{...}" text) given in bytes, nothing when it is not registered.
std::optional<CLSID> clsidFromText(std::string_view text);

}  // namespace platform::com
