// The BRiShop program as clients meet it: registration in a hive of the test's own, the server
// started by COM for each ProgID and ended at the last release, started by hand and closed
// under a client, kezshop's commands, and the data objects read from another process.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/os/Guid.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/com/SafeArray.h"
#include "shopserver/objects/BRiShopServer.h"
#include "shopserver/objects/interfaces/MemberReader.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "tests/platform/com/RemoteFixture.h"
#include "tests/shopserver/objects/FilledObjectsServer.h"
#include "tests/shopserver/objects/ShopServerTestSupport.h"

using namespace kez::test;
using namespace kez::shop;
using platform::com::Bstr;
using platform::com::ComPtr;
using namespace std::chrono_literals;

namespace {

// The key whose Path value names the installation folder; SetUp points it at the test's own
// folder.
constexpr const char* kInstallation =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

// Gives each test its own installation folder, registry hive and COM runtime folder, so the
// servers it starts do not mix with others on the machine. Tests add the processes they start to
// started_, and TearDown sees to it that none outlives the test.
class BRiShop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::Registry::writeString(kInstallation, "Path", dir_.path()));
        dir_.write("kez.ini", "[rUvir]\r\nHTTPPort=0\r\n");
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        addShopInterfaceDescriptions();
    }
    // COM is closed first so that the client side no longer holds on to a server. Each server then
    // has 5 s to end by itself before it is killed. The test's own pointers are already gone,
    // since its body has returned.
    void TearDown() override
    {
        CoUninitialize();
        for (pid_t pid : started_)
            if (!waitForEnd(pid, 5s))
                ::kill(pid, SIGKILL);
    }

    // The process serving a class: the running-class table's entry links to the apartment's
    // socket, named "<pid>-<n>-<random>".
    pid_t serverProcess(REFCLSID clsid) const
    {
        // A target named "4711-1-ab12" gives 4711, because atol stops at the first dash. Without
        // an entry for the class the answer is 0, so callers check for a value above 0 before
        // using it: kill with pid 0 would signal the test's own process group.
        std::error_code error;
        auto target = std::filesystem::read_symlink(folder_ + "/class-" + platform::guidText(clsid),
                                                    error);
        return error ? 0 : static_cast<pid_t>(std::atol(target.filename().c_str()));
    }

    static std::string commandLineOf(pid_t pid)
    {
        // The kernel separates the arguments by zero bytes; as spaces they form one line that a
        // search can run over. A process that has already ended gives an empty text.
        std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
        std::string words((std::istreambuf_iterator<char>(file)), {});
        for (char& c : words)
            if (c == '\0')
                c = ' ';
        return words;
    }

    // The order of these members matters, as they are built from top to bottom: folder_ lies
    // inside dir_, and runtime_ puts folder_ into the environment. All of this is in place before
    // SetUp starts COM.
    TempDir dir_;
    PrivateHive hive_;
    std::string folder_ = dir_.file("com");
    ScopedEnvironment runtime_{"KEZ_COM_RUNTIME_DIR", folder_};
    std::vector<pid_t> started_;
};

// The hive as registration leaves it, with the program's path and the installation folder
// named neutrally.
std::string registeredHive(const std::string& installation)
{
    // The replacements run in the order listed, and the program's full path has to come before its
    // folder. The other way round, "/opt/b/brishop" would become "<bin>/brishop", and "<brishop>"
    // would never appear. Each search starts from the beginning again and ends once the path no
    // longer occurs.
    std::string text = PrivateHive::contents();
    const std::filesystem::path program = std::filesystem::canonical(KEZ_BRISHOP);
    for (const auto& [from, to] :
         {std::pair{program.string(), std::string("<brishop>")},
          std::pair{program.parent_path().string() + "/", std::string("<bin>/")},
          std::pair{installation, std::string("<installation>")}})
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    return text;
}

