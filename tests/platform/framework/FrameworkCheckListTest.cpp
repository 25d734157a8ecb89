// The check list box: checks changed by a click on a line's box and by the space bar in each
// check style, disabled lines, checks that follow their lines through inserts and deletes, and
// the box drawn before every line.

#include <algorithm>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/WinApp.h"
#include "tests/platform/GuiTestSupport.h"

using namespace kez::test;

namespace {

constexpr int kList = 100;

// The list's parent, recording the check changes it is told of.
class ListHost : public CWnd {
public:
    CCheckListBox list;
    std::vector<int> changes;  // the caret line at each CLBN_CHKCHANGE

    void OnCheckChange() { changes.push_back(list.GetCaretIndex()); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ListHost, CWnd)
    ON_CLBN_CHKCHANGE(kList, OnCheckChange)
END_MESSAGE_MAP()

class FrameworkCheckListTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(host.CreateEx(0, kTestClass, "Checks", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(100, 100, 400, 300), nullptr, 0));
        ASSERT_TRUE(host.list.Create(WS_VISIBLE | WS_BORDER | LBS_HASSTRINGS | LBS_NOSEL | LBS_NOTIFY,
                                     CRect(10, 10, 210, 150), &host, kList));
        for (const char* text : {"Alpha", "Bravo", "Charlie", "Delta"})
            host.list.AddString(text);
        platform::Robot::pump();
    }
    void TearDown() override
    {
        host.DestroyWindow();
        GuiTest::TearDown();
    }
    // A point of a line: on its check box, or on its text.
    POINT pointOf(int index, bool onBox) const
    {
        RECT r{};
        host.list.GetItemRect(index, &r);
        return {onBox ? r.left + CCheckListBox::CheckBoxWidth() / 2 : r.left + 60, (r.top + r.bottom) / 2};
    }
    CWinApp app{"CheckListTest"};
    ListHost host;
};

TEST_F(FrameworkCheckListTest, UserChangesChecksOnlyOnTheBoxOfEnabledLinesInAutoStyles)
{
    enum Action { kClickBox, kClickText, kDoubleClickBox, kSpace };
    struct Case {
        UINT style;
        int before;
        bool enabled;
        Action action;
        int after;
        bool notified;
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, 0, true, kClickBox, 1, true},
        {BS_AUTOCHECKBOX, 1, true, kClickBox, 0, true},
        {BS_AUTOCHECKBOX, 0, true, kClickText, 0, false},
        {BS_AUTOCHECKBOX, 0, true, kSpace, 1, true},
        {BS_AUTOCHECKBOX, 0, true, kDoubleClickBox, 0, true},  // two clicks, two changes
        {BS_AUTOCHECKBOX, 0, false, kClickBox, 0, false},
        {BS_AUTOCHECKBOX, 1, false, kSpace, 1, false},
        {BS_AUTO3STATE, 1, true, kClickBox, 2, true},
        {BS_AUTO3STATE, 2, true, kSpace, 0, true},
        {BS_CHECKBOX, 0, true, kClickBox, 0, false},
        {BS_3STATE, 1, true, kSpace, 1, false},
    };
    constexpr int line = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " check " << c.before << " enabled "
                                        << c.enabled << " action " << c.action);
        ASSERT_TRUE(host.list.SetCheckStyle(c.style));
        host.list.SetCheck(line, c.before);
        host.list.Enable(line, c.enabled);
        host.list.SetCaretIndex(line);
        host.list.SetFocus();
        host.changes.clear();
        switch (c.action) {
        case kClickBox: platform::Robot::clickAt(host.list.m_hWnd, pointOf(line, true)); break;
        case kClickText: platform::Robot::clickAt(host.list.m_hWnd, pointOf(line, false)); break;
        case kDoubleClickBox:
            platform::Robot::clickAt(host.list.m_hWnd, pointOf(line, true));
            platform::Robot::clickAt(host.list.m_hWnd, pointOf(line, true));
            break;
        case kSpace: platform::Robot::key(VK_SPACE); break;
        }
        EXPECT_EQ(host.list.GetCheck(line), c.after);
        EXPECT_EQ(host.changes, c.notified ? std::vector<int>(c.action == kDoubleClickBox ? 2 : 1, line)
                                           : std::vector<int>{});
        // No other line changed.
        for (int other : {0, 1, 3})
            EXPECT_EQ(host.list.GetCheck(other), 0);
        // A pause, so that the next case's first click is not taken for a double click.
        platform::Robot::stepClock(1000);
    }
}

