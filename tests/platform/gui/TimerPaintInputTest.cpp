// Timers on the stepped clock, invalidation and WM_PAINT, and input turned into messages.

#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "tests/platform/GuiTestSupport.h"

using namespace platform;
using kez::test::clientPixel;
using kez::test::GuiTest;

namespace {

// Drives windows through Robot and Input and judges the result by the messages a MessageLog
// recorded, by pixels of the client area and by what the Win32 calls report. Tests commonly create
// their windows, pump so that messages left from creation are gone, start watching, act, pump
// again and compare. The clock is stepped by hand, so timers and double clicks depend on the steps
// made and not on the speed of the machine. Dragging a frame or a thumb runs a loop of its own, so
// the mouse input for it is handed to Robot::onModal before the press.
std::vector<WPARAM> timerIds(const MessageLog& log)
{
    std::vector<WPARAM> ids;
    // One entry per message in the order of recording, so a comparison checks order and repeats
    // together.
    for (const auto& m : log.messages())
        if (m.message == WM_TIMER)
            ids.push_back(m.wParam);
    return ids;
}

// Both timers start at 0 with periods of 100 and 250 ms. The steps lead to 99, 100, 200, 300, 1300
// and 1600 ms, and the log is cleared between checks so that a list holds just the ticks of its
// own steps.
TEST_F(GuiTest, TimersFallDueOnTheSteppedClockInOrder)
{
    HWND hwnd = topLevel(WS_POPUP);
    Robot::pump();
    MessageLog log;
    log.watch(hwnd);
    ASSERT_EQ(SetTimer(hwnd, 1, 100, nullptr), 1u);
    ASSERT_EQ(SetTimer(hwnd, 2, 250, nullptr), 2u);
    // One millisecond short of the shorter period: a timer must not come early.
    Robot::stepClock(99);
    EXPECT_TRUE(timerIds(log).empty());
    Robot::stepClock(1);
    EXPECT_EQ(timerIds(log), (std::vector<WPARAM>{1}));
    log.clear();
    // At 300 ms both are due; the one that fell due first comes first.
    Robot::stepClock(100);
    Robot::stepClock(100);
    // The first 1 belongs to the step to 200 ms; then come the 2 that fell due at 250 and the 1
    // that fell due at 300.
    EXPECT_EQ(timerIds(log), (std::vector<WPARAM>{1, 2, 1}));
    log.clear();
    // Missed expirations give one message, as on Windows.
    Robot::stepClock(1000);
    // Timer 1 passes ten periods here and timer 2 four, yet both show once. Timer 1 leads because
    // its next time, 400 ms, lies before that of timer 2.
    EXPECT_EQ(timerIds(log), (std::vector<WPARAM>{1, 2}));
    log.clear();
    EXPECT_TRUE(KillTimer(hwnd, 1));
    // The id is gone after the first call, so the second has to report failure.
    EXPECT_FALSE(KillTimer(hwnd, 1));
    // Long enough for either timer to fall due, so the missing 1 proves that the kill worked.
    Robot::stepClock(300);
    EXPECT_EQ(timerIds(log), (std::vector<WPARAM>{2}));
}

// A timer procedure is given no pointer to the test's data, so the count is a global, and the test
// resets it before use.
int g_procTicks = 0;
void countTicks(HWND, UINT, UINT_PTR, DWORD) { ++g_procTicks; }

TEST_F(GuiTest, ThreadTimersCallTheirProcedureAndDieWithTheirWindow)
{
    g_procTicks = 0;
    // Without a window the id passed in does not count: the system picks one and returns it, and
    // KillTimer needs that value.
    UINT_PTR id = SetTimer(nullptr, 0, 50, countTicks);
    ASSERT_NE(id, 0u);
    // The 200 ms pass in steps of 50, so the timer falls due four times with a call for each. In
    // one step the missed expirations would merge.
    Robot::stepClock(200, 50);
    EXPECT_EQ(g_procTicks, 4);
    KillTimer(nullptr, id);

    HWND hwnd = topLevel(WS_POPUP);
    SetTimer(hwnd, 9, 10, nullptr);
    // There is no KillTimer on purpose: destroying the window has to take timer 9 with it.
    DestroyWindow(hwnd);
    Robot::stepClock(100);
    MSG msg;
    // The filter from WM_TIMER to WM_TIMER keeps other queued messages from counting as a find.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

// WM_PAINT does not wait in the queue like a posted message. It is produced while the window has
// an update region and nothing else is pending, so WM_USER overtakes it although the invalidation
// came first.
TEST_F(GuiTest, PaintComesWhenTheQueueIsOtherwiseEmptyAndOnlyWhileInvalid)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE);
    Robot::pump();
    MessageLog log;
    log.watch(hwnd);
    // Painting also sends frame and background messages; leaving them out keeps the expected lists
    // to the order under test.
    log.ignore(WM_NCPAINT);
    log.ignore(WM_ERASEBKGND);
    RECT r{10, 10, 20, 20};
    InvalidateRect(hwnd, &r, TRUE);
    PostMessageA(hwnd, WM_USER, 0, 0);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update, r);
    Robot::pump();
    const ExpectedMessage expected[] = {{WM_USER, kPosted}, {WM_PAINT, kPosted}, {0, 0}};
    EXPECT_SEQUENCE(log, expected, "posted before paint");
    // Painting must have emptied the update region, or the next pump would paint again.
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    Robot::pump();
    const ExpectedMessage nothing[] = {{0, 0}};
    EXPECT_SEQUENCE(log, nothing, "validated window is not painted again");

    // WM_SETREDRAW FALSE holds painting back until it is turned on again.
    SendMessageA(hwnd, WM_SETREDRAW, FALSE, 0);
    // Drops the WM_SETREDRAW just sent, which the log would otherwise hold against the empty list.
    log.clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    Robot::pump();
    EXPECT_SEQUENCE(log, nothing, "no painting while redraw is off");
    SendMessageA(hwnd, WM_SETREDRAW, TRUE, 0);
    log.clear();
    // UpdateWindow sends WM_PAINT straight to the procedure, past the queue, hence kSent where the
    // pump gave kPosted. It sends nothing to a window without an update region, so this also shows
    // that the window is invalid once redraw is back on.
    UpdateWindow(hwnd);
    const ExpectedMessage update2[] = {{WM_PAINT, kSent}, {0, 0}};
    EXPECT_SEQUENCE(log, update2, "UpdateWindow paints at once");
}

