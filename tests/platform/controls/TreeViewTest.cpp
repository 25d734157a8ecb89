// The tree view: sorted and ordered inserts, text rewrites, navigation, the first-visible
// selection, notifications of clicks, double clicks, buttons and keys in order, vetoes, the
// expansion rules of TVM_EXPAND, and the drawing of items, buttons and the selection.

#include <cstring>
#include <vector>

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

// The control id of each tree here. Only the first entry of kFirstClickOnLabel checks that
// WM_NOTIFY carries it in wParam; the other entries check just the notification code.
constexpr int kId = 1606;

// The tree has no focus before this click, so NM_SETFOCUS comes ahead of NM_CLICK. The later lists
// leave it out because the tree already has the focus by then. The {0, 0} entry ends a list.
const ExpectedMessage kFirstClickOnLabel[] = {
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kId, notifyCode(NM_SETFOCUS)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_SELCHANGINGA)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_SELCHANGEDA)},
    {0, 0}};

const ExpectedMessage kClickOnButton[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_ITEMEXPANDINGA)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_ITEMEXPANDEDA)},
    {0, 0}};

// The first click gives NM_CLICK, the second NM_DBLCLK in its place. No selection change appears,
// as the item is already the selected one.
const ExpectedMessage kDoubleClickOnBranch[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_DBLCLK)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_ITEMEXPANDINGA)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_ITEMEXPANDEDA)},
    {0, 0}};

// The list ends at TVN_SELCHANGINGA: once the parent refuses there, no TVN_SELCHANGEDA may follow.
const ExpectedMessage kVetoedSelection[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_SELCHANGINGA)},
    {0, 0}};

const ExpectedMessage kDownKey[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_KEYDOWN)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_SELCHANGINGA)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_SELCHANGEDA)},
    {0, 0}};

const ExpectedMessage kFirstExpand[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_ITEMEXPANDINGA)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TVN_ITEMEXPANDEDA)},
    {0, 0}};

// Holds nothing but the end entry, so it matches only when no message at all was logged.
const ExpectedMessage kNothing[] = {{0, 0}};

class TreeViewTest : public ControlTest {
protected:
    // The styles matter to the tests: buttons with TVS_LINESATROOT give top-level branches a
    // button to click, and TVS_SHOWSELALWAYS keeps the selection drawn after the focus has left,
    // which the drawing test samples.
    HWND tree()
    {
        return control(WC_TREEVIEWA,
                       TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                           WS_BORDER,
                       {20, 20, 320, 380}, kId);
    }

    // The `after` argument is either a sibling's handle or one of TVI_FIRST, TVI_LAST and
    // TVI_SORT. The const_cast is needed because TVITEMA uses one non-const text pointer for both
    // setting and getting.
    static HTREEITEM insert(HWND tree, HTREEITEM parent, HTREEITEM after, const char* text,
                            LPARAM entry)
    {
        TVINSERTSTRUCTA in{};
        in.hParent = parent;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        in.item.pszText = const_cast<char*>(text);
        in.item.lParam = entry;
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    }

    // The item stays null for relations that concern the whole tree, such as TVGN_ROOT, TVGN_CARET
    // and TVGN_FIRSTVISIBLE. A null result means there is no such item, which is what ends the
    // loop in level().
    static HTREEITEM nextOf(HWND tree, UINT relation, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }

    // The buffer takes 127 characters and the terminator. It starts zeroed, so a request that
    // writes nothing reads as an empty string.
    static std::string textOf(HWND tree, HTREEITEM item)
    {
        char buffer[128] = {};
        TVITEMA get{};
        get.mask = TVIF_TEXT;
        get.hItem = item;
        get.pszText = buffer;
        get.cchTextMax = sizeof buffer;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
        return buffer;
    }

    // The texts of the top level, or of an item's children.
    static std::vector<std::string> level(HWND tree, HTREEITEM parent = nullptr)
    {
        std::vector<std::string> texts;
        HTREEITEM item = parent ? nextOf(tree, TVGN_CHILD, parent) : nextOf(tree, TVGN_ROOT);
        for (; item; item = nextOf(tree, TVGN_NEXT, item))
            texts.push_back(textOf(tree, item));
        return texts;
    }

    // TRUE asks for the rectangle of the text alone, not of the whole row, in client coordinates.
    // The item must be on show: for one inside a collapsed branch the message fails and gives no
    // rectangle.
    static RECT labelRect(HWND tree, HTREEITEM item)
    {
        RECT r{};
        std::memcpy(&r, &item, sizeof item);  // the item goes in where the rectangle comes out
        SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return r;
    }

