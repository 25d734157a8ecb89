// The grid kit: cells and fields through the exports and messages, the current cell and the
// notifications it sends, editing in place with the keyboard and the mouse (including the
// parent keeping the grid on a refused cell), the drop-down list editor, and scrolling with
// fixed fields, with pixel checks where the drawing shows the state.

#include <functional>
#include <vector>

#include "platform/grid/Grid.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "tests/platform/GuiTestSupport.h"

using namespace platform;
using namespace platform::grid;

namespace {

// The id travels as the child's menu handle and comes back in the low word of WM_COMMAND.
// parentProc compares it, so an edit control made beside the grid without an id leaves no notice.
constexpr int kGridId = 300;
constexpr char kParentClass[] = "KezGridParent";

// One notification as the parent saw it. Both cells are packed values that cellField and
// cellRecord take apart, read while the notification was still being handled.
struct Notice {
    WORD code;
    DWORD current;  // the grid's current cell when the parent was told
    DWORD target;
};

// The list is shared by the window procedure, which has no access to the fixture, and the tests.
// It outlives a single test, so SetUp clears it.
std::vector<Notice>& notices()
{
    static std::vector<Notice> list;
    return list;
}

// Runs while the parent handles a notification (the grid's window, the code).
std::function<void(HWND, WORD)>& onNotice()
{
    static std::function<void(HWND, WORD)> hook;
    return hook;
}

// Records each grid notification first and runs the hook second. A hook that moves the current
// cell therefore can't change the cells already noted for that notification.
LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kGridId) {
        auto grid = reinterpret_cast<HWND>(lParam);
        WORD code = HIWORD(wParam);
        // The sender's window comes in lParam, so the grid can be asked at once, while the move or
        // edit it reports may still be in progress.
        notices().push_back({code, static_cast<DWORD>(SendMessageA(grid, HGM_GETCURRENTCELL, 0, 0)),
                             static_cast<DWORD>(SendMessageA(grid, HGM_GETTARGET, 0, 0))});
        // Calling an empty std::function throws, and most of the time no hook is set.
        if (onNotice())
            onNotice()(grid, code);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The buffer starts zeroed, so a call that writes nothing yields an empty string. Text longer than
// 63 characters would come back cut.
std::string cellText(HWND grid, int field, int record)
{
    char buffer[64] = {};
    HGGetCellText(grid, field, record, buffer, sizeof buffer);
    return buffer;
}

class GridTest : public kez::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        WidgetsInit();
        WNDCLASSA wc{};
        wc.lpfnWndProc = parentProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kParentClass;
        registerClass(wc);
        // Notices and hook are reset before the parent exists, so whatever it receives belongs to
        // this test.
        notices().clear();
        onNotice() = nullptr;
        parent_ = CreateWindowExA(0, kParentClass, "Grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                  520, 360, nullptr, nullptr, nullptr, nullptr);
    }

    void TearDown() override
    {
        // Hooks capture locals of the test body by reference, and those are gone by now. The hook
        // has to go before the base class tears down, or a late notification would call into them.
        onNotice() = nullptr;
        GuiTest::TearDown();
    }

    // Description (edit, 150 px), Type (drop-down, 100 px), Amount (read-only edit, right).
    HWND makeGrid(DWORD style = WS_VSCROLL | WS_HSCROLL, int records = 3)
    {
        grid_ = CreateWindowExA(0, kGridClass, "Grid Caption", WS_CHILD | WS_VISIBLE | style, 0, 0,
                                480, 300, parent_,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kGridId)), nullptr,
                                nullptr);
        // The order of these calls fixes the field numbers that the tests use: 0 Description, 1
        // Type, 2 Amount.
        addField("Description", 0, 150, HGK_EDIT, 0);
        addField("Type", 0, 100, HGK_DROPDOWN, 0);
        addField("Amount", HGF_READONLY, 90, HGK_EDIT, HGA_RIGHT);
        HWND list = reinterpret_cast<HWND>(SendMessageA(grid_, HGM_GETFIELDCONTROL, 1, 0));
        // Each item pairs the text shown with the code stored in the cell: a Type cell that holds
        // "5" shows "Part".
        HCAddItemEx(list, "Note/Title", "0");
        HCAddItemEx(list, "Part", "5");
        HCAddItemEx(list, "Labor", "2");
        for (int i = 0; i < records; ++i)
            SendMessageA(grid_, HGM_ADDRECORD, 0, 0);
        // Pending messages are handled before the list is cleared. The other way round,
        // notifications caused by the setup could land in the list that a test compares exactly.
        Robot::pump();
        notices().clear();
        return grid_;
    }

    // Returns the grid's answer, the index of the new field counted from 0. The alignment in style
    // is combined with the flag bits that the fields here have in common.
    int addField(const char* name, DWORD flags, int width, int kind, DWORD style)
    {
        HGFIELD f = HGFieldCreate(name, flags, width, 0, 's', 's', 'n', 'l', width, kind,
                                  0x800200 | style, "");
        return static_cast<int>(SendMessageA(grid_, HGM_ADDFIELD, 0, reinterpret_cast<LPARAM>(f)));
    }

    // Gives the middle of a cell in the grid's client coordinates, for the robot to click. With
    // number width n, nothing scrolled and record height h, cell (2, 1) lies at x = n + 150 + 100
    // + 45 and y = h + h / 2. A title row is not counted, so a grid with titles needs its own
    // calculation.
    POINT cellCentre(int field, int record)
    {
        int x = static_cast<int>(SendMessageA(grid_, HGM_GETNUMBERWIDTH, 0, 0));
        int first = static_cast<int>(SendMessageA(grid_, HGM_GETFIRSTFIELD, 0, 0));
        // Adds the widths of the fields to the left that are on screen: the fixed ones, and the
        // scrolled ones from the first shown. With one fixed field and first = 3, fields 1 and 2
        // add nothing.
        for (int f = 0; f < field; ++f)
            if (f < fixed_ || f >= first)
                x += static_cast<int>(SendMessageA(grid_, HGM_GETFIELDWIDTH, f, 0));
        int h = static_cast<int>(SendMessageA(grid_, HGM_GETRECORDHEIGHT, 0, 0));
        int top = static_cast<int>(SendMessageA(grid_, HGM_GETTOPRECORD, 0, 0));
        int width = static_cast<int>(SendMessageA(grid_, HGM_GETFIELDWIDTH, field, 0));
        return POINT{x + width / 2, (record - top) * h + h / 2};
    }

    // Reduces the notices to their codes, so that a test can compare the whole sequence, including
    // that nothing extra was sent.
    std::vector<WORD> codes() const
    {
        std::vector<WORD> list;
        for (const Notice& n : notices())
            list.push_back(n.code);
        return list;
    }

    DWORD current() const { return static_cast<DWORD>(SendMessageA(grid_, HGM_GETCURRENTCELL, 0, 0)); }

    HWND parent_ = nullptr;
    HWND grid_ = nullptr;
    // Has to match the count given with HGM_SETFIXEDFIELDS. Otherwise cellCentre leaves out fixed
    // fields once the grid is scrolled sideways.
    int fixed_ = 0;
};

