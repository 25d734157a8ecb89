// kezdemo: opens a window built from a resource script (menu, accelerators, texts, a bitmap),
// paints text in two fonts, the bitmap and some shapes, and shows a child dialog from the script
// that holds one of each control.
// Usage: kezdemo [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Headless, it paints once, writes the screenshot and ends; on X11 it runs until closed (or
// until the time given), writing the screenshot when it ends.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Display.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Input.h"
#include "platform/gui/Menu.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"
#include "platform/resources/Modules.h"
#include "tools/demo/demo.h"

namespace {

constexpr char kClassName[] = "KezDemoWindow";

HINSTANCE g_instance = nullptr;
HBITMAP g_car = nullptr;
HWND g_controls = nullptr;
constexpr int kPictureHeight = 250;
bool g_frame = true;
bool g_finished = false;
bool g_screenshotOk = true;

std::string loadString(UINT id)
{
    char buffer[256];
    int n = LoadStringA(g_instance, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n));
}

HFONT makeFont(int height, LONG weight, const char* face)
{
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

void paint(HWND hwnd, HDC hdc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    SetBkMode(hdc, TRANSPARENT);

    HFONT title = makeFont(-22, FW_BOLD, "Arial");
    HFONT mono = makeFont(-13, FW_NORMAL, "Courier New");
    HGDIOBJ oldFont = SelectObject(hdc, title);
    SetTextColor(hdc, RGB(10, 36, 106));
    TextOutA(hdc, 16, 12, "Kez window system", 17);

    SelectObject(hdc, mono);
    SetTextColor(hdc, RGB(0, 0, 0));
    const char* lines[] = {"Windows, messages and timers", "GDI on cairo and pango",
                           "Resources from a script", "Headless and X11 displays"};
    TEXTMETRICA tm;
    GetTextMetricsA(hdc, &tm);
    int y = 52;
    for (const char* line : lines) {
        TextOutA(hdc, 24, y, line, static_cast<int>(std::strlen(line)));
        y += tm.tmHeight + 2;
    }

    RECT box{16, y + 12, client.right - 16, kPictureHeight - 16};
    if (g_frame)
        DrawEdge(hdc, &box, EDGE_ETCHED, BF_RECT);
    SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    RECT text = box;
    InflateRect(&text, -8, -6);
    text.right -= 150;
    std::string about = loadString(IDS_ABOUT);
    DrawTextA(hdc, about.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);

    if (g_car) {
        HDC source = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(source, g_car);
        BITMAP bm;
        GetObjectA(g_car, sizeof bm, &bm);
        int x = client.right - 24 - 2 * bm.bmWidth;
        StretchBlt(hdc, x, 16, 2 * bm.bmWidth, 2 * bm.bmHeight, source, 0, 0, bm.bmWidth,
                   bm.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    HBRUSH yellow = CreateSolidBrush(RGB(255, 210, 0));
    HGDIOBJ oldBrush = SelectObject(hdc, yellow);
    Ellipse(hdc, box.right - 130, box.top + 14, box.right - 90, box.top + 54);
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    Rectangle(hdc, box.right - 80, box.top + 14, box.right - 20, box.top + 54);
    SelectObject(hdc, oldBrush);
    DeleteObject(yellow);

    SelectObject(hdc, oldFont);
    DeleteObject(title);
    DeleteObject(mono);
}

// Writes the screenshot asked for, once, while the window still exists.
void finish(HWND hwnd)
{
    if (g_finished)
        return;
    g_finished = true;
    g_screenshotOk = platform::Display::finish(hwnd);
    if (!g_screenshotOk)
        std::fprintf(stderr, "kezdemo: the screenshot could not be written\n");
}

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_FILE_REDRAW: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case ID_FILE_EXIT: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case ID_VIEW_FRAME:
            g_frame = !g_frame;
            CheckMenuItem(GetMenu(hwnd), ID_VIEW_FRAME, g_frame ? MF_CHECKED : MF_UNCHECKED);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case ID_HELP_ABOUT:
            platform::showMessageBox(hwnd, loadString(IDS_ABOUT), loadString(IDS_TITLE),
                                     MB_OK | MB_ICONINFORMATION);
            return 0;
        default: break;
        }
        break;
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_DESTROY:
        finish(hwnd);
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

template <typename T>
void send(HWND dialog, int id, UINT message, WPARAM wParam, const T* lParam)
{
    SendDlgItemMessageA(dialog, id, message, wParam, reinterpret_cast<LPARAM>(lParam));
}

// Fills the controls of the demonstration dialog.
INT_PTR controlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    for (const char* make : {"Volvo", "Audi", "Opel", "Saab", "Fiat", "Skoda", "Seat"})
        send(dialog, IDC_MAKES, LB_ADDSTRING, 0, make);
    for (const char* model : {"Estate", "Coupe", "Saloon"})
        send(dialog, IDC_MODEL, CB_ADDSTRING, 0, model);
    SendDlgItemMessageA(dialog, IDC_MODEL, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, IDC_ZOOM, SBM_SETRANGE, 0, 100);
    SendDlgItemMessageA(dialog, IDC_ZOOM, SBM_SETPOS, 40, TRUE);
    SendDlgItemMessageA(dialog, IDC_SPIN, UDM_SETRANGE, 0, MAKELPARAM(99, 1));
    SetDlgItemInt(dialog, IDC_COUNT, 4, FALSE);
    SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 60, 0);
    CheckRadioButton(dialog, IDC_RED, IDC_BLUE, IDC_RED);
    char tabTexts[][12] = {"Parts", "Labour"};
    for (int i = 0; i < 2; ++i) {
        TCITEMA tab{TCIF_TEXT, 0, 0, tabTexts[i], 0, 0, 0};
        send(dialog, IDC_TABS, TCM_INSERTITEMA, static_cast<WPARAM>(i), &tab);
    }
    char columnTexts[][12] = {"Part", "Price"};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, i == 0 ? 150 : 90, columnTexts[i], 0, i};
        send(dialog, IDC_PARTS, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), &column);
    }
    char partTexts[][16] = {"Brake pad", "Oil filter", "Wiper blade"};
    for (int i = 0; i < 3; ++i) {
        LVITEMA part{LVIF_TEXT, i, 0, 0, 0, partTexts[i], 0, 0, 0, 0};
        send(dialog, IDC_PARTS, LVM_INSERTITEMA, 0, &part);
    }
    char treeTexts[][16] = {"Engine", "Brakes", "Body"};
    for (auto& text : treeTexts) {
        TVINSERTSTRUCTA insert{TVI_ROOT, TVI_LAST, {TVIF_TEXT, nullptr, 0, 0, text, 0, 0, 0, 0, 0}};
        send(dialog, IDC_TREE, TVM_INSERTITEMA, 0, &insert);
    }
    return TRUE;
}

