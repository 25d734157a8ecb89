// The vehicle server program as clients meet it: registration in a hive of the test's own, the
// server started by COM, shared, ended when idle, killed; every member called across processes;
// a vehicle handed from one client to another process.

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <unistd.h>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/com/Variant.h"
#include "platform/gui/Messages.h"
#include "platform/os/Guid.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "tests/platform/com/RemoteFixture.h"
#include "vehicleserver/VehicleObjects.h"

using namespace platform::com;
using namespace vehicleserver;
using namespace kez::test;
using namespace std::chrono_literals;

namespace {

// Runs the real server program against a private registry hive and a private COM runtime folder,
// so tests neither see nor change the user's registration. Each test starts with the classes
// registered and COM initialized; creating a vehicle by its ProgID makes COM start the server,
// whose process id is then read from the running-class table. The server inherits the environment
// set here, including its idle time, and ends by itself once the test has released its objects.
// Tests therefore have to drop their references before teardown, which waits for that end.
class VehicleServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The members are built before SetUp runs, so the hive and the environment are in place
        // when the program registers itself.
        ASSERT_EQ(runProgram({KEZ_VEHICLESERVER, "-RegServer"}), 0);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        addVehicleInterfaceDescriptions();
    }
    // Pointers local to the test body are already released here, so a server with no other client
    // becomes idle and ends within the wait. The test for a positive id matters beyond the wait:
    // kill with process id 0 would signal the test's own process group.
    void TearDown() override
    {
        CoUninitialize();
        if (pid_t server = serverProcess(); server > 0 && !waitForEnd(server, 5s))
            ::kill(server, SIGKILL);
    }

    // Uses the ProgID without a version number. A failure is recorded but does not stop the test,
    // so callers check the returned pointer before using it.
    ComPtr<IiSHOPVehicle> createVehicle()
    {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(u"BRiSHOPVehicleServer.Vehicle", &clsid), S_OK);
        ComPtr<IiSHOPVehicle> vehicle;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IiSHOPVehicle::iid,
                                   vehicle.outVoid()),
                  S_OK);
        return vehicle;
    }

    // The process serving the vehicle class: the running-class table's entry links to the
    // apartment's socket, named "<pid>-<n>-<random>".
    pid_t serverProcess() const
    {
        // With the error code a missing entry raises no exception; the answer is then 0, meaning
        // that no process serves the class.
        std::error_code error;
        auto target = std::filesystem::read_symlink(
            folder_ + "/class-" + platform::guidText(CLSID_Vehicle), error);
        // atol stops at the first character that is not a digit, so a name such as "1234-1-ab"
        // gives 1234.
        return error ? 0 : static_cast<pid_t>(std::atol(target.filename().c_str()));
    }

    // The order of these members matters: the folder's path is built from dir_, and the
    // environment variable from that path. They are destroyed in reverse, so the variables are
    // restored before the directory goes.
    TempDir dir_;
    PrivateHive hive_;
    std::string folder_ = dir_.file("com");
    ScopedEnvironment runtime_{"KEZ_COM_RUNTIME_DIR", folder_};
    // A short idle time keeps teardown quick; a test that measures the idle time sets a longer one
    // of its own.
    ScopedEnvironment idle_{"KEZ_VEHICLESERVER_IDLE_MS", "300"};
};

std::string hiveText() { return PrivateHive::contents(); }

// A collection class this process serves, for a client to hand its vehicle to; it keeps the
// last one made.
class Receiver : public CQualifierCollection {
public:
    static constexpr CLSID clsid = guid("6A0D1E52-3C4B-4F0E-9A51-7B2C8D9E0F31");
    // Static, because COM creates the object on a client's request and the test has no pointer of
    // its own to it.
    static inline ComPtr<IiSHOPVehicleQualifierSet> kept;

    HRESULT finalConstruct()
    {
        kept = static_cast<IiSHOPVehicleQualifierSet*>(this);
        return S_OK;
    }
};

