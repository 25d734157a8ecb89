// The "ListBox" class: items with texts and item data, drawn by the list (with tab stops) or by
// the owner (WM_MEASUREITEM once, WM_DRAWITEM per item), sorted by text or by the owner
// (WM_COMPAREITEM), one column or several (LBS_MULTICOLUMN), single, multiple, extended or no
// selection, a horizontal extent to scroll sideways, and the keyboard (arrows, pages, first
// letters; WM_VKEYTOITEM and WM_CHARTOITEM with LBS_WANTKEYBOARDINPUT). With LBS_NOTIFY the
// parent hears LBN_SELCHANGE and LBN_DBLCLK; LBN_SETFOCUS and LBN_KILLFOCUS always.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/Control.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Keeps the items in one vector and treats the caret, the anchor and the top item as indices into
// it, with -1 for no caret or anchor. Messages not handled by a hook pass down a chain: onMessage,
// itemMessage, selectionMessage, viewMessage, then the default. Clicks, drags, most keys and typed
// letters meet in userMove, which selects, scrolls, repaints and then sends LBN_SELCHANGE. The LB_
// messages change the selection through selectOnly and selectRange instead, so a program's own
// changes send no LBN_SELCHANGE. Code that changes the item count, the sizes or the scroll
// position calls updateScrollBars afterwards.
class ListBox : public Control {
public:
    ListBox(HWND hwnd, const CREATESTRUCTA& create)
        : Control(hwnd), scrollBars_(static_cast<DWORD>(create.style) & (WS_VSCROLL | WS_HSCROLL))
    {
    }

protected:
    LRESULT onCreate(const CREATESTRUCTA&) override;
    void onPaint(HDC hdc, const PAINTSTRUCT&) override { paint(hdc); }
    void onFontChanged() override;
    LRESULT onSize(int, int) override;
    // Asks the dialog keyboard handling to leave arrows and characters to the list; otherwise
    // arrows would move the focus between controls.
    LRESULT onGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    LRESULT onSetFocus(HWND) override;
    LRESULT onKillFocus(HWND) override;
    LRESULT onMouse(UINT message, WPARAM keys, LPARAM lParam) override;
    LRESULT onKey(UINT message, WPARAM key) override
    {
        return message == WM_KEYDOWN ? keyDown(static_cast<UINT>(key)) : byDefault();
    }
    LRESULT onChar(WPARAM c) override { return character(static_cast<char>(c)); }
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // With strings, the text comes from the add message and data starts at 0 until LB_SETITEMDATA.
    // Without strings, the added value itself goes into data and text stays empty. The selected
    // flag lives here so that it moves with the item on inserts and removals.
    struct Item {
        std::string text;
        ULONG_PTR data = 0;
        bool selected = false;
    };

