// The "Button" class: push buttons (default or not), check boxes (two and three states, automatic
// or not), radio buttons with their groups, group boxes and owner-drawn buttons. A button is
// pushed while the mouse button or the space bar is held on it and clicks when released over
// it; it notifies BN_CLICKED (and, with BS_NOTIFY, BN_SETFOCUS, BN_KILLFOCUS and
// BN_DOUBLECLICKED).

#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/Control.h"
#include "platform/gdi/SystemMetrics.h"

namespace platform::gui {

namespace {

// Turns mouse, keyboard and BM_ messages into a pressed look, a check value and notifications to
// the parent. A press by mouse or space goes through setPushed, which redraws; a release while
// still pushed goes to click, which updates the check of the automatic kinds and then notifies.
// mouseDown_ and spaceDown_ record what holds the button, while pushed_ is just how it looks, so
// BM_SETSTATE changes the look without leading to a click. Painting starts in paint, which splits
// by type into owner-drawn items, push faces, group frames and check or radio marks, and reads
// that same state.
class Button : public Control {
public:
    Button(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd) {}

protected:
    void onPaint(HDC hdc, const PAINTSTRUCT&) override { paint(hdc); }
    LRESULT onGetDlgCode() override;
    LRESULT onMouse(UINT message, WPARAM keys, LPARAM lParam) override;
    LRESULT onKey(UINT message, WPARAM key) override;
    LRESULT onSetFocus(HWND) override;
    LRESULT onKillFocus(HWND) override;
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The types are numbers in the low style bits, not flags, so they are masked out and compared
    // whole; testing a single bit would match unrelated types.
    DWORD type() const { return style() & BS_TYPEMASK; }
    bool isPush() const
    {
        DWORD t = type();
        return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX ||
               t == BS_USERBUTTON;
    }
    bool isCheck() const
    {
        DWORD t = type();
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
    }
    bool isRadio() const { return type() == BS_RADIOBUTTON || type() == BS_AUTORADIOBUTTON; }
    bool isOwnerDraw() const { return type() == BS_OWNERDRAW; }

    void setPushed(bool pushed);
    void setCheck(WPARAM check);
    void click();
    void checkInGroup();
    void showFocus(WORD notification);
    void setButtonStyle(DWORD wanted, bool redraw);

    void paint(HDC hdc);
    void paintPush(HDC hdc, const RECT& r, bool pushed);
    void paintCheckOrRadio(HDC hdc, const RECT& r);
    void paintContent(HDC hdc, RECT r, UINT horizontal, bool pushed);
    void drawItem(HDC hdc, UINT action);

