// The A-to-Z index reader beside its target (the counter target_ms):
//   AtoZLoad30000  an index of 30,001 entries in 101 names blocks, each with its node path,
//                  loaded for a vehicle: blocks read, path keys summed (150)

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAtoZIndex.h"
#include "data/AtoZList.h"
#include "data/KezDbFile.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;

struct IndexFile {
    IndexFile()
    {
        path = fs::temp_directory_path() / ("kez-bench-atoz-" + std::to_string(::getpid()));
        entries = bench::writeAtoZDataBase(path.string(), 1);
    }
    ~IndexFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    fs::path path;
    int entries = 0;
};

void BM_AtoZLoad30000(benchmark::State& state)
{
    IndexFile file;
    KezDbFile db(file.path.string());
    db.setCarId(1);
    for (auto _ : state) {
        AtoZList list(db, AtoZList::RepairIndex);
        if (list.loadMap(1) != 1 || list.entries().size() != static_cast<size_t>(file.entries))
            state.SkipWithError("the index did not load");
        benchmark::DoNotOptimize(list.entries().data());
    }
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_AtoZLoad30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
