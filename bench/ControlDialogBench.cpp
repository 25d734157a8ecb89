// A dialog of 40 controls on the headless display, painted whole: push buttons, check boxes,
// radio buttons, group boxes, labels, edits, list boxes, combo boxes, a list view, a tree view,
// a tab control, progress bars, an up-down control, a tool bar and a status bar, each filled
// with a few items. Each iteration is one frame: the dialog and all its children invalidated,
// then painted. The frame rate is reported as "frames/s".

#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"

namespace {

constexpr int kColumns = 4;
constexpr int kCellWidth = 190;
constexpr int kCellHeight = 60;

struct ControlKind {
    const char* className;
    const char* text;
    DWORD style;
    DWORD exStyle;
};

// Forty controls, ten rows of four.
constexpr ControlKind kControls[] = {
    {WC_BUTTONA, "&Save", BS_DEFPUSHBUTTON, 0},
    {WC_BUTTONA, "Cancel", BS_PUSHBUTTON, 0},
    {WC_BUTTONA, "Parts", BS_AUTOCHECKBOX, 0},
    {WC_BUTTONA, "Labour", BS_AUTOCHECKBOX, 0},
    {WC_BUTTONA, "Paint", BS_AUTORADIOBUTTON | WS_GROUP, 0},
    {WC_BUTTONA, "Body", BS_AUTORADIOBUTTON, 0},
    {WC_BUTTONA, "Vehicle", BS_GROUPBOX, 0},
    {WC_BUTTONA, "Mixed", BS_AUTO3STATE, 0},
    {WC_STATICA, "Registration:", SS_LEFT, 0},
    {WC_STATICA, "Make and model", SS_RIGHT, 0},
    {WC_STATICA, "", SS_ETCHEDHORZ, 0},
    {WC_STATICA, "Sunken note", SS_CENTER | SS_SUNKEN, 0},
    {WC_EDITA, "AB 123 CD", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {WC_EDITA, "1998", ES_NUMBER, WS_EX_CLIENTEDGE},
    {WC_EDITA, "secret", ES_PASSWORD, WS_EX_CLIENTEDGE},
    {WC_EDITA, "Front bumper\r\nRear door", ES_MULTILINE | WS_VSCROLL, WS_EX_CLIENTEDGE},
    {WC_EDITA, "read only", ES_READONLY, WS_EX_CLIENTEDGE},
    {WC_EDITA, "12.50", ES_RIGHT, WS_EX_CLIENTEDGE},
    {WC_LISTBOXA, "", LBS_NOTIFY | WS_VSCROLL, WS_EX_CLIENTEDGE},
    {WC_LISTBOXA, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, WS_EX_CLIENTEDGE},
    {WC_LISTBOXA, "", LBS_MULTIPLESEL | WS_VSCROLL, WS_EX_CLIENTEDGE},
    {WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL, 0},
    {WC_COMBOBOXA, "", CBS_DROPDOWN | WS_VSCROLL, 0},
    {WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0},
    {WC_LISTVIEWA, "", LVS_REPORT, WS_EX_CLIENTEDGE},
    {WC_LISTVIEWA, "", LVS_LIST, WS_EX_CLIENTEDGE},
    {WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, WS_EX_CLIENTEDGE},
    {WC_TREEVIEWA, "", TVS_HASLINES, WS_EX_CLIENTEDGE},
    {WC_TABCONTROLA, "", 0, 0},
    {WC_TABCONTROLA, "", 0, 0},
    {PROGRESS_CLASSA, "", 0, 0},
    {PROGRESS_CLASSA, "", PBS_SMOOTH, 0},
    {UPDOWN_CLASSA, "", UDS_SETBUDDYINT, 0},
    {WC_SCROLLBARA, "", SBS_HORZ, 0},
    {WC_SCROLLBARA, "", SBS_VERT, 0},
    {WC_BUTTONA, "Print", BS_PUSHBUTTON, 0},
    {WC_BUTTONA, "Help", BS_PUSHBUTTON | WS_DISABLED, 0},
    {WC_STATICA, "Disabled label", SS_LEFT | WS_DISABLED, 0},
    {TOOLBARCLASSNAMEA, "", CCS_NORESIZE | CCS_NOPARENTALIGN, 0},
    {STATUSCLASSNAMEA, "Ready", CCS_NORESIZE | CCS_NOPARENTALIGN, 0},
};
static_assert(std::size(kControls) == 40);

void fill(HWND control, const std::string& className)
{
    for (int i = 0; i < 6; ++i) {
        std::string text = "Item " + std::to_string(i);
        auto lParam = reinterpret_cast<LPARAM>(text.c_str());
        if (className == WC_LISTBOXA) {
            SendMessageA(control, LB_ADDSTRING, 0, lParam);
        } else if (className == WC_COMBOBOXA) {
            SendMessageA(control, CB_ADDSTRING, 0, lParam);
            SendMessageA(control, CB_SETCURSEL, 0, 0);
        } else if (className == WC_LISTVIEWA) {
            if (i == 0) {
                LVCOLUMNA column{};
                column.mask = LVCF_TEXT | LVCF_WIDTH;
                column.cx = 120;
                column.pszText = const_cast<char*>("Part");
                SendMessageA(control, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
            }
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = text.data();
            SendMessageA(control, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        } else if (className == WC_TREEVIEWA) {
            TVINSERTSTRUCTA insert{};
            insert.hParent = TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            insert.item.pszText = text.data();
            SendMessageA(control, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
        } else if (className == WC_TABCONTROLA && i < 3) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            SendMessageA(control, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
    }
    if (className == PROGRESS_CLASSA)
        SendMessageA(control, PBM_SETPOS, 40, 0);
}

HWND dialog()
{
    static HWND hwnd = [] {
        platform::Screen::setSize(1024, 768);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = "BenchDialog";
        RegisterClassA(&wc);
        INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&init);
        HWND parent = CreateWindowA("BenchDialog", "Forty controls", WS_POPUP | WS_VISIBLE, 0, 0,
                                    kColumns * kCellWidth + 10, 10 * kCellHeight + 10, nullptr,
                                    nullptr, nullptr, nullptr);
        auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
        int index = 0;
        for (const ControlKind& kind : kControls) {
            int x = 5 + (index % kColumns) * kCellWidth;
            int y = 5 + (index / kColumns) * kCellHeight;
            HWND control = CreateWindowExA(kind.exStyle, kind.className, kind.text,
                                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind.style, x, y,
                                           kCellWidth - 10, kCellHeight - 8, parent,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + index)),
                                           nullptr, nullptr);
            SendMessageA(control, WM_SETFONT, font, FALSE);
            fill(control, kind.className);
            ++index;
        }
        return parent;
    }();
    return hwnd;
}

void BM_PaintFortyControlDialog(benchmark::State& state)
{
    HWND hwnd = dialog();
    for (auto _ : state) {
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PaintFortyControlDialog)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
