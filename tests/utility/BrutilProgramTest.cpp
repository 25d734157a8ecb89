// The utility program as a user starts it: refused with the right message while another program
// holds the single-instance mutex, with and without a window of the frame class to bring
// forward; and started on an installation, the backup folder made beside it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gui/ProcessWindows.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Registry.h"
#include "tests/utility/UtilityFixture.h"

extern char** environ;

namespace kez::test {
namespace {

constexpr const char* kInstallationKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

class BrutilProgram : public UtilityFixture {
public:
    void TearDown() override
    {
        platform::Registry::deleteTree(kInstallationKey);
        UtilityFixture::TearDown();
    }
    // Runs the program headless, handling this process's messages meanwhile; its exit code and
    // what it wrote.
    int runProgram(std::string& output)
    {
        std::string log = file("brutil.log");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = KEZ_BRUTIL_PROGRAM;
        char headless[] = "--headless";
        char* argv[] = {program.data(), headless, nullptr};
        pid_t child = 0;
        int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        for (int i = 0; i < 3000 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
            platform::Robot::pump();
            ::usleep(10000);
        }
        output = read("brutil.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// What the test sets up in this process, undone however it ends, so that the tests after it
// find the mutex free and no window of the frame class: the mutex held, and a window of the
// frame class that the process shares.
struct AnotherInstance {
    static constexpr const char* kFrameClass = "BR.CMainFrame";
    ~AnotherInstance()
    {
        if (sharing)
            platform::ProcessWindows::stopSharing();
        if (window)
            DestroyWindow(window);
        if (classRegistered)
            UnregisterClassA(kFrameClass, nullptr);
        if (mutex)
            CloseHandle(mutex);
    }
    HANDLE mutex = nullptr;
    bool classRegistered = false;
    HWND window = nullptr;
    bool sharing = false;
};

TEST_F(BrutilProgram, RefusedWhileTheMutexIsHeldElsewhere)
{
    AnotherInstance other;
    other.mutex = CreateMutexA(nullptr, FALSE, "KIVAppRunning");
    ASSERT_NE(other.mutex, nullptr);
    std::string output;
    runProgram(output);
    EXPECT_NE(output.find("An instance of BRIMOLT or BRUTIL is already running"), std::string::npos)
        << output;

    // A window of the frame class in this process: the program names KIV and ends.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = AnotherInstance::kFrameClass;
    other.classRegistered = RegisterClassA(&wc) != 0;
    ASSERT_TRUE(other.classRegistered);
    other.window = CreateWindowExA(0, AnotherInstance::kFrameClass, "Kez", WS_OVERLAPPEDWINDOW, 0,
                                   0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other.window, nullptr);
    other.sharing = platform::ProcessWindows::share();
    ASSERT_TRUE(other.sharing);
    runProgram(output);
    EXPECT_NE(output.find("BRUTIL cannot run while KIV is running."), std::string::npos) << output;
}

TEST_F(BrutilProgram, MakesItsBackupFolderBesideTheInstallation)
{
    platform::Registry::writeString(kInstallationKey, "Path", folders_.installation);
    std::filesystem::remove_all(file("KIVBackup"));
    std::string output;
    EXPECT_EQ(runProgram(output), 0) << output;
    EXPECT_TRUE(std::filesystem::is_directory(file("KIVBackup")));

    // Without a parent to make it in, the program says why and ends.
    platform::Registry::writeString(kInstallationKey, "Path", file("missing/install"));
    EXPECT_NE(runProgram(output), 0);
    EXPECT_NE(output.find("cannot be created"), std::string::npos) << output;
}

TEST_F(BrutilProgram, WithoutAnInstallationItRunsLimited)
{
    std::string output;
    EXPECT_EQ(runProgram(output), 0) << output;
    EXPECT_NE(output.find("KIV is NOT properly installed."), std::string::npos) << output;
}

}  // namespace
}  // namespace kez::test
