// The keyboard of dialogs and of windows that host controls: the tab order, groups, mnemonics,
// Enter, Escape and F1.

#include <vector>

#include "platform/gui/MessageBoxWindow.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/Control.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Turns keys into moves of the focus, button presses, commands and help requests for a dialog. A
// message loop hands its messages to IsDialogMessageA, which for key presses and characters asks
// the focused control through WM_GETDLGCODE what it wants for itself, and then acts on the message
// or dispatches it as usual. Tab and mnemonics search the list made by collectControls, while
// arrows walk the siblings of a group. The lists are built afresh on each call, so none can go
// stale.
DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

bool canTakeFocus(HWND hwnd)
{
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// The controls of a dialog in tab order: its children in z-order, the children of a child with
// WS_EX_CONTROLPARENT (a child dialog) in its place.
void collectControls(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // A container that is hidden or disabled is listed itself, so its children are out of
        // reach for Tab and mnemonics.
        if ((GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && IsWindowVisible(c) &&
            IsWindowEnabled(c))
            collectControls(c, out);
        else
            out.push_back(c);
    }
}

UINT dialogCode(HWND control, MSG* msg)
{
    return static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                          reinterpret_cast<LPARAM>(msg)));
}

// The control that a mnemonic letter reaches: a button with that letter (pressed), or the
// control after a label (static) with it (focused only).
struct MnemonicTarget {
    HWND control = nullptr;
    bool press = false;
};

// The first match in tab order wins, wherever the focus is. For a label &Name followed by an edit,
// N returns the edit with press false. A disabled button is passed over, so a later control with
// the same letter can match.
MnemonicTarget controlOfMnemonic(HWND dialog, char letter)
{
    std::vector<HWND> controls;
    collectControls(dialog, controls);
    for (size_t i = 0; i < controls.size(); ++i) {
        HWND c = controls[i];
        if (!IsWindowVisible(c) || mnemonicOf(windowText(c)) != letter)
            continue;
        UINT code = dialogCode(c, nullptr);
        if (code & DLGC_STATIC) {
            if (styleOf(c) & SS_NOPREFIX)
                continue;
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (canTakeFocus(controls[j]) && !(dialogCode(controls[j], nullptr) & DLGC_STATIC))
                    return {controls[j], false};
            continue;
        }
        if (IsWindowEnabled(c))
            return {c, true};
    }
    return {};
}


// The focus moves before the click, so the command handler runs with it already moved. BM_CLICK,
// unlike a bare WM_COMMAND, also lets a check box or radio button change its state. A control that
// is no button gets just the focus.
void pressButton(HWND dialog, HWND button)
{
    UINT code = dialogCode(button, nullptr);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        setDialogFocus(dialog, button);
        SendMessageA(button, BM_CLICK, 0, 0);
    } else if (code & DLGC_RADIOBUTTON) {
        setDialogFocus(dialog, button);
        SendMessageA(button, BM_CLICK, 0, 0);
    } else if (code & DLGC_BUTTON) {
        SetFocus(button);
        SendMessageA(button, BM_CLICK, 0, 0);
    } else {
        setDialogFocus(dialog, button);
    }
}

bool useMnemonic(HWND dialog, WPARAM character)
{
    MnemonicTarget target = controlOfMnemonic(dialog, asciiUpper(static_cast<char>(character)));
    if (!target.control)
        return false;
    if (target.press)
        pressButton(dialog, target.control);
    else
        setDialogFocus(dialog, target.control);
    return true;
}