TEST_F(VehicleServer, RegistersAndUnregistersItsClasses)
{
    std::string text = hiveText();
    // The TypeLib entry has no closing bracket, so it matches the key itself as well as keys below
    // it.
    for (const char* key :
         {"[HKEY_CLASSES_ROOT\\AppID\\{BB072C5E-824E-412C-8015-44DCCCD814D3}]",
          "[HKEY_CLASSES_ROOT\\AppID\\BRiSHOPVehicleServer.EXE]",
          "[HKEY_CLASSES_ROOT\\BRiSHOPVehicleServer.Navigator\\CurVer]",
          "[HKEY_CLASSES_ROOT\\CLSID\\{0846EA04-1F3A-4155-96FE-2F26582623CE}\\LocalServer32]",
          "[HKEY_CLASSES_ROOT\\CLSID\\{58DBE1F0-A6C8-499F-9526-56E920B20FFB}\\Programmable]",
          "[HKEY_CLASSES_ROOT\\TypeLib\\{08FF6339-5EC5-4E77-971F-F52A9C697D0D}"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    // The hive holds the program's path with symbolic links resolved, hence the canonical form.
    EXPECT_NE(text.find(std::filesystem::canonical(KEZ_VEHICLESERVER).string()), std::string::npos);

    ASSERT_EQ(runProgram({KEZ_VEHICLESERVER, "/REGSERVER"}), 0) << "registering again";
    ASSERT_EQ(runProgram({KEZ_VEHICLESERVER, "-UnregServer"}), 0);
    text = hiveText();
    EXPECT_EQ(text.find("BRiSHOPVehicleServer"), std::string::npos) << text;
    EXPECT_EQ(text.find("08FF6339"), std::string::npos) << text;
    // AppID and CLSID are shared by all COM programs, so unregistering removes the server's own
    // keys below them and leaves these two standing.
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\AppID]"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID]"), std::string::npos);
}

TEST_F(VehicleServer, WithoutItsScriptsRegistrationFailsAndChangesNothing)
{
    // A copy of the program without the resource pack that holds its registrar scripts.
    const std::string copy = dir_.file("BRiShopVehicleServer");
    std::filesystem::copy_file(KEZ_VEHICLESERVER, copy);
    const std::string before = hiveText();
    // The exit status carries just the low eight bits of the result: error 1814 becomes
    // 0x80070716, of which 0x16, or 22, remains. SetUp has registered the original program in the
    // hive, so the unchanged text below also shows that the failed -UnregServer removed nothing.
    for (const char* action : {"-UnregServer", "-RegServer"})
        EXPECT_EQ(runProgram({copy, action}), HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND) & 0xFF)
            << action;
    EXPECT_EQ(hiveText(), before);
}

// Asked for help the program prints its usage, as every program does, and neither registers
// nor serves.
TEST_F(VehicleServer, HelpPrintsTheUsage)
{
    // SetUp has registered the classes; without this step the search of the hive at the end would
    // find their names whatever --help did.
    ASSERT_EQ(runProgram({KEZ_VEHICLESERVER, "-UnregServer"}), 0);
    std::FILE* help = ::popen((std::string(KEZ_VEHICLESERVER) + " --help").c_str(), "r");
    ASSERT_TRUE(help);
    std::string out;
    char buffer[256];
    // The output is read to its end before pclose, which waits for the program and returns 0 for a
    // normal exit with status 0.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, help))
        out.append(buffer, n);
    EXPECT_EQ(::pclose(help), 0);
    EXPECT_EQ(out, "usage: BRiShopVehicleServer [-RegServer | -UnregServer | -Embedding]\n");
    EXPECT_EQ(hiveText().find("BRiSHOPVehicleServer"), std::string::npos);
}

TEST_F(VehicleServer, SwitchFollowedByAnotherRunsTheServer)
{
    // Clears the registration made by SetUp, so that finding the server's name later could come
    // only from the program started here.
    ASSERT_EQ(runProgram({KEZ_VEHICLESERVER, "-UnregServer"}), 0);
    pid_t server = spawnProgram({KEZ_VEHICLESERVER, "/RegServer", "-x"});
    ASSERT_GT(server, 0);
    // The wait is five times the fixture's idle time of 300 ms, so a server that obeyed it would
    // have ended.
    EXPECT_FALSE(waitForEnd(server, 1500ms)) << "a server started by hand does not end";
    ::kill(server, SIGKILL);
    // The wait has to see the process gone before the hive is read, so nothing can still be
    // writing to it.
    ASSERT_TRUE(waitForEnd(server));
    EXPECT_EQ(hiveText().find("BRiSHOPVehicleServer"), std::string::npos) << "nothing registered";
}