    bool ownerDraw() const { return style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
    // False for an owner-drawn list without LBS_HASSTRINGS, whose items are just values known to
    // the owner.
    bool hasStrings() const { return !ownerDraw() || (style() & LBS_HASSTRINGS); }
    bool multiSelect() const { return style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
    bool noSelection() const { return style() & LBS_NOSEL; }
    bool multiColumn() const { return style() & LBS_MULTICOLUMN; }
    int count() const { return static_cast<int>(items_.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }

    void measure();
    int rowsPerColumn() const;
    int visibleItems() const;
    RECT itemRect(int index) const;
    int itemAt(POINT client) const;

    int insert(int index, Item item);
    int sortedIndex(const Item& item) const;
    LRESULT remove(int index);
    void clear();
    void deleteNotice(int index);

    int find(int after, const char* text, bool exact) const;
    void selectOnly(int index);
    void selectRange(int from, int to, bool selected);
    // A user's choice of the item at the caret: selection, scrolling, LBN_SELCHANGE.
    void userMove(int index, bool shift, bool control);
    void setTop(int index);
    void ensureVisible(int index);
    void updateScrollBars();
    LRESULT keyDown(UINT key);
    void scrollVertically(WPARAM request);
    void scrollHorizontally(WPARAM request);
    LRESULT itemMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT selectionMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT viewMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT character(char c);

    void paint(HDC hdc);
    void drawItem(HDC hdc, int index, UINT action);

    std::vector<Item> items_;
    // One height for all items. It must stay at least 1, because row counts and hit tests divide
    // by it; measure() and LB_SETITEMHEIGHT both keep to that.
    int itemHeight_ = 16;
    int caret_ = -1;
    // The fixed end of a Shift selection. LB_SETANCHORINDEX stores it unchecked, so test it with
    // valid() before use.
    int anchor_ = -1;
    // The first item shown. With several columns setTop rounds it down to the first item of a
    // column.
    int top_ = 0;
    // In pixels; 0 means not set yet, so divisions by it go through max(1, ...).
    int columnWidth_ = 0;
    int horizontalExtent_ = 0;
    // Pixels scrolled sideways, used with a single column; itemRect subtracts it from both sides.
    int xOffset_ = 0;
    std::vector<int> tabStops_;  // quarters of the font's average character width
    DWORD scrollBars_;  // the scroll bars asked for at creation (shown only when needed)
};

LRESULT ListBox::onCreate(const CREATESTRUCTA&)
{
    // Must come first: the trimming below divides by the item height.
    measure();
    // Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
    if (!(style() & LBS_NOINTEGRALHEIGHT) && !multiColumn()) {
        RECT c = client();
        // For example, a client height of 100 with items of 16 leaves 4 pixels over, so the window
        // shrinks by 4 and shows six whole items.
        int extra = static_cast<int>(rectHeight(c)) % itemHeight_;
        // A list no taller than one item is left alone, since trimming could take away its whole
        // client area.
        if (extra && rectHeight(c) > itemHeight_) {
            RECT w;
            GetWindowRect(hwnd(), &w);
            SetWindowPos(hwnd(), nullptr, 0, 0, rectWidth(w), rectHeight(w) - extra,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    updateScrollBars();
    return 0;
}

void ListBox::onFontChanged()
{
    // An owner-drawn list keeps the height its owner gave.
    if (!ownerDraw())
        measure();
    // The item height decides how many items fit, and so the page size of the bar.
    updateScrollBars();
    invalidate();
}

LRESULT ListBox::onSize(int, int)
{
    // Half the client width is the default for columns. It is taken while the width is still 0, so
    // later resizes keep it, as they keep a width set by LB_SETCOLUMNWIDTH.
    if (multiColumn() && columnWidth_ == 0)
        columnWidth_ = static_cast<int>(rectWidth(client())) / 2;
    updateScrollBars();
    return 0;
}

LRESULT ListBox::onSetFocus(HWND)
{
    // The first focus puts the caret on item 0 without selecting it, so the keyboard has a place
    // to start from.
    if (caret_ < 0 && count() > 0)
        caret_ = 0;
    invalidate();
    notify(LBN_SETFOCUS);
    return 0;
}

LRESULT ListBox::onKillFocus(HWND)
{
    invalidate();
    notify(LBN_KILLFOCUS);
    return 0;
}

LRESULT ListBox::onMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click chooses the item as the first did, then tells.
        SetFocus(hwnd());
        int index = itemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (valid(index)) {
            startDrag();
            userMove(index, wParam & MK_SHIFT, wParam & MK_CONTROL);
        }
        // Sent after userMove, so a parent that reads the selection while handling LBN_DBLCLK
        // finds it already updated.
        if (message == WM_LBUTTONDBLCLK && (style() & LBS_NOTIFY))
            notify(LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        // With LBS_MULTIPLESEL userMove toggles the item, so dragging would flip everything it
        // crossed; such lists ignore the drag.
        if (dragging() && !(style() & LBS_MULTIPLESEL)) {
            int index = itemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // Comparing with the caret makes a drag act once on entering an item, not at each
            // mouse step. An extended list passes shift, so the range grows from the anchor that
            // the press set.
            if (valid(index) && index != caret_)
                userMove(index, style() & LBS_EXTENDEDSEL, false);
        }
        return 0;
    case WM_LBUTTONUP:
        endDrag();
        return 0;
    default: return byDefault();
    }
}

LRESULT ListBox::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL: scrollVertically(wParam); return 0;
    case WM_HSCROLL: scrollHorizontally(wParam); return 0;
    case WM_DESTROY:
        // The notices read the items by index, so they must go out before the vector is emptied.
        for (int i = 0; i < count(); ++i)
            deleteNotice(i);
        items_.clear();
        return 0;
    default: return itemMessage(message, wParam, lParam);
    }
}

void ListBox::scrollVertically(WPARAM request)
{
    int page = std::max(1, visibleItems());
    switch (LOWORD(request)) {
    case SB_LINEUP: setTop(top_ - 1); break;
    case SB_LINEDOWN: setTop(top_ + 1); break;
    case SB_PAGEUP: setTop(top_ - page); break;
    case SB_PAGEDOWN: setTop(top_ + page); break;
    case SB_TOP: setTop(0); break;
    // Deliberately past the end: setTop limits it to the last full page.
    case SB_BOTTOM: setTop(count()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: setTop(static_cast<SHORT>(HIWORD(request))); break;
    default: break;
    }
}

void ListBox::scrollHorizontally(WPARAM request)
{
    if (multiColumn()) {
        // Sideways scrolling here moves by whole columns, so the step is a column's worth of
        // items.
        int rows = rowsPerColumn();
        switch (LOWORD(request)) {
        case SB_LINELEFT: setTop(top_ - rows); break;
        case SB_LINERIGHT: setTop(top_ + rows); break;
        default: break;
        }
        return;
    }
    int width = static_cast<int>(rectWidth(client()));
    // The last offset that still fills the client: an extent of 300 in a client 200 wide gives
    // 100, so a page right from 0 asks for 200 and stops at 100. An extent that fits gives 0.
    int most = std::max(0, horizontalExtent_ - width);
    int x = xOffset_;
    switch (LOWORD(request)) {
    case SB_LINELEFT: x -= 8; break;
    case SB_LINERIGHT: x += 8; break;
    case SB_PAGELEFT: x -= width; break;
    case SB_PAGERIGHT: x += width; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = static_cast<SHORT>(HIWORD(request)); break;
    default: break;
    }
    xOffset_ = std::clamp(x, 0, most);
    updateScrollBars();
    invalidate();
}

// Adding, removing, reading and finding items.
LRESULT ListBox::itemMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        Item item;
        if (hasStrings())
            item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        else
            item.data = static_cast<ULONG_PTR>(lParam);
        // LB_INSERTSTRING takes its index as given even with LBS_SORT; only LB_ADDSTRING looks for
        // the sorted place. An index of -1 becomes the end on the next line.
        int index = message == LB_INSERTSTRING ? static_cast<int>(wParam)
                    : (style() & LBS_SORT) ? sortedIndex(item) : count();
        return insert(index < 0 ? count() : index, std::move(item));
    }
    case LB_DELETESTRING: return remove(static_cast<int>(wParam));
    case LB_RESETCONTENT: clear(); return 0;
    case LB_GETCOUNT: return count();
    case LB_GETTEXT: {
        int index = static_cast<int>(wParam);
        if (!valid(index) || !lParam)
            return LB_ERR;
        const Item& item = items_[static_cast<size_t>(index)];
        // Without strings the caller gets the stored value, so the buffer must hold a ULONG_PTR,
        // and the size of that is the answer.
        if (!hasStrings()) {
            std::memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof item.data);
            return sizeof item.data;
        }
        // Copies the terminating zero as well but does not count it in the answer. No buffer size
        // comes with the message, so the caller must provide LB_GETTEXTLEN plus one bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), item.text.c_str(), item.text.size() + 1);
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN: {
        int index = static_cast<int>(wParam);
        if (!valid(index))
            return LB_ERR;
        return hasStrings() ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].text.size())
                            : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_GETITEMDATA: {
        int index = static_cast<int>(wParam);
        return valid(index) ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        int index = static_cast<int>(wParam);
        if (!valid(index))
            return LB_ERR;
        items_[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return find(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam),
                    message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int index = find(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), false);
        // A list with multiple selection gets the index back but its selection, caret and view
        // stay as they were.
        if (index >= 0 && !multiSelect()) {
            selectOnly(index);
            ensureVisible(index);
        }
        return index;
    }
    default: return selectionMessage(message, wParam, lParam);
    }
}

