// kezdemo: opens a window built from a resource script (menu, accelerators, texts, bitmaps),
// paints text in two fonts, the bitmap and some shapes, and shows a child dialog from the script
// that holds one of each control, under a tool bar with tool tips and above a status bar that
// shows the menus' prompts.
// Usage: kezdemo [--headless] [--screenshot FILE] [--quit-after SECONDS] [--robot] [--typing]
// Headless, it paints once, writes the screenshot and ends; on X11 it runs until closed (or
// until the time given), writing the screenshot when it ends. With --robot the robot types a
// name into the dialog's edit and picks a list and a combo box item once the window shows
// (through X events on X11), tells what the controls then hold, and the program fails when
// they do not hold that. With --typing it shows the typing window instead (TypingWindow.h),
// into which the robot, or with --quit-after a user, types every printable character.

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Input.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Robot.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"
#include "platform/resources/Modules.h"
#include "tools/demo/TypingWindow.h"
#include "tools/demo/demo.h"
#include "tools/ToolArguments.h"

namespace {

constexpr char kClassName[] = "KezDemoWindow";

HINSTANCE g_instance = nullptr;
HBITMAP g_car = nullptr;
HWND g_controls = nullptr;
HWND g_toolBar = nullptr;
HWND g_statusBar = nullptr;
// Height of the painted area under the tool bar; the child dialog starts where it ends, so paint
// keeps its drawing within it.
constexpr int kPictureHeight = 250;
bool g_frame = true;
bool g_finished = false;
// Both results start as true and are lowered by a failure; main turns them into the exit code.
bool g_screenshotOk = true;
bool g_robotOk = true;

// LoadStringA answers the number of characters copied, 0 for an unknown id, which gives an empty
// string here. A text longer than 255 characters is cut to fit the buffer.
std::string loadString(UINT id)
{
    char buffer[256];
    int n = LoadStringA(g_instance, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n));
}

