// The tree view.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/controls/TreeView.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// A hierarchy of nodes is flattened into a list of rows, and painting, hit testing, scrolling and
// keyboard movement work on row numbers in that list. Window messages enter through onMessage,
// which turns handles into nodes and passes them to the methods for items, selection, expansion or
// scrolling. Whatever alters the order, the expansion or the row height must end in changed(),
// which drops the cached rows, corrects the scroll position and repaints. Selection and expansion
// go through select() and expand(), which ask the parent before touching any state and tell it
// afterwards.
constexpr int kButtonSize = 9;
// Pixels on each side of the text: labelRect adds it twice to the width, paintRow takes it off
// again before drawing.
constexpr int kLabelPadding = 2;

class TreeView : public Control {
public:
    TreeView(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd, DEFAULT_GUI_FONT) {}

    LRESULT onGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    LRESULT onCreate(const CREATESTRUCTA&) override
    {
        metrics();
        return 0;
    }
    LRESULT onSize(int, int) override
    {
        updateScrollBar();
        return 0;
    }
    void onFontChanged() override
    {
        metrics();
        updateScrollBar();
    }
    LRESULT onSetFocus(HWND) override
    {
        notifyCode(NM_SETFOCUS);
        // The caret row looks different with and without the focus (highlight colour, focus
        // rectangle), so it is repainted on both changes.
        invalidate(caret_);
        return 0;
    }
    LRESULT onKillFocus(HWND) override
    {
        notifyCode(NM_KILLFOCUS);
        invalidate(caret_);
        return 0;
    }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_LBUTTONDOWN: press(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case WM_LBUTTONDBLCLK:
            doubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_RBUTTONDOWN:
            if (GetFocus() != hwnd())
                SetFocus(hwnd());
            notifyCode(NM_RCLICK);
            return 0;
        case WM_KEYDOWN: key(static_cast<UINT>(wParam)); return 0;
        case WM_VSCROLL: vscroll(LOWORD(wParam)); return 0;
        // The sum may fall outside the rows; scrollTo clamps it.
        case WM_MOUSEWHEEL: scrollTo(top_ + wheelLines(wParam)); return 0;
        case TVM_INSERTITEMA:
            return reinterpret_cast<LRESULT>(
                insert(reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)));
        case TVM_DELETEITEM: return remove(reinterpret_cast<HTREEITEM>(lParam));
        case TVM_EXPAND: {
            Node* node = find(reinterpret_cast<HTREEITEM>(lParam));
            // Only the low two bits, which hold TVE_COLLAPSE, TVE_EXPAND or TVE_TOGGLE, reach
            // expand(); further flag bits are dropped. A value of 0 there is answered with false.
            return node && expand(node, static_cast<UINT>(wParam) & 3, false);
        }
        case TVM_GETITEMRECT: return itemRect(wParam != 0, reinterpret_cast<RECT*>(lParam));
        case TVM_GETCOUNT: return static_cast<LRESULT>(nodes_.size());
        case TVM_GETINDENT: return indent_;
        case TVM_SETINDENT:
            // The button is drawn inside one indent column, so the indent may not go below 9 + 4 =
            // 13 pixels.
            indent_ = std::max(static_cast<int>(wParam), kButtonSize + 4);
            InvalidateRect(hwnd(), nullptr, TRUE);
            return 0;
        case TVM_GETNEXTITEM:
            return reinterpret_cast<LRESULT>(handleOf(
                next(static_cast<UINT>(wParam), find(reinterpret_cast<HTREEITEM>(lParam)))));
        case TVM_SELECTITEM:
            return selectItem(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        case TVM_GETITEMA: return getItem(reinterpret_cast<TVITEMA*>(lParam));
        case TVM_SETITEMA: return setItem(reinterpret_cast<const TVITEMA*>(lParam));
        case TVM_GETVISIBLECOUNT: return perPage();
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (!info)
                return 0;
            Hit hit = hitTest(info->pt);
            info->flags = hit.flags;
            info->hItem = handleOf(hit.node);
            return reinterpret_cast<LRESULT>(info->hItem);
        }
        case TVM_SORTCHILDREN: {
            // A null lParam means the top level, whose items are the children of root_.
            Node* parent = lParam ? find(reinterpret_cast<HTREEITEM>(lParam)) : &root_;
            if (!parent)
                return FALSE;
            sortChildren(*parent, wParam != 0);
            changed();
            return TRUE;
        }
        case TVM_ENSUREVISIBLE: {
            Node* node = find(reinterpret_cast<HTREEITEM>(lParam));
            if (node)
                ensureVisible(node);
            return node != nullptr;
        }
        case TVM_SETITEMHEIGHT: {
            int old = itemHeight_;
            // Zero or a negative value goes back to the height derived from the font. This also
            // keeps itemHeight_ positive, which the divisions in perPage, hitTest and onPaint
            // depend on.
            itemHeight_ = static_cast<int>(wParam) > 0 ? static_cast<int>(wParam) : defaultHeight();
            fixedHeight_ = static_cast<int>(wParam) > 0;
            changed();
            return old;
        }
        case TVM_GETITEMHEIGHT: return itemHeight_;
        case TVM_SETBKCOLOR: return swapColor(background_, lParam);
        case TVM_GETBKCOLOR: return static_cast<LRESULT>(background_);
        case TVM_SETTEXTCOLOR: return swapColor(textColor_, lParam);
        case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(textColor_);
        default: break;
        }
        return byDefault();
    }

