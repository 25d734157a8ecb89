// Article conversion (output kind 1) of 1 KB to 1 MB of ISO article text, in the process: the
// time per byte stays about the same as the size grows. bench/convert_vs_cmark.py sets the
// converter beside cmark.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shopserver/convert/Convert.h"
#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleInstallation.h"

namespace {

// The sample articles one after the other, repeated up to `size` bytes and cut after a line.
std::string articleText(size_t size)
{
    static const std::string articles = [] {
        auto folder = std::filesystem::temp_directory_path() / "kez-bench-articles";
        kez::sample::SampleInstallation installation(folder.string());
        kez::sample::writeSampleArticles(installation);
        std::string all;
        for (const char* name : {"engine-oil.iso", "front-brake-pads.iso", "lean-condition.iso"}) {
            std::ifstream in(installation.file(std::string("articles/") + name), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            all += bytes.str() + "\n";
        }
        std::filesystem::remove_all(folder);
        return all;
    }();
    std::string text;
    while (text.size() < size)
        text += articles;
    return text.substr(0, text.rfind('\n', size) + 1);
}

void BM_ConvertArticle(benchmark::State& state)
{
    const std::string text = articleText(static_cast<size_t>(state.range(0)));
    kez::ConversionContext context;
    for (auto _ : state) {
        auto converted = kez::convertArticle(text, kez::Convert::Article, context);
        benchmark::DoNotOptimize(converted.text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertArticle)->RangeMultiplier(4)->Range(1 << 10, 1 << 20);

}  // namespace

BENCHMARK_MAIN();