TEST_F(GridTest, RecordsAndCellsThroughTheExports)
{
    makeGrid(0, 0);
    // The answer is a count, while cells are addressed from 0: the record that answers 2 below is
    // read as record 1.
    EXPECT_EQ(SendMessageA(grid_, HGM_ADDRECORD, 0, 0), 1);  // counted from 1
    // Tabs separate the values, one for each field in order. The second is the code "5", not the
    // text "Part".
    EXPECT_EQ(SendMessageA(grid_, HGM_ADDRECORD, 0, reinterpret_cast<LPARAM>("Brake pads\t5\t42.50")), 2);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETRECORDCOUNT, 0, 0), 2);
    EXPECT_EQ(cellText(grid_, 0, 1), "Brake pads");
    EXPECT_EQ(cellText(grid_, 1, 1), "Part") << "a list field shows the text of its code";
    EXPECT_EQ(cellText(grid_, 2, 1), "42.50");

    EXPECT_TRUE(HGSetCellString(grid_, 0, 0, "Oil change"));
    EXPECT_TRUE(HGSetCellText(grid_, 1, 0, "Labor"));  // a shown text stores its code
    EXPECT_EQ(cellText(grid_, 1, 0), "Labor");
    // A code that no list item has is kept and shown as it stands.
    EXPECT_TRUE(HGSetCellString(grid_, 1, 0, "unknown code"));
    EXPECT_EQ(cellText(grid_, 1, 0), "unknown code");

    // Room for four characters and the terminator: "Oil change" becomes "Oil " and the answer is
    // the 4 characters copied.
    char small[5] = {};
    EXPECT_EQ(HGGetCellText(grid_, 0, 0, small, sizeof small), 4);
    EXPECT_STREQ(small, "Oil ");

    struct Bad {
        int field, record;
    };
    // With three fields and two records the valid ranges are 0 to 2 and 0 to 1. Each pair lies one
    // step outside on one side. Writing answers false and reading answers 0.
    for (Bad bad : {Bad{-1, 0}, Bad{3, 0}, Bad{0, 2}, Bad{0, -1}}) {
        EXPECT_FALSE(HGSetCellString(grid_, bad.field, bad.record, "x")) << bad.field << "," << bad.record;
        EXPECT_EQ(HGGetCellText(grid_, bad.field, bad.record, small, sizeof small), 0);
    }
    EXPECT_FALSE(HGSetCellString(parent_, 0, 0, "not a grid"));
    EXPECT_EQ(HCAddItemEx(grid_, "x", "1"), -1) << "the grid is no list editor";

    SendMessageA(grid_, HGM_DELETEALLRECORDS, 1, 0);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETRECORDCOUNT, 0, 0), 0);
    // With the records gone there is no current record either, so a stale cell can't be taken for
    // a valid one.
    EXPECT_EQ(cellRecord(current()), kNoRecord);
}

