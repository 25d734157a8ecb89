/*
 * Draws a feature's title and builds it with a font sized to the screen.
 */
#include "shell/pages/FeatureTitle.h"

#include <cstring>

#include "platform/framework/GdiWrappers.h"
#include "platform/gui/SystemMetrics.h"
#include "shell/controls/Colors.h"

namespace kez {

BEGIN_MESSAGE_MAP(TitleText, GuiControl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TitleText::TitleText(const RECT& rect, int controlId, const std::string& text,
                     const LOGFONTA& font, COLORREF color)
    : GuiControl(rect, controlId), text_(text), color_(color)
{
    setLogFont(font, false);
}

// Changes only the stored rectangle and keeps its size; the window itself is not moved here.
void TitleText::offset(int dx, int dy)
{
    rect_.left += dx;
    rect_.right += dx;
    rect_.top += dy;
    rect_.bottom += dy;
}

void TitleText::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    // The previous font is kept and selected again at the end, because a font must not stay
    // selected in a device context when it is deleted.
    HGDIOBJ old = font_ ? dc.SelectObject(font_) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color_);
    dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), &r, DT_LEFT | DT_TOP);
    if (old)
        dc.SelectObject(old);
}

GuiControl* makeFeatureTitle(const std::string& text, int controlId)
{
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, "Verdana");
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfPitchAndFamily = 0x20;
    // Gives 20 or 32. A positive height means the whole character cell, so the rectangle below,
    // equally high, holds exactly one line.
    font.lfHeight = ::GetSystemMetrics(SM_CXSCREEN) < 1024 ? 640 / 32 : 1024 / 32;
    RECT rect{15, 0, 1200, font.lfHeight};
    return new TitleText(rect, controlId, text, font, colors().home);
}

}  // namespace kez
