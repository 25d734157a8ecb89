// The worksheet's grid and load list on the headless display: reloading and painting the grid of
// a 2,000-line estimate (under 100 ms), one committed quantity with its totals on a 500-line
// estimate (under 16 ms), and the four sorts and the list of 10,000 saved estimates (under
// 200 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "data/DataFolders.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/worksheet/EstimateLoadDlg.h"
#include "estimates/worksheet/EstimateTable.h"
#include "platform/framework/Controls.h"
#include "platform/grid/Grid.h"
#include "platform/gdi/SystemMetrics.h"
#include "settings/ProfileFunctions.h"

namespace {

using namespace kez;

// Gives the benchmarks one shared parent window. The lambda initialises a static, so the screen
// size, widget setup, data folder and profile file are set up on the first call only, and later
// calls return the same window.
CWnd& frame()
{
    static CWnd* window = [] {
        platform::Screen::setSize(1280, 1024);
        WidgetsInit();
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        static char folder[] = "/tmp/kez-worksheet-bench-XXXXXX";
        if (mkdtemp(folder)) {
            setDataBaseFolder(folder);
            setProfileFile(std::string(folder) + "/kez.ini");
        }
        auto* w = new CWnd;
        w->CreateEx(0, CWnd::RegisterClass(0, nullptr, nullptr, nullptr), "Bench",
                    WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0);
        return w;
    }();
    return *window;
}

// The current estimate with `count` lines: parts, labor and notes in turn.
void makeEstimate(int count)
{
    // Whatever an earlier benchmark left is dropped first, so the estimate holds the lines added
    // here and the timings match the stated size.
    currentEstimate().discard();
    Estimate& estimate = *currentEstimate().estimate(true);
    for (int i = 0; i < count; ++i) {
        auto line = std::make_unique<EstimateNode>();
        line->setDescription("Brake pads, front, replace " + std::to_string(i));
        line->setKind(i % 3 == 2 ? 0 : i % 3 + 1);
        line->setTaxClass(i % 3 == 2 ? 0 : i % 3 + 1);
        line->setQuantity(std::to_string(i % 7 + 1));
        line->setPrice("42.50", EstimateNode::Marking::Quiet);
        line->setHours("1.25", EstimateNode::Marking::Quiet, EstimateNode::Places::Hundredths);
        estimate.addNode(std::move(line));
    }
}

// Building the estimate and creating the grid stay outside the timed loop, so an iteration
// measures the reload and the redraw alone.
void BM_ReloadAndPaint2000Lines(benchmark::State& state)
{
    makeEstimate(2000);
    EstimateTable grid;
    grid.create("", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | 0xC088, CRect(0, 0, 980, 600),
                &frame(), 4000);
    for (auto _ : state) {
        grid.reload();
        grid.RedrawWindow();
    }
    // The grid goes before the estimate whose lines it shows, so no live grid is left over
    // discarded lines.
    grid.DestroyWindow();
    currentEstimate().discard();
}
BENCHMARK(BM_ReloadAndPaint2000Lines)->Unit(benchmark::kMillisecond);

void BM_CommitWithTotals500Lines(benchmark::State& state)
{
    makeEstimate(500);
    EstimateTable grid;
    grid.create("", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | 0xC088, CRect(0, 0, 980, 500),
                &frame(), 4000);
    EstimateTotal totals;
    totals.CreateEx(0, CWnd::RegisterClass(0, nullptr, nullptr, nullptr), "", WS_CHILD | WS_VISIBLE,
                    CRect(0, 500, 980, 600), &frame(), 4001);
    int n = 0;
    for (auto _ : state) {
        EstimateNode* line = grid.lineAt(250);
        // Quantities run 2, 3, up to 9, then 1 and 2 again, so two iterations in a row never
        // commit the same value.
        line->setQuantity(std::to_string(++n % 9 + 1));
        grid.refreshLine(250);
        totals.RedrawWindow();
    }
    totals.DestroyWindow();
    grid.DestroyWindow();
    currentEstimate().discard();
}
BENCHMARK(BM_CommitWithTotals500Lines)->Unit(benchmark::kMillisecond);

void BM_LoadListOf10000Estimates(benchmark::State& state)
{
    frame();
    std::vector<EstimateDirEntry> entries(10000);
    for (int i = 0; i < 10000; ++i) {
        // The multipliers share no factor with 10000, so the names, vids and serial numbers are
        // each distinct but out of order: i = 1 gives 7919, i = 2 gives 5838. The sorts therefore
        // get neither sorted input nor ties in these fields.
        entries[static_cast<std::size_t>(i)].name = "Estimate " + std::to_string((i * 7919) % 10000);
        entries[static_cast<std::size_t>(i)].vid = "V" + std::to_string((i * 104729) % 10000);
        // Adding 10000000000 keeps the number at eleven digits, so all texts have equal length and
        // compare as text in numeric order: i = 1 gives 202610000031337.
        entries[static_cast<std::size_t>(i)].savedText = "2026" + std::to_string(10000000000 + (i * 31337) % 100000000);
        entries[static_cast<std::size_t>(i)].serialNumber = (i * 613) % 10000;
    }
    CListBox list;
    list.Create(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_EXTENDEDSEL, CRect(0, 0, 600, 400), &frame(), 4204);
    for (auto _ : state) {
        // The sorted lists hold pointers to entries, which is not resized after this point. All
        // four orders are timed, but only the one by saved time fills the list box.
        std::vector<EstimateDirEntry*> sorted[4];
        for (int sort = 0; sort < 4; ++sort)
            sorted[sort] = sortedEstimateEntries(entries, sort);
        // Without emptying the list, each iteration would add another 10,000 rows to those of the
        // one before.
        list.ResetContent();
        for (EstimateDirEntry* entry : sorted[kSortBySaved])
            list.AddString((entry->name + "\t" + entry->vid + "\t" + entry->savedText + "\t" +
                            std::to_string(entry->serialNumber)).c_str());
        benchmark::DoNotOptimize(list.GetCount());
    }
    list.DestroyWindow();
}
BENCHMARK(BM_LoadListOf10000Estimates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
