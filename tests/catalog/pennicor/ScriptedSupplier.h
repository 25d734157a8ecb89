/*
 * Replaces the supplier's server with an object inside the test process, so a data source under
 * test goes through ordinary COM activation without starting another program. The fixture points
 * the registry at a temporary hive, publishes its Script through a global pointer, and only then
 * registers the class factory. An activation reaches the factory, which makes a new supplier
 * object; these objects hold no state and read their answers from the shared Script. Each request
 * is logged before it is answered, first by exact verb and parameters, then by verb alone. Tests
 * change the Script between calls and read the log afterwards.
 */
#pragma once
// A scripted supplier server in the test's own process, registered for the supplier's class
// while a SupplierFixture lives: it answers each verb as the test says and records what it was
// asked, with the separators written readably ('|' GS, '^' RS, '$' ETB).

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "catalog/pennicor/PennicorDataSource.h"
#include "catalog/pennicor/SupplierServer.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/os/CodePage.h"
#include "platform/os/Registry.h"
#include "tests/support/TempDir.h"

namespace kez::test {

using namespace platform::com;

// Requests and answers written readably: '|' is GS, '^' RS, '$' ETB.
inline std::u16string wire(std::string_view text)
{
    std::u16string out;
    for (char c : platform::utf8ToUtf16(text))
        out += c == u'|' ? char16_t{0x1D} : c == u'^' ? char16_t{0x1E} : c == u'$' ? char16_t{0x17}
                                                                                     : c;
    return out;
}

// Undoes wire() for ASCII text. Other characters keep just their low byte, so they do not come
// back as UTF-8.
inline std::string readable(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c == 0x1D ? '|' : c == 0x1E ? '^' : c == 0x17 ? '$' : static_cast<char>(c);
    return out;
}

// Giving the text alone leaves the status at 0.
struct Answer {
    std::u16string text;
    LONG status = 0;
};

// What the scripted server answers and what it was asked.
struct Script {
    LONG ready = 1;
    LONG errorCode = 0;
    std::map<std::u16string, Answer> answers;  // by verb
    std::map<std::string, Answer> requests;    // by "verb/parameters", before the verb's answer
    std::vector<std::string> seen;             // "supplier/verb/parameters"
};

// Points at the running fixture's Script from SetUp to TearDown and is null otherwise, so a
// supplier object may be called only in between.
inline Script* script = nullptr;

class ScriptedSupplier : public DispatchImpl<ISupplierServer> {
public:
    using Interfaces = InterfaceList<ISupplierServer>;

    HRESULT checkReady(LONG* ready) override
    {
        *ready = script->ready;
        return S_OK;
    }
    HRESULT request(BSTR supplier, BSTR verb, BSTR parameters, BSTR* response,
                    LONG* status) override
    {
        script->seen.push_back(readable(std::u16string(bstrView(supplier))) + "/" +
                               readable(std::u16string(bstrView(verb))) + "/" +
                               readable(std::u16string(bstrView(parameters))));
        const std::string request = readable(std::u16string(bstrView(verb))) + "/" +
                                    readable(std::u16string(bstrView(parameters)));
        auto exact = script->requests.find(request);
        // A verb without a script gets a default Answer from operator[]: empty text, status 0. It
        // must be looked up by verb alone, so an entry in `requests` can single out one set of
        // parameters.
        Answer answer = exact != script->requests.end()
                            ? exact->second
                            : script->answers[std::u16string(bstrView(verb))];
        *response = bstrFromUtf16(answer.text);
        *status = answer.status;
        // The call itself succeeds even with a nonzero status: a refusal travels in *status, not
        // in the HRESULT.
        return S_OK;
    }
    HRESULT lastError(LONG* unused, LONG* code) override
    {
        *unused = 0;
        *code = script->errorCode;
        return S_OK;
    }
};

class ScriptedFactory : public IClassFactory {
public:
    using Interfaces = InterfaceList<IClassFactory>;
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        // QueryInterface takes the caller's reference, which keeps the object alive once the
        // temporary pointer lets go of its own.
        return makeObject<ScriptedSupplier>()->QueryInterface(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

#if defined(KEZ_REGSVR) && defined(KEZ_PENNICOR_CATALOG)
// Registers (or with "-u" removes) PennicorCatalog's classes in the test's hive; kezregsvr's
// exit code.
inline int registerCatalogServer(const std::string& switches = "")
{
    // The paths are quoted, the switches are not, so that the shell splits several of them into
    // words and an empty string adds no argument.
    std::string command = std::string("'") + KEZ_REGSVR + "' " + switches + " '" +
                          KEZ_PENNICOR_CATALOG + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // A command ended by a signal has no exit code and reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

class SupplierFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        savedHive_ = std::getenv("KEZ_REGISTRY");
        ::setenv("KEZ_REGISTRY", dir_.file("hive.reg").c_str(), 1);
        script = &script_;
        // A default for SL that a test may overwrite; wire() turns each '|' into 0x1D and the '$'
        // into 0x17.
        script_.answers[u"SL"] = {wire("Y|A1|TS|B1|$")};
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        auto factory = makeObject<ScriptedFactory>();
        // The registration holds its own reference to the factory, so the local pointer may go at
        // the end of SetUp. The cookie is what TearDown needs to revoke it.
        ASSERT_EQ(CoRegisterClassObject(CLSID_SupplierServer, factory.get(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    void TearDown() override
    {
        // Revoked while COM is still initialized; the script pointer is cleared last, when no more
        // calls can arrive through COM.
        CoRevokeClassObject(cookie_);
        CoUninitialize();
        script = nullptr;
        ::setenv("KEZ_REGISTRY", savedHive_.c_str(), 1);
    }

    // Writes to the temporary hive, so it belongs after SetUp has switched KEZ_REGISTRY.
    static void recordSupplier(const std::string& name)
    {
        platform::Registry::writeString("HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog",
                                      "Supplier", name);
    }
    static std::u16string recorded()
    {
        std::u16string name;
        // Asks a new, unopened data source, so the answer does not depend on what the test's own
        // source holds in memory.
        return SUCCEEDED(CPennicorDataSource().GetSupplier(name)) ? name : u"(none)";
    }

    kez::test::TempDir dir_;
    std::string savedHive_;
    Script script_;
    DWORD cookie_ = 0;
};

}  // namespace kez::test