TEST_F(GridTest, FieldsKindsWidthsAndEditors)
{
    makeGrid(0, 1);
    // A null field is refused with -1, so the next successful call still gets index 3.
    EXPECT_EQ(SendMessageA(grid_, HGM_ADDFIELD, 0, 0), -1);
    // A width in units: hundredths of the unit (ten character widths) in pixels.
    HGFIELD f = HGFieldCreate("Qty", 0, 35, 70, 's', 's', 'n', 'l', 35, HGK_EDIT, 0x800201, "");
    EXPECT_EQ(SendMessageA(grid_, HGM_ADDFIELD, 0, reinterpret_cast<LPARAM>(f)), 3);
    // 35 hundredths of a 70 pixel unit make 24.5, which is cut to 24.
    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIELDWIDTH, 3, 0), 24);
    // Record 0 was added before this field, yet it has an empty cell for it.
    EXPECT_EQ(cellText(grid_, 3, 0), "") << "records grow with a new field";

    struct Width {
        LPARAM asked;
        LRESULT kept;
    };
    // Widths are held between 2 and 2000 pixels: 1 becomes 2 and 5000 becomes 2000, while values
    // inside the range are kept.
    for (Width w : {Width{1, 2}, Width{2, 2}, Width{640, 640}, Width{2000, 2000}, Width{5000, 2000}}) {
        SendMessageA(grid_, HGM_SETFIELDWIDTH, 0, w.asked);
        EXPECT_EQ(SendMessageA(grid_, HGM_GETFIELDWIDTH, 0, 0), w.kept) << w.asked;
    }
    // One layout notice for each of the five requests, even the second, which asks for the 2
    // pixels the field already has. Adding the Qty field above left no notice.
    EXPECT_EQ(codes(), (std::vector<WORD>(5, HGN_LAYOUT)));

    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIELDKIND, 1, 0), HGK_DROPDOWN);
    char name[32] = {};
    // The kind decides the window class of the editor: the list control for a drop-down, a plain
    // edit control for HGK_EDIT.
    GetClassNameA(reinterpret_cast<HWND>(SendMessageA(grid_, HGM_GETFIELDCONTROL, 1, 0)), name, sizeof name);
    EXPECT_STREQ(name, kListClass);
    GetClassNameA(reinterpret_cast<HWND>(SendMessageA(grid_, HGM_GETFIELDCONTROL, 0, 0)), name, sizeof name);
    EXPECT_STREQ(name, WC_EDITA);
    f = HGFieldCreate("Plain", 0, 40, 0, 's', 's', 0, 0, 40, 115, 0, "");
    int plain = static_cast<int>(SendMessageA(grid_, HGM_ADDFIELD, 0, reinterpret_cast<LPARAM>(f)));
    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIELDCONTROL, plain, 0), 0) << "a kind without an editor";
    // An index past the last field gives the same 0 as a field without an editor, so callers can't
    // tell the two apart by this answer.
    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIELDCONTROL, 99, 0), 0);

    // Five fields exist by now: three from makeGrid, then Qty and Plain. The 9 is cut to 5, and
    // the answer is the count really set.
    EXPECT_EQ(SendMessageA(grid_, HGM_SETFIXEDFIELDS, 9, 0), 5) << "at most the number of fields";
}

