#pragma once
// What the common controls' implementations share (internal to platform/gui) beyond what every
// control has (internal/Control.h): notifications to other windows than the parent, the font
// common controls draw with, and text measures.

#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/gui/controls/CommonBase.h"
#include "platform/gui/internal/ClassicLook.h"
#include "platform/gui/internal/Control.h"

namespace platform::gui {

// Sends WM_NOTIFY with the header filled in (the control, its id, the code) to `target` (the
// parent when null); answers what the target answered.
LRESULT sendNotify(HWND control, UINT code, NMHDR* header, HWND target = nullptr);
LRESULT sendNotify(HWND control, UINT code);

// The position a scroll bar's message asks for (SB_LINE*, SB_PAGE*, SB_TOP, SB_BOTTOM, and the
// thumb's tracking position for SB_THUMBTRACK and SB_THUMBPOSITION), from the position now, a
// page and the last position; the caller clamps it.
int scrollRequest(HWND hwnd, int bar, WORD code, int current, int page, int last);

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