TEST_F(GuiTest, ChildrenArePaintedAfterTheirParentAndTheBackgroundUsesTheClassBrush)
{
    HWND parent = topLevel(WS_POPUP | WS_VISIBLE, "", {0, 0, 200, 100});
    HWND c = child(parent, 1, {50, 20, 100, 60});
    MessageLog log;
    // The true marks this window's messages with kParent, which tells its WM_PAINT from the
    // child's in the same log.
    log.watch(parent, true);
    log.watch(c);
    log.ignore(WM_NCPAINT);
    log.ignore(WM_ERASEBKGND);
    Robot::pump();
    const ExpectedMessage expected[] = {{WM_PAINT, kPosted | kParent}, {WM_PAINT, kPosted}, {0, 0}};
    EXPECT_SEQUENCE(log, expected, "parent then child");
    EXPECT_EQ(clientPixel(parent, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(clientPixel(c, 5, 5), RGB(255, 255, 255));

    // A child of another background shows over its parent's.
    SetClassLongPtrA(parent, GCLP_HBRBACKGROUND,
                     reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
    InvalidateRect(parent, nullptr, TRUE);
    Robot::pump();
    EXPECT_EQ(clientPixel(parent, 5, 5), RGB(0, 0, 0));
    // The point (60, 30) is (10, 10) inside the child, so this pixel is the child's background and
    // not the parent's.
    EXPECT_EQ(clientPixel(parent, 60, 30), RGB(0, 0, 0));  // the class is shared
    // The brush is stored in the class, so the black one would stay in force for other windows of
    // that class.
    SetClassLongPtrA(parent, GCLP_HBRBACKGROUND,
                     reinterpret_cast<LONG_PTR>(GetStockObject(WHITE_BRUSH)));
}

TEST_F(GuiTest, BeginPaintClipsToTheUpdateRegion)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE, "", {0, 0, 100, 100});
    Robot::pump();
    RECT r{10, 10, 30, 30};
    // FALSE asks for no erasing, so a changed pixel can only come from the FillRect below.
    InvalidateRect(hwnd, &r, FALSE);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    EXPECT_EQ(ps.rcPaint, r);
    // The fill covers the whole client area, but drawing is limited to 10..30 both ways: (15, 15)
    // turns black while (50, 50) stays white.
    RECT all{0, 0, 100, 100};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
    EXPECT_EQ(clientPixel(hwnd, 15, 15), RGB(0, 0, 0));
    EXPECT_EQ(clientPixel(hwnd, 50, 50), RGB(255, 255, 255));
}

TEST_F(GuiTest, ScrollingMovesPixelsAndInvalidatesWhatWasUncovered)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE, "", {0, 0, 100, 100});
    Robot::pump();
    // The band is drawn outside WM_PAINT, so a repaint would not bring it back. Black at the new
    // place therefore means that pixels were moved.
    HDC hdc = GetDC(hwnd);
    RECT band{0, 40, 100, 50};
    FillRect(hdc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hwnd, hdc);
    RECT uncovered;
    ScrollWindowEx(hwnd, 0, -20, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE);
    // The band at 40..50 moves up by 20 to 20..30, so y = 25 is in it. The bottom 20 rows,
    // 80..100, have nothing to take their pixels from and become the update region.
    EXPECT_EQ(clientPixel(hwnd, 50, 25), RGB(0, 0, 0));
    EXPECT_EQ(uncovered, (RECT{0, 80, 100, 100}));
    RECT update;
    GetUpdateRect(hwnd, &update, FALSE);
    EXPECT_EQ(update, uncovered);
}