void quitNow(HWND, UINT, UINT_PTR, DWORD)
{
    for (HWND hwnd : platform::topLevelWindows())
        if (platform::className(hwnd) == kClassName)
            DestroyWindow(hwnd);
}

}  // namespace

int main(int argc, char** argv)
{
    platform::DisplayOptions options = platform::Display::parseArguments(argc, argv);
    int quitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            quitAfter = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: kezdemo [--headless] [--screenshot FILE] [--quit-after SECONDS]\n");
            return 2;
        }
    }
    bool onScreen = platform::Display::start(options);
    InitCommonControls();
    g_instance = GetModuleHandleA(nullptr);
    g_car = LoadBitmapA(g_instance, MAKEINTRESOURCEA(IDB_CAR));
    if (!g_car) {
        std::fprintf(stderr, "kezdemo: its resources (kezdemo.res beside the program) are missing\n");
        return 1;
    }

    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = g_instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN);
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
    std::string title = loadString(IDS_TITLE);
    HWND hwnd = CreateWindowExA(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                40, 640, 560, nullptr, nullptr, g_instance, nullptr);
    HACCEL accelerators = LoadAcceleratorsA(g_instance, MAKEINTRESOURCEA(IDR_MAIN));
    g_controls = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_CONTROLS), hwnd, controlsProc, 0);
    if (g_controls)
        SetWindowPos(g_controls, nullptr, 0, kPictureHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    if (!onScreen) {
        platform::pumpMessages();
        DestroyWindow(hwnd);
        return g_screenshotOk ? 0 : 1;
    }
    if (quitAfter > 0)
        SetTimer(nullptr, 0, static_cast<UINT>(quitAfter) * 1000, quitNow);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        if (TranslateAcceleratorA(hwnd, accelerators, &msg))
            continue;
        if (g_controls && IsDialogMessageA(g_controls, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    platform::Display::stop();
    return g_screenshotOk ? 0 : 1;
}
