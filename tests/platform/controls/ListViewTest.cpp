// The list view in report view with check boxes: notifications of clicks, double clicks, check
// boxes and keys in order, the parent's veto, rows inserted at computed places, a hidden data
// column, selection and check queries, scrolling, and the drawing of rows in their states.

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

// The child id handed to the list. Just the first entry of kFirstClick compares it, through
// kCheckWParam; the other entries carry a 0 that is not checked.
constexpr int kId = 1027;

// The list takes the focus before the row changes. There is a single changing and changed pair
// because no other row has a selection to lose yet.
const ExpectedMessage kFirstClick[] = {
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kId, notifyCode(NM_SETFOCUS)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGED)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {0, 0}};

// The old row loses selection and focus, the new one gains them.
const ExpectedMessage kClickOtherRow[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGED)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGED)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {0, 0}};

// The row is already selected and focused, so neither click changes an item. The second click
// arrives as NM_DBLCLK in place of another NM_CLICK.
const ExpectedMessage kDoubleClickSelectedRow[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_DBLCLK)},
    {0, 0}};

// One pair, for the state image of the clicked row. A second pair here would mean that the
// selection had moved as well.
const ExpectedMessage kCheckBoxClick[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGED)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {0, 0}};

// Two questions without a single LVN_ITEMCHANGED: the old row is asked to let go and the new one
// to take over, and both are refused. The click itself is still reported.
const ExpectedMessage kVetoedClick[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(NM_CLICK)},
    {0, 0}};

// The key is announced before the selection moves; then come the same two pairs as for a click on
// another row, but no NM_CLICK.
const ExpectedMessage kDownKey[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_KEYDOWN)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGED)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(LVN_ITEMCHANGED)},
    {0, 0}};

class ListViewTest : public ControlTest {
protected:
    // The lock list: six columns, the last one hidden, check boxes added to the extended style.
    HWND lockList(DWORD style = LVS_SHOWSELALWAYS)
    {
        HWND list = control(WC_LISTVIEWA, LVS_REPORT | WS_BORDER | WS_TABSTOP | style,
                            {20, 30, 580, 300}, kId, WS_EX_CLIENTEDGE);
        // The current extended style is read first because the set message with a wParam of 0
        // replaces all the bits. Sending the check box bit alone would clear the others.
        DWORD ex = static_cast<DWORD>(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex | LVS_EX_CHECKBOXES);
        // A width of 0 hides the sixth column, yet it remains a real column whose sub-item 5 can
        // hold the lock path.
        const std::pair<const char*, int> columns[] = {
            {"Estimate Name", 120},   {"Vehicle ID", 65},        {"Estimate Number", 93},
            {"Locking Machine", 120}, {"Date/Time Locked", 120}, {"", 0}};
        int i = 0;
        for (auto [heading, width] : columns) {
            LVCOLUMNA column{};
            column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            column.fmt = LVCFMT_LEFT;
            column.cx = width;
            column.pszText = const_cast<char*>(heading);
            column.iSubItem = i;
            // The position goes up here, after iSubItem has taken the same value, so column and
            // sub-item numbers agree from 0 to 5.
            SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i++),
                         reinterpret_cast<LPARAM>(&column));
        }
        // Rows go in by date: each at the place the dialog computes.
        row(list, 0, "Smith brakes", "c:\\est\\00000012.loc");
        row(list, 0, "Jones tyres", "c:\\est\\00000007.loc");
        // After two insertions at 0 the order is Jones, Smith. Inserting at 1 pushes Smith down to
        // 2, so the paths read 7, 9, 12 from top to bottom.
        row(list, 1, "Brown clutch", "c:\\est\\00000009.loc");
        return list;
    }

    static void row(HWND list, int at, const char* name, const char* lockPath)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = at;
        item.pszText = const_cast<char*>(name);
        // The control answers with the index the row really got, and the lock path must go to that
        // row. Using the requested place instead would go wrong whenever the two differ.
        int index = static_cast<int>(
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        // This message takes the row from wParam and needs just the sub-item and the text, so the
        // mask stays empty.
        LVITEMA sub{};
        sub.iSubItem = 5;
        sub.pszText = const_cast<char*>(lockPath);
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&sub));
    }

    static std::string text(HWND list, int index, int column)
    {
        // Zeroed, so that a row or column that yields nothing reads as an empty string. The size
        // passed below includes the terminator, which leaves room for 259 characters.
        char buffer[260] = {};
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        return buffer;
    }

    static RECT rect(HWND list, int index, UINT part)
    {
        RECT r{};
        // The left field is input as well as output: it names the wanted part of the row and is
        // overwritten with the left edge in client coordinates. It must be set before the message
        // is sent.
        r.left = static_cast<LONG>(part);
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&r));
        return r;
    }

    // A point 10 pixels into the label at half the row's height, clear of the check box. It is
    // worked out anew for each call, so it follows a scrolled list.
    static POINT label(HWND list, int index)
    {
        RECT r = rect(list, index, LVIR_LABEL);
        return {r.left + 10, (r.top + r.bottom) / 2};
    }

    static POINT checkBox(HWND list, int index)
    {
        RECT r = rect(list, index, LVIR_ICON);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static bool checked(HWND list, int index)
    {
        // State image 1 is an empty box and 2 a ticked one. The mask keeps the selected and
        // focused bits out of the answer, so a selected row compares equally well.
        return SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index),
                            LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    }

    static int selectedIndex(HWND list)
    {
        // The search starts after the given index, so -1 includes row 0. The answer is the lowest
        // selected row, or -1 if there is none.
        return static_cast<int>(
            SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
};

TEST_F(ListViewTest, RowsSitWhereTheyWereInsertedWithTheirHiddenColumn)
{
    HWND list = lockList();
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(text(list, 0, 0), "Jones tyres");
    EXPECT_EQ(text(list, 1, 0), "Brown clutch");
    EXPECT_EQ(text(list, 2, 0), "Smith brakes");
    // Smith was inserted first and moved down twice; its hidden path must have moved with it.
    EXPECT_EQ(text(list, 2, 5), "c:\\est\\00000012.loc");
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 5, 0), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(checked(list, i)) << i;  // every row starts unchecked
}