TEST_F(GridTest, ClickingCellsMovesTheCurrentCellAndTellsTheParent)
{
    makeGrid();
    // Having records is not enough: until the grid gets the focus or is told a cell, there is no
    // current record.
    EXPECT_EQ(cellRecord(current()), kNoRecord);
    DWORD out = 0;
    // The cell is returned and, when lParam points to a DWORD, written there too.
    SendMessageA(grid_, HGM_GETCURRENTCELL, 0, reinterpret_cast<LPARAM>(&out));
    EXPECT_EQ(out, current());

    Robot::clickAt(grid_, cellCentre(2, 1));
    EXPECT_EQ(current(), packCell(2, 1));
    EXPECT_EQ(codes(), (std::vector<WORD>{HGN_SETFOCUS, HGN_CELLENTERED, HGN_CELLENTERED}))
        << "the focus puts the grid on its first cell, which the click then leaves";
    // HGN_CELLENTERED comes after the move, so the parent already finds the new cell when it asks.
    EXPECT_EQ(notices().back().current, packCell(2, 1));

    notices().clear();
    // Three keys but two notices: the first Down goes from (2, 1) to (2, 2), the second has
    // nowhere to go and stays silent, and Left goes to (1, 2).
    Robot::key(VK_DOWN);
    Robot::key(VK_DOWN);  // no record below the last
    Robot::key(VK_LEFT);
    EXPECT_EQ(current(), packCell(1, 2));
    EXPECT_EQ(codes(), (std::vector<WORD>{HGN_CELLENTERED, HGN_CELLENTERED}));

    // Programmatic moves are clamped to the grid's extent.
    SendMessageA(grid_, HGM_SETSELECTION, 0, static_cast<LPARAM>(packCell(40, 90)));
    // Three fields and three records, so field 40 and record 90 are both brought back to 2.
    EXPECT_EQ(current(), packCell(2, 2));
    SendMessageA(grid_, HGM_SETCURRENTCELL, 0, static_cast<LPARAM>(packCell(0, 0)));
    // With no move under way the target is the current cell itself.
    EXPECT_EQ(SendMessageA(grid_, HGM_GETTARGET, 0, 0), static_cast<LRESULT>(packCell(0, 0)));
}

TEST_F(GridTest, TypingEditsTheCellAndTheParentSeesTheEditBeforeTheMove)
{
    makeGrid();
    std::string seen;
    bool changed = false;
    // HGN_EDITEND is the parent's chance to check the entry. The hook reads the cell and the
    // changed flag at that moment, so the test proves that the new text is already stored before
    // the grid moves on.
    onNotice() = [&](HWND grid, WORD code) {
        if (code == HGN_EDITEND) {
            seen = cellText(grid, cellField(current()), cellRecord(current()));
            changed = SendMessageA(grid, HGM_GETEDITCHANGED, 0, 0) != 0;
        }
    };
    Robot::clickAt(grid_, cellCentre(0, 0));
    notices().clear();
    Robot::type("Rotor");
    Robot::key(VK_TAB);
    // An ASSERT, because the lines below index the first notice and must not run on an empty list.
    ASSERT_EQ(codes(), (std::vector<WORD>{HGN_EDITEND, HGN_CELLENTERED}));
    EXPECT_EQ(notices()[0].current, packCell(0, 0)) << "the edited cell is still current";
    EXPECT_EQ(notices()[0].target, packCell(1, 0));
    EXPECT_EQ(seen, "Rotor");
    EXPECT_TRUE(changed);
    EXPECT_EQ(current(), packCell(1, 0));

    // Escape leaves the cell as it was and tells nobody.
    Robot::clickAt(grid_, cellCentre(0, 1));
    // The click has sent notices of its own. Clearing them here lets the empty list below speak
    // for typing and Escape alone.
    notices().clear();
    Robot::type("Gone");
    Robot::key(VK_ESCAPE);
    EXPECT_EQ(cellText(grid_, 0, 1), "");
    EXPECT_TRUE(codes().empty());

    // F2 opens the cell with its text; leaving it unchanged reports so.
    Robot::clickAt(grid_, cellCentre(0, 0));
    Robot::key(VK_F2);
    Robot::key(VK_RETURN);
    // The flag was still true from the first edit, so false shows both that the hook ran again and
    // that the grid saw no change.
    EXPECT_FALSE(changed);
    EXPECT_EQ(cellText(grid_, 0, 0), "Rotor");

    // A read-only field opens no editor.
    Robot::clickAt(grid_, cellCentre(2, 1));
    notices().clear();
    Robot::type("9");
    // Amount is the last field, so Tab wraps to field 0 of record 2. No HGN_EDITEND is sent, as no
    // edit was open to end.
    Robot::key(VK_TAB);  // on to the next record's first field
    EXPECT_EQ(cellText(grid_, 2, 1), "");
    EXPECT_EQ(codes(), (std::vector<WORD>{HGN_CELLENTERED}));
    EXPECT_EQ(current(), packCell(0, 2));
}

