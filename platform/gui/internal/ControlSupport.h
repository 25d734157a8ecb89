#pragma once
// What the common controls' implementations share (internal to platform/gui): a C++ object per
// control window, living from WM_NCCREATE to WM_NCDESTROY, notifications to the parent, the
// control's font, and the classic look's colours.

#include <memory>

#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/gui/controls/CommonBase.h"
#include "platform/gui/internal/ClassicLook.h"

namespace platform::gui {


// Registers a control class whose windows each own a `Control` (made from the window and its
// CREATESTRUCT at WM_NCCREATE; `Control::handle` answers every message).
template <typename Control>
LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* control = reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, 0));
    if (message == WM_NCCREATE && !control) {
        control = new Control(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(control));
    }
    if (!control)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = control->handle(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        delete control;
    }
    return result;
}

void registerControlClass(const char* name, WNDPROC proc, UINT style = CS_DBLCLKS,
                          int background = COLOR_BTNFACE);

template <typename Control>
void registerControl(const char* name, UINT style = CS_DBLCLKS, int background = COLOR_BTNFACE)
{
    registerControlClass(name, &controlProc<Control>, style, background);
}

// Sends WM_NOTIFY with the header filled in (the control, its id, the code) to `target` (the
// parent when null); answers what the target answered.
LRESULT notify(HWND control, UINT code, NMHDR* header, HWND target = nullptr);
LRESULT notify(HWND control, UINT code);

// The font a control draws with: the one WM_SETFONT gave it, else DEFAULT_GUI_FONT.
class ControlFont {
public:
    HFONT get() const;
    void set(HFONT font) { font_ = font; }
    HFONT raw() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// Selects a font into a DC for a scope.
class FontScope {
public:
    FontScope(HDC hdc, HFONT font) : hdc_(hdc), old_(SelectObject(hdc, font)) {}
    ~FontScope() { SelectObject(hdc_, old_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC hdc_;
    HGDIOBJ old_;
};

// Text height (tmHeight) of a font.
int fontHeight(HFONT font);
// Text width of a string in a font.
int textWidth(HFONT font, const std::string& text);

}  // namespace platform::gui
