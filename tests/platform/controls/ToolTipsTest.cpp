// Tool tips: tools of a window and of a window's rectangle, relayed mouse messages, the delays,
// the text asked of the owner, and the tip shown on top without activation.

#include <cstring>

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

// The tool's id, which comes back as wParam in the notifications about this tool.
constexpr UINT_PTR kRectTool = 42;

// The text is asked for before the tip is shown, because the tip's size depends on it.
const ExpectedMessage kShow[] = {
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kRectTool, notifyCode(TTN_GETDISPINFOA)},
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kRectTool, notifyCode(TTN_SHOW)},
    {0, 0}};

// The wParam is not compared here: the flag is missing, and the 0 only fills the field.
const ExpectedMessage kPop[] = {{WM_NOTIFY, kSent | kCheckLParam, 0, notifyCode(TTN_POP)}, {0, 0}};

const ExpectedMessage kNothing[] = {{0, 0}};

class ToolTipsTest : public ControlTest {
protected:
    // The base class goes first, as the button and the tip window need its parent window.
    void SetUp() override
    {
        ControlTest::SetUp();
        button = child(parent, 7, {300, 50, 380, 80});
        // TTS_ALWAYSTIP lets the tip show even when its owner is not the active window.
        tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0,
                               0, 0, 0, parent, nullptr, nullptr, nullptr);
        // A tool without flags is a rectangle in the parent's client area. Without TTF_SUBCLASS
        // the tip does not watch the window itself, so mouse messages have to be relayed to it.
        TOOLINFOA rectTool{};
        rectTool.cbSize = sizeof rectTool;
        rectTool.hwnd = parent;
        rectTool.uId = kRectTool;
        rectTool.rect = {10, 10, 110, 40};
        // No fixed text: the tip sends TTN_GETDISPINFOA to the parent each time it needs one, and
        // the hook below answers.
        rectTool.lpszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&rectTool));
        TOOLINFOA windowTool{};
        windowTool.cbSize = sizeof windowTool;
        // With this flag uId is a window handle and the tool is that whole window, so no rectangle
        // is given.
        windowTool.uFlags = TTF_IDISHWND;
        windowTool.hwnd = parent;
        windowTool.uId = reinterpret_cast<UINT_PTR>(button);
        windowTool.lpszText = const_cast<char*>("Print the estimate");
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&windowTool));
        kez::test::notifyHook() = [](const NMHDR& header) {
            if (header.code == TTN_GETDISPINFOA) {
                // The answer is written into the notification's own structure, which the hook
                // receives as const.
                auto& info =
                    const_cast<NMTTDISPINFOA&>(reinterpret_cast<const NMTTDISPINFOA&>(header));
                std::strcpy(info.szText, "Brake pads");
            }
        };
    }

    // Moves the pointer to a client point of a window and relays the move, as PreTranslateMessage
    // does.
    void moveTo(HWND hwnd, POINT client)
    {
        // A copy is converted for the input, since the relayed message still needs the client
        // coordinates.
        POINT screen = client;
        ClientToScreen(hwnd, &screen);
        Input::mouseMove(screen);
        Robot::pump();
        // The tip learns of the move only through this relayed message.
        MSG msg{};
        msg.hwnd = hwnd;
        msg.message = WM_MOUSEMOVE;
        msg.wParam = 0;
        msg.lParam = platform::pointToLParam(client.x, client.y);
        SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }

    HWND button = nullptr;
    HWND tips = nullptr;
};

