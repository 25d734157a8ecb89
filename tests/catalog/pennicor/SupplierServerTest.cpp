// The data source against kezsupplier in its own process, started by COM from the registry,
// answering from the sample installation's supplier catalog; and whole catalog walks over it,
// from a car id or an AAIA code to part lines and back to the sample car file's car ids.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "catalog/pennicor/PartRecords.h"
#include "catalog/pennicor/PennicorQSCatalog.h"
#include "catalog/pennicor/PennicorDataSource.h"
#include "catalog/pennicor/SupplierServer.h"
#include "platform/os/CodePage.h"
#include "platform/os/Guid.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/os/Registry.h"
#include "data/DataHost.h"
#include "tests/catalog/pennicor/CatalogWalk.h"
#include "tests/catalog/pennicor/RowsText.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleApaaMap.h"
#include "tools/sample/SampleCatalog.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleVehicles.h"

using namespace std::chrono_literals;
using platform::com::ComPtr;
using platform::com::createInstance;
// POSIX leaves this declaration to the program. It has to stand outside the unnamed namespace, or
// it would name a different variable.
extern char** environ;

namespace {

// Starts the program without waiting for it. The first word must be a path, since posix_spawn does
// not search PATH. The child gets the current environment, and with it the hive and runtime folder
// that SetUp put there.
pid_t spawn(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    // The argument array must end in a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number, 0 for success, so the result is compared directly
    // instead of looking at errno.
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int exitCode(pid_t pid)
{
    int status = 0;
    // The pid is tested first: a failed spawn gives -1, and waitpid(-1) would wait for any child
    // at all. A process ended by a signal also counts as -1.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
}

// kezcatalog's standard output and error and its exit status, on the hive and in the runtime
// folder given.
std::string kezcatalog(const std::string& hive, const std::string& runtime,
                       const std::string& arguments)
{
    // The two variables are set for this command alone, not for the test process. The paths are
    // quoted but the arguments are left to the shell, so a case can pass 'Northside Parts' as one
    // word with quotes of its own.
    const std::string command = "KEZ_REGISTRY=" + kez::sample::shellQuoted(hive) +
                                " KEZ_COM_RUNTIME_DIR=" + kez::sample::shellQuoted(runtime) + " " +
                                kez::sample::shellQuoted(KEZ_CATALOG_TOOL) + " " + arguments +
                                " 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads to the end of the output before pclose waits for the process; closing earlier
        // could cut off a command that is still writing.
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        // The status is joined to the output, so one comparison covers both: "Northside
        // Parts\nexit 0". If popen fails the result is empty, which matches no expected text.
        out += "exit " + std::to_string(WEXITSTATUS(::pclose(pipe)));
    }
    return out;
}

// Gives each test its own hive, COM runtime folder and supplier catalog in a temporary directory.
// Since servers are found through the hive and the runtime folder, a test can't meet one that
// another test registered or left running.
class SupplierServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both values are copied before setenv replaces them, and TearDown puts them back.
        savedHive_ = std::getenv("KEZ_REGISTRY");
        savedRuntime_ = std::getenv("KEZ_COM_RUNTIME_DIR");
        ::setenv("KEZ_REGISTRY", dir_.file("hive.reg").c_str(), 1);
        ::setenv("KEZ_COM_RUNTIME_DIR", dir_.file("com").c_str(), 1);
        // Written before any server starts; registerServer and startServer both pass this path as
        // --catalog.
        dir_.write("supplier.txt", kez::sample::sampleSupplierCatalog().text());
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override
    {
        // COM is shut down first, so this process has let go of its connections before the servers
        // started by hand are ended.
        CoUninitialize();
        for (pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::setenv("KEZ_REGISTRY", savedHive_.c_str(), 1);
        ::setenv("KEZ_COM_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }

    // Runs the server program once to record its command line in the hive and waits for it, so the
    // registration is complete on return. True means exit code 0. Registering again replaces the
    // earlier command line, which lets one test go through several sets of switches.
    bool registerServer(std::vector<std::string> switches = {})
    {
        std::vector<std::string> words{KEZ_SUPPLIER, "-RegServer", "--catalog",
                                       dir_.file("supplier.txt")};
        // The case's switches follow the default --catalog, so a --catalog among them takes
        // precedence; the FIFO and /dev/zero cases rely on this.
        words.insert(words.end(), switches.begin(), switches.end());
        return exitCode(spawn(words)) == 0;
    }
    // A server started by hand, once its class is in the running-class table.
    pid_t startServer(std::vector<std::string> switches)
    {
        std::vector<std::string> words{KEZ_SUPPLIER, "--catalog", dir_.file("supplier.txt")};
        words.insert(words.end(), switches.begin(), switches.end());
        pid_t pid = spawn(words);
        started_.push_back(pid);
        // The runtime folder holds a file per running class, named after its GUID; its appearance
        // tells that the server can be reached.
        std::string entry = dir_.file("com") + "/class-" + platform::guidText(CLSID_SupplierServer);
        // Polls for at most 500 times 10 ms, about 5 seconds, and then goes on whether the entry
        // appeared or not.
        for (int i = 0; i < 500 && ::access(entry.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(10ms);
        return pid;
    }

    kez::test::TempDir dir_;
    std::string savedHive_, savedRuntime_;
    // Servers from startServer, which TearDown ends and reaps. Those that COM starts from the
    // registry are not listed here.
    std::vector<pid_t> started_;
};

std::string utf8(const std::u16string& text) { return platform::utf16ToUtf8(text); }

using kez::test::rowsText;

// Asks one opened source each kind of query and compares the rows as text. The source stays open
// throughout, so the queries share one server process.
TEST_F(SupplierServer, AnswersEveryQueryAcrossProcesses)
{
    ASSERT_TRUE(registerServer());
    CPennicorDataSource source;
    ASSERT_EQ(source.Open(), S_OK);
    std::u16string supplier;
    // The fresh hive records no supplier, and the source settles on the first name in the server's
    // list.
    ASSERT_EQ(source.GetSupplier(supplier), S_OK);
    EXPECT_EQ(supplier, u"Quelsand Electronic Ordering");

    // The ids match the rows expected below: make 7, model 123 and engine 41 are what the makes,
    // models and engines queries list for 1995.
    CVehicleInfo cherokee;
    cherokee.setYear(1995, u"1995");
    cherokee.setMake(7, u"Jeep");
    cherokee.setModel(123, u"Cherokee");
    cherokee.setEngine(41, u"4.0L L6 VIN S");
    // Each call writes what it received into the string and returns the query's own result, so a
    // failing query can have its rows checked too.
    const struct {
        const char* query;
        std::function<HRESULT(std::string&)> call;
        HRESULT result;
        const char* rows;
    } cases[] = {
        {"suppliers", [&](std::string& out) {
             // Names are put in brackets so that where one ends and the next begins can be seen.
             std::vector<std::u16string> names;
             HRESULT hr = source.Suppliers(names);
             for (const auto& n : names)
                 out += "[" + utf8(n) + "]";
             return hr;
         }, S_OK, "[Quelsand Electronic Ordering][TS][Northside Parts]"},
        {"release", [&](std::string& out) {
             std::u16string date;
             HRESULT hr = source.ReleaseDate(date);
             out = utf8(date);
             return hr;
         }, S_OK, "2026-11-01"},
        {"years", [&](std::string& out) {
             CPennicorDataSource::Pairs rows;
             // 0 asks without an AAIA code and gives both years; the next case shows code 12347
             // narrowing them to 1995.
             HRESULT hr = source.Years(0, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(1995,1995)(1996,1996)"},
        {"years of 12347", [&](std::string& out) {
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Years(12347, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(1995,1995)"},
        {"makes", [&](std::string& out) {
             // Here the third column is filled; with code 22222, in the next case, the make comes
             // without it.
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.Makes(0, 1995, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Jeep,7,JE)(Honda,12,HO)"},
        {"makes of 22222", [&](std::string& out) {
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.Makes(22222, 1995, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Jeep,7,)"},
        {"models of an unknown code", [&](std::string& out) {
             // A code the supplier doesn't know does not empty the list: the models come back as
             // rows and the call succeeds.
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Models(99999, 1995, 7, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Cherokee,123)(Grand Cherokee,124)"},
        {"engines of 12345", [&](std::string& out) {
             // Code 12345 leaves engine 41 alone, where the same query with code 0 also lists 42.
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Engines(12345, 1995, 7, 123, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(4.0L L6 VIN S,41)"},
        {"engines", [&](std::string& out) {
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Engines(0, 1995, 7, 123, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(4.0L L6 VIN S,41)(2.5L L4 VIN P,42)"},
        {"categories", [&](std::string& out) {
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Categories(rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Brakes,1)(Engine,2)"},
        {"groups", [&](std::string& out) {
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.PartGroups(1, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Disc Brakes,11,B)(Drum Brakes,12,B)"},
        {"part types of a vehicle's group", [&](std::string& out) {
             // Components has three forms: a vehicle with a group id, a vehicle with a search
             // text, and a group id alone.
             CPennicorDataSource::Quads rows;
             HRESULT hr = source.Components(cherokee, 11, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(BP,Brake Pad,101,1)(BR,Brake Rotor,102,1)"},
        {"part types searched", [&](std::string& out) {
             // The lower-case text finds "Brake Rotor", so the search ignores case.
             CPennicorDataSource::Quads rows;
             HRESULT hr = source.Components(cherokee, u"rotor", rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(BR,Brake Rotor,102,1)"},
        {"part types of an unknown group", [&](std::string& out) {
             // The supplier's status ends up in the low digits of the result, 3 giving 0x92340003,
             // and its message arrives as the first column of a single row whose other columns are
             // empty.
             CPennicorDataSource::Quads rows;
             HRESULT hr = source.Components(99, rows);
             out = rowsText(rows);
             return hr;
         }, static_cast<HRESULT>(0x92340003), "(No part types match.,,,)"},
        {"question", [&](std::string& out) {
             // With no answers given yet, the reply is a question, and its last token, 501, is the
             // id that the next case answers.
             std::vector<std::u16string> tokens;
             HRESULT hr = source.PartsOrConditions(cherokee, u"Brake Rotor", {}, tokens);
             for (const auto& t : tokens)
                 out += "[" + utf8(t) + "]";
             return hr;
         }, S_OK, "[SR][BO][Does the vehicle have rear disc brakes?][501]"},
        {"choice after yes", [&](std::string& out) {
             // Sending Y for question 501 moves the same request on: instead of the question, the
             // reply now carries a list to choose from.
             std::vector<std::u16string> tokens;
             HRESULT hr = source.PartsOrConditions(cherokee, u"Brake Rotor", {{501, u'Y'}},
                                                   tokens);
             // at() throws if the reply has fewer than two tokens, which fails the test rather
             // than reading past the end.
             out = utf8(tokens.at(1));
             return hr;
         }, S_OK, "CL"},
        {"part lines", [&](std::string& out) {
             std::vector<std::u16string> tokens;
             HRESULT hr = source.PartsOrConditions(cherokee, u"Brake Pad", {}, tokens);
             // Copied into a queue because parse() consumes its tokens from the front.
             PartTokens queue(tokens.begin(), tokens.end());
             // The leading PD marks a reply of part lines and is no record code, so it has to come
             // off before parse() sees the queue. Any other reply fails the case here.
             if (queue.empty() || queue.front() != u"PD")
                 return E_UNEXPECTED;
             queue.pop_front();
             PennicorPartRecords parts;
             if (HRESULT parsed = parts.parse(queue); FAILED(parsed))
                 return parsed;
             // Prints kind and list price in ten-thousandths: 425000 is 42.50 and 26750 is 2.675.
             // Records without a price show 0.
             for (const PartRecord& r : parts.records)
                 out += std::to_string(r.kind) + ":" + std::to_string(r.LP.int64) + " ";
             return hr;
         }, S_OK, "0:0 1:425000 1:26750 2:0 3:0 4:0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::string rows;
        EXPECT_EQ(c.call(rows), c.result);
        EXPECT_EQ(rows, c.rows);
    }
}

// Registers the server anew with different switches and checks what Open and a following query
// make of each.
TEST_F(SupplierServer, SwitchesAnswerNotReadyAChosenStatusOrRawText)
{
    // A chosen status n comes back as 0x92340000 + n, so 7 gives 0x92340007; --not-ready yields
    // 0x15, which is 21. In the raw text the doubled backslashes are C++ escapes: the server is
    // handed N\gFive\g5\r\e and the source reads one row from it.
    const struct {
        std::vector<std::string> switches;
        HRESULT open;
        const char* categories;  // when it opens
    } cases[] = {
        {{"--not-ready"}, static_cast<HRESULT>(0x92340015), ""},
        {{"--status", "7"}, static_cast<HRESULT>(0x92340007), ""},
        {{"--raw", "N\\gFive\\g5\\r\\e"}, S_OK, "(Five,5)"},
        {{"--delay", "50"}, S_OK, "(Brakes,1)(Engine,2)"},
        // A catalog that is no plain file is not read: the server neither waits on a FIFO nor
        // reads a device without end; it is not ready, as without its file.
        {{"--catalog", dir_.file("fifo")}, static_cast<HRESULT>(0x92340002), ""},
        {{"--catalog", "/dev/zero"}, static_cast<HRESULT>(0x92340002), ""},
    };
    // Made before the loop, and nothing ever opens it for writing, so a server that tried to read
    // it would hang.
    ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches.front() + " " + c.switches.back());
        ASSERT_TRUE(registerServer(c.switches));
        platform::Registry::writeString(
            "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog", "Supplier", "TS");
        {
            // The inner scope destroys the source before the next registration. If it lived on,
            // its server would keep running with the old switches.
            CPennicorDataSource source;
            EXPECT_EQ(source.Open(), c.open);
            CPennicorDataSource::Pairs rows;
            // When Open fails no query is sent, the rows stay empty, and the comparison below
            // expects an empty text.
            if (SUCCEEDED(c.open)) {
                EXPECT_EQ(source.Categories(rows), S_OK);
            }
            EXPECT_EQ(rowsText(rows), c.categories);
        }
        // The server ends with its last object; the next case starts its own.
        std::this_thread::sleep_for(300ms);
    }
    // A switch holding a double quote would not come back as one word: it is not registered.
    EXPECT_FALSE(registerServer({"--raw", "Y|\"a b\"|1|"}));
}

// kezcatalog names what went wrong with the supplier: a refusal with the supplier and its
// status, no answer within the deadline (shortened to a second here); an answer without a whole
// row is an empty list, which it says. Rows whose ids are no numbers are rows like the others,
// listed as sent.
TEST_F(SupplierServer, CatalogCommandNamesTheSuppliersFailures)
{
    const char* key = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog";
    platform::Registry::writeString(key, "Supplier", "TS");
    // One second lies well below the 4000 ms delay used below, so that case runs into the deadline
    // without slowing the test much.
    platform::Registry::writeDword(key, "SupplierTimeout", 1);
    // The failing cases share this beginning even when the command asks for categories or makes:
    // the server already refuses, or stays silent, while it is being opened.
    const std::string prefix = "kezcatalog: opening the supplier's server failed: ";
    // S_FALSE is a success code, so an empty list still exits with 0.
    const std::string noRows = "kezcatalog: the supplier's answer lists no rows (S_FALSE)\nexit 0";
    const struct {
        std::vector<std::string> switches;
        const char* arguments;
        // Compared in full, including the exit status that the helper appends.
        std::string out;
    } cases[] = {
        {{}, "source years", "1995\t1995\n1996\t1996\nexit 0"},
        {{"--status", "5"}, "source years",
         prefix + "0x92340005 The catalog supplier \"TS\" refused the request with status 5.\n"
                  "exit 1"},
        {{"--not-ready"}, "source categories",
         prefix + "0x92340015 The catalog supplier \"TS\" refused the request with status 21.\n"
                  "exit 1"},
        {{"--delay", "4000"}, "source makes 1995",
         prefix + "0x8001011F The catalog supplier \"TS\" did not answer within 1 second.\n"
                  "exit 1"},
        {{"--raw", "Y\\ggarbage\\r\\e"}, "source years", "garbage\tgarbage\nexit 0"},
        {{"--raw", "Y\\gBrakes\\gone\\r\\e"}, "source categories", "Brakes\tone\nexit 0"},
        // A word that is no list: one year row; no whole row of the other lists, which are
        // empty; the supplier names and the part answer are texts.
        {{"--raw", "garbage"}, "source years", "garbage\tgarbage\nexit 0"},
        {{"--raw", "garbage"}, "source categories", noRows},
        {{"--raw", "garbage"}, "source types 11", noRows},
        {{"--raw", "garbage"}, "source suppliers", "garbage\nexit 0"},
        {{"--raw", "garbage"}, "source parts 1995 7 123 41 Pads", "garbage\nexit 0"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + (c.switches.empty() ? std::string() : " " + c.switches[0]));
        ASSERT_TRUE(registerServer(c.switches));
        // A new runtime folder for each run keeps the command from connecting to the previous
        // case's server, which has other switches.
        EXPECT_EQ(kezcatalog(dir_.file("hive.reg"), dir_.file("com" + std::to_string(++run)),
                             c.arguments),
                  c.out);
    }
}

TEST_F(SupplierServer, ServerKilledMidRequestFailsTheRequestAtOnce)
{
    ASSERT_TRUE(registerServer());
    // Started by hand so that its pid is known. Its class is already in the running-class table
    // when the source opens, so COM connects to it instead of launching the registered command.
    // The 20-second delay makes sure that the kill comes while a request is pending.
    pid_t server = startServer({"--delay", "20000"});
    ASSERT_GT(server, 0);
    // Runs on a second thread because Open blocks this one until the server answers or dies.
    std::thread killer([server] {
        std::this_thread::sleep_for(300ms);
        ::kill(server, SIGKILL);
    });
    auto start = std::chrono::steady_clock::now();
    CPennicorDataSource source;
    HRESULT hr = source.Open();  // its supplier list is asked, and waits
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Joined before the checks, since destroying a thread that is still joinable ends the whole
    // program.
    killer.join();
    // Any failure code will do; what matters is that a lost server isn't reported as success.
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    // The kill comes after about 300 ms, which leaves a second to notice it. Waiting out the
    // server's delay would take 20 seconds.
    EXPECT_LT(elapsed, 1300ms);
}

// Follows whole paths through the catalog, checking each element on the way and then choosing an
// entry of it to reach the next.
TEST_F(SupplierServer, CatalogWalksFromCarIdsAndCodesToPartLinesAndBack)
{
    ASSERT_TRUE(registerServer());
    // The installation path leads to the temporary directory, where the two vehicle files are
    // written next. This comes before the catalog is created and initialized, so that it finds
    // them.
    platform::Registry::writeString(kez::kInstallationKey, "Path", dir_.path());
    dir_.write("apaacar.map", kez::sample::apaaMapFile(kez::sample::sampleApaaRecords()));
    kez::sample::sampleVehicleFile().write(dir_.file("brimolt.car"));
    const struct {
        const char* name;
        std::int32_t car;  // 0: start from the code
        std::int32_t code;
        // Entries count from 1, and the question itself is an entry. In the second walk the
        // choices 1, 1, 1, 2 lead to the brake rotors, the next 2 picks Yes because 1 is the
        // question's own text, and the last 1 takes the front rotor.
        std::vector<LONG> choices;
        // Holds one text more than there are choices, because the starting element is checked
        // before anything is chosen.
        std::vector<const char*> elements;  // the start and each chosen step
    } walks[] = {
        {"a car's candidates down to part lines",
         1068,
         0,
         {1, 1, 1, 1},
         {"[1] Vehicle Mapping: 1995 Jeep Cherokee 4.0L L6 VIN S=",
          "[20] Select a Part Category: Brakes=1; Engine=2",
          "[6] Select a Part Group: Disc Brakes=11; Drum Brakes=12",
          "[7] Select a Part Type: BRAKE PAD=101; BRAKE ROTOR=102",
          "[8] Front Brake Pads: BP-1001 Northside Brakes 42.5000;  Northside Brakes 2.6750"}},
        {"a question first, then a choice list, then part lines",
         1068,
         0,
         {1, 1, 1, 2, 2, 1},
         {"[1] Vehicle Mapping: ", "[20] Select a Part Category: ",
          "[6] Select a Part Group: ", "[7] Select a Part Type: ",
          "[9] Answer this Question: Does the vehicle have rear disc brakes?=-1; Yes=501; "
          "No=-1002; Show All=-1001",
          "[9] Answer this Question: Front rotor=601; Rear rotor=602; Show All=-1001; "
          "None of the above=-1002",
          "[8] Brake Rotors: RT-2002  61.9900"}},
        {"an AAIA code with one vehicle", 0, 12345, {}, {"[1] Vehicle Mapping: 1995 Jeep Cherokee =65730"}},
        {"an AAIA code the supplier does not know", 0, 777, {},
         {"[2] Select a Year: Unable to map AAIA ID=-1001"}},
    };
    // One catalog for all walks: the server ends with its last object, and a walk started
    // meanwhile would meet it on its way out.
    ComPtr<ICatalog> catalog;
    ASSERT_EQ(createInstance<CPennicorQSCatalog>(nullptr, ICatalog::iid, catalog.outVoid()), S_OK);
    ASSERT_EQ(catalog->initialize(nullptr, 0, 0), S_OK);
    for (const auto& w : walks) {
        SCOPED_TRACE(w.name);
        ComPtr<ICatalogElement> element;
        // A nonzero car id starts from the car; otherwise the walk starts from the AAIA code,
        // which may well be unknown to the supplier.
        ASSERT_EQ(w.car ? catalog->get_Vehicle(w.car, element.out())
                        : catalog->get_AAIAVehicle(w.code, element.out()),
                  S_OK);
        for (std::size_t step = 0; step < w.elements.size(); ++step) {
            std::string text = kez::test::shown(element.get());
            // Flattens the element into one line: its type in brackets, its title, then its
            // entries with their ids.
            EXPECT_EQ(text.rfind(w.elements[step], 0), 0u) << text;
            // Compares just the beginning, so an expected text may stop after the title, as it
            // does for the first steps of the second walk.
            if (step == w.choices.size())
                break;
            ComPtr<ICatalogElement> next;
            // Chosen into a separate pointer, because the current element is still needed for the
            // call; the move afterwards releases it.
            ASSERT_EQ(kez::test::choose(element.get(), w.choices[step], next.out()), S_OK);
            element = std::move(next);
        }
        // The way back: asks the catalog for the car file's ids of the vehicle it has just mapped.
        // The code names no engine, so car 1068 is looked for anywhere in the list instead of
        // being expected alone.
        if (w.code == 12345) {
            ComPtr<ICatalogElement> cars;
            ASSERT_EQ(catalog->getBRIMOLTId(cars.out()), S_OK);
            std::string text = kez::test::shown(cars.get());
            EXPECT_NE(text.find("1995 Jeep Cherokee 4.0L L6 VIN S=1068"), std::string::npos)
                << text;
        }
    }
}

// kezcatalog's output of a command line over a fresh sample installation. Each run has a runtime
// folder of its own, so that it starts its own supplier's server rather than meet the last
// run's on its way out.
std::string kezcatalog(const kez::test::TempDir& dir, const std::string& arguments)
{
    // Static, so the numbering runs on across calls and no two runs share a folder.
    static int run = 0;
    return kezcatalog(dir.file("shop/registry.reg"), dir.file("com" + std::to_string(++run)),
                      arguments);
}

// Needs no fixture: the hive and runtime folder go to each command on its own command line, and
// this process's environment stays as it is.
TEST(CatalogCommand, WalksTheSampleCatalog)
{
    kez::test::TempDir dir;
    kez::sample::writeSampleInstallation(dir.file("shop"));
    // The cases build on each other through the hive they share. After "Nobody" is refused, the
    // recorded supplier is still Quelsand Electronic Ordering; once Northside Parts is chosen, the
    // last case reads it back from a new process.
    const struct {
        const char* arguments;
        std::vector<const char*> lines;  // in this order
    } cases[] = {
        {"walk --car 1068 --choose 1,1,1,1",
         {"[type 1] Vehicle Mapping", "[type 20] Select a Part Category",
          "[type 6] Select a Part Group", "[type 7] Select a Part Type\n  1. BRAKE PAD (101)",
          "[type 8] Front Brake Pads\n  1. BP-1001, Northside Brakes, 42.50\n"
          "  2. , Northside Brakes, 2.675\nexit 0"}},
        {"walk --car 1068 --choose 1,1,1,2",
         {"[type 9] Answer this Question\n  1. Does the vehicle have rear disc brakes? (-1)\n"
          "  2. Yes (501)\n  3. No (-1002)\n  4. Show All (-1001)\nexit 0"}},
        {"walk --aaia 12345 --brimolt",
         {"[type 1] Vehicle Mapping\n  1. 1995 Jeep Cherokee  (65730)\n",
          "[type 1] BRIMOLT Vehicle Mapping\n", "1995 Jeep Cherokee 4.0L L6 VIN S (1068)"}},
        {"walk --car 1068 --choose 9", {"no entry 9", "exit 1"}},
        // A supplier the server does not offer is refused, and the recorded one stays.
        {"source suppliers", {"Quelsand Electronic Ordering\nTS\nNorthside Parts\nexit 0"}},
        {"source supplier Nobody", {"kezcatalog: the server offers no supplier \"Nobody\"\nexit 1"}},
        {"source supplier", {"Quelsand Electronic Ordering\nexit 0"}},
        {"source supplier 'Northside Parts'", {"Northside Parts\nexit 0"}},
        {"source supplier", {"Northside Parts\nexit 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string out = kezcatalog(dir, c.arguments);
        // Each search starts where the previous text was found, which enforces the order while
        // letting parts of the output in between go unchecked.
        std::size_t at = 0;
        for (const char* line : c.lines) {
            at = out.find(line, at);
            // Has to stop the test at once, because npos is no position from which to search for
            // the next text.
            ASSERT_NE(at, std::string::npos) << line << " in\n" << out;
        }
    }
}

}  // namespace