    // A BST_ value: 0 unchecked, 1 checked, 2 indeterminate. It changes in setCheck alone, which
    // turns 2 into 1 for the kinds without a third state.
    WPARAM check_ = BST_UNCHECKED;
    // Can be false while mouseDown_ is true: the pointer has then been dragged off the button with
    // the mouse button still held.
    bool pushed_ = false;
    bool mouseDown_ = false;
    bool spaceDown_ = false;
    // The button does not delete this handle. BM_SETIMAGE hands the previous one back to the
    // sender, who has to dispose of it.
    HANDLE image_ = nullptr;
};

LRESULT Button::onGetDlgCode()
{
    switch (type()) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    // Push and owner-drawn buttons report that they can become the default button, so the dialog
    // manager may move the default look to them; check boxes answer plain DLGC_BUTTON.
    default: return isPush() || isOwnerDraw() ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON : DLGC_BUTTON;
    }
}

LRESULT Button::onMouse(UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDBLCLK:
        // These kinds report the double click and start no press, so the button-up that follows
        // finds mouseDown_ false and causes no second BN_CLICKED.
        if (isRadio() || isOwnerDraw() || (style() & BS_NOTIFY)) {
            notify(BN_DOUBLECLICKED);
            return 0;
        }
        // For the other kinds the second press of a fast pair is an ordinary press, so two quick
        // clicks on an automatic check box toggle it twice.
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type() == BS_GROUPBOX)
            return 0;
        // With the capture, moves and the release arrive here even when the pointer has left the
        // button, which the dragging below depends on.
        SetCapture(hwnd());
        SetFocus(hwnd());
        mouseDown_ = true;
        setPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (mouseDown_ && GetCapture() == hwnd()) {
            RECT r = client();
            // Dragging off the button lifts it and dragging back presses it again; setPushed
            // ignores moves that change nothing.
            setPushed(PtInRect(&r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!mouseDown_)
            return 0;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED: that handler would
        // otherwise take this normal release for an interrupted press.
        mouseDown_ = false;
        bool wasPushed = pushed_;
        RECT r = client();
        bool inside = PtInRect(&r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        setPushed(false);
        if (GetCapture() == hwnd())
            ReleaseCapture();
        // The click comes last, when the look is restored and the capture released, because the
        // parent's BN_CLICKED handler may run for long, for example in a modal dialog.
        if (wasPushed && inside)
            click();
        return 0;
    }
    default: return byDefault();
    }
}

LRESULT Button::onKey(UINT message, WPARAM key)
{
    // A held key repeats WM_KEYDOWN; spaceDown_ lets the first one through and ignores the
    // repeats.
    if (message == WM_KEYDOWN && key == VK_SPACE && !spaceDown_ && type() != BS_GROUPBOX) {
        spaceDown_ = true;
        setPushed(true);
    } else if (message == WM_KEYUP && key == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        bool wasPushed = pushed_;
        setPushed(false);
        // The state was saved before setPushed(false) cleared it. If the button was lifted in the
        // meantime, for example by BM_SETSTATE, the key-up does not click.
        if (wasPushed)
            click();
    } else if (message != WM_KEYDOWN && message != WM_KEYUP) {
        return byDefault();
    }
    return 0;
}

LRESULT Button::onSetFocus(HWND)
{
    showFocus(BN_SETFOCUS);
    return 0;
}

LRESULT Button::onKillFocus(HWND)
{
    // The key-up will go to the window that has the focus next, so the press is dropped here
    // without a click; otherwise the button would stay down.
    if (spaceDown_) {
        spaceDown_ = false;
        setPushed(false);
    }
    showFocus(BN_KILLFOCUS);
    return 0;
}

void Button::showFocus(WORD notification)
{
    if (isOwnerDraw())
        drawItem(nullptr, ODA_FOCUS);
    else
        invalidate();
    if (style() & BS_NOTIFY)
        notify(notification);
}

LRESULT Button::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // A group box lies around other controls, so it passes the hit test on to the windows beneath
    // it instead of catching their clicks.
    case WM_NCHITTEST: return type() == BS_GROUPBOX ? HTTRANSPARENT : byDefault();
    case WM_CAPTURECHANGED:
        // The capture was taken away in the middle of a press: the button comes up and no click
        // follows.
        if (mouseDown_) {
            mouseDown_ = false;
            setPushed(false);
        }
        return 0;
    case BM_CLICK:
        if (!enabled())
            return 0;
        // Clicks by way of the normal press and release, so checks, groups and notifications
        // behave as with the mouse. The lParam of 0 is the point (0,0), which lies inside any
        // client area that is not empty.
        SendMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(hwnd(), WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETCHECK: return isCheck() || isRadio() ? static_cast<LRESULT>(check_) : 0;
    case BM_SETCHECK: setCheck(wParam); return 0;
    case BM_GETSTATE:
        // The check value takes the two low bits, with BST_PUSHED (4) and BST_FOCUS (8) above it:
        // a checked, pushed button with the focus returns 1 + 4 + 8 = 13.
        return static_cast<LRESULT>(check_ | (pushed_ ? BST_PUSHED : 0) |
                                    (focused() ? BST_FOCUS : 0));
    case BM_SETSTATE: setPushed(wParam != 0); return 0;
    case BM_SETSTYLE: setButtonStyle(static_cast<DWORD>(wParam) & 0xFFFF, LOWORD(lParam) != 0); return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(image_);
    case BM_SETIMAGE: {
        HANDLE old = image_;
        image_ = reinterpret_cast<HANDLE>(lParam);
        invalidate(true);
        return reinterpret_cast<LRESULT>(old);
    }
    default: return byDefault();
    }
}

void Button::setButtonStyle(DWORD wanted, bool redraw)
{
    // An owner-drawn button stays one when the dialog manager moves the default look.
    if (isOwnerDraw())
        wanted = (wanted & ~BS_TYPEMASK) | BS_OWNERDRAW;
    // The low word holds the BS_ bits and the high word the WS_ bits, which must survive:
    // 0x50010000 with a wanted style of 1 becomes 0x50010001.
    DWORD s = (style() & ~0xFFFFu) | wanted;
    SetWindowLongA(hwnd(), GWL_STYLE, static_cast<LONG>(s));
    // Redrawn with the next paint, not at once: the dialog manager moves the default look while
    // a dialog is shown, before the dialog has erased its background, which would cover a button
    // already painted and validated.
    if (redraw)
        invalidate(true);
}

void Button::setPushed(bool pushed)
{
    // Leaving early avoids a redraw for each mouse move, and a repeated ODA_SELECT to the owner.
    if (pushed == pushed_)
        return;
    pushed_ = pushed;
    if (isOwnerDraw())
        drawItem(nullptr, ODA_SELECT);
    else
        redrawNow();
}

