#pragma once
// A folder of a benchmark's own for the servers COM starts: the registry hive and the COM
// runtime folder live in it. At its end it waits for those servers to end (on the way out they
// still write to the hive and the runtime folder) and then removes the folder with all in it,
// leaving nothing behind.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kez::bench {

class ServerFolder {
public:
    ServerFolder()
    {
        char pattern[] = "/tmp/kez-bench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            folder_ = made;
        ::setenv("KEZ_REGISTRY", (folder_ + "/hive.reg").c_str(), 1);
        ::setenv("KEZ_COM_RUNTIME_DIR", (folder_ + "/com").c_str(), 1);
    }
    ~ServerFolder()
    {
        noteServers();
        noteProcessesOfFolder();
        for (pid_t pid : servers_)
            if (!waitForEnd(pid, std::chrono::seconds(15))) {
                ::kill(pid, SIGTERM);
                waitForEnd(pid, std::chrono::seconds(5));
            }
        // A server on its way out may still write the hive, which makes its folder again: the
        // folder is removed until it stays gone.
        std::error_code ec;
        for (int round = 0; !folder_.empty() && round < 50; ++round) {
            std::filesystem::remove_all(folder_, ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!std::filesystem::exists(folder_, ec))
                break;
        }
    }
    ServerFolder(const ServerFolder&) = delete;
    ServerFolder& operator=(const ServerFolder&) = delete;

    const std::string& path() const { return folder_; }

    // Notes the servers running from the folder now (their apartments are named "pid-...").
    void noteServers()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/com", ec)) {
            std::string name = entry.path().filename().string();
            if (name.find('-') == std::string::npos ||
                name.find_first_not_of("0123456789abcdef-") != std::string::npos)
                continue;
            pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
            if (pid > 0 && pid != ::getpid() && !noted(pid))
                servers_.push_back(pid);
        }
    }

private:
    // Notes every process whose registry is the folder's hive: servers started by others that
    // no longer have an apartment in the runtime folder still write the hive as they end.
    void noteProcessesOfFolder()
    {
        const std::string hive = "KEZ_REGISTRY=" + folder_ + "/hive.reg";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
            if (pid <= 0 || pid == ::getpid() || noted(pid))
                continue;
            std::ifstream environment(entry.path() / "environ", std::ios::binary);
            for (std::string variable; std::getline(environment, variable, '\0');)
                if (variable == hive) {
                    servers_.push_back(pid);
                    break;
                }
        }
    }
    bool noted(pid_t pid) const
    {
        for (pid_t known : servers_)
            if (known == pid)
                return true;
        return false;
    }
    // Servers are no children of the benchmark (COM detaches them): once ended they are gone.
    static bool waitForEnd(pid_t pid, std::chrono::seconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (::kill(pid, 0) == 0) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::string folder_;
    std::vector<pid_t> servers_;
};

// Runs the benchmarks, then `end` (which ends the servers) while the process is still whole:
// at exit the COM runtime is gone already.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& end)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    end();
    return 0;
}

}  // namespace kez::bench