TEST_F(BRiShop, CommandLinesRegisterAndUnregister)
{
    // The rows share one hive and build on each other: the second registers over an existing
    // registration, and the third must remove everything the two left. Together they show that a
    // dash or a slash is accepted and that case does not matter.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        bool registered;  // afterwards
    } cases[] = {
        {{"-RegServer"}, 0, true},
        {{"/REGSERVER"}, 0, true},
        {{"-unregserver"}, 0, false},
        {{"/RegServer"}, 0, true},
        {{"/UnregServer"}, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {KEZ_BRISHOP};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(runProgram(words), c.exitCode) << c.arguments[0];
        const std::string text = PrivateHive::contents();
        EXPECT_EQ(text.find("[HKEY_CLASSES_ROOT\\KIV.rUvirRepairServer]") != std::string::npos,
                  c.registered)
            << c.arguments[0];
        // The type library has an entry of its own outside the class keys, so its identifier is
        // searched for separately.
        if (!c.registered) {
            EXPECT_EQ(text.find("{1C9D71A9-B172-4F51-9BF3-C478ABB01E32}"), std::string::npos)
                << "the type library goes too";
        }
    }
}

TEST_F(BRiShop, RegisteredHiveMatchesTheGoldenFile)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    const std::string text = registeredHive(dir_.path());
    std::ifstream golden(KEZ_BRISHOP_GOLDEN);
    // The expected text is read before the file may be rewritten. A run with KEZ_UPDATE_GOLDEN set
    // therefore still fails if the text has changed, and the next run compares against the new
    // file.
    std::string expected((std::istreambuf_iterator<char>(golden)), {});
    if (const char* update = std::getenv("KEZ_UPDATE_GOLDEN"); update && *update)
        std::ofstream(KEZ_BRISHOP_GOLDEN) << text;
    EXPECT_EQ(text, expected);

    // Every ProgID a class key names has its own key, which names that class.
    std::istringstream lines(text);
    // The key holds for all lines up to the next one in brackets, so a value line is judged by the
    // last key seen.
    std::string key, line;
    int named = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("["))
            key = line;
        const bool progId =
            key.ends_with("\\ProgID]") || key.ends_with("\\VersionIndependentProgID]");
        if (!progId || !line.starts_with("@=\""))
            continue;
        // Takes the name out of its quotes: @="KIV.X" has 9 characters, of which 3 come before the
        // name and 1 after it, leaving 5.
        const std::string name = line.substr(3, line.size() - 4);
        // The class identifier is cut from the key with its braces, the form in which the ProgID's
        // own CLSID key stores it.
        const std::string clsid = key.substr(key.find('{'), key.find('}') - key.find('{') + 1);
        // The value has to follow directly under its key, so the key and its first line are
        // searched for as one piece of text.
        const std::string own = "[HKEY_CLASSES_ROOT\\" + name + "\\CLSID]\n@=\"" + clsid + "\"";
        EXPECT_NE(text.find(own), std::string::npos) << name;
        ++named;
    }
    // The exact count keeps the loop from passing because it recognized no names at all. Names
    // from ProgID and VersionIndependentProgID keys both count.
    EXPECT_EQ(named, 46);
}

TEST_F(BRiShop, WithoutItsScriptsRegistrationFailsAndChangesNothing)
{
    // The program is copied alone into an empty place, away from the script files it needs for
    // registration.
    const std::string copy = dir_.file("brishop");
    std::filesystem::copy_file(KEZ_BRISHOP, copy);
    const std::string before = PrivateHive::contents();
    for (const char* action : {"-RegServer", "-UnregServer"}) {
        // Each action runs twice, once for its message and once for its exit code. Neither run may
        // leave a trace, which the comparison of the whole hive checks at the end.
        std::string out = programOutput(copy + " " + action + " 2>&1");
        EXPECT_NE(out.find("registry script 22000 is missing"), std::string::npos) << out;
        EXPECT_EQ(runProgram({copy, action}), 1) << action;
    }
    EXPECT_EQ(PrivateHive::contents(), before);
}

