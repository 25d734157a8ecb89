// The "ComboBox" class: a selection field (CBS_DROPDOWNLIST) or an edit (CBS_DROPDOWN) with a
// drop-down arrow, and a list box that drops down below it in a popup window. The window height
// given at creation (or set later) is the height of the dropped list; the control itself keeps
// the height of its field. A simple combo box (CBS_SIMPLE) is an edit over a list that is always
// open, both inside the control's whole height; typing selects the first item the text begins. The CB_ messages work on the list (sorted with CBS_SORT); the parent
// hears CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK or CBN_SELENDCANCEL, CBN_CLOSEUP,
// CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_SETFOCUS and CBN_KILLFOCUS.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/Control.h"
#include "platform/gui/internal/ControlSupport.h"

namespace platform::gui {

namespace {

// Combines a field, an optional edit and a list box into one control, with the list box as the
// keeper of the items and the selection. CB_ messages are translated into LB_ messages in
// listMessage; user input arrives through onKey, onChar, onMouse or, from the two inner windows,
// onCommand. Changes of selection made here mostly pass through select and showSelection, which
// bring the field in line with the list. drop and closeUp open and close the popup and send their
// notifications in a fixed order. The focus moves between box and edit, and focused_ makes the
// pair look like one window to the parent.
constexpr int kEditId = 1001;
// Given to the list of a simple combo box alone. onCommand tells the inner windows apart by their
// handles, not by these ids.
constexpr int kListId = 1000;

// Holds no item data of its own: texts, item data and the current index are asked from list_ when
// needed, so there is no second copy to keep in step.
class ComboBox : public Control {
public:
    // create.cy is saved here, before onCreate shrinks the window to its field and the requested
    // height is lost.
    ComboBox(HWND hwnd, const CREATESTRUCTA& create)
        : Control(hwnd), droppedHeight_(create.cy)
    {
        // The scroll bar styles belong to the dropped list, not to the field.
        SetWindowLongA(hwnd, GWL_STYLE,
                       static_cast<LONG>(static_cast<DWORD>(create.style) & ~(WS_VSCROLL | WS_HSCROLL)));
    }

protected:
    LRESULT onCreate(const CREATESTRUCTA&) override;
    void onPaint(HDC hdc, const PAINTSTRUCT&) override { paint(hdc); }
    LRESULT onSize(int, int) override;
    void onFontChanged() override;
    LRESULT onGetDlgCode() override;
    void onEnable(bool enable) override;
    LRESULT onSetFocus(HWND) override;
    LRESULT onKillFocus(HWND gaining) override;
    LRESULT onMouse(UINT message, WPARAM keys, LPARAM lParam) override;
    LRESULT onCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT onKey(UINT message, WPARAM key) override;
    LRESULT onChar(WPARAM c) override;
    LRESULT onSetText(const char*) override;
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT listMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // The kind is a number in the two low bits: CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3.
    // Testing for one bit would confuse 3 with the other two.
    bool editable() const { return (style() & 3) != CBS_DROPDOWNLIST; }
    bool simple() const { return (style() & 3) == CBS_SIMPLE; }
    void placeSimpleParts();
    int fieldHeight() const;
    RECT arrowRect() const;
    LRESULT toList(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return SendMessageA(list_, message, wParam, lParam);
    }
    std::string itemText(int index) const;
    void showSelection();
    void selectTyped();
    void drop(bool down);
    void closeUp(bool ok);
    void select(int index, bool byUser);
    void paint(HDC hdc);

