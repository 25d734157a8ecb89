/*
 * Carries out the control members that need more than a single send: they fill the window system's
 * structures, send the message and unpack the reply. Calls also come the other way, when a parent
 * hands owner-draw messages to OnChildNotify and it turns them into virtual calls such as
 * DrawItem. CCheckListBox adds state of its own, a record per line in m_lines. Its WindowProc
 * keeps the records aligned with the list's inserts and deletes, userToggle and SetCheck change
 * them, and drawBox paints from them. The other classes keep no copy of what the control holds.
 */
#include "platform/framework/Controls.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"

// The second argument has to name the direct base, so that a runtime type test can climb from
// CCheckListBox through CListBox and COwnerDrawControl to CWnd.
IMPLEMENT_DYNAMIC(COwnerDrawControl, CWnd)
IMPLEMENT_DYNAMIC(CButton, COwnerDrawControl)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, COwnerDrawControl)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, COwnerDrawControl)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

namespace {

// A control of a window-system class at `rect` in `parent`.
BOOL createControl(CWnd& control, const char* className, const char* text, DWORD style,
                   const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is added here, so callers can leave it out. WS_VISIBLE is not, so a style without
    // it makes a hidden control.
    return control.CreateEx(0, className, text, style | WS_CHILD, rect, parent, id);
}

}  // namespace

// --- Owner draw -------------------------------------------------------------------------------

void COwnerDrawControl::DrawItem(DRAWITEMSTRUCT*) {}
// Leaving the structure untouched keeps the sizes the sender filled in.
void COwnerDrawControl::MeasureItem(MEASUREITEMSTRUCT*) {}
// 0 ranks any two items as equal, so a sorted owner-drawn list without strings needs an override
// to get a real order.
int COwnerDrawControl::CompareItem(COMPAREITEMSTRUCT*) { return 0; }
void COwnerDrawControl::DeleteItem(DELETEITEMSTRUCT*) {}

// TRUE reports the message as handled, with its reply in *result. Messages other than these four
// go on to CWnd.
BOOL COwnerDrawControl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    // Here the reply carries data: the order CompareItem found goes back to the sorting control,
    // where the other cases just answer TRUE.
    case WM_COMPAREITEM:
        *result = CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
}

// --- Standard controls --------------------------------------------------------------------------