private:
    // One item. Nodes refer to each other by plain pointers that own nothing; the owner is nodes_,
    // so a node must be unlinked from its parent before it is erased there.
    struct Node {
        // The value handed out as the HTREEITEM; root_ keeps 0 and so has no usable handle.
        std::uintptr_t id = 0;
        Node* parent = nullptr;
        std::vector<Node*> children;
        std::string text;
        LPARAM param = 0;
        UINT state = 0;
        int image = 0;
        int selectedImage = 0;
        int childrenFlag = -2;  // TVIF_CHILDREN as given; -2 when never given
        int depth = 0;          // 0 for the top level
    };

    // What hitTest found: without a row under the point, node stays null and flags stays
    // TVHT_NOWHERE.
    struct Hit {
        Node* node = nullptr;
        UINT flags = TVHT_NOWHERE;
    };

    // The handle is the id cast to a pointer type, not the address of the node, so it must never
    // be dereferenced.
    static HTREEITEM handleOf(const Node* node)
    {
        return node ? reinterpret_cast<HTREEITEM>(node->id) : nullptr;
    }

    // Looking the id up, instead of casting the handle to a node, makes the handle of a removed
    // item give null rather than a dangling pointer.
    Node* find(HTREEITEM handle)
    {
        auto it = nodes_.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == nodes_.end() ? nullptr : it->second.get();
    }

    // A positive childrenFlag shows a button even before any child is inserted, so the parent can
    // add children when TVN_ITEMEXPANDING arrives. A flag of 0 hides the button even if children
    // exist; the real list counts only when no flag was given.
    static bool hasChildren(const Node& node)
    {
        return node.childrenFlag > 0 || (node.childrenFlag == -2 && !node.children.empty());
    }

    static bool expanded(const Node& node) { return node.state & TVIS_EXPANDED; }

    // Font height plus 3, but at least 16: a font of 20 gives 23, a font of 10 gives 16.
    int defaultHeight() const { return std::max(16, fontHeight(font()) + 3); }

    // Runs at creation and on each font change; a height set through TVM_SETITEMHEIGHT is left
    // alone.
    void metrics()
    {
        if (!fixedHeight_)
            itemHeight_ = defaultHeight();
    }

    static LRESULT swapColor(COLORREF& field, LPARAM value)
    {
        COLORREF old = field;
        field = static_cast<COLORREF>(value);
        return static_cast<LRESULT>(old);
    }

    // --- The items ---

    HTREEITEM insert(const TVINSERTSTRUCTA* in)
    {
        if (!in)
            return nullptr;
        // A parent handle that is neither null, TVI_ROOT nor a known item makes the insertion fail
        // before anything is allocated.
        Node* parent = (!in->hParent || in->hParent == TVI_ROOT) ? &root_ : find(in->hParent);
        if (!parent)
            return nullptr;
        auto owned = std::make_unique<Node>();
        // The plain pointer stays valid after the unique_ptr is moved into nodes_, since the node
        // itself does not move.
        Node* node = owned.get();
        node->id = nextId_++;
        node->parent = parent;
        node->depth = parent == &root_ ? 0 : parent->depth + 1;
        applyItem(*node, in->item);
        // TVIS_SELECTED belongs to select(), which keeps it in step with caret_. Clearing
        // TVIS_EXPANDEDONCE lets the first expansion be told. TVIS_EXPANDED is kept, so an item
        // can be inserted already open.
        node->state &= ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
        auto& siblings = parent->children;
        auto at = siblings.end();
        if (in->hInsertAfter == TVI_FIRST) {
            at = siblings.begin();
        } else if (in->hInsertAfter == TVI_SORT) {
            // Finds the first sibling with a greater text, which presumes the siblings are already
            // in order: "B" goes between "a" and "c".
            at = std::find_if(siblings.begin(), siblings.end(), [&](const Node* s) {
                return compareIgnoreCase(s->text, node->text) > 0;
            });
        } else if (in->hInsertAfter != TVI_LAST) {
            // If the handle is unknown or names an item under another parent, the search fails and
            // the new item goes last.
            Node* after = find(in->hInsertAfter);
            auto it = std::find(siblings.begin(), siblings.end(), after);
            if (it != siblings.end())
                at = it + 1;
        }
        siblings.insert(at, node);
        nodes_.emplace(node->id, std::move(owned));
        changed();
        return handleOf(node);
    }

    // The fields of a TVITEM that its mask names.
    void applyItem(Node& node, const TVITEMA& item)
    {
        // A text pointer of -1 is the marker for text supplied on demand, not an address, so it
        // must not be read; the old text stays.
        if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != reinterpret_cast<char*>(-1))
            node.text = item.pszText;
        if (item.mask & TVIF_PARAM)
            node.param = item.lParam;
        // Bits outside stateMask survive: state 0x20 with item.state and stateMask both 0x10
        // becomes 0x30.
        if (item.mask & TVIF_STATE)
            node.state = (node.state & ~item.stateMask) | (item.state & item.stateMask);
        if (item.mask & TVIF_IMAGE)
            node.image = item.iImage;
        if (item.mask & TVIF_SELECTEDIMAGE)
            node.selectedImage = item.iSelectedImage;
        if (item.mask & TVIF_CHILDREN)
            node.childrenFlag = item.cChildren;
    }

    // Fills the item part of a notification. The text is not included, and a null node gives an
    // all-zero item, which is how "no selection" is reported.
    void describe(const Node* node, TVITEMA& out) const
    {
        out = {};
        if (!node)
            return;
        out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        out.hItem = handleOf(node);
        out.state = node->state;
        out.stateMask = 0xFFFF;
        out.lParam = node->param;
    }

    BOOL getItem(TVITEMA* out)
    {
        if (!out)
            return FALSE;
        Node* node = find(out->hItem);
        if (!node)
            return FALSE;
        if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
            // One byte is kept for the terminator: with cchTextMax 4, "Expand" is returned as
            // "Exp".
            size_t n = std::min(node->text.size(), static_cast<size_t>(out->cchTextMax - 1));
            node->text.copy(out->pszText, n);
            out->pszText[n] = '\0';
        }
        if (out->mask & TVIF_PARAM)
            out->lParam = node->param;
        // A stateMask of 0 is taken as a request for all of the low 16 bits.
        if (out->mask & TVIF_STATE)
            out->state = node->state & (out->stateMask ? out->stateMask : 0xFFFF);
        if (out->mask & TVIF_IMAGE)
            out->iImage = node->image;
        if (out->mask & TVIF_SELECTEDIMAGE)
            out->iSelectedImage = node->selectedImage;
        if (out->mask & TVIF_CHILDREN)
            out->cChildren = hasChildren(*node) ? 1 : 0;
        return TRUE;
    }

    BOOL setItem(const TVITEMA* in)
    {
        Node* node = in ? find(in->hItem) : nullptr;
        if (!node)
            return FALSE;
        // Remembered because applyItem may flip TVIS_EXPANDED, which changes the list of rows and
        // not just the look of this one. No expansion notification is sent on this path.
        bool wasExpanded = expanded(*node);
        TVITEMA item = *in;
        item.stateMask &= ~TVIS_SELECTED;  // the selection changes through TVM_SELECTITEM only
        applyItem(*node, item);
        if (expanded(*node) != wasExpanded)
            changed();
        else
            invalidate(node);
        return TRUE;
    }

    BOOL remove(HTREEITEM handle)
    {
        if (!handle || handle == TVI_ROOT) {
            // Taking the last child each time avoids shifting the others in the vector.
            while (!root_.children.empty())
                removeNode(root_.children.back());
        } else {
            Node* node = find(handle);
            if (!node)
                return FALSE;
            removeNode(node);
        }
        // Done once after the whole removal, so the rows are rebuilt and the scroll bar updated
        // for the final tree.
        changed();
        return TRUE;
    }

    // Removes the branch from the leaves up, so a child's TVN_DELETEITEM comes before its
    // parent's. The caller must call changed() afterwards, because rows_ still holds pointers to
    // the freed nodes.
    void removeNode(Node* node)
    {
        while (!node->children.empty())
            removeNode(node->children.back());
        NMTREEVIEWA removed{};
        // The description and the notification need the node's data, so they come before the erase
        // at the end, which frees it.
        describe(node, removed.itemOld);
        notify(TVN_DELETEITEMA, removed.hdr);
        // The selection is dropped without TVN_SELCHANGING or TVN_SELCHANGED.
        if (caret_ == node)
            caret_ = nullptr;
        if (dropHighlight_ == node)
            dropHighlight_ = nullptr;
        auto& siblings = node->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), node));
        nodes_.erase(node->id);
    }

    // A stable sort, so siblings whose texts differ only in case keep their order. The caller
    // calls changed() once, not each level of the recursion.
    void sortChildren(Node& parent, bool recurse)
    {
        std::stable_sort(
            parent.children.begin(), parent.children.end(),
            [](const Node* a, const Node* b) { return compareIgnoreCase(a->text, b->text) < 0; });
        if (recurse)
            for (Node* child : parent.children)
                sortChildren(*child, true);
    }

    // --- Navigation ---

    Node* sibling(Node* node, int step) const
    {
        // Top-level items need no special case, since their parent is root_. A step past either
        // end gives null.
        auto& siblings = node->parent->children;
        auto it = std::find(siblings.begin(), siblings.end(), node);
        std::ptrdiff_t i = (it - siblings.begin()) + step;
        return i >= 0 && i < static_cast<std::ptrdiff_t>(siblings.size())
                   ? siblings[static_cast<size_t>(i)]
                   : nullptr;
    }

    // The first switch answers relations that need no starting item; the second is reached only
    // with a valid one.
    Node* next(UINT relation, Node* node)
    {
        const auto& rows = visibleRows();
        switch (relation) {
        case TVGN_ROOT: return root_.children.empty() ? nullptr : root_.children.front();
        case TVGN_CARET: return caret_;
        case TVGN_DROPHILITE: return dropHighlight_;
        case TVGN_FIRSTVISIBLE:
            return top_ < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(top_)] : nullptr;
        // This is the last row of the whole expanded list, which may be below the window, whereas
        // TVGN_FIRSTVISIBLE is the row at the current scroll position.
        case TVGN_LASTVISIBLE: return rows.empty() ? nullptr : rows.back();
        default: break;
        }
        if (!node)
            return nullptr;
        switch (relation) {
        case TVGN_NEXT: return sibling(node, +1);
        case TVGN_PREVIOUS: return sibling(node, -1);
        // root_ is internal, so a top-level item reports no parent.
        case TVGN_PARENT: return node->parent == &root_ ? nullptr : node->parent;
        case TVGN_CHILD: return node->children.empty() ? nullptr : node->children.front();
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            // An item inside a collapsed branch has no row and therefore no visible neighbours.
            int row = rowOf(node);
            if (row < 0)
                return nullptr;
            row += relation == TVGN_NEXTVISIBLE ? 1 : -1;
            return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)]
                                                                   : nullptr;
        }
        default: return nullptr;
        }
    }

    // The rows shown when scrolled to the top: every item whose ancestors are all expanded.
    const std::vector<Node*>& visibleRows()
    {
        // Rebuilt only on demand, so several changes in a row cost one rebuild. Callers hold a
        // reference to the same vector, whose contents change at the next rebuild.
        if (rowsDirty_) {
            rows_.clear();
            appendRows(root_);
            rowsDirty_ = false;
        }
        return rows_;
    }

    // Goes depth first, each item before its children, which is the order from top to bottom on
    // the screen. Collapsed branches are skipped whole.
    void appendRows(const Node& parent)
    {
        for (Node* child : parent.children) {
            rows_.push_back(child);
            if (expanded(*child))
                appendRows(*child);
        }
    }

    // A linear search; -1 means that some ancestor is collapsed.
    int rowOf(const Node* node)
    {
        const auto& rows = visibleRows();
        auto it = std::find(rows.begin(), rows.end(), node);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }

    // --- Selection and expansion ---

    BOOL selectItem(UINT how, HTREEITEM handle)
    {
        // A null handle is valid here and clears the selection or the drop highlight; a handle
        // that is not null but unknown is an error.
        Node* node = handle ? find(handle) : nullptr;
        if (handle && !node)
            return FALSE;
        switch (how) {
        case TVGN_CARET: return select(node, TVC_UNKNOWN);
        case TVGN_FIRSTVISIBLE:
            if (!node)
                return FALSE;
            // The item has no row while an ancestor is closed, so opening them comes before rowOf.
            revealAncestors(node);
            scrollTo(rowOf(node));
            return TRUE;
        case TVGN_DROPHILITE:
            // Both the old and the new row need repainting; invalidate() ignores null.
            invalidate(dropHighlight_);
            dropHighlight_ = node;
            invalidate(node);
            return TRUE;
        default: return FALSE;
        }
    }

    // Asks, selects and tells; false when the parent refused.
    bool select(Node* node, UINT action)
    {
        // Selecting the current item again succeeds without any notification.
        if (node == caret_)
            return true;
        NMTREEVIEWA change{};
        change.action = action;
        describe(caret_, change.itemOld);
        describe(node, change.itemNew);
        // The node itself is not marked yet, so the bit is added to the copy to show the parent
        // the state it would get.
        if (node)
            change.itemNew.state |= TVIS_SELECTED;
        // Nothing has been altered up to here, so a refusal needs no undoing.
        if (notify(TVN_SELCHANGINGA, change.hdr))
            return false;
        Node* old = caret_;
        if (old)
            old->state &= ~TVIS_SELECTED;
        caret_ = node;
        if (node) {
            node->state |= TVIS_SELECTED;
            revealAncestors(node);
            ensureVisible(node);
        }
        invalidate(old);
        invalidate(node);
        // The struct is used for a second notification: the header is cleared and both items are
        // described again, as their states have changed since the first.
        change.hdr = {};
        describe(old, change.itemOld);
        describe(node, change.itemNew);
        notify(TVN_SELCHANGEDA, change.hdr);
        return true;
    }

    // Walks from the parent outwards to root_. The openings count as made by the program, so each
    // ancestor is told only at its first expansion, and the parent may refuse it.
    void revealAncestors(Node* node)
    {
        for (Node* p = node->parent; p && p != &root_; p = p->parent)
            if (!expanded(*p))
                expand(p, TVE_EXPAND, false);
    }

    // Expands, collapses or toggles; by the user every change is told, by TVM_EXPAND only the
    // first expansion.
    bool expand(Node* node, UINT how, bool byUser)
    {
        bool open = expanded(*node);
        bool wantOpen = how == TVE_TOGGLE ? !open : how == TVE_EXPAND;
        if (how != TVE_TOGGLE && how != TVE_EXPAND && how != TVE_COLLAPSE)
            return false;
        // An item already in the wanted state counts as success and sends nothing.
        if (open == wantOpen)
            return true;
        // Items without children are never told. For a program's call, the collapse is silent and
        // so is a later expansion, because TVIS_EXPANDEDONCE stays set when the item is collapsed.
        bool tell =
            hasChildren(*node) && (byUser || (wantOpen && !(node->state & TVIS_EXPANDEDONCE)));
        NMTREEVIEWA change{};
        change.action = wantOpen ? TVE_EXPAND : TVE_COLLAPSE;
        describe(node, change.itemNew);
        if (tell && notify(TVN_ITEMEXPANDINGA, change.hdr))
            return false;
        node->state = wantOpen ? (node->state | TVIS_EXPANDED | TVIS_EXPANDEDONCE)
                               : (node->state & ~TVIS_EXPANDED);
        // A collapsed branch gives the selection to the collapsed item.
        if (!wantOpen && caret_ && isBelow(caret_, node))
            select(node, TVC_UNKNOWN);
        // Comes before TVN_ITEMEXPANDED, so a parent that queries rows or rectangles in its
        // handler gets the new layout.
        changed();
        if (tell) {
            change.hdr = {};
            describe(node, change.itemNew);
            notify(TVN_ITEMEXPANDEDA, change.hdr);
        }
        return true;
    }

    // An item is not below itself, so collapsing the selected item leaves the selection where it
    // is.
    static bool isBelow(const Node* node, const Node* ancestor)
    {
        for (const Node* p = node->parent; p; p = p->parent)
            if (p == ancestor)
                return true;
        return false;
    }

    // --- Geometry ---

    int perPage() const
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        // Counts whole rows only: 100 pixels at a height of 16 give 6. The result can be 0, so
        // callers that need a page size raise it to 1.
        return std::max(0, static_cast<int>(r.bottom / itemHeight_));
    }

    // The left edge of the label. With an indent of 19, depth 2 starts at 38, or at 57 with
    // TVS_LINESATROOT, which adds a column for the top level.
    int levelLeft(const Node& node) const
    {
        bool rootLines = style() & TVS_LINESATROOT;
        return (node.depth + (rootLines ? 1 : 0)) * indent_;
    }

    // Relative to the scroll position: with top_ 3 and height 16, row 5 spans 32 to 48 and row 2
    // starts at -16, above the window.
    RECT rowRect(int row) const
    {
        RECT client;
        GetClientRect(hwnd(), &client);
        int y = (row - top_) * itemHeight_;
        return {0, y, client.right, y + itemHeight_};
    }

    RECT labelRect(const Node& node, int row) const
    {
        RECT r = rowRect(row);
        r.left = levelLeft(node);
        r.right = r.left + textWidth(font(), node.text) + 2 * kLabelPadding;
        return r;
    }

    // Centred in the indent column just left of the label. For a label at 19 and an indent of 19,
    // the centre is 19 - 9 = 10 and the button spans 6 to 15.
    RECT buttonRect(const Node& node, int row) const
    {
        RECT r = rowRect(row);
        int cx = levelLeft(node) - indent_ / 2;
        int cy = (r.top + r.bottom) / 2;
        return {cx - kButtonSize / 2, cy - kButtonSize / 2, cx - kButtonSize / 2 + kButtonSize,
                cy - kButtonSize / 2 + kButtonSize};
    }

    // Without TVS_LINESATROOT a top-level label starts at 0, which leaves no column for a button.
    bool showsButton(const Node& node) const
    {
        return (style() & TVS_HASBUTTONS) && hasChildren(node) &&
               (node.depth > 0 || (style() & TVS_LINESATROOT));
    }

    BOOL itemRect(bool textOnly, RECT* r)
    {
        if (!r)
            return FALSE;
        HTREEITEM handle;
        // The handle arrives in the first bytes of the rectangle that will hold the answer, so it
        // must be copied out before the rectangle is written.
        std::memcpy(&handle, r, sizeof handle);
        Node* node = find(handle);
        int row = node ? rowOf(node) : -1;
        // Items in collapsed branches get FALSE; items merely scrolled out of view still get a
        // rectangle.
        if (row < 0)
            return FALSE;
        *r = textOnly ? labelRect(*node, row) : rowRect(row);
        return TRUE;
    }

    Hit hitTest(POINT p)
    {
        Hit hit;
        RECT client;
        GetClientRect(hwnd(), &client);
        if (!PtInRect(&client, p))
            return hit;
        // The point is inside the client area, so p.y is not negative here. With top_ 3 and height
        // 16, y 40 gives 3 + 2 = row 5.
        int row = top_ + p.y / itemHeight_;
        const auto& rows = visibleRows();
        if (row < 0 || row >= static_cast<int>(rows.size()))
            return hit;
        Node* node = rows[static_cast<size_t>(row)];
        hit.node = node;
        RECT label = labelRect(*node, row);
        // The whole indent column at full row height counts as the button, not only the small
        // square that is drawn.
        int buttonLeft = levelLeft(*node) - indent_;
        if (p.x >= label.left && p.x < label.right)
            hit.flags = TVHT_ONITEMLABEL;
        else if (p.x >= label.right)
            hit.flags = TVHT_ONITEMRIGHT;
        else if (p.x >= buttonLeft && showsButton(*node))
            hit.flags = TVHT_ONITEMBUTTON;
        else
            hit.flags = TVHT_ONITEMINDENT;
        return hit;
    }

    // --- Scrolling ---

    int maxTop()
    {
        // The highest scroll position that still fills the page: 10 rows with 6 per page give 4.
        // Counting a page as at least 1 keeps the last row reachable in a very low window.
        return std::max(0, static_cast<int>(visibleRows().size()) - std::max(1, perPage()));
    }

    // Callers may pass any row number, since it is clamped here; an unchanged position causes no
    // repaint.
    void scrollTo(int top)
    {
        top = std::clamp(top, 0, maxTop());
        if (top == top_)
            return;
        top_ = top;
        SetScrollPos(hwnd(), SB_VERT, top_, TRUE);
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    void ensureVisible(Node* node)
    {
        revealAncestors(node);
        int row = rowOf(node);
        int page = std::max(1, perPage());
        if (row < top_)
            scrollTo(row);
        else if (row >= top_ + page)
            scrollTo(row - page + 1);
    }

    void vscroll(WORD code)
    {
        scrollTo(scrollRequest(hwnd(), SB_VERT, code, top_, std::max(1, perPage()), maxTop()));
    }

    void updateScrollBar()
    {
        // SetScrollInfo can show or hide the bar, which resizes the client area and leads back
        // here through onSize; the flag stops that recursion.
        if (updatingBar_)
            return;
        updatingBar_ = true;
        // Rows may have disappeared or the page grown, so the old position can now be past the
        // end.
        top_ = std::clamp(top_, 0, maxTop());
        // The maximum is the last row, not the row count. Windows limits the thumb to maximum -
        // page + 1, so 10 rows and a page of 6 give 9 - 6 + 1 = 4, the same as maxTop().
        SCROLLINFO info{sizeof info,
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        std::max(0, static_cast<int>(visibleRows().size()) - 1),
                        static_cast<UINT>(std::max(1, perPage())),
                        top_,
                        0};
        SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
        updatingBar_ = false;
    }

    void changed()
    {
        // Set first, because updateScrollBar reads the row count and would otherwise use the old
        // list.
        rowsDirty_ = true;
        updateScrollBar();
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    void invalidate(Node* node)
    {
        if (!node || !nodes_.count(node->id))
            return;
        int row = rowOf(node);
        if (row < 0)
            return;
        RECT r = rowRect(row);
        InvalidateRect(hwnd(), &r, TRUE);
    }

    // --- Input ---

    void press(POINT p)
    {
        // Taking the focus first makes NM_SETFOCUS precede NM_CLICK.
        if (GetFocus() != hwnd())
            SetFocus(hwnd());
        Hit hit = hitTest(p);
        if (notifyCode(NM_CLICK))
            return;
        if (!hit.node)
            return;
        // With TVS_FULLROWSELECT, a press anywhere in the row outside the button column selects
        // the item, not just one on its label.
        if (hit.flags == TVHT_ONITEMBUTTON)
            expand(hit.node, TVE_TOGGLE, true);
        else if (hit.flags == TVHT_ONITEMLABEL || (style() & TVS_FULLROWSELECT))
            select(hit.node, TVC_BYMOUSE);
    }

    // Windows sends this in place of the second press of a quick pair. The first went through
    // press(), so a double click on the button toggles twice.
    void doubleClick(POINT p)
    {
        Hit hit = hitTest(p);
        if (notifyCode(NM_DBLCLK) || !hit.node)
            return;
        if (hit.flags == TVHT_ONITEMBUTTON || hit.flags == TVHT_ONITEMLABEL)
            expand(hit.node, TVE_TOGGLE, true);
    }

    void key(UINT vk)
    {
        NMTVKEYDOWN down{};
        down.wVKey = static_cast<WORD>(vk);
        // Sent for every key, even in an empty tree; the answer is not used.
        notify(TVN_KEYDOWN, down.hdr);
        const auto& rows = visibleRows();
        if (rows.empty())
            return;
        // Without a selection this is -1, so Down goes to row 0, and Up gives -2, which go()
        // clamps to row 0 too.
        int row = caret_ ? rowOf(caret_) : -1;
        int last = static_cast<int>(rows.size()) - 1;
        // One row less than a page, so a row of the previous page stays in view: 6 visible rows
        // move by 5.
        int page = std::max(1, perPage() - 1);
        auto go = [&](int to) {
            select(rows[static_cast<size_t>(std::clamp(to, 0, last))], TVC_BYKEYBOARD);
        };
        switch (vk) {
        case VK_UP: go(row - 1); break;
        case VK_DOWN: go(row + 1); break;
        case VK_HOME: go(0); break;
        case VK_END: go(last); break;
        case VK_PRIOR: go(row - page); break;
        case VK_NEXT: go(row + page); break;
        // An open item is collapsed first; pressing again moves to its parent. VK_RIGHT mirrors
        // this by opening the item, then moving to its first child.
        case VK_LEFT:
            if (caret_ && expanded(*caret_) && hasChildren(*caret_))
                expand(caret_, TVE_COLLAPSE, true);
            else if (caret_ && caret_->parent != &root_)
                select(caret_->parent, TVC_BYKEYBOARD);
            break;
        case VK_RIGHT:
            if (caret_ && hasChildren(*caret_) && !expanded(*caret_))
                expand(caret_, TVE_EXPAND, true);
            else if (caret_ && !caret_->children.empty())
                select(caret_->children.front(), TVC_BYKEYBOARD);
            break;
        case VK_ADD:
            if (caret_)
                expand(caret_, TVE_EXPAND, true);
            break;
        case VK_SUBTRACT:
            if (caret_)
                expand(caret_, TVE_COLLAPSE, true);
            break;
        case VK_RETURN: notifyCode(NM_RETURN); break;
        default: break;
        }
    }

    // --- Drawing ---

    void onPaint(HDC hdc, const PAINTSTRUCT& ps) override
    {
        // CLR_DEFAULT is resolved at each paint, so the control follows changes of the system
        // colours.
        HBRUSH back =
            CreateSolidBrush(background_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : background_);
        FillRect(hdc, &ps.rcPaint, back);
        DeleteObject(back);
        FontScope selected(hdc, font());
        SetBkMode(hdc, TRANSPARENT);
        const auto& rows = visibleRows();
        // Only rows touching the update rectangle are drawn. With top_ 3, height 16 and a
        // rectangle from 20 to 50, first is 4 and last is 7, which is exclusive, so rows 4 to 6
        // are painted.
        int first = top_ + std::max<int>(0, ps.rcPaint.top / itemHeight_);
        int last = std::min<int>(static_cast<int>(rows.size()),
                                 top_ + ps.rcPaint.bottom / itemHeight_ + 1);
        for (int row = first; row < last; ++row)
            paintRow(hdc, *rows[static_cast<size_t>(row)], row);
    }

    // A dotted line of the line colour, every other pixel, from (x0, y0) along x or y.
    static void dots(HDC hdc, int x0, int y0, int length, bool horizontal)
    {
        COLORREF color = GetSysColor(COLOR_GRAYTEXT);
        for (int i = 0; i < length; i += 2)
            SetPixel(hdc, horizontal ? x0 + i : x0, horizontal ? y0 : y0 + i, color);
    }

    void paintLines(HDC hdc, const Node& node, int row)
    {
        RECT r = rowRect(row);
        int mid = (r.top + r.bottom) / 2;
        bool rootLines = style() & TVS_LINESATROOT;
        if (node.depth == 0 && !rootLines)
            return;
        int x = levelLeft(node) - indent_ / 2;
        // The item's own branch: up to its parent or previous sibling, on to the next sibling.
        bool first = node.parent->children.front() == &node;
        bool lastChild = node.parent->children.back() == &node;
        // The first top-level item has nothing above it, so its line starts at the middle; the
        // others start at the row's top to meet the row above.
        int top = (first && node.depth == 0) ? mid : r.top;
        // The start is moved to an even distance from the row's top, so the dots keep the same
        // rhythm as in other columns: at a row height of 18 the middle is 9 and the dots begin at
        // 10.
        dots(hdc, x, top + ((top - r.top) & 1), (lastChild ? mid : r.bottom) - top, false);
        dots(hdc, x, mid, indent_ / 2, true);
        // The ancestors' branches that go on below this row.
        for (const Node* a = node.parent; a && a != &root_; a = a->parent) {
            // An ancestor that is the last child has no sibling further down to connect to, so its
            // column stays empty.
            if (a->parent->children.back() == a)
                continue;
            if (a->depth == 0 && !rootLines)
                continue;
            int ax = levelLeft(*a) - indent_ / 2;
            dots(hdc, ax, r.top, itemHeight_, false);
        }
    }

    // The order matters: the button's filled square covers the lines running through its column,
    // and the label comes last.
    void paintRow(HDC hdc, const Node& node, int row)
    {
        if (style() & TVS_HASLINES)
            paintLines(hdc, node, row);
        if (showsButton(node)) {
            RECT b = buttonRect(node, row);
            FillRect(hdc, &b, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(hdc, &b, GetSysColorBrush(COLOR_GRAYTEXT));
            int cx = (b.left + b.right) / 2;
            int cy = (b.top + b.bottom) / 2;
            RECT minus{b.left + 2, cy, b.right - 2, cy + 1};
            FillRect(hdc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
            // The bar is drawn in both states; a collapsed item gets the vertical stroke as well,
            // turning the minus into a plus.
            if (!expanded(node)) {
                RECT plus{cx, b.top + 2, cx + 1, b.bottom - 2};
                FillRect(hdc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
            }
        }
        RECT label = labelRect(node, row);
        bool focused = GetFocus() == hwnd();
        bool selected = &node == caret_ || &node == dropHighlight_;
        // The selected item loses its highlight with the focus unless TVS_SHOWSELALWAYS is set,
        // and then it is drawn in the button colour. The drop highlight shows regardless of focus.
        bool showSelection =
            selected && (focused || &node == dropHighlight_ || (style() & TVS_SHOWSELALWAYS));
        if (showSelection)
            FillRect(hdc, &label,
                     GetSysColorBrush(focused || &node == dropHighlight_ ? COLOR_HIGHLIGHT
                                                                         : COLOR_BTNFACE));
        // A disabled control is grey whatever is selected. The highlight text colour goes only
        // with the highlight background; a selection shown without the focus keeps the normal text
        // colour.
        COLORREF color = !IsWindowEnabled(hwnd()) ? GetSysColor(COLOR_GRAYTEXT)
                         : showSelection && (focused || &node == dropHighlight_)
                             ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                         : textColor_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT)
                                                     : textColor_;
        SetTextColor(hdc, color);
        RECT text = label;
        InflateRect(&text, -kLabelPadding, 0);
        DrawTextA(hdc, node.text.c_str(), -1, &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (&node == caret_ && focused)
            DrawFocusRect(hdc, &label);
    }

    // The unseen parent of the top-level items. It is not in nodes_, so no handle finds it and
    // TVM_GETCOUNT does not count it.
    Node root_;
    // Owns the items by id. Holding them through unique_ptr keeps their addresses fixed when the
    // map grows, which the pointers in Node, rows_ and caret_ rely on.
    std::unordered_map<std::uintptr_t, std::unique_ptr<Node>> nodes_;
    // Counts up with each insertion and is not wound back by removals, so an old handle does not
    // come to mean a new item.
    std::uintptr_t nextId_ = 0x1000;
    // The cache behind visibleRows(), valid only while rowsDirty_ is false.
    std::vector<Node*> rows_;
    bool rowsDirty_ = true;
    bool updatingBar_ = false;
    // The selected item or null; the same item carries TVIS_SELECTED, and select() changes both
    // together.
    Node* caret_ = nullptr;
    // Kept only here: the node's state bits do not show the drop highlight.
    Node* dropHighlight_ = nullptr;
    COLORREF background_ = CLR_DEFAULT;
    COLORREF textColor_ = CLR_DEFAULT;
    // The row number, in visibleRows(), of the first row in the window.
    int top_ = 0;
    int indent_ = 19;
    int itemHeight_ = 16;
    // True while itemHeight_ was set by message, which stops metrics() from replacing it.
    bool fixedHeight_ = false;
};

}  // namespace

void registerTreeViewClass()
{
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all. The two redraw styles repaint
    // the window on a change of size, so onSize only has to update the scroll bar.
    registerControlClass<TreeView>(WC_TREEVIEWA, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW,
                                   COLOR_WINDOW);
}

}  // namespace platform::gui
