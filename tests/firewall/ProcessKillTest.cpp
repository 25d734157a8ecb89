#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "firewall/Gatemoor.h"
#include "firewall/KillCodes.h"
#include "platform/os/Text.h"
#include "tests/firewall/GatemoorTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A sleeping program under a name no other process has: a copy of sleep in a private folder.
class Sleeper {
public:
    Sleeper(const kez::test::TempDir& dir, const std::string& name, uid_t user = ::geteuid())
    {
        path_ = dir.file(name);
        fs::copy_file("/bin/sleep", path_);
        ::chmod(path_.c_str(), 0755);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (user != ::geteuid() && (::setresgid(user, user, user) != 0 ||
                                        ::setresuid(user, user, user) != 0))
                ::_exit(5);
            ::execl(path_.c_str(), path_.c_str(), "60", static_cast<char*>(nullptr));
            ::_exit(6);
        }
        // Until the child runs the copy, /proc shows this test's executable under its id.
        for (int i = 0; i < 500 && fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe") !=
                                       fs::path(path_);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~Sleeper()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // Whether the program ended by SIGKILL (waits for it), or still runs.
    bool killed()
    {
        int status = 0;
        for (int i = 0; i < 500; ++i) {
            pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_)
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    pid_t pid() const { return pid_; }

private:
    std::string path_;
    pid_t pid_ = -1;
};

std::string uniqueName(const char* stem) { return stem + std::to_string(::getpid()); }

TEST(ProcessKillTest, EndsTheProgramOfThatExactNameWithoutRegardToCase)
{
    kez::test::TempDir dir;
    std::string name = uniqueName("gmsleeper");
    Sleeper sleeper(dir, name);
    EXPECT_EQ(KillProcessByName(uniqueName("gmsleepe").c_str()), gatemoor::kKillNotFound);
    EXPECT_EQ(KillProcessByName((name + "x").c_str()), gatemoor::kKillNotFound);
    EXPECT_EQ(KillProcessByName(""), gatemoor::kKillNotFound);
    EXPECT_TRUE(sleeper.running());
    EXPECT_EQ(KillProcessByName(platform::toUpper(name).c_str()), gatemoor::kKillDone);
    EXPECT_TRUE(sleeper.killed());
    EXPECT_EQ(KillProcessByName(name.c_str()), gatemoor::kKillNotFound);
}

// A process of the name that ends between the reading of the list and its opening is passed
// over: the next one of the name is ended.
TEST(ProcessKillTest, AProcessThatEndedMeanwhileIsPassedOver)
{
    kez::test::TempDir first, second;
    std::string name = uniqueName("gmtwice");
    Sleeper one(first, name);
    Sleeper other(second, name);
    std::vector<pid_t> candidates;
    gatemoor::setKillCandidateHook([&](pid_t pid) {
        candidates.push_back(pid);
        if (candidates.size() == 1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    });
    EXPECT_EQ(KillProcessByName(name.c_str()), gatemoor::kKillDone);
    gatemoor::setKillCandidateHook({});
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_TRUE((candidates[1] == one.pid() ? one : other).killed());

    // The only one of the name ended meanwhile: none is found.
    Sleeper alone(first, uniqueName("gmalone"));
    gatemoor::setKillCandidateHook([](pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    });
    EXPECT_EQ(KillProcessByName(uniqueName("gmalone").c_str()), gatemoor::kKillNotFound);
    gatemoor::setKillCandidateHook({});
}

// The export never ends the process that calls it or that process's parent: a copy of sh
// starts a copy of the tool, each asked to end itself or its parent by name.
TEST(ProcessKillTest, NeverEndsItselfOrItsParent)
{
    kez::test::TempDir dir;
    std::string tool = dir.file(uniqueName("gmtool"));
    std::string shell = dir.file(uniqueName("gmshell"));
    fs::copy_file(KEZ_GATEMOOR_TOOL, tool);
    fs::copy_file("/bin/sh", shell);
    for (const std::string& target : {uniqueName("gmtool"), uniqueName("gmshell")}) {
        SCOPED_TRACE(target);
        std::string command = "'" + shell + "' -c \"'" + tool + "' --library '" +
                              KEZ_GATEMOOR_LIBRARY + "' KillProcessByName " + target +
                              "; echo done\"";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        char out[512] = {};
        size_t got = std::fread(out, 1, sizeof out - 1, pipe);
        ::pclose(pipe);
        EXPECT_EQ(std::string(out, got), "KillProcessByName: 603\ndone\n");
    }
}

TEST(ProcessKillTest, OtherUsersProcessesAreLeftToRoot)
{
    if (!kez::test::runningAsRoot())
        GTEST_SKIP() << "needs root to start a process of another user";
    kez::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::string name = uniqueName("gmnobody");
    Sleeper sleeper(dir, name, kez::test::kNobody);
    ASSERT_TRUE(sleeper.running());
    EXPECT_EQ(kez::test::runAsUser(kez::test::kNobody - 1,
                                   [&] { return KillProcessByName(name.c_str()); }),
              gatemoor::kKillNotFound);
    EXPECT_TRUE(sleeper.running());
    EXPECT_EQ(KillProcessByName(name.c_str()), gatemoor::kKillDone);
    EXPECT_TRUE(sleeper.killed());
}

}  // namespace