// Scrolling a parent that clips its children (a scroll view over its controls) moves the
// children with their pixels: what moved shows at once, only the uncovered strip is repainted.
TEST_F(GuiTest, ScrollingMovesChildrenWithTheirPixelsThoughTheParentClipsThem)
{
    HWND parent = topLevel(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, "", {0, 0, 100, 100});
    // The child is twice as high as the parent, so scrolling brings in rows 100..120 of it that
    // were hidden before.
    HWND c = child(parent, 1, {0, 0, 100, 200});
    Robot::pump();
    HDC hdc = GetDC(c);
    RECT band{0, 40, 100, 50};
    FillRect(hdc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(c, hdc);
    ASSERT_EQ(clientPixel(c, 50, 45), RGB(0, 0, 0));

    // With no rectangle given, the whole client area scrolls and the child windows move along.
    ScrollWindow(parent, 0, -20, nullptr, nullptr);
    RECT moved;
    GetWindowRect(c, &moved);
    EXPECT_EQ(moved.top, -20);
    // Same child coordinates as before the scroll, because the band travels with its window. Row
    // 65 is now where row 45 was on the screen, and must not show a leftover of the band.
    EXPECT_EQ(clientPixel(c, 50, 45), RGB(0, 0, 0));
    EXPECT_EQ(clientPixel(c, 50, 65), RGB(255, 255, 255));
    RECT update;
    ASSERT_TRUE(GetUpdateRect(c, &update, FALSE));
    // Rows 100..120 of the child now lie at 80..100 of the parent.
    EXPECT_EQ(update, (RECT{0, 100, 100, 120}));  // the strip scrolled in, in the child's terms
}

// ---- input ----

TEST_F(GuiTest, AClickOnAnInactiveWindowActivatesItAndReachesTheChildUnderTheMouse)
{
    HWND first = topLevel(WS_POPUP | WS_VISIBLE, "", {0, 0, 200, 200});
    HWND second = topLevel(WS_POPUP | WS_VISIBLE, "", {300, 0, 500, 200});
    HWND c = child(second, 5, {10, 10, 60, 60});
    Robot::pump();
    ASSERT_EQ(GetActiveWindow(), second);
    // Creating the second window made it active; this makes it the inactive one, which the
    // WM_MOUSEACTIVATE entries below depend on.
    SetActiveWindow(first);
    MessageLog log;
    log.watch(second, true);
    log.watch(c);
    log.ignore(WM_NCACTIVATE);
    log.ignore(WM_ACTIVATE);
    log.ignore(WM_SETFOCUS);
    log.ignore(WM_ACTIVATEAPP);
    log.ignore(WM_PAINT);
    log.ignore(WM_NCPAINT);
    log.ignore(WM_ERASEBKGND);
    // One click arrives as a move, a press and a release, which gives three groups that start with
    // WM_NCHITTEST. Entries with kParent and kDefWindowProc are those the child's default handling
    // passes up to the parent.
    Robot::clickAt(c, {5, 6});
    // Each mouse event is hit-tested and sets the cursor (the child asks its parent first);
    // the press on an inactive window asks how to activate before the button message.
    const ExpectedMessage expected[] = {
        {WM_NCHITTEST, kSent},
        {WM_SETCURSOR, kSent},
        {WM_SETCURSOR, kSent | kParent | kDefWindowProc},
        {WM_MOUSEMOVE, kPosted},
        {WM_NCHITTEST, kSent},
        {WM_SETCURSOR, kSent},
        {WM_SETCURSOR, kSent | kParent | kDefWindowProc},
        {WM_MOUSEACTIVATE, kSent},
        {WM_MOUSEACTIVATE, kSent | kParent | kDefWindowProc},
        {WM_LBUTTONDOWN, kPosted | kCheckWParam | kCheckLParam, MK_LBUTTON, MAKELPARAM(5, 6)},
        {WM_NCHITTEST, kSent},
        {WM_SETCURSOR, kSent},
        {WM_SETCURSOR, kSent | kParent | kDefWindowProc},
        {WM_LBUTTONUP, kPosted | kCheckLParam, 0, MAKELPARAM(5, 6)},
        {0, 0}};
    EXPECT_SEQUENCE(log, expected, "click on an inactive window's child");
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(GuiTest, DoubleClicksNeedTheClassStyleTheTimeAndThePlace)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE, "", {0, 0, 200, 200});
    Robot::pump();
    // Returns the presses and double clicks since the last call and empties the log, so that a
    // check sees its own clicks alone.
    auto buttonMessages = [](MessageLog& log) {
        std::vector<UINT> out;
        for (const auto& m : log.messages())
            if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK)
                out.push_back(m.message);
        log.clear();
        return out;
    };
    MessageLog log;
    log.watch(hwnd);
    // WM_LBUTTONDBLCLK goes only to windows whose class has CS_DBLCLKS; for others the second
    // press stays a WM_LBUTTONDOWN.
    Robot::doubleClick(hwnd);
    EXPECT_EQ(buttonMessages(log), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
    Robot::clickAt(hwnd, {10, 10});
    // One millisecond over the limit: the next click is at the same place but too late to pair.
    Robot::stepClock(GetDoubleClickTime() + 1);
    Robot::clickAt(hwnd, {10, 10});
    EXPECT_EQ(buttonMessages(log), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    // Separates the next two clicks from the last one. They are close in time but 20 pixels apart,
    // too far to pair.
    Robot::stepClock(GetDoubleClickTime() + 1);
    Robot::clickAt(hwnd, {10, 10});
    Robot::clickAt(hwnd, {30, 10});
    EXPECT_EQ(buttonMessages(log), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(GuiTest, KeysGoToTheFocusWithKeyStateAndCharacters)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE);
    HWND edit = child(hwnd, 3, {0, 0, 50, 20});
    SetFocus(edit);
    Robot::pump();
    MessageLog log;
    log.watch(edit);
    Robot::type("aB!");
    std::string typed;
    for (const auto& m : log.messages())
        if (m.message == WM_CHAR)
            typed += static_cast<char>(m.wParam);
    EXPECT_EQ(typed, "aB!");
    log.clear();
    // Control with a letter yields the character 'S' & 0x1F = 0x13, and the Control key itself is
    // pressed first and released last.
    Robot::key('S', Robot::kControl);
    const ExpectedMessage control[] = {
        {WM_KEYDOWN, kPosted | kCheckWParam, VK_CONTROL},
        {WM_KEYDOWN, kPosted | kCheckWParam, 'S'},
        {WM_CHAR, kPosted | kCheckWParam, 0x13},
        {WM_KEYUP, kPosted | kCheckWParam, 'S'},
        {WM_KEYUP, kPosted | kCheckWParam, VK_CONTROL},
        {0, 0}};
    EXPECT_SEQUENCE(log, control, "control+S");
    // A key that is down makes GetKeyState negative, so a value from 0 up means that Control was
    // released again.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // The focus is in the child, yet the top-level window is the one that closes.
    Robot::key(VK_F4, Robot::kAlt);
    EXPECT_FALSE(IsWindow(hwnd));  // Alt+F4 closes through DefWindowProc
}

TEST_F(GuiTest, CaptureSendsMouseInputToOneWindow)
{
    HWND first = topLevel(WS_POPUP | WS_VISIBLE, "", {0, 0, 100, 100});
    HWND second = topLevel(WS_POPUP | WS_VISIBLE, "", {200, 0, 300, 100});
    Robot::pump();
    SetCapture(first);
    MessageLog log;
    log.watch(first);
    Robot::clickAt(second, {10, 10});
    // Without this flag an empty log would pass, as the check inside the loop would never run.
    bool sawDown = false;
    for (const auto& m : log.messages())
        if (m.message == WM_LBUTTONDOWN) {
            sawDown = true;
            // The click is at 200 + 10 = 210 on the screen and the capturing window starts at 0,
            // so the coordinate may lie beyond its own 100 pixels.
            EXPECT_EQ(GET_X_LPARAM(m.lParam), 210);  // in the capturing window's coordinates
        }
    EXPECT_TRUE(sawDown);
    log.clear();
    ReleaseCapture();
    // lParam names the window that takes the capture over; 0 means that none does.
    const ExpectedMessage released[] = {{WM_CAPTURECHANGED, kSent | kCheckLParam, 0, 0}, {0, 0}};
    EXPECT_SEQUENCE(log, released, "release capture");
}

TEST_F(GuiTest, NonClientHitTestingFindsTheFrameParts)
{
    HWND hwnd = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "", {100, 100, 400, 300});
    // Asks the window directly, with screen coordinates, so the mouse need not move. The window
    // covers 100..400 by 100..300.
    auto hit = [&](int x, int y) {
        return SendMessageA(hwnd, WM_NCHITTEST, 0, pointToLParam(x, y));
    };
    EXPECT_EQ(hit(200, 108), HTCAPTION);
    EXPECT_EQ(hit(101, 200), HTLEFT);
    // Right and bottom edges are exclusive, so (399, 299) is the last pixel of the frame.
    EXPECT_EQ(hit(399, 299), HTBOTTOMRIGHT);
    EXPECT_EQ(hit(200, 200), HTCLIENT);
    EXPECT_EQ(hit(390, 110), HTCLOSE);
    EXPECT_EQ(hit(50, 50), HTNOWHERE);
}