TEST_F(BRiShop, EachProgIdStartsTheServerWhichEndsAtTheLastRelease)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    // The identifiers are compared with those compiled into the test, so a ProgID registered for
    // the wrong class is noticed before anything is started.
    const struct {
        const char16_t* progId;
        CLSID clsid;
    } cases[] = {
        {u"KIV.rUvirRepairServer", CLSID_rUVIRRepairServer},
        {u"KIV.rUvirPartsServer", CLSID_rUVIRPartsServer},
        {u"QSCommercial.rUvirRepairServer", CLSID_iSHOPQSRepairServer},
        {u"QSCommercial.rUvirPartsServer", CLSID_iSHOPQSCatalogServer},
        {u"KIV.IrOvezIerverAdmin", CLSID_rUVIRServerAdmin},
    };
    for (const auto& c : cases) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
        EXPECT_EQ(clsid, c.clsid);
        ComPtr<IDispatch> object;
        // CLSCTX_LOCAL_SERVER asks for a server in a process of its own, which COM has to start
        // here because none is running.
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   object.outVoid()),
                  S_OK);
        const pid_t server = serverProcess(clsid);
        ASSERT_GT(server, 0);
        started_.push_back(server);
        // The switch on the command line shows that COM started this process, and that it was not
        // run by hand.
        EXPECT_NE(commandLineOf(server).find("-Embedding"), std::string::npos);
        ComPtr<IiSHOPRepairServer> repair;
        // Not every class in the table offers this interface; those without it are only started
        // and released.
        if (SUCCEEDED(object->QueryInterface(IiSHOPRepairServer::iid, repair.outVoid()))) {
            EXPECT_EQ(repair->Open(Bstr::fromAnsi(thisComputer())), S_OK);
            // A refused Open also takes back the access granted by the one before it:
            // get_NavigationKey is denied although the first Open succeeded.
            EXPECT_EQ(repair->Open(Bstr(u"no-such-host.invalid")), E_ACCESSDENIED);
            LONG key = -1;
            EXPECT_EQ(repair->get_NavigationKey(&key), E_ACCESSDENIED) << "after a refusal";
            EXPECT_EQ(repair->Close(), S_OK);
        }
        // Both pointers refer to the same object, so the server may end only after the second one
        // is let go as well.
        repair.reset();
        object.reset();
        EXPECT_TRUE(waitForEnd(server, 5s)) << "the last release ends the server";
    }
}

TEST_F(BRiShop, StartedByHandEndsUnderItsClient)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    const std::string errors = dir_.file("stderr");
    // With exec the shell turns into the server and keeps its process id, so the pid returned here
    // can be compared with the one in the running-class table.
    pid_t server = spawnProgram({"/bin/sh", "-c",
                                 std::string("exec ") + KEZ_BRISHOP + " --headless 2>" + errors});
    ASSERT_GT(server, 0);
    started_.push_back(server);
    // The server needs a moment to enter its classes. This waits up to 500 times 10 ms, or 5 s,
    // and the assertion below decides whether it got there. Creating the object sooner could make
    // COM start a second server.
    for (int i = 0; i < 500 && serverProcess(CLSID_rUVIRRepairServer) != server; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(serverProcess(CLSID_rUVIRRepairServer), server);
    ComPtr<IiSHOPRepairServer> repair;
    ASSERT_EQ(CoCreateInstance(CLSID_rUVIRRepairServer, nullptr, CLSCTX_LOCAL_SERVER,
                               IiSHOPRepairServer::iid, repair.outVoid()),
              S_OK);
    ASSERT_EQ(repair->Open(Bstr::fromAnsi(thisComputer())), S_OK);
    EXPECT_NE(dir_.read("stderr").find("Press me when done..."), std::string::npos);

    ::kill(server, SIGTERM);  // closes the box
    EXPECT_TRUE(waitForEnd(server, 5s)) << "the box ends the server, whatever clients hold";
    // The client still holds its pointer although the process is gone. The call must come back
    // with an error instead of waiting for an answer.
    LONG key = 0;
    EXPECT_EQ(repair->get_NavigationKey(&key), RPC_E_DISCONNECTED);
}