TEST_F(VehicleServer, CreationByProgIdStartsOneServerThatClientsShare)
{
    auto vehicle = createVehicle();
    ASSERT_TRUE(vehicle);
    // The table has an entry once the server has registered its class, so the id is read after the
    // creation.
    pid_t server = serverProcess();
    ASSERT_GT(server, 0);
    EXPECT_NE(server, ::getpid());
    // The arguments in this file are separated by NUL characters; reading it through iterators
    // keeps the bytes after the first one. COM adds -Embedding when it starts a server itself.
    std::ifstream commandLine("/proc/" + std::to_string(server) + "/cmdline");
    std::string words((std::istreambuf_iterator<char>(commandLine)), {});
    EXPECT_NE(words.find(std::string("-Embedding")), std::string::npos);

    // Another client in a process of its own reaches the same server.
    std::string out = programOutput(std::string(KEZ_KEZVEHICLE) +
                                    " --id 4711 --qualifier BRIMOLTVehicle VehicleID ' 42x' car");
    // The value text " 42x" comes back unchanged, followed by the number read from it: the blank
    // is skipped and reading stops at the "x", which gives 42.
    EXPECT_NE(out.find("vehicle id 4711\nqualifiers 1\n1\tBRIMOLTVehicle\tVehicleID\t 42x\t42\tcar"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("rUvir version 2.0"), std::string::npos) << out;
    EXPECT_EQ(serverProcess(), server);
    EXPECT_TRUE(processAlive(server));
    // The other client stored 4711 in its vehicle, and the 0 read here shows that sharing the
    // server does not mean sharing the object. The start value of -1 proves that the answer was
    // written.
    LONG id = -1;
    EXPECT_EQ(vehicle->get_AAIAVehicleID(&id), S_OK);
    EXPECT_EQ(id, 0) << "each client has its own vehicle";
}

TEST_F(VehicleServer, VehicleMembersRoundTrip)
{
    auto vehicle = createVehicle();
    ASSERT_TRUE(vehicle);
    using Put = HRESULT (IiSHOPVehicle::*)(BSTR);
    using Get = HRESULT (IiSHOPVehicle::*)(BSTR*);
    struct TextMember {
        const char* name;
        Put put;
        Get get;
    };
    // Text7 is left out because the test expects it to stay null; it is checked by itself after
    // the loop.
    const TextMember texts[] = {
        {"Text1", &IiSHOPVehicle::put_Text1, &IiSHOPVehicle::get_Text1},
        {"Text2", &IiSHOPVehicle::put_Text2, &IiSHOPVehicle::get_Text2},
        {"Text3", &IiSHOPVehicle::put_Text3, &IiSHOPVehicle::get_Text3},
        {"Text4", &IiSHOPVehicle::put_Text4, &IiSHOPVehicle::get_Text4},
        {"Text5", &IiSHOPVehicle::put_Text5, &IiSHOPVehicle::get_Text5},
        {"Text6", &IiSHOPVehicle::put_Text6, &IiSHOPVehicle::get_Text6},
        {"Text8", &IiSHOPVehicle::put_Text8, &IiSHOPVehicle::get_Text8},
        {"Text9", &IiSHOPVehicle::put_Text9, &IiSHOPVehicle::get_Text9},
    };
    // Value stored, answer expected: null stays null, empty stays empty (not null), a text
    // ends at an embedded NUL.
    const std::pair<Bstr, Bstr> values[] = {
        {Bstr(), Bstr()},
        {Bstr(u""), Bstr(u"")},
        {Bstr(u"K\u00e4fer 1300"), Bstr(u"K\u00e4fer 1300")},
        {Bstr(std::u16string_view(u"left\0right", 10)), Bstr(u"left")},
    };
    for (const TextMember& m : texts) {
        Bstr fresh;
        // The outer parentheses are needed because a call binds more tightly than the member
        // pointer operator.
        ASSERT_EQ(((*vehicle).*m.get)(fresh.out()), S_OK);
        EXPECT_TRUE(fresh.isNull()) << m.name << " starts null";
        // The comparison uses Bstr and not plain text, so null and empty count as different
        // answers. In the last case the string is given with its length of 10, since a bare
        // pointer would already end at the NUL; the member then answers "left".
        for (const auto& [stored, expected] : values) {
            ASSERT_EQ(((*vehicle).*m.put)(stored), S_OK) << m.name;
            Bstr answer;
            ASSERT_EQ(((*vehicle).*m.get)(answer.out()), S_OK) << m.name;
            EXPECT_EQ(answer, expected) << m.name << " stored " << stored.utf8();
        }
    }
    Bstr text7;
    ASSERT_EQ(vehicle->get_Text7(text7.out()), S_OK);
    EXPECT_TRUE(text7.isNull()) << "nothing stores Text7";

    struct Number {
        const char* name;
        HRESULT (IiSHOPVehicle::*put)(double);
        HRESULT (IiSHOPVehicle::*get)(double*);
    };
    for (const Number& m : {Number{"Number1", &IiSHOPVehicle::put_Number1, &IiSHOPVehicle::get_Number1},
                            Number{"Number2", &IiSHOPVehicle::put_Number2, &IiSHOPVehicle::get_Number2}})
        for (double value : {0.0, 1234.5, -1e300}) {
            // The start value 7 is not among the stored values, so an answer that was never
            // written shows up as a mismatch. The comparison can be exact, as the number is
            // carried and not calculated with.
            double answer = 7;
            ASSERT_EQ(((*vehicle).*m.put)(value), S_OK);
            ASSERT_EQ(((*vehicle).*m.get)(&answer), S_OK);
            EXPECT_EQ(answer, value) << m.name;
        }
    struct Integer {
        const char* name;
        HRESULT (IiSHOPVehicle::*put)(LONG);
        HRESULT (IiSHOPVehicle::*get)(LONG*);
    };
    for (const Integer& m :
         {Integer{"AAIAVehicleID", &IiSHOPVehicle::put_AAIAVehicleID, &IiSHOPVehicle::get_AAIAVehicleID},
          Integer{"Integer1", &IiSHOPVehicle::put_Integer1, &IiSHOPVehicle::get_Integer1}})
        for (LONG value : {LONG{0}, LONG{4711}, LONG{INT_MIN}}) {
            LONG answer = 7;
            ASSERT_EQ(((*vehicle).*m.put)(value), S_OK);
            ASSERT_EQ(((*vehicle).*m.get)(&answer), S_OK);
            EXPECT_EQ(answer, value) << m.name;
        }

    LONG constant = 7;
    EXPECT_EQ(vehicle->Reserved10(&constant), S_OK);
    EXPECT_EQ(constant, 0);
    ComPtr<IDispatch> item;
    EXPECT_EQ(vehicle->Reserved9(1, item.out()), E_NOTIMPL);
    // Called in process, the same member answers E_POINTER; here the proxy in the client refuses
    // the call first, with a code of its own.
    EXPECT_EQ(vehicle->get_Text1(nullptr), RPC_X_NULL_REF_POINTER)
        << "a null out pointer never reaches the server";

    ComPtr<IrOVEZIerverAdmin> admin;
    ASSERT_EQ(vehicle->get_ServerAdmin(admin.out()), S_OK);
    Bstr company, copyright;
    ASSERT_EQ(admin->get_CompanyName(company.out()), S_OK);
    EXPECT_EQ(company.ansi(), kCompanyName);
    ASSERT_EQ(admin->get_DataCopyright(copyright.out()), S_OK);
    EXPECT_FALSE(copyright.isNull());
    EXPECT_EQ(copyright.length(), 0u);
}

TEST_F(VehicleServer, QualifiersByPosition)
{
    auto vehicle = createVehicle();
    ASSERT_TRUE(vehicle);
    ComPtr<IiSHOPVehicleQualifierSet> set;
    ASSERT_EQ(vehicle->get_Qualifiers(set.out()), S_OK);
    struct Added {
        const char16_t *type, *value, *name, *description;
    };
    // The third entry has the type and name of the first, so it replaces it and goes to the end:
    // VehicleID is now at position 1 and the newer Power at 2. The middle entry pairs an empty
    // value with a null description, to show that the two are kept apart.
    for (const Added& a : {Added{u"AAIAEngine", u"  42 kW", u"Power", u"engine"},
                           Added{u"BRIMOLTVehicle", u"", u"VehicleID", nullptr},
                           Added{u"AAIAEngine", u"-3", u"Power", u"newer"}}) {
        ComPtr<IiSHOPVehicleQualifier> q;
        ASSERT_EQ(set->AddQualifier(Bstr(a.type), Bstr(a.value), Bstr(a.name),
                                    a.description ? Bstr(a.description) : Bstr(), 0, q.out()),
                  S_OK);
    }
    LONG count = 0;
    ASSERT_EQ(set->get_Count(&count), S_OK);
    ASSERT_EQ(count, 2) << "the newer Power replaced the older";

    // Position, then what its qualifier answers.
    struct Expected {
        LONG position;
        const char *type, *name, *valueText;
        LONG value;
        bool nullDescription;
    };
    for (const Expected& e : {Expected{1, "BRIMOLTVehicle", "VehicleID", "", 0, true},
                              Expected{2, "AAIAEngine", "Power", "-3", -3, false}}) {
        ComPtr<IDispatch> item;
        ASSERT_EQ(set->get_Item(Variant(e.position), item.out()), S_OK);
        ComPtr<IiSHOPVehicleQualifier> q;
        ASSERT_EQ(item->QueryInterface(IiSHOPVehicleQualifier::iid, q.outVoid()), S_OK);
        Bstr type, name, text, description;
        // Starts at 99, which neither entry is expected to give; the empty text reads as 0 and
        // "-3" as -3.
        LONG value = 99;
        ASSERT_EQ(q->get_Type(type.out()), S_OK);
        ASSERT_EQ(q->get_Name(name.out()), S_OK);
        ASSERT_EQ(q->get_ValueText(text.out()), S_OK);
        ASSERT_EQ(q->get_Description(description.out()), S_OK);
        ASSERT_EQ(q->get_Value(&value), S_OK);
        EXPECT_EQ(type.ansi(), e.type);
        EXPECT_EQ(name.ansi(), e.name);
        EXPECT_EQ(text.ansi(), e.valueText);
        EXPECT_EQ(value, e.value);
        EXPECT_EQ(description.isNull(), e.nullDescription);
    }

    Variant text = Variant::fromAnsi("1");
    // Two entries are left, so 3 is the first position past the end. The text variant needs its
    // named variable, since the copies in this list do not own its string.
    for (const VARIANT& bad : {static_cast<VARIANT>(Variant(LONG{0})),
                               static_cast<VARIANT>(Variant(LONG{3})),
                               static_cast<VARIANT>(Variant(LONG{-1})),
                               static_cast<VARIANT>(text)}) {
        ComPtr<IDispatch> item;
        EXPECT_EQ(set->get_Item(bad, item.out()), E_INVALIDARG) << bad.vt << " " << bad.lVal;
        // A refused index also leaves the out pointer empty, so there is nothing for the caller to
        // release.
        EXPECT_FALSE(item);
    }
    Bstr qualifierType;
    ASSERT_EQ(set->get_AAIAQualifierType(qualifierType.out()), S_OK);
    EXPECT_EQ(qualifierType.ansi(), "AAIAQualifier");
    ASSERT_EQ(set->Clear(), S_OK);
    ASSERT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);

    // The placeholder classes are created by their ProgIDs too.
    CLSID navigatorClass{};
    ASSERT_EQ(CLSIDFromProgID(u"BRiSHOPVehicleServer.Navigator", &navigatorClass), S_OK);
    ComPtr<IiSHOPVehicleNavigator> navigator;
    ASSERT_EQ(CoCreateInstance(navigatorClass, nullptr, CLSCTX_LOCAL_SERVER,
                               IiSHOPVehicleNavigator::iid, navigator.outVoid()),
              S_OK);
    LONG value = 0;
    EXPECT_EQ(navigator->Reserved9(&value), E_NOTIMPL);
}

