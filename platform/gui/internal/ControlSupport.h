#pragma once
// Helpers the controls' implementations share (internal to platform/gui) beside their base,
// internal/Control.h: scroll requests, a font selected for a scope, and text measures.

#include "platform/gui/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/gui/controls/CommonBase.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/Control.h"

namespace platform::gui {

// The position a scroll bar's message asks for (SB_LINE*, SB_PAGE*, SB_TOP, SB_BOTTOM, and the
// thumb's tracking position for SB_THUMBTRACK and SB_THUMBPOSITION), from the position now, a
// page and the last position; the caller clamps it.
int scrollRequest(HWND hwnd, int bar, WORD code, int current, int page, int last);

// The lines a turn of the mouse wheel (WM_MOUSEWHEEL's wParam) scrolls: three a notch, down
// positive.
inline int wheelLines(WPARAM wParam)
{
    return -(static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA) * 3;
}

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