TEST_F(GridTest, AParentThatRefusesAnEditKeepsTheGridOnTheCell)
{
    makeGrid();
    // Setting the current cell from inside HGN_EDITEND cancels the move that was about to follow.
    // The first Down ends an empty edit and the hook puts the grid back on (0, 0). After "Filter"
    // the cell has text, the hook does nothing, and the second Down reaches (0, 1).
    onNotice() = [](HWND grid, WORD code) {
        if (code == HGN_EDITEND && cellText(grid, 0, 0).empty())
            SendMessageA(grid, HGM_SETCURRENTCELL, 0, static_cast<LPARAM>(packCell(0, 0)));
    };
    Robot::clickAt(grid_, cellCentre(0, 0));
    Robot::key(VK_F2);
    Robot::key(VK_DOWN);
    EXPECT_EQ(current(), packCell(0, 0));
    Robot::type("Filter");
    Robot::key(VK_DOWN);
    EXPECT_EQ(current(), packCell(0, 1));
    EXPECT_EQ(cellText(grid_, 0, 0), "Filter");
}

TEST_F(GridTest, FocusLeavingTheGridEndsTheEditInItsCell)
{
    makeGrid();
    // This control has no id, so its own notifications to the parent stay out of the notices
    // compared below.
    HWND other = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE, 0, 310, 100, 20, parent_,
                                 nullptr, nullptr, nullptr);
    Robot::clickAt(grid_, cellCentre(0, 2));
    Robot::type("Belt");
    notices().clear();
    SetFocus(other);
    Robot::pump();
    // The edit ends before the loss of focus is told, so a parent hears of the new text while it
    // can still act on it.
    ASSERT_EQ(codes(), (std::vector<WORD>{HGN_EDITEND, HGN_KILLFOCUS}));
    // The focus leaves but the grid moves to no other cell, so the target is the edited one.
    EXPECT_EQ(notices()[0].target, packCell(0, 2));
    EXPECT_EQ(cellText(grid_, 0, 2), "Belt");
}

TEST_F(GridTest, TheDropDownListChoosesACode)
{
    makeGrid();
    HWND list = reinterpret_cast<HWND>(SendMessageA(grid_, HGM_GETFIELDCONTROL, 1, 0));
    // The search begins at the index in wParam and doesn't wrap: "Part" at index 1 is found from 0
    // but not from 2.
    EXPECT_EQ(SendMessageA(list, HLM_FINDDATA, 0, reinterpret_cast<LPARAM>("Part")), 1);
    EXPECT_EQ(SendMessageA(list, HLM_FINDDATA, 2, reinterpret_cast<LPARAM>("Part")), -1);
    EXPECT_EQ(SendMessageA(list, HLM_ADDSTRING, 0, reinterpret_cast<LPARAM>("PN-4471")), 3);
    EXPECT_EQ(SendMessageA(list, HLM_SETTOPINDEX, 2, 0), 2);
    // The added item makes four, so the top index 50 is held at the last one, 3.
    EXPECT_EQ(SendMessageA(list, HLM_SETTOPINDEX, 50, 0), 3);

    HGSetCellString(grid_, 1, 0, "5");
    // Neither an index nor the -1 for "none", so a hook that did not run would show.
    int chosen = -2;
    char code[256] = {};
    // The choice is read at HGN_EDITEND, while the list still holds the selection for this cell.
    onNotice() = [&](HWND, WORD c) {
        if (c == HGN_EDITEND) {
            chosen = static_cast<int>(SendMessageA(list, HLM_GETCURSEL, 0, 0));
            SendMessageA(list, HLM_GETSELCODE, 0, reinterpret_cast<LPARAM>(code));
        }
    };
    Robot::clickAt(grid_, cellCentre(1, 0));  // a list field drops its list at once
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageA(list, HLM_GETCURSEL, 0, 0), 1) << "the cell's code is chosen";
    // From "Part" at index 1 to "Labor" at index 2, whose code is "2".
    Robot::key(VK_DOWN);
    Robot::key(VK_RETURN);  // closes the list
    // The first Enter folds up the list but leaves the control in the cell as its editor. It takes
    // the second Enter to end the edit and hide it.
    EXPECT_TRUE(IsWindowVisible(list));
    Robot::key(VK_RETURN);  // ends the edit
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(chosen, 2);
    EXPECT_STREQ(code, "2");
    EXPECT_EQ(cellText(grid_, 1, 0), "Labor");

    // A click on an item of the dropped list chooses it.
    SendMessageA(grid_, HGM_SETCURRENTCELL, 0, static_cast<LPARAM>(packCell(1, 1)));
    Robot::clickAt(grid_, cellCentre(1, 1));
    RECT r;
    GetClientRect(list, &r);
    int h = static_cast<int>(SendMessageA(grid_, HGM_GETRECORDHEIGHT, 0, 0));
    // The list window holds the box and, below it, the items. The y value skips the box (h - 1)
    // and a gap of 3, then goes half an item further. With h = 20 that is 19 + 3 + 9 = 31.
    Robot::clickAt(list, POINT{10, h - 1 + 3 + (h - 2) / 2});  // the first item, below the box
    Robot::key(VK_TAB);
    EXPECT_EQ(cellText(grid_, 1, 1), "Note/Title");
}

