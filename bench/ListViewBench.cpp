// A report list view of 10,000 rows with check boxes and six columns, on the headless display:
// filling it (LVM_INSERTITEM and LVM_SETITEMTEXT, reported as "items/s"), painting it whole,
// and one scroll step (SB_LINEDOWN and the repaint it causes), which must stay under 16 ms.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"

namespace {

constexpr int kItems = 10000;
constexpr int kColumns = 6;

// The parent that the child list views need, made on the first call and shared by all of them. The
// screen size, the common controls and the window class must be set up before the window is
// created.
HWND frame()
{
    static HWND hwnd = [] {
        platform::Screen::setSize(1280, 1024);
        InitCommonControls();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ListViewBenchFrame";
        RegisterClassA(&wc);
        return CreateWindowA("ListViewBenchFrame", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                             nullptr, nullptr, nullptr, nullptr);
    }();
    return hwnd;
}

// Makes a list with its columns but no rows. It is a visible child of frame(), so it can be
// painted.
HWND emptyList()
{
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, nullptr,
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 780,
                                580, frame(), nullptr, nullptr, nullptr);
    // A mask of 0 in wParam applies the whole set of extended styles given in lParam.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    const char* headings[kColumns] = {"Estimate Name",   "Vehicle ID",       "Estimate Number",
                                      "Locking Machine", "Date/Time Locked", ""};
    // The last column has width 0: its cells are stored and count in the fill, but take no room on
    // screen.
    const int widths[kColumns] = {120, 65, 93, 120, 120, 0};
    for (int c = 0; c < kColumns; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(headings[c]);
        column.cx = widths[c];
        column.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&column));
    }
    return list;
}

// Inserts each row with its first column, then sets the other five, since a subitem's text can be
// set only on a row that exists.
void fill(HWND list)
{
    // Keeps repaints out of the fill; switched on again once all rows are in.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < kItems; ++i) {
        std::string name = "Estimate " + std::to_string(i);
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = name.data();
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        std::string cells[kColumns - 1] = {"VIN" + std::to_string(1000 + i), std::to_string(i),
                                           "SHOP-PC", "11/15/2026 10:42:07",
                                           "c:\\estimate\\" + std::to_string(i) + ".loc"};
        for (int c = 1; c < kColumns; ++c) {
            LVITEMA sub{};
            sub.iSubItem = c;
            // cells leaves out column 0, which the insert has set, so column c is at c - 1: the
            // vehicle ID of column 1 is cells[0].
            sub.pszText = cells[c - 1].data();
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&sub));
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

// Times making the window and its columns as well as the fill. Only destroying the list is kept
// out, by pausing the timer.
void BM_FillTenThousandRows(benchmark::State& state)
{
    for (auto _ : state) {
        HWND list = emptyList();
        fill(list);
        state.PauseTiming();
        DestroyWindow(list);
        state.ResumeTiming();
    }
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kItems,
                                                   benchmark::Counter::kIsRate);
}

// One filled and painted list for the paint and scroll runs, so its 10,000 rows are inserted once.
// It is never destroyed here, and its scroll position carries over from one run to the next.
HWND filledList()
{
    static HWND list = [] {
        HWND l = emptyList();
        fill(l);
        UpdateWindow(l);
        return l;
    }();
    return list;
}

void BM_PaintWhole(benchmark::State& state)
{
    HWND list = filledList();
    for (auto _ : state) {
        // Marks the whole client area invalid each pass; otherwise UpdateWindow would have nothing
        // to paint.
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
    }
    // The rate counts the rows that fit on a page, not all 10,000, because painting touches only
    // visible rows.
    int shown = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    state.counters["rows shown"] = shown;
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * shown,
                                                   benchmark::Counter::kIsRate);
}

void BM_ScrollStep(benchmark::State& state)
{
    HWND list = filledList();
    // Passes 0 to 1999 send a line down, 2000 to 3999 a line up, and so on. The count starts at 0
    // in each run, while the shared list stays where the last run left it.
    int step = 0;
    for (auto _ : state) {
        // Down to the end and back up again, a line at a time.
        SendMessageA(list, WM_VSCROLL, (step++ / 2000) % 2 ? SB_LINEUP : SB_LINEDOWN, 0);
        UpdateWindow(list);
    }
}

}  // namespace

BENCHMARK(BM_FillTenThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
