/*
 * Draws a picture button with a clickable caption beside it and turns a click on either into one
 * command for the main window. The picture is a child button with the same control id as the
 * whole, so its press arrives in OnCommand, while a press on the caption is tested in clicked. The
 * caption's rectangle is worked out by layoutCaption and then shared by painting, cursor choice
 * and hit testing, so it must be laid out again when text or size changes. The underline of the
 * caption follows enabled_.
 */
#include "shell/owncontrols/ITButton.h"

#include "platform/framework/WinApp.h"
#include "platform/gui/SystemMetrics.h"
#include "resources/kez/KezResources.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/owncontrols/AButton.h"

namespace kez {

namespace {

// The picture button is this much larger than its bitmap in each direction.
constexpr int kPicturePadding = 6;
// The caption starts past the picture rounded down to this step, plus one step.
constexpr int kCaptionStep = 8;
// Used for both measuring and drawing, so that the lines break at the same places. DT_NOPREFIX
// shows an ampersand as it is.
constexpr UINT kCaptionFormat = DT_WORDBREAK | DT_NOPREFIX;

// Asks for the pointer's position itself, because the set-cursor message carries no coordinates.
bool pointerIn(CWnd& window, const RECT& area)
{
    POINT p{};
    GetCursorPos(&p);
    window.ScreenToClient(&p);
    return PtInRect(&area, p) != 0;
}

}  // namespace

HCURSOR linkCursor()
{
    if (HCURSOR own = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_LINK_CURSOR)))
        return own;
    return LoadCursorA(nullptr, IDC_HAND);
}

// --- ITBitmapButton -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ITBitmapButton, CButton)
    ON_WM_SETCURSOR()
    ON_WM_RBUTTONDOWN()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

ITBitmapButton::ITBitmapButton() : threeDimensional_(threeDimensionalLook()) {}

void ITBitmapButton::setBitmaps(HBITMAP normal, HBITMAP disabled)
{
    // The handles are only kept, not deleted by this class's code here, and may be the same for
    // both states, as ITButton passes them.
    normal_ = normal;
    disabled_ = disabled;
}

void ITBitmapButton::DrawItem(DRAWITEMSTRUCT* item)
{
    bool disabled = (item->itemState & ODS_DISABLED) || !IsWindowEnabled();
    HBITMAP bitmap = disabled ? disabled_ : normal_;
    if (!bitmap)
        return;
    const RECT& r = item->rcItem;
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before the DC is deleted, or it would stay tied up.
    SelectObject(memory, old);
    DeleteDC(memory);
}

BOOL ITBitmapButton::OnSetCursor(CWnd*, UINT, UINT)
{
    SetCursor(IsWindowEnabled() ? linkCursor() : LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void ITBitmapButton::OnRButtonDown(UINT flags, CPoint point) { passRightPressToParent(*this, flags, point); }

// --- ITButton -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ITButton, GuiControl)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

ITButton::ITButton(const RECT& rect, std::string bitmapBaseName, std::string caption, int controlId,
                   const LOGFONTA* logFont)
    : GuiControl(rect, controlId), caption_(std::move(caption)),
      bitmapBaseName_(std::move(bitmapBaseName))
{
    // The window does not exist yet, hence no redraw. Since fontSize_ stays 0, reapplyFont leaves
    // a font given this way alone.
    if (logFont) {
        LOGFONTA underlined = *logFont;
        underlined.lfUnderline = static_cast<BYTE>(enabled_);
        GuiControl::setLogFont(underlined, false);
    }
}

bool ITButton::create(CWnd* parent, POINT origin)
{
    static const char* const windowClass = AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS);
    return CreateEx(0, windowClass, "", style_, windowRectAt(rect_, origin), parent,
                    static_cast<UINT>(controlId_)) != FALSE;
}

int ITButton::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    HBITMAP bitmap = findBitmap(bitmapBaseName_ + "U");
    picture_.setBitmaps(bitmap, bitmap);
    SIZE size = bitmapSize(bitmap);
    size.cx += kPicturePadding;
    size.cy += kPicturePadding;
    CRect client;
    GetClientRect(&client);
    // Centres the picture vertically: a bitmap 32 high makes a button of 38, which in a client
    // area of 60 starts at 11.
    int top = (client.Height() - size.cy) / 2;
    picture_.Create("", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW,
                    CRect(0, top, size.cx, top + size.cy), this, static_cast<UINT>(controlId_));
    // Comes after the picture is made, as the caption's left edge depends on the picture's width.
    layoutCaption();
    return 0;
}

