/*
 * Opens a window with four typing controls and tells whether typed characters reach them
 * unchanged. runTypingWindow creates the window and its controls, then hands over to one of two
 * callbacks: typeIntoControls for the robot, closeWindow for a user. On screen a timer starts the
 * callback and the message loop runs until the window is destroyed; off screen the callback is
 * called directly and no loop runs. A timer callback gets no context of its own, so window, mode
 * and result travel in the globals, and g_window must be set before control() is used.
 */
#include "tools/demo/TypingWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/gdi/SystemMetrics.h"
#include "platform/grid/Grid.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/os/CodePage.h"

namespace demo {

namespace {

constexpr char kClassName[] = "KezTypingWindow";
enum ControlId { kEdit = 1, kMultiLine, kCombo, kGrid };
struct Target {
    ControlId id;
    const char* name;
};
// The order here is the order of the clicks, the printed points and the printed texts, so a script
// that reads the output depends on it.
constexpr Target kTargets[] = {
    {kEdit, "edit"}, {kMultiLine, "multi-line edit"}, {kCombo, "combo box"}, {kGrid, "grid cell"}};

HWND g_window = nullptr;
bool g_robot = false;
bool g_robotOk = true;

HWND control(ControlId id) { return GetDlgItem(g_window, id); }

// Where a click puts the keyboard into the control, in its client coordinates: the middle of
// the combo box's edit, the grid's first cell, the middle of an edit.
POINT clickPoint(ControlId id)
{
    HWND hwnd = control(id);
    RECT r{};
    GetClientRect(hwnd, &r);
    // A third of the width keeps the click away from the drop button at the right: a client width
    // of 480 gives x = 160.
    if (id == kCombo)
        return POINT{r.right / 3, 10};
    if (id == kGrid) {
        auto height = SendMessageA(hwnd, platform::grid::HGM_GETRECORDHEIGHT, 0, 0);
        return POINT{40, static_cast<LONG>(height / 2)};
    }
    return POINT{r.right / 2, r.bottom / 2};
}

std::string textOf(ControlId id)
{
    if (id == kGrid) {
        // Zeroed, so that a call that writes nothing reads as an empty text.
        char cell[512] = {};
        HGGetCellText(control(kGrid), 0, 0, cell, sizeof cell);
        return cell;
    }
    return platform::windowText(control(id));
}

// What each control holds, for the user's turn.
void printTexts()
{
    for (const Target& target : kTargets)
        std::printf("%s: %s\n", target.name, platform::cp1252ToUtf8(textOf(target.id)).c_str());
    std::fflush(stdout);
}

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The texts are read before DefWindowProcA destroys the window and the controls with it. The
    // robot makes its own report.
    if (message == WM_CLOSE && !g_robot)
        printTexts();
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void createControls(HWND window)
{
    // For a child window the menu argument carries the control's id, by which GetDlgItem finds it
    // later.
    auto child = [&](const char* cls, DWORD style, int y, int height, ControlId id) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 480,
                               height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               nullptr, nullptr);
    };
    child("Edit", WS_BORDER | ES_AUTOHSCROLL, 10, 24, kEdit);
    child("Edit", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, 44, 60,
          kMultiLine);
    // The height of 120 includes the dropped list, not just the edit: 114 + 120 ends above the
    // grid at 244.
    child("ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 114, 120, kCombo);
    HWND grid = child(platform::grid::kGridClass, WS_BORDER | platform::grid::HGS_NORECORDNUMBERS,
                      244, 60, kGrid);
    SendMessageA(grid, platform::grid::HGM_ADDFIELD, 0,
                 reinterpret_cast<LPARAM>(HGFieldCreate("Text", 0, 470, 0, 'T', 0, 0, 0, 0,
                                                        platform::grid::HGK_EDIT, 0, "")));
    for (int record = 0; record < 2; ++record)
        SendMessageA(grid, platform::grid::HGM_ADDRECORD, 0, 0);
}

// The robot's turn: each control clicked and typed into (through X events on X11), then what
// arrived compared with what was typed.
void typeIntoControls(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Timers repeat, so this one is stopped before the work begins. Zero means a direct call from
    // runTypingWindow, with no timer to stop.
    if (timer)
        KillTimer(nullptr, timer);
    const std::string text = typingText();
    for (const Target& target : kTargets) {
        platform::Robot::clickAt(control(target.id), clickPoint(target.id));
        platform::Robot::type(text);
        // Enter ends the entry in the cell before its text is read back.
        if (target.id == kGrid)
            platform::Robot::key(VK_RETURN);
        const std::string arrived = textOf(target.id);
        if (arrived != text) {
            // The loop goes on, so that each control that differs is named; one difference is
            // enough for the answer false.
            g_robotOk = false;
            std::printf("kezdemo: the %s holds \"%s\", not \"%s\"\n", target.name,
                        platform::cp1252ToUtf8(arrived).c_str(), platform::cp1252ToUtf8(text).c_str());
        }
    }
    if (g_robotOk)
        std::printf("kezdemo: the robot typed %zu characters into an edit, a multi-line edit, a "
                    "combo box and a grid cell, and each holds them%s\n",
                    text.size(), platform::Robot::throughDisplay() ? " (through X events)" : "");
    std::fflush(stdout);
    // Destroying directly skips WM_CLOSE; WM_DESTROY then ends the message loop.
    DestroyWindow(g_window);
}

// The end of a user's turn, when the user has not closed the window before.
void closeWindow(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (timer)
        KillTimer(nullptr, timer);
    // Sent, not posted: the texts are printed and the window is gone when this returns.
    SendMessageA(g_window, WM_CLOSE, 0, 0);
}

void printTargets()
{
    std::printf("kezdemo: typing targets");
    for (const Target& target : kTargets) {
        POINT at = clickPoint(target.id);
        ClientToScreen(control(target.id), &at);
        std::printf(" %ld,%ld", static_cast<long>(at.x), static_cast<long>(at.y));
    }
    std::printf("\n");
    // A script may wait on a pipe for this line while the message loop runs.
    std::fflush(stdout);
}

}  // namespace

std::string typingText()
{
    std::string text;
    // 95 characters, 0x20 to 0x7E; with the seven below the text has 102, one byte each.
    for (char c = 0x20; c < 0x7F; ++c)
        text += c;
    // e acute, u umlaut, sharp s, n tilde, pound sign, degree sign, inverted question mark
    text += "\xE9\xFC\xDF\xF1\xA3\xB0\xBF";
    return text;
}

bool runTypingWindow(bool onScreen, bool robot, int quitAfterSeconds)
{
    g_robot = robot;
    WidgetsInit();
    WNDCLASSA wc{};
    wc.lpfnWndProc = windowProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour stands in for a brush as its index plus one, since zero means no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
    g_window = CreateWindowExA(0, kClassName, "Typing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               520, 360, nullptr, nullptr, nullptr, nullptr);
    createControls(g_window);
    platform::pumpMessages();
    if (!onScreen) {
        if (robot)
            typeIntoControls(nullptr, 0, 0, 0);
        else
            closeWindow(nullptr, 0, 0, 0);
        return g_robotOk;
    }
    if (robot) {
        SetTimer(nullptr, 0, 500, typeIntoControls);
    } else {
        printTargets();
        // Without a time given the caller passes 0, which becomes 1 second (1000 ms).
        SetTimer(nullptr, 0, static_cast<UINT>(std::max(quitAfterSeconds, 1)) * 1000, closeWindow);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return g_robotOk;
}

}  // namespace demo