TEST_F(BRiShop, AServerThatCannotListenHandsOutNoUrl)
{
    // Another listener holds the port of the settings.
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    // The port is left at 0 so that the system picks a free one. getsockname then tells which, and
    // that number goes into the settings the server will read.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    dir_.write("kez.ini", "[rUvir]\r\nHTTPPort=" + std::to_string(ntohs(address.sin_port)) + "\r\n");

    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    const std::string out = programOutput(std::string(KEZ_KEZSHOP) + " url 2>&1");
    // 0x80004005 is E_FAIL. Where the server can listen, the same command gets further and fails
    // with 0x80018001 for want of a vehicle, as the table in KezshopCommands shows.
    EXPECT_NE(out.find("GetURL failed: 0x80004005"), std::string::npos) << out;
    ::close(holder);
}

TEST_F(BRiShop, KezshopCommands)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    // Two stores for the store commands. The ampersand in the hub's label is left out of the name
    // that the output is expected to show.
    const std::string stores = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\QSCatalog";
    platform::Registry::writeString(stores, "HomeStoreName", "Main Street");
    platform::Registry::writeString(stores, "HomeStoreNumber", "101");
    platform::Registry::writeString(stores, "HubStoreLabel", "&Hub Warehouse");
    platform::Registry::writeString(stores, "HubStoreNumber", "200");
    const std::string kezshop = KEZ_KEZSHOP;
    // The rows depend on their order. Listing as localhost is refused until localhost has been
    // added, and removing shop-a leaves only localhost. Choosing store 200 through one ProgID
    // changes the current store seen through the other. Each command is a process of its own, so
    // these changes have to outlast it.
    const struct {
        std::string arguments;
        int exitCode;
        std::string output;  // expected in standard output and error
    } cases[] = {
        {"open", 0, "opened KIV.rUvirRepairServer for " + thisComputer()},
        {"open --client no-such-host.invalid", 1, "Open failed: 0x80070005"},
        {"admin add 1 shop-a", 0, ""},
        {"--client localhost admin list 1", 1, "Open failed"},
        {"admin add 1 localhost", 0, ""},
        {"--client localhost admin list 1", 0, "shop-a\nlocalhost"},
        {"admin remove 1 shop-a", 0, ""},
        {"admin list 1", 0, "localhost"},
        {"stores --progid QSCommercial.rUvirPartsServer", 0,
         "101 Main Street\n200 Hub Warehouse\ncurrent: Main Street"},
        {"store 200 --progid QSCommercial.rUvirRepairServer", 0, ""},
        {"--progid QSCommercial.rUvirPartsServer stores", 0, "current: Hub Warehouse"},
        {"store 7 --progid QSCommercial.rUvirPartsServer", 1, "store failed: 0x80070057"},
        {"stores", 1, "QueryInterface IQSiSHOPCatalogConfig failed: 0x80004002"},
        {"url", 1, "GetURL failed: 0x80018001 Must set a vehicle object before navigation"},
        {"admin", 2, "usage: kezshop"},
    };
    for (const auto& c : cases) {
        const std::string command = kezshop + " " + c.arguments;
        // The wait status holds the exit code in its second byte: 0x0100 >> 8 is 1. Every command
        // runs a second time below for its output, so a row has to tolerate being repeated.
        EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()) >> 8, c.exitCode)
            << c.arguments;
        const std::string out = programOutput(command + " 2>&1");
        // An empty expected text is found in any output, so for those rows only the exit code
        // counts.
        EXPECT_NE(out.find(c.output), std::string::npos) << c.arguments << ":\n" << out;
    }
}