TEST_F(VehicleServer, EndsWhenIdleAndNotWhileAnObjectLives)
{
    // Overrides the fixture's 300 ms until the test returns. It has to be set before the first
    // creation, because the server takes its environment from the moment it is started.
    ScopedEnvironment idle("KEZ_VEHICLESERVER_IDLE_MS", "1000");
    auto vehicle = createVehicle();
    ASSERT_TRUE(vehicle);
    pid_t server = serverProcess();
    ComPtr<IiSHOPVehicleQualifierSet> set;
    ASSERT_EQ(vehicle->get_Qualifiers(set.out()), S_OK);
    vehicle.reset();
    // The wait is longer than the idle time of 1000 ms, so the collection alone, without the
    // vehicle it came from, keeps the server running.
    EXPECT_FALSE(waitForEnd(server, 1500ms)) << "the collection still lives";

    set.reset();
    // 150 ms is well inside the idle time, so the next creation has to reach the same process and
    // not start a second one.
    std::this_thread::sleep_for(150ms);
    auto again = createVehicle();  // a new object within the idle time
    ASSERT_TRUE(again);
    EXPECT_EQ(serverProcess(), server);
    EXPECT_FALSE(waitForEnd(server, 600ms));

    // The clock starts before the release, so the measured time cannot come out shorter than the
    // server's real remaining life.
    auto released = std::chrono::steady_clock::now();
    again.reset();
    EXPECT_FALSE(waitForEnd(server, 200ms)) << "idle time not over";
    ASSERT_TRUE(waitForEnd(server, 5s));
    auto lived = std::chrono::steady_clock::now() - released;
    // Of the 1900 ms, 1000 are the idle time; the other 900 show that the server lingers after
    // revoking its classes instead of ending at once.
    EXPECT_GE(lived, 1900ms) << "the idle time and the pause after revoking";
}

