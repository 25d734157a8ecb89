// The grid kit with 10,000 records of 8 fields on the headless display: filling it (records
// added and every cell set, reported as "cells/s"), painting it whole, and scrolling one page
// (SB_PAGEDOWN and the repaint it causes), which must stay under 16 ms.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/grid/Grid.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/SystemMetrics.h"

using namespace platform::grid;

namespace {

constexpr int kRecords = 10000;
// With 10,000 records this makes 80,000 cells per filling.
constexpr int kFields = 8;

// The parent of the grids, created once. The screen size and the grid's window class have to be
// set up before the first window is made, so both come first in the lambda.
HWND frame()
{
    static HWND hwnd = [] {
        platform::Screen::setSize(1280, 1024);
        WidgetsInit();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "GridBenchFrame";
        RegisterClassA(&wc);
        return CreateWindowA("GridBenchFrame", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700,
                             nullptr, nullptr, nullptr, nullptr);
    }();
    return hwnd;
}

HWND emptyGrid()
{
    HWND grid = CreateWindowA(kGridClass, "Grid Caption",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | 0xC088, 0, 0, 980,
                              680, frame(), nullptr, nullptr, nullptr);
    const char* names[kFields] = {"Description", "Part/Rate", "Qty",  "Price/Hours",
                                  "Extended",    "OEM Part #", "Rate", "Note"};
    // The fields are added in the order of names, and fill relies on it: its cell f belongs to
    // column f. Index 0 is the wide description, 1 has a drop-down list and 4 cannot be edited.
    for (int f = 0; f < kFields; ++f) {
        HGFIELD field = HGFieldCreate(names[f], f == 4 ? HGF_READONLY : 0, f == 0 ? 240 : 100, 0, 's',
                                      's', 'n', 'l', 100, f == 1 ? HGK_DROPDOWN : HGK_EDIT,
                                      f >= 2 ? 0x800202 : 0x800201, "");
        SendMessageA(grid, HGM_ADDFIELD, 0, reinterpret_cast<LPARAM>(field));
    }
    return grid;
}

// Expects a grid without records, because r is used as the record's index right after the record
// is added. Record 8, for example, gets quantity 8 % 7 + 1 = 2 and part number PN-40008.
void fill(HWND grid)
{
    for (int r = 0; r < kRecords; ++r) {
        SendMessageA(grid, HGM_ADDRECORD, 0, 0);
        std::string cells[kFields] = {"  Brake pads, front, replace " + std::to_string(r),
                                      "Part", std::to_string(r % 7 + 1), "42.50", "85.00",
                                      "PN-" + std::to_string(40000 + r), "Rate 1", ""};
        // The empty note is set as well, so the cell count in the rate holds for each record.
        for (int f = 0; f < kFields; ++f)
            HGSetCellString(grid, f, r, cells[f].c_str());
    }
    // Sent once after the last record rather than once per record.
    SendMessageA(grid, HGM_RECALC, 1, 0);
}

void BM_FillTenThousandRecords(benchmark::State& state)
{
    for (auto _ : state) {
        HWND grid = emptyGrid();
        fill(grid);
        UpdateWindow(grid);
        // Creating, filling and the first paint are timed; destroying the window is not.
        state.PauseTiming();
        DestroyWindow(grid);
        state.ResumeTiming();
    }
    // The library divides this total by the elapsed time: two fillings in four seconds report
    // 40,000 cells/s.
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRecords * kFields, benchmark::Counter::kIsRate);
}

// Shared by the paint and scroll benchmarks. Its first paint is done here, outside their loops,
// and the scroll position carries over from one benchmark to the next.
HWND filledGrid()
{
    static HWND grid = [] {
        HWND g = emptyGrid();
        fill(g);
        UpdateWindow(g);
        return g;
    }();
    return grid;
}

void BM_PaintWhole(benchmark::State& state)
{
    HWND grid = filledGrid();
    for (auto _ : state) {
        // Without this the update region would be empty and UpdateWindow would send no WM_PAINT.
        InvalidateRect(grid, nullptr, TRUE);
        UpdateWindow(grid);
    }
}

void BM_ScrollPage(benchmark::State& state)
{
    HWND grid = filledGrid();
    // Steps 0 to 299 page down, 300 to 599 page up, and 600 starts down again.
    int step = 0;
    for (auto _ : state) {
        // Down to the end and back up again, a page at a time.
        SendMessageA(grid, WM_VSCROLL, (step++ / 300) % 2 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        UpdateWindow(grid);
    }
}

}  // namespace

BENCHMARK(BM_FillTenThousandRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