TEST_F(GridTest, ScrollingByRecordsAndFieldsKeepsTheFixedFields)
{
    makeGrid(WS_VSCROLL | WS_HSCROLL, 100);
    // Five more fields bring the count to eight, indexes 0 to 7, too wide for the window, so that
    // sideways scrolling has an effect.
    for (int i = 3; i < 8; ++i)
        addField("More", 0, 120, HGK_EDIT, 0);
    // The grid's own answer is kept, so that cellCentre counts the same fixed fields as the grid.
    fixed_ = static_cast<int>(SendMessageA(grid_, HGM_SETFIXEDFIELDS, 1, 0));
    int h = static_cast<int>(SendMessageA(grid_, HGM_GETRECORDHEIGHT, 0, 0));
    RECT c;
    GetClientRect(grid_, &c);
    // Whole records that fit the client height. The expected positions below are built from it, as
    // the record height isn't known in advance.
    int page = c.bottom / h;
    notices().clear();

    EXPECT_EQ(SendMessageA(grid_, HGM_SCROLLTORECORD, 50, 0), 50);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIRSTRECORD, 0, 0), 50);
    // The top record stops where the last page is still full, not at the last record.
    EXPECT_EQ(SendMessageA(grid_, HGM_SCROLLTORECORD, 5000, 0), 100 - page) << "the last page";
    EXPECT_EQ(codes(), (std::vector<WORD>{HGN_SCROLLED, HGN_SCROLLED}));

    // Moving below the shown records scrolls them; the current cell stays in view.
    SendMessageA(grid_, HGM_SCROLLTORECORD, 0, 0);
    // Record page - 1 is the last one fully shown. Down makes record page current, which needs a
    // scroll by one.
    Robot::clickAt(grid_, cellCentre(0, page - 1));
    Robot::key(VK_DOWN);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETTOPRECORD, 0, 0), 1);
    // Page Down moves the cell and the view alike by one page: the current record goes from page
    // to 2 * page, the top from 1 to page + 1.
    Robot::key(VK_NEXT);
    EXPECT_EQ(cellRecord(current()), 2 * page);
    Robot::wheel(grid_, -WHEEL_DELTA);
    // One notch of the wheel towards the user scrolls three records further and needs no move of
    // the current cell.
    EXPECT_EQ(SendMessageA(grid_, HGM_GETTOPRECORD, 0, 0), page + 1 + 3);

    // Sideways: the fixed field stays, the first scrolled field follows the current cell.
    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIRSTFIELD, 0, 0), 1);
    Robot::key(VK_END);
    EXPECT_EQ(cellField(current()), 7);
    int first = static_cast<int>(SendMessageA(grid_, HGM_GETFIRSTFIELD, 0, 0));
    EXPECT_GT(first, 1);
    POINT fixedCell = cellCentre(0, cellRecord(current()));
    EXPECT_LT(fixedCell.x, 150);
    SendMessageA(grid_, WM_HSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIRSTFIELD, 0, 0), first - 1);

    // Deleting the records resets both scroll positions. The first field goes back to 1, not 0,
    // because field 0 stays fixed.
    SendMessageA(grid_, HGM_DELETEALLRECORDS, 0, 0);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETTOPRECORD, 0, 0), 0);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETFIRSTFIELD, 0, 0), 1);
}