TEST_F(GuiTest, TheCloseButtonClosesTheWindow)
{
    HWND hwnd = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "", {100, 100, 400, 300});
    Robot::pump();
    MessageLog log;
    log.watch(hwnd);
    // Screen coordinates of the spot that the hit test above reports as HTCLOSE for a window of
    // this size.
    Input::mouseButton(MouseButton::Left, true, {390, 110});
    Robot::pump();
    EXPECT_FALSE(IsWindow(hwnd));
    // The log outlives the window. A recorded WM_CLOSE shows that it was asked to close and not
    // merely destroyed.
    bool closed = false;
    for (const auto& m : log.messages())
        closed |= m.message == WM_CLOSE;
    EXPECT_TRUE(closed);
}

TEST_F(GuiTest, DraggingTheCaptionMovesAndTheFrameSizesTheWindow)
{
    HWND hwnd = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "", {100, 100, 400, 300});
    Robot::pump();
    MessageLog log;
    log.watch(hwnd);
    // The press on the caption does not return to the test until the drag ends, so the move and
    // the release must be set up before it.
    Robot::onModal([](HWND) {
        Input::mouseMove({250, 158});
        Input::mouseButton(MouseButton::Left, false, {250, 158});
        Robot::pump();
    });
    Input::mouseButton(MouseButton::Left, true, {200, 108});
    Robot::pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    // From (200, 108) to (250, 158) is 50 both ways, and the size stays 300 by 200.
    EXPECT_EQ(r, (RECT{150, 150, 450, 350}));
    bool entered = false, exited = false;
    for (const auto& m : log.messages()) {
        entered |= m.message == WM_ENTERSIZEMOVE;
        exited |= m.message == WM_EXITSIZEMOVE;
    }
    EXPECT_TRUE(entered && exited);

    Robot::onModal([](HWND) {
        Input::mouseMove({469, 380});
        Input::mouseButton(MouseButton::Left, false, {469, 380});
        Robot::pump();
    });
    Input::mouseButton(MouseButton::Left, true, {449, 349});  // the bottom-right corner
    Robot::pump();
    GetWindowRect(hwnd, &r);
    // The corner is dragged by 20 and 31 pixels: 450 + 20 = 470 and 350 + 31 = 381, while the top
    // left stays.
    EXPECT_EQ(r, (RECT{150, 150, 470, 381}));

    // Escape puts the window back.
    Robot::onModal([](HWND) {
        // This move alone would shift the window by 200 and 342 pixels, so there is something for
        // Escape to undo.
        Input::mouseMove({500, 500});
        Robot::key(VK_ESCAPE);
    });
    Input::mouseButton(MouseButton::Left, true, {300, 158});
    Robot::pump();
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r, (RECT{150, 150, 470, 381}));
    // Escape ended the drag with the button still held; the release follows here so that it does
    // not stay down.
    Input::mouseButton(MouseButton::Left, false, {300, 158});
    Robot::pump();
}

