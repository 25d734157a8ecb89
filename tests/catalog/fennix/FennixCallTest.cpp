// The library as a shop system loads it: fennixcall, a program in C, loads the shared library
// with dlopen in the sample installation and calls it as its own process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "catalog/fennix/BrimoltCarMapping.h"
#include "tests/catalog/fennix/FennixFixture.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;

struct Outcome {
    int exit = -1;
    std::string out;
};

class FennixCallTest : public test::FennixTest {
protected:
    // Runs the shell command line in the installation without a display.
    Outcome run(const std::string& commandLine) const
    {
        const std::string command = "cd " + sample::shellQuoted(shop()) + " && env -u DISPLAY " +
                                    "KEZ_REGISTRY=" + sample::shellQuoted(shop() + "/registry.reg") +
                                    " sh -c " + sample::shellQuoted(commandLine) + " </dev/null 2>&1";
        Outcome outcome;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return outcome;
        char buffer[4096];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            outcome.out.append(buffer, got);
        const int status = ::pclose(pipe);
        outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
    static std::string call(const std::string& arguments)
    {
        return sample::shellQuoted(KEZ_FENNIXCALL) + " --library " +
               sample::shellQuoted(KEZ_FENNIX_LIBRARY) + " " + arguments;
    }
};

TEST_F(FennixCallTest, ShopSystemCallsTheLibrary)
{
    struct Case {
        const char* arguments;
        std::string out;
    };
    const Case cases[] = {
        {"map 12345", "mapAPAAtoBRIMOLT(12345) = 1068\n"},
        {"map 22222",
         "mapAPAAtoBRIMOLT(22222) = 0\n"
         "getAPAAMatch(text, id) = 1, id 1068\n"
         "  1995 Jeep Cherokee 4.0L L6 VIN S\n"
         "getAPAAMatch(text, id) = 0, id 1027\n"
         "  1994 Honda Accord 2.2L L4 VIN 6\n"},
        {"walk 1068 0 2",
         "openPartsDatabase(1068) = handle\n"
         "reselectComponent(handle, 0) = 1\n"
         "getSubComponent(handle, text, index) = 1, index 0\n"
         "  Engine\n"
         "getSubComponent(handle, text, index) = 1, index 1\n"
         "  Brakes\n"
         "getSubComponent(handle, text, index) = 1, index 2\n"
         "  Electrical\n"
         "getSubComponent(handle, text, index) = 0, index 3\n"
         "  Suspension\n"
         "getPLData(handle, text) = 0\n"
         "selectComponent(handle, 0) = 1\n"
         "getSubComponent(handle, text, index) = 0\n"
         "getPLData(handle, text) = 1\n"
         // The data base's price of the head gasket: the installation's parts archive, which
         // lists it at 41.20 for Kez, is not read here.
         "  ;PART_NAME=Parts & Labor;PART_NUMBER=53007523;PART_DESCRIPTION=Gasket, cylinder "
         "head;PART_PRICE=38.60;PART_MANUFACTURER=Jeep;LEVEL=0;\n"
         "getPLData(handle, text) = 1\n"
         "  ;PART_NAME=Parts & Labor;PART_NUMBER=4637556;PART_DESCRIPTION=Spark plug;"
         "PART_PRICE=3.15;PART_MANUFACTURER=Jeep;LEVEL=0;\n"
         "getPLData(handle, text) = 1\n"
         "  ;LABOR_NAME=Parts & Labor;LABOR_DESCRIPTION=Gasket, cylinder head, R&R;"
         "LABOR_WARRANTY_TIME=4.9;LABOR_REGULAR_TIME=5.6;LABOR_OPERATION_TYPE=R;"
         "LABOR_SKILL_LEVEL=A;LEVEL=0;\n"
         "getPLData(handle, text) = 0\n"
         "  ;LABOR_NAME=Parts & Labor;LABOR_DESCRIPTION=Spark plugs, replace;"
         "LABOR_WARRANTY_TIME=0.7;LABOR_REGULAR_TIME=0.9;LABOR_OPERATION_TYPE=R;"
         "LABOR_SKILL_LEVEL=C;LEVEL=0;\n"
         "selectComponent(handle, 2) = -1\n"
         "getSubComponent(handle, text, index) = 0\n"
         "getPLData(handle, text) = 0\n"
         "closePartsDatabase(handle)\n"},
        {"search 1068 bra",
         "openPartsDatabase(1068) = handle\n"
         "searchComponent(handle, \"bra\") = 1\n"
         "getSubComponent(handle, text, index) = 0, index 0\n"
         "  Brakes\n"
         "getPLData(handle, text) = 0\n"
         "closePartsDatabase(handle)\n"},
        {"forged 1068",
         "openPartsDatabase(1068) = handle\n"
         "selectComponent(forged, 0) = -1\n"
         "reselectComponent(forged, 0) = 0\n"
         "searchComponent(forged, \"b\") = 0\n"
         "getSubComponent(forged, text, index) = 0\n"
         "getPLData(forged, text) = 0\n"
         "closePartsDatabase(forged)\n"
         "selectComponent(forged, 0) = -1\n"
         "reselectComponent(forged, 0) = 0\n"
         "searchComponent(forged, \"b\") = 0\n"
         "getSubComponent(forged, text, index) = 0\n"
         "getPLData(forged, text) = 0\n"
         "closePartsDatabase(forged)\n"
         "reselectComponent(handle, 0) = 1\n"
         "closePartsDatabase(handle)\n"
         "getPLData(closed handle, text) = 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = run(call(c.arguments));
        EXPECT_EQ(outcome.exit, 0);
        EXPECT_EQ(outcome.out, c.out);
    }
}

// An unknown code goes down the drill-down to a car id, choosing from the printed lists.
TEST_F(FennixCallTest, DrillDownToACar)
{
    const sample::VehicleFileWriter vehicles = sample::sampleVehicleFile();
    const std::string jeep = std::to_string(vehicles.makeId("Jeep"));
    const std::string cherokee = std::to_string(vehicles.modelId("Jeep", "Cherokee"));
    const std::string engine = std::to_string(vehicles.engineId("4.0L L6 VIN S"));
    const Outcome outcome =
        run(call("map 99999 -1995 -" + jeep + " -" + cherokee + " -" + engine));
    ASSERT_EQ(outcome.exit, 0);
    for (const std::string& line : std::vector<std::string>{
             "getAPAAMatch(text, id) = 1, id -1995\n  1995\n",
          "getAPAAMatch(text, id) = 1, id -" + jeep + "\n  Jeep\n",
          "id -" + cherokee + "\n  Cherokee\n",
          "getAPAAMatch(text, id) = 0, id -" + engine + "\n  4.0L L6 VIN S\n",
          "mapAPAAtoBRIMOLT(-" + engine + ") = 1068\n"})
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
}

// A shop system that ends with handles open, and one that calls from worker threads: four on
// handles of their own, four on one handle, a handle closed while another thread reads it.
// Every run ends cleanly and every thread reads what one thread alone reads.
TEST_F(FennixCallTest, HandlesAtExitAndUnderThreads)
{
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const Outcome outcome = this->run(call("leave 1068"));
        ASSERT_EQ(outcome.exit, 0) << outcome.out;
        ASSERT_EQ(outcome.out, "openPartsDatabase(1068) = handle\n"
                               "openPartsDatabase(1068) = handle\n"
                               "reselectComponent(handle, 0) = 1\n"
                               "selectComponent(handle, 0) = 0\n");
    }
    const Outcome threads = run("timeout 300 " + call("threads 1068 20"));
    EXPECT_EQ(threads.exit, 0);
    EXPECT_EQ(threads.out, "one thread: 22 texts\n"
                           "4 threads on handles of their own, 20 rounds: 0 differences\n"
                           "4 threads on one handle, 20 rounds: 0 differences\n"
                           "a handle closed while read, 20 rounds: 0 differences\n");
}

// Every name below the folder with the bytes of each file.
std::map<std::string, std::string> contents(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string bytes;
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        found[std::filesystem::relative(entry.path(), folder).string()] = bytes;
    }
    return found;
}