    HWND list_ = nullptr;
    // Stays null for CBS_DROPDOWNLIST, and much of the code tests it to ask whether the field can
    // be typed in.
    HWND edit_ = nullptr;
    // Counts from the top of the field, so drop takes the field's height off to get the room for
    // the rows.
    int droppedHeight_;
    // Stays false for a simple combo box, whose list is always open; closeUp then does nothing.
    bool dropped_ = false;
    bool focused_ = false;  // CBN_SETFOCUS sent, CBN_KILLFOCUS not yet
    // The index to return to when the list is cancelled, -1 for none; set each time the list
    // opens.
    int selectionWhenDropped_ = -1;
};

// The 8 pixels hold the border and margins: a font 13 high gives a field of 21, and the edit,
// placed at 3 and 6 less in height, gets 15.
int ComboBox::fieldHeight() const { return fontHeight(font()) + 8; }

RECT ComboBox::arrowRect() const
{
    RECT c = client();
    // No arrow: an empty rectangle at the right edge, which no click can hit.
    if (simple())
        return {c.right, c.top, c.right, c.top};
    int width = GetSystemMetrics(SM_CXVSCROLL);
    // Keeps clear of the 2-pixel sunken edge. In a client area of 100 by 21 with a scroll bar
    // width of 17 the arrow spans 81 to 98, and an edit of width 81 - 4 = 77 starting at 3 ends at
    // 80, just before it.
    return {c.right - 2 - width, c.top + 2, c.right - 2, c.bottom - 2};
}

std::string ComboBox::itemText(int index) const
{
    LRESULT length = toList(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // The list answers LB_ERR, a negative number, for an index it does not have; the caller gets
    // an empty text.
    if (length < 0)
        return {};
    // LB_GETTEXT also writes a terminating null, so there is one byte more for it, cut off again
    // afterwards.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    toList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The field shows the selected item (an editable combo puts it into its edit).
void ComboBox::showSelection()
{
    int selected = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
    if (edit_) {
        std::string text = selected >= 0 ? itemText(selected) : std::string();
        SetWindowTextA(edit_, text.c_str());
        // Selects the whole text, so that typing replaces it.
        SendMessageA(edit_, EM_SETSEL, 0, -1);
    }
    invalidate();
}

// The open list follows the edit: the first item the typed text begins is selected and shown,
// the text itself stays as typed.
void ComboBox::selectTyped()
{
    std::string typed = windowText(edit_);
    // Searching from -1 starts at the first item. Empty text is handled apart because it would
    // count as the beginning of any item; -1 clears the selection instead.
    int found = typed.empty() ? -1
                              : static_cast<int>(toList(LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                        reinterpret_cast<LPARAM>(typed.c_str())));
    toList(LB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// byUser decides whether the parent hears CBN_SELCHANGE: true for keys and typed characters, false
// for CB_SELECTSTRING, a text set by the program and a cancelled list.
void ComboBox::select(int index, bool byUser)
{
    toList(LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    showSelection();
    if (byUser)
        notify(CBN_SELCHANGE);
}

void ComboBox::drop(bool down)
{
    if (down == dropped_ || simple())
        return;
    // Closing by F4, by the arrow or by CB_SHOWDROPDOWN accepts the current item; just a
    // closeUp(false) restores the old one.
    if (!down) {
        closeUp(true);
        return;
    }
    // Sent before the rows are counted, because a parent may fill the list in its handler.
    notify(CBN_DROPDOWN);
    RECT w;
    GetWindowRect(hwnd(), &w);
    // Whole rows, no more than there are items: no row is cut off at the bottom and no empty
    // band is left below the last one.
    int row = std::max(1, static_cast<int>(toList(LB_GETITEMHEIGHT, 0, 0)));
    // With a dropped height of 120, a field of 21 and rows of 13, (120 - 21 - 2) / 13 gives 7
    // rows. With 3 items that becomes 3 rows and a height of 3 * 13 + 2 = 41, the 2 being the
    // list's border. An empty list still shows one row.
    int rows = std::max(1, (droppedHeight_ - fieldHeight() - 2) / row);
    if (int count = static_cast<int>(toList(LB_GETCOUNT, 0, 0)); count > 0)
        rows = std::min(rows, count);
    int height = rows * row + 2;
    SetWindowPos(list_, HWND_TOPMOST, w.left, w.bottom, rectWidth(w), height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    selectionWhenDropped_ = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
    dropped_ = true;
    invalidate();
}

void ComboBox::closeUp(bool ok)
{
    if (!dropped_)
        return;
    // Cleared before the notifications, so that a handler that moves the focus or closes the list
    // again returns at the test above instead of sending them twice.
    dropped_ = false;
    if (!ok && static_cast<int>(toList(LB_GETCURSEL, 0, 0)) != selectionWhenDropped_)
        select(selectionWhenDropped_, false);
    // The parent hears the outcome while the list is still visible, and CBN_CLOSEUP once it is
    // hidden.
    notify(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    ShowWindow(list_, SW_HIDE);
    notify(CBN_CLOSEUP);
    invalidate();
}

LRESULT ComboBox::onCreate(const CREATESTRUCTA&)
{
    DWORD listStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                      ((style() & CBS_SORT) ? LBS_SORT : 0) |
                      ((style() & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0);
    DWORD listExStyle = 0;
    if (simple()) {
        listStyle |= WS_CHILD | WS_VISIBLE;
    } else {
        listStyle |= WS_POPUP;
        // The popup must not become the active window when shown, or the focus would leave the
        // field and close the list again.
        listExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    }
    // Only a child has an id in place of a menu: a popup given one would show a menu bar.
    const auto listId = static_cast<std::uintptr_t>(simple() ? kListId : 0);
    list_ = CreateWindowExA(listExStyle, WC_LISTBOXA, "", listStyle, 0, 0, 10, 10, hwnd(),
                            reinterpret_cast<HMENU>(listId), nullptr, nullptr);
    // onCommand depends on the list's notifications coming to this control.
    if (Control* c = controlOf(list_))
        c->setNotifyWindow(hwnd());
    if (editable()) {
        RECT c = client();
        RECT arrow = arrowRect();
        edit_ = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                                arrow.left - 4, rectHeight(c) - 6, hwnd(),
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kEditId)),
                                nullptr, nullptr);
    }
    // The dropping kinds shrink to the field here. The height passed is exactly fieldHeight(), so
    // WM_WINDOWPOSCHANGING does not mistake it for a new dropped height.
    if (simple())
        placeSimpleParts();
    else
        SetWindowPos(hwnd(), nullptr, 0, 0, rectWidth(client()), fieldHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// The edit in a sunken field of the font's height at the top, the open list below it.
void ComboBox::placeSimpleParts()
{
    RECT c = client();
    // Limits the field to the control's height. In a client area of 100 by 120 with a field of 21,
    // the edit gets 94 by 15 at (3,3) and the list 100 by 99 below it; the lower bounds of 0 keep
    // a tiny control from giving negative sizes.
    int field = std::min(fieldHeight(), static_cast<int>(rectHeight(c)));
    if (edit_)
        MoveWindow(edit_, 3, 3, std::max(0, static_cast<int>(rectWidth(c)) - 6), std::max(0, field - 6), TRUE);
    MoveWindow(list_, 0, field, rectWidth(c), std::max(0, static_cast<int>(rectHeight(c)) - field), TRUE);
}

LRESULT ComboBox::onSize(int, int)
{
    if (simple()) {
        placeSimpleParts();
    } else if (edit_) {
        RECT c = client();
        RECT arrow = arrowRect();
        MoveWindow(edit_, 3, 3, arrow.left - 4, rectHeight(c) - 6, TRUE);
    }
    return 0;
}

void ComboBox::onFontChanged()
{
    // The field and the list take the font too, and the field its height.
    if (edit_)
        SendMessageA(edit_, WM_SETFONT, current().wParam, current().lParam);
    // The font message being handled is passed on with its own parameters, so the redraw flag goes
    // along with the font.
    SendMessageA(list_, WM_SETFONT, current().wParam, current().lParam);
    if (simple())
        placeSimpleParts();
    else
        SetWindowPos(hwnd(), nullptr, 0, 0, rectWidth(client()), fieldHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT ComboBox::onGetDlgCode()
{
    // Asks the dialog manager to leave the arrow keys to the control, which changes the selection
    // with them; otherwise they would move the focus to a neighbour.
    return DLGC_WANTARROWS | (editable() ? DLGC_WANTCHARS | DLGC_HASSETSEL : DLGC_WANTCHARS);
}

void ComboBox::onEnable(bool enable)
{
    if (edit_)
        EnableWindow(edit_, enable);
    invalidate();
}

LRESULT ComboBox::onSetFocus(HWND)
{
    if (edit_) {
        // SetFocus causes nested messages before it returns: this box gets a kill-focus naming
        // edit_, which onKillFocus ignores, and EN_SETFOCUS may already set focused_ and notify.
        // The test below then keeps CBN_SETFOCUS from going out twice.
        SetFocus(edit_);
        SendMessageA(edit_, EM_SETSEL, 0, -1);
    }
    invalidate();
    if (!focused_) {
        focused_ = true;
        notify(CBN_SETFOCUS);
    }
    return 0;
}

LRESULT ComboBox::onKillFocus(HWND gaining)
{
    if (gaining == edit_)
        return 0;
    // An open list is cancelled first, so the parent hears CBN_SELENDCANCEL and CBN_CLOSEUP before
    // CBN_KILLFOCUS.
    closeUp(false);
    invalidate();
    focused_ = false;
    notify(CBN_KILLFOCUS);
    return 0;
}

LRESULT ComboBox::onMouse(UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK)
        return byDefault();
    // Without an edit a click anywhere in the field opens or closes the list; with one, just the
    // arrow does. A double click counts as another press, so two quick clicks open and close it.
    if (RECT arrow = arrowRect();
        !edit_ || PtInRect(&arrow, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        if (!edit_)
            SetFocus(hwnd());
        drop(!dropped_);
    }
    return 0;
}

LRESULT ComboBox::onCommand(WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(lParam) == list_ && HIWORD(wParam) == LBN_SELCHANGE) {
        // A click in the dropped list chooses the item.
        showSelection();
        // The field is already up to date when the parent hears this, and CBN_SELENDOK and
        // CBN_CLOSEUP follow if the list closes.
        notify(CBN_SELCHANGE);
        // A choice made with the mouse closes the list; a change from the keyboard leaves it open
        // for further moves.
        if (GetKeyState(VK_LBUTTON) < 0 || GetCapture() == list_)
            closeUp(true);
        return 0;
    }
    if (reinterpret_cast<HWND>(lParam) == edit_) {
        if (HIWORD(wParam) == EN_UPDATE) {
            notify(CBN_EDITUPDATE);
        } else if (HIWORD(wParam) == EN_CHANGE) {
            // Done before the notification, so a parent that asks for the selection in its handler
            // gets the item matching the new text.
            if (simple())
                selectTyped();
            notify(CBN_EDITCHANGE);
        }
        else if (HIWORD(wParam) == EN_SETFOCUS && !focused_) {
            // A click straight into the edit field gives the box the focus too.
            focused_ = true;
            notify(CBN_SETFOCUS);
        } else if (HIWORD(wParam) == EN_KILLFOCUS && GetFocus() != hwnd()) {
            // Reached when the focus really leaves the pair: if it goes to the box itself,
            // onSetFocus hands it back to the edit.
            closeUp(false);
            focused_ = false;
            notify(CBN_KILLFOCUS);
        }
    }
    return 0;
}

LRESULT ComboBox::onKey(UINT message, WPARAM wParam)
{
    if (message != WM_KEYDOWN)
        return byDefault();
    int selected = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
    int total = static_cast<int>(toList(LB_GETCOUNT, 0, 0));
    switch (wParam) {
    case VK_F4: drop(!dropped_); return 0;
    case VK_RETURN: closeUp(true); return 0;
    case VK_ESCAPE: closeUp(false); return 0;
    case VK_UP:
    case VK_DOWN: {
        if (wParam == VK_DOWN && GetKeyState(VK_MENU) < 0) {
            drop(!dropped_);
            return 0;
        }
        int next = std::clamp(selected + (wParam == VK_DOWN ? 1 : -1), 0, total - 1);
        // Nothing is sent at the ends: with 3 items and item 2 selected, Down clamps 3 back to 2.
        // With nothing selected (-1), Down chooses item 0.
        if (total > 0 && next != selected)
            select(next, true);
        return 0;
    }
    default: return 0;
    }
}

LRESULT ComboBox::onChar(WPARAM wParam)
{
    // The cast keeps characters above 0x7F positive, so accented letters pass and control
    // characters do not.
    if (!edit_ && static_cast<unsigned char>(wParam) >= 0x20) {
        char prefix[2] = {static_cast<char>(wParam), 0};
        int selected = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
        // The search starts after the selected item and wraps round, so repeating a letter steps
        // through its items: with Blue, Brown and Red, and Blue selected, B goes to Brown and B
        // again to Blue.
        int found = static_cast<int>(toList(LB_FINDSTRING, static_cast<WPARAM>(selected),
                                            reinterpret_cast<LPARAM>(prefix)));
        if (found >= 0 && found != selected)
            select(found, true);
    }
    return 0;
}

LRESULT ComboBox::onSetText(const char*)
{
    if (edit_)
        return SendMessageA(edit_, WM_SETTEXT, current().wParam, current().lParam);
    // Without an edit the text can just be that of an existing item, matched whole; anything else
    // leaves the selection alone and returns CB_ERR.
    int found = static_cast<int>(toList(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), current().lParam));
    if (found < 0)
        return CB_ERR;
    select(found, false);
    return TRUE;
}

LRESULT ComboBox::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_WINDOWPOSCHANGING: {
        // A height other than the field's is the height of the dropped list.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // With SWP_NOSIZE the cy field means nothing and is ignored. Resizing to a height of 200
        // with a field of 21 stores 200 and lets the window have 21.
        if (pos && !simple() && !(pos->flags & SWP_NOSIZE) && pos->cy != fieldHeight()) {
            droppedHeight_ = pos->cy;
            pos->cy = fieldHeight();
        }
        return byDefault();
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (edit_)
            return SendMessageA(edit_, message, wParam, lParam);
        int selected = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
        std::string text = selected >= 0 ? itemText(selected) : std::string();
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        if (!lParam || wParam == 0)
            return 0;
        // wParam counts the terminating null, so one character less fits: Green into a buffer of 4
        // copies Gre and returns 3.
        size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        text.copy(reinterpret_cast<char*>(lParam), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_DESTROY:
        // A popup list is owned by this window and not its child, so it is destroyed explicitly;
        // the edit is a child and goes with its parent.
        if (list_)
            DestroyWindow(list_);
        list_ = nullptr;
        return 0;
    default: return listMessage(message, wParam, lParam);
    }
}

// The messages of the list, most of them passed to the list box.
LRESULT ComboBox::listMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING: return toList(LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return toList(LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = toList(LB_DELETESTRING, wParam, 0);
        // The deleted item may be the one shown in the field.
        invalidate();
        return r;
    }
    case CB_RESETCONTENT:
        toList(LB_RESETCONTENT, 0, 0);
        if (edit_)
            SetWindowTextA(edit_, "");
        invalidate();
        return CB_OKAY;
    case CB_GETCOUNT: return toList(LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return toList(LB_GETCURSEL, 0, 0);
    // A selection set by the program updates the field but sends no CBN_SELCHANGE.
    case CB_SETCURSEL: {
        LRESULT r = toList(LB_SETCURSEL, wParam, 0);
        showSelection();
        return r;
    }
    case CB_GETLBTEXT: return toList(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return toList(LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING: return toList(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return toList(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT found = toList(LB_FINDSTRING, wParam, lParam);
        if (found >= 0)
            select(static_cast<int>(found), false);
        return found;
    }
    case CB_GETITEMDATA: return toList(LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return toList(LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMHEIGHT:
        // Index -1 asks for the selection field; any other index gets the height of the list's
        // first row, as the rows are taken to be equal.
        return static_cast<int>(wParam) == -1 ? fieldHeight() : toList(LB_GETITEMHEIGHT, 0, 0);
    case CB_SETITEMHEIGHT: return toList(LB_SETITEMHEIGHT, 0, lParam);
    case CB_SHOWDROPDOWN: drop(wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return dropped_;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT w;
        GetWindowRect(hwnd(), &w);
        // Reports the room reserved for field and list together, at least the field itself, and
        // not the shorter height drop may choose for a few items.
        if (!simple())
            w.bottom = w.top + std::max(droppedHeight_, fieldHeight());
        *reinterpret_cast<RECT*>(lParam) = w;
        return TRUE;
    }
    case CB_SETEDITSEL:
        if (!edit_)
            return CB_ERR;
        // The signed casts keep -1 intact: an lParam of 0xFFFF0000 gives start 0 and end -1, which
        // selects everything.
        SendMessageA(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                     static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    case CB_GETEDITSEL:
        return edit_ ? SendMessageA(edit_, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_LIMITTEXT:
        return edit_ ? SendMessageA(edit_, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    default: return byDefault();
    }
}

void ComboBox::paint(HDC hdc)
{
    RECT c = client();
    if (simple()) {
        // The list paints itself; the field's sunken edge goes round the edit.
        RECT field{c.left, c.top, c.right, c.top + std::min(fieldHeight(), static_cast<int>(rectHeight(c)))};
        DrawEdge(hdc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(hdc, &field, parentBrush(hdc, WM_CTLCOLOREDIT));
        return;
    }
    DrawEdge(hdc, &c, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    HBRUSH brush = parentBrush(hdc, edit_ ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
    FillRect(hdc, &c, brush);
    RECT arrow = arrowRect();
    DrawFrameControl(hdc, &arrow, DFC_SCROLL,
                     DFCS_SCROLLDOWN | (dropped_ ? DFCS_PUSHED : 0) | (enabled() ? 0 : DFCS_INACTIVE));
    // The edit draws its own text, so the rest is for CBS_DROPDOWNLIST.
    if (edit_)
        return;
    RECT field{c.left + 1, c.top + 1, arrow.left - 1, c.bottom - 1};
    // While the list is open it shows the highlighted item, so the field is drawn plain.
    bool focus = focused() && !dropped_;
    if (focus)
        fillSysColor(hdc, field, COLOR_HIGHLIGHT);
    int selected = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
    HGDIOBJ old = SelectObject(hdc, font());
    if (selected >= 0) {
        RECT text = field;
        text.left += 2;
        // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next
        // letter.
        drawLabel(hdc, itemText(selected), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled(),
                  GetSysColor(focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
    if (focus)
        DrawFocusRect(hdc, &field);
    SelectObject(hdc, old);
}

}  // namespace

void registerComboBoxClass()
{
    // CS_DBLCLKS makes a fast second press arrive as WM_LBUTTONDBLCLK, which onMouse therefore
    // accepts next to WM_LBUTTONDOWN.
    registerControlClass<ComboBox>(WC_COMBOBOXA, CS_DBLCLKS);
}

}  // namespace platform::gui