void sendCommand(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // A disabled control blocks its command, but a missing one does not: Escape still sends
    // IDCANCEL, with a null control, to a dialog that has no Cancel button.
    if (control && !IsWindowEnabled(control))
        return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

void sendHelp(HWND dialog, HWND focus)
{
    HWND about = focus && IsChild(dialog, focus) ? focus : dialog;
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(about), about, 0, {}};
    for (HWND w = about; w && !info.dwContextId; w = w == dialog ? nullptr : GetParent(w))
        info.dwContextId = GetWindowContextHelpId(w);
    GetCursorPos(&info.MousePos);
    SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> controls;
    collectControls(dialog, controls);
    if (controls.empty())
        return nullptr;
    auto n = static_cast<long>(controls.size());
    long start = -1;
    for (long i = 0; i < n; ++i)
        if (controls[static_cast<size_t>(i)] == control)
            start = i;
    // For a control not in the list, the start is chosen so that the first step lands on the first
    // control, or going back on the last.
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (long step = 1; step <= n; ++step) {
        // Adding n brings a negative remainder back into range: with n = 4 and start = 0, one step
        // back gives -1 % 4 = -1, then 3. At step n the search is back where it started.
        long i = ((start + (previous ? -step : step)) % n + n) % n;
        HWND c = controls[static_cast<size_t>(i)];
        if ((styleOf(c) & WS_TABSTOP) && canTakeFocus(c))
            return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!control || !IsChild(dialog, control))
        return GetNextDlgTabItem(dialog, nullptr, FALSE);
    HWND parent = GetParent(control);
    // The group: from the WS_GROUP sibling at or before the control to the sibling before the
    // next WS_GROUP.
    HWND first = control;
    // With siblings A, B, C, D and WS_GROUP on A and D, starting from C finds A and collects A, B
    // and C; the next one after C wraps round to A.
    while (!(styleOf(first) & WS_GROUP)) {
        HWND before = GetWindow(first, GW_HWNDPREV);
        if (!before)
            break;
        first = before;
    }
    std::vector<HWND> group;
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (styleOf(c) & WS_GROUP))
            break;
        group.push_back(c);
    }
    (void)parent;
    auto n = static_cast<long>(group.size());
    long start = 0;
    for (long i = 0; i < n; ++i)
        if (group[static_cast<size_t>(i)] == control)
            start = i;
    for (long step = 1; step <= n; ++step) {
        long i = ((start + (previous ? -step : step)) % n + n) % n;
        HWND c = group[static_cast<size_t>(i)];
        if (canTakeFocus(c))
            return c;
    }
    return control;
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it again.
BOOL IsDialogMessageA(HWND dialog, MSG* msg)
{
    if (!dialog || !msg || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    HWND focus = GetFocus();
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = focus ? dialogCode(focus, msg) : 0;
        if (code & DLGC_WANTMESSAGE)
            break;
        switch (msg->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB)
                break;
            bool back = GetKeyState(VK_SHIFT) < 0;
            setDialogFocus(dialog, GetNextDlgTabItem(dialog, focus, back));
            return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, focus, back);
            if (next && next != focus) {
                if (dialogCode(next, nullptr) & DLGC_RADIOBUTTON)
                    pressButton(dialog, next);
                else
                    setDialogFocus(dialog, next);
            }
            return TRUE;
        }
        case VK_RETURN: {
            // Enter goes to the focused push button ahead of the default one; if it is disabled,
            // the default button's command is tried.
            if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) &&
                IsWindowEnabled(focus)) {
                sendCommand(dialog, GetDlgCtrlID(focus));
                return TRUE;
            }
            sendCommand(dialog, defaultButtonId(dialog));
            return TRUE;
        }
        case VK_ESCAPE:
            sendCommand(dialog, IDCANCEL);
            return TRUE;
        case VK_F1:
            sendHelp(dialog, focus);
            return TRUE;
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = focus ? dialogCode(focus, msg) : 0;
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        // Characters of keys the dialog took are dropped.
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B)
            return TRUE;
        if (useMnemonic(dialog, msg->wParam))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        // The focused control is not asked first, so Alt with a letter works even from an edit
        // that wants characters. A letter without a match is dispatched below, where the default
        // window procedure can open the menu with it.
        if (useMnemonic(dialog, msg->wParam))
            return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
