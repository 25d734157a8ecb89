// The A-to-Z index reader beside its target (the counter target_ms):
//   AtoZLoad30000  an index of 30,000 entries in 100 names blocks, each with its node path,
//                  loaded for a vehicle: blocks read, path keys summed (150)

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/AtoZList.h"
#include "data/KezDbFile.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleAtoZIndex.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;

constexpr int kBlocks = 100;
constexpr int kNamesPerBlock = 300;

struct IndexFile {
    IndexFile()
    {
        path = fs::temp_directory_path() / ("kez-bench-atoz-" + std::to_string(::getpid()));
        using namespace sample;
        AdbWriter w("2.3");
        // Root > 100 systems > 3 components each; the names point at them in turn.
        std::vector<std::vector<BlockRef>> components(kBlocks);
        std::vector<BlockRef> systems;
        for (int s = 0; s < kBlocks; ++s) {
            for (int c = 0; c < 3; ++c)
                components[static_cast<size_t>(s)].push_back(
                    addToc(w, "Component " + std::to_string(c)));
            systems.push_back(addToc(w, "System " + std::to_string(s),
                                     w.childListForAll(components[static_cast<size_t>(s)])));
        }
        BlockRef root = addToc(w, "Root", w.childListForAll(systems));
        AtoZIndex index;
        std::vector<int> all;
        for (int s = 0; s < kBlocks; ++s) {
            std::vector<AtoZIndexName> names;
            for (int n = 0; n < kNamesPerBlock; ++n) {
                BlockRef component = components[static_cast<size_t>(s)][static_cast<size_t>(n % 3)];
                names.push_back({"Name " + std::to_string(s) + "." + std::to_string(n),
                                 {root, systems[static_cast<size_t>(s)], component},
                                 0,
                                 static_cast<std::int16_t>(n)});
            }
            index.namesBlocks.push_back(std::move(names));
            all.push_back(s);
        }
        index.cars = {{1, all}};
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
        header.roots = {{0, root, 0, addAtoZIndex(w, index)}};
        w.setHeader(header);
        w.write(path.string());
    }
    ~IndexFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    fs::path path;
};

void BM_AtoZLoad30000(benchmark::State& state)
{
    IndexFile file;
    KezDbFile db(file.path.string());
    db.setCarId(1);
    for (auto _ : state) {
        AtoZList list(db, AtoZList::RepairIndex);
        if (list.loadMap(1) != 1 || list.entries().size() != kBlocks * kNamesPerBlock)
            state.SkipWithError("the index did not load");
        benchmark::DoNotOptimize(list.entries().data());
    }
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_AtoZLoad30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