TEST_F(VehicleServer, VehicleHandedOnOutlivesTheClientThatMadeIt)
{
    // Here the test process is a COM server as well. It registers Receiver in the hive, so that
    // the client can look the class up by its id, and then offers the class object, so that the
    // creation arrives in this process.
    ObjectMap map({objectEntry<Receiver>(
        classRegistrarScript(Receiver::clsid, ClassRegistration("Receiver").localServer()))});
    ASSERT_EQ(map.registerServer(), S_OK);
    ASSERT_EQ(map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), S_OK);
    pid_t client =
        spawnProgram({KEZ_VEHICLE_HANDOVER, platform::guidText(Receiver::clsid), "31337"});
    ASSERT_GT(client, 0);
    // Serve the client's calls until it has ended.
    int status = 0;
    auto end = std::chrono::steady_clock::now() + 20s;
    // COM delivers calls to a single-threaded apartment through its message queue. Blocking in
    // waitpid would leave the client waiting for an answer while this thread waits for the client,
    // so the loop polls for the exit and handles messages in between, for at most 20 seconds.
    while (::waitpid(client, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        // A short pause keeps the loop from using a whole processor while calls are still answered
        // promptly.
        std::this_thread::sleep_for(2ms);
    }
    // Revoked after the loop, since the client needs the class object while it runs.
    map.revokeClassObjects();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(Receiver::kept);

    ComPtr<IDispatch> item;
    // The client has ended, and the reference held by the kept collection now keeps the vehicle
    // alive in its own server. The id and the single qualifier read below were stored by that
    // client.
    ASSERT_EQ(Receiver::kept->get_Item(Variant(LONG{1}), item.out()), S_OK);
    ComPtr<IiSHOPVehicle> vehicle;
    ASSERT_EQ(item->QueryInterface(IiSHOPVehicle::iid, vehicle.outVoid()), S_OK);
    LONG id = 0;
    ASSERT_EQ(vehicle->get_AAIAVehicleID(&id), S_OK);
    EXPECT_EQ(id, 31337);
    ComPtr<IiSHOPVehicleQualifierSet> qualifiers;
    ASSERT_EQ(vehicle->get_Qualifiers(qualifiers.out()), S_OK);
    LONG count = 0;
    ASSERT_EQ(qualifiers->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    // This process serves Receiver but not the vehicle class, so the entry has to name another
    // process.
    EXPECT_NE(serverProcess(), ::getpid());
    // The static pointer would otherwise outlive the test and still hold the vehicle when teardown
    // closes COM, and the vehicle server would not become idle.
    Receiver::kept.reset();
}

TEST_F(VehicleServer, ServerKilledMidCallFailsTheCall)
{
    auto vehicle = createVehicle();
    ASSERT_TRUE(vehicle);
    pid_t server = serverProcess();
    ::kill(server, SIGSTOP);  // the next call waits for its answer
    // The call below blocks this thread, so a second one has to end the server. It waits 300 ms to
    // let the call get under way; the server is stopped meanwhile and cannot answer it.
    std::thread killer([server] {
        std::this_thread::sleep_for(300ms);
        ::kill(server, SIGKILL);
        ::kill(server, SIGCONT);
    });
    auto start = std::chrono::steady_clock::now();
    LONG id = 0;
    HRESULT hr = vehicle->get_AAIAVehicleID(&id);
    auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the thread object goes out of scope, because destroying a thread that can
    // still be joined ends the program.
    killer.join();
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    // The kill comes after about 300 ms, so the limit shows that the call fails because the server
    // is gone and does not sit out a long timeout.
    EXPECT_LT(waited, 3s);
    // The proxy stays disconnected: a later call fails too and does not start a new server behind
    // the client's back.
    EXPECT_EQ(vehicle->put_AAIAVehicleID(1), RPC_E_DISCONNECTED);
}

}  // namespace