void ITButton::layoutCaption()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    RECT pictureRect{};
    if (picture_.m_hWnd)
        picture_.GetWindowRect(&pictureRect);
    int pictureWidth = pictureRect.right - pictureRect.left;
    RECT area = client;
    // A picture 38 wide is rounded down to 32 and given one more step, so the caption starts at
    // 40; without a picture it starts at 8.
    area.left += pictureWidth / kCaptionStep * kCaptionStep + kCaptionStep;

    CClientDC dc(this);
    HGDIOBJ old = font_ ? dc.SelectObject(font_) : nullptr;
    RECT measured = area;
    dc.DrawText(caption_.c_str(), static_cast<int>(caption_.size()), &measured,
                kCaptionFormat | DT_CALCRECT);
    if (font_)
        dc.SelectObject(old);
    int width = measured.right - measured.left, height = measured.bottom - measured.top;
    captionRect_ = RECT{area.left, area.top, area.left + width, area.top + height};
    // A caption 20 high in a client area of 60 moves down by 20; one as high as the area or higher
    // stays at the top.
    if (height < client.Height())
        OffsetRect(&captionRect_, 0, (client.Height() - height) / 2);
}

void ITButton::setCaption(const std::string& text)
{
    caption_ = text;
    // Does nothing before the window exists; OnCreate lays the caption out then.
    layoutCaption();
}

// Switches the window and the flag only; unlike enable, it leaves the picture and the font as they
// are.
void ITButton::enableWindow(bool on)
{
    EnableWindow(on);
    enabled_ = on ? 1 : 0;
}

void ITButton::enable(bool on)
{
    if ((enabled_ != 0) == on)
        return;
    // Set before the font is remade, because setFont and setLogFont read it to decide on the
    // underline.
    enabled_ = on ? 1 : 0;
    EnableWindow(on);
    if (picture_.m_hWnd)
        picture_.EnableWindow(on);
    InvalidateRect(&captionRect_, TRUE);
    if (font_) {
        // The stored flags may hold the underline from an earlier setFont, so they are replaced
        // whole: bold when enabled, to which setFont adds the underline, and none when disabled.
        fontFlags_ = on ? kBoldFont : 0;
        reapplyFont();
        InvalidateRect(&captionRect_, TRUE);
    }
}

int ITButton::setLogFont(const LOGFONTA& logFont, bool redraw)
{
    // GuiControl::setFont ends up here too, so the underline is settled by enabled_ whatever the
    // font table supplied.
    LOGFONTA underlined = logFont;
    underlined.lfUnderline = static_cast<BYTE>(enabled_);
    return GuiControl::setLogFont(underlined, redraw);
}

int ITButton::setFont(int pointSize, int flags, bool redraw)
{
    return GuiControl::setFont(pointSize, enabled_ ? flags | kUnderlineFont : flags, redraw);
}

void ITButton::showFocus()
{
    // No erasing is needed, as OnPaint fills the caption's rectangle itself, and nothing outside
    // it shows the focus.
    if (m_hWnd)
        InvalidateRect(&captionRect_, FALSE);
}

void ITButton::OnPaint()
{
    CPaintDC dc(this);
    bool focused = keyboardFocus_ != 0;
    COLORREF text = IsWindowEnabled() ? colors().jump : colors().windowText;
    // Focus outranks the enabled and disabled colours, to go with the highlight fill below.
    if (focused)
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    dc.FillSolidRect(&captionRect_, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    HGDIOBJ old = font_ ? dc.SelectObject(font_) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    RECT r = captionRect_;
    dc.DrawText(caption_.c_str(), static_cast<int>(caption_.size()), &r, kCaptionFormat);
    if (font_)
        dc.SelectObject(old);
}

BOOL ITButton::OnSetCursor(CWnd*, UINT, UINT)
{
    // The same test as in clicked, so the link cursor appears just where a press would act.
    bool link = enabled_ && pointerIn(*this, captionRect_);
    SetCursor(link ? linkCursor() : LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void ITButton::clicked(CPoint point)
{
    if (!enabled_ || !PtInRect(&captionRect_, point))
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, static_cast<WPARAM>(controlId_));
}

void ITButton::OnLButtonDown(UINT, CPoint point) { clicked(point); }
void ITButton::OnLButtonDblClk(UINT, CPoint point) { clicked(point); }

BOOL ITButton::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    // The picture's press comes in under the control's own id. An id outside the command range, or
    // another child's, is left to the base class.
    if (id >= kFirstCommand && id <= kLastCommand && id == controlId_) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, static_cast<WPARAM>(id));
        return TRUE;
    }
    return GuiControl::OnCommand(wParam, lParam);
}

}  // namespace kez
