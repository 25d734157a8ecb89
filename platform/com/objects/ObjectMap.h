#pragma once
// Object maps: what a module (an in-process server library, a local server program, or a program
// with classes of its own) says about the classes it serves, so that class objects, the lock
// count, registration and unregistration come from one list.
//
// A class names its identity and is listed with its registrar script:
//
//     class Shop : public DispatchImpl<IShop>, public SupportErrorInfoImpl<IShop> {
//     public:
//         using Interfaces = InterfaceList<IShop, ISupportErrorInfo>;
//         static constexpr CLSID clsid = guid("...");
//         ...
//     };
//
//     const ObjectMap& platform::com::serverObjectMap()
//     {
//         static const ObjectMap map(
//             {
//                 objectEntry<Shop>(classRegistrarScript(
//                     Shop::clsid, ClassRegistration("Shop Class")
//                                      .progIds("Kez.Shop.1", "Kez.Shop")
//                                      .typeLibrary(LIBID_Shop))),
//             },
//             kShopAppIdScript, &shopTypeLibrary());
//         return map;
//     }
//
// An in-process server library defines serverObjectMap() and is built with
// kez_add_com_server() (platform/com/CMakeLists.txt), which links the four entry points
// (DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer) and exports
// nothing else, so the library keeps its own moduleLock(). A program registers its classes for
// CoCreateInstance with registerClassObjects() and revokes them before it ends.
//
// The class objects are ClassFactory<T>: CreateInstance makes a T (aggregated when an outer
// object is given and the caller asks for IUnknown; CLASS_E_NOAGGREGATION otherwise or when T
// declares `static constexpr bool aggregatable = false`), LockServer counts on the module lock.
// A class object holds no lock itself, so DllCanUnloadNow answers S_OK when no object and no
// LockServer lock is alive.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/TypeDescription.h"

namespace platform::com {

template <class T>
class ClassFactory : public IClassFactory {
public:
    using Interfaces = InterfaceList<IClassFactory>;

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        return createInstance<T>(outer, riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            moduleLock().lock();
        else
            moduleLock().unlock();
        return S_OK;
    }
};

// A new class object of class T, asked for riid.
template <class T>
HRESULT createClassObject(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    auto* factory = new (std::nothrow) ComObject<ClassFactory<T>, false>();
    if (!factory)
        return E_OUTOFMEMORY;
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

struct ObjectMapEntry {
    CLSID clsid{};
    HRESULT (*createClassObject)(REFIID riid, void** object) = nullptr;
    std::string registrarScript;  // empty: the class is not registered
};

template <class T>
ObjectMapEntry objectEntry(std::string registrarScript = {})
{
    return {T::clsid, &createClassObject<T>, std::move(registrarScript)};
}

// The registration of a class in its usual form, named piece by piece:
//     ClassRegistration("Shop Class").progIds("Kez.Shop.1", "Kez.Shop").typeLibrary(LIBID_Shop)
struct ClassRegistration {
    explicit ClassRegistration(std::string_view description) : description(description) {}

    // Versioned ("Kez.Shop.1") and version-independent ("Kez.Shop", with CLSID and CurVer);
    // either may be empty.
    ClassRegistration& progIds(std::string_view versioned, std::string_view versionIndependent)
    {
        progId = versioned;
        versionIndependentProgId = versionIndependent;
        return *this;
    }
    ClassRegistration& typeLibrary(const GUID& libid)
    {
        typeLib = libid;
        return *this;
    }
    ClassRegistration& appId(const GUID& id)
    {
        app = id;
        return *this;
    }
    ClassRegistration& threading(std::string_view model)
    {
        threadingModel = model;
        return *this;
    }
    // LocalServer32 = %MODULE% in place of InprocServer32.
    ClassRegistration& localServer()
    {
        local = true;
        return *this;
    }

    std::string description;  // the class key's and ProgIDs' default value
    std::string progId;
    std::string versionIndependentProgId;
    GUID typeLib{};  // the class key's "TypeLib"; null for none
    GUID app{};      // the class key's value "AppID"; null for none
    std::string threadingModel = "Apartment";
    bool local = false;
};

// The script of a class in the usual form: the ProgID keys with their CLSID (and CurVer), and
// under NoRemove CLSID the class key (ForceRemove) with ProgID, VersionIndependentProgID, an
// empty Programmable key (ForceRemove), InprocServer32 = %MODULE% with its ThreadingModel (or
// LocalServer32 = %MODULE%), TypeLib and the value AppID.
std::string classRegistrarScript(REFCLSID clsid, const ClassRegistration& registration);

class ObjectMap {
public:
    // moduleScript: the module's own keys (its AppID), registered first; typeLibrary: registered
    // after the classes.
    explicit ObjectMap(std::vector<ObjectMapEntry> entries, std::string moduleScript = {},
                       const TypeLibraryDesc* typeLibrary = nullptr);

    const std::vector<ObjectMapEntry>& entries() const { return entries_; }

    // The class object of a listed class; CLASS_E_CLASSNOTAVAILABLE for another.
    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** object) const;
    // S_OK when the module's lock count is 0 (no object, no LockServer lock), else S_FALSE.
    HRESULT canUnloadNow() const;

    // Runs the module's script, every class's script and registers the type library, with
    // %MODULE% = this module's file (modulePath()). Stops at the first failure, leaving what was
    // written.
    HRESULT registerServer() const;
    // The same scripts backwards (classes and type library first, then the module's script).
    HRESULT unregisterServer() const;

    // CoRegisterClassObject for every listed class (with the type library's interface
    // descriptions, which calls from other processes need); revokeClassObjects undoes it.
    HRESULT registerClassObjects(DWORD context, DWORD flags);
    void revokeClassObjects();

private:
    std::vector<ObjectMapEntry> entries_;
    std::string moduleScript_;
    const TypeLibraryDesc* typeLibrary_;
    std::vector<DWORD> cookies_;
};

// The path of the module (shared library or program) that calls it.
std::string modulePath();

// Defined by each in-process server library: its classes.
const ObjectMap& serverObjectMap();

}  // namespace platform::com