// ---- Data objects from another process ---------------------------------------------------------

std::vector<std::string> linesOf(const std::vector<MemberAnswer>& answers)
{
    std::vector<std::string> lines;
    for (const MemberAnswer& a : answers)
        lines.push_back(a.line());
    return lines;
}

// A new object of a class of BRiShop's object map, in this process.
ComPtr<IUnknown> localObject(REFCLSID clsid)
{
    // Goes straight to the class factory in the object map, with no registry or server process
    // involved. The result is null if the class is not in the map or cannot be created.
    ComPtr<IClassFactory> factory;
    ComPtr<IUnknown> object;
    if (SUCCEEDED(brishopObjectMap().getClassObject(clsid, IClassFactory::iid, factory.outVoid())))
        factory->CreateInstance(nullptr, IID_IUnknown, object.outVoid());
    return object;
}

// The data classes that clients can create directly. The comparison with in-process objects and
// the count of destroyed objects both run through this list.
const char16_t* const kDataProgIds[] = {
    u"KIV.IiShopPartsLaborDataItemList", u"KIV.IiShopPrice",       u"KIV.IiShopManufacturer",
    u"KIV.IiShopMessage",                u"KIV.IiShopMessageCollection",
    u"KIV.IiShopMaintenanceData",        u"KIV.IiShopNavCollection", u"KIV.IiShopNavItem",
    u"KIV.IiShopNavStateCollection",     u"KIV.IiShopPhoto",       u"KIV.IiShopPhotoSet",
    u"KIV.IiShopBatteryData",            u"KIV.IiShopFluidCapacityData",
    u"KIV.IiShopTireFitmentData",        u"QSCommercial.QSiShopBuyersGuideData",
    u"QSCommercial.QSrOvezIpecificationData", u"QSCommercial.rUvirLineFilteringStore",
    u"QSCommercial.rUvirLineFiltering",
};

TEST_F(BRiShop, EmptyDataObjectsAnswerClientsAsInProcess)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    // Each class is created twice, once in a server process and once here, and the answers of all
    // members read are compared as text. A difference points to the passage between the processes,
    // since the same class answers on both sides.
    for (const char16_t* progId : kDataProgIds) {
        const std::string name = Bstr(progId).ansi();
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << name;
        ComPtr<IUnknown> remote;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                   remote.outVoid()),
                  S_OK)
            << name;
        const pid_t server = serverProcess(clsid);
        ASSERT_GT(server, 0);
        started_.push_back(server);
        const auto got = linesOf(readMembers(remote.get(), clsid));
        // Two empty lists would be equal, so the comparison below means something only if members
        // were read at all.
        EXPECT_FALSE(got.empty()) << name;
        EXPECT_EQ(got, linesOf(readMembers(localObject(clsid).get(), clsid))) << name;
        if (name == "KIV.IiShopNavItem") {  // BRiShop's own dispinterface, reached by Invoke
            EXPECT_EQ(std::ranges::count(got, "ParentNode S_OK 0"), 1);
        }
        // This is the only reference from outside, so letting it go must end the server. The next
        // class then starts a new one.
        remote.reset();
        EXPECT_TRUE(waitForEnd(server, 5s)) << name << ": the last release ends the server";
    }
}

