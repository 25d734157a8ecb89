// Layout of 1 KB to 1 MB of article markup (the sample articles repeated) in a window 600
// pixels wide: with the fonts of the GDI stand-in (pango metrics) and with fixed metrics. The
// time per byte stays about the same as the size grows; bytes per second give MB/s. ("\233"
// is the byte 0x9B.)

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/SampleArticleText.h"
#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "pages/gdi/GdiFont.h"

namespace {

using namespace kez;

void layOut(benchmark::State& state, KezFont& font)
{
    const std::string text = bench::sampleArticleText(static_cast<size_t>(state.range(0)));
    LayoutContext context(LayoutSurface::Window, font, 600, 400);
    CommandString commandString(context);
    commandString.setFigureFactory([](int) {
        auto figure = std::make_unique<CommandStringFigure>();
        figure->width = 200;
        figure->height = 120;
        figure->caption = "Fig. 1";
        return figure;
    });
    commandString.setHyperlinkFactory([](int) {
        auto link = std::make_unique<CommandStringHyperlink>();
        link->text = "\233 10C\233 1mSee: Brakes/Disc Brake Pads\233 0m";
        return link;
    });
    for (auto _ : state) {
        commandString.parse(text);
        CommandStringCursor cursor(commandString);
        benchmark::DoNotOptimize(cursor.end());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_LayoutWithFonts(benchmark::State& state)
{
    HDC dc = CreateCompatibleDC(nullptr);
    {
        GdiFont font(dc);
        layOut(state, font);
    }
    DeleteDC(dc);
}
BENCHMARK(BM_LayoutWithFonts)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Arg(100 << 10)
    ->Unit(benchmark::kMillisecond);

void BM_LayoutWithFixedMetrics(benchmark::State& state)
{
    FixedMetricsFont font;
    layOut(state, font);
}
BENCHMARK(BM_LayoutWithFixedMetrics)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Arg(100 << 10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