    static POINT onLabel(HWND tree, HTREEITEM item)
    {
        RECT r = labelRect(tree, item);
        return {r.left + 4, (r.top + r.bottom) / 2};
    }

    // The button is centred half an indent left of the label: with an indent of 19 and a label
    // starting at 40, x is 40 - 9 = 31. This holds because these trees have no image list, which
    // would put a picture between the two.
    static POINT onButton(HWND tree, HTREEITEM item)
    {
        RECT r = labelRect(tree, item);
        int indent = static_cast<int>(SendMessageA(tree, TVM_GETINDENT, 0, 0));
        return {r.left - indent / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(TreeViewTest, SortedAndOrderedInsertsAndTextRewrites)
{
    HWND hwnd = tree();
    for (const char* name : {"Wheels", "Brakes", "engine", "Axle", "brakes"})
        insert(hwnd, TVI_ROOT, TVI_SORT, name, 0);
    // Without regard to case; an equal text goes after the one already there.
    EXPECT_EQ(level(hwnd),
              (std::vector<std::string>{"Axle", "Brakes", "brakes", "engine", "Wheels"}));

    // The first root item is "Axle", so the one after it is "Brakes", the capitalised one of the
    // two equal names.
    HTREEITEM brakes = nextOf(hwnd, TVGN_NEXT, nextOf(hwnd, TVGN_ROOT));
    // The three ways to place a child: "Pads" goes last, "Discs" goes before it, and "Calipers"
    // goes directly after the handle of "Discs", so between the two.
    HTREEITEM pads = insert(hwnd, brakes, TVI_LAST, "Pads", 12);
    HTREEITEM discs = insert(hwnd, brakes, TVI_FIRST, "Discs", 10);
    insert(hwnd, brakes, discs, "Calipers", 11);
    EXPECT_EQ(level(hwnd, brakes), (std::vector<std::string>{"Discs", "Calipers", "Pads"}));
    EXPECT_EQ(nextOf(hwnd, TVGN_PARENT, pads), brakes);

    TVITEMA rewrite{};
    rewrite.mask = TVIF_TEXT;
    rewrite.hItem = pads;
    rewrite.pszText = const_cast<char*>("Pads <--> [Linings]");
    SendMessageA(hwnd, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&rewrite));
    EXPECT_EQ(textOf(hwnd, pads), "Pads <--> [Linings]");
    // The rewrite named only TVIF_TEXT in its mask, so the item's lParam must still be the 12 it
    // was inserted with.
    TVITEMA get{};
    get.mask = TVIF_PARAM | TVIF_CHILDREN;
    get.hItem = pads;
    SendMessageA(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(get.lParam, 12);
    EXPECT_EQ(get.cChildren, 0);
    // Five top-level items and three children; the count includes those hidden in a collapsed
    // branch.
    EXPECT_EQ(SendMessageA(hwnd, TVM_GETCOUNT, 0, 0), 8);

    // Previous-visible skips what a collapsed branch hides.
    HTREEITEM smallBrakes = nextOf(hwnd, TVGN_NEXT, brakes);
    EXPECT_EQ(nextOf(hwnd, TVGN_PREVIOUSVISIBLE, smallBrakes), brakes);
    SendMessageA(hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(brakes));
    // With the branch open, the row above "brakes" is the last child of "Brakes", no longer
    // "Brakes" itself.
    EXPECT_EQ(nextOf(hwnd, TVGN_PREVIOUSVISIBLE, smallBrakes), pads);

    // Deleting a branch takes its children along: 8 - (1 + 3) = 4.
    SendMessageA(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(brakes));
    EXPECT_EQ(SendMessageA(hwnd, TVM_GETCOUNT, 0, 0), 4);
}

TEST_F(TreeViewTest, TheChosenItemShowsWithEightItemsAboveIt)
{
    HWND hwnd = tree();
    std::vector<HTREEITEM> items;
    HTREEITEM group = insert(hwnd, TVI_ROOT, TVI_LAST, "Group", 0);
    for (int i = 0; i < 60; ++i)
        items.push_back(insert(hwnd, group, TVI_LAST, ("Entry " + std::to_string(i)).c_str(), i));
    HTREEITEM chosen = items[40];  // inside a collapsed branch
    HTREEITEM first = chosen;
    // This opens the group, and must come before the walk upwards: TVGN_PREVIOUSVISIBLE steps over
    // shown rows only, so in a collapsed group it could not reach the entries above the chosen
    // one.
    SendMessageA(hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(chosen));
    for (int i = 0; i < 8; ++i)
        if (HTREEITEM above = nextOf(hwnd, TVGN_PREVIOUSVISIBLE, first))
            first = above;
    SendMessageA(hwnd, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(first));
    SendMessageA(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(chosen));
    // Eight steps up from items[40] end at items[32]. Selecting the chosen item afterwards must
    // not scroll, as it is already in view.
    EXPECT_EQ(nextOf(hwnd, TVGN_FIRSTVISIBLE), items[32]);
    EXPECT_EQ(nextOf(hwnd, TVGN_CARET), chosen);
    RECT r = labelRect(hwnd, chosen);
    int height = static_cast<int>(SendMessageA(hwnd, TVM_GETITEMHEIGHT, 0, 0));
    // Rows count from the top of the client area: items[32] is row 0, so items[40] is row 8 and
    // starts at eight row heights.
    EXPECT_EQ(r.top, 8 * height);

    // Near the end the tree scrolls as far as its rows allow.
    SendMessageA(hwnd, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[59]));
    int perPage = static_cast<int>(SendMessageA(hwnd, TVM_GETVISIBLECOUNT, 0, 0));
    // The last page ends with items[59], so it starts perPage - 1 entries earlier. With 20 rows to
    // a page that is items[40], not the items[59] that was asked for.
    EXPECT_EQ(nextOf(hwnd, TVGN_FIRSTVISIBLE), items[static_cast<size_t>(60 - perPage)]);
}

TEST_F(TreeViewTest, ClicksButtonsAndDoubleClicksInOrder)
{
    HWND hwnd = tree();
    HTREEITEM brakes = insert(hwnd, TVI_ROOT, TVI_LAST, "Brakes", 1);
    insert(hwnd, brakes, TVI_LAST, "Pads", 2);
    HTREEITEM wheels = insert(hwnd, TVI_ROOT, TVI_LAST, "Wheels", 3);
    insert(hwnd, wheels, TVI_LAST, "Rims", 4);
    std::vector<UINT> actions;
    // Keeps what caused each selection change, which the expected lists do not check. The cast is
    // valid only after the code is tested, as only a tree view notification has its NMHDR at the
    // head of an NMTREEVIEWA.
    kez::test::notifyHook() = [&](const NMHDR& header) {
        if (header.code == TVN_SELCHANGEDA)
            actions.push_back(reinterpret_cast<const NMTREEVIEWA&>(header).action);
    };
    MessageLog log;
    watchParent(log);
    Robot::clickAt(hwnd, onLabel(hwnd, wheels));
    EXPECT_SEQUENCE(log, kFirstClickOnLabel, "first click on an item");
    EXPECT_EQ(nextOf(hwnd, TVGN_CARET), wheels);
    // A second passes so that the next click starts afresh and is not taken as the second half of
    // a double click.
    Robot::stepClock(1000);

    Robot::clickAt(hwnd, onButton(hwnd, brakes));
    EXPECT_SEQUENCE(log, kClickOnButton, "click on a branch's button");
    EXPECT_EQ(nextOf(hwnd, TVGN_CARET), wheels);  // the button does not select
    Robot::stepClock(1000);

    Robot::clickAt(hwnd, onLabel(hwnd, wheels));
    Robot::clickAt(hwnd, onLabel(hwnd, wheels));
    EXPECT_SEQUENCE(log, kDoubleClickOnBranch, "double click on the selected branch");
    EXPECT_TRUE(SendMessageA(hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(wheels)));

    // Down moves to the next shown row. It reaches "Rims" only because the double click has just
    // opened "Wheels".
    Robot::key(VK_DOWN);
    EXPECT_SEQUENCE(log, kDownKey, "Down");
    EXPECT_EQ(textOf(hwnd, nextOf(hwnd, TVGN_CARET)), "Rims");
    // Just two changes in the whole run: the first click and the Down key. Neither the button nor
    // the double click on the selected item adds one.
    EXPECT_EQ(actions, (std::vector<UINT>{TVC_BYMOUSE, TVC_BYKEYBOARD}));
}

TEST_F(TreeViewTest, TheParentCanStopAClickOrRefuseASelection)
{
    HWND hwnd = tree();
    HTREEITEM a = insert(hwnd, TVI_ROOT, TVI_LAST, "A", 1);
    HTREEITEM b = insert(hwnd, TVI_ROOT, TVI_LAST, "B", 2);
    // Selection and focus are settled before the log starts, so their own notifications do not
    // show up in the expected list.
    SendMessageA(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    SetFocus(hwnd);
    kez::test::notifyAnswers()[TVN_SELCHANGINGA] = TRUE;
    MessageLog log;
    watchParent(log);
    Robot::clickAt(hwnd, onLabel(hwnd, b));
    EXPECT_SEQUENCE(log, kVetoedSelection, "the parent refuses the selection");
    EXPECT_EQ(nextOf(hwnd, TVGN_CARET), a);
    Robot::stepClock(1000);
    // A nonzero answer to NM_CLICK stops the tree's own handling of the click, so it does not even
    // ask TVN_SELCHANGINGA, though the refusal set above still stands.
    kez::test::notifyAnswers()[NM_CLICK] = 1;
    Robot::clickAt(hwnd, onLabel(hwnd, b));
    EXPECT_EQ(log.messages().size(), 1u);  // NM_CLICK only
}

TEST_F(TreeViewTest, TvmExpandTellsOnlyTheFirstExpansion)
{
    HWND hwnd = tree();
    HTREEITEM branch = insert(hwnd, TVI_ROOT, TVI_LAST, "Branch", 1);
    insert(hwnd, branch, TVI_LAST, "Leaf", 2);
    MessageLog log;
    watchParent(log);
    SendMessageA(hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch));
    EXPECT_SEQUENCE(log, kFirstExpand, "first expansion");
    // The first expansion set TVIS_EXPANDEDONCE, and collapsing leaves that bit set. While it is
    // set, neither this collapse nor the next expansion by message notifies the parent.
    SendMessageA(hwnd, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(branch));
    SendMessageA(hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch));
    EXPECT_SEQUENCE(log, kNothing, "later expansions by message");
    TVITEMA get{};
    get.mask = TVIF_STATE;
    get.hItem = branch;
    get.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    SendMessageA(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(get.state, TVIS_EXPANDED | TVIS_EXPANDEDONCE);
}

TEST_F(TreeViewTest, ItemsButtonsTheSelectionAndTheDisabledTreeAreDrawn)
{
    HWND hwnd = tree();
    HTREEITEM branch = insert(hwnd, TVI_ROOT, TVI_LAST, "Branch", 1);
    insert(hwnd, branch, TVI_LAST, "Leaf", 2);
    HTREEITEM other = insert(hwnd, TVI_ROOT, TVI_LAST, "Other", 3);
    // The button's place stays good after the expansion below, as the branch is the first row and
    // does not move.
    POINT button = onButton(hwnd, branch);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // Collapsed: a plus (its vertical stroke above the middle); expanded: a minus.
    EXPECT_EQ(pixelOf(hwnd, button.x, button.y - 2), text);
    EXPECT_EQ(pixelOf(hwnd, button.x - 2, button.y), text);
    SendMessageA(hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch));
    // Only the upper half of the vertical stroke tells plus from minus; the horizontal stroke,
    // sampled two pixels left of the middle, is there in both.
    EXPECT_NE(pixelOf(hwnd, button.x, button.y - 2), text);
    EXPECT_EQ(pixelOf(hwnd, button.x - 2, button.y), text);

    // Taken after the expansion, which pushes "Other" down by the row of "Leaf"; an earlier
    // rectangle would sample the wrong row.
    RECT label = labelRect(hwnd, other);
    EXPECT_EQ(pixelOf(hwnd, label.left + 1, label.top + 1), GetSysColor(COLOR_WINDOW));
    SendMessageA(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(other));
    SetFocus(hwnd);
    // The sample lies in the label's top right corner, to hit the background and not a letter.
    EXPECT_EQ(pixelOf(hwnd, label.right - 2, label.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    SetFocus(parent);
    EXPECT_EQ(pixelOf(hwnd, label.right - 2, label.top + 2), GetSysColor(COLOR_BTNFACE));
    // The dotted line between the two top-level items.
    int dots = 0;
    // The rows between "Branch" and "Other" are the one of "Leaf", now on show, and the line runs
    // through them in the button's column. Each grey pixel adds one; the line is dotted, so only
    // part of the row's height counts.
    for (int y = labelRect(hwnd, branch).bottom; y < label.top; ++y)
        dots += pixelOf(hwnd, button.x, y) == GetSysColor(COLOR_GRAYTEXT);
    EXPECT_GT(dots, 3);
    expectGreyWhileDisabled(hwnd, labelRect(hwnd, branch), GetSysColor(COLOR_WINDOW));
}

}  // namespace
