// Saving a new estimate into a shared estimates folder whose index "DIR.KEZ" already lists 1,000,
// 10,000 and 50,000 estimates. Every save reloads the index, finds the estimate a free file
// number, writes the estimate file, rewrites the index and the older-format export; the time per
// save should grow linearly with the index (Google Benchmark fits the complexity), not with its
// square, as a search of the index for each candidate number would.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/DataFolders.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateFiles.h"
#include "tools/sample/SampleEstimates.h"

namespace {

namespace fs = std::filesystem;

// An index of `count` estimates, numbered from 0 without gaps, as a busy shop's would be.
std::string bigIndex(int count)
{
    std::vector<kez::sample::SampleDirEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        kez::sample::SampleDirEntry e;
        e.name = "Customer " + std::to_string(i);
        e.vid = "1FTDF15N4LNA" + std::to_string(10000 + i % 90000);
        e.saved = "20260309084500";
        char file[16];
        std::snprintf(file, sizeof file, "%08d.KEZ", i);
        e.fileName = file;
        e.serialNumber = 1000 + i;
        e.guid = "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A01}";
        e.created = "20260301090000";
        entries.push_back(e);
    }
    return kez::sample::estimateIndex(entries);
}

void BM_SaveNewEstimate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    fs::path base = fs::temp_directory_path() / ("kez-bench-save-" + std::to_string(count));
    fs::remove_all(base);
    fs::create_directories(base / "estimate");
    kez::setDataBaseFolder(base.string());
    const std::string index = bigIndex(count);
    const fs::path indexPath = base / "estimate" / "DIR.KEZ";
    kez::sample::writeFile(indexPath.string(), index);

    for (auto _ : state) {
        auto estimate = std::make_unique<kez::Estimate>();
        auto& info = estimate->info();
        info.setCustomerName("Maria Garcia");
        auto line = std::make_unique<kez::EstimateNode>();
        line->setDescription("Front Brake Pads");
        line->setKind(kez::EstimateNode::PartKind);
        line->setQuantity("1");
        line->setTypedPrice("54.99");
        estimate->addNode(std::move(line));
        if (!estimate->save())
            state.SkipWithError("not saved");

        // The next save finds the index as it was.
        state.PauseTiming();
        fs::remove(base / "estimate" / info.fileName());
        estimate.reset();
        kez::sample::writeFile(indexPath.string(), index);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.counters["index bytes"] = static_cast<double>(index.size());
    fs::remove_all(base);
}

BENCHMARK(BM_SaveNewEstimate)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
