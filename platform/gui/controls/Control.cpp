// The state object of controls, their window procedure and registration, fonts and
// notifications.

#include "platform/gui/internal/Control.h"

#include "platform/gui/Dialogs.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

namespace {

bool isMouseMessage(UINT message)
{
    return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) || message == WM_MOUSEWHEEL;
}

}  // namespace

LRESULT Control::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    Message outer = current_;
    current_ = {message, wParam, lParam};
    LRESULT result = dispatch(message, wParam, lParam);
    current_ = outer;
    return result;
}

LRESULT Control::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (isMouseMessage(message))
        return onMouse(message, wParam, lParam);
    switch (message) {
    case WM_CREATE: return onCreate(*reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd_, &ps);
        onPaint(hdc, ps);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ENABLE: onEnable(wParam != 0); return 0;
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        onFontChanged();
        if (LOWORD(lParam))
            invalidate(true);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: return onSetText(reinterpret_cast<const char*>(lParam));
    case WM_GETDLGCODE: return onGetDlgCode();
    case WM_SETFOCUS: return onSetFocus(reinterpret_cast<HWND>(wParam));
    case WM_KILLFOCUS: return onKillFocus(reinterpret_cast<HWND>(wParam));
    case WM_SIZE: return onSize(LOWORD(lParam), HIWORD(lParam));
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return onKey(message, wParam);
    case WM_CHAR: return onChar(wParam);
    case WM_CAPTURECHANGED:
        dragging_ = false;
        return onMessage(message, wParam, lParam);
    case WM_COMMAND: return onCommand(wParam, lParam);
    case WM_NOTIFY: return onNotify(wParam, lParam);
    default: return onMessage(message, wParam, lParam);
    }
}

LRESULT Control::byDefault() const
{
    return DefWindowProcA(hwnd_, current_.message, current_.wParam, current_.lParam);
}

void Control::startDrag()
{
    SetCapture(hwnd_);
    dragging_ = true;
}

void Control::endDrag()
{
    if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
    }
}

LRESULT Control::onSetText(const char*)
{
    LRESULT result = byDefault();
    invalidate(true);
    return result;
}

DWORD Control::style() const { return static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE)); }

DWORD Control::exStyle() const { return static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_EXSTYLE)); }

int Control::id() const { return GetDlgCtrlID(hwnd_); }

HWND Control::parent() const { return notifyWindow_ ? notifyWindow_ : GetParent(hwnd_); }

std::string Control::text() const { return windowText(hwnd_); }

RECT Control::client() const
{
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
}

bool Control::enabled() const { return IsWindowEnabled(hwnd_); }

bool Control::focused() const { return GetFocus() == hwnd_; }

HFONT Control::font() const
{
    return font_ ? font_ : static_cast<HFONT>(GetStockObject(defaultFont_));
}

void Control::notify(WORD code) const
{
    if (HWND p = parent())
        SendMessageA(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id()), code),
                     reinterpret_cast<LPARAM>(hwnd_));
}

LRESULT Control::notifyHeader(UINT code, void* header) const
{
    auto* h = static_cast<NMHDR*>(header);
    h->hwndFrom = hwnd_;
    h->idFrom = static_cast<UINT_PTR>(id());
    h->code = code;
    HWND p = parent();
    return p ? SendMessageA(p, WM_NOTIFY, h->idFrom, reinterpret_cast<LPARAM>(h)) : 0;
}

HBRUSH Control::parentBrush(HDC hdc, UINT ctlColorMessage) const
{
    auto wParam = reinterpret_cast<WPARAM>(hdc);
    auto lParam = reinterpret_cast<LPARAM>(hwnd_);
    LRESULT brush = 0;
    if (HWND p = parent())
        brush = SendMessageA(p, ctlColorMessage, wParam, lParam);
    if (!brush)
        brush = DefWindowProcA(hwnd_, ctlColorMessage, wParam, lParam);
    return reinterpret_cast<HBRUSH>(brush);
}

void Control::invalidate(bool erase) const { InvalidateRect(hwnd_, nullptr, erase); }

void Control::redrawNow() const
{
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
}

Control* controlOf(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || w->extra.size() < sizeof(Control*) || w->windowClass->windowExtra < kControlExtraBytes)
        return nullptr;
    return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, 0));
}

void attachControl(HWND hwnd, Control* control)
{
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(control));
}

LRESULT dispatchToControl(Control* control, HWND hwnd, UINT message, WPARAM wParam,
                          LPARAM lParam)
{
    if (message == WM_SETFOCUS)
        noteDialogFocus(hwnd);
    ++control->depth_;
    LRESULT result = control->handle(message, wParam, lParam);
    --control->depth_;
    if (message == WM_NCDESTROY) {
        control->destroyed_ = true;
        SetWindowLongPtrA(hwnd, 0, 0);
    }
    if (control->destroyed_ && control->depth_ == 0)
        delete control;
    return result;
}

std::vector<int> tabStopsInPixels(const std::vector<int>& dialogUnits, HFONT font)
{
    int unit = dialogBaseUnits(font).cx;
    std::vector<int> stops;
    for (int units : dialogUnits)
        stops.push_back(MulDiv(units, unit, 4));
    if (stops.empty())
        stops.push_back(MulDiv(32, unit, 4));
    return stops;
}

void registerControlClass(const char* name, WNDPROC proc, UINT classStyle, const char* cursor,
                          int background, int extraBytes)
{
    WNDCLASSA wc{};
    wc.style = classStyle | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = kControlExtraBytes + extraBytes;
    wc.hCursor = LoadCursorA(nullptr, cursor);
    if (background >= 0)
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(background + 1));
    wc.lpszClassName = name;
    registerSystemClass(wc);
}

}  // namespace platform::gui

BOOL MessageBeep(UINT) { return TRUE; }
