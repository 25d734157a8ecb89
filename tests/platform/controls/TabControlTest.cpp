// The tab control: the change of tab by mouse and keyboard as the parent sees it, the parent's
// veto, selection without notifications, the display area, and the drawing of the tabs.

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

// WM_NOTIFY carries the control's id in wParam, which is how the sequences below recognise the
// sender.
constexpr int kId = 123;

// The flags select which fields are compared, and a zero entry ends the list. The real lParam of
// WM_NOTIFY is a pointer, so the notification's code stands in its place here.
const ExpectedMessage kClickOtherTab[] = {
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kId, notifyCode(TCN_SELCHANGING)},
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kId, notifyCode(TCN_SELCHANGE)},
    {0, 0}};

// The list ends right after TCN_SELCHANGING: a refused change must not be followed by
// TCN_SELCHANGE. Without kCheckWParam the 0 in the third field is not compared.
const ExpectedMessage kVetoed[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TCN_SELCHANGING)}, {0, 0}};

// The key is reported before the change it causes, then the same pair follows as for a click.
const ExpectedMessage kRightArrow[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TCN_KEYDOWN)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TCN_SELCHANGING)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TCN_SELCHANGE)},
    {0, 0}};

// Only the end mark, so one logged message is enough to fail the comparison.
const ExpectedMessage kNothing[] = {{0, 0}};