TEST_F(ToolTipsTest, TheTipShowsAfterTheDelayAndGoesWhenThePointerLeaves)
{
    MessageLog log;
    watchParent(log);
    // The point lies inside the tool's rectangle, 10 to 110 by 10 to 40.
    moveTo(parent, {50, 20});
    // 400 ms are too short and 100 more reach the delay of 500, so the two steps pin it from both
    // sides.
    Robot::stepClock(400);
    EXPECT_FALSE(IsWindowVisible(tips));
    Robot::stepClock(100);
    EXPECT_SEQUENCE(log, kShow, "half a second over the tool");
    ASSERT_TRUE(IsWindowVisible(tips));
    // The tip must not take the activation away from the parent.
    EXPECT_EQ(GetActiveWindow(), parent);
    EXPECT_TRUE(GetWindowLongA(tips, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r;
    GetWindowRect(tips, &r);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_GT(r.top, cursor.y);  // below the pointer
    EXPECT_GT(rectWidth(r), 30);

    // This point is outside both the rectangle and the button, which spans 300 to 380 by 50 to 80.
    moveTo(parent, {200, 200});
    EXPECT_SEQUENCE(log, kPop, "the pointer left the tool");
    EXPECT_FALSE(IsWindowVisible(tips));
    Robot::stepClock(1000);
    EXPECT_SEQUENCE(log, kNothing, "away from every tool");
}

TEST_F(ToolTipsTest, AClickEndsTheTipAndTheAutoPopDelayToo)
{
    moveTo(button, {10, 10});
    Robot::stepClock(500);
    ASSERT_TRUE(IsWindowVisible(tips));
    char text[80] = {};
    // A tool is identified by its window and uId together, so both must match what SetUp
    // registered.
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(button);
    info.lpszText = text;
    SendMessageA(tips, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, "Print the estimate");

    // Only the relay is sent, so the tip sees the press while the button itself gets no click.
    MSG press{};
    press.hwnd = button;
    press.message = WM_LBUTTONDOWN;
    press.wParam = MK_LBUTTON;
    press.lParam = platform::pointToLParam(10, 10);
    SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&press));
    EXPECT_FALSE(IsWindowVisible(tips));
    moveTo(button, {12, 12});
    Robot::stepClock(1000);
    EXPECT_FALSE(IsWindowVisible(tips));  // not again until the pointer leaves the tool

    // The pointer enters the other tool and so leaves the button, which allows a tip again.
    moveTo(parent, {50, 20});
    Robot::stepClock(500);
    ASSERT_TRUE(IsWindowVisible(tips));
    // The tip hides by itself after the auto-pop time, whose default of 5000 ms is confirmed
    // below.
    Robot::stepClock(5000, 100);
    EXPECT_FALSE(IsWindowVisible(tips));
    EXPECT_EQ(SendMessageA(tips, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
}

TEST_F(ToolTipsTest, ToolsAreFoundChangedAndRemoved)
{
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 2);
    TTHITTESTINFOA hit{};
    hit.hwnd = parent;
    hit.pt = {60, 30};
    hit.ti.cbSize = sizeof(TOOLINFOA);
    ASSERT_TRUE(SendMessageA(tips, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, kRectTool);
    // 160 is beyond the tool's right edge at 110, so no tool is hit.
    hit.pt = {160, 30};
    EXPECT_FALSE(SendMessageA(tips, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));

    TOOLINFOA moved{};
    moved.cbSize = sizeof moved;
    moved.hwnd = parent;
    moved.uId = kRectTool;
    moved.rect = {150, 10, 250, 40};
    SendMessageA(tips, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&moved));
    // The same point as before now hits, because the new rectangle spans 150 to 250.
    ASSERT_TRUE(SendMessageA(tips, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));
    // Only the window and uId count for the removal. The button's tool remains, which leaves 1.
    SendMessageA(tips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&moved));
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(ToolTipsTest, TheTipIsDrawnInTheInfoColours)
{
    moveTo(parent, {50, 20});
    Robot::stepClock(500);
    ASSERT_TRUE(IsWindowVisible(tips));
    EXPECT_EQ(pixelOf(tips, 0, 0), RGB(0, 0, 0));  // the frame
    RECT r;
    GetClientRect(tips, &r);
    // One pixel in from the top right corner: inside the frame, yet clear of the text.
    EXPECT_EQ(pixelOf(tips, r.right - 2, 1), GetSysColor(COLOR_INFOBK));
    int ink = 0;
    for (int x = 0; x < r.right; ++x)
        ink += kez::test::isDark(pixelOf(tips, x, r.bottom / 2));
    // The row also crosses the frame at both ends, which gives 2 dark pixels, so more than 3
    // requires some text.
    EXPECT_GT(ink, 3);
}

}  // namespace
