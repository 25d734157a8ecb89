// CHGrid over the grid kit: the derived class defines its fields once the window exists, each
// operation reaches the kit and answers what the kit answers, the list operations work on the
// wrapper of a field's editor, and the grid's notifications reach the parent's message map.

#include <string>
#include <vector>

#include "platform/framework/CmdTarget.h"
#include "platform/gui/Input.h"
#include "shell/grid/CHGrid.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez {
namespace {

using namespace platform::grid;

// The same id goes to create() and into the parent's message map; if they differed, the parent's
// handlers would not be called.
constexpr UINT kGridId = 4000;

// Filled by the parent's handlers and compared by the notification test. It outlives a fixture, so
// SetUp clears it.
std::vector<std::string> g_log;

// A grid laid out as the estimate grids are: a description and a drop-down of item types.
class LineGrid : public CHGrid {
public:
    bool windowAtInit = false;
    int inits = 0;

    // Runs during create(). Fields are numbered in the order they are added, 0 to 2, so field 1
    // must exist before cellControl(1) is asked for its editor, and the records come last.
    void initGrid() override
    {
        ++inits;
        windowAtInit = ::IsWindow(m_hWnd);
        addField(createField("Description", 0, 500, 70, 's', 's', 'n', 'l', 400, HGK_EDIT, 0x800280, ""));
        addField(createField("Part/Rate", 0, 120, 70, 's', 's', 'n', 'l', 120, HGK_DROPDOWN, 0, ""));
        addField(createField("Extended", HGF_READONLY, 100, 70, 's', 's', 'n', 'l', 100, HGK_EDIT, 0x800202, ""));
        CHGrid* list = cellControl(1);
        list->message1175();
        const char* items[] = {"Note/Title", "Rate 1", "Rate 2", "Rate 3", "Flat Rate", "Part"};
        // Each item carries its index as its code, so "Part" has the code "5". The record test
        // relies on this pairing.
        for (int i = 0; i < 6; ++i)
            list->addComboItem(items[i], std::to_string(i).c_str());
        list->message1255(0);
        for (int i = 0; i < 3; ++i)
            addRecord();
    }
};

class Parent : public CWnd {
public:
    LineGrid* grid = nullptr;
    void OnCellEntered()
    {
        DWORD cell = grid->currentCell();
        g_log.push_back("entered " + std::to_string(cellField(cell)) + "," + std::to_string(cellRecord(cell)));
    }
    // At this notification the edited cell is still the current one, so its text can be read
    // through currentCell(), while message1384() already gives the cell that is entered next.
    void OnCellCommit()
    {
        char text[1024] = {};
        DWORD cell = grid->currentCell();
        grid->getCellText(cellField(cell), cellRecord(cell), text, sizeof text);
        DWORD target = grid->message1384();
        g_log.push_back(std::string("commit ") + text + " to " + std::to_string(cellField(target)) + "," +
                        std::to_string(cellRecord(target)));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Parent, CWnd)
    ON_CONTROL(HGN_CELLENTERED, kGridId, OnCellEntered)
    ON_CONTROL(HGN_EDITEND, kGridId, OnCellCommit)
END_MESSAGE_MAP()

class CHGridTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        g_log.clear();
        const char* cls = CWnd::RegisterClass(0, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent_.CreateEx(0, cls, "Worksheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(40, 40, 640, 440), nullptr, 0));
        // Set before the grid is created, because the handlers use this pointer without a null
        // check.
        parent_.grid = &grid_;
        ASSERT_TRUE(grid_.create("Grid Caption", WS_CHILD | WS_VISIBLE | WS_VSCROLL | 0xC088,
                                 CRect(0, 0, 560, 300), &parent_, kGridId));
    }
    // The child goes before its parent, and both go before the base class takes down its own
    // state. One test has already destroyed the grid itself, in which case this is a second call.
    void TearDown() override
    {
        grid_.DestroyWindow();
        parent_.DestroyWindow();
        GuiTest::TearDown();
    }

    Parent parent_;
    LineGrid grid_;
};

TEST_F(CHGridTest, CreateMakesTheKitsWindowThenTheFields)
{
    EXPECT_EQ(grid_.inits, 1);
    EXPECT_TRUE(grid_.windowAtInit);
    char name[16] = {};
    GetClassNameA(grid_.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "HGrid");
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "HGrid", &wc));
    // The wrapper keeps the window procedure of the kit's class as the one to pass messages on to,
    // so the two addresses must agree.
    EXPECT_EQ(*grid_.GetSuperWndProcAddr(), wc.lpfnWndProc);
    EXPECT_EQ(CWnd::FromHandlePermanent(grid_.m_hWnd), &grid_);
    EXPECT_EQ(grid_.message1341(), 3);

    // A creation that fails calls nothing.
    LineGrid orphan;
    // A WS_CHILD window cannot be created without a parent, which is what makes this creation
    // fail.
    EXPECT_FALSE(orphan.create("x", WS_CHILD, CRect(0, 0, 10, 10), nullptr, 1));
    EXPECT_EQ(orphan.inits, 0);
}

