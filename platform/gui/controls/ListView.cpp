// The list view in report view.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/controls/ListView.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Blank space left on each side of a cell's text. Painting insets the text by this much and
// autosizing adds it twice, so the two must use the same value or autosized columns would cut
// their longest text short.
constexpr int kCellPadding = 6;
// Width kept for the check box at the left of the first column. It also sets the lowest row height
// while check boxes are on, see metrics().
constexpr int kStateImageWidth = 16;
constexpr int kCheckBoxSize = 13;

// Moves the state image index out of bits 12 to 15 of an item's state. 0x2000 gives 2, which this
// control draws as checked, 0x1000 gives 1, unchecked, and 0 means that no state image was set.
UINT checkStateOf(UINT state)
{
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}

// Keeps the rows and columns itself and draws everything, headings included, in one window.
// Messages enter at onMessage() and fall through itemMessage(), columnMessage() and stateMessage()
// until one handles them, ending at byDefault(). Input is turned into state changes by
// changeState(), which asks the parent first. All geometry comes from top_ (rows), left_ (pixels),
// the column widths and the two heights set by metrics(). Code that alters the number of items or
// the widths must call updateScrollBars() afterwards and invalidate what moved.
class ListView : public Control {
public:
    ListView(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd, DEFAULT_GUI_FONT) {}

    LRESULT onCreate(const CREATESTRUCTA&) override
    {
        // The heights depend on the font and the style bits, so they are worked out before the
        // first layout.
        metrics();
        return 0;
    }
    void onFontChanged() override
    {
        metrics();
        // A new row height changes how many rows fit on a page, so the bars are recomputed after
        // metrics(), not before.
        updateScrollBars();
    }
    LRESULT onSize(int, int) override
    {
        updateScrollBars();
        return 0;
    }
    // Without these codes a dialog would use the arrow keys to move between its controls, and
    // key() would not see them.
    LRESULT onGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    LRESULT onSetFocus(HWND) override { return focusMoved(NM_SETFOCUS); }
    LRESULT onKillFocus(HWND) override { return focusMoved(NM_KILLFOCUS); }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
            press(message, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            // Capture is taken by press() for a single left press, so a release that follows a
            // press elsewhere reports no click. A double click takes no capture either, and its
            // second release therefore sends no extra NM_CLICK.
            if (GetCapture() == hwnd()) {
                // Capture is given up before the parent is told, so its handler runs with the
                // mouse free.
                ReleaseCapture();
                clickNotify(NM_CLICK, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            }
            return 0;
        case WM_KEYDOWN: key(static_cast<UINT>(wParam)); return 0;
        case WM_VSCROLL: vscroll(LOWORD(wParam)); return 0;
        case WM_HSCROLL: hscroll(LOWORD(wParam)); return 0;
        case WM_MOUSEWHEEL: scrollTo(top_ + wheelLines(wParam)); return 0;
        default: return itemMessage(message, wParam, lParam);
        }
        return byDefault();
    }