// A negative height asks for the height of the characters without the internal leading, a positive
// one for that of the whole cell. The caller owns the font and must delete it.
HFONT makeFont(int height, LONG weight, const char* face)
{
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

int toolBarHeight()
{
    // The empty rectangle gives 0 while there is no tool bar yet, as when a message arrives during
    // the creation of the main window.
    RECT r{};
    if (g_toolBar)
        GetWindowRect(g_toolBar, &r);
    return r.bottom - r.top;
}

// A command's string: its status-bar prompt, a newline, its tool tip.
std::string commandText(UINT id, bool tip)
{
    // "Draws it again\nRedraw" would give the prompt "Draws it again" and the tip "Redraw". A
    // string without a newline is all prompt and has no tip.
    std::string text = loadString(id);
    size_t newline = text.find('\n');
    if (newline == std::string::npos)
        return tip ? std::string() : text;
    return tip ? text.substr(newline + 1) : text.substr(0, newline);
}

// The status bar's panes: the first stretches, the parts count keeps 100 pixels.
void layoutBars(HWND hwnd)
{
    // Both bars fit themselves to the parent's new width on these messages, so no size is passed.
    SendMessageA(g_toolBar, TB_AUTOSIZE, 0, 0);
    SendMessageA(g_statusBar, WM_SIZE, 0, 0);
    RECT client;
    GetClientRect(hwnd, &client);
    // Right edges of the panes: a client width of 640 gives 540 and, by -1, the window's edge. The
    // lower limit of 0 matters because a width of 99 would otherwise yield -1 for the first pane
    // too.
    int edges[] = {std::max(0, static_cast<int>(client.right) - 100), -1};
    SendMessageA(g_statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
}

void createBars(HWND hwnd)
{
    g_toolBar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                                WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 0, 0, hwnd,
                                reinterpret_cast<HMENU>(IDC_TOOLBAR), g_instance, nullptr);
    // The tool bar must know the structure's size before any button is added.
    SendMessageA(g_toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBADDBITMAP images{g_instance, IDB_TOOLS};
    SendMessageA(g_toolBar, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&images));
    // The first number is an image index (0 to 2) for a button and a width in pixels for a
    // separator. The ids are those of the menu commands, so one WM_COMMAND case serves both, and
    // the frame button starts checked to agree with g_frame.
    TBBUTTON buttons[] = {
        {0, ID_FILE_REDRAW, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
        {6, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, -1},
        {1, ID_VIEW_FRAME, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, -1},
        {6, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, -1},
        {2, ID_HELP_ABOUT, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
    };
    SendMessageA(g_toolBar, TB_ADDBUTTONSA, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
    SendMessageA(g_toolBar, TB_AUTOSIZE, 0, 0);
    g_statusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "Ready", hwnd,
                                      IDC_STATUSBAR);
    layoutBars(hwnd);
    // Pane 1 exists only after layoutBars has set the two parts.
    SendMessageA(g_statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("3 parts"));
}

// While a menu is open, the status bar shows the prompt of the item under the pointer.
void menuPrompt(WPARAM wParam, LPARAM lParam)
{
    UINT flags = HIWORD(wParam);
    // These two values together say that the menu has closed; leaving simple mode brings the panes
    // and their texts back.
    if (flags == 0xFFFF && lParam == 0) {
        SendMessageA(g_statusBar, SB_SIMPLE, FALSE, 0);
        return;
    }
    // For a submenu the low word is a position, not a command id, so no string may be looked up by
    // it; the prompt is left empty.
    std::string prompt = (flags & (MF_POPUP | MF_SEPARATOR)) ? "" : commandText(LOWORD(wParam), false);
    SendMessageA(g_statusBar, SB_SIMPLE, TRUE, 0);
    SendMessageA(g_statusBar, SB_SETTEXTA, SB_SIMPLEID | SBT_NOBORDERS,
                 reinterpret_cast<LPARAM>(prompt.c_str()));
}

void paint(HWND hwnd, HDC hdc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // From here y = 0 is the lower edge of the tool bar, so the coordinates below need no offset
    // of their own.
    SetViewportOrgEx(hdc, 0, toolBarHeight(), nullptr);
    SetBkMode(hdc, TRANSPARENT);

    HFONT title = makeFont(-22, FW_BOLD, "Arial");
    HFONT mono = makeFont(-13, FW_NORMAL, "Courier New");
    // The font found in the context is kept, to be put back before the two made here are deleted.
    HGDIOBJ oldFont = SelectObject(hdc, title);
    SetTextColor(hdc, RGB(10, 36, 106));
    TextOutA(hdc, 16, 12, "Kez window system", 17);

    SelectObject(hdc, mono);
    SetTextColor(hdc, RGB(0, 0, 0));
    const char* lines[] = {"Windows, messages and timers", "GDI on cairo and pango",
                           "Resources from a script", "Headless and X11 displays"};
    TEXTMETRICA tm;
    // The metrics are those of the font selected now, so this must follow the choice of the
    // fixed-width one. With a height of 15 the lines start at 52, 69, 86 and 103, y ends at 120
    // and the box begins at 132.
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
    // Leaves room for the two shapes: the text ends 158 pixels before the box's right edge, and
    // the ellipse starts 130 before it.
    text.right -= 150;
    std::string about = loadString(IDS_ABOUT);
    DrawTextA(hdc, about.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);

    if (g_car) {
        HDC source = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(source, g_car);
        BITMAP bm;
        GetObjectA(g_car, sizeof bm, &bm);
        // The bitmap is drawn at twice its size, 24 pixels from the right edge: with a width of 32
        // in a client area of 640, x is 552 and the picture ends at 616.
        int x = client.right - 24 - 2 * bm.bmWidth;
        StretchBlt(hdc, x, 16, 2 * bm.bmWidth, 2 * bm.bmHeight, source, 0, 0, bm.bmWidth,
                   bm.bmHeight, SRCCOPY);
        // A bitmap can be in one context at a time, so it is released here for the next paint;
        // g_car itself is kept.
        SelectObject(source, old);
        DeleteDC(source);
    }
    HBRUSH yellow = CreateSolidBrush(RGB(255, 210, 0));
    HGDIOBJ oldBrush = SelectObject(hdc, yellow);
    Ellipse(hdc, box.right - 130, box.top + 14, box.right - 90, box.top + 54);
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    Rectangle(hdc, box.right - 80, box.top + 14, box.right - 20, box.top + 54);
    // The yellow brush must be out of the context before it is deleted.
    SelectObject(hdc, oldBrush);
    DeleteObject(yellow);

    // The same holds for the fonts: first the old one back, then the deletes.
    SelectObject(hdc, oldFont);
    DeleteObject(title);
    DeleteObject(mono);
}

// Writes the screenshot asked for, once, while the window still exists.
void finish(HWND hwnd)
{
    // A second call would write the file again and replace the first result.
    if (g_finished)
        return;
    g_finished = true;
    g_screenshotOk = platform::Display::finish(hwnd);
    if (!g_screenshotOk)
        std::fprintf(stderr, "kezdemo: the screenshot %s could not be written\n",
                     platform::Display::screenshotFile().c_str());
}

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming.
        HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // Menu items, accelerators and tool bar buttons all arrive here with the command id in the
        // low word.
        switch (LOWORD(wParam)) {
        case ID_FILE_REDRAW: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case ID_FILE_EXIT: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case ID_VIEW_FRAME:
            // g_frame decides, and the menu's check mark and the button are both set from it. A
            // click on the button changes just the button by itself, and a menu choice changes
            // neither, so setting both keeps them equal.
            g_frame = !g_frame;
            CheckMenuItem(GetMenu(hwnd), ID_VIEW_FRAME, g_frame ? MF_CHECKED : MF_UNCHECKED);
            SendMessageA(g_toolBar, TB_CHECKBUTTON, ID_VIEW_FRAME, g_frame);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case ID_HELP_ABOUT:
            platform::showMessageBox(hwnd, loadString(IDS_ABOUT), loadString(IDS_TITLE),
                                     MB_OK | MB_ICONINFORMATION);
            return 0;
        default: break;
        }
        break;
    case WM_NOTIFY: {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        // Other notifications carry other structures after the common header, so the tool tip's
        // fields may be touched only once the code is known.
        if (info->hdr.code == TTN_NEEDTEXTA) {
            std::string tip = commandText(static_cast<UINT>(info->hdr.idFrom), true);
            // A tip longer than the field is cut and still terminated; the "%s" keeps a percent
            // sign in the text from being read as a format.
            std::snprintf(info->szText, sizeof info->szText, "%s", tip.c_str());
            return 0;
        }
        break;
    }
    case WM_MENUSELECT: menuPrompt(wParam, lParam); return 0;
    case WM_SIZE:
        // The first WM_SIZE can come while the window is being created, before createBars has run.
        if (g_toolBar)
            layoutBars(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children are destroyed, so the dialog and the bars
        // are still there for the screenshot.
        finish(hwnd);
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Passes a text or a structure to a dialog's control as the message's LPARAM, sparing each caller
// the cast.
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
    // The robot picks index 2 and expects "Opel", which stands there in this order and also in a
    // sorted list; the same holds for "Saloon" among the models. Keep both true when changing the
    // names.
    for (const char* make : {"Volvo", "Audi", "Opel", "Saab", "Fiat", "Skoda", "Seat"})
        send(dialog, IDC_MAKES, LB_ADDSTRING, 0, make);
    for (const char* model : {"Estate", "Coupe", "Saloon"})
        send(dialog, IDC_MODEL, CB_ADDSTRING, 0, model);
    SendDlgItemMessageA(dialog, IDC_MODEL, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, IDC_ZOOM, SBM_SETRANGE, 0, 100);
    SendDlgItemMessageA(dialog, IDC_ZOOM, SBM_SETPOS, 40, TRUE);
    // The upper limit goes in the low word and the lower in the high word, so the range is 1 to
    // 99.
    SendDlgItemMessageA(dialog, IDC_SPIN, UDM_SETRANGE, 0, MAKELPARAM(99, 1));
    SetDlgItemInt(dialog, IDC_COUNT, 4, FALSE);
    SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 60, 0);
    // Unchecks every button with an id from IDC_RED to IDC_BLUE before checking the red one, so no
    // other control's id may lie between them.
    CheckRadioButton(dialog, IDC_RED, IDC_BLUE, IDC_RED);
    // The texts here and below are arrays because the item structures take a pointer to writable
    // characters, which a string literal does not give.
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
        // Inserting at index i keeps the order of the array. The text goes to column 0; the price
        // column stays empty.
        LVITEMA part{LVIF_TEXT, i, 0, 0, 0, partTexts[i], 0, 0, 0, 0};
        send(dialog, IDC_PARTS, LVM_INSERTITEMA, 0, &part);
    }
    char treeTexts[][16] = {"Engine", "Brakes", "Pads", "Discs", "Body"};
    HTREEITEM brakes = nullptr;
    // A parent must come before its children: "Brakes" goes to the root and its handle is kept,
    // then "Pads" and "Discs" are hung under it, and "Body" goes to the root again.
    for (auto& text : treeTexts) {
        bool below = std::strcmp(text, "Pads") == 0 || std::strcmp(text, "Discs") == 0;
        TVINSERTSTRUCTA insert{below ? brakes : TVI_ROOT,
                               TVI_LAST,
                               {TVIF_TEXT, nullptr, 0, 0, text, 0, 0, 0, 0, 0}};
        auto item = reinterpret_cast<HTREEITEM>(
            SendDlgItemMessageA(dialog, IDC_TREE, TVM_INSERTITEMA, 0,
                                reinterpret_cast<LPARAM>(&insert)));
        if (std::strcmp(text, "Brakes") == 0)
            brakes = item;
    }
    // Expanding works only once the item has children, hence after the loop.
    SendDlgItemMessageA(dialog, IDC_TREE, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(brakes));
    // RTF source: fs16 counts half points, so the text is 8 point, and cf1 takes the first colour
    // after the empty default entry, the red one.
    SetDlgItemTextA(dialog, IDC_NOTES,
                    "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red192\\green0\\blue0;}"
                    "\\f0\\fs16 {\\b Notes}\\par Pads {\\i front} and rear, {\\cf1 worn}.\\par "
                    "\\ul Ask\\ulnone  before fitting.}");
    return TRUE;
}

// A timer callback gets no window here and main's handle is local, so the window is found by its
// class name. Destroying it leads through WM_DESTROY to the screenshot and the end of the loop.
void quitNow(HWND, UINT, UINT_PTR, DWORD)
{
    for (HWND hwnd : platform::topLevelWindows())
        if (platform::className(hwnd) == kClassName)
            DestroyWindow(hwnd);
}

// The robot's turn: a user's input to the dialog, and what the controls hold after it.
void driveControls(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The timer would fire again and repeat the whole input.
    KillTimer(nullptr, timer);
    platform::Robot::typeInto(g_controls, IDC_NAME, "Kez 42");
    platform::Robot::chooseListItem(g_controls, IDC_MAKES, 2);
    platform::Robot::chooseComboItem(g_controls, IDC_MODEL, 2);
    char name[64] = {};
    GetDlgItemTextA(g_controls, IDC_NAME, name, sizeof name);
    char make[64] = {};
    // Without a selection the answer is negative; make then stays empty and the comparison below
    // fails.
    auto selected = SendDlgItemMessageA(g_controls, IDC_MAKES, LB_GETCURSEL, 0, 0);
    if (selected >= 0)
        SendDlgItemMessageA(g_controls, IDC_MAKES, LB_GETTEXT, static_cast<WPARAM>(selected),
                            reinterpret_cast<LPARAM>(make));
    std::string model = platform::windowText(GetDlgItem(g_controls, IDC_MODEL));
    g_robotOk = std::string(name) == "Kez 42" && std::string(make) == "Opel" && model == "Saloon";
    std::printf("kezdemo: the robot typed \"%s\", picked \"%s\" and \"%s\"%s\n", name, make,
                model.c_str(), platform::Robot::throughDisplay() ? " through X events" : "");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: kezdemo [--headless] [--screenshot FILE] [--quit-after SECONDS] [--robot] [--typing]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    // The display options must be gone from argv after this call, because the loop below refuses
    // every option it does not know.
    platform::DisplayOptions options = platform::Display::parseArguments(argc, argv);
    int quitAfter = 0;
    bool robot = false;
    bool typing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            // The value is taken along with its option. The limit of one day also keeps the later
            // product in range: 86400 * 1000 is 86,400,000 milliseconds. An option without a value
            // ends in the usage error.
            if (!kez::tools::parseNumber(argv[++i], quitAfter, 0, 86400))
                return kez::tools::usageError(kUsage);
        } else if (std::strcmp(argv[i], "--robot") == 0) {
            robot = true;
        } else if (std::strcmp(argv[i], "--typing") == 0) {
            typing = true;
        } else {
            return kez::tools::usageError(kUsage);
        }
    }
    bool onScreen = platform::Display::start(options);
    // Without a display the program goes on off screen, as if headless, and just says so.
    if (!onScreen && !options.headless)
        kez::tools::noteNoDisplay("kezdemo");
    InitCommonControls();
    // Comes before the resources are loaded, since the typing window uses none of them.
    if (typing) {
        bool typed = demo::runTypingWindow(onScreen, robot, quitAfter);
        platform::Display::stop();
        return typed ? 0 : 1;
    }
    g_instance = GetModuleHandleA(nullptr);
    // The bitmap doubles as the test for the resource file: when it cannot be loaded, the menu,
    // texts and dialog are not tried.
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
                                40, 640, 610, nullptr, nullptr, g_instance, nullptr);
    // Must precede the placing of the dialog, which depends on the tool bar's height.
    createBars(hwnd);
    HACCEL accelerators = LoadAcceleratorsA(g_instance, MAKEINTRESOURCEA(IDR_MAIN));
    g_controls = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_CONTROLS), hwnd, controlsProc, 0);
    // The dialog keeps the size from its template and is only moved: under a tool bar 28 pixels
    // high it would start at y = 278.
    if (g_controls)
        SetWindowPos(g_controls, nullptr, 0, toolBarHeight() + kPictureHeight, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);

    if (!onScreen) {
        platform::pumpMessages();
        if (robot && g_controls)
            driveControls(nullptr, 0, 0, 0);
        // WM_DESTROY is handled within this call, so the screenshot's result is known in the next
        // line.
        DestroyWindow(hwnd);
        return g_screenshotOk && g_robotOk ? 0 : 1;
    }
    if (robot && g_controls)
        SetTimer(nullptr, 0, 500, driveControls);
    if (quitAfter > 0)
        SetTimer(nullptr, 0, static_cast<UINT>(quitAfter) * 1000, quitNow);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        // Accelerators come first, so that the shortcuts also work while the focus is in the
        // dialog. IsDialogMessageA then handles keys such as Tab and dispatches the message
        // itself, so a message it takes must not be dispatched again.
        if (TranslateAcceleratorA(hwnd, accelerators, &msg))
            continue;
        if (g_controls && IsDialogMessageA(g_controls, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    platform::Display::stop();
    return g_screenshotOk && g_robotOk ? 0 : 1;
}