// The selection, the caret and the anchor.
LRESULT ListBox::selectionMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_SETCURSEL: {
        if (multiSelect())
            return LB_ERR;
        int index = static_cast<int>(wParam);
        // An invalid index such as -1 clears the selection and leaves the caret where it is. The
        // answer is then LB_ERR, although the clearing has been done.
        selectOnly(valid(index) ? index : -1);
        if (valid(index))
            ensureVisible(index);
        return valid(index) ? index : LB_ERR;
    }
    case LB_GETCURSEL:
        // Several items may be selected here, so the caret's index is the answer. The scan below
        // serves lists where selectOnly keeps at most one item selected.
        if (multiSelect())
            return caret_;
        for (int i = 0; i < count(); ++i)
            if (items_[static_cast<size_t>(i)].selected)
                return i;
        return LB_ERR;
    case LB_SETSEL: {
        if (!multiSelect())
            return LB_ERR;
        int index = static_cast<int>(lParam);
        // An index of -1 means every item; wParam tells whether to select or deselect.
        if (index == -1)
            selectRange(0, count() - 1, wParam != 0);
        else if (valid(index))
            selectRange(index, index, wParam != 0);
        else
            return LB_ERR;
        return 0;
    }
    case LB_GETSEL: {
        int index = static_cast<int>(wParam);
        return valid(index) ? items_[static_cast<size_t>(index)].selected : LB_ERR;
    }
    case LB_GETSELCOUNT: {
        if (!multiSelect())
            return LB_ERR;
        return std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
        if (!multiSelect())
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Writes indices in ascending order and stops after wParam of them, which is the room the
        // caller says it has.
        for (int i = 0; i < count() && n < static_cast<int>(wParam); ++i)
            if (items_[static_cast<size_t>(i)].selected)
                out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE:
        if (!multiSelect())
            return LB_ERR;
        // The two ends may come in either order and may pass the last item; selectRange swaps and
        // clips them.
        selectRange(LOWORD(lParam), HIWORD(lParam), wParam != 0);
        return 0;
    case LB_GETCARETINDEX: return caret_;
    case LB_SETCARETINDEX:
        if (!valid(static_cast<int>(wParam)))
            return LB_ERR;
        // Moves the caret and scrolls to it; the selection and the anchor do not change.
        caret_ = static_cast<int>(wParam);
        ensureVisible(caret_);
        invalidate();
        return 0;
    case LB_GETANCHORINDEX: return anchor_;
    case LB_SETANCHORINDEX: anchor_ = static_cast<int>(wParam); return 0;
    default: return viewMessage(message, wParam, lParam);
    }
}