TEST_F(GuiTest, WheelAndThreadMessages)
{
    HWND hwnd = topLevel();
    Robot::pump();
    MessageLog log;
    log.watch(hwnd);
    Robot::wheel(hwnd, -WHEEL_DELTA);
    bool wheel = false;
    // The delta is a signed value in the high word. Without the cast to SHORT, -120 would read as
    // 65416.
    for (const auto& m : log.messages())
        if (m.message == WM_MOUSEWHEEL)
            wheel = static_cast<SHORT>(HIWORD(m.wParam)) == -WHEEL_DELTA;
    EXPECT_TRUE(wheel);
    EXPECT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 1, 2));
    EXPECT_FALSE(PostThreadMessageA(12345678, WM_USER, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // A thread message has no window, so DispatchMessage would reach no procedure; a loop has to
    // pick it out itself.
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_USER + 5u);
    EXPECT_EQ(msg.lParam, 2);
}

// Returning 0 without BeginPaint leaves the update region as it was, so the window stays invalid
// after its WM_PAINT.
LRESULT ignoresPaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        return 0;  // no BeginPaint
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(GuiTest, AProcedureThatIgnoresWmPaintIsNotPaintedForEver)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = ignoresPaint;
    wc.lpszClassName = "IgnoresPaint";
    registerClass(wc);
    HWND hwnd = CreateWindowA("IgnoresPaint", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                              nullptr, nullptr, nullptr);
    MessageLog log;
    log.watch(hwnd);
    // This call has to come back: a window that never validates itself must not keep the pump
    // busy.
    Robot::pump();
    int paints = 0;
    for (const auto& m : log.messages())
        paints += m.message == WM_PAINT;
    EXPECT_EQ(paints, 1);
    // The queue has to count as idle even though the update region was never cleared by the
    // procedure.
    EXPECT_TRUE(isIdle());
}

