/*
 * Draws and runs a page button on top of the system's BUTTON class. The flags give the window
 * style that create uses, and owner-drawn kinds come back through OnChildNotify to drawItem. The
 * pushed-in look has two sources: the system's selected state while the mouse holds the button
 * down, and pressed_, which outlasts the click on a latching button. The mouse handlers update
 * pressed_ before the system handles the release, and drawItem relies on that order.
 */
#include "shell/owncontrols/AButton.h"

#include "platform/gui/Controls.h"
#include "platform/os/System.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"

namespace kez {

namespace {

// The inner frame of a button lies this far inside the outer one.
constexpr int kInnerFrameInset = 2;

RECT inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->Draw3dRect(&r, topLeft, bottomRight);
}

}  // namespace

bool threeDimensionalLook()
{
    OSVERSIONINFOA info{};
    // GetVersionExA fails unless the structure's size is set first; a failed call counts as the
    // flat look.
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwMajorVersion > 3;
}

BEGIN_MESSAGE_MAP(AButton, GuiControl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

AButton::AButton(const RECT& rect, std::string caption, int controlId, CommandStringFigure* figure,
                 std::uint32_t flags)
    : GuiControl(rect, controlId), flags_(flags), caption_(std::move(caption)),
      threeDimensional_(threeDimensionalLook() ? 1 : 0)
{
    if (controlId != kNoControlId)
        registerFigure(controlId, figure, this);
}

void AButton::setControlId(int id)
{
    // The figure is looked up under the old id, so this must come before controlId_ changes.
    CommandStringFigure* figure = figureForControl(controlId_);
    controlId_ = id;
    if (id != kNoControlId)
        registerFigure(id, figure, this);
    if (m_hWnd)
        SetDlgCtrlID(id);
}

DWORD AButton::windowStyle(std::uint32_t flags)
{
    DWORD style = WS_CHILD | WS_VISIBLE;
    // Button types are numbers in the low bits, not separate flags, so only one may be chosen:
    // auto check box (3) combined with auto radio button (9) would give 11, which is owner-draw.
    if (flags & kPushButton)
        style |= BS_PUSHBUTTON;
    else if (flags & kRadioButton)
        style |= BS_AUTORADIOBUTTON;
    else if (flags & kCheckBox)
        style |= BS_AUTOCHECKBOX;
    else if (flags & kThreeState)
        style |= BS_AUTO3STATE;
    if (flags & (kOwnerDrawn | kLatching | kBitmapButton))
        style |= BS_OWNERDRAW;
    if (flags & kTextLeft)
        style |= BS_LEFTTEXT;
    if (flags & kHidden)
        style &= ~WS_VISIBLE;
    return style;
}

bool AButton::create(CWnd* parent, POINT origin)
{
    if (flags_ & kBitmapButton) {
        // If no bitmap has this name, bitmap_ stays null and drawItem shows the caption text
        // instead.
        bitmap_ = findBitmap(caption_);
        BITMAP info{};
        if (bitmap_ && GetObjectA(bitmap_, sizeof info, &info)) {
            bitmapWidth_ = info.bmWidth;
            bitmapHeight_ = info.bmHeight;
        }
    }
    style_ = windowStyle(flags_);
    if (!CreateEx(0, "BUTTON", caption_.c_str(), style_, windowRectAt(rect_, origin), parent,
                  static_cast<UINT>(controlId_)))
        return false;
    if (flags_ & kChecked)
        SendMessage(BM_SETCHECK, BST_CHECKED);
    return true;
}

void AButton::setPressed(int pressed)
{
    pressed_ = pressed;
    if (m_hWnd) {
        // No erase is needed because drawItem fills the whole rectangle; UpdateWindow then paints
        // before this call returns.
        InvalidateRect(nullptr, FALSE);
        UpdateWindow();
    }
}

BOOL AButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return FALSE;
    drawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
}

void AButton::drawItem(DRAWITEMSTRUCT* item)
{
    // A latched button is already drawn sunken, so the system's change of selection on a click or
    // release needs no repaint.
    if (item->itemAction == ODA_SELECT && pressed_)
        return;
    bool sunken = pressed_ || (item->itemState & ODS_SELECTED);
    HDC dc = item->hDC;
    const ColorTable& c = colors();
    const RECT& r = item->rcItem;

    HPEN pen = CreatePen(PS_SOLID, 1, c.windowFrame);
    HBRUSH brush = CreateSolidBrush(c.buttonFace);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old pen and brush go back first, because GDI objects must not be deleted while selected
    // into a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    SetBkColor(dc, c.buttonFace);

    if ((flags_ & kBitmapButton) && bitmap_) {
        drawBitmap(dc, r, sunken);
    } else {
        HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
        SetTextColor(dc, highlight_ ? c.buttonHighlight : c.windowText);
        RECT text = r;
        DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (font_)
            SelectObject(dc, oldFont);
    }

    // The frames come last so that they lie over the bitmap or text. Light edges at top left look
    // raised; swapping the two colours looks pushed in.
    if (!sunken) {
        frame3d(dc, r, c.buttonHighlight, c.buttonShadow);
        frame3d(dc, inset(r, kInnerFrameInset), c.buttonHighlight, c.buttonShadow);
    } else if (threeDimensional_) {
        frame3d(dc, r, c.buttonShadow, c.buttonHighlight);
        frame3d(dc, inset(r, kInnerFrameInset), c.buttonShadow, c.buttonHighlight);
    } else {
        frame3d(dc, r, c.buttonShadow, c.buttonFace);
    }
}

void AButton::drawBitmap(HDC dc, const RECT& r, bool sunken)
{
    int width = r.right - r.left, height = r.bottom - r.top;
    // A smaller bitmap is centred: 16 wide in a 40 wide button starts 12 pixels in, or 13 when
    // sunken. One that is too large starts at the top left corner.
    int x = r.left + (bitmapWidth_ < width ? (width - bitmapWidth_) / 2 : 0);
    int y = r.top + (bitmapHeight_ < height ? (height - bitmapHeight_) / 2 : 0);
    if (sunken) {
        ++x;
        ++y;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap_);
    BitBlt(dc, x, y, bitmapWidth_, bitmapHeight_, memory, 0, 0, highlight_ ? NOTSRCCOPY : SRCCOPY);
    // Deselecting frees the shared bitmap for the next draw, as a bitmap can be in only one device
    // context at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void AButton::OnLButtonDown(UINT flags, CPoint point)
{
    if (flags_ & kLatching)
        mouseDown_ = 1;
    Default();
}

void AButton::OnLButtonUp(UINT flags, CPoint point)
{
    if (flags_ & kLatching) {
        CRect client;
        GetClientRect(&client);
        // pressed_ is set before Default, so the repaint the system asks for on release is skipped
        // in drawItem and the button stays down. Releasing outside the button leaves pressed_
        // alone, and the button comes up again unless it was already latched.
        if (mouseDown_ && client.PtInRect(point))
            pressed_ = 1;
        mouseDown_ = 0;
    }
    Default();
}

}  // namespace kez
