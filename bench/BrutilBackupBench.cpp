// The maintenance utility on a shop's 10,000 estimates: a backup and a restore (every file
// flushed, the previous backup or the current files replaced only once the new set is whole,
// and removed then), side by side with `cp -r` followed by `sync` of the same files in the same
// run; and a merge of 1,000 estimates into a folder of 10,000 (each estimate entered through the
// index, which is reloaded and rewritten for every one).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/MessageBox.h"
#include "settings/ProfileFunctions.h"
#include "tools/sample/SampleEstimates.h"
#include "tools/sample/SampleFiles.h"
#include "utility/DataBackup.h"
#include "utility/EstimateMerge.h"

namespace {

namespace fs = std::filesystem;

// An estimates folder of `count` estimates of 6 KB with their index.
void writeFolder(const std::string& folder, int count)
{
    fs::create_directories(folder);
    std::vector<kez::sample::SampleDirEntry> entries;
    std::string bytes(6000, 'e');
    for (int i = 0; i < count; ++i) {
        kez::sample::SampleDirEntry e;
        e.name = "Customer " + std::to_string(i);
        e.vid = "1FTDF15N4LNA" + std::to_string(10000 + i);
        e.saved = "20260309084500";
        char file[16];
        std::snprintf(file, sizeof file, "%08d.KEZ", i);
        e.fileName = file;
        e.serialNumber = 1000 + i;
        e.guid = "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A01}";
        e.created = "20260301090000";
        entries.push_back(e);
        kez::sample::writeFile(folder + "/" + file, bytes);
    }
    kez::sample::writeFile(folder + "/DIR.KEZ", kez::sample::estimateIndex(entries));
}

struct Shop {
    std::string root;
    kez::UtilityFolders folders;
    Shop()
    {
        char pattern[] = "/tmp/kez-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        folders.installation = root + "/install";
        folders.backup = root + "/KIVBackup";
        fs::create_directories(folders.backup);
        writeFolder(folders.installation + "/estimate", 10000);
        kez::sample::writeFile(folders.installation + "/kez.ini", "[Options]\n");
        kez::setProfileFile(folders.installation + "/kez.ini");
        platform::MessageBoxes::setQuiet(true);
    }
    ~Shop()
    {
        kez::clearProfileFile();
        fs::remove_all(root);
    }
};

void BM_BackupEstimates(benchmark::State& state)
{
    Shop shop;
    for (auto _ : state) {
        kez::DataBackup(shop.folders, nullptr).backupEstimates();
        platform::MessageBoxes::clearLog();
    }
}
BENCHMARK(BM_BackupEstimates)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestoreEstimates(benchmark::State& state)
{
    Shop shop;
    kez::DataBackup(shop.folders, nullptr).backupEstimates();
    for (auto _ : state) {
        platform::MessageBoxes::script({1 /* IDOK */});
        kez::DataBackup(shop.folders, nullptr).restoreEstimates();
        platform::MessageBoxes::clearLog();
    }
}
BENCHMARK(BM_RestoreEstimates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpAndSync(benchmark::State& state)
{
    Shop shop;
    std::string command = "cp -r '" + shop.folders.installation + "/estimate' '" + shop.root +
                          "/copy' && sync";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        fs::remove_all(shop.root + "/copy");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CpAndSync)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Merge1000Into10000(benchmark::State& state)
{
    Shop shop;
    writeFolder(shop.root + "/source", 1000);
    for (auto _ : state) {
        auto result = kez::mergeEstimates(shop.root + "/source", shop.folders.installation + "/estimate");
        if (!result.failed.empty())
            state.SkipWithError("a merge failed");
    }
}
BENCHMARK(BM_Merge1000Into10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
