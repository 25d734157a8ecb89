// Article conversion (output kind 1) of 1 KB to 1 MB of ISO article text, in the process: the
// time per byte stays about the same as the size grows. bench/convert_vs_cmark.py sets the
// converter beside cmark.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/SampleArticleText.h"
#include "shopserver/convert/Convert.h"

namespace {

void BM_ConvertArticle(benchmark::State& state)
{
    const std::string text = kez::bench::sampleArticleText(static_cast<size_t>(state.range(0)));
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