class TabControlTest : public ControlTest {
protected:
    HWND tabs(DWORD style = 0)
    {
        HWND hwnd = control(WC_TABCONTROLA, style, {10, 10, 410, 310}, kId);
        int i = 0;
        for (const char* caption : {"&Estimate", "Labo&ur", "&Jobs", "&Totals"}) {
            TCITEMA item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = const_cast<char*>(caption);
            // The value marks each tab with the index it was inserted at, so it can be recognised
            // after others have moved it.
            item.lParam = 1000 + i;
            // The index is raised only here, after lParam has used it, so the tab at index 2
            // carries 1002.
            SendMessageA(hwnd, TCM_INSERTITEMA, static_cast<WPARAM>(i++),
                         reinterpret_cast<LPARAM>(&item));
        }
        return hwnd;
    }
    // The middle of a tab in the control's client coordinates, asked anew on each call because the
    // tabs' places follow from their captions.
    static POINT middleOf(HWND hwnd, int index)
    {
        RECT r;
        SendMessageA(hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static int selected(HWND hwnd)
    {
        return static_cast<int>(SendMessageA(hwnd, TCM_GETCURSEL, 0, 0));
    }
};

TEST_F(TabControlTest, AClickAsksTheParentThenTellsIt)
{
    HWND hwnd = tabs();
    EXPECT_EQ(selected(hwnd), 0);  // the first tab inserted is selected
    // The log starts after the tabs exist, so messages from their creation do not count.
    MessageLog log;
    watchParent(log);
    Robot::clickAt(hwnd, middleOf(hwnd, 2));
    EXPECT_SEQUENCE(log, kClickOtherTab, "click on the third tab");
    EXPECT_EQ(selected(hwnd), 2);
    // The comparison above has used up the first click's messages, so the empty sequence speaks of
    // this click alone.
    Robot::clickAt(hwnd, middleOf(hwnd, 2));
    EXPECT_SEQUENCE(log, kNothing, "click on the selected tab");
}

TEST_F(TabControlTest, TheParentCanRefuseTheChange)
{
    HWND hwnd = tabs();
    // TRUE as the answer to TCN_SELCHANGING forbids the change. It has to be in place before the
    // click, as the parent is asked during it.
    kez::test::notifyAnswers()[TCN_SELCHANGING] = TRUE;
    MessageLog log;
    watchParent(log);
    Robot::clickAt(hwnd, middleOf(hwnd, 1));
    EXPECT_SEQUENCE(log, kVetoed, "a pending validation refuses the change");
    EXPECT_EQ(selected(hwnd), 0);
}

TEST_F(TabControlTest, ArrowKeysChangeTheTabAndSetCurSelTellsNobody)
{
    // With this style a click on a tab also gives the control the focus, which the key press below
    // depends on.
    HWND hwnd = tabs(TCS_FOCUSONBUTTONDOWN);
    // This click happens before the log is attached, so its notifications stay out of the expected
    // sequence.
    Robot::clickAt(hwnd, middleOf(hwnd, 1));
    EXPECT_EQ(GetFocus(), hwnd);
    MessageLog log;
    watchParent(log);
    Robot::key(VK_RIGHT);
    EXPECT_SEQUENCE(log, kRightArrow, "Right moves to the next tab");
    EXPECT_EQ(selected(hwnd), 2);
    // The message returns the previously selected index, here the 2 that the arrow key reached.
    EXPECT_EQ(SendMessageA(hwnd, TCM_SETCURSEL, 0, 0), 2);
    // Four tabs end at index 3. For 9 the answer is -1 and the selection stays at 0, as the last
    // line of the test checks.
    EXPECT_EQ(SendMessageA(hwnd, TCM_SETCURSEL, 9, 0), -1);
    EXPECT_SEQUENCE(log, kNothing, "TCM_SETCURSEL");
    EXPECT_EQ(selected(hwnd), 0);
}

TEST_F(TabControlTest, ItemsAndTheDisplayArea)
{
    HWND hwnd = tabs();
    SendMessageA(hwnd, TCM_SETCURSEL, 2, 0);
    TCITEMA first{};
    first.mask = TCIF_TEXT;
    first.pszText = const_cast<char*>("New");
    // The new tab goes in front of all others, so "&Jobs" moves from 2 to 3 and the selection has
    // to move with it.
    SendMessageA(hwnd, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(selected(hwnd), 3);  // the same tab stays selected
    char text[32];
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    // The limit counts the terminating zero, so 4 leaves room for three characters: "&Jobs" is cut
    // to "&Jo".
    item.cchTextMax = 4;
    ASSERT_TRUE(SendMessageA(hwnd, TCM_GETITEMA, 3, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, "&Jo");
    // 1002 was given to the tab inserted at index 2, which proves that this is the same tab and
    // not just the same position.
    EXPECT_EQ(item.lParam, 1002);

    // The size of the control itself, whose rectangle runs from 10 to 410 and from 10 to 310.
    RECT window{0, 0, 400, 300};
    RECT area = window;
    SendMessageA(hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    RECT tab;
    SendMessageA(hwnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    EXPECT_GT(area.top, tab.bottom);
    EXPECT_GT(area.left, 0);
    EXPECT_LT(area.right, 400);
    // TRUE runs the conversion the other way, from display area to window, so the two calls must
    // cancel out exactly.
    SendMessageA(hwnd, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area, window);
}

TEST_F(TabControlTest, TheSelectedTabStandsRaisedShowsTheFocusAndCaptionsGreyWhenDisabled)
{
    HWND hwnd = tabs(TCS_FOCUSONBUTTONDOWN);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    RECT first, second;
    SendMessageA(hwnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageA(hwnd, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    int x0 = (first.left + first.right) / 2;
    int x1 = (second.left + second.right) / 2;
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Above the unselected tab lies the background; the selected one reaches higher.
    EXPECT_EQ(pixelOf(hwnd, x0, first.top - 1), light);
    EXPECT_EQ(pixelOf(hwnd, x1, second.top - 1), face);
    // The selected tab joins the panel: no edge below it, the panel's edge below the other.
    EXPECT_EQ(pixelOf(hwnd, x0, first.bottom + 1), face);
    EXPECT_EQ(pixelOf(hwnd, x1, second.bottom + 1), light);

    // Counts the pixels that differ from the face colour in the row just below the tab's top,
    // leaving out 4 pixels at each side for the tab's edges.
    auto dotted = [&](int index) {
        RECT r;
        SendMessageA(hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&r));
        int count = 0;
        for (int x = r.left + 4; x < r.right - 4; ++x)
            count += pixelOf(hwnd, x, r.top + 1) != face;
        return count;
    };
    SendMessageA(hwnd, TCM_SETCURSEL, 1, 0);
    // Part of the tab's own drawing may fall in that row, so the count without focus serves as the
    // base and only the increase matters.
    int before = dotted(1);
    SetFocus(hwnd);
    EXPECT_GT(dotted(1), before);  // the focus rectangle

    // Takes the focus away again, so that the focus rectangle does not mix with the caption's
    // pixels in the next check.
    SetFocus(parent);
    RECT caption = first;
    // Three pixels less on each side leave the tab's edges out, so only the caption on its face is
    // examined.
    InflateRect(&caption, -3, -3);
    expectGreyWhileDisabled(hwnd, caption, face);
}

}  // namespace