TEST_F(BRiShop, KezshopShowsAnEmptyObject)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    const std::string kezshop = KEZ_KEZSHOP;
    const struct {
        const char* progId;
        std::vector<std::string> lines;  // each expected in the output
    } cases[] = {
        {"KIV.IiShopPrice", {"get_NoPriceValue S_OK -9875.9946", "get_MSRP S_OK -9875.9946"}},
        // The ProgIDs the class keys name.
        {"KIV.rUvirPrice", {"get_MSRP S_OK -9875.9946"}},
        {"KIV.rUvirMessage.1", {"get_Type S_OK 0"}},
        {"KIV.IiShopPartsLaborDataItemList",
         {"get_ItemType E_UNEXPECTED -", "get_Description E_UNEXPECTED -", "get_Count S_OK 0",
          "get_Price E_UNEXPECTED -", "get_Availability E_UNEXPECTED -",
          "get_Item E_UNEXPECTED -"}},
        {"KIV.IiShopTireFitmentData", {"get_Count S_OK 0", "get_Notes E_NOTIMPL -"}},
    };
    for (const auto& c : cases) {
        // A line break is added at the end and searched for after each expected line. The last
        // line can then match as well, and "get_Type S_OK 0" is not satisfied by a longer value
        // that starts with 0.
        const std::string out = programOutput(kezshop + " object " + c.progId + " 2>&1") + "\n";
        for (const std::string& line : c.lines)
            EXPECT_NE(out.find(line + "\n"), std::string::npos) << c.progId << ":\n" << out;
    }
    // An unknown ProgID fails at the lookup, before any server is started, and the message names
    // the ProgID.
    const std::string out = programOutput(kezshop + " object KIV.NoSuchClass 2>&1");
    EXPECT_NE(out.find("CLSIDFromProgID KIV.NoSuchClass failed"), std::string::npos) << out;
}

// The local server of filled objects, registered in the test's hive.
class FilledObjects : public BRiShop {
protected:
    void SetUp() override
    {
        // The base prepares the hive and the runtime folder, so it must run before the
        // registration is written.
        BRiShop::SetUp();
        ASSERT_EQ(runProgram({KEZ_BRISHOP_FILLED, "-RegServer"}), 0);
    }
    ComPtr<IUnknown> create(REFCLSID clsid)
    {
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                   object.outVoid()),
                  S_OK);
        // Several objects of one test may come from the same process, which is then listed more
        // than once. An entry of 0, meaning no server was found, is left out.
        if (pid_t server = serverProcess(clsid))
            started_.push_back(server);
        return object;
    }
};