    // The items: adding, reading and removing them, finding them, their places, scrolling.
    LRESULT itemMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case LVM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case LVM_INSERTITEMA: return insert(reinterpret_cast<const LVITEMA*>(lParam));
        case LVM_SETITEMA: return setItem(reinterpret_cast<const LVITEMA*>(lParam));
        case LVM_GETITEMA: return getItem(reinterpret_cast<LVITEMA*>(lParam));
        case LVM_DELETEITEM: return remove(static_cast<int>(wParam));
        case LVM_DELETEALLITEMS: return removeAll();
        case LVM_GETNEXTITEM:
            return next(static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)));
        case LVM_FINDITEMA:
            return find(static_cast<int>(wParam), reinterpret_cast<const LVFINDINFOA*>(lParam));
        case LVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!valid(static_cast<int>(wParam)) || !r)
                return FALSE;
            *r = itemRect(static_cast<int>(wParam), static_cast<UINT>(r->left));
            return TRUE;
        }
        case LVM_GETSUBITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            // Here the top field carries the column number on the way in. Column 0 yields the
            // first cell alone, not the whole row.
            if (!valid(static_cast<int>(wParam)) || !r || r->top < 0 ||
                r->top >= static_cast<int>(columns_.size()))
                return FALSE;
            *r = cellRect(static_cast<int>(wParam), r->top);
            return TRUE;
        }
        case LVM_GETSTRINGWIDTHA:
            return lParam ? textWidth(font(), reinterpret_cast<const char*>(lParam)) : 0;
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            // Over the header, outside the client area or beyond the last row or column, the
            // result has item -1, column -1 and LVHT_NOWHERE.
            Hit hit = hitTest(info->pt);
            info->flags = hit.flags;
            info->iItem = hit.item;
            info->iSubItem = hit.column;
            return hit.item;
        }
        case LVM_ENSUREVISIBLE: ensureVisible(static_cast<int>(wParam)); return TRUE;
        case LVM_SCROLL:
            // The vertical amount arrives in pixels but the list scrolls by whole rows. With rows
            // of 17 pixels, 40 moves two rows and 16 moves none. The horizontal amount is used in
            // pixels as it is.
            scrollTo(top_ + static_cast<int>(lParam) / rowHeight_);
            scrollX(left_ + static_cast<int>(wParam));
            return TRUE;
        case LVM_REDRAWITEMS:
        case LVM_UPDATE: InvalidateRect(hwnd(), nullptr, TRUE); return TRUE;
        default: return columnMessage(message, wParam, lParam);
        }
    }

    // The columns, the colours and the page.
    LRESULT columnMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case LVM_INSERTCOLUMNA:
            return insertColumn(static_cast<int>(wParam),
                                reinterpret_cast<const LVCOLUMNA*>(lParam));
        case LVM_SETCOLUMNA:
            return setColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
        case LVM_GETCOLUMNA:
            return getColumn(static_cast<int>(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
        case LVM_DELETECOLUMN: {
            int c = static_cast<int>(wParam);
            if (c < 0 || c >= static_cast<int>(columns_.size()))
                return FALSE;
            columns_.erase(columns_.begin() + c);
            // Texts are looked up by column position, so each item loses its text at the same
            // position, or the later columns would show their neighbours' texts. Items whose text
            // list ends before this column have nothing to lose.
            for (Item& item : items_)
                if (static_cast<int>(item.texts.size()) > c)
                    item.texts.erase(item.texts.begin() + c);
            layoutChanged();
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH: {
            int c = static_cast<int>(wParam);
            return c >= 0 && c < static_cast<int>(columns_.size())
                       ? columns_[static_cast<size_t>(c)].width
                       : 0;
        }
        case LVM_SETCOLUMNWIDTH:
            // The width is taken as a signed 16-bit value so that the negative autosize codes
            // survive the packing into the low word.
            return setColumnWidth(static_cast<int>(wParam), static_cast<SHORT>(LOWORD(lParam)));
        // There is no header window to return, because paintHeader() draws the headings in this
        // window.
        case LVM_GETHEADER: return 0;
        case LVM_GETBKCOLOR: return static_cast<LRESULT>(background());
        case LVM_SETBKCOLOR: return setColor(background_, lParam);
        case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(textColor());
        case LVM_SETTEXTCOLOR: return setColor(textColor_, lParam);
        // Unlike the other two colours this one is returned as stored, so CLR_DEFAULT or CLR_NONE
        // can come back.
        case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(textBackground_);
        case LVM_SETTEXTBKCOLOR: return setColor(textBackground_, lParam);
        case LVM_GETTOPINDEX: return top_;
        case LVM_GETCOUNTPERPAGE: return perPage();
        default: return stateMessage(message, wParam, lParam);
        }
    }

    // The items' states and texts, sorting, the selection and the extended styles.
    LRESULT stateMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (!item)
                return FALSE;
            int index = static_cast<int>(wParam);
            // Index -1 addresses every item. Each one asks the parent separately, and a refusal
            // for one neither stops the loop nor changes the result.
            if (index == -1) {
                for (int i = 0; i < static_cast<int>(items_.size()); ++i)
                    changeState(i, item->state, item->stateMask);
                return TRUE;
            }
            return valid(index) && changeState(index, item->state, item->stateMask);
        }
        case LVM_GETITEMSTATE: {
            int i = static_cast<int>(wParam);
            return valid(i) ? items_[static_cast<size_t>(i)].state & static_cast<UINT>(lParam) : 0;
        }
        case LVM_GETITEMTEXTA:
            return getText(static_cast<int>(wParam), reinterpret_cast<LVITEMA*>(lParam));
        case LVM_SETITEMTEXTA: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            int i = static_cast<int>(wParam);
            if (!item || !valid(i))
                return FALSE;
            setText(i, item->iSubItem, item->pszText);
            return TRUE;
        }
        // Only reserves memory for the expected number of items. The item count stays as it was.
        case LVM_SETITEMCOUNT: items_.reserve(wParam); return TRUE;
        case LVM_SORTITEMS:
            // The comparison function comes in lParam and the value handed on to it in wParam.
            return sort(lParam ? reinterpret_cast<PFNLVCOMPARE>(lParam) : nullptr,
                        static_cast<LPARAM>(wParam));
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(items_.begin(), items_.end(),
                                 [](const Item& i) { return i.state & LVIS_SELECTED; });
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = extended_;
            // A zero mask means that all the style bits are replaced. Otherwise only the bits in
            // the mask change: styles 0x21 with mask 0x20 and value 0 become 0x01.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
            extended_ = (extended_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
            // When check boxes are newly turned on, items without a state image become unchecked.
            // Those that already have one keep it, so a checked item stays checked.
            if ((extended_ & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
                for (Item& item : items_)
                    if (!checkStateOf(item.state))
                        item.state |= INDEXTOSTATEIMAGEMASK(1);
            // Check boxes can raise the row height, so the heights are renewed before the bars and
            // the picture.
            metrics();
            layoutChanged();
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return extended_;
        case LVM_GETSELECTIONMARK: return mark_;
        case LVM_SETSELECTIONMARK: {
            int old = mark_;
            mark_ = static_cast<int>(lParam);
            return old;
        }
        default: return byDefault();
        }
    }

private:
    // The selection's colour and the focus rectangle both depend on whether the window has the
    // focus, so the rows showing them are redrawn on either change.
    LRESULT focusMoved(UINT notification)
    {
        notifyCode(notification);
        invalidateItem(focused_);
        invalidateSelection();
        return 0;
    }
    // One column heading. Painting and text lookup go by the column's position in columns_;
    // subItem is kept and handed back by getColumn(). A width of 0 hides the column, as both paint
    // loops skip it.
    struct Column {
        int format = LVCFMT_LEFT;
        int width = 0;
        std::string text;
        int subItem = 0;
    };

    // One row. texts may be shorter than the number of columns, and textOf() supplies an empty
    // string for the rest. image and indent are stored for the caller and have no part in
    // painting.
    struct Item {
        std::vector<std::string> texts;
        UINT state = 0;
        LPARAM param = 0;
        int image = 0;
        int indent = 0;
    };

    // What lies under a point; the defaults describe a miss.
    struct Hit {
        int item = -1;
        int column = -1;
        UINT flags = LVHT_NOWHERE;
    };

    // Guards the use of an index from a message. Helpers such as changeState(), setText() and
    // toggleCheck() index items_ directly, so their callers check first.
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(items_.size()); }
    bool checkBoxes() const { return extended_ & LVS_EX_CHECKBOXES; }
    // The default is resolved at each call, so a change of the system colours shows at the next
    // paint.
    COLORREF background() const
    {
        return background_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : background_;
    }
    COLORREF textColor() const
    {
        return textColor_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : textColor_;
    }

    static LRESULT setColor(COLORREF& field, LPARAM value)
    {
        field = static_cast<COLORREF>(value);
        return TRUE;
    }

    // The row height is the font height plus 2, but at least 17 with check boxes. A font 13 pixels
    // high gives rows of 15 without boxes and 17 with them, and a header of 21. A header height of
    // 0 means no header, which the other methods need not treat specially.
    void metrics()
    {
        int text = fontHeight(font());
        rowHeight_ = std::max(text + 2, checkBoxes() ? kStateImageWidth + 1 : 0);
        headerHeight_ = (style() & LVS_NOCOLUMNHEADER) ? 0 : text + 8;
    }

    // Counts whole rows only; a row cut off at the bottom is left out. The result is 0 when the
    // window is too low for one row, so callers that need a page size raise it to at least 1.
    int perPage() const
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        return std::max(0, static_cast<int>((r.bottom - headerHeight_) / rowHeight_));
    }

    int totalWidth() const
    {
        int w = 0;
        for (const Column& c : columns_)
            w += c.width;
        return w;
    }

    // Left edge of a column in client coordinates, negative once it is scrolled off. The column
    // may equal the number of columns, which gives the right end of the last one; paintHeader()
    // uses this.
    int columnLeft(int column) const
    {
        int x = -left_;
        for (int c = 0; c < column; ++c)
            x += columns_[static_cast<size_t>(c)].width;
        return x;
    }

    // The place of a row relative to top_, whether it is in view or not. With a header of 20, rows
    // of 17 and top_ at 3, item 5 starts at 20 + 2 * 17 = 54, while item 2 starts at 3, under the
    // header.
    RECT rowRect(int item) const
    {
        int y = headerHeight_ + (item - top_) * rowHeight_;
        return {-left_, y, totalWidth() - left_, y + rowHeight_};
    }

    RECT cellRect(int item, int column) const
    {
        RECT r = rowRect(item);
        r.left = columnLeft(column);
        // A list without columns still asks for column 0 through stateRect() and itemRect(), and
        // gets a cell of no width.
        r.right = r.left + (column < static_cast<int>(columns_.size())
                                ? columns_[static_cast<size_t>(column)].width
                                : 0);
        return r;
    }

    // The strip for the check box, 2 pixels in from the cell's edge. Without check boxes it has no
    // width, so its right edge still serves as the start of the label.
    RECT stateRect(int item) const
    {
        RECT r = cellRect(item, 0);
        r.left += 2;
        r.right = r.left + (checkBoxes() ? kStateImageWidth : 0);
        return r;
    }

    const std::string& textOf(const Item& item, int column) const
    {
        // The result is a reference, so the empty text has to outlive the call.
        static const std::string empty;
        return column < static_cast<int>(item.texts.size())
                   ? item.texts[static_cast<size_t>(column)]
                   : empty;
    }

    RECT itemRect(int item, UINT part) const
    {
        RECT row = rowRect(item);
        switch (part) {
        case LVIR_ICON: return stateRect(item);
        case LVIR_LABEL: {
            RECT label = cellRect(item, 0);
            label.left = stateRect(item).right;
            return label;
        }
        // Without full row select the bounds cover the first cell after the check box. paintRow()
        // narrows them further to the text's width.
        case LVIR_SELECTBOUNDS:
            if (!(extended_ & LVS_EX_FULLROWSELECT)) {
                RECT r = cellRect(item, 0);
                r.left = stateRect(item).right;
                return r;
            }
            return row;
        default: return row;
        }
    }

    // Finds the row by division and the column by comparing edges. The part of a row beyond the
    // last column counts as a miss, so a click there clears the selection. A hidden column can't
    // be hit, since its left and right edges are equal.
    Hit hitTest(POINT p) const
    {
        Hit hit;
        RECT client;
        GetClientRect(hwnd(), &client);
        if (p.y < headerHeight_ || !PtInRect(&client, p))
            return hit;
        int item = top_ + (p.y - headerHeight_) / rowHeight_;
        if (!valid(item) || p.x >= totalWidth() - left_)
            return hit;
        hit.item = item;
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
            if (p.x >= columnLeft(c) &&
                p.x < columnLeft(c) + columns_[static_cast<size_t>(c)].width)
                hit.column = c;
        RECT state = stateRect(item);
        // Any place in the row outside the check box counts as the label, sub-item columns
        // included.
        hit.flags = checkBoxes() && PtInRect(&state, p) ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
        return hit;
    }

    // Changes an item's state after asking the parent; false when it refused.
    bool changeState(int index, UINT state, UINT mask)
    {
        Item& item = items_[static_cast<size_t>(index)];
        UINT old = item.state;
        // Bits outside the mask keep their old value. State 0x2003 with state 0 and mask 0x0001
        // becomes 0x2002.
        UINT next = (old & ~mask) | (state & mask);
        // A change to what is already set succeeds without a notification, so callers may ask for
        // it freely.
        if (next == old)
            return true;
        NMLISTVIEW change{};
        change.iItem = index;
        change.uNewState = next;
        change.uOldState = old;
        change.uChanged = LVIF_STATE;
        change.lParam = item.param;
        // The parent can veto by returning nonzero. Nothing has been altered up to here, so a
        // refusal needs no undoing.
        if (notify(LVN_ITEMCHANGING, change.hdr))
            return false;
        item.state = next;
        // Keeps the rule that at most one item has LVIS_FOCUSED and that focused_ names it. The
        // item losing the focus has its bit cleared directly, without a notification of its own.
        if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
            int previous = focused_;
            focused_ = index;
            if (valid(previous) && previous != index)
                items_[static_cast<size_t>(previous)].state &= ~LVIS_FOCUSED;
            invalidateItem(previous);
        } else if (!(next & LVIS_FOCUSED) && index == focused_) {
            focused_ = -1;
        }
        invalidateItem(index);
        // The structure is used again for the second notification, so it starts with a blank
        // header.
        change.hdr = {};
        notify(LVN_ITEMCHANGED, change.hdr);
        return true;
    }

    // Selects one item alone, giving it the focus.
    void selectOnly(int index)
    {
        // The others are cleared before the new item is set, each through changeState(), so the
        // parent hears of every item that changes and may keep some selected. Index -1 clears
        // everything and drops the mark.
        for (int i = 0; i < static_cast<int>(items_.size()); ++i)
            if (i != index &&
                (items_[static_cast<size_t>(i)].state & (LVIS_SELECTED | LVIS_FOCUSED)))
                changeState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (valid(index))
            changeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        mark_ = index;
    }

    // Makes the selection exactly the range, both ends included and in either order, and deselects
    // the rest. From 5 to 2 selects items 2 to 5. Focus and mark_ are left alone, so a later Shift
    // action can stretch the range from the same anchor.
    void selectRange(int from, int to)
    {
        if (from > to)
            std::swap(from, to);
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
            bool inside = i >= from && i <= to;
            bool selected = items_[static_cast<size_t>(i)].state & LVIS_SELECTED;
            if (inside != selected)
                changeState(i, inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }

    void toggleCheck(int index)
    {
        UINT check = checkStateOf(items_[static_cast<size_t>(index)].state);
        // Only state 2 turns into 1. An item with no state image yet counts as unchecked and
        // becomes checked.
        changeState(index, INDEXTOSTATEIMAGEMASK(check == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
    }

    // The order of the tests matters: the header comes first, then the right button, the check
    // box, empty space, and last the Shift, Control and plain cases.
    void press(UINT message, WPARAM keys, POINT p)
    {
        if (GetFocus() != hwnd())
            SetFocus(hwnd());
        if (p.y < headerHeight_) {
            columnClick(p);
            return;
        }
        Hit hit = hitTest(p);
        if (message == WM_RBUTTONDOWN) {
            // A right press on a selected item keeps the whole selection, so a command can apply
            // to all of it. On an unselected item it selects that one alone.
            if (hit.item >= 0 && !(items_[static_cast<size_t>(hit.item)].state & LVIS_SELECTED))
                selectOnly(hit.item);
            clickNotify(NM_RCLICK, p);
            return;
        }
        // A press on the check box changes the check and leaves selection, focus and mark as they
        // are.
        if (hit.flags == LVHT_ONITEMSTATEICON && message == WM_LBUTTONDOWN) {
            toggleCheck(hit.item);
        } else if (hit.item < 0) {
            // A press on empty space clears the selection, unless Control or Shift shows that the
            // user is adding to it.
            if (!(keys & (MK_CONTROL | MK_SHIFT)))
                selectOnly(-1);
        } else if ((keys & MK_SHIFT) && !(style() & LVS_SINGLESEL) && valid(mark_)) {
            selectRange(mark_, hit.item);
            changeState(hit.item, LVIS_FOCUSED, LVIS_FOCUSED);
        } else if ((keys & MK_CONTROL) && !(style() & LVS_SINGLESEL)) {
            bool selected = items_[static_cast<size_t>(hit.item)].state & LVIS_SELECTED;
            changeState(hit.item, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
            // A Control press becomes the new anchor, unlike a Shift press.
            mark_ = hit.item;
        } else {
            selectOnly(hit.item);
        }
        if (message == WM_LBUTTONDBLCLK)
            clickNotify(NM_DBLCLK, p);
        else
            SetCapture(hwnd());
    }

    // Tests the point again instead of taking the earlier result, since a release may lie over a
    // different row than the press. The notification is sent for a miss too, with item -1 and zero
    // state and param.
    void clickNotify(UINT code, POINT p)
    {
        Hit hit = hitTest(p);
        NMITEMACTIVATE click{};
        click.iItem = hit.item;
        // A miss has column -1, which is reported as sub-item 0.
        click.iSubItem = std::max(0, hit.column);
        click.ptAction = p;
        if (valid(hit.item)) {
            click.uNewState = items_[static_cast<size_t>(hit.item)].state;
            click.lParam = items_[static_cast<size_t>(hit.item)].param;
        }
        if (GetKeyState(VK_SHIFT) < 0)
            click.uKeyFlags |= 0x0004;  // LVKF_SHIFT
        if (GetKeyState(VK_CONTROL) < 0)
            click.uKeyFlags |= 0x0002;  // LVKF_CONTROL
        notify(code, click.hdr);
    }

    // Reports the heading under the point, with -1 for the item because none is involved. Past the
    // last column nothing is sent. Sorting is left to the parent, which can answer with
    // LVM_SORTITEMS.
    void columnClick(POINT p)
    {
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
            if (p.x >= columnLeft(c) &&
                p.x < columnLeft(c) + columns_[static_cast<size_t>(c)].width) {
                NMLISTVIEW click{};
                click.iItem = -1;
                click.iSubItem = c;
                click.ptAction = p;
                notify(LVN_COLUMNCLICK, click.hdr);
                return;
            }
    }

    void key(UINT vk)
    {
        NMLVKEYDOWN down{};
        down.wVKey = static_cast<WORD>(vk);
        // The parent hears of each key first, even in an empty list. Its handler may change the
        // list, so the count and the focus are read only after this.
        notify(LVN_KEYDOWN, down.hdr);
        if (items_.empty())
            return;
        int last = static_cast<int>(items_.size()) - 1;
        // With no focused item the start is -1, one before the first row, so Down, Up and Page Up
        // all arrive at row 0.
        int from = valid(focused_) ? focused_ : -1;
        int to = from;
        switch (vk) {
        case VK_UP: to = std::max(0, from - 1); break;
        case VK_DOWN: to = std::min(last, from + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = last; break;
        // A page moves one row less than fits, so that one row stays in view as a guide. With 10
        // rows to a page and the focus on 20, Page Up goes to 11. The inner maximum makes the key
        // move at least one row in a very low window.
        case VK_PRIOR: to = std::max(0, from - std::max(1, perPage() - 1)); break;
        // A missing focus counts as row 0 here, or the first Page Down would fall one row short.
        case VK_NEXT: to = std::min(last, std::max(0, from) + std::max(1, perPage() - 1)); break;
        case VK_SPACE:
            if (checkBoxes() && valid(focused_))
                toggleCheck(focused_);
            return;
        case VK_RETURN: notifyCode(NM_RETURN); return;
        default: return;
        }
        // At either end of the list the key changes nothing, so a selection of several items
        // survives it.
        if (to == from && valid(from))
            return;
        if (GetKeyState(VK_SHIFT) < 0 && !(style() & LVS_SINGLESEL) && valid(mark_)) {
            // The range is rebuilt from the mark each time, so reversing direction with Shift held
            // shrinks it again.
            selectRange(mark_, to);
            changeState(to, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
            selectOnly(to);
        }
        ensureVisible(to);
    }

    // Scrolls as little as possible. With 10 rows to a page and top_ at 0, item 12 moves the top
    // to 3, which makes it the last whole row. An item already in view moves nothing.
    void ensureVisible(int index)
    {
        if (!valid(index))
            return;
        int page = std::max(1, perPage());
        if (index < top_)
            scrollTo(index);
        else if (index >= top_ + page)
            scrollTo(index - page + 1);
    }

    // The highest top row that still fills the page: 25 items with 10 to a page give 15. A list
    // that fits entirely gives 0.
    int maxTop() const
    {
        return std::max(0, static_cast<int>(items_.size()) - std::max(1, perPage()));
    }

    // The way to move top_ on user input. It limits any request to the valid range, so callers can
    // pass sums that overshoot.
    void scrollTo(int top)
    {
        top = std::clamp(top, 0, maxTop());
        if (top == top_)
            return;
        top_ = top;
        SetScrollPos(hwnd(), SB_VERT, top_, TRUE);
        RECT rows;
        GetClientRect(hwnd(), &rows);
        // The header doesn't move vertically, so only the rows are redrawn.
        rows.top = headerHeight_;
        InvalidateRect(hwnd(), &rows, TRUE);
    }

    void scrollX(int left)
    {
        RECT client;
        GetClientRect(hwnd(), &client);
        // The furthest offset puts the last column's right edge at the window's edge. Columns 500
        // wide in a window of 300 allow 0 to 200, and columns that fit allow only 0.
        left = std::clamp(left, 0, std::max(0, static_cast<int>(totalWidth() - client.right)));
        if (left == left_)
            return;
        left_ = left;
        SetScrollPos(hwnd(), SB_HORZ, left_, TRUE);
        // The headings shift along with the cells, so here the header is redrawn too.
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    void vscroll(WORD code)
    {
        scrollTo(scrollRequest(hwnd(), SB_VERT, code, top_, std::max(1, perPage()), maxTop()));
    }

    void hscroll(WORD code)
    {
        RECT client;
        GetClientRect(hwnd(), &client);
        switch (code) {
        case SB_LINELEFT: scrollX(left_ - 8); break;
        case SB_LINERIGHT: scrollX(left_ + 8); break;
        case SB_PAGELEFT: scrollX(left_ - client.right); break;
        case SB_PAGERIGHT: scrollX(left_ + client.right); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The thumb position is asked from the scroll bar because the message carries only 16
            // bits of it.
            SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd(), SB_HORZ, &info);
            scrollX(info.nTrackPos);
            break;
        }
        default: break;
        }
    }

    // Tells both bars their range, page and position. The range ends are inclusive, hence the
    // count less one: 10 items with a page of 10 give range 0 to 9, and Windows hides the bar
    // because the page covers it all.
    void updateScrollBars()
    {
        // Showing a bar resizes the client area, which comes back here through WM_SIZE.
        if ((style() & LVS_NOSCROLL) || updatingBars_)
            return;
        updatingBars_ = true;
        SCROLLINFO v{sizeof v,
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, static_cast<int>(items_.size()) - 1),
                     static_cast<UINT>(std::max(1, perPage())),
                     top_,
                     0};
        SetScrollInfo(hwnd(), SB_VERT, &v, TRUE);
        RECT client;
        // Read after the vertical bar is set, because showing or hiding that bar changes the width
        // available.
        GetClientRect(hwnd(), &client);
        SCROLLINFO h{sizeof h,
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, totalWidth() - 1),
                     static_cast<UINT>(std::max<LONG>(1, client.right)),
                     left_,
                     0};
        SetScrollInfo(hwnd(), SB_HORZ, &h, TRUE);
        // After removals or a taller window the old top row may lie too far down, which would
        // leave blank space below the last item.
        top_ = std::clamp(top_, 0, maxTop());
        updatingBars_ = false;
    }

    void layoutChanged()
    {
        updateScrollBars();
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    // Ignores an index that names no item, so callers can pass focused_ or an earlier focus
    // without checking. The full client width is redrawn, not just the columns.
    void invalidateItem(int index)
    {
        if (!valid(index))
            return;
        RECT r = rowRect(index);
        r.left = 0;
        RECT client;
        GetClientRect(hwnd(), &client);
        r.right = client.right;
        InvalidateRect(hwnd(), &r, TRUE);
    }

    void invalidateSelection()
    {
        // One row more than a page, to include a row that is partly visible at the bottom.
        int end = std::min(static_cast<int>(items_.size()), top_ + perPage() + 1);
        for (int i = top_; i < end; ++i)
            if (items_[static_cast<size_t>(i)].state & LVIS_SELECTED)
                invalidateItem(i);
    }

    void setText(int index, int column, const char* text)
    {
        if (column < 0)
            return;
        Item& item = items_[static_cast<size_t>(index)];
        // The list of texts grows on demand. Setting column 3 on an item with one text adds empty
        // ones for the columns between.
        if (static_cast<int>(item.texts.size()) <= column)
            item.texts.resize(static_cast<size_t>(column) + 1);
        // The pointer value -1 is the Windows mark for text supplied by callback. It is no address
        // and must not be read, so it is stored as an empty text, as is null.
        item.texts[static_cast<size_t>(column)] =
            text && text != reinterpret_cast<char*>(-1) ? text : "";
        invalidateItem(index);
    }

    // Adds a row and returns where it went, or -1. Only whole items are accepted, so a sub-item
    // number other than 0 fails. An index past the end appends: 99 in a list of 3 becomes 3.
    LRESULT insert(const LVITEMA* in)
    {
        if (!in || in->iSubItem != 0 || in->iItem < 0)
            return -1;
        int index = std::min(in->iItem, static_cast<int>(items_.size()));
        Item item;
        item.texts.resize(std::max<size_t>(1, columns_.size()));
        if ((in->mask & LVIF_TEXT) && in->pszText && in->pszText != reinterpret_cast<char*>(-1))
            item.texts[0] = in->pszText;
        if (in->mask & LVIF_PARAM)
            item.param = in->lParam;
        if (in->mask & LVIF_IMAGE)
            item.image = in->iImage;
        if (in->mask & LVIF_STATE)
            item.state = in->state & in->stateMask;
        // Keeps the rule that with check boxes on, each item has a state image.
        if (checkBoxes() && !checkStateOf(item.state))
            item.state |= INDEXTOSTATEIMAGEMASK(1);
        items_.insert(items_.begin() + index, std::move(item));
        // The items from this index on have moved down by one, so the focus and the mark follow
        // the items they name. This comes before the new item's own focus is looked at, so that
        // the old focused item is found at its new place.
        if (focused_ >= index)
            ++focused_;
        if (mark_ >= index)
            ++mark_;
        // An item may arrive already focused. The former one gives up its bit, so that only one
        // has it.
        if (items_[static_cast<size_t>(index)].state & LVIS_FOCUSED) {
            if (valid(focused_))
                items_[static_cast<size_t>(focused_)].state &= ~LVIS_FOCUSED;
            focused_ = index;
        }
        updateScrollBars();
        invalidateFrom(index);
        NMLISTVIEW inserted{};
        inserted.iItem = index;
        inserted.lParam = items_[static_cast<size_t>(index)].param;
        notify(LVN_INSERTITEM, inserted.hdr);
        return index;
    }

    // Redraws from a row down to the bottom, because adding or removing an item shifts all that
    // follow. A row above the view starts the area just below the header, and one below the view
    // redraws nothing.
    void invalidateFrom(int index)
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        r.top = std::max<LONG>(headerHeight_, rowRect(index).top);
        if (r.top < r.bottom)
            InvalidateRect(hwnd(), &r, TRUE);
    }

    BOOL setItem(const LVITEMA* in)
    {
        if (!in || !valid(in->iItem))
            return FALSE;
        Item& item = items_[static_cast<size_t>(in->iItem)];
        if (in->mask & LVIF_TEXT)
            setText(in->iItem, in->iSubItem, in->pszText);
        // Param, image, indent and state belong to the whole item, so they are ignored when a
        // sub-item is addressed.
        if (in->iSubItem == 0) {
            if (in->mask & LVIF_PARAM)
                item.param = in->lParam;
            if (in->mask & LVIF_IMAGE)
                item.image = in->iImage;
            if (in->mask & LVIF_INDENT)
                item.indent = in->iIndent;
            // State goes last because the parent can refuse it. The call then returns FALSE,
            // though the text and other fields given have already been stored.
            if ((in->mask & LVIF_STATE) && !changeState(in->iItem, in->state, in->stateMask))
                return FALSE;
        }
        invalidateItem(in->iItem);
        return TRUE;
    }

    BOOL getItem(LVITEMA* out) const
    {
        if (!out || !valid(out->iItem))
            return FALSE;
        const Item& item = items_[static_cast<size_t>(out->iItem)];
        if (out->mask & LVIF_TEXT)
            copyText(textOf(item, out->iSubItem), out->pszText, out->cchTextMax);
        if (out->mask & LVIF_PARAM)
            out->lParam = item.param;
        if (out->mask & LVIF_IMAGE)
            out->iImage = item.image;
        if (out->mask & LVIF_STATE)
            out->state = item.state & out->stateMask;
        if (out->mask & LVIF_INDENT)
            out->iIndent = item.indent;
        return TRUE;
    }

    // Copies as much as fits and always ends it with a zero, which the size includes. "hello" into
    // a buffer of 4 gives "hel" and returns 3. Without a buffer or with a size below 1 nothing is
    // written.
    static int copyText(const std::string& text, char* buffer, int size)
    {
        if (!buffer || size <= 0)
            return 0;
        size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        text.copy(buffer, n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }

    LRESULT getText(int index, LVITEMA* out) const
    {
        if (!out || !valid(index))
            return 0;
        return copyText(textOf(items_[static_cast<size_t>(index)], out->iSubItem), out->pszText,
                        out->cchTextMax);
    }

    BOOL remove(int index)
    {
        if (!valid(index))
            return FALSE;
        NMLISTVIEW removed{};
        removed.iItem = index;
        removed.lParam = items_[static_cast<size_t>(index)].param;
        // Sent while the item is still in the list, so the parent can read it and release what its
        // param refers to.
        notify(LVN_DELETEITEM, removed.hdr);
        items_.erase(items_.begin() + index);
        // Keeps the focus and the mark on their items. After removing item 3, an index of 5
        // becomes 4, 2 stays, and 3 itself becomes -1.
        for (int* i : {&focused_, &mark_})
            if (*i == index)
                *i = -1;
            else if (*i > index)
                --*i;
        updateScrollBars();
        invalidateFrom(index);
        return TRUE;
    }

    BOOL removeAll()
    {
        NMLISTVIEW all{};
        all.iItem = -1;
        // A nonzero answer means that the parent doesn't want a notification for each item. The
        // items are removed either way.
        bool quiet = notify(LVN_DELETEALLITEMS, all.hdr) != 0;
        if (!quiet)
            for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
                NMLISTVIEW removed{};
                removed.iItem = i;
                removed.lParam = items_[static_cast<size_t>(i)].param;
                notify(LVN_DELETEITEM, removed.hdr);
            }
        items_.clear();
        focused_ = mark_ = -1;
        top_ = 0;
        layoutChanged();
        return TRUE;
    }

    // Searches strictly after the start, or before it with LVNI_ABOVE, so passing back each result
    // walks through all matches. Start -1 begins with the first item. An item must meet every flag
    // given; with neither flag set, the next item matches.
    int next(int start, UINT flags) const
    {
        int count = static_cast<int>(items_.size());
        auto matches = [&](int i) {
            UINT state = items_[static_cast<size_t>(i)].state;
            return (!(flags & LVNI_SELECTED) || (state & LVIS_SELECTED)) &&
                   (!(flags & LVNI_FOCUSED) || (state & LVIS_FOCUSED));
        };
        if (flags & LVNI_ABOVE) {
            for (int i = start - 1; i >= 0; --i)
                if (matches(i))
                    return i;
            return -1;
        }
        for (int i = start + 1; i < count; ++i)
            if (matches(i))
                return i;
        return -1;
    }

    // Also searches after the start, with -1 for the whole list. If both a param and a string are
    // given, either one is enough. Only the first column's text is compared, ignoring case, and
    // the partial flag accepts a text that begins with the string.
    int find(int start, const LVFINDINFOA* info) const
    {
        if (!info)
            return -1;
        for (int i = start + 1; i < static_cast<int>(items_.size()); ++i) {
            const Item& item = items_[static_cast<size_t>(i)];
            if ((info->flags & LVFI_PARAM) && item.param == info->lParam)
                return i;
            if ((info->flags & (LVFI_STRING | LVFI_PARTIAL)) && info->psz) {
                const std::string& text = textOf(item, 0);
                if ((info->flags & LVFI_PARTIAL) ? startsWithIgnoreCase(text, info->psz)
                                                 : equalsIgnoreCase(text, info->psz))
                    return i;
            }
        }
        return -1;
    }

    // The comparison sees the items' params, not their texts or positions. Items it calls equal
    // keep their order, so sorting by one column and then another leaves the first order within
    // equal groups.
    BOOL sort(PFNLVCOMPARE compare, LPARAM value)
    {
        if (!compare)
            return FALSE;
        LPARAM focusedParam = valid(focused_) ? items_[static_cast<size_t>(focused_)].param : 0;
        std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
            return compare(a.param, b.param, value) < 0;
        });
        // The items have moved, so the focus index is found again from the state bit that
        // travelled with its item, together with the param noted before the sort.
        focused_ = -1;
        for (int i = 0; i < static_cast<int>(items_.size()); ++i)
            if ((items_[static_cast<size_t>(i)].state & LVIS_FOCUSED) &&
                items_[static_cast<size_t>(i)].param == focusedParam)
                focused_ = i;
        InvalidateRect(hwnd(), nullptr, TRUE);
        return TRUE;
    }

    LRESULT insertColumn(int index, const LVCOLUMNA* in)
    {
        if (!in || index < 0)
            return -1;
        index = std::min(index, static_cast<int>(columns_.size()));
        Column column;
        // The default sub-item number is the column's position; setColumn() below replaces it if
        // the caller gives one.
        column.subItem = index;
        columns_.insert(columns_.begin() + index, column);
        // Sub-item texts stay with their sub-item numbers, which follow the columns.
        for (Item& item : items_)
            if (static_cast<int>(item.texts.size()) > index && index > 0)
                item.texts.insert(item.texts.begin() + index, std::string());
        // Fills in the new column from the caller's fields and also refreshes the layout, so it
        // has to run after the column is in the list.
        setColumn(index, in);
        return index;
    }

    // Changes only the fields named in the mask, as getColumn() fills only those. A negative width
    // is stored as 0.
    BOOL setColumn(int index, const LVCOLUMNA* in)
    {
        if (!in || index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        Column& c = columns_[static_cast<size_t>(index)];
        if (in->mask & LVCF_FMT)
            c.format = in->fmt;
        if (in->mask & LVCF_WIDTH)
            c.width = std::max(0, in->cx);
        if ((in->mask & LVCF_TEXT) && in->pszText)
            c.text = in->pszText;
        if (in->mask & LVCF_SUBITEM)
            c.subItem = in->iSubItem;
        layoutChanged();
        return TRUE;
    }

    BOOL getColumn(int index, LVCOLUMNA* out) const
    {
        if (!out || index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        const Column& c = columns_[static_cast<size_t>(index)];
        if (out->mask & LVCF_FMT)
            out->fmt = c.format;
        if (out->mask & LVCF_WIDTH)
            out->cx = c.width;
        if (out->mask & LVCF_TEXT)
            copyText(c.text, out->pszText, out->cchTextMax);
        if (out->mask & LVCF_SUBITEM)
            out->iSubItem = c.subItem;
        return TRUE;
    }

    BOOL setColumnWidth(int index, int width)
    {
        if (index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        // Both codes fit the column to its widest text, and the second counts the heading too. A
        // widest text of 40 gives 40 + 2 * 6 = 52, or 68 in the first column with check boxes.
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
            int widest = width == LVSCW_AUTOSIZE_USEHEADER
                             ? textWidth(font(), columns_[static_cast<size_t>(index)].text)
                             : 0;
            for (const Item& item : items_)
                widest = std::max(widest, textWidth(font(), textOf(item, index)));
            width = widest + 2 * kCellPadding + (index == 0 && checkBoxes() ? kStateImageWidth : 0);
        }
        columns_[static_cast<size_t>(index)].width = std::max(0, width);
        layoutChanged();
        return TRUE;
    }

    // The two lowest bits hold the alignment. The mask removes other format flags, which would
    // keep the cases from matching.
    static UINT alignment(int format)
    {
        switch (format & 3) {
        case LVCFMT_RIGHT: return DT_RIGHT;
        case LVCFMT_CENTER: return DT_CENTER;
        default: return DT_LEFT;
        }
    }

    // Paints back to front: background, rows, then header. Only the rows touching the area to be
    // painted are drawn.
    void onPaint(HDC hdc, const PAINTSTRUCT& ps) override
    {
        RECT client;
        GetClientRect(hwnd(), &client);
        HBRUSH back = CreateSolidBrush(background());
        FillRect(hdc, &ps.rcPaint, back);
        DeleteObject(back);
        FontScope selected(hdc, font());
        // Text is drawn without a background of its own, or it would cover the highlight behind
        // it.
        SetBkMode(hdc, TRANSPARENT);
        // An area starting inside the header gives a negative or zero quotient, which is raised to
        // 0. With a header of 20 and rows of 17, a top of 60 skips the first two visible rows.
        int first = top_ + std::max<int>(0, (ps.rcPaint.top - headerHeight_) / rowHeight_);
        // The extra one takes in the row that the lower edge cuts through. The item count limits
        // it in a short list.
        int last = std::min<int>(static_cast<int>(items_.size()),
                                 top_ + (ps.rcPaint.bottom - headerHeight_) / rowHeight_ + 1);
        for (int i = first; i < last; ++i)
            paintRow(hdc, i);
        // Drawn last so that it covers anything a row has put in its place.
        if (headerHeight_ > 0 && ps.rcPaint.top < headerHeight_)
            paintHeader(hdc, client);
    }

    void paintHeader(HDC hdc, const RECT& client)
    {
        RECT bar{client.left, 0, client.right, headerHeight_};
        fillSysColor(hdc, bar, COLOR_BTNFACE);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            const Column& column = columns_[static_cast<size_t>(c)];
            if (column.width == 0)
                continue;
            RECT r{columnLeft(c), 0, columnLeft(c) + column.width, headerHeight_};
            RECT edge = r;
            // The edge is drawn on a copy because BF_ADJUST shrinks the rectangle it is given.
            DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT | BF_ADJUST);
            RECT text = r;
            InflateRect(&text, -kCellPadding, 0);
            DrawTextA(hdc, column.text.c_str(), -1, &text,
                      alignment(column.format) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX |
                          DT_END_ELLIPSIS);
        }
        // The rest of the header is an empty column heading.
        RECT rest{columnLeft(static_cast<int>(columns_.size())), 0, client.right, headerHeight_};
        if (rest.left < rest.right)
            DrawEdge(hdc, &rest, EDGE_RAISED, BF_RECT);
    }

    // Draws the highlight first, then the cells over it, then the grid lines and last the focus
    // rectangle.
    void paintRow(HDC hdc, int index)
    {
        const Item& item = items_[static_cast<size_t>(index)];
        bool focusedWindow = GetFocus() == hwnd();
        bool selected = item.state & LVIS_SELECTED;
        // Without the focus a selection is hidden unless the style asks for it. It is then drawn
        // in the button colour.
        bool showSelection = selected && (focusedWindow || (style() & LVS_SHOWSELALWAYS));
        bool enabled = IsWindowEnabled(hwnd());
        RECT selection = itemRect(index, LVIR_SELECTBOUNDS);
        if (!(extended_ & LVS_EX_FULLROWSELECT)) {
            // Only the label's text is highlighted.
            int width = textWidth(font(), textOf(item, 0)) + 2 * kCellPadding;
            selection.right = std::min<LONG>(selection.right, selection.left + width);
        }
        if (showSelection) {
            fillSysColor(hdc, selection, focusedWindow ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        } else if (textBackground_ != CLR_DEFAULT && textBackground_ != CLR_NONE) {
            HBRUSH brush = CreateSolidBrush(textBackground_);
            FillRect(hdc, &selection, brush);
            DeleteObject(brush);
        }
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            const Column& column = columns_[static_cast<size_t>(c)];
            if (column.width == 0)
                continue;
            RECT cell = cellRect(index, c);
            if (c == 0 && checkBoxes()) {
                RECT state = stateRect(index);
                // Centres the box in its strip: (16 - 13) / 2 puts it 1 pixel in, and the same is
                // done over the row's height.
                RECT box{state.left + (kStateImageWidth - kCheckBoxSize) / 2,
                         (state.top + state.bottom - kCheckBoxSize) / 2, 0, 0};
                box.right = box.left + kCheckBoxSize;
                box.bottom = box.top + kCheckBoxSize;
                UINT check = checkStateOf(item.state) == 2 ? DFCS_CHECKED : 0;
                DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | check);
                // The first column's text starts after the check box, which matches the extra
                // width that autosizing adds.
                cell.left = state.right;
            }
            bool inSelection = showSelection && (c == 0 || (extended_ & LVS_EX_FULLROWSELECT));
            // A disabled window greys all text, selected or not. The highlight's text colour is
            // used only on the focused highlight, since the pale one needs the normal colour.
            COLORREF color = !enabled                       ? GetSysColor(COLOR_GRAYTEXT)
                             : inSelection && focusedWindow ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                            : textColor();
            SetTextColor(hdc, color);
            RECT text = cell;
            InflateRect(&text, -kCellPadding, 0);
            DrawTextA(hdc, textOf(item, c).c_str(), -1, &text,
                      alignment(column.format) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX |
                          DT_END_ELLIPSIS);
            if (extended_ & LVS_EX_GRIDLINES) {
                // The line takes the cell's last pixel column, so grid lines add nothing to the
                // widths.
                RECT line{cell.right - 1, cell.top, cell.right, cell.bottom};
                fillSysColor(hdc, line, COLOR_BTNFACE);
            }
        }
        if (extended_ & LVS_EX_GRIDLINES) {
            RECT row = rowRect(index);
            RECT line{row.left, row.bottom - 1, row.right, row.bottom};
            fillSysColor(hdc, line, COLOR_BTNFACE);
        }
        if (index == focused_ && focusedWindow)
            DrawFocusRect(hdc, &selection);
    }

    std::vector<Column> columns_;
    std::vector<Item> items_;
    // The LVS_EX_ bits, kept apart from the window's own style bits.
    DWORD extended_ = 0;
    // Index of the first row shown. It counts rows, whereas left_ counts pixels.
    int top_ = 0;
    int left_ = 0;
    // Index of the item with LVIS_FOCUSED, or -1. Insertion, removal and sorting have to keep it
    // in step with the items.
    int focused_ = -1;
    // Anchor for selecting ranges with Shift, or -1 for none. LVM_SETSELECTIONMARK stores any
    // value, so it is checked with valid() before use.
    int mark_ = -1;
    // Used as a divisor in perPage(), hitTest() and painting, so it must never be 0. The starting
    // value holds until metrics() runs.
    int rowHeight_ = 17;
    int headerHeight_ = 20;
    // True while updateScrollBars() is at work, so that the size messages it causes return at
    // once.
    bool updatingBars_ = false;
    COLORREF background_ = CLR_DEFAULT;
    COLORREF textColor_ = CLR_DEFAULT;
    COLORREF textBackground_ = CLR_DEFAULT;
};

}  // namespace

void registerListViewClass()
{
    // CS_DBLCLKS is needed for double click messages to arrive at all. The two redraw styles
    // repaint the whole window when its size changes, which is why onSize() only has to update the
    // bars.
    registerControlClass<ListView>(WC_LISTVIEWA, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW,
                                   COLOR_WINDOW);
}

}  // namespace platform::gui
