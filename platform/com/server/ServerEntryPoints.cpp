// The entry points of an in-process server library, from the object map the library defines.
// Linked into each server library by kez_add_com_server(), which exports only these.

#include "platform/com/objects/ObjectMap.h"

using platform::com::serverObjectMap;

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return serverObjectMap().getClassObject(clsid, riid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return serverObjectMap().canUnloadNow(); }

extern "C" HRESULT DllRegisterServer() { return serverObjectMap().registerServer(); }

extern "C" HRESULT DllUnregisterServer() { return serverObjectMap().unregisterServer(); }