TEST_F(CHGridTest, OperationsAnswerWhatTheKitAnswers)
{
    // Three records exist already, so the new one is record 3 and the answer is the new count, 4.
    // The tab separates the fields: "Wiper blades" goes to field 0 and the code 5 to the
    // drop-down, whose text then reads "Part", four characters long.
    EXPECT_EQ(grid_.addRecord("Wiper blades\t5"), 4);
    char text[64] = {};
    EXPECT_EQ(grid_.getCellText(1, 3, text, sizeof text), 4);
    EXPECT_STREQ(text, "Part");
    EXPECT_TRUE(grid_.setCellString(0, 0, "Labor"));
    // Records 0 to 3 exist at this point, so record 9 is turned down.
    EXPECT_FALSE(grid_.setCellString(0, 9, "none"));
    EXPECT_EQ(grid_.addField(nullptr), -1);

    DWORD out = 0;
    EXPECT_EQ(cellRecord(grid_.currentCell(&out)), kNoRecord);
    grid_.setCurrentCell(0, 1, 2);
    EXPECT_EQ(grid_.currentCell(&out), packCell(1, 2));
    EXPECT_EQ(out, packCell(1, 2));
    // Values past the end are brought back to the last cell: with fields 0 to 2 and records 0 to
    // 3, (7, 700) becomes (2, 3).
    grid_.message1385(7, 700);
    EXPECT_EQ(grid_.message1384(), packCell(2, 3));

    // A value of 1 is raised to 2, and the call answers with what was stored; 300 below is kept as
    // given.
    EXPECT_EQ(grid_.message1439(0, 1), 2);
    EXPECT_EQ(grid_.message1438(0), 2);
    grid_.message1439(0, 300);
    EXPECT_EQ(grid_.message1438(0), 300);
    EXPECT_GT(grid_.message1336(), 0);
    EXPECT_GT(grid_.message1338(), 0);
    EXPECT_EQ(grid_.message1347(1), 1);
    EXPECT_EQ(grid_.message1342(), 1);

    // Makes 44 records, enough for row 10 to be scrolled to the top of the window.
    for (int i = 0; i < 40; ++i)
        grid_.addRecord();
    EXPECT_EQ(grid_.scrollToRow(10), 10);
    EXPECT_EQ(grid_.topRow(), 10);
    EXPECT_EQ(grid_.message1344(), 10);
    // From here message1341() gives 0, and the top row, 10 until now, is back at 0.
    grid_.message1326(TRUE);
    EXPECT_EQ(grid_.message1341(), 0);
    EXPECT_EQ(grid_.topRow(), 0);
    grid_.message1329(TRUE);

    CFont font;
    font.CreatePointFont(100, "Arial");
    // SetFont answers with the font set before: none the first time, then the one created here.
    EXPECT_EQ(grid_.SetFont(&font, TRUE), nullptr);
    EXPECT_EQ(grid_.SetFont(nullptr, FALSE)->GetSafeHandle(), font.GetSafeHandle());
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    EXPECT_EQ(grid_.setGridFont(brush, TRUE), nullptr);
    EXPECT_EQ(grid_.setGridFont(nullptr, TRUE), nullptr) << "a null object is no brush";
    // The window goes before the brush and the font it was given, so it cannot paint with a
    // deleted object.
    grid_.DestroyWindow();
    DeleteObject(brush);
}

TEST_F(CHGridTest, TheListOperationsWorkOnTheFieldsEditor)
{
    EXPECT_EQ(grid_.cellControl(2)->m_hWnd, reinterpret_cast<HWND>(grid_.SendMessage(HGM_GETFIELDCONTROL, 2)))
        << "an edit field's editor";
    EXPECT_EQ(grid_.cellControl(9), nullptr);
    CHGrid* list = grid_.cellControl(1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(grid_.cellControl(1), list) << "one wrapper per editor";
    // The first argument is the index where the search begins. "Flat Rate" is item 4, so it is
    // found from 0 but not from 5; the search does not wrap round.
    EXPECT_EQ(list->message1201(0, "Flat Rate"), 4);
    EXPECT_EQ(list->message1201(5, "Flat Rate"), -1);
    // Items 0 to 5 are there already, so the added text gets index 6.
    EXPECT_EQ(list->message1199("PN-7730"), 6);
    EXPECT_EQ(list->message1234(), -1);
    EXPECT_EQ(list->message1255(3), 3);
    // Empties the list: "Part" is no longer found, and the next item added gets index 0.
    list->message1175();
    EXPECT_EQ(list->message1201(0, "Part"), -1);
    EXPECT_EQ(list->addComboItem("Part", "5"), 0);
    EXPECT_EQ(grid_.addComboItem("Part", "5"), -1) << "the grid has no list";
    // Filled beforehand so that an empty result shows the call wrote to the buffer and did not
    // just leave it alone.
    char code[256] = {"unchanged"};
    list->message1211(code);
    EXPECT_STREQ(code, "");
}

TEST_F(CHGridTest, NotificationsReachTheParentsMessageMap)
{
    RECT r;
    GetClientRect(grid_.m_hWnd, &r);
    int h = grid_.message1338();
    int x = grid_.message1336() + 20;
    // The click lands in the middle of the second band of height h: with h at 20, y is 30, between
    // 20 and 40. That is field 0 of record 1.
    platform::Robot::clickAt(grid_.m_hWnd, POINT{x, h + h / 2});
    platform::Robot::type("Wheel bearing");
    platform::Robot::key(VK_TAB);
    // The log has 0,0 entered ahead of the clicked cell 0,1. Tab then commits the text while 0,1
    // is still current, and 1,1 is entered after that.
    const std::vector<std::string> expected = {"entered 0,0", "entered 0,1",
                                               "commit Wheel bearing to 1,1", "entered 1,1"};
    EXPECT_EQ(g_log, expected);
}

}  // namespace
}  // namespace kez
