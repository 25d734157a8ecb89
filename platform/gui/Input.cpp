// Keyboard and mouse input: focus and capture, key state, hit testing and the translation of
// input events into window messages.

#include <cstdlib>

#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/internal/DisplayBackend.h"
#include "platform/gui/internal/MessageQueue.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/Clock.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

// Turns raw mouse and keyboard events into window messages and keeps the state they share: pressed
// keys, cursor, focus, capture and the last click. Input's methods build events, and deliver()
// stamps and queues them. translateInput() later applies an event to the state, finds the target
// window and fills a MSG, or answers false when no message results. The state therefore follows
// the events translated so far, not those still queued. The focus, capture and key functions read
// and change the same state, and many steps send messages whose handlers may destroy windows,
// hence the repeated IsWindow checks.
LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return callWindow(hwnd, message, wParam, lParam, kDeliverSent);
}

// In a key's state byte 0x80 means pressed and 0x01 is the toggle that lock keys use.
bool keyDown(int vk) { return inputState().keys[vk & 0xFF] & 0x80; }

// Reads the state after translateInput() has applied the event, so a left button press already
// carries MK_LBUTTON and its release no longer does.
WPARAM mouseKeys()
{
    WPARAM keys = 0;
    if (keyDown(VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (keyDown(VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (keyDown(VK_MBUTTON))
        keys |= MK_MBUTTON;
    if (keyDown(VK_SHIFT))
        keys |= MK_SHIFT;
    if (keyDown(VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

void setKey(int vk, bool down)
{
    BYTE& state = inputState().keys[vk & 0xFF];
    // Only the change from up to down flips the toggle, so auto-repeat leaves it alone. From 0x00
    // a press gives 0x81, the release 0x01 and the next press 0x80.
    if (down && !(state & 0x80))
        state ^= 0x01;  // toggle on each press (lock keys)
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

// The deepest visible, enabled window of this thread under a screen point, with its hit-test
// code; WM_NCHITTEST decides, and HTTRANSPARENT passes the point on to what lies beneath.
HWND windowAt(POINT screen, LRESULT& hit)
{
    // A std::function because the lambda calls itself. A null answer means that nothing at this
    // level wants the point, and the search goes on with the next sibling and then the parent.
    std::function<HWND(HWND)> descend = [&](HWND hwnd) -> HWND {
        auto w = findWindow(hwnd);
        if (!w)
            return nullptr;
        RECT client;
        GetClientRect(hwnd, &client);
        POINT local = screen;
        ScreenToClient(hwnd, &local);
        // Children are tried only inside the client area; a point on the frame or caption belongs
        // to the window itself.
        if (PtInRect(&client, local)) {
            for (HWND child : w->children) {
                // A hidden or disabled child is passed over, so a click on a disabled control
                // reaches what lies under it, down to the parent.
                auto c = findWindow(child);
                if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED))
                    continue;
                // A child's rect is in its parent's client coordinates, hence the converted point;
                // the top-level windows below are tested with the screen point.
                if (!PtInRect(&c->rect, local))
                    continue;
                if (HWND found = descend(child))
                    return found;
            }
        }
        hit = send(hwnd, WM_NCHITTEST, 0, pointToLParam(screen.x, screen.y));
        return hit == HTTRANSPARENT ? nullptr : hwnd;
    };
    auto queue = currentQueue();
    for (HWND top : topLevelOrder()) {
        auto w = findWindow(top);
        // Disabled top-level windows are not skipped, unlike children: translateInput() has to
        // find them to bring the modal window forward.
        if (!w || w->queue != queue || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, screen))
            continue;
        if (HWND found = descend(top))
            return found;
    }
    hit = HTNOWHERE;
    return nullptr;
}

UINT buttonMessage(MouseButton button, bool down)
{
    switch (button) {
    case MouseButton::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

int buttonKey(MouseButton button)
{
    switch (button) {
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
    default: return VK_LBUTTON;
    }
}

// The client and non-client mouse messages run in the same order, so one distance converts them
// all: WM_LBUTTONDOWN 0x0201 less 0x0160 is WM_NCLBUTTONDOWN 0x00A1, and WM_MOUSEMOVE maps to
// WM_NCMOUSEMOVE likewise.
constexpr UINT kNonClientOffset = WM_LBUTTONDOWN - WM_NCLBUTTONDOWN;

// The time is taken on posting, so a message tells when the input came in and not when it was
// read. The event goes to the calling thread's queue, and windowAt() finds only windows of the
// queue that is current when it runs.
void deliver(InputEvent event)
{
    event.time = static_cast<DWORD>(Clock::ticks());
    currentQueue()->postInput(event);
}

}  // namespace

InputState& inputState()
{
    static InputState state;
    return state;
}

// False means the event yields no message, yet its effect on keys and cursor has already been
// applied, so the state stays right even when no window takes the input.
bool translateInput(const InputEvent& event, MSG* msg)
{
    auto& in = inputState();
    *msg = MSG{};
    msg->time = event.time;
    if (event.kind == InputEvent::Kind::Key) {
        setKey(static_cast<int>(event.virtualKey), event.down);
        // A left or right modifier key also sets the general one, because mouseKeys() and the Alt
        // and Ctrl tests below look only at that.
        if (event.virtualKey == VK_LSHIFT || event.virtualKey == VK_RSHIFT)
            setKey(VK_SHIFT, event.down);
        if (event.virtualKey == VK_LCONTROL || event.virtualKey == VK_RCONTROL)
            setKey(VK_CONTROL, event.down);
        if (event.virtualKey == VK_LMENU || event.virtualKey == VK_RMENU)
            setKey(VK_MENU, event.down);
        HWND target = in.focus ? in.focus : in.active;
        if (!target || !IsWindow(target))
            return false;
        bool alt = keyDown(VK_MENU);
        // Alt makes a key a system key, but not together with Ctrl, the pair that AltGr produces.
        // F10 is one by itself, and so is each key while no window has the focus and the active
        // window gets it instead.
        bool system = (alt && !keyDown(VK_CONTROL)) || event.virtualKey == VK_F10 || !in.focus;
        msg->hwnd = target;
        msg->message = event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                  : (system ? WM_SYSKEYUP : WM_KEYUP);
        msg->wParam = event.virtualKey;
        // The low word is the repeat count, 1. Bit 29 tells that Alt is down; a release sets bits
        // 30 and 31, key was down and key is going up.
        LPARAM flags = 1;
        if (alt)
            flags |= 1 << 29;
        if (!event.down)
            flags |= static_cast<LPARAM>(3u << 30);
        msg->lParam = flags;
        // Through unsigned char, so a character above 127 does not become negative.
        msg->lPrivate = static_cast<unsigned char>(event.character);
        msg->pt = in.cursor;
        return true;
    }

    in.cursor = event.pt;
    msg->pt = event.pt;
    // Before any message is built, so that mouseKeys() includes this button's new state.
    if (event.kind == InputEvent::Kind::Button)
        setKey(buttonKey(event.button), event.down);
    if (event.kind == InputEvent::Kind::Wheel) {
        // The wheel goes to the focus window, or else the active one, wherever the pointer is; no
        // hit test is made.
        HWND target = in.focus ? in.focus : in.active;
        if (!target)
            return false;
        msg->hwnd = target;
        msg->message = WM_MOUSEWHEEL;
        // The high word carries the signed delta: -120 becomes 0xFF88. The position in lParam
        // stays in screen coordinates.
        msg->wParam = MAKEWPARAM(static_cast<WORD>(mouseKeys()), static_cast<WORD>(event.wheelDelta));
        msg->lParam = pointToLParam(event.pt.x, event.pt.y);
        return true;
    }

    // With a capture this stays HTCLIENT, so the capturing window gets client messages even for
    // points outside it.
    LRESULT hit = HTCLIENT;
    HWND target = in.capture;
    if (!target || !IsWindow(target))
        target = windowAt(event.pt, hit);
    if (!target)
        return false;
    HWND top = topLevelOf(target);
    auto topWindow = findWindow(top);
    if (topWindow && (topWindow->style & WS_DISABLED)) {
        // A window disabled by a modal one: a click brings the modal one forward.
        if (event.kind == InputEvent::Kind::Button && event.down)
            if (HWND popup = GetWindow(top, GW_ENABLEDPOPUP))
                SetActiveWindow(popup);
        return false;
    }
    UINT message = event.kind == InputEvent::Kind::Move ? WM_MOUSEMOVE
                                                        : buttonMessage(event.button, event.down);
    // Sent before the mouse message so that the window can set its cursor shape; during a capture
    // the shape is left alone.
    if (!in.capture)
        send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
             MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    // Only a press on a top-level window that is not yet active asks about activation.
    if (event.kind == InputEvent::Kind::Button && event.down && top != in.active &&
        topWindow && !(topWindow->exStyle & WS_EX_NOACTIVATE)) {
        LRESULT answer = send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                              MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
        if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT)
            activateWindow(top, WA_CLICKACTIVE);
        // The two "eat" answers drop the click, whether or not the window was activated;
        // MA_NOACTIVATE lets it through without activating.
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
            return false;
    }
    // The handlers of the messages just sent may have destroyed the target.
    if (!IsWindow(target))
        return false;
    bool client = hit == HTCLIENT;
    if (event.kind == InputEvent::Kind::Button && event.down) {
        DWORD now = static_cast<DWORD>(Clock::ticks());
        auto w = findWindow(target);
        // The unsigned subtraction stays correct when the tick count wraps. The system's
        // double-click size is a full width around the first click, so half of it is allowed on
        // each side.
        bool sameClick = in.lastClickMessage == message && in.lastClickWindow == target &&
                         now - in.lastClickTime <= in.doubleClickTime &&
                         std::abs(event.pt.x - in.lastClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                         std::abs(event.pt.y - in.lastClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Without CS_DBLCLKS a window gets a second plain press instead. Outside the client area
        // the class style does not matter.
        bool wantsDouble = !client || (w && (w->windowClass->style & CS_DBLCLKS));
        if (sameClick && wantsDouble) {
            // For example WM_LBUTTONDOWN 0x0201 becomes WM_LBUTTONDBLCLK 0x0203. Clearing the last
            // click makes a third quick press start a new pair rather than a second double click.
            message += 2;  // the matching WM_xBUTTONDBLCLK
            in.lastClickMessage = 0;
        } else {
            in.lastClickMessage = message;
            in.lastClickWindow = target;
            in.lastClickTime = now;
            in.lastClickPoint = event.pt;
        }
    }
    msg->hwnd = target;
    if (client) {
        POINT local = event.pt;
        ScreenToClient(target, &local);
        msg->message = message;
        msg->wParam = mouseKeys();
        msg->lParam = pointToLParam(local.x, local.y);
    } else {
        // Non-client messages carry the hit-test code in place of the key flags, and screen
        // coordinates in place of client ones.
        msg->message = message - kNonClientOffset;
        msg->wParam = static_cast<WPARAM>(hit);
        msg->lParam = pointToLParam(event.pt.x, event.pt.y);
    }
    return true;
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

// Answers the window that had the focus on entry. Null can mean a failure as well as no earlier
// focus.
HWND SetFocus(HWND hwnd)
{
    auto& in = inputState();
    HWND previous = in.focus;
    if (hwnd) {
        auto w = windowOrError(hwnd);
        if (!w)
            return nullptr;
        if (w->queue != currentQueue()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        HWND top = topLevelOf(hwnd);
        // A window can hold the focus only inside the active top-level window, so that one is
        // activated first. Its handlers may destroy hwnd or already give it the focus, which the
        // next checks catch.
        if (top != in.active) {
            activateWindow(top, WA_ACTIVE);
            if (!IsWindow(hwnd))
                return nullptr;
        }
        if (in.focus == hwnd)
            return previous;
    }
    // Read again, because activation may have moved the focus since `previous` was taken; the
    // window that has it now must hear WM_KILLFOCUS.
    HWND old = in.focus;
    if (old && IsWindow(old))
        callWindow(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0, kDeliverSent);
    in.focus = hwnd;
    // The WM_KILLFOCUS handler may have destroyed the window that was to get the focus.
    if (hwnd && IsWindow(hwnd) && in.focus == hwnd)
        callWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0, kDeliverSent);
    return previous;
}

HWND GetFocus() { return inputState().focus; }

HWND SetCapture(HWND hwnd)
{
    auto& in = inputState();
    HWND previous = in.capture;
    if (hwnd && !windowOrError(hwnd))
        return nullptr;
    // Recorded before the old owner is told, so GetCapture in its handler already answers the new
    // one. Setting the same window again sends nothing.
    in.capture = hwnd;
    if (previous && previous != hwnd && IsWindow(previous))
        callWindow(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd), kDeliverSent);
    return previous;
}

BOOL ReleaseCapture()
{
    auto& in = inputState();
    HWND previous = in.capture;
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds
    // nothing to release and does not recurse.
    in.capture = nullptr;
    if (previous && IsWindow(previous))
        callWindow(previous, WM_CAPTURECHANGED, 0, 0, kDeliverSent);
    return TRUE;
}

HWND GetCapture() { return inputState().capture; }

SHORT GetKeyState(int vk)
{
    BYTE state = inputState().keys[vk & 0xFF];
    // A pressed key gives a negative value, the toggle is the low bit: pressed and toggled is
    // 0xFF81.
    return static_cast<SHORT>(((state & 0x80) ? 0xFF80 : 0) | (state & 0x01));
}

SHORT GetAsyncKeyState(int vk)
{
    return static_cast<SHORT>((inputState().keys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* keyState)
{
    // The buffer must have room for the whole key table.
    if (!keyState)
        return FALSE;
    std::copy(std::begin(inputState().keys), std::end(inputState().keys), keyState);
    return TRUE;
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt)
        return FALSE;
    // On a display the pointer may have moved outside the program's windows since its last event.
    if (DisplayBackend* backend = displayBackend())
        backend->pointer(inputState().cursor);
    *pt = inputState().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    inputState().cursor = {x, y};
    if (DisplayBackend* backend = displayBackend())
        backend->warpPointer({x, y});
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& in = inputState();
    HCURSOR previous = in.cursorShape;
    // The display hears only of a real change, so windows may set the same shape on each
    // WM_SETCURSOR.
    if (cursor != previous) {
        in.cursorShape = cursor;
        displayCursor(cursor);
    }
    return previous;
}

HCURSOR GetCursor() { return inputState().cursorShape; }

// Moves a counter and answers its new value, so two hiding calls need two showing calls to undo
// them.
int ShowCursor(BOOL show)
{
    auto& in = inputState();
    in.cursorCount += show ? 1 : -1;
    return in.cursorCount;
}

UINT GetDoubleClickTime() { return inputState().doubleClickTime; }

BOOL SetDoubleClickTime(UINT milliseconds)
{
    // Zero restores the default of 500.
    inputState().doubleClickTime = milliseconds ? milliseconds : 500;
    return TRUE;
}

// Sends WM_NCHITTEST along the way, so window procedures run during this call.
HWND WindowFromPoint(POINT screenPoint)
{
    LRESULT hit;
    return windowAt(screenPoint, hit);
}

// Looks at direct children only and sends no messages, and unlike WindowFromPoint it also finds
// hidden and disabled ones. A point on no child answers the parent, one outside the client area
// null.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint)
{
    auto w = windowOrError(parent);
    if (!w)
        return nullptr;
    RECT client{0, 0, rectWidth(w->client), rectHeight(w->client)};
    if (!PtInRect(&client, clientPoint))
        return nullptr;
    for (HWND child : w->children)
        if (auto c = findWindow(child); c && PtInRect(&c->rect, clientPoint))
            return child;
    return parent;
}

int platform::vkToChar(UINT vk, bool shift, bool capsLock)
{
    // Letter key codes equal the capitals' character codes. Shift and Caps Lock cancel each other:
    // with both or neither, 'A' (65) becomes 'a' (97).
    if (vk >= 'A' && vk <= 'Z')
        return (shift != capsLock) ? static_cast<int>(vk) : static_cast<int>(vk) + 32;
    // Caps Lock does not affect digits. Shift picks the symbol by the digit's value, so '1' gives
    // '!'.
    if (vk >= '0' && vk <= '9')
        return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return '0' + static_cast<int>(vk - VK_NUMPAD0);
    struct Pair {
        UINT vk;
        char plain;
        char shifted;
    };
    static constexpr Pair kKeys[] = {
        {VK_SPACE, ' ', ' '},      {VK_RETURN, '\r', '\r'},   {VK_BACK, '\b', '\b'},
        {VK_TAB, '\t', '\t'},      {VK_ESCAPE, 27, 27},       {VK_OEM_1, ';', ':'},
        {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},  {VK_OEM_MINUS, '-', '_'},
        {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},      {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},
        {VK_OEM_7, '\'', '"'},     {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},
        {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},    {VK_DIVIDE, '/', '/'},
    };
    for (const auto& k : kKeys)
        if (k.vk == vk)
            return shift ? k.shifted : k.plain;
    // Keys without a character, such as arrows and function keys.
    return 0;
}

namespace platform {

// Posts an event like the methods below; the cursor position in the shared state changes when
// translateInput() takes it.
void Input::mouseMove(POINT screen)
{
    InputEvent e;
    e.kind = InputEvent::Kind::Move;
    e.pt = screen;
    deliver(e);
}

void Input::mouseButton(MouseButton button, bool down, POINT screen)
{
    InputEvent e;
    e.kind = InputEvent::Kind::Button;
    e.button = button;
    e.down = down;
    e.pt = screen;
    deliver(e);
}

void Input::mouseWheel(int delta, POINT screen)
{
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.wheelDelta = delta;
    e.pt = screen;
    deliver(e);
}

// The character goes along with the key code and ends up in the message's lPrivate; no lookup
// through vkToChar happens here.
void Input::key(UINT virtualKey, bool down, char character)
{
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.virtualKey = virtualKey;
    e.down = down;
    e.character = character;
    deliver(e);
}

}  // namespace platform