TEST_F(ListViewTest, ClicksDoubleClicksAndCheckBoxesInOrder)
{
    HWND list = lockList();
    MessageLog log;
    // Watching starts once the list is filled, so notifications from building it cannot appear in
    // the first sequence.
    watchParent(log);
    Robot::clickAt(list, label(list, 1));
    EXPECT_SEQUENCE(log, kFirstClick, "first click on a row");
    EXPECT_EQ(selectedIndex(list), 1);
    Robot::clickAt(list, label(list, 2));
    EXPECT_SEQUENCE(log, kClickOtherRow, "click on another row");
    // Lets the double-click time run out. Otherwise the next click on row 2 would pair with the
    // one just made there and come too early as a double click.
    Robot::stepClock(1000);
    Robot::clickAt(list, label(list, 2));
    Robot::clickAt(list, label(list, 2));  // within the double-click time
    EXPECT_SEQUENCE(log, kDoubleClickSelectedRow, "double click on the selected row");
    Robot::stepClock(1000);
    Robot::clickAt(list, checkBox(list, 0));
    EXPECT_SEQUENCE(log, kCheckBoxClick, "click on a check box");
    EXPECT_TRUE(checked(list, 0));
    EXPECT_EQ(selectedIndex(list), 2);  // the check box does not select
}

TEST_F(ListViewTest, TheParentCanRefuseAChange)
{
    HWND list = lockList();
    // Row 0 is selected before the parent starts to refuse; this gives the vetoed click an old row
    // to ask about and a selection that must survive.
    Robot::clickAt(list, label(list, 0));
    Robot::stepClock(1000);
    // A TRUE answer to LVN_ITEMCHANGING forbids the change.
    kez::test::notifyAnswers()[LVN_ITEMCHANGING] = TRUE;
    MessageLog log;
    watchParent(log);
    Robot::clickAt(list, label(list, 1));
    EXPECT_SEQUENCE(log, kVetoedClick, "the parent refuses every change");
    EXPECT_EQ(selectedIndex(list), 0);
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndSpaceChecks)
{
    HWND list = lockList();
    Robot::clickAt(list, label(list, 0));
    MessageLog log;
    watchParent(log);
    Robot::key(VK_DOWN);
    EXPECT_SEQUENCE(log, kDownKey, "Down");
    EXPECT_EQ(selectedIndex(list), 1);
    // Space toggles the box of the focused row, which Down has just made row 1.
    Robot::key(VK_SPACE);
    EXPECT_TRUE(checked(list, 1));
    Robot::key(VK_END);
    EXPECT_EQ(selectedIndex(list), 2);
}