void Button::setCheck(WPARAM check)
{
    if (!isCheck() && !isRadio())
        return;
    if (check == BST_INDETERMINATE && type() != BS_3STATE && type() != BS_AUTO3STATE)
        check = BST_CHECKED;
    check &= 3;
    if (isRadio()) {
        // The checked radio button of a group is the one Tab reaches.
        DWORD s = style();
        // Done even when the check value stays the same, so setting a check again still puts the
        // tab stop right.
        SetWindowLongA(hwnd(), GWL_STYLE,
                       static_cast<LONG>(check ? s | WS_TABSTOP : s & ~WS_TABSTOP));
    }
    // A new value is drawn at once, before click goes on to notify the parent.
    if (check != check_) {
        check_ = check;
        redrawNow();
    }
}

// The automatic kinds change their own check before telling the parent.
void Button::click()
{
    switch (type()) {
    case BS_AUTOCHECKBOX: setCheck(check_ ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate, unchecked.
    case BS_AUTO3STATE: setCheck((check_ + 1) % 3); break;
    case BS_AUTORADIOBUTTON: checkInGroup(); break;
    default: break;
    }
    // Sent after the change, so a parent that asks BM_GETCHECK in its handler gets the new value.
    // The kinds that are not automatic leave the change to the parent.
    notify(BN_CLICKED);
}

// Checks this radio button and unchecks the automatic radio buttons of its group: the siblings
// from the previous WS_GROUP window up to the next one.
void Button::checkInGroup()
{
    HWND p = parent();
    if (!p) {
        setCheck(BST_CHECKED);
        return;
    }
    HWND first = hwnd();
    // Walks back to the start of the group, or to the first sibling if none has WS_GROUP. A button
    // that has WS_GROUP itself is its own start.
    while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The first window is exempt because it normally carries WS_GROUP itself. With A (group),
        // B, C and D (group), a click on C goes back to A, then visits A, B and C and stops at D.
        if (w != first && (GetWindowLongA(w, GWL_STYLE) & WS_GROUP))
            break;
        if (w == hwnd())
            continue;
        // The class is compared first because the low style bits mean something else in other
        // window classes.
        if (className(w) == WC_BUTTONA &&
            (GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    // Comes after the others are cleared, so two buttons of the group are not checked at the same
    // time. The cleared ones also lost their WS_TABSTOP in setCheck.
    setCheck(BST_CHECKED);
}

void Button::drawItem(HDC hdc, UINT action)
{
    HWND p = parent();
    if (!p)
        return;
    // State changes arrive without a device context, so one is borrowed for the call and released
    // below; the one passed in by paint stays with its owner.
    HDC own = hdc ? nullptr : GetDC(hwnd());
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(id());
    item.itemAction = action;
    item.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused() ? ODS_FOCUS : 0) |
                     (enabled() ? 0 : ODS_DISABLED);
    item.hwndItem = hwnd();
    item.hDC = hdc ? hdc : own;
    item.rcItem = client();
    HBRUSH brush = parentBrush(item.hDC, WM_CTLCOLORBTN);
    // Just a full draw starts from a clean background; on a focus or select change the owner draws
    // over what is there.
    if (action == ODA_DRAWENTIRE && brush)
        FillRect(item.hDC, &item.rcItem, brush);
    SendMessageA(p, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    if (own)
        ReleaseDC(hwnd(), own);
}

void Button::paint(HDC hdc)
{
    if (isOwnerDraw()) {
        drawItem(hdc, ODA_DRAWENTIRE);
        return;
    }
    RECT r = client();
    HGDIOBJ oldFont = SelectObject(hdc, font());
    // A check box or radio button with BS_PUSHLIKE looks like a push button and stays down while
    // it is checked.
    bool pushLike = (style() & BS_PUSHLIKE) && (isCheck() || isRadio());
    if (isPush() || pushLike) {
        HBRUSH brush = parentBrush(hdc, WM_CTLCOLORBTN);
        FillRect(hdc, &r, brush);
        paintPush(hdc, r, pushed_ || (pushLike && check_ == BST_CHECKED));
    } else {
        HBRUSH brush = parentBrush(hdc, WM_CTLCOLORSTATIC);
        FillRect(hdc, &r, brush);
        if (type() == BS_GROUPBOX)
            drawGroupFrame(hdc, r, text(), enabled());
        else
            paintCheckOrRadio(hdc, r);
    }
    // The font is taken out again because the device context belongs to the caller.
    SelectObject(hdc, oldFont);
}

void Button::paintPush(HDC hdc, const RECT& r, bool pushed)
{
    RECT face = drawPushButtonFace(hdc, r, pushed, type() == BS_DEFPUSHBUTTON);
    RECT content = focusRectOf(face);
    UINT horizontal = DT_CENTER;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so both bits are compared; testing BS_LEFT alone
    // would also match centred text.
    if ((style() & BS_CENTER) == BS_LEFT)
        horizontal = DT_LEFT;
    else if ((style() & BS_CENTER) == BS_RIGHT)
        horizontal = DT_RIGHT;
    // The label moves with the pressed face, and the focus rectangle drawn from the same rectangle
    // moves along.
    if (pushed)
        OffsetRect(&content, 1, 1);
    paintContent(hdc, content, horizontal, pushed);
    if (focused())
        DrawFocusRect(hdc, &content);
}

void Button::paintCheckOrRadio(HDC hdc, const RECT& r)
{
    bool leftText = style() & BS_LEFTTEXT;
    // Centres the mark by default: a mark of 13 pixels in a height of 20 starts at (0 + 20 - 13) /
    // 2 = 3.
    int top = (r.top + r.bottom - kCheckMarkSize) / 2;
    if ((style() & BS_VCENTER) == BS_TOP)
        top = r.top + 1;
    else if ((style() & BS_VCENTER) == BS_BOTTOM)
        top = r.bottom - kCheckMarkSize - 1;
    int left = leftText ? r.right - kCheckMarkSize : r.left;
    RECT box{left, top, left + kCheckMarkSize, top + kCheckMarkSize};
    if (isRadio())
        drawRadioMark(hdc, box, check_ == BST_CHECKED, pushed_, enabled());
    else
        drawCheckMarkBox(hdc, box, static_cast<int>(check_), pushed_, enabled());
    RECT label = r;
    if (leftText)
        label.right = box.left - 4;
    else
        label.left = box.right + 4;
    // Without an alignment style the text is left-aligned here, while paintPush centres it.
    UINT horizontal = (style() & BS_CENTER) == BS_RIGHT ? DT_RIGHT
                      : (style() & BS_CENTER) == BS_CENTER ? DT_CENTER : DT_LEFT;
    paintContent(hdc, label, horizontal, false);
    if (focused()) {
        // The focus rectangle surrounds the text only.
        std::string t = text();
        RECT measured = label;
        UINT lines = (style() & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
        DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &measured, lines | DT_CALCRECT);
        int height = rectHeight(measured);
        RECT focus{label.left - 1, (label.top + label.bottom - height) / 2 - 1,
                   std::min(label.right, measured.right) + 1,
                   (label.top + label.bottom + height) / 2 + 1};
        DrawFocusRect(hdc, &focus);
    }
}

// The label (text, bitmap or icon) inside a rectangle: centred vertically unless BS_TOP or
// BS_BOTTOM say otherwise, wrapped with BS_MULTILINE.
void Button::paintContent(HDC hdc, RECT r, UINT horizontal, bool)
{
    // Without an image the code falls through to the text, even if the style asks for a bitmap or
    // icon.
    if ((style() & BS_BITMAP) && image_) {
        SIZE size = bitmapSize(image_);
        drawBitmap(hdc, image_, (r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2);
        return;
    }
    if ((style() & BS_ICON) && image_) {
        int size = GetSystemMetrics(SM_CXICON);
        DrawIcon(hdc, (r.left + r.right - size) / 2, (r.top + r.bottom - size) / 2,
                 static_cast<HICON>(image_));
        return;
    }
    std::string t = text();
    UINT format = horizontal;
    if (style() & BS_MULTILINE) {
        RECT measured = r;
        // DrawText aligns vertically for single lines alone, so wrapped text is measured first and
        // the top edge moved by hand. In a rectangle from 0 to 40, text 26 high starts at 14 for
        // BS_BOTTOM and at 7 when centred.
        DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &measured,
                  DT_WORDBREAK | DT_CALCRECT);
        int height = rectHeight(measured);
        DWORD vertical = style() & BS_VCENTER;
        if (vertical == BS_BOTTOM)
            r.top = r.bottom - height;
        else if (vertical != BS_TOP)
            r.top = (r.top + r.bottom - height) / 2;
        format |= DT_WORDBREAK;
    } else {
        DWORD vertical = style() & BS_VCENTER;
        format |= DT_SINGLELINE |
                  (vertical == BS_TOP ? DT_TOP : vertical == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER);
    }
    drawLabel(hdc, t, r, format, enabled(), GetSysColor(COLOR_BTNTEXT));
}

}  // namespace

void registerButtonClass()
{
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and onMouse could not send
    // BN_DOUBLECLICKED.
    registerControlClass<Button>(WC_BUTTONA, CS_DBLCLKS);
}

}  // namespace platform::gui
