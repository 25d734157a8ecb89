// The kez program itself: a second copy started while one runs ends at once, without a
// message, because it brings the first copy's main window forward.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "data/DataHost.h"
#include "platform/gui/ProcessWindows.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace kez {
namespace {

// Starts the program with its error output in a file; the child's pid.
pid_t spawnKez(const std::vector<std::string>& arguments, const std::string& errors)
{
    std::vector<std::string> all{std::string(KEZ_BIN) + "/kez"};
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

TEST(KezProgramTest, ASecondCopyBringsTheFirstForwardAndEnds)
{
    test::TempDir dir;
    platform::Registry::writeString(kInstallationKey, "Path", dir.path());
    platform::Registry::writeString(kInstallationKey, "ReleaseDate", "03/15/2006");
    for (const char* library : {"TELSVGA.DLL", "TELVGA.DLL"})
        std::filesystem::copy_file(std::string(KEZ_BIN) + "/" + library, dir.file(library));
    WritePrivateProfileStringA("BRIMOLT", "INIFile", dir.file("kez.ini").c_str(),
                               (platform::windowsFolder() + "/win.ini").c_str());
    WritePrivateProfileStringA("Options", "NotSplash", "1", dir.file("kez.ini").c_str());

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
    std::ifstream errors(dir.file("second.txt"));
    std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("already running"), std::string::npos) << text;
    EXPECT_FALSE(dir.exists("second.png"));

    // The first copy runs on until it is ended.
    EXPECT_EQ(waitFor(first, std::chrono::milliseconds(100)), -1);
    ::kill(first, SIGTERM);
    waitFor(first, std::chrono::seconds(10));
}

}  // namespace
}  // namespace kez