// Pairs the scroll code in the low word with the position in the high word, which is 0 here except
// for the two thumb codes.
std::vector<std::pair<WORD, int>> scrollCodes(const MessageLog& log)
{
    std::vector<std::pair<WORD, int>> codes;
    for (const auto& m : log.messages())
        if (m.message == WM_VSCROLL)
            codes.emplace_back(LOWORD(m.wParam), static_cast<SHORT>(HIWORD(m.wParam)));
    return codes;
}

TEST_F(GuiTest, StandardScrollBarsKeepTheirRangeAndSendScrollCodes)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE | WS_VSCROLL, "", {0, 0, 200, 216});
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    // The position asked for, 95, is cut to max - page + 1 = 99 - 10 + 1 = 90.
    EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &si, TRUE), 90);  // the last page starts at 90
    // Returns the position before the call, which also confirms the cut.
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 40, TRUE), 90);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 40);
    Robot::pump();

    MessageLog log;
    log.watch(hwnd);
    Robot::clickAt(hwnd, {190, 208});  // the down arrow at the bottom of the bar
    // Row 190 lies between the end of the thumb, 89 + 18 = 107, and the arrow that starts at 200.
    // The window does not act on the codes, so the position is still 40 for the drag below.
    Robot::clickAt(hwnd, {190, 190});  // the track below the thumb
    using Codes = std::vector<std::pair<WORD, int>>;
    EXPECT_EQ(scrollCodes(log), (Codes{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0},
                                       {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    log.clear();
    // Dragging the thumb from its middle to the bottom: the position follows the mouse.
    // Track: 16..200 (184 pixels), thumb 18 pixels, at 16 + 166 * 40 / 90 = 89.
    Robot::onModal([](HWND) {
        // Row 300 is far below the track, so the position stops at its largest value, 90.
        Input::mouseMove({190, 300});
        Input::mouseButton(MouseButton::Left, false, {190, 300});
        Robot::pump();
    });
    // Row 95 is inside the thumb, which covers 89..107; a press outside it would page instead of
    // drag.
    Input::mouseButton(MouseButton::Left, true, {190, 95});
    Robot::pump();
    EXPECT_EQ(scrollCodes(log), (Codes{{SB_THUMBTRACK, 90}, {SB_THUMBPOSITION, 90},
                                       {SB_ENDSCROLL, 0}}));

    // A range that fits the page hides the bar, unless asked to keep it disabled.
    si = {sizeof si, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
    // The range 0..9 holds ten units and the page shows ten, so nothing is left to scroll and the
    // client area gets the bar's width back.
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 200);
    // The same range again: with this flag the bar stays and takes its width from the client area.
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
}

}  // namespace
