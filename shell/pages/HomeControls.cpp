/*
 * Paints the Home page's titles, pictures and colour boxes, and turns a click on a picture button
 * into a command for the main window. Both picture controls paint through drawPicture and differ
 * in whether the bitmap is stretched. Pictures are looked up by name at each paint, so the
 * controls hold no bitmap handles.
 */
#include "shell/pages/HomeControls.h"

#include <cstring>

#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/frame/NamedBitmaps.h"

namespace kez {

namespace {

// May be called only while handling a paint message, because it creates the CPaintDC itself. With
// stretch the whole bitmap is scaled to the client area; without it the bitmap is drawn from the
// top left and any area beyond it is left unpainted.
void drawPicture(CWnd& wnd, const std::string& name, bool stretch)
{
    CPaintDC dc(&wnd);
    CRect r;
    wnd.GetClientRect(&r);
    HBITMAP bitmap = findBitmap(name);
    if (!bitmap) {
        // A missing picture leaves a plain area in the window colour.
        dc.FillSolidRect(&r, colors().window);
        return;
    }
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    HDC memory = ::CreateCompatibleDC(dc.m_hDC);
    // The previous bitmap goes back before the memory context is deleted, since a bitmap can be
    // selected into only one context at a time. The named bitmap is not deleted here.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    if (stretch)
        ::StretchBlt(dc.m_hDC, 0, 0, r.Width(), r.Height(), memory, 0, 0, info.bmWidth,
                     info.bmHeight, SRCCOPY);
    else
        ::BitBlt(dc.m_hDC, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

}  // namespace

BEGIN_MESSAGE_MAP(TitleText, GuiControl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TitleText::TitleText(const RECT& rect, int controlId, const std::string& text,
                     const LOGFONTA& font, COLORREF color)
    : GuiControl(rect, controlId), text_(text), color_(color)
{
    setLogFont(font, false);
}

// Moves the stored rectangle without changing its size or calling the window.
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
    // The ground is filled first because the text is drawn transparently over it.
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    HGDIOBJ old = font_ ? dc.SelectObject(font_) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color_);
    dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), &r, DT_LEFT | DT_TOP);
    if (old)
        dc.SelectObject(old);
}

BEGIN_MESSAGE_MAP(PictureButton, GuiControl)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

PictureButton::PictureButton(const RECT& rect, int command, const std::string& pictureName)
    : GuiControl(rect, command), pictureName_(pictureName)
{
    // Lets the Tab key reach the button in a dialog-style window.
    style_ |= WS_TABSTOP;
}

void PictureButton::OnPaint() { drawPicture(*this, pictureName_, true); }

// The command goes out on release, and the control's id is the command itself, so the main window
// receives it as it would a menu choice.
void PictureButton::OnLButtonUp(UINT, CPoint)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, static_cast<WPARAM>(controlId()));
}

BEGIN_MESSAGE_MAP(PictureBox, GuiControl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

PictureBox::PictureBox(const RECT& rect, const std::string& pictureName)
    : GuiControl(rect, 0), pictureName_(pictureName)
{
}

void PictureBox::OnPaint() { drawPicture(*this, pictureName_, false); }

BEGIN_MESSAGE_MAP(ColorBox, GuiControl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void ColorBox::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, color_);
}

GuiControl* makeFeatureTitle(const std::string& text, int controlId)
{
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, "Verdana");
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfPitchAndFamily = 0x20;
    font.lfHeight = ::GetSystemMetrics(SM_CXSCREEN) < 1024 ? 640 / 32 : 1024 / 32;
    // As high as the font's cell, 20 or 32 pixels, and wide enough for a long title, since the
    // text is not measured.
    RECT rect{15, 0, 1200, font.lfHeight};
    return new TitleText(rect, controlId, text, font, colors().home);
}

}  // namespace kez