TEST_F(GridTest, DrawsTheCurrentCellFrameAndTheBackgroundBrush)
{
    makeGrid(0, 3);
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // This message takes a brush as well as a font and answers with the one set before, 0 when
    // there was none.
    EXPECT_EQ(SendMessageA(grid_, HGM_SETGRIDFONT, reinterpret_cast<WPARAM>(yellow), 1), 0);
    Robot::clickAt(grid_, cellCentre(0, 1));
    // Painting is put off until the window is updated, so the pixels are read after this call.
    UpdateWindow(grid_);
    int nw = static_cast<int>(SendMessageA(grid_, HGM_GETNUMBERWIDTH, 0, 0));
    int h = static_cast<int>(SendMessageA(grid_, HGM_GETRECORDHEIGHT, 0, 0));
    // Without titles, record r begins at y = r * h. So h + 1 is the upper edge of the current cell
    // in record 1, 2 * h + 1 the same spot in record 2, and 3 * h + 5 lies below all three
    // records. 20 pixels past the number column is inside field 0.
    EXPECT_EQ(kez::test::clientPixel(grid_, nw + 20, h + 1), RGB(0, 0, 0)) << "the current cell's frame";
    EXPECT_EQ(kez::test::clientPixel(grid_, nw + 20, 2 * h + 1), RGB(255, 255, 0)) << "a plain cell";
    EXPECT_EQ(kez::test::clientPixel(grid_, nw + 20, 3 * h + 5), GetSysColor(COLOR_APPWORKSPACE))
        << "below the last record";

    // Moving on repaints the old cell without its frame.
    Robot::key(VK_DOWN);
    UpdateWindow(grid_);
    EXPECT_EQ(kez::test::clientPixel(grid_, nw + 20, h + 1), RGB(255, 255, 0));
    // The null handle concerns the font and leaves the brush alone: the next call still gets the
    // yellow one back.
    EXPECT_EQ(SendMessageA(grid_, HGM_SETGRIDFONT, 0, 0), 0) << "no grid font before";
    EXPECT_EQ(SendMessageA(grid_, HGM_SETGRIDFONT, reinterpret_cast<WPARAM>(GetStockObject(WHITE_BRUSH)), 0),
              reinterpret_cast<LRESULT>(yellow));
    // The brush belongs to the test, which deletes it once the grid window is gone.
    DestroyWindow(grid_);
    DeleteObject(yellow);
}

TEST_F(GridTest, TheRecordNumberColumnAndTitlesFollowTheStyle)
{
    makeGrid(HGS_NORECORDNUMBERS, 1);
    EXPECT_EQ(SendMessageA(grid_, HGM_GETNUMBERWIDTH, 0, 0), 0);
    // makeGrid overwrites grid_ and uses the same id again, so the first grid has to go before the
    // second is made.
    DestroyWindow(grid_);
    makeGrid(HGS_TITLES, 1);
    EXPECT_GT(SendMessageA(grid_, HGM_GETNUMBERWIDTH, 0, 0), 0);
    int h = static_cast<int>(SendMessageA(grid_, HGM_GETRECORDHEIGHT, 0, 0));
    int nw = static_cast<int>(SendMessageA(grid_, HGM_GETNUMBERWIDTH, 0, 0));
    UpdateWindow(grid_);
    // Two pixels down is on the title's background, near its upper edge; a very low row uses one
    // pixel instead.
    EXPECT_EQ(kez::test::clientPixel(grid_, nw + 75, h / 2 - 4 > 2 ? 2 : 1), GetSysColor(COLOR_BTNFACE))
        << "the title row";
    // The titles take up one record height, so record 0 lies between h and 2 * h. cellCentre
    // doesn't allow for that, hence the point worked out here.
    Robot::clickAt(grid_, POINT{nw + 20, h + h / 2});  // the first record, below the titles
    EXPECT_EQ(current(), packCell(0, 0));
}

}  // namespace