// What shows: the top item, item rectangles and heights, columns, the horizontal extent and
// tab stops.
LRESULT ListBox::viewMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX:
        // An empty list accepts any index, since setTop brings it to 0.
        if (!valid(static_cast<int>(wParam)) && count() > 0)
            return LB_ERR;
        setTop(static_cast<int>(wParam));
        return 0;
    case LB_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        // An empty list still answers for item 0, so a caller can learn the size of a row before
        // adding items.
        if (!valid(index) && !(index == 0 && count() == 0))
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = itemRect(index);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        int index = itemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // The low word is the item and the high word is 0 for a hit. A miss gives the last item
        // and 1: with five items, a point below them answers 4 and 1.
        return valid(index) ? MAKELRESULT(static_cast<WORD>(index), 0)
                            : MAKELRESULT(static_cast<WORD>(std::max(0, count() - 1)), 1);
    }
    case LB_SETITEMHEIGHT:
        // Refusing 0 keeps the divisions by the item height valid. The height applies to the whole
        // list; the index in wParam is not used.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        itemHeight_ = LOWORD(lParam);
        updateScrollBars();
        invalidate();
        return 0;
    case LB_GETITEMHEIGHT: return itemHeight_;
    case LB_SETCOLUMNWIDTH:
        columnWidth_ = static_cast<int>(wParam);
        updateScrollBars();
        invalidate();
        return 0;
    case LB_SETHORIZONTALEXTENT:
        horizontalExtent_ = static_cast<int>(wParam);
        updateScrollBars();
        invalidate();
        return 0;
    case LB_GETHORIZONTALEXTENT: return horizontalExtent_;
    case LB_SETTABSTOPS: {
        tabStops_.clear();
        const auto* stops = reinterpret_cast<const int*>(lParam);
        // The stops are copied, so the caller's array need not outlive the message. A null array
        // or a count of 0 leaves no stops.
        for (WPARAM i = 0; stops && i < wParam; ++i)
            tabStops_.push_back(stops[i]);
        invalidate();
        return TRUE;
    }
    default: return byDefault();
    }
}