TEST_F(ListViewTest, SelectAllClearAllAndQueries)
{
    HWND list = lockList();
    LVITEMA all{};
    all.stateMask = LVIS_STATEIMAGEMASK;
    all.state = INDEXTOSTATEIMAGEMASK(2);
    // Index -1 addresses all the rows at once, and the state mask confines the change to the check
    // boxes.
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(checked(list, i)) << i;
    all.state = INDEXTOSTATEIMAGEMASK(1);
    SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&all));
    EXPECT_FALSE(checked(list, 1));

    LVITEMA select{};
    select.stateMask = LVIS_SELECTED;
    select.state = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    SendMessageA(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    // The start row is itself left out: from 0 the next selected row is 2, and from 2 there is
    // none, hence -1.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 0, LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);

    SendMessageA(list, LVM_DELETEITEM, 0, 0);
    EXPECT_EQ(text(list, 0, 0), "Brown clutch");
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, RowsScrollByLinesAndPages)
{
    HWND list = lockList();
    // Appended behind the three rows already there, at 3 to 102, which makes 103 rows in all.
    for (int i = 0; i < 100; ++i)
        row(list, 3 + i, ("Row " + std::to_string(i)).c_str(), "");
    int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 5);
    SendMessageA(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), page);
    SendMessageA(list, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), page - 1);
    SendMessageA(list, LVM_ENSUREVISIBLE, 80, FALSE);
    // Row 80 lies below the view, so the list scrolls just far enough to make it the last full
    // row. With 15 rows to a page the top would be 66, showing 66 to 80.
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 80 - page + 1);
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    // The end stops with a full page: for 15 rows, 88 to 102 are shown.
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 103 - page);
    LVHITTESTINFO hit{};
    RECT r = rect(list, 103 - page, LVIR_LABEL);
    hit.pt = {r.left + 5, r.top + 2};
    EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 103 - page);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
}

TEST_F(ListViewTest, RowsAreDrawnSelectedFocusedCheckedAndDisabled)
{
    HWND list = lockList();
    Robot::clickAt(list, label(list, 1));
    RECT selected = rect(list, 1, LVIR_LABEL);
    RECT plain = rect(list, 0, LVIR_LABEL);
    EXPECT_EQ(pixelOf(list, selected.left + 2, selected.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(pixelOf(list, plain.left + 2, plain.top + 2), GetSysColor(COLOR_WINDOW));
    // Without the focus the selection stays visible in the face colour (LVS_SHOWSELALWAYS).
    SetFocus(parent);
    EXPECT_EQ(pixelOf(list, selected.left + 2, selected.top + 2), GetSysColor(COLOR_BTNFACE));

    RECT box = rect(list, 0, LVIR_ICON);
    // Counts dark pixels at least 4 pixels inside the rectangle. It reads the screen anew at each
    // call, so the counts before and after the click can be compared.
    auto darkInBox = [&] {
        int dark = 0;
        for (int y = box.top + 4; y < box.bottom - 4; ++y)
            for (int x = box.left + 4; x < box.right - 4; ++x)
                dark += kez::test::isDark(pixelOf(list, x, y));
        return dark;
    };
    int unchecked = darkInBox();
    Robot::clickAt(list, checkBox(list, 0));
    EXPECT_GT(darkInBox(), unchecked + 5);  // the check mark

    // The header shows the headings on the face colour.
    EXPECT_EQ(pixelOf(list, 60, 3), GetSysColor(COLOR_BTNFACE));
    expectGreyWhileDisabled(list, plain, GetSysColor(COLOR_WINDOW));
}

}  // namespace