TEST_F(FilledObjects, CursorsWalkedFromAnotherProcess)
{
    // Positions -1 (new), 0, 1, 2, Count, Count + 1 of the item list.
    ComPtr<IUnknown> list = create(CLSID_FilledItemList);
    // Here list and walk are two interfaces of one object: moving through walk changes what the
    // members read through list answer.
    ASSERT_TRUE(list);
    ComPtr<IiSHOPPartsLaborDataItemList> walk;
    ASSERT_EQ(list->QueryInterface(IiSHOPPartsLaborDataItemList::iid, walk.outVoid()), S_OK);
    // Reads all members at the current position into a map by name, as text such as "S_OK 3". The
    // cursor moves are skipped, as calling them while reading would shift the very position being
    // looked at. The members are described by the ordinary item list class, not the filled one.
    const auto at = [&] {
        std::map<std::string, std::string> byName;
        for (const MemberAnswer& a : readMembers(list.get(), CLSID_rUVIRPartsLaborDataItemList, 1,
                                                 CursorMoves::Skipped))
            byName[a.member] = resultName(a.result) + " " + a.value;
        return byName;
    };
    // A new list stands before its first item: the item members fail, but the count is already
    // available.
    EXPECT_EQ(at()["get_Description"], "E_UNEXPECTED -");
    EXPECT_EQ(at()["get_Count"], "S_OK 3");
    const struct {
        const char* description;
        const char* kind;
        const char* availability;
        const char* price;
    } positions[] = {
        {"S_OK \"Brake Pads\"", "S_OK 1", "S_OK 7", "S_OK object"},
        {"S_OK \"Replace pads\"", "S_OK 2", "S_OK 0", "S_OK null"},
        {"S_OK \"Heading\"", "S_OK 0", "S_OK 0", "S_OK null"},
        {"E_UNEXPECTED -", "E_UNEXPECTED -", "E_UNEXPECTED -", "E_UNEXPECTED -"},
        {"E_UNEXPECTED -", "E_UNEXPECTED -", "E_UNEXPECTED -", "E_UNEXPECTED -"},
    };
    // MoveFirst leads to position 0, and each pass ends with a MoveNext. The first three rows are
    // the items, the fourth is position 3 and the fifth position 4. MoveNext reports S_OK past the
    // end too, so walkers have to notice the end by the failing members.
    ASSERT_EQ(walk->MoveFirst(), S_OK);
    for (const auto& p : positions) {
        auto got = at();
        EXPECT_EQ(got["get_Description"], p.description);
        EXPECT_EQ(got["get_ItemType"], p.kind);
        EXPECT_EQ(got["get_Availability"], p.availability);
        EXPECT_EQ(got["get_Price"], p.price);
        ASSERT_EQ(walk->MoveNext(), S_OK);
    }
    walk->MoveFirst();
    ComPtr<IiSHOPPrice> price;
    ASSERT_EQ(walk->get_Price(price.out()), S_OK);
    CY msrp{};
    ASSERT_EQ(price->get_MSRP(&msrp), S_OK);
    // CY counts ten-thousandths, so 613500 stands for 61.35.
    EXPECT_EQ(msrp.int64, 613500);
    ComPtr<IiSHOPMessageSet> messages;
    ASSERT_EQ(walk->get_Messages(messages.out()), S_OK);
    LONG count = 0;
    EXPECT_EQ(messages->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);

    ComPtr<IUnknown> guide = create(CLSID_FilledBuyersGuide);
    ComPtr<IQSiSHOPBuyersGuideData> rows;
    ASSERT_EQ(guide->QueryInterface(IQSiSHOPBuyersGuideData::iid, rows.outVoid()), S_OK);
    const char* parts[] = {"P1", "P2", "P3"};
    // The guide already stands on its first row when it is created, unlike the item list above, so
    // the first part number is read without a MoveFirst.
    for (const char* part : parts) {
        Bstr number;
        EXPECT_EQ(rows->get_PartNumber(number.out()), S_OK);
        EXPECT_EQ(number.ansi(), part);
        rows->MoveNext();
    }
    // Three moves have led past the last of three rows, where reading fails. One step back returns
    // to P3, the row without a price.
    Bstr none;
    EXPECT_EQ(rows->get_PartNumber(none.out()), E_UNEXPECTED);
    rows->MovePrevious();
    ComPtr<IiSHOPPrice> noPrice;
    EXPECT_EQ(rows->get_Price(noPrice.out()), S_OK);
    EXPECT_FALSE(noPrice) << "a row without a price answers null";

    ComPtr<IUnknown> spec = create(CLSID_FilledSpecification);
    const auto specLines = linesOf(readMembers(spec.get(), CLSID_QSrOvezIpecificationData, 1,
                                               CursorMoves::Skipped));
    EXPECT_EQ(specLines, (std::vector<std::string>{"get_Count S_OK 1", "get_Note S_OK \"gap\"",
                                                   "get_Value S_OK \"5\"",
                                                   "get_Unit S_OK \"mm\""}));
}