// The item height: the font's, or what the owner answers to WM_MEASUREITEM.
void ListBox::measure()
{
    // The font's height is both the result for a list that draws itself and the value proposed to
    // the owner, which stays if the owner does not change it.
    itemHeight_ = std::max(1, fontHeight(font()));
    if (ownerDraw() && parent()) {
        // Asked once for item 0, so lists with LBS_OWNERDRAWVARIABLE also have one height for all
        // items.
        MEASUREITEMSTRUCT m{ODT_LISTBOX, static_cast<UINT>(id()), 0,
                            static_cast<UINT>(rectWidth(client())), static_cast<UINT>(itemHeight_), 0};
        SendMessageA(parent(), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        itemHeight_ = std::max(1, static_cast<int>(m.itemHeight));
    }
}

int ListBox::rowsPerColumn() const
{
    // Counts whole rows and gives at least 1, so callers may divide by it: a height of 100 with
    // items of 16 gives 6.
    return std::max(1, static_cast<int>(rectHeight(client())) / itemHeight_);
}

int ListBox::visibleItems() const
{
    int rows = rowsPerColumn();
    if (!multiColumn())
        return rows;
    // Counts whole columns: a client 250 wide with columns of 100 has 2, so with 6 rows 12 items
    // are visible.
    int columns = std::max(1, static_cast<int>(rectWidth(client())) / std::max(1, columnWidth_));
    return rows * columns;
}

RECT ListBox::itemRect(int index) const
{
    RECT c = client();
    if (multiColumn()) {
        int rows = rowsPerColumn();
        // Division in C++ rounds toward zero, so items before the top need their own formula. With
        // 6 rows, the item just before the top and the one six before it both get column -1, and
        // the one seven before gets -2.
        int column = (index - top_) >= 0 ? (index - top_) / rows : -1 - (top_ - index - 1) / rows;
        // Adding the row count makes a negative remainder positive: the item just before the top
        // has -1 % 6 = -1 and lands in row 5.
        int row = ((index - top_) % rows + rows) % rows;
        int width = std::max(1, columnWidth_);
        return {column * width, row * itemHeight_, (column + 1) * width, (row + 1) * itemHeight_};
    }
    int y = (index - top_) * itemHeight_;
    // The row is as wide as the extent, so a highlight still reaches across the client after
    // scrolling sideways.
    LONG right = std::max<LONG>(c.right, horizontalExtent_);
    return {-xOffset_, y, right - xOffset_, y + itemHeight_};
}

int ListBox::itemAt(POINT p) const
{
    RECT c = client();
    // A drag can report points outside the client; those hit nothing, even if the arithmetic below
    // would name an item.
    if (!PtInRect(&c, p))
        return -1;
    int index;
    if (multiColumn())
        index = top_ + (static_cast<int>(p.x) / std::max(1, columnWidth_)) * rowsPerColumn() +
                static_cast<int>(p.y) / itemHeight_;
    else
        index = top_ + static_cast<int>(p.y) / itemHeight_;
    return valid(index) ? index : -1;
}

int ListBox::sortedIndex(const Item& item) const
{
    if (hasStrings()) {
        // A binary search, so the items must already be in this order. An equal text goes after
        // those already there, which keeps the order of adding.
        auto it = std::upper_bound(items_.begin(), items_.end(), item, [](const Item& a, const Item& b) {
            return compareIgnoreCase(a.text, b.text) < 0;
        });
        return static_cast<int>(it - items_.begin());
    }
    // The owner compares: the new item goes after every item that does not sort after it.
    int low = 0, high = count();
    while (low < high) {
        int middle = (low + high) / 2;
        // The new item is the first of the pair, with index -1 because it is not in the list yet.
        // A negative answer therefore means that it belongs before the middle item. For a new 20
        // among 10, 20, 20 the search tries 1, then 2, and ends at 3.
        COMPAREITEMSTRUCT c{ODT_LISTBOX, static_cast<UINT>(id()), hwnd(), static_cast<UINT>(-1),
                            item.data, static_cast<UINT>(middle),
                            items_[static_cast<size_t>(middle)].data, 0};
        LRESULT order = SendMessageA(parent(), WM_COMPAREITEM, c.CtlID, reinterpret_cast<LPARAM>(&c));
        if (static_cast<int>(order) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

int ListBox::insert(int index, Item item)
{
    // Only the upper end is tested: the caller must have turned negative indices into the end
    // already.
    if (index > count())
        return LB_ERR;
    items_.insert(items_.begin() + index, std::move(item));
    // The caret and the anchor stay on their items: inserting at 2 with the caret on 2 moves it to
    // 3. An index of -1 is below any position and stays.
    if (caret_ >= index)
        ++caret_;
    if (anchor_ >= index)
        ++anchor_;
    updateScrollBars();
    invalidate();
    return index;
}

void ListBox::deleteNotice(int index)
{
    const Item& item = items_[static_cast<size_t>(index)];
    // The parent hears of an item if the list is owner-drawn or the item has nonzero data, so that
    // it can release what the data stands for. Call this while the item is still in the vector.
    if (!(ownerDraw() || item.data) || !parent())
        return;
    DELETEITEMSTRUCT d{ODT_LISTBOX, static_cast<UINT>(id()), static_cast<UINT>(index), hwnd(), item.data};
    SendMessageA(parent(), WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

LRESULT ListBox::remove(int index)
{
    if (!valid(index))
        return LB_ERR;
    deleteNotice(index);
    items_.erase(items_.begin() + index);
    // Pulls the caret back when it would lie past the end. Removing the last of three items takes
    // it from 2 to 1; removing a sole item gives -1, no caret.
    if (caret_ >= count())
        caret_ = count() - 1;
    if (anchor_ >= count())
        anchor_ = count() - 1;
    // The inner max keeps the upper limit at 0 for an empty list; std::clamp needs a limit not
    // below the lower one.
    top_ = std::clamp(top_, 0, std::max(0, count() - 1));
    updateScrollBars();
    invalidate();
    return count();
}

void ListBox::clear()
{
    for (int i = 0; i < count(); ++i)
        deleteNotice(i);
    items_.clear();
    caret_ = anchor_ = -1;
    top_ = 0;
    updateScrollBars();
    invalidate();
}

// Items whose text starts with (or is) the text, after `after`, wrapping round.
int ListBox::find(int after, const char* text, bool exact) const
{
    if (!text || count() == 0)
        return LB_ERR;
    std::string wanted = text;
    // The search starts after the given item and tests that item last: with five items and 2
    // given, the order is 3, 4, 0, 1, 2. An invalid index such as -1 starts at 0.
    int start = valid(after) ? after + 1 : 0;
    for (int n = 0; n < count(); ++n) {
        int i = (start + n) % count();
        const Item& item = items_[static_cast<size_t>(i)];
        if (!hasStrings()) {
            if (item.data == reinterpret_cast<ULONG_PTR>(text))
                return i;
            continue;
        }
        std::string_view candidate = item.text;
        // Cutting the text to the wanted length turns the equality test into a test for a prefix.
        // A shorter text stays shorter and cannot match.
        if (!exact)
            candidate = candidate.substr(0, wanted.size());
        if (equalsIgnoreCase(candidate, wanted))
            return i;
    }
    return LB_ERR;
}

void ListBox::selectOnly(int index)
{
    // An index matching no item clears every flag. With LBS_NOSEL no flag is set either, but the
    // caret and anchor still move.
    for (int i = 0; i < count(); ++i)
        items_[static_cast<size_t>(i)].selected = i == index && !noSelection();
    if (valid(index))
        caret_ = anchor_ = index;
    invalidate();
}

void ListBox::selectRange(int from, int to, bool selected)
{
    if (from > to)
        std::swap(from, to);
    // Clipped at both ends. For an empty list a request for all items arrives as 0 to -1, is
    // swapped to -1 to 0, and the loop does nothing.
    for (int i = std::max(0, from); i <= to && i < count(); ++i)
        items_[static_cast<size_t>(i)].selected = selected;
    invalidate();
}

void ListBox::userMove(int index, bool shift, bool control)
{
    if (!valid(index))
        return;
    // A copy of the flags, compared at the end: the parent is told when the selection differs, not
    // when the user picks the same item again.
    std::vector<bool> before;
    for (const Item& item : items_)
        before.push_back(item.selected);
    if (noSelection()) {
        caret_ = index;
    } else if (style() & LBS_EXTENDEDSEL) {
        // The anchor stays put, so further Shift moves turn around it: from anchor 2, a move to 5
        // selects 2 to 5 and then a move to 3 leaves 2 to 3. With Control as well, the range is
        // added to what is already selected.
        if (shift && valid(anchor_)) {
            if (!control)
                selectRange(0, count() - 1, false);
            selectRange(anchor_, index, true);
        } else if (control) {
            items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
            // Toggling one item also makes it the start of the next Shift range.
            anchor_ = index;
        } else {
            selectOnly(index);
        }
        caret_ = index;
    } else if (style() & LBS_MULTIPLESEL) {
        items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
        caret_ = anchor_ = index;
    } else {
        selectOnly(index);
    }
    ensureVisible(index);
    invalidate();
    // Paints at once, so the new selection is on screen before the parent's handler runs, however
    // long that takes.
    UpdateWindow(hwnd());
    bool changed = false;
    for (int i = 0; i < count(); ++i)
        changed |= before[static_cast<size_t>(i)] != items_[static_cast<size_t>(i)].selected;
    if (changed && (style() & LBS_NOTIFY))
        notify(LBN_SELCHANGE);
}

void ListBox::setTop(int index)
{
    // One column stops with the last page full: 20 items with 6 visible give 14. Several columns
    // may go on until the last column is the first one shown.
    int most = std::max(0, count() - (multiColumn() ? 1 : visibleItems()));
    int top = std::clamp(index, 0, most);
    if (multiColumn())
        top -= top % rowsPerColumn();
    if (top == top_)
        return;
    top_ = top;
    updateScrollBars();
    invalidate();
}

void ListBox::ensureVisible(int index)
{
    if (index < top_)
        setTop(multiColumn() ? index - index % rowsPerColumn() : index);
    else if (index >= top_ + visibleItems())
        setTop(multiColumn() ? index - visibleItems() + rowsPerColumn()
                             : index - visibleItems() + 1);
}

void ListBox::updateScrollBars()
{
    if (multiColumn()) {
        if (scrollBars_ & WS_HSCROLL) {
            int rows = rowsPerColumn();
            // The bar counts columns, not items, rounding up: 20 items in 6 rows make 4 columns, a
            // range of 0 to 3.
            int columns = (count() + rows - 1) / rows;
            SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, columns - 1),
                            static_cast<UINT>(std::max(1, visibleItems() / rows)), top_ / rows, 0};
            SetScrollInfo(hwnd(), SB_HORZ, &info, TRUE);
        }
        return;
    }
    if (scrollBars_ & WS_VSCROLL) {
        // A bar's last position is its maximum less the page plus 1. For 20 items with 6 visible
        // that is 19 - 6 + 1 = 14, the same limit that setTop uses.
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count() - 1),
                        static_cast<UINT>(visibleItems()), top_, 0};
        // Greys the bar when everything fits, where it would otherwise be hidden.
        if (style() & LBS_DISABLENOSCROLL)
            info.fMask |= SIF_DISABLENOSCROLL;
        SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
    }
    if ((scrollBars_ & WS_HSCROLL) && horizontalExtent_ > 0) {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, horizontalExtent_ - 1,
                        static_cast<UINT>(rectWidth(client())), xOffset_, 0};
        SetScrollInfo(hwnd(), SB_HORZ, &info, TRUE);
    }
}

LRESULT ListBox::keyDown(UINT key)
{
    if ((style() & LBS_WANTKEYBOARDINPUT) && parent()) {
        LRESULT answer = SendMessageA(parent(), WM_VKEYTOITEM,
                                      MAKEWPARAM(static_cast<WORD>(key), static_cast<WORD>(caret_)),
                                      reinterpret_cast<LPARAM>(hwnd()));
        // An answer of -2 means the parent has done all the work, 0 or more names the item to
        // choose, and -1 goes on to the usual handling below.
        if (answer == -2)
            return 0;
        if (answer >= 0) {
            userMove(static_cast<int>(answer), false, false);
            return 0;
        }
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    // One less than a full page, so that one item of the old page stays in view.
    int page = std::max(1, visibleItems() - 1);
    int rows = multiColumn() ? rowsPerColumn() : 1;
    int target = caret_;
    switch (key) {
    case VK_UP: target = caret_ - 1; break;
    case VK_DOWN: target = caret_ + 1; break;
    case VK_LEFT: target = multiColumn() ? caret_ - rows : caret_ - 1; break;
    case VK_RIGHT: target = multiColumn() ? caret_ + rows : caret_ + 1; break;
    case VK_PRIOR: target = caret_ - page; break;
    case VK_NEXT: target = caret_ + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count() - 1; break;
    case VK_SPACE:
        if (style() & LBS_MULTIPLESEL)
            userMove(caret_, false, false);
        else if ((style() & LBS_EXTENDEDSEL) && valid(caret_))
            userMove(caret_, false, true);
        return 0;
    default: return 0;
    }
    if (count() == 0)
        return 0;
    // Up on the first item stays there, and Down with no caret (-1) goes to item 0.
    target = std::clamp(target, 0, count() - 1);
    // Moving keys shift just the caret here; the selection waits for Space or a click, as userMove
    // would toggle every item passed.
    if (style() & LBS_MULTIPLESEL) {
        caret_ = target;
        ensureVisible(target);
        invalidate();
    } else {
        userMove(target, shift && (style() & LBS_EXTENDEDSEL), false);
        (void)control;
    }
    return 0;
}

LRESULT ListBox::character(char c)
{
    // Such a list has no texts to search by letter, so the parent picks the item; a negative
    // answer leaves everything as it was.
    if ((style() & LBS_WANTKEYBOARDINPUT) && ownerDraw() && !hasStrings() && parent()) {
        LRESULT answer = SendMessageA(parent(), WM_CHARTOITEM,
                                      MAKEWPARAM(static_cast<WORD>(static_cast<unsigned char>(c)),
                                                 static_cast<WORD>(caret_)),
                                      reinterpret_cast<LPARAM>(hwnd()));
        if (answer >= 0)
            userMove(static_cast<int>(answer), false, false);
        return 0;
    }
    if (!hasStrings() || static_cast<unsigned char>(c) < 0x20)
        return 0;
    char letter[2] = {c, 0};
    // Starting after the caret lets a repeated letter step through the items that begin with it
    // and wrap round to the first.
    int index = find(caret_, letter, false);
    if (index >= 0)
        userMove(index, false, false);
    return 0;
}

void ListBox::drawItem(HDC hdc, int index, UINT action)
{
    RECT r = itemRect(index);
    bool selected = valid(index) && items_[static_cast<size_t>(index)].selected;
    bool focus = focused() && index == caret_;
    // The owner draws everything, highlight and focus included, and learns the state from the
    // flags. An index of -1 is let through here, for the empty list that paint() handles.
    if (ownerDraw()) {
        DRAWITEMSTRUCT d{ODT_LISTBOX, static_cast<UINT>(id()), static_cast<UINT>(index), action,
                         (selected ? ODS_SELECTED : 0u) | (focus ? ODS_FOCUS : 0u) |
                             (enabled() ? 0u : ODS_DISABLED),
                         hwnd(), hdc, r, valid(index) ? items_[static_cast<size_t>(index)].data : 0};
        SendMessageA(parent(), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
        return;
    }
    if (!valid(index))
        return;
    if (selected)
        fillSysColor(hdc, r, COLOR_HIGHLIGHT);
    // The disabled colour wins over the selected one.
    COLORREF color = !enabled() ? GetSysColor(COLOR_GRAYTEXT)
                     : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    SetTextColor(hdc, color);
    const std::string& text = items_[static_cast<size_t>(index)].text;
    if (style() & LBS_USETABSTOPS) {
        // Converted at drawing time, so the stops follow a change of font.
        std::vector<int> stops = tabStopsInPixels(tabStops_, font());
        // Tabs are measured from the start of the text, which moves with the sideways offset, so
        // tabbed columns keep their places within the row.
        TabbedTextOutA(hdc, r.left + 1, r.top, text.c_str(), static_cast<int>(text.size()),
                       static_cast<int>(stops.size()), stops.data(), r.left + 1);
    } else {
        TextOutA(hdc, r.left + 1, r.top, text.c_str(), static_cast<int>(text.size()));
    }
    if (focus)
        DrawFocusRect(hdc, &r);
}

void ListBox::paint(HDC hdc)
{
    RECT c = client();
    HBRUSH brush = parentBrush(hdc, WM_CTLCOLORLISTBOX);
    FillRect(hdc, &c, brush);
    HGDIOBJ old = SelectObject(hdc, font());
    SetBkMode(hdc, TRANSPARENT);
    // One row or column beyond the whole ones fills the part cut off at the edge: a height of 100
    // with items of 16 draws up to 7 rows.
    int last = std::min(count(), top_ + visibleItems() + (multiColumn() ? rowsPerColumn() : 1));
    for (int i = top_; i < last; ++i)
        drawItem(hdc, i, ODA_DRAWENTIRE);
    // With no item to carry the focus, the owner gets one call with index -1 so that it can still
    // show it.
    if (count() == 0 && focused() && ownerDraw())
        drawItem(hdc, -1, ODA_FOCUS);
    // The device context came from the caller, so its former font goes back before returning.
    SelectObject(hdc, old);
}

}  // namespace

void registerListBoxClass()
{
    // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK; without it onMouse would see two
    // plain presses and LBN_DBLCLK would not be sent.
    registerControlClass<ListBox>(WC_LISTBOXA, CS_DBLCLKS, IDC_ARROW, -1);
}

}  // namespace platform::gui
