// The installed-data page measures every copy marked for removal: measureFolder over a folder of
// 50,000 files in 50 folders, beside `du -s` of the same folder (the target: under a second).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "copywizard/InstalledDiscs.h"
#include "platform/os/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 1000;

// A drive K: over a temporary folder holding the files, made once.
const std::string& dataFolder()
{
    static const std::string folder = [] {
        static const fs::path root =
            fs::temp_directory_path() / ("kez-bench-measure-" + std::to_string(::getpid()));
        fs::create_directories(root);
        ::setenv("KEZ_REGISTRY", (root / "registry.reg").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        });
        for (int f = 0; f < kFolders; ++f) {
            fs::path sub = root / "copy" / ("folder" + std::to_string(f));
            fs::create_directories(sub);
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(sub / ("file" + std::to_string(i) + ".dat")) << std::string(
                    static_cast<size_t>(i % 5000), 'x');
        }
        platform::Drives::define({'k', root.string(), DRIVE_FIXED, "BENCH", 9});
        return root.string();
    }();
    return folder;
}

void measureFolderOf50000Files(benchmark::State& state)
{
    dataFolder();
    for (auto _ : state) {
        std::int32_t entries = 0;
        benchmark::DoNotOptimize(kez::measureFolder("k:\\copy", entries));
        state.counters["entries"] = entries;
    }
}
BENCHMARK(measureFolderOf50000Files)->Unit(benchmark::kMillisecond);

void duOf50000Files(benchmark::State& state)
{
    const std::string command = "du -s '" + dataFolder() + "/copy' >/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(duOf50000Files)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
