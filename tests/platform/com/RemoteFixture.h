#pragma once
// The fixture of the tests between processes: a registry hive and a COM runtime folder of the
// test's own, the two test servers registered in it (each started by COM on first use), and
// the test's apartment. Helpers run programs and watch processes.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/os/Guid.h"
#include "tests/platform/com/ComTestSupport.h"
#include "tests/platform/com/RemoteTest.h"
#include "tests/support/ScopedEnvironment.h"

extern char** environ;

namespace kez::test {

// Starts a program with arguments; its process id.
inline pid_t spawnProgram(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Runs a program to its end: its exit code (-1 when it did not exit normally).
inline int runProgram(const std::vector<std::string>& words)
{
    pid_t pid = spawnProgram(words);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program and answers what it printed.
inline std::string programOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Whether a process runs (one that ended but was not collected yet does not).
inline bool processAlive(pid_t pid)
{
    ::waitpid(pid, nullptr, WNOHANG);  // collects it if it is a child of the test that ended
    if (::kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'Z';
}

// Waits up to `limit` for a process to end.
inline bool waitForEnd(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (!processAlive(pid))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !processAlive(pid);
}

// A test's own copy of an installation's registry hive and a COM runtime folder of its own, with
// the installation's Windows folder, set in the environment for as long as the object lives:
// servers that COM starts for the test find them and no other test's.
class InstallationEnvironment {
public:
    InstallationEnvironment(const std::string& hive, const std::string& windowsFolder)
        : windows_("KEZ_WINDIR", windowsFolder)
    {
        std::filesystem::copy_file(hive, hive_);
    }

    const std::string& hive() const { return hive_; }

    // The process serving a class (the running-class table links to "<pid>-<n>-<random>"); 0
    // when none runs.
    pid_t serverProcess(REFCLSID clsid) const
    {
        std::error_code error;
        auto target =
            std::filesystem::read_symlink(runtime_ + "/class-" + platform::guidText(clsid), error);
        return error ? 0 : static_cast<pid_t>(std::atol(target.filename().c_str()));
    }

    // Waits for the servers of the classes to end (they do once the test's references are
    // gone), killing any still running after five seconds.
    void endServers(std::initializer_list<CLSID> classes) const
    {
        for (REFCLSID clsid : classes)
            if (pid_t pid = serverProcess(clsid); pid > 0 && !waitForEnd(pid))
                ::kill(pid, SIGKILL);
    }

private:
    TempDir dir_;
    std::string hive_ = dir_.file("registry.reg");
    std::string runtime_ = dir_.file("com");
    ScopedEnvironment registry_{"KEZ_REGISTRY", hive_};
    ScopedEnvironment comRuntime_{"KEZ_COM_RUNTIME_DIR", runtime_};
    ScopedEnvironment windows_;
};

class RemoteFixture : public ::testing::Test {
protected:
    // The servers register once, in a hive that each test starts from.
    static void SetUpTestSuite()
    {
        registered_ = new TempDir;
        ScopedEnvironment hive("KEZ_REGISTRY", registered_->file("hive.reg"));
        registeredOk_ = runProgram({KEZ_COM_TESTSERVER, "-RegServer"}) == 0 &&
                        runProgram({KEZ_COM_TESTSERVER2, "/regserver"}) == 0;
    }
    static void TearDownTestSuite()
    {
        delete registered_;
        registered_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(registeredOk_);
        std::filesystem::copy_file(registered_->file("hive.reg"), std::getenv("KEZ_REGISTRY"),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        platform::com::addInterfaceDescriptions(remoteTestLibrary());
    }
    void TearDown() override
    {
        CoUninitialize();
        // Servers started by COM end once this apartment's references are gone; make sure.
        for (pid_t pid : servers_)
            if (!waitForEnd(pid))
                ::kill(pid, SIGKILL);
    }

    platform::com::ComPtr<IRemoteTest> create(REFCLSID clsid = CLSID_RemoteTest)
    {
        platform::com::ComPtr<IRemoteTest> object;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IRemoteTest::iid,
                                      object.outVoid());
        EXPECT_EQ(hr, S_OK);
        if (object)
            servers_.push_back(processOf(object.get()));
        return object;
    }

    static pid_t processOf(IRemoteTest* object)
    {
        LONG pid = 0;
        return SUCCEEDED(object->get_ProcessId(&pid)) ? pid : 0;
    }

    std::string runtimeFolder() const { return folder_; }
    // The running-class table's entry of a class.
    std::string classEntry(REFCLSID clsid) const
    {
        return folder_ + "/class-" + platform::guidText(clsid);
    }

    static inline TempDir* registered_ = nullptr;
    static inline bool registeredOk_ = false;
    TempDir dir_;
    PrivateHive hive_;
    std::string folder_ = dir_.file("com");
    ScopedEnvironment runtime_{"KEZ_COM_RUNTIME_DIR", folder_};
    std::vector<pid_t> servers_;
};

}  // namespace kez::test