// What one listing holds that the other does not, or holds with other bytes.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after)
{
    std::string text;
    for (const auto& [name, bytes] : after)
        if (auto it = before.find(name); it == before.end() || it->second != bytes)
            text += (it == before.end() ? "new: " : "changed: ") + testing::PrintToString(name) +
                    "\n";
    for (const auto& [name, bytes] : before)
        if (!after.count(name))
            text += "gone: " + testing::PrintToString(name) + "\n";
    return text;
}

// A shop system whose process ends while a hundred of its threads are calling the library,
// twenty times in the installation folder: each run ends quietly, and the installation is as
// one ordinary look-up left it (which caches the disc's vehicle index).
TEST_F(FennixCallTest, EndingWhileThreadsCallLeavesTheInstallationAsItWas)
{
    ASSERT_EQ(run(call("walk 1068")).exit, 0);
    const std::map<std::string, std::string> before = contents(shop());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const Outcome outcome = run("timeout 120 " + call("exit 1068 100"));
        EXPECT_EQ(outcome.exit, 0);
        EXPECT_EQ(outcome.out, "100 threads calling; the process ends\n");
    }
    EXPECT_EQ(differences(before, contents(shop())), "");
}

// A shop system that loads the library for one look-up and unloads it at once, a hundred times
// over: no round crashes, each answers the same, and a call after the last unload still finds
// the library.
TEST_F(FennixCallTest, LoadedForOneLookUpAndUnloadedAtOnce)
{
    const Outcome outcome = run("timeout 120 " + call("unload 12345 100"));
    EXPECT_EQ(outcome.exit, 0);
    EXPECT_EQ(outcome.out,
              "100 rounds of load, mapAPAAtoBRIMOLT(12345) and unload: 100 answered 1068\n"
              "after the last unload: mapAPAAtoBRIMOLT(12345) = 1068\n");
}

