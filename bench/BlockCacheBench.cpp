// Small reads through the block cache against the same reads straight from the file, as a
// data-base walk does them (a 4-byte header, then the block).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/FilePtr.h"

namespace {

const std::string& sampleFile()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "kez-bench-blocks.bin").string();
        std::ofstream out(p, std::ios::binary);
        std::string bytes(8 << 20, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 31);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

std::vector<long> offsets()
{
    std::mt19937 random(7);
    std::vector<long> result(4096);
    // A walk over the nodes of one part of the data base: reads within a hundred kilobytes.
    for (auto& o : result)
        o = 3000000 + static_cast<long>(random() % 100000);
    return result;
}

// A 4-byte header, then the block, at each place.
template <class File>
void readAll(benchmark::State& state, File& file)
{
    auto places = offsets();
    char buffer[256];
    for (auto _ : state)
        for (long o : places) {
            file.seek(o);
            file.read(buffer, 4);
            file.read(buffer, 200);
            benchmark::DoNotOptimize(buffer);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(places.size()));
}

void BM_CachedReads(benchmark::State& state)
{
    kez::BuffFilePtr file(sampleFile(), 4096, 32, 4096);
    readAll(state, file);
}
BENCHMARK(BM_CachedReads);

void BM_StreamReads(benchmark::State& state)
{
    kez::FilePtr file(sampleFile(), "rb");
    readAll(state, file);
}
BENCHMARK(BM_StreamReads);

}  // namespace

BENCHMARK_MAIN();
