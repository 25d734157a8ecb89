// The kez program itself: a second copy started while one runs ends at once, without a
// message, because it brings the first copy's main window forward; a start that is refused says
// why and ends as a failure; the update agent hears of the program's start and end, and without
// the agent the program ends with its message.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "data/DataHost.h"
#include "platform/gui/ProcessWindows.h"
#include "platform/os/Paths.h"
#include "platform/os/Processes.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace kez {
namespace {

// Starts a program of the build (kez unless named) with its error output in a file; the
// child's pid.
pid_t spawnKez(const std::vector<std::string>& arguments, const std::string& errors,
               const std::string& program = "kez")
{
    std::vector<std::string> all{std::string(KEZ_BIN) + "/" + program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// The exit status when the child ends within the time, else -1.
int waitFor(pid_t pid, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string readAll(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

constexpr const char* kAgentClassKey =
    "HKEY_CLASSES_ROOT\\CLSID\\{11D3ED8F-3FA3-4642-8A03-BED919B50C2E}";

// An installation of Kez in a private folder, with the update agent's scheduler below drive
// C's "ProgramData" and its object registered, as the product installs them.
class Installation {
public:
    Installation()
    {
        prepareKezInstallation(dir, "03/15/2006");

        std::filesystem::create_directories(dir.file(kSchedulerFolder));
        std::filesystem::copy_file(KEZ_UPDATE_SCHEDULER, scheduler());
        platform::Drives::define({'C', dir.file("drive_c"), DRIVE_FIXED, "SYSTEM", 0x1A2B3C4D});
        platform::Registry::writeString(platform::SpecialFolders::kTableKey, "CommonAppData",
                                        "C:\\ProgramData");
        platform::Registry::writeString(kAgentClassKey, "LogFile", dir.file("updateagent.log"));
        platform::Registry::writeString(std::string(kAgentClassKey) + "\\InprocServer32", "",
                                        KEZ_UPDATE_AGENT);
        ::setenv("KEZ_SCHEDULER_SECONDS", "20", 1);
    }
    ~Installation()
    {
        // Ends the schedulers this installation's copy started, and only those.
        std::istringstream starts(readAll(dir.file(kSchedulerFolder) + "/isuspm.log"));
        std::string word;
        while (starts >> word)
            if (pid_t pid = std::atoi(word.c_str()); pid > 0) {
                std::error_code error;
                auto program = std::filesystem::read_symlink("/proc/" + word + "/exe", error);
                if (!error && program == scheduler())
                    ::kill(pid, SIGTERM);
            }
        platform::Registry::deleteTree(kAgentClassKey);
    }
    std::string scheduler() const { return dir.file(kSchedulerFolder) + "/isuspm.exe"; }

    static constexpr const char* kSchedulerFolder = "drive_c/ProgramData/FLEXnet/Connect/11";
    test::TempDir dir;
};

TEST(KezProgramTest, TheUpdateAgentHearsOfTheStartAndTheEndOfTheProgram)
{
    Installation installation;
    test::TempDir& dir = installation.dir;
    pid_t kez = spawnKez({"--headless"}, dir.file("errors.txt"));
    ASSERT_GT(kez, 0);
    ASSERT_EQ(waitFor(kez, std::chrono::seconds(30)), 0) << readAll(dir.file("errors.txt"));

    // Event name, product code, publisher, the number 2 and the program's process id.
    std::string pid = std::to_string(kez);
    EXPECT_EQ(readAll(dir.file("updateagent.log")),
              "Program Start\tBRIMOLT-KEZ-1053\tBrimolt\t2\t" + pid + "\n" +
                  "Program End\tBRIMOLT-KEZ-1053\tBrimolt\t2\t" + pid + "\n");
    // The scheduler was running, or this copy started it once for both reports.
    std::string starts = readAll(dir.file(Installation::kSchedulerFolder) + "/isuspm.log");
    EXPECT_LE(std::count(starts.begin(), starts.end(), '\n'), 1) << starts;
}

TEST(KezProgramTest, WithoutTheUpdateAgentTheProgramEndsWithItsMessage)
{
    Installation installation;
    test::TempDir& dir = installation.dir;
    platform::Registry::deleteTree(kAgentClassKey);
    std::filesystem::remove(installation.scheduler());

    pid_t kez = spawnKez({"--headless", "--screenshot", dir.file("kez.png")}, dir.file("errors.txt"));
    ASSERT_GT(kez, 0);
    EXPECT_EQ(waitFor(kez, std::chrono::seconds(30)), 1);
    EXPECT_NE(readAll(dir.file("errors.txt")).find("The update agent could not be started"),
              std::string::npos);
    EXPECT_FALSE(dir.exists("updateagent.log"));
}

TEST(KezProgramTest, ASecondCopyBringsTheFirstForwardAndEnds)
{
    Installation installation;
    test::TempDir& dir = installation.dir;

    pid_t first = spawnKez({"--headless", "--quit-after", "30"}, dir.file("first.txt"));
    ASSERT_GT(first, 0);
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i) {
        up = platform::ProcessWindows::find("BR.CMainFrame");
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(up) << "the first copy shows no main window";

    // Had the second copy started, its main window would be photographed when it closed.
    pid_t second = spawnKez({"--headless", "--screenshot", dir.file("second.png")},
                            dir.file("second.txt"));
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitFor(second, std::chrono::seconds(20)), 0);
    std::string text = readAll(dir.file("second.txt"));
    EXPECT_EQ(text.find("already running"), std::string::npos) << text;
    EXPECT_FALSE(dir.exists("second.png"));

    // The first copy runs on until it is ended.
    EXPECT_EQ(waitFor(first, std::chrono::milliseconds(100)), -1);
    ::kill(first, SIGTERM);
    waitFor(first, std::chrono::seconds(10));
}

// Waits until a process shows a main window of the suite's frame class.
bool mainWindowShows()
{
    for (int i = 0; i < 500; ++i) {
        if (platform::ProcessWindows::find("BR.CMainFrame"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Start-ups that cannot give the user the program: each says why (on the screen, or, off-screen,
// on standard error) and ends by itself with its exit code.
TEST(KezProgramTest, AStartThatIsRefusedSaysWhyAndEndsWithItsExitCode)
{
    struct Case {
        const char* what;
        const char* display;     // DISPLAY for the start, or null for none
        const char* other;       // a program of the suite running first, or null
        int exitCode;
        const char* said;        // in the error output
    };
    const Case cases[] = {
        {"BRUTIL runs", nullptr, "brutil", 1,
         "Brimolt cannot start while BRUTIL is running.\n\nPlease exit BRUTIL and try again."},
        // No server answers at this display: the run is off-screen and ends as one without a
        // display does, after its first idle moment.
        {"the display does not answer", "unix:97", nullptr, 0,
         "the display unix:97 could not be opened or does not answer; running headless"},
    };
    std::string formerDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation installation;
        test::TempDir& dir = installation.dir;
        pid_t other = 0;
        if (c.other) {
            other = spawnKez({"--headless", "--quit-after", "30"}, dir.file("other.txt"), c.other);
            ASSERT_GT(other, 0);
            ASSERT_TRUE(mainWindowShows()) << readAll(dir.file("other.txt"));
        }
        if (c.display)
            ::setenv("DISPLAY", c.display, 1);
        else
            ::unsetenv("DISPLAY");
        std::vector<std::string> arguments;
        if (!c.display)
            arguments.push_back("--headless");
        pid_t kez = spawnKez(arguments, dir.file("errors.txt"));
        if (formerDisplay.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", formerDisplay.c_str(), 1);
        ASSERT_GT(kez, 0);
        EXPECT_EQ(waitFor(kez, std::chrono::seconds(30)), c.exitCode);
        std::string said = readAll(dir.file("errors.txt"));
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (other > 0) {
            // The program that held the start runs on.
            EXPECT_EQ(waitFor(other, std::chrono::milliseconds(100)), -1);
            ::kill(other, SIGTERM);
            waitFor(other, std::chrono::seconds(10));
        }
    }
}

}  // namespace
}  // namespace kez