// A FIFO in place of the map or the vehicle file is refused at once, as a missing file is.
TEST_F(FennixCallTest, AFifoInPlaceOfAFileIsRefused)
{
    struct Case {
        const char* fifo;
        const char* arguments;
        int exit;
        std::string out;
    };
    const std::string service = ".  Please contact the BRIMOLT Customer Service Department at " +
                                std::string(fennix::kCustomerServicePhone) + " -> OK\n";
    const std::string noMap = "[Kez] Error opening APAA map file" + service;
    const std::string noVehicles = "[Kez] Error opening Car Database file" + service;
    const Case cases[] = {
        {"apaacar.map", "map 12345", 0, noMap + "mapAPAAtoBRIMOLT(12345) = -1\n"},
        {"brimolt.car", "map 12345", 0, noVehicles + "mapAPAAtoBRIMOLT(12345) = -1\n"},
        {"brimolt.car", "walk 1068", 1,
         noVehicles + "[Kez] Error opening Car Database file -> OK\n"
                      "[Kez] Unable to open the BRIMOLT Database -> OK\n"
                      "openPartsDatabase(1068) = null\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fifo) + " " + c.arguments);
        test::TempDir folder;
        for (const char* name : {"apaacar.map", "brimolt.car"})
            if (std::string(name) != c.fifo)
                std::filesystem::copy_file(shop() + "/" + name, folder.file(name));
        ASSERT_EQ(::mkfifo(folder.file(c.fifo).c_str(), 0600), 0);
        const Outcome outcome = run("cd " + sample::shellQuoted(folder.path()) +
                                    " && timeout 20 " + call(c.arguments));
        EXPECT_EQ(outcome.exit, c.exit);
        EXPECT_EQ(outcome.out, c.out);
    }
}

TEST_F(FennixCallTest, ExportsExactlyTheNineFunctions)
{
    // Every defined dynamic symbol, with its kind: functions, unmangled, and nothing else.
    const Outcome nm = run("nm -D --defined-only " + sample::shellQuoted(KEZ_FENNIX_LIBRARY) +
                           " | awk '{ print $2, $3 }' | sort");
    EXPECT_EQ(nm.out,
              "T closePartsDatabase\nT getAPAAMatch\nT getPLData\nT getSubComponent\n"
              "T mapAPAAtoBRIMOLT\nT openPartsDatabase\nT reselectComponent\nT searchComponent\n"
              "T selectComponent\n");
}

TEST_F(FennixCallTest, CommandLine)
{
    EXPECT_EQ(run(call("--help")).exit, 0);
    EXPECT_EQ(run(call("walk")).exit, 2);
    EXPECT_EQ(run(call("map twelve")).exit, 2);
    EXPECT_EQ(run(sample::shellQuoted(KEZ_FENNIXCALL) + " --library /nonexistent.so map 1").exit,
              1);
}

}  // namespace