BOOL CButton::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_BUTTONA, text, style, rect, parent, id);
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap)
{
    // wParam tells the control how to read the handle, so IMAGE_BITMAP here and IMAGE_ICON in
    // SetIcon must match the type passed. The reply is the image shown before.
    return reinterpret_cast<HBITMAP>(send(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HICON CButton::SetIcon(HICON icon)
{
    return reinterpret_cast<HICON>(send(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_EDITA, "", style, rect, parent, id);
}

// Takes both ends through pointers, because the message's packed reply has just 16 bits for each.
// `end` is the position after the last selected character, so equal values mean a bare caret.
void CEdit::GetSel(int& start, int& end) const
{
    DWORD startPos = 0, endPos = 0;
    send(EM_GETSEL, reinterpret_cast<WPARAM>(&startPos), reinterpret_cast<LPARAM>(&endPos));
    start = static_cast<int>(startPos);
    end = static_cast<int>(endPos);
}

// 0 and -1 select the whole text, and a start of -1 drops the selection. Setting a selection does
// not bring the caret into view, hence the second message unless noScroll is set.
void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    send(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll)
        send(EM_SCROLLCARET);
}

void CEdit::ReplaceSel(const char* text, BOOL canUndo)
{
    send(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

// The control writes no terminating null, so the caller must go by the returned length. A null
// buffer, or one too small for the size word, gives 0, as an empty line does.
int CEdit::GetLine(int line, char* buffer, int size) const
{
    if (!buffer || size < static_cast<int>(sizeof(WORD)))
        return 0;
    // The buffer's first word tells the control its size.
    WORD max = static_cast<WORD>(std::min(size, 0xFFFF));
    // Copied as bytes because a char buffer need not be aligned for a WORD. A size of 80 is stored
    // as 80, one of 100000 as 65535.
    std::memcpy(buffer, &max, sizeof max);
    return static_cast<int>(send(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

// Stops are in dialog units, not pixels. A count of 0 restores the default stops, and 1 repeats
// stops[0] as the distance between stops.
BOOL CEdit::SetTabStops(int count, const int* stops)
{
    return static_cast<BOOL>(send(EM_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(stops)));
}

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_STATICA, text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_LISTBOXA, "", style, rect, parent, id);
}

// Asks for the length, sizes a buffer and then fetches. An index outside the list empties `text`
// rather than leaving its former value there.
void CListBox::GetText(int index, CString& text) const
{
    int length = GetTextLen(index);
    if (length == LB_ERR) {
        text.Empty();
        return;
    }
    // The extra byte takes the terminator the control writes: a 5-character line needs 6 bytes and
    // is then cut back to 5.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    auto got = send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    // The announced length may exceed the real one, so the copied count decides. The clamp turns a
    // negative LB_ERR into an empty text.
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
    text = buffer;
}

// The reply packs the index in its low word and the outside flag in its high word.
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    auto answer = static_cast<DWORD>(send(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
    outside = HIWORD(answer) != 0;
    return LOWORD(answer);
}

// --- Check list box --------------------------------------------------------------------------

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Without an owner-draw style the parent would get no WM_DRAWITEM, and no box would be
    // painted.
    if (!(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
        style |= LBS_OWNERDRAWFIXED;
    if (!CListBox::Create(style, rect, parent, id))
        return FALSE;
    // Gives a created list the same setup as one taken over from a dialog.
    PreSubclassWindow();
    return TRUE;
}

// Starts afresh with an unchecked, enabled record for each line already in the list, so running it
// again forgets earlier checks.
void CCheckListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    // GetCount can answer LB_ERR, which is negative. max turns that into no lines instead of a
    // huge size_t.
    m_lines.assign(static_cast<size_t>(std::max(0, GetCount())), Line{});
    // A list made from a dialog template measured its lines before this object saw them.
    if ((GetStyle() & LBS_OWNERDRAWFIXED) && GetItemHeight(0) < kBoxSize + kBoxMargin)
        SetItemHeight(0, kBoxSize + kBoxMargin);
}

// Refuses other styles and keeps the old one. Stored checks are not touched or redrawn, so a 2 set
// under a three-state style stays a 2.
BOOL CCheckListBox::SetCheckStyle(UINT style)
{
    if (style != BS_CHECKBOX && style != BS_AUTOCHECKBOX && style != BS_3STATE && style != BS_AUTO3STATE)
        return FALSE;
    m_checkStyle = style;
    return TRUE;
}

// Finds a line's record for changing, or null outside the list. The pointer is good until m_lines
// next grows or shrinks, so use it before an insert or delete.
CCheckListBox::Line* CCheckListBox::line(int index)
{
    int count = GetCount();
    if (index < 0 || index >= count)
        return nullptr;
    // Lines added in a way this object did not see (a directory listing) start unchecked.
    if (m_lines.size() < static_cast<size_t>(count))
        m_lines.resize(static_cast<size_t>(count));
    return &m_lines[static_cast<size_t>(index)];
}

// A const call cannot grow m_lines, so a line without a record answers one shared default, equal
// to what the other overload would create.
const CCheckListBox::Line* CCheckListBox::line(int index) const
{
    static const Line unseen;
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<size_t>(index) < m_lines.size() ? &m_lines[static_cast<size_t>(index)] : &unseen;
}

// Stores and redraws on a real change, and ignores an index outside the list. It sends no
// CLBN_CHKCHANGE, so a handler of that notification may call it without being called again.
void CCheckListBox::SetCheck(int index, int check)
{
    if (Line* l = line(index); l && l->check != check) {
        l->check = check;
        invalidateLine(index);
    }
}

int CCheckListBox::GetCheck(int index) const
{
    const Line* l = line(index);
    return l ? l->check : LB_ERR;
}

void CCheckListBox::Enable(int index, BOOL enabled)
{
    // Comparing with FALSE first reduces a BOOL such as 5 to true, so enabling an enabled line
    // causes no redraw.
    if (Line* l = line(index); l && l->enabled != (enabled != FALSE)) {
        l->enabled = enabled != FALSE;
        invalidateLine(index);
    }
}

BOOL CCheckListBox::IsEnabled(int index) const
{
    const Line* l = line(index);
    return l && l->enabled;
}

void CCheckListBox::invalidateLine(int index)
{
    RECT r;
    // FALSE skips erasing the background: the default DrawItem fills its own rectangle and drawBox
    // fills the strip, so erasing first would just flicker.
    if (GetItemRect(index, &r) != LB_ERR)
        ::InvalidateRect(m_hWnd, &r, FALSE);
}

void CCheckListBox::userToggle(int index)
{
    Line* l = line(index);
    if (!l || !l->enabled || (m_checkStyle != BS_AUTOCHECKBOX && m_checkStyle != BS_AUTO3STATE))
        return;
    // Three states run 0, 1, 2 and back, as (2 + 1) % 3 is 0; two states swap 0 and 1. The check
    // is stored before the parent is told, so GetCheck in its handler answers the new value.
    SetCheck(index, m_checkStyle == BS_AUTO3STATE ? (l->check + 1) % 3 : (l->check ? 0 : 1));
    ::SendMessageA(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

// Watching the messages themselves catches changes made by AddString and by a raw SendMessage
// alike. Inserts and deletes go to the control first, because its reply tells whether and where
// they took effect.
LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // A sorted list picks the place itself, so the record goes in at the index answered. A
        // line landing at 1 moves the old records from 1 on up by one, and checks stay with their
        // texts.
        LRESULT index = CListBox::WindowProc(message, wParam, lParam);
        // Negative replies are failures and add no record. An index past the end of m_lines is
        // left for line() to fill in.
        if (index >= 0 && static_cast<size_t>(index) <= m_lines.size())
            m_lines.insert(m_lines.begin() + index, Line{});
        return index;
    }
    case LB_DELETESTRING: {
        LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        // wParam is unsigned, so this comparison also rejects a negative index.
        if (result != LB_ERR && wParam < m_lines.size())
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(wParam));
        return result;
    }
    case LB_RESETCONTENT: m_lines.clear(); break;
    // A double click counts as a click, so the second of two quick clicks on a box toggles it too.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        auto hit = static_cast<DWORD>(CListBox::WindowProc(LB_ITEMFROMPOINT, 0, lParam));
        int index = LOWORD(hit);
        const Line* l = HIWORD(hit) ? nullptr : line(index);
        if (!l)
            break;
        // A disabled line uses up the click without selection or toggle, though the list still
        // takes the focus.
        if (!l->enabled) {
            ::SetFocus(m_hWnd);
            return 0;
        }
        // Measured before the base handles the click, since that can scroll the list and move the
        // line.
        RECT r{};
        GetItemRect(index, &r);
        const RECT box = checkBoxRect(r);
        // Mouse coordinates are signed 16-bit values: without the cast to short, -3 would read as
        // 65533.
        int x = static_cast<short>(LOWORD(lParam));
        int y = static_cast<short>(HIWORD(lParam));
        LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        // In a line starting at 0 the default box covers x from 2 to 14, and the margins widen
        // that to 0 to 16, the whole strip. There a click counts at any height of the line; a box
        // placed elsewhere also needs y within it.
        const bool onBox = x >= box.left - kBoxMargin && x < box.right + kBoxMargin;
        if (onBox && (boxAtLeft(r, box) || (y >= box.top && y < box.bottom)))
            userToggle(index);
        return result;
    }
    case WM_KEYDOWN:
        // In the auto styles the space bar is used up here even if userToggle declines a disabled
        // line. In the other styles the list box gets it.
        if (wParam == VK_SPACE && (m_checkStyle == BS_AUTOCHECKBOX || m_checkStyle == BS_AUTO3STATE)) {
            userToggle(GetCaretIndex());
            return 0;
        }
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

RECT CCheckListBox::checkBoxRect(const RECT& line) const
{
    RECT box;
    box.left = line.left + kBoxMargin;
    box.top = line.top + std::max<LONG>(0, (line.bottom - line.top - kBoxSize) / 2);
    box.right = box.left + kBoxSize;
    box.bottom = box.top + kBoxSize;
    return box;
}

void CCheckListBox::drawBox(const DRAWITEMSTRUCT& item, const RECT& box) const
{
    // DrawItem was not given the strip, so it is filled here. A box elsewhere lies over what
    // DrawItem drew, and a fill would wipe that out.
    if (boxAtLeft(item.rcItem, box)) {
        RECT area = item.rcItem;
        area.right = std::min<LONG>(area.right, area.left + CheckBoxWidth());
        ::FillRect(item.hDC, &area, GetSysColorBrush(COLOR_WINDOW));
    }
    const Line* l = line(static_cast<int>(item.itemID));
    // Checks 1 and 2 both set DFCS_CHECKED, and the three-state flag makes 2 show as
    // indeterminate. Other values draw an empty box.
    UINT state = DFCS_BUTTONCHECK;
    if (l && l->check == 1)
        state |= DFCS_CHECKED;
    else if (l && l->check == 2)
        state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if ((item.itemState & ODS_DISABLED) || (l && !l->enabled))
        state |= DFCS_INACTIVE;
    RECT frame = box;
    ::DrawFrameControl(item.hDC, &frame, DFC_BUTTON, state);
}

void CCheckListBox::DrawItem(DRAWITEMSTRUCT* item)
{
    // DrawFocusRect inverts pixels, so a second call erases the frame. A focus change therefore
    // draws both on gain and on loss, while a full redraw, which has just painted over the frame,
    // draws it if the line has the focus.
    bool focus = (item->itemAction & ODA_FOCUS) ||
                 ((item->itemAction & ODA_DRAWENTIRE) && (item->itemState & ODS_FOCUS));
    // Item id -1 comes from an empty list with the focus, which gets a focus frame and nothing
    // else.
    if (static_cast<int>(item->itemID) >= 0 && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        bool disabled = item->itemState & ODS_DISABLED;
        bool selected = (item->itemState & ODS_SELECTED) && !disabled;
        ::FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        // Without LBS_HASSTRINGS the items hold program values, so there is no string to fetch.
        if (GetStyle() & LBS_HASSTRINGS) {
            CString text;
            GetText(static_cast<int>(item->itemID), text);
            ::SetBkMode(item->hDC, TRANSPARENT);
            ::SetTextColor(item->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT
                                                  : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT r = item->rcItem;
            r.left += 1;
            ::DrawTextA(item->hDC, text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    if (focus)
        ::DrawFocusRect(item->hDC, &item->rcItem);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_MEASUREITEM) {
        COwnerDrawControl::OnChildNotify(message, wParam, lParam, result);
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // A line is at least 13 + 2 = 15 high so that the box fits; a greater height from a
        // MeasureItem override stands.
        m->itemHeight = std::max<UINT>(m->itemHeight, kBoxSize + kBoxMargin);
        return TRUE;
    }
    if (message != WM_DRAWITEM)
        return COwnerDrawControl::OnChildNotify(message, wParam, lParam, result);
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (static_cast<int>(item->itemID) >= 0) {
        // The list box knows nothing of single disabled lines, so the flag is added here for
        // DrawItem and drawBox.
        if (const Line* l = line(static_cast<int>(item->itemID)); l && !l->enabled)
            item->itemState |= ODS_DISABLED;
        const RECT whole = item->rcItem;
        const RECT box = checkBoxRect(whole);
        // A line from 0 to 200 leaves DrawItem 17 to 200. min stops the left edge from passing the
        // right one in a very narrow list.
        if (boxAtLeft(whole, box))
            item->rcItem.left = std::min<LONG>(whole.right, whole.left + CheckBoxWidth());
        DrawItem(item);
        // drawBox measures the strip from rcItem.left, so the full rectangle has to be back first.
        item->rcItem = whole;
        if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
            drawBox(*item, box);
    } else {
        DrawItem(item);
    }
    *result = TRUE;
    return TRUE;
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_COMBOBOXA, "", style, rect, parent, id);
}

// Works as CListBox::GetText does: CB_ERR as the length empties `text`, and the clamped count of
// copied characters sets the final size.
void CComboBox::GetLBText(int index, CString& text) const
{
    int length = GetLBTextLen(index);
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    auto got = send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
    text = buffer;
}

// --- List view ----------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_LISTVIEWA, "", style, rect, parent, id);
}

// A width or subItem of -1 means not given: its mask bit stays clear and the control uses its
// default. To fit a column to its contents, call SetColumnWidth afterwards.
int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem)
{
    LVCOLUMNA c{};
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = format;
    // The text field is non-const because the same structure also serves for reading; an insert
    // does not write through it.
    c.pszText = const_cast<char*>(heading);
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return static_cast<int>(send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

int CListCtrl::InsertItem(int index, const char* text)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    return InsertItem(&item);
}

// LVM_SETITEMTEXT takes the row from wParam and needs no mask, so both iItem and mask stay 0.
// Subitem 0 is the row's own label.
BOOL CListCtrl::SetItemText(int index, int subItem, const char* text)
{
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text);
    return static_cast<BOOL>(send(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 4) {
        std::string buffer(static_cast<size_t>(size), '\0');
        LVITEMA item{};
        item.iSubItem = subItem;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        auto length = send(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        // A reply of size - 1 may be a cut text, so 255 characters cause a second round with 1024.
        // Growth ends at 1 << 20 bytes, where a longer text comes back cut to 1048575 characters.
        if (length < size - 1 || size >= (1 << 20)) {
            buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(length, 0, size - 1)));
            return buffer;
        }
    }
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

// 0 is the answer both for a stored 0 and for a row that cannot be read.
DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

// Bits in `mask` take their value from `state` and the rest stay as they are. Index -1 applies the
// change to the whole list.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(send(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const
{
    // The rectangle is input too: the control reads the wanted part, such as LVIR_BOUNDS or
    // LVIR_LABEL, from `left` before it overwrites the structure.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(send(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

// Answers -1 when the client point is on no item; the flags then tell where it fell.
int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    int index = static_cast<int>(send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags)
        *flags = info.flags;
    return index;
}

// --- Tree view ----------------------------------------------------------------------------------

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_TREEVIEWA, "", style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

// The control ignores fields whose mask bit is missing, so lParam needs TVIF_PARAM and the images
// need TVIF_IMAGE and TVIF_SELECTEDIMAGE.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Grows as in CListCtrl::GetItemText, but TVM_GETITEM answers just success or failure, so the
    // length is counted from the buffer.
    for (int size = 256;; size *= 4) {
        std::string buffer(static_cast<size_t>(size), '\0');
        TVITEMA info{};
        info.mask = TVIF_TEXT | TVIF_HANDLE;
        info.hItem = item;
        info.pszText = buffer.data();
        info.cchTextMax = size;
        if (!GetItem(&info))
            return CString();
        size_t length = std::strlen(buffer.c_str());
        if (static_cast<int>(length) < size - 1 || size >= (1 << 20)) {
            buffer.resize(length);
            return buffer;
        }
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text)
{
    TVITEMA info{};
    info.mask = TVIF_TEXT | TVIF_HANDLE;
    info.hItem = item;
    info.pszText = const_cast<char*>(text);
    return SetItem(&info);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMA info{};
    info.mask = TVIF_PARAM | TVIF_HANDLE;
    info.hItem = item;
    return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEMA info{};
    info.mask = TVIF_PARAM | TVIF_HANDLE;
    info.hItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return SetItem(&info);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    TVITEMA info{};
    info.mask = TVIF_STATE | TVIF_HANDLE;
    info.hItem = item;
    info.stateMask = mask;
    // Masked again because the control may report state bits beyond those asked for.
    return GetItem(&info) ? (info.state & mask) : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEMA info{};
    info.mask = TVIF_STATE | TVIF_HANDLE;
    info.hItem = item;
    info.state = state;
    info.stateMask = mask;
    return SetItem(&info);
}

// Answers FALSE for an item that is not visible, such as a child of a collapsed one; `rect` then
// holds no usable position.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const
{
    std::memcpy(rect, &item, sizeof item);  // the control reads the item from the rectangle
    return static_cast<BOOL>(send(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO info{};
    info.pt = point;
    auto item = reinterpret_cast<HTREEITEM>(send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags)
        *flags = info.flags;
    return item;
}

// --- Tab control --------------------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, WC_TABCONTROLA, "", style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, const char* text) { return InsertItem(TCIF_TEXT, index, text, 0, 0); }

LONG CTabCtrl::InsertItem(UINT mask, int index, const char* text, int image, LPARAM lParam)
{
    TCITEMA item{};
    item.mask = mask;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    item.lParam = lParam;
    return InsertItem(index, &item);
}

// Width and height travel as 16-bit halves, and the answer is the former size. The width matters
// for fixed-width and owner-drawn tabs.
CSize CTabCtrl::SetItemSize(CSize size)
{
    auto old = static_cast<DWORD>(send(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy)));
    return CSize(LOWORD(old), HIWORD(old));
}

// --- Rich edit, progress, up-down -------------------------------------------------------------

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, RICHEDIT_CLASSA, "", style, rect, parent, id);
}

void CRichEditCtrl::SetSel(long start, long end)
{
    CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
    send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, PROGRESS_CLASSA, "", style, rect, parent, id);
}

void CProgressCtrl::GetRange(int& low, int& high) const
{
    // Given a PBRANGE, the message fills in both limits; its return value carries just one, so it
    // is dropped.
    PBRANGE range{};
    ::SendMessageA(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    low = range.iLow;
    high = range.iHigh;
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, UPDOWN_CLASSA, "", style, rect, parent, id);
}

void CSpinButtonCtrl::GetRange32(int& low, int& high) const
{
    ::SendMessageA(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
}

// --- Tool tips ----------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // A tip is a popup owned by the parent, not a child, so it bypasses createControl and can
    // reach beyond the parent's client area.
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent->GetSafeHwnd(), nullptr);
}

// The control knows a tool by its window and id together, so adding, changing and removing one
// must build the same pair here.
TOOLINFOA CToolTipCtrl::toolInfo(CWnd* wnd, UINT_PTR toolId, const RECT* rect) const
{
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = wnd->GetSafeHwnd();
    if (!rect && toolId == 0) {
        // The whole window is the tool.
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(wnd->GetSafeHwnd());
    } else {
        // An id without a rectangle is enough to name an existing tool, as DelTool and
        // UpdateTipText do.
        info.uId = toolId;
        if (rect)
            info.rect = *rect;
    }
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, const RECT* rect, UINT_PTR toolId)
{
    TOOLINFOA info = toolInfo(wnd, toolId, rect);
    info.lpszText = const_cast<char*>(text ? text : LPSTR_TEXTCALLBACKA);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, const RECT* rect, UINT_PTR toolId)
{
    TOOLINFOA info = toolInfo(wnd, toolId, rect);
    // An instance with a string id in place of a pointer makes the control load the text from that
    // module's resources.
    info.hinst = AfxGetResourceHandle();
    info.lpszText = const_cast<char*>(MAKEINTRESOURCEA(textId));
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

// Pass the id given to AddTool. Id 0 names the whole-window tool here, so a rectangle tool needs a
// nonzero id to be found again.
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOA info = toolInfo(wnd, toolId, nullptr);
    SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOA info = toolInfo(wnd, toolId, nullptr);
    info.lpszText = const_cast<char*>(text);
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect)
{
    TOOLINFOA info = toolInfo(wnd, toolId, rect);
    SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

// --- Tool-bar control ---------------------------------------------------------------------------

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return createControl(*this, TOOLBARCLASSNAMEA, "", style, rect, parent, id);
}

CSize CToolBarCtrl::GetButtonSize() const
{
    auto size = static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETBUTTONSIZE, 0, 0));
    return CSize(LOWORD(size), HIWORD(size));
}

int CToolBarCtrl::AddBitmap(int images, UINT bitmapId)
{
    TBADDBITMAP add{AfxGetResourceHandle(), bitmapId};
    return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)));
}

int CToolBarCtrl::AddBitmap(int images, HBITMAP bitmap)
{
    // With a null instance the control reads the second field as a bitmap handle instead of a
    // resource id.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
    return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)));
}

void CToolBarCtrl::SetOwner(CWnd* owner)
{
    // Two records are kept: CWnd's owner for the framework, and the control's own target, set by
    // TB_SETPARENT, for its notifications.
    CWnd::SetOwner(owner);
    SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(owner->GetSafeHwnd()));
}

CToolTipCtrl* CToolBarCtrl::GetToolTips() const
{
    auto tips = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, TB_GETTOOLTIPS, 0, 0));
    return static_cast<CToolTipCtrl*>(CWnd::FromHandle(tips));
}
