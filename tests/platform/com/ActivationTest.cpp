/*
 * Exercises COM activation from the registry entry to the living object and back to an unloaded
 * library. Many of the tests first run kezregsvr as a child process, which writes the test
 * server's keys into the hive that this process then reads when it creates objects. Others write
 * keys themselves or register class objects inside the process, to reach a single step or error.
 * The checks compare exact HRESULTs, registry contents and call counts, so a changed error code or
 * a leftover key fails here.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/os/Guid.h"
#include "tests/platform/com/ComTestSupport.h"
#include "tests/platform/com/TestServer.h"
#include "tests/platform/com/TestShop.h"
#include "tests/support/TempDir.h"

using namespace platform::com;
using platform::Registry;
using namespace kez::test;

namespace {

const std::string kClsidKey = "HKEY_CLASSES_ROOT\\CLSID\\";

// Resolves links and relative parts, because registration stores the resolved path and the tests
// compare against it. If the path cannot be resolved, it is returned as configured.
std::string serverLibrary()
{
    char resolved[PATH_MAX];
    return ::realpath(KEZ_TEST_COMSERVER, resolved) ? resolved : KEZ_TEST_COMSERVER;
}

// Runs the command through the shell with its output dropped. A command that ended by a signal, or
// could not be started, gives -1, which no real exit code (0 to 255) can equal.
int exitCodeOf(const std::string& command)
{
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// kezregsvr's exit code for a library (the test server by default).
int regsvr(const std::string& switches, const std::string& library = KEZ_TEST_COMSERVER)
{
    // The paths are quoted for the shell, so they may hold spaces; the switches are not, so "-u
    // -s" arrives as two arguments.
    return exitCodeOf(std::string("'") + KEZ_REGSVR + "' " + switches + " '" + library + "'");
}

bool serverLoaded()
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, but that handle
    // counts as a reference. It is closed again, or this query would itself keep the library
    // loaded.
    void* handle = ::dlopen(serverLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

std::string clsidText(REFCLSID clsid) { return platform::guidText(clsid); }

// Each test has a hive and an apartment of its own.
class Activation : public ::testing::Test {
protected:
    // S_OK and not S_FALSE is required: S_FALSE would mean that this thread already had an
    // apartment, left over from an earlier test.
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // As a member, the hive is built before SetUp and destroyed after TearDown, so the registry is
    // in place for the whole life of the apartment.
    PrivateHive hive_;
};

class ProgramShop : public TestShop<> {
public:
    static constexpr CLSID clsid = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C30");
};

// Counts the calls of Run, which lets the last test see that OleRun reached the object exactly
// once.
class Runnable : public IRunnableObject {
public:
    using Interfaces = InterfaceList<IRunnableObject>;
    HRESULT GetRunningClass(CLSID*) override { return E_NOTIMPL; }
    HRESULT Run(void*) override
    {
        ++runs;
        return S_OK;
    }
    BOOL IsRunning() override { return runs > 0; }
    HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT SetContainedObject(BOOL) override { return S_OK; }
    int runs = 0;
};

// A class object whose server has ended for its first calls (a proxy to nobody).
class EndedFactory : public IClassFactory {
public:
    using Interfaces = InterfaceList<IClassFactory>;
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        // The call is counted before the comparison, so the first "failures" calls fail: with 1,
        // call 1 returns the failure and call 2 makes an object.
        if (++calls <= failures)
            return failure;
        // The ComPtr holds the new object during the query. If riid is refused, the object goes
        // away on return; otherwise the caller's reference keeps it.
        ComPtr<IUnknown> made(static_cast<IRunnableObject*>(new ComObject<Runnable>()));
        return made->QueryInterface(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    int calls = 0;
    int failures = 0;
    HRESULT failure = RPC_E_DISCONNECTED;
};

// The activation hooks in the last test capture nothing, so they report through this object at
// namespace scope. Its counts add up and are not reset between uses.
struct HookLog {
    std::string command;
    int registered = 0;
    int revoked = 0;
};
HookLog hookLog;

}  // namespace

TEST_F(Activation, ARegisteredServerIsCreatedByProgIdAndClsidUntilItIsUnregistered)
{
    ASSERT_EQ(regsvr("-s"), 0);
    const std::string shopKey = kClsidKey + clsidText(CLSID_ServerShop);
    EXPECT_EQ(Registry::readString(shopKey + "\\InprocServer32", ""), serverLibrary());
    EXPECT_EQ(Registry::readString(shopKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Registry::readString(shopKey, "AppID"), clsidText(APPID_TestServer));
    EXPECT_EQ(Registry::readString("HKEY_CLASSES_ROOT\\TypeLib\\" + clsidText(LIBID_TestServer) +
                                       "\\1.0\\0\\win32",
                                   ""),
              serverLibrary());

    // The plain and the versioned name lead to the same class; the way back from the class id
    // gives the versioned name.
    for (const char16_t* name : {u"KezTest.Shop", u"KezTest.Shop.1"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(name, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_ServerShop);
    }
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_ServerShop, &progId), S_OK);
    EXPECT_EQ(std::u16string_view(progId), u"KezTest.Shop.1");
    // The text was allocated for the caller, who frees it with the task allocator.
    CoTaskMemFree(progId);

    CLSID sealed{};
    ASSERT_EQ(CLSIDFromString(u"KezTest.Sealed", &sealed), S_OK);
    // Both classes take the same path: create by class id, then call add by name through
    // IDispatch, where 2 and 3 come back as a 32-bit 5.
    for (REFCLSID clsid : {CLSID_ServerShop, sealed}) {
        ComPtr<ITestShop> shop;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ITestShop::iid, shop.outVoid()),
                  S_OK);
        EXPECT_EQ(OleRun(shop.get()), S_OK);
        Variant sum;
        EXPECT_EQ(invokeByName(shop.get(), u"add", DISPATCH_METHOD, {Variant(2), Variant(3)}, &sum),
                  S_OK);
        EXPECT_EQ(describeVariant(sum), "I4:5");
    }

    ASSERT_EQ(regsvr("-u -s"), 0);
    // Unregistering takes out the server's own keys, program names included, while the four shared
    // parent keys stay behind empty.
    EXPECT_EQ(PrivateHive::contents(), "[HKEY_CLASSES_ROOT\\AppID]\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n"
                                       "[HKEY_CLASSES_ROOT\\Interface]\n\n"
                                       "[HKEY_CLASSES_ROOT\\TypeLib]\n");
    CLSID clsid{};
    // An unknown name and an unknown class id fail with different codes, so both are checked.
    EXPECT_EQ(CLSIDFromProgID(u"KezTest.Shop", &clsid), CO_E_CLASSSTRING);
    ComPtr<IUnknown> none;
    EXPECT_EQ(CoCreateInstance(CLSID_ServerShop, nullptr, CLSCTX_ALL, IID_IUnknown,
                               none.outVoid()),
              REGDB_E_CLASSNOTREG);
}

// A server that ended between handing out its class object and making the instance is asked
// once more (which starts it anew); a server that stays gone, or any other failure, is
// answered as it is.
TEST_F(Activation, AnInstanceOfAServerThatEndedMeanwhileIsAskedForOnceMore)
{
    // This id is never written to the registry; it can be found only while a class object is
    // registered for it below.
    constexpr CLSID kFading = guid("5A0C2E7B-9D41-4F36-8E1A-2B7C6D0F9E35");
    struct Case {
        int failures;
        HRESULT failure;
        HRESULT answer;
        int calls;
    };
    // One lost connection costs two calls and succeeds. Five also stop after two calls, as there
    // is a single retry, and the error is passed on. E_FAIL is no sign of an ended server, so it
    // gets one call.
    const Case cases[] = {
        {1, RPC_E_DISCONNECTED, S_OK, 2},
        {5, RPC_E_DISCONNECTED, RPC_E_DISCONNECTED, 2},
        {1, E_FAIL, E_FAIL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        auto* factory = new ComObject<EndedFactory>();
        // Holds the factory for the whole round, so the raw pointer may still be read for its call
        // count after activation.
        ComPtr<IClassFactory> held(factory);
        factory->failures = c.failures;
        factory->failure = c.failure;
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(kFading, held.get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        ComPtr<IRunnableObject> object;
        EXPECT_EQ(CoCreateInstance(kFading, nullptr, CLSCTX_INPROC_SERVER,
                                   IRunnableObject::iid, object.outVoid()),
                  c.answer);
        EXPECT_EQ(factory->calls, c.calls);
        EXPECT_EQ(object != nullptr, SUCCEEDED(c.answer));
        // Each round registers a new factory under the same id, so the old one must be gone before
        // the next round looks it up.
        EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    }
}

TEST_F(Activation, KezregsvrReportsWhatWentWrong)
{
    // Exit code 1 stands for wrong usage (no library, unknown switch), 2 for a library that does
    // not load or lacks the entry point, 3 for a registration that could not be stored.
    EXPECT_EQ(exitCodeOf(std::string("'") + KEZ_REGSVR + "'"), 1);
    EXPECT_EQ(regsvr("-x"), 1);
    EXPECT_EQ(regsvr("", "/nowhere/none.so"), 2);
    EXPECT_EQ(regsvr("", KEZ_COM_LIBRARY), 2);  // no DllRegisterServer
    // A hive whose folder is a file cannot be written.
    TempDir dir;
    dir.write("file", "");
    ::setenv("KEZ_REGISTRY", dir.file("file/hive.reg").c_str(), 1);
    // The child inherits KEZ_REGISTRY from this process. The library itself is fine, so the answer
    // is 3 and not 2.
    EXPECT_EQ(regsvr(""), 3);
}

TEST_F(Activation, DllCanUnloadNowCountsLiveObjectsAndFactoryLocks)
{
    ASSERT_EQ(regsvr("-s"), 0);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_ServerShop, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.outVoid()),
              S_OK);
    // A non-null handle shows that activation loaded the library, and it keeps the code mapped
    // while canUnloadNow is called.
    void* handle = ::dlopen(serverLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnloadNow = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnloadNow, nullptr);

    EXPECT_EQ(canUnloadNow(), S_OK);  // a class object alone holds no lock
    factory->LockServer(TRUE);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ComPtr<ITestShop> shop;
    ASSERT_EQ(factory->CreateInstance(nullptr, ITestShop::iid, shop.outVoid()), S_OK);
    factory->LockServer(FALSE);
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // the object
    // Factory and handle are both given up, so from here on only the COM runtime's own hold and
    // the shop matter. A handle left open would keep the library loaded and fail the last check.
    factory.reset();
    ::dlclose(handle);

    // The shop is still alive, so this must not unload the library; the call of Add then runs code
    // that lives in it.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(serverLoaded());
    LONG sum = 0;
    EXPECT_EQ(shop->Add(20, 22, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    // The object has to be released before the libraries are freed, since its release runs code of
    // the library.
    shop.reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(serverLoaded());
}

TEST_F(Activation, FactoriesAggregateOnlyForIUnknownAndOnlyClassesThatAllowIt)
{
    ASSERT_EQ(regsvr("-s"), 0);
    CountedObject outer;
    void* object = nullptr;
    // Two separate refusals: an outer object with an interface other than IUnknown, then a class
    // that does not aggregate even when asked for IUnknown. Neither may leave a pointer in object.
    EXPECT_EQ(CoCreateInstance(CLSID_ServerShop, &outer, CLSCTX_INPROC_SERVER, ITestShop::iid,
                               &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_ServerSealedShop, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);

    ComPtr<IUnknown> inner;
    ASSERT_EQ(CoCreateInstance(CLSID_ServerShop, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               inner.outVoid()),
              S_OK);
    ComPtr<ITestShop> shop = inner.as<ITestShop>();
    ASSERT_TRUE(shop);
    EXPECT_TRUE(sameObject(shop.get(), &outer));  // the outer object is the identity
    shop.reset();
    // The inner object is still held here, yet the outer count is back at one: the aggregate keeps
    // no reference to its outer object, which would otherwise form a cycle.
    EXPECT_EQ(outer.refs, 1u);
}

TEST_F(Activation, FailuresNameTheStepThatFailed)
{
    ASSERT_EQ(regsvr("-s"), 0);
    // Differs from the test server's shop only in its last byte (F0 for 10), so the server loads
    // and answers but does not know the class.
    const CLSID probe = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1CF0");
    const std::string key = kClsidKey + clsidText(probe);
    struct Case {
        const char* what;
        const char* subkey;  // of the class key; null: not registered
        std::string value;
        DWORD context;
        HRESULT hr;
    };
    // The codes tell how far activation came: no key, a library that is not there, one without the
    // entry point, one that does not offer the class. A LocalServer32 key counts only if the
    // context allows a local server; asked for in-process, the class is simply not registered.
    const Case cases[] = {
        {"not registered", nullptr, "", CLSCTX_ALL, REGDB_E_CLASSNOTREG},
        {"missing library", "InprocServer32", "/nowhere/none.so", CLSCTX_ALL, CO_E_DLLNOTFOUND},
        {"no entry point", "InprocServer32", KEZ_COM_LIBRARY, CLSCTX_ALL, CO_E_ERRORINDLL},
        {"not in the server's map", "InprocServer32", serverLibrary(), CLSCTX_ALL,
         CLASS_E_CLASSNOTAVAILABLE},
        {"local server, nothing starts it", "LocalServer32", "/opt/kez/shop -Embedding",
         CLSCTX_ALL, CO_E_SERVER_EXEC_FAILURE},
        {"local server, in-process asked", "LocalServer32", "/opt/kez/shop", CLSCTX_INPROC_SERVER,
         REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the class key, or an InprocServer32 left by an earlier case
        // would still be there for the local server cases. In the first round there is nothing to
        // delete, so the result is not checked.
        Registry::deleteTree(key);
        if (c.subkey) {
            ASSERT_TRUE(Registry::writeString(key + "\\" + c.subkey, "", c.value));
        }
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(probe, nullptr, c.context, IID_IUnknown, object.outVoid()),
                  c.hr);
        EXPECT_FALSE(object);
    }

    HRESULT outside = S_OK;
    // The class is registered, but the fixture's CoInitialize covers only its own thread, so the
    // missing apartment is what fails here. The join makes it sound to read the result afterwards.
    std::thread([&] {
        ComPtr<IUnknown> object;
        outside = CoCreateInstance(CLSID_ServerShop, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   object.outVoid());
    }).join();
    EXPECT_EQ(outside, CO_E_NOTINITIALIZED);
}

TEST_F(Activation, LibrariesOthersCanChangeAreNotLoaded)
{
    ASSERT_EQ(regsvr("-s"), 0);
    const std::string key = kClsidKey + clsidText(CLSID_ServerShop) + "\\InprocServer32";
    TempDir dir;
    // How the registered name leads to the library: as itself, or through a link in a closed
    // folder (ours, or another user's, which may even lead nowhere: it is refused as a link of
    // another user before what it leads to is looked at).
    enum class Through { Library, OwnLink, ForeignLink, ForeignLinkToNothing };
    struct Case {
        const char* what;
        mode_t folderMode;
        bool foreignFile;
        Through through;
        const char* named;  // what the refusal names; null: the library loads
    };
    // The closed folder comes last with no refusal expected: it shows that a copied library does
    // load, so the refusals above come from modes and owners.
    const Case cases[] = {
        {"a folder its group can write", 0775, false, Through::Library,
         "can be written by its group"},
        {"a folder all can write", 0777, false, Through::Library, "can be written by all users"},
        {"a file of another user", 0755, true, Through::Library, "belongs to another user"},
        {"a link to a library in a folder its group can write", 0775, false, Through::OwnLink,
         "can be written by its group"},
        {"a link of another user to a closed library", 0755, false, Through::ForeignLink,
         "belongs to another user"},
        {"a link of another user that leads nowhere", 0755, false, Through::ForeignLinkToNothing,
         "belongs to another user"},
        {"a closed folder of ours", 0755, false, Through::Library, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own folder, copy and link name through n, so no mode or owner
        // carries over.
        std::string folder = dir.file("lib" + std::to_string(++n));
        std::filesystem::create_directory(folder);
        std::string library = folder + "/server.so";
        std::filesystem::copy_file(serverLibrary(), library);
        // Only root may give files away. Without that right the whole test ends here as skipped,
        // after the cases before this one have been checked.
        if (c.foreignFile && ::chown(library.c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "giving a file to another user needs root";
        }
        // The mode is set explicitly, because the umask may strip the write bits from a folder
        // when it is created.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        std::string registered = library;
        if (c.through != Through::Library) {
            registered = dir.file("link" + std::to_string(n) + ".so");
            std::filesystem::create_symlink(
                c.through == Through::ForeignLinkToNothing ? folder + "/none.so" : library,
                registered);
            const bool foreign = c.through != Through::OwnLink;
            // lchown changes the link itself; chown would follow it to the library, or fail where
            // the link leads nowhere.
            if (foreign && ::lchown(registered.c_str(), 65534, 65534) != 0) {
                GTEST_SKIP() << "giving a link to another user needs root";
            }
        }
        ASSERT_TRUE(Registry::writeString(key, "", registered));
        ComPtr<IUnknown> object;
        HRESULT hr = CoCreateInstance(CLSID_ServerShop, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IUnknown, object.outVoid());
        if (!c.named) {
            EXPECT_EQ(hr, S_OK);
            continue;
        }
        EXPECT_EQ(hr, E_ACCESSDENIED);
        ComPtr<IErrorInfo> info = takeErrorInfo(nullptr, IID_NULL);
        Bstr description;
        // Without error info the description stays empty and the two searches below fail, instead
        // of a null pointer being followed.
        if (info)
            info->GetDescription(description.out());
        // The message has to name the path as registered, which for a link is the link and not its
        // target.
        EXPECT_NE(description.ansi().find(registered), std::string::npos) << description.ansi();
        EXPECT_NE(description.ansi().find(c.named), std::string::npos) << description.ansi();
    }
}

TEST_F(Activation, ProgIdsFollowCurVerAndTextsParse)
{
    // Kez.Shop has no CLSID of its own and reaches one through CurVer. Loop.A and Loop.B point at
    // each other, so following CurVer must end with an error and not run forever.
    ASSERT_TRUE(Registry::writeString("HKEY_CLASSES_ROOT\\Kez.Shop.2\\CLSID", "",
                                      clsidText(CLSID_ServerShop)));
    ASSERT_TRUE(Registry::writeString("HKEY_CLASSES_ROOT\\Kez.Shop\\CurVer", "", "Kez.Shop.2"));
    ASSERT_TRUE(Registry::writeString("HKEY_CLASSES_ROOT\\Loop.A\\CurVer", "", "Loop.B"));
    ASSERT_TRUE(Registry::writeString("HKEY_CLASSES_ROOT\\Loop.B\\CurVer", "", "Loop.A"));
    ASSERT_TRUE(Registry::writeString("HKEY_CLASSES_ROOT\\Bad\\CLSID", "", "not a guid"));
    struct Case {
        const char16_t* text;
        HRESULT hr;
    };
    // Names match whatever their case. A name with a backslash is refused although that key
    // exists, so a text cannot reach into subkeys.
    const Case cases[] = {
        {u"Kez.Shop", S_OK},
        {u"kez.shop.2", S_OK},
        {u"{6c1e0a41-2b7d-4f0e-9c55-0d2e7a9b1c10}", S_OK},
        {u"Loop.A", CO_E_CLASSSTRING},
        {u"Bad", CO_E_CLASSSTRING},
        {u"Kez.Shop.2\\CLSID", CO_E_CLASSSTRING},
        {u"{6c1e0a41-2b7d}", CO_E_CLASSSTRING},
        {u"", CO_E_CLASSSTRING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::com::bstrToUtf8(Bstr(c.text)));
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.hr);
        // A failed parse must leave the null id, even for "{6c1e0a41-2b7d}", which begins like a
        // real one.
        EXPECT_EQ(clsid, c.hr == S_OK ? CLSID_ServerShop : CLSID_NULL);
    }

    OLECHAR text[39];
    // The text takes 32 digits, 4 hyphens and 2 braces, and the closing null makes 39. A buffer of
    // 38 is one short and gives 0; success returns the count with the null.
    EXPECT_EQ(StringFromGUID2(CLSID_ServerShop, text, 38), 0);
    ASSERT_EQ(StringFromGUID2(CLSID_ServerShop, text, 39), 39);
    EXPECT_EQ(std::u16string_view(text), u"{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C10}");
}

TEST_F(Activation, ClassesOfTheProgramAndTheOutOfProcessHooks)
{
    ObjectMap map({objectEntry<ProgramShop>(classRegistrarScript(
        ProgramShop::clsid, ClassRegistration("Program Shop").localServer()))});
    ASSERT_EQ(map.registerServer(), S_OK);
    EXPECT_EQ(Registry::readString(kClsidKey + clsidText(ProgramShop::clsid) + "\\LocalServer32",
                                   ""),
              modulePath());
    // Ties the test to the name of its executable, so renaming the program means changing this
    // line.
    EXPECT_NE(modulePath().find("platform_com_tests"), std::string::npos);

    ASSERT_EQ(map.registerClassObjects(CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE), S_OK);
    ComPtr<ITestShop> shop;
    EXPECT_EQ(CoCreateInstance(ProgramShop::clsid, nullptr, CLSCTX_INPROC_SERVER, ITestShop::iid,
                               shop.outVoid()),
              S_OK);
    map.revokeClassObjects();
    // The LocalServer32 key is still registered, but an in-process request does not use it, so
    // revoking the class object is enough to make the class unknown.
    EXPECT_EQ(CoCreateInstance(ProgramShop::clsid, nullptr, CLSCTX_INPROC_SERVER, ITestShop::iid,
                               shop.outVoid()),
              REGDB_E_CLASSNOTREG);

    OutOfProcessActivation hooks;
    // Takes the place of starting the program: it gets the command from LocalServer32 and hands
    // out a class object made in this process.
    hooks.getClassObject = [](REFCLSID clsid, const std::string& command, void*, REFIID riid,
                              void** object) {
        hookLog.command = command;
        return createClassObject<ProgramShop>(riid, object);
    };
    hooks.classObjectRegistered = [](REFCLSID, IUnknown*, DWORD, DWORD) {
        ++hookLog.registered;
        return S_OK;
    };
    hooks.classObjectRevoked = [](DWORD) { ++hookLog.revoked; };
    setOutOfProcessActivation(hooks);
    EXPECT_EQ(CoCreateInstance(ProgramShop::clsid, nullptr, CLSCTX_LOCAL_SERVER, ITestShop::iid,
                               shop.outVoid()),
              S_OK);
    EXPECT_EQ(hookLog.command, modulePath());
    // The hooks were set after the in-process registration above, so they see just this one. The
    // map has one class, hence one registered and one revoked.
    ASSERT_EQ(map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), S_OK);
    map.revokeClassObjects();
    // The hooks are shared by the process and would reach later tests. They are cleared after the
    // revoke, which still has to be reported to them.
    setOutOfProcessActivation({});
    EXPECT_EQ(hookLog.registered, 1);
    EXPECT_EQ(hookLog.revoked, 1);
    EXPECT_EQ(map.unregisterServer(), S_OK);
    EXPECT_EQ(PrivateHive::contents(), "[HKEY_CLASSES_ROOT\\CLSID]\n");

    auto runnable = makeObject<Runnable>();
    EXPECT_EQ(OleRun(static_cast<IRunnableObject*>(runnable.get())), S_OK);
    EXPECT_EQ(runnable->runs, 1);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}
