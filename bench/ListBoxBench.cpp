// A list box of 10,000 items on the headless display: filling it (items per second, sorted and
// unsorted), painting it whole, and one scroll step (a line down, then the repaint), which must
// stay well under a frame of 16 ms.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gui/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/Window.h"

namespace {

constexpr int kItems = 10000;

// Makes a visible popup without a parent, so UpdateWindow has something to paint; style adds what
// a single benchmark needs.
HWND makeList(DWORD style)
{
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTBOXA, "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | style,
                                0, 0, 300, 400, nullptr, nullptr, nullptr, nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return list;
}

void fill(HWND list)
{
    // Redrawing is off while items are added, so the fill measures insertion and not repaints.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < kItems; ++i) {
        // 7919 shares no factor with 10000, so each number from 0 to 9999 comes up once, in
        // scattered order: 0, 7919, 5838. The sorted list thus gets items out of order.
        std::string text = "Part " + std::to_string((i * 7919) % kItems) + "\tline " + std::to_string(i);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

void BM_FillListBox(benchmark::State& state)
{
    // Argument 0 fills unsorted, 1 sorted.
    DWORD style = state.range(0) ? LBS_SORT : 0;
    for (auto _ : state) {
        HWND list = makeList(style);
        fill(list);
        benchmark::DoNotOptimize(SendMessageA(list, LB_GETCOUNT, 0, 0));
        DestroyWindow(list);
    }
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(kItems) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillListBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PaintListBox(benchmark::State& state)
{
    HWND list = makeList(LBS_USETABSTOPS);
    fill(list);
    for (auto _ : state) {
        // UpdateWindow paints only what is invalid, so without this later passes would measure
        // nothing.
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
    }
    DestroyWindow(list);
}
BENCHMARK(BM_PaintListBox)->Unit(benchmark::kMillisecond);

void BM_ScrollStepListBox(benchmark::State& state)
{
    HWND list = makeList(LBS_USETABSTOPS);
    fill(list);
    // Gets the first full paint out of the way before timing.
    UpdateWindow(list);
    int step = 0;
    for (auto _ : state) {
        // 1999 steps down, then a jump to the top on the 2000th, so the list doesn't come to rest
        // at its end.
        SendMessageA(list, WM_VSCROLL, (++step % 2000) ? SB_LINEDOWN : SB_TOP, 0);
        UpdateWindow(list);
    }
    DestroyWindow(list);
}
BENCHMARK(BM_ScrollStepListBox)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
