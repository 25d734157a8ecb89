// The robot drives the common controls: tabs, list-view rows and their check boxes, tree items
// deep in collapsed branches, tool-bar buttons and up-down arrows.

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

using RobotControlsTest = ControlTest;

// Each control gets its own id under the parent, and the Robot is given only the parent and that
// id. What it did is then read back from the control by messages, so a true return alone does not
// pass the test.
TEST_F(RobotControlsTest, TabsRowsCheckBoxesAndTreeItems)
{
    HWND tabs = control(WC_TABCONTROLA, 0, {10, 10, 300, 60}, 1);
    for (const char* caption : {"One", "Two", "Three"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(caption);
        // Index 9 lies past the last tab, so each tab is appended and the captions land at 0, 1
        // and 2 in loop order.
        SendMessageA(tabs, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_TRUE(Robot::pickTab(parent, 1, 2));
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
    // With three tabs the last index is 2, so a request for 7 has to be reported as a failure.
    EXPECT_FALSE(Robot::pickTab(parent, 1, 7));

    HWND list = control(WC_LISTVIEWA, LVS_REPORT, {10, 70, 300, 200}, 2);
    // A mask of 0 replaces the whole extended style. The rows added later then start with state
    // image 1, the empty box.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // Forty rows cannot fit in a list 130 pixels high, so row 33 starts out of sight.
    for (int i = 0; i < 40; ++i) {
        std::string text = "Row " + std::to_string(i);
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_TRUE(Robot::pickListViewRow(parent, 2, 33));  // scrolled into view first
    // The search starts before the first row and returns the first selected one, so 33 also proves
    // that no earlier row is selected.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 33);
    EXPECT_TRUE(Robot::clickListViewCheckBox(parent, 2, 5));
    // State image 2 is the ticked box. The macro shifts the index into bits 12 to 15, so the
    // expected state is 2 << 12, or 0x2000.
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 5, LVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(2));

    HWND tree = control(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_LINESATROOT, {320, 10, 560, 300}, 3);
    // Returns the new item's handle, which serves as the parent of the next level. Nothing is
    // expanded here, so "Front" and "Pads" stay hidden until the Robot reaches for them.
    auto insert = [&](HTREEITEM parentItem, const char* text) {
        TVINSERTSTRUCTA in{};
        in.hParent = parentItem;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    };
    HTREEITEM brakes = insert(TVI_ROOT, "Brakes");
    HTREEITEM front = insert(brakes, "Front");
    HTREEITEM pads = insert(front, "Pads");
    insert(TVI_ROOT, "Wheels");
    EXPECT_TRUE(Robot::pickTreeItem(parent, 3, "Brakes/Front/Pads"));
    // The caret is compared by handle, so an item that merely has the same text would not pass.
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)),
              pads);
    // "Brakes" exists but has no child "Rear": a path that matches only in part must fail.
    EXPECT_FALSE(Robot::pickTreeItem(parent, 3, "Brakes/Rear"));
}

TEST_F(RobotControlsTest, ToolBarButtonsAndUpDownArrows)
{
    constexpr int kOpen = 40;
    constexpr int kLock = 41;
    constexpr int kHidden = 42;
    HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                               parent, reinterpret_cast<HMENU>(4), nullptr, nullptr);
    // The bar needs the size of the button structure before any button is added.
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The hidden button is also enabled, so its hidden state alone must make the click fail.
    TBBUTTON buttons[] = {
        {0, kOpen, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, -1},
        {0, kHidden, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_BUTTON, {}, 0, -1},
        {0, kLock, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, -1},
    };
    SendMessageA(bar, TB_ADDBUTTONSA, 4, reinterpret_cast<LPARAM>(buttons));
    SendMessageA(bar, TB_AUTOSIZE, 0, 0);
    MessageLog log;
    watchParent(log);
    EXPECT_TRUE(Robot::clickToolBarButton(parent, 4, kOpen));
    EXPECT_TRUE(Robot::clickToolBarButton(parent, 4, kLock));
    EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONCHECKED, kLock, 0));
    EXPECT_FALSE(Robot::clickToolBarButton(parent, 4, kHidden));
    EXPECT_FALSE(Robot::clickToolBarButton(parent, 4, 99));
    // Other messages may be in the log, so only WM_COMMAND is kept; its low word is the button's
    // id. The two refused clicks must add nothing.
    std::vector<WORD> commands;
    for (const auto& m : log.messages())
        if (m.message == WM_COMMAND)
            commands.push_back(LOWORD(m.wParam));
    EXPECT_EQ(commands, (std::vector<WORD>{kOpen, kLock}));

    // A vertical spinner and a horizontal one, each within 0..10 from 5.
    struct Case {
        DWORD style;
        int clicks;
        int expected;
    };
    // Each case starts from 5: 5 + 3 = 8, 5 - 2 = 3 and 5 + 2 = 7. The last one would reach -2 and
    // stops at the lower bound 0, as the spinner has no wrap style.
    const Case cases[] = {{0, 3, 8}, {0, -2, 3}, {UDS_HORZ, 2, 7}, {UDS_HORZ, -7, 0}};
    for (const Case& c : cases) {
        HWND spinner = control(UPDOWN_CLASSA, c.style, {400, 100, 440, 140}, 5);
        // The range goes first because a position is held within the range in force when it is
        // set.
        SendMessageA(spinner, UDM_SETRANGE32, 0, 10);
        SendMessageA(spinner, UDM_SETPOS32, 0, 5);
        EXPECT_TRUE(Robot::spin(parent, 5, c.clicks));
        EXPECT_EQ(SendMessageA(spinner, UDM_GETPOS32, 0, 0), c.expected)
            << "style " << c.style << ", " << c.clicks << " clicks";
        // The next case creates its spinner under the same id 5, so the old one must be gone for
        // the lookup to find the new one.
        DestroyWindow(spinner);
    }
    EXPECT_FALSE(Robot::spin(parent, 6, 1));
}

}  // namespace
