#include "platform/gui/MessageBoxWindow.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gui/Input.h"
#include "platform/gui/Modal.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/MessageBox.h"

namespace platform {

namespace {

constexpr char kButtonClass[] = "KezMessageBoxButton";
constexpr int kMargin = 11;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kIconGap = 12;

struct Box {
    int answer = 0;
    bool done = false;
    int defaultId = IDOK;
    int cancelId = 0;  // the answer of Escape and the close button, 0 when there is none
    DWORD helpId = 0;
    HWND owner = nullptr;
    HICON icon = nullptr;
    std::string text;
    RECT textRect{};
    std::vector<HWND> buttons;
};

HFONT boxFont()
{
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                    VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

const char* buttonText(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    case IDHELP: return "Help";
    default: return "";
    }
}

std::vector<int> buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

const char* iconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

Box* boxOf(HWND hwnd)
{
    return reinterpret_cast<Box*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void answer(HWND box, int id)
{
    Box* b = boxOf(box);
    if (!b || b->done)
        return;
    if (id == IDHELP) {
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, box, b->helpId, {}};
        GetCursorPos(&info.MousePos);
        if (b->owner)
            SendMessageA(b->owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    b->answer = id;
    b->done = true;
}

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Property "pushed": the mouse went down on the button and is still over it.
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HWND box = GetParent(hwnd);
        Box* b = boxOf(box);
        bool focused = GetFocus() == hwnd;
        bool isDefault = focused || (b && GetDlgCtrlID(hwnd) == b->defaultId &&
                                     !(GetFocus() && GetParent(GetFocus()) == box));
        bool pushed = GetPropA(hwnd, "pushed") != nullptr;
        r = gui::drawPushButtonFace(hdc, r, pushed, isDefault);
        char text[32];
        GetWindowTextA(hwnd, text, sizeof text);
        HGDIOBJ old = SelectObject(hdc, boxFont());
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        RECT label = r;
        if (pushed)
            OffsetRect(&label, 1, 1);
        DrawTextA(hdc, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused) {
            RECT focus = gui::focusRectOf(r);
            DrawFocusRect(hdc, &focus);
        }
        SelectObject(hdc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetPropA(hwnd, "pushed", reinterpret_cast<HANDLE>(1));
        SetCapture(hwnd);
        SetFocus(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        bool pushed = RemovePropA(hwnd, "pushed") != nullptr;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        RECT r;
        GetClientRect(hwnd, &r);
        if (pushed && PtInRect(&r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            answer(GetParent(hwnd), GetDlgCtrlID(hwnd));
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        for (HWND child = GetWindow(GetParent(hwnd), GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT))
            InvalidateRect(child, nullptr, FALSE);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT boxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (Box* b = boxOf(hwnd)) {
            if (b->icon)
                DrawIcon(hdc, kMargin, kMargin, b->icon);
            HGDIOBJ old = SelectObject(hdc, boxFont());
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            RECT r = b->textRect;
            DrawTextA(hdc, b->text.c_str(), static_cast<int>(b->text.size()), &r,
                      DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(hdc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        if (Box* b = boxOf(hwnd); b && b->cancelId)
            answer(hwnd, b->cancelId);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void registerClasses()
{
    WNDCLASSA box{};
    box.lpfnWndProc = boxProc;
    box.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    box.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    box.lpszClassName = kMessageBoxClass;
    gui::registerSystemClass(box);
    WNDCLASSA button{};
    button.lpfnWndProc = buttonProc;
    button.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    button.lpszClassName = kButtonClass;
    gui::registerSystemClass(button);
}

// Keys of the box: Enter presses the focused (else the default) button, Escape cancels, Tab and
// the arrow keys move between the buttons, a button's letter presses it.
bool handleKey(HWND box, Box& b, MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    if (msg.hwnd != box && GetParent(msg.hwnd) != box)
        return false;
    if (msg.message == WM_KEYDOWN) {
        HWND focus = GetFocus();
        auto it = std::find(b.buttons.begin(), b.buttons.end(), focus);
        switch (msg.wParam) {
        case VK_RETURN:
            answer(box, it != b.buttons.end() ? GetDlgCtrlID(*it) : b.defaultId);
            return true;
        case VK_ESCAPE:
            if (b.cancelId)
                answer(box, b.cancelId);
            return true;
        case VK_SPACE:
            if (it != b.buttons.end())
                answer(box, GetDlgCtrlID(*it));
            return true;
        case VK_TAB:
        case VK_RIGHT:
        case VK_LEFT: {
            bool back = msg.wParam == VK_LEFT || (msg.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
            size_t n = b.buttons.size();
            size_t i = it == b.buttons.end() ? 0 : static_cast<size_t>(it - b.buttons.begin());
            SetFocus(b.buttons[(i + (back ? n - 1 : 1)) % n]);
            return true;
        }
        default:
            TranslateMessage(&msg);  // a button's letter comes as a character
            return true;
        }
    }
    char key = asciiUpper(static_cast<char>(msg.wParam));
    for (HWND button : b.buttons) {
        if (gui::mnemonicOf(windowText(button)) == key) {
            answer(box, GetDlgCtrlID(button));
            return true;
        }
    }
    return true;
}

}  // namespace

int showMessageBoxWindow(HWND owner, const std::string& text, const std::string& caption,
                         UINT type, DWORD helpId)
{
    registerClasses();
    Box b;
    b.text = text;
    b.helpId = helpId;
    b.owner = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    std::vector<int> ids = buttonsOf(type);
    b.defaultId = MessageBoxes::defaultAnswer(type);
    if (std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end())
        b.cancelId = IDCANCEL;
    else if (ids.size() == 1)
        b.cancelId = IDOK;
    if (type & MB_HELP)
        ids.push_back(IDHELP);
    if (const char* icon = iconOf(type))
        b.icon = LoadIconA(nullptr, icon);

    // Measure the text: one line up to a limit, then wrapped.
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, boxFont());
    int limit = Screen::size().cx * 5 / 8;
    RECT measured{0, 0, limit, 0};
    DrawTextA(screen, text.c_str(), static_cast<int>(text.size()), &measured,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);

    int iconSize = b.icon ? GetSystemMetrics(SM_CXICON) : 0;
    int textLeft = kMargin + (b.icon ? iconSize + kIconGap : 0);
    int textHeight = std::max<int>(rectHeight(measured), iconSize);
    int textTop = kMargin + (b.icon && rectHeight(measured) < iconSize
                                 ? (iconSize - rectHeight(measured)) / 2 : 0);
    b.textRect = {textLeft, textTop, textLeft + rectWidth(measured) + 1,
                  textTop + rectHeight(measured)};
    int buttonsWidth = static_cast<int>(ids.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    int clientWidth = std::max<int>(textLeft + rectWidth(measured) + kMargin,
                                    buttonsWidth + 2 * kMargin);
    int buttonsTop = kMargin + textHeight + kMargin;
    int clientHeight = buttonsTop + kButtonHeight + kMargin;

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = rectWidth(frame);
    int height = rectHeight(frame);
    RECT around{0, 0, Screen::size().cx, Screen::size().cy};
    if (b.owner && IsWindowVisible(b.owner))
        GetWindowRect(b.owner, &around);
    int x = around.left + (rectWidth(around) - width) / 2;
    int y = around.top + (rectHeight(around) - height) / 2;

    std::string title = caption.empty() ? MessageBoxes::defaultCaption() : caption;
    HWND box = CreateWindowExA(exStyle, kMessageBoxClass, title.c_str(), style, x, y, width,
                               height, b.owner, nullptr, nullptr, nullptr);
    if (!box)
        return MessageBoxes::defaultAnswer(type);
    SetWindowLongPtrA(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
    int buttonX = (clientWidth - buttonsWidth) / 2;
    HWND defaultButton = nullptr;
    for (int id : ids) {
        HWND button = CreateWindowExA(0, kButtonClass, buttonText(id), WS_CHILD | WS_VISIBLE,
                                      buttonX, buttonsTop, kButtonWidth, kButtonHeight, box,
                                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                                      nullptr, nullptr);
        b.buttons.push_back(button);
        if (id == b.defaultId)
            defaultButton = button;
        buttonX += kButtonWidth + kButtonGap;
    }
    bool ownerWasEnabled = b.owner && IsWindowEnabled(b.owner);
    if (ownerWasEnabled)
        EnableWindow(b.owner, FALSE);
    ShowWindow(box, SW_SHOW);
    SetFocus(defaultButton ? defaultButton : box);
    bool answered = ModalLoops::run(box, [&] { return b.done || !IsWindow(box); },
                                    [&](MSG& msg) { return handleKey(box, b, msg); });
    if (ownerWasEnabled)
        EnableWindow(b.owner, TRUE);
    if (IsWindow(box)) {
        SetWindowLongPtrA(box, GWLP_USERDATA, 0);
        DestroyWindow(box);
    }
    if (b.owner && IsWindow(b.owner))
        SetActiveWindow(b.owner);
    return answered && b.done ? b.answer : MessageBoxes::defaultAnswer(type);
}

}  // namespace platform
