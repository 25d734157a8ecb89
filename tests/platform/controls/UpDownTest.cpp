// The up-down control: notifications of a click and of holding a button, ranges, wrapping, the
// buddy's text, alignment beside the buddy, and its drawing.

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

constexpr int kId = 5;
// UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS, without a buddy: the row
// spinners of the estimate pages.
constexpr DWORD kRowSpinner = 135;

const ExpectedMessage kClickUp[] = {
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kId, notifyCode(UDN_DELTAPOS)},
    {WM_VSCROLL, kSent | kCheckWParam, MAKEWPARAM(SB_THUMBPOSITION, 1)},
    {WM_VSCROLL, kSent | kCheckWParam, MAKEWPARAM(SB_ENDSCROLL, 1)},
    {0, 0}};

const ExpectedMessage kHoldDown[] = {
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(UDN_DELTAPOS)},
    {WM_VSCROLL, kSent | kCheckWParam, MAKEWPARAM(SB_THUMBPOSITION, 99)},
    {WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(UDN_DELTAPOS)},  // after half a second
    {WM_VSCROLL, kSent | kCheckWParam, MAKEWPARAM(SB_THUMBPOSITION, 98)},
    {0, 0}};

class UpDownTest : public ControlTest {
protected:
    HWND spinner(DWORD style, RECT r = {200, 100, 216, 140})
    {
        return control(UPDOWN_CLASSA, style, r, kId);
    }
    static POINT upArrow() { return {8, 5}; }
    static POINT downArrow() { return {8, 35}; }
    static int pos(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, UDM_GETPOS32, 0, 0)); }
};

TEST_F(UpDownTest, AClickAsksTheParentThenReportsThePositionAndTheEnd)
{
    HWND hwnd = spinner(kRowSpinner);
    SendMessageA(hwnd, UDM_SETRANGE32, 1, 365);
    SendMessageA(hwnd, UDM_SETPOS32, 0, 365);
    MessageLog log;
    watchParent(log);
    Robot::clickAt(hwnd, upArrow());
    EXPECT_SEQUENCE(log, kClickUp, "click on the up arrow at the upper end (wraps)");
    EXPECT_EQ(pos(hwnd), 1);
}

TEST_F(UpDownTest, HoldingAButtonRepeatsTheStep)
{
    HWND hwnd = spinner(UDS_NOTHOUSANDS);
    SendMessageA(hwnd, UDM_SETRANGE32, 0, 100);
    SendMessageA(hwnd, UDM_SETPOS32, 0, 100);
    MessageLog log;
    watchParent(log);
    POINT p = downArrow();
    ClientToScreen(hwnd, &p);
    Input::mouseMove(p);
    Input::mouseButton(MouseButton::Left, true, p);
    Robot::pump();
    Robot::stepClock(500);
    EXPECT_SEQUENCE(log, kHoldDown, "down arrow held for half a second");
    // Two seconds on, each repeat steps by five (the default acceleration).
    Robot::stepClock(1600, 100);
    int before = pos(hwnd);
    Robot::stepClock(100);
    EXPECT_EQ(before - pos(hwnd), 5);
    Input::mouseButton(MouseButton::Left, false, p);
    Robot::pump();
    EXPECT_EQ(log.messages().back().message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(LOWORD(log.messages().back().wParam), SB_ENDSCROLL);
}

TEST_F(UpDownTest, RangesDirectionsWrappingAndVetoes)
{
    struct Case {
        const char* name;
        DWORD style;
        int lower;
        int upper;
        int start;
        bool up;
        LRESULT answer;  // the parent's answer to UDN_DELTAPOS
        int expected;
    } cases[] = {
        {"wraps at the top", UDS_WRAP, 1, 365, 365, true, 0, 1},
        {"wraps at the bottom", UDS_WRAP, 1, 365, 1, false, 0, 365},
        {"stops at the top", 0, 0, 100, 100, true, 0, 100},
        {"stops at the bottom", 0, 300, 25000, 300, false, 0, 300},
        {"a reversed range counts down going up", 0, 100, 0, 50, true, 0, 49},
        {"the parent refuses", 0, 0, 100, 50, true, 1, 50},
    };
    for (const Case& c : cases) {
        HWND hwnd = spinner(c.style);
        SendMessageA(hwnd, UDM_SETRANGE32, static_cast<WPARAM>(c.lower), c.upper);
        SendMessageA(hwnd, UDM_SETPOS32, 0, c.start);
        kez::test::notifyAnswers()[UDN_DELTAPOS] = c.answer;
        Robot::clickAt(hwnd, c.up ? upArrow() : downArrow());
        EXPECT_EQ(pos(hwnd), c.expected) << c.name;
        DestroyWindow(hwnd);
    }
    // The range of a new control runs from 100 down to 0.
    HWND hwnd = spinner(0);
    EXPECT_EQ(SendMessageA(hwnd, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
}

TEST_F(UpDownTest, TheBuddyShowsThePositionAndGivesItBack)
{
    HWND buddy = child(parent, 6, {10, 10, 110, 30});
    HWND hwnd = control(UPDOWN_CLASSA, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                        {0, 0, 16, 10}, kId);
    SendMessageA(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(hwnd, UDM_GETBUDDY, 0, 0)), buddy);

    // Beside the buddy's right edge, as high as the buddy, which gives up the width.
    RECT b, u;
    GetWindowRect(buddy, &b);
    GetWindowRect(hwnd, &u);
    EXPECT_EQ(rectWidth(b), 84);
    EXPECT_EQ(u.left, b.right);
    EXPECT_EQ(rectHeight(u), 20);

    SendMessageA(hwnd, UDM_SETRANGE32, 300, 25000);
    SendMessageA(hwnd, UDM_SETPOS32, 0, 1000);
    EXPECT_EQ(windowText(buddy), "1,000");
    SetWindowTextA(buddy, " 2,500 ");
    EXPECT_EQ(SendMessageA(hwnd, UDM_GETPOS, 0, 0), MAKELONG(2500, 0));
    SetWindowTextA(buddy, "lots");
    EXPECT_NE(HIWORD(SendMessageA(hwnd, UDM_GETPOS, 0, 0)), 0);  // the last good position
    EXPECT_EQ(LOWORD(SendMessageA(hwnd, UDM_GETPOS, 0, 0)), 2500);

    SetWindowTextA(buddy, "2500");
    SetFocus(buddy);
    Robot::key(VK_UP);
    EXPECT_EQ(windowText(buddy), "2,501");
}

TEST_F(UpDownTest, ArrowsDrawnRaisedPressedAndDisabled)
{
    HWND hwnd = spinner(0, {200, 100, 220, 140});
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A raised button's outer top-left edge is light; a pressed one's is dark.
    EXPECT_NE(pixelOf(hwnd, 1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(pixelOf(hwnd, 10, 10), GetSysColor(COLOR_BTNTEXT));  // the up arrow's glyph
    POINT p = upArrow();
    ClientToScreen(hwnd, &p);
    Input::mouseMove(p);
    Input::mouseButton(MouseButton::Left, true, p);
    Robot::pump();
    EXPECT_NE(pixelOf(hwnd, 1, 1), pixelOf(hwnd, 1, 21));  // only the up arrow is pressed
    Input::mouseButton(MouseButton::Left, false, p);
    Robot::pump();
    EnableWindow(hwnd, FALSE);
    EXPECT_NE(pixelOf(hwnd, 10, 10), GetSysColor(COLOR_BTNTEXT));
    EXPECT_NE(pixelOf(hwnd, 10, 10), face);
}

}  // namespace
