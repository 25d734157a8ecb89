/*
 * Turns a module's list of classes into class objects, registry entries and running registrations.
 * classRegistrarScript writes the text that registerServer and unregisterServer later run through
 * the registrar, with %MODULE% filled in from modulePath. getClassObject and registerClassObjects
 * both go through an entry's createClassObject, the first for one requested class, the second for
 * the whole list. Only registerClassObjects and revokeClassObjects change the map: they share
 * cookies_, which holds what is still to be revoked.
 */
#include "platform/com/objects/ObjectMap.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "platform/com/Activation.h"
#include "platform/com/Registrar.h"
#include "platform/os/Guid.h"

namespace platform::com {

std::string classRegistrarScript(REFCLSID clsid, const ClassRegistration& r)
{
    // Texts go in quotes, with a quote doubled.
    auto quoted = [](std::string_view text) {
        std::string out = "'";
        for (char c : text) {
            out += c;
            // "Bob's" becomes 'Bob''s', so the quote inside does not end the text.
            if (c == '\'')
                out += '\'';
        }
        return out + "'";
    };
    const std::string id = quoted(guidText(clsid));
    const std::string description = quoted(r.description);
    std::string s = "HKCR\n{\n";
    if (!r.progId.empty())
        s += "    " + quoted(r.progId) + " = s " + description + "\n    {\n        CLSID = s " + id +
             "\n    }\n";
    // This key is written without a versioned ProgID too; CurVer is then left out, since it would
    // have nothing to point to.
    if (!r.versionIndependentProgId.empty()) {
        s += "    " + quoted(r.versionIndependentProgId) + " = s " + description +
             "\n    {\n        CLSID = s " + id + "\n";
        if (!r.progId.empty())
            s += "        CurVer = s " + quoted(r.progId) + "\n";
        s += "    }\n";
    }
    // NoRemove keeps the shared CLSID key when a class is unregistered; ForceRemove clears the
    // class's own key before writing it, so no old values stay behind.
    s += "    NoRemove CLSID\n    {\n        ForceRemove " + id + " = s " + description +
         "\n        {\n";
    if (!r.progId.empty())
        s += "            ProgID = s " + quoted(r.progId) + "\n";
    if (!r.versionIndependentProgId.empty())
        s += "            VersionIndependentProgID = s " + quoted(r.versionIndependentProgId) + "\n";
    s += "            ForceRemove Programmable\n";
    // A local server gets no ThreadingModel, which COM reads only for in-process servers.
    if (r.local)
        s += "            LocalServer32 = s '%MODULE%'\n";
    else
        s += "            InprocServer32 = s '%MODULE%'\n            {\n"
             "                val ThreadingModel = s " +
             quoted(r.threadingModel) + "\n            }\n";
    if (!isNullGuid(r.typeLib))
        s += "            TypeLib = s " + quoted(guidText(r.typeLib)) + "\n";
    if (!isNullGuid(r.app))
        s += "            val AppID = s " + quoted(guidText(r.app)) + "\n";
    s += "        }\n    }\n}\n";
    return s;
}

ObjectMap::ObjectMap(std::vector<ObjectMapEntry> entries, std::string moduleScript,
                     const TypeLibraryDesc* typeLibrary)
    : entries_(std::move(entries)), moduleScript_(std::move(moduleScript)),
      typeLibrary_(typeLibrary)
{
}

// Searches the list in order, so the first of two entries with the same clsid wins. *object is
// null when no entry matches.
HRESULT ObjectMap::getClassObject(REFCLSID clsid, REFIID riid, void** object) const
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const auto& entry : entries_)
        if (entry.clsid == clsid)
            return entry.createClassObject(riid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ObjectMap::canUnloadNow() const { return moduleLock().count() == 0 ? S_OK : S_FALSE; }

HRESULT ObjectMap::registerServer() const
{
    const RegistrarVariable variables[] = {{"MODULE", modulePath()}};
    auto run = [&](const std::string& script) {
        return script.empty() ? S_OK
                              : runRegistrarScript(script, variables, RegistrarMode::Register);
    };
    if (HRESULT hr = run(moduleScript_); FAILED(hr))
        return hr;
    for (const auto& entry : entries_)
        if (HRESULT hr = run(entry.registrarScript); FAILED(hr))
            return hr;
    if (typeLibrary_)
        return registerTypeLibrary(*typeLibrary_, variables[0].value);
    return S_OK;
}

HRESULT ObjectMap::unregisterServer() const
{
    const RegistrarVariable variables[] = {{"MODULE", modulePath()}};
    auto run = [&](const std::string& script) {
        return script.empty() ? S_OK
                              : runRegistrarScript(script, variables, RegistrarMode::Unregister);
    };
    // A failure here leaves the module's own keys in place, as its script runs last.
    for (const auto& entry : entries_)
        if (HRESULT hr = run(entry.registrarScript); FAILED(hr))
            return hr;
    if (typeLibrary_)
        if (HRESULT hr = unregisterTypeLibrary(*typeLibrary_); FAILED(hr))
            return hr;
    return run(moduleScript_);
}

// All or nothing: if the third of three classes fails, the two cookies already stored are revoked
// and the error is returned.
HRESULT ObjectMap::registerClassObjects(DWORD context, DWORD flags)
{
    // Calls from other processes reach the objects through the descriptions of their interfaces.
    if (typeLibrary_)
        addInterfaceDescriptions(*typeLibrary_);
    for (const auto& entry : entries_) {
        ComPtr<IUnknown> classObject;
        DWORD cookie = 0;
        HRESULT hr = entry.createClassObject(IID_IUnknown, classObject.outVoid());
        if (SUCCEEDED(hr))
            hr = CoRegisterClassObject(entry.clsid, classObject.get(), context, flags, &cookie);
        if (FAILED(hr)) {
            revokeClassObjects();
            return hr;
        }
        cookies_.push_back(cookie);
    }
    return S_OK;
}

void ObjectMap::revokeClassObjects()
{
    for (DWORD cookie : cookies_)
        CoRevokeClassObject(cookie);
    // Without this a second call would revoke the same cookies again.
    cookies_.clear();
}

std::string modulePath()
{
    Dl_info info{};
    link_map* module = nullptr;
    // Looks up the address of this very function, so a library that links its own copy gets its
    // own file. The main program has an empty l_name and goes on to the /proc link below.
    if (::dladdr1(reinterpret_cast<void*>(&modulePath), &info, reinterpret_cast<void**>(&module),
                  RTLD_DL_LINKMAP) &&
        module && module->l_name && *module->l_name) {
        char resolved[PATH_MAX];
        return ::realpath(module->l_name, resolved) ? resolved : module->l_name;
    }
    // The program itself.
    char buffer[PATH_MAX];
    // readlink writes no final zero, so the string is built from the count it returns; a failure
    // gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace platform::com