TEST_F(BRiShop, PhotoSetsFromAnotherProcess)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    ComPtr<IiSHOPPhotoSet> set;
    ASSERT_EQ(CoCreateInstance(CLSID_rUVIRPhotoSet, nullptr, CLSCTX_LOCAL_SERVER,
                               IiSHOPPhotoSet::iid, set.outVoid()),
              S_OK);
    started_.push_back(serverProcess(CLSID_rUVIRPhotoSet));
    // One byte and 1 MiB, so that both a tiny image and one far larger than an ordinary call's
    // data cross the process boundary.
    for (ULONG size : {1u, 1u << 20}) {
        SAFEARRAY* image = SafeArrayCreateVector(VT_UI1, 0, size);
        void* data = nullptr;
        SafeArrayAccessData(image, &data);
        // Marks the last byte, which is read back from the large image below. An image cut short
        // on the way would lose it.
        static_cast<unsigned char*>(data)[size - 1] = 0xA5;
        SafeArrayUnaccessData(image);
        ComPtr<IiSHOPPhoto> out;
        EXPECT_EQ(set->Add(Bstr(u"caption"), image, out.out()), S_OK);
        EXPECT_FALSE(out);
        // The caller still owns the array after Add and destroys it. The photo read back later
        // must therefore come from data the set holds itself.
        SafeArrayDestroy(image);
    }
    LONG count = 0;
    ASSERT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<IiSHOPPhoto> big;
    // Items count from 1, so 2 is the large image, and 3 is refused below as one past the end.
    ASSERT_EQ(set->get_Item(2, big.out()), S_OK);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(big->get_Image(&copy), S_OK);
    ASSERT_TRUE(copy);
    LONG upper = 0;
    SafeArrayGetUBound(copy, 1, &upper);
    // Bounds are inclusive and start at 0: 1 << 20 bytes end at index 1048575.
    EXPECT_EQ(upper, (1 << 20) - 1);
    void* data = nullptr;
    SafeArrayAccessData(copy, &data);
    EXPECT_EQ(static_cast<unsigned char*>(data)[upper], 0xA5);
    SafeArrayUnaccessData(copy);
    // The array from get_Image belongs to the caller, who has to destroy it.
    SafeArrayDestroy(copy);
    EXPECT_EQ(set->get_Item(3, big.out()), E_INVALIDARG);
    Bstr caption;
    ComPtr<IiSHOPPhoto> first;
    ASSERT_EQ(set->get_Item(1, first.out()), S_OK);
    EXPECT_EQ(first->get_Caption(caption.out()), S_OK);
    EXPECT_EQ(caption.ansi(), "caption");
}

TEST_F(BRiShop, ObjectsReleasedByAClientAreDestroyed)
{
    ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
    ASSERT_EQ(runProgram({KEZ_REGSVR, "-s", KEZ_BRLOG_STANDIN}), 0);
    const std::string logFile = dir_.file("brlog.txt");
    // Has to be set before the first server starts, since that is when a new process receives its
    // environment.
    ScopedEnvironment log("KEZ_BRLOG_FILE", logFile);
    pid_t server = 0;
    for (const char16_t* progId : kDataProgIds) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                   object.outVoid()),
                  S_OK);
        server = serverProcess(clsid);
        started_.push_back(server);
        readMembers(object.get(), clsid);  // objects the members hand out are released too
        object.reset();
        // The server must have ended before the log is read, otherwise the last destructions might
        // not be written yet. An assertion is used because the log means nothing if a server lives
        // on.
        ASSERT_TRUE(waitForEnd(server, 5s));
    }
    std::ifstream file(logFile);
    std::map<std::string, int> open;  // "kind handle" -> created minus destroyed
    int created = 0;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string what, kind, handle;
        words >> what >> kind >> handle;
        // Cuts off whatever follows a bar. Without one, find gives npos and substr keeps the whole
        // word.
        handle = handle.substr(0, handle.find('|'));
        if (what == "objectCreated") {
            // The log spans all servers, and a handle may turn up again in a later one. Adding and
            // subtracting copes with that: the balance goes 1, 0, 1, 0 and ends at zero.
            ++open[kind + " " + handle];
            ++created;
        } else if (what == "objectDestroyed") {
            --open[kind + " " + handle];
        }
    }
    // An empty log would balance as well, so at least one creation is asked for from each of the 2
    // + 7 = 9 kinds.
    EXPECT_GE(created, 9) << "kinds 8, 9 and 11 to 17 report";
    // A balance above zero is an object never destroyed; below zero, one destroyed more often than
    // it was created.
    for (const auto& [object, balance] : open)
        EXPECT_EQ(balance, 0) << object;
}

}  // namespace
