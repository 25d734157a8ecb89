#include "platform/gui/internal/ControlSupport.h"

#include "platform/gui/ScrollBar.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

int scrollRequest(HWND hwnd, int bar, WORD code, int current, int page, int last)
{
    switch (code) {
    case SB_LINEUP: return current - 1;
    case SB_LINEDOWN: return current + 1;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return last;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, bar, &info);
        return info.nTrackPos;
    }
    default: return current;
    }
}

int fontHeight(HFONT font)
{
    HDC hdc = GetDC(nullptr);
    FontScope scope(hdc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    ReleaseDC(nullptr, hdc);
    return tm.tmHeight;
}

int textWidth(HFONT font, const std::string& text)
{
    HDC hdc = GetDC(nullptr);
    SIZE size{};
    {
        FontScope scope(hdc, font);
        GetTextExtentPoint32A(hdc, text.data(), static_cast<int>(text.size()), &size);
    }
    ReleaseDC(nullptr, hdc);
    return size.cx;
}

}  // namespace platform::gui