TEST_F(FrameworkCheckListTest, ChecksFollowTheirLinesAndOnlyCheckStylesAreTaken)
{
    CCheckListBox& list = host.list;
    list.SetCheck(1, 1);  // Bravo
    list.SetCheck(3, 2);  // Delta
    list.Enable(3, FALSE);
    list.InsertString(0, "Zulu");
    list.DeleteString(2);  // Bravo
    list.AddString("Echo");
    std::vector<std::pair<int, bool>> states;
    for (int i = 0; i < list.GetCount(); ++i)
        states.emplace_back(list.GetCheck(i), list.IsEnabled(i) != FALSE);
    // Zulu, Alpha, Charlie, Delta, Echo
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{0, true}, {0, true}, {0, true}, {2, false}, {0, true}}));
    EXPECT_EQ(list.GetCheck(list.GetCount()), LB_ERR);
    EXPECT_EQ(list.GetCheck(-1), LB_ERR);
    EXPECT_FALSE(list.IsEnabled(99));
    list.SetCheck(99, 1);  // outside the list: nothing happens

    EXPECT_FALSE(list.SetCheckStyle(BS_PUSHBUTTON));
    EXPECT_FALSE(list.SetCheckStyle(BS_RADIOBUTTON));
    EXPECT_EQ(list.GetCheckStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));

    list.ResetContent();
    list.AddString("Foxtrot");
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_TRUE(list.IsEnabled(0));
}

TEST_F(FrameworkCheckListTest, EveryLineShowsItsBoxBeforeItsText)
{
    CCheckListBox& list = host.list;
    list.SetCheck(0, 1);
    list.SetCheck(2, 1);
    list.Enable(2, FALSE);
    list.UpdateWindow();
    // The pixels of a line's box column.
    auto boxOf = [&](int index) {
        RECT r{};
        list.GetItemRect(index, &r);
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.left + CCheckListBox::CheckBoxWidth(); ++x)
                pixels.push_back(clientPixel(list.m_hWnd, x, y));
        return pixels;
    };
    EXPECT_NE(boxOf(0), boxOf(1));  // checked and unchecked
    EXPECT_EQ(boxOf(1), boxOf(3));  // both unchecked
    EXPECT_NE(boxOf(0), boxOf(2));  // checked, enabled and disabled
    // The box is more than blank: its frame shows on an unchecked line.
    std::vector<COLORREF> blank(boxOf(1).size(), GetSysColor(COLOR_WINDOW));
    EXPECT_NE(boxOf(1), blank);

    // The text stands right of the box, grey on the disabled line.
    auto textColours = [&](int index) {
        RECT r{};
        list.GetItemRect(index, &r);
        std::vector<COLORREF> found;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left + CCheckListBox::CheckBoxWidth(); x < r.left + 80; ++x)
                if (COLORREF c = clientPixel(list.m_hWnd, x, y); c != GetSysColor(COLOR_WINDOW))
                    found.push_back(c);
        return found;
    };
    auto has = [](const std::vector<COLORREF>& v, COLORREF c) { return std::find(v.begin(), v.end(), c) != v.end(); };
    EXPECT_TRUE(has(textColours(1), GetSysColor(COLOR_WINDOWTEXT)));
    EXPECT_TRUE(has(textColours(2), GetSysColor(COLOR_GRAYTEXT)));
    EXPECT_FALSE(has(textColours(2), GetSysColor(COLOR_WINDOWTEXT)));
}

}  // namespace
