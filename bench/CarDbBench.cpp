// Looks up every car id of a vehicle file of 50,000 vehicles: the record alone (the paged
// binary search of the vehicle table), with its names (the selection lists walked down as well),
// in file order and in a shuffled order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/CarDb.h"
#include "tools/sample/SampleVehicles.h"

namespace {

constexpr int kVehicles = 50000;

struct BenchFile {
    std::string path;
    std::vector<std::int32_t> ids;
};

// 30 model years, 20 makes of 10 models with up to 9 engines each.
const BenchFile& benchFile()
{
    static const BenchFile file = [] {
        kez::sample::VehicleFileWriter writer(2);
        BenchFile f;
        for (int i = 0; i < kVehicles; ++i) {
            int j = i / 30;
            std::int32_t carId = 1001 + 2 * i;
            writer.add({carId, static_cast<std::int16_t>(1980 + i % 30),
                        "Make " + std::to_string(j % 20), "Model " + std::to_string(j / 20 % 10),
                        "Engine " + std::to_string(j / 200), "\\main.adb", 'A'});
            f.ids.push_back(carId);
        }
        f.path = (std::filesystem::temp_directory_path() / "kez-bench-vehicles.car").string();
        writer.write(f.path);
        return f;
    }();
    return file;
}

void lookUpAll(benchmark::State& state, bool withNames, bool shuffled)
{
    const BenchFile& file = benchFile();
    std::vector<std::int32_t> ids = file.ids;
    if (shuffled)
        std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    kez::CarDb db(file.path);
    db.load();
    for (auto _ : state) {
        for (std::int32_t id : ids) {
            kez::Car car = db.find(id, withNames);
            if (car.carId != id)
                state.SkipWithError("a car id was not found");
            benchmark::DoNotOptimize(car);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(ids.size()));
}

void BM_FindEveryCarId(benchmark::State& state) { lookUpAll(state, false, false); }
void BM_FindEveryCarIdShuffled(benchmark::State& state) { lookUpAll(state, false, true); }
void BM_FindEveryCarIdWithNames(benchmark::State& state) { lookUpAll(state, true, false); }
void BM_FindEveryCarIdWithNamesShuffled(benchmark::State& state) { lookUpAll(state, true, true); }

BENCHMARK(BM_FindEveryCarId)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryCarIdShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryCarIdWithNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryCarIdWithNamesShuffled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
