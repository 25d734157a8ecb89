// Message order of the window manager: creation, showing, sizing, activation, focus,
// destruction, subclassing, and sending and posting.

#include <thread>

#include "platform/gui/Input.h"
#include "platform/os/LastError.h"
#include "tests/platform/GuiTestSupport.h"

using namespace platform;
using kez::test::GuiTest;

namespace {

// Pins down the order in which the window manager sends messages, and the results and error codes
// that go with it. The tables hold the expected messages of common operations, closed by a {0, 0}
// entry, and their flags say how a message must arrive and whether its wParam counts. A test sets
// up its windows, lets a MessageLog record one operation and compares it with a table; the
// comparison also empties the log, so several can follow one another. Tests with window procedures
// of their own note the calls in globals, which they clear before acting.
constexpr UINT kShowFlags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
// Showing a child neither activates it nor changes its place among its siblings.
constexpr UINT kChildShowFlags = kShowFlags | SWP_NOACTIVATE | SWP_NOZORDER;
// Joins the flags in WM_WINDOWPOSCHANGED when the client area was neither resized nor moved.
constexpr UINT kUnchangedClient = SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE;

// WM_GETMINMAXINFO comes before WM_NCCREATE, so a procedure must cope with it before it has set up
// data of its own. The activation messages are nested between WM_WINDOWPOSCHANGING and
// WM_WINDOWPOSCHANGED, and WM_SETFOCUS comes out of the default handling of WM_ACTIVATE.
const ExpectedMessage kCreateOverlappedVisible[] = {
    {WM_GETMINMAXINFO, kSent},
    {WM_NCCREATE, kSent},
    {WM_NCCALCSIZE, kSent | kCheckWParam, FALSE},
    {WM_CREATE, kSent},
    {WM_SIZE, kSent | kCheckWParam, SIZE_RESTORED},
    {WM_MOVE, kSent},
    {WM_SHOWWINDOW, kSent | kCheckWParam, TRUE},
    {WM_WINDOWPOSCHANGING, kSent | kCheckWParam, kShowFlags},
    {WM_ACTIVATEAPP, kSent | kCheckWParam, TRUE},
    {WM_NCACTIVATE, kSent | kCheckWParam, TRUE},
    {WM_ACTIVATE, kSent | kCheckWParam, WA_ACTIVE},
    {WM_SETFOCUS, kSent | kDefWindowProc},
    {WM_WINDOWPOSCHANGED, kSent | kCheckWParam, kShowFlags | kUnchangedClient},
    {0, 0}};

// WM_PAINT is the one message from the loop. The other two are sent from inside the BeginPaint
// that its default handling calls.
const ExpectedMessage kFirstPaint[] = {
    {WM_PAINT, kPosted},
    {WM_NCPAINT, kSent | kDefWindowProc | kBeginPaint},
    {WM_ERASEBKGND, kSent | kDefWindowProc | kBeginPaint},
    {0, 0}};

// The parent hears of the child after WM_CREATE and before it is shown. The wParam packs the event
// and the child's id, so a test using this table must create the child with id 7. Activation and
// focus messages are absent on purpose.
const ExpectedMessage kCreateVisibleChild[] = {
    {WM_NCCREATE, kSent},
    {WM_NCCALCSIZE, kSent | kCheckWParam, FALSE},
    {WM_CREATE, kSent},
    {WM_SIZE, kSent | kCheckWParam, SIZE_RESTORED},
    {WM_MOVE, kSent},
    {WM_PARENTNOTIFY, kSent | kParent | kCheckWParam, MAKEWPARAM(WM_CREATE, 7)},
    {WM_SHOWWINDOW, kSent | kCheckWParam, TRUE},
    {WM_WINDOWPOSCHANGING, kSent | kCheckWParam, kChildShowFlags},
    {WM_WINDOWPOSCHANGED, kSent | kCheckWParam, kChildShowFlags | kUnchangedClient},
    {0, 0}};

// WM_SHOWWINDOW is the entry with a checked wParam, FALSE for hiding; the two position messages
// may carry any flags.
const ExpectedMessage kHideChild[] = {
    {WM_SHOWWINDOW, kSent | kCheckWParam, FALSE},
    {WM_WINDOWPOSCHANGING, kSent},
    {WM_WINDOWPOSCHANGED, kSent},
    {0, 0}};

// WM_SIZE is sent by the default handling of WM_WINDOWPOSCHANGED, so a procedure that keeps that
// message to itself gets no WM_SIZE. The client area is resized but not moved, which is why
// SWP_NOCLIENTMOVE is set and WM_MOVE is missing.
const ExpectedMessage kResizeOverlapped[] = {
    {WM_WINDOWPOSCHANGING, kSent | kCheckWParam, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE},
    {WM_GETMINMAXINFO, kSent | kDefWindowProc},
    {WM_NCCALCSIZE, kSent | kCheckWParam, TRUE},
    {WM_WINDOWPOSCHANGED, kSent | kCheckWParam,
     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCLIENTMOVE},
    {WM_SIZE, kSent | kDefWindowProc | kCheckWParam, SIZE_RESTORED},
    {0, 0}};

// The reverse of a resize: SWP_NOCLIENTSIZE is set, so the default handling sends WM_MOVE and no
// WM_SIZE, and the frame is not calculated again.
const ExpectedMessage kMoveChild[] = {
    {WM_WINDOWPOSCHANGING, kSent | kCheckWParam, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE},
    {WM_WINDOWPOSCHANGED, kSent | kCheckWParam,
     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCLIENTSIZE},
    {WM_MOVE, kSent | kDefWindowProc},
    {0, 0}};

// Here kParent stands for the window that loses activation, since the test watches it that way;
// the two are not parent and child. The loser gets all its messages before the winner gets one.
// WM_ACTIVATEAPP is missing because activation stays within the program.
const ExpectedMessage kActivateOther[] = {
    {WM_NCACTIVATE, kSent | kParent | kCheckWParam, FALSE},
    {WM_ACTIVATE, kSent | kParent | kCheckWParam, WA_INACTIVE},
    {WM_KILLFOCUS, kSent | kParent},
    {WM_NCACTIVATE, kSent | kCheckWParam, TRUE},
    {WM_ACTIVATE, kSent | kCheckWParam, WA_ACTIVE},
    {WM_SETFOCUS, kSent | kDefWindowProc},
    {0, 0}};

// As above, kParent just marks one of two siblings, the one that loses the focus.
const ExpectedMessage kFocusBetweenChildren[] = {
    {WM_KILLFOCUS, kSent | kParent},
    {WM_SETFOCUS, kSent},
    {0, 0}};

// The parent is hidden and deactivated before anything is destroyed, and WM_KILLFOCUS goes to the
// child that has the focus. WM_DESTROY runs from the parent down, so the children still exist when
// the parent handles it. WM_NCDESTROY runs from the child up, so the parent's is the last message
// of all.
const ExpectedMessage kDestroyParentWithChild[] = {
    {WM_WINDOWPOSCHANGING, kSent | kParent | kCheckWParam,
     SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE},
    {WM_NCACTIVATE, kSent | kParent | kCheckWParam, FALSE},
    {WM_ACTIVATE, kSent | kParent | kCheckWParam, WA_INACTIVE},
    {WM_KILLFOCUS, kSent},
    {WM_ACTIVATEAPP, kSent | kParent | kCheckWParam, FALSE},
    {WM_WINDOWPOSCHANGED, kSent | kParent},
    {WM_DESTROY, kSent | kParent},
    {WM_DESTROY, kSent},
    {WM_NCDESTROY, kSent},
    {WM_NCDESTROY, kSent | kParent},
    {0, 0}};

// The parent is told while the child is still whole; after that the child is hidden and destroyed.
// The 7 is the child's id again.
const ExpectedMessage kDestroyChild[] = {
    {WM_PARENTNOTIFY, kSent | kParent | kCheckWParam, MAKEWPARAM(WM_DESTROY, 7)},
    {WM_SHOWWINDOW, kSent | kCheckWParam, FALSE},
    {WM_WINDOWPOSCHANGING, kSent},
    {WM_WINDOWPOSCHANGED, kSent},
    {WM_DESTROY, kSent},
    {WM_NCDESTROY, kSent},
    {0, 0}};

TEST_F(GuiTest, CreatingAVisibleOverlappedWindowSendsTheDocumentedMessages)
{
    // No window is named with watch, so the log also catches what is sent during creation, before
    // the handle is known.
    MessageLog log;
    HWND hwnd = topLevel();
    ASSERT_TRUE(hwnd);
    EXPECT_SEQUENCE(log, kCreateOverlappedVisible, "create overlapped");
    Robot::pump();
    // The check above emptied the log, so this one sees only what the pump brought.
    EXPECT_SEQUENCE(log, kFirstPaint, "first paint");
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
}

TEST_F(GuiTest, VisibleChildCreationNotifiesTheParentAndDoesNotActivate)
{
    HWND parent = topLevel();
    // Gets the parent's first paint out of the way before recording starts.
    Robot::pump();
    MessageLog log;
    log.watch(parent, true);  // the new child is recorded too: only parents are watched
    // The id has to be 7 to match the WM_PARENTNOTIFY entry in the table.
    HWND c = child(parent, 7, {10, 10, 60, 40});
    ASSERT_TRUE(c);
    EXPECT_SEQUENCE(log, kCreateVisibleChild, "create visible child");
    EXPECT_EQ(GetActiveWindow(), parent);
    EXPECT_EQ(GetDlgItem(parent, 7), c);
    EXPECT_EQ(GetParent(c), parent);
}

TEST_F(GuiTest, HidingMovingAndResizingWindows)
{
    HWND parent = topLevel();
    HWND c = child(parent, 7, {10, 10, 60, 40});
    Robot::pump();
    MessageLog log;
    log.watch(c);
    ShowWindow(c, SW_HIDE);
    EXPECT_SEQUENCE(log, kHideChild, "hide child");
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_EQ(ShowWindow(c, SW_HIDE), FALSE);  // already hidden: nothing sent
    const ExpectedMessage nothing[] = {{0, 0}};
    EXPECT_SEQUENCE(log, nothing, "hide again");

    ShowWindow(c, SW_SHOW);
    // Showing the child again sent messages of its own, which must not count towards the move.
    log.clear();
    // The two zeros for the size are ignored because of SWP_NOSIZE.
    SetWindowPos(c, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_SEQUENCE(log, kMoveChild, "move child");
    RECT r;
    GetWindowRect(c, &r);
    // The child was placed in the parent's client coordinates, while GetWindowRect answers in
    // screen coordinates; the parent's client origin on the screen links the two.
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    EXPECT_EQ(r.left, origin.x + 20);
    EXPECT_EQ(r.top, origin.y + 30);

    // The first log watches the child alone, so the parent needs one of its own.
    MessageLog top;
    top.watch(parent);
    SetWindowPos(parent, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_SEQUENCE(top, kResizeOverlapped, "resize overlapped");
    RECT client;
    GetClientRect(parent, &client);
    // The frame is taken off on both sides, and the height also loses the caption.
    EXPECT_EQ(client.right, 300 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(client.bottom,
              200 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(GuiTest, ActivationAndFocusChanges)
{
    HWND first = topLevel();
    // The style lacks WS_VISIBLE, so the window starts hidden and the first one stays active.
    HWND second = topLevel(WS_OVERLAPPEDWINDOW, "Second");
    Robot::pump();
    ASSERT_EQ(GetActiveWindow(), first);
    // SW_SHOWNA shows a window without activating it, which leaves the change of activation to the
    // call recorded below.
    ShowWindow(second, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), first);

    MessageLog log;
    log.watch(first, true);
    log.watch(second);
    SetActiveWindow(second);
    EXPECT_SEQUENCE(log, kActivateOther, "activate the other window");
    // No SetFocus was called: the focus followed the activation.
    EXPECT_EQ(GetFocus(), second);

    HWND a = child(second, 1, {0, 0, 10, 10});
    HWND b = child(second, 2, {20, 0, 30, 10});
    // Done before the new log starts, so that the recording holds just the change from a to b.
    SetFocus(a);
    MessageLog focus;
    focus.watch(a, true);
    focus.watch(b);
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_SEQUENCE(focus, kFocusBetweenChildren, "focus from one child to another");
}

TEST_F(GuiTest, DestructionSendsDestroyParentFirstAndNcDestroyChildrenFirst)
{
    HWND parent = topLevel();
    HWND c = child(parent, 7, {10, 10, 60, 40});
    // Puts the focus in the child, so the table can expect WM_KILLFOCUS there and not at the
    // parent.
    SetFocus(c);
    Robot::pump();
    MessageLog log;
    log.watch(parent, true);
    log.watch(c);
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_SEQUENCE(log, kDestroyParentWithChild, "destroy parent");
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(c));
    // There is no other window to take over, so both activation and focus end up empty.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(GuiTest, DestroyingAChildNotifiesTheParentFirst)
{
    HWND parent = topLevel();
    HWND c = child(parent, 7, {10, 10, 60, 40});
    Robot::pump();
    MessageLog log;
    log.watch(parent, true);
    log.watch(c);
    // Destroying the child alone, unlike destroying its parent, sends WM_PARENTNOTIFY and
    // WM_SHOWWINDOW.
    DestroyWindow(c);
    EXPECT_SEQUENCE(log, kDestroyChild, "destroy child");
}

TEST_F(GuiTest, StaleHandlesAreRecognised)
{
    HWND hwnd = topLevel();
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    // Clears an older error, so that the code read below must come from SetWindowTextA.
    SetLastError(0);
    EXPECT_FALSE(SetWindowTextA(hwnd, "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The slot is reused by a new window with another handle.
    HWND next = topLevel();
    EXPECT_NE(next, hwnd);
    // The old handle must stay dead even after its slot is in use again, or code holding it would
    // act on a stranger's window.
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(GuiTest, CreationFailsForUnknownClassesAndChildrenWithoutParent)
{
    SetLastError(0);
    EXPECT_EQ(CreateWindowA("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // WS_CHILD with a null parent is refused, with an error code that differs from the one for an
    // unknown class.
    EXPECT_EQ(CreateWindowA(kez::test::kTestClass, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                            nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

// Returning -1 from WM_CREATE makes the creation fail; other messages get their default handling.
LRESULT refuseCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        return -1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(GuiTest, AWindowThatRefusesCreationIsDestroyed)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = refuseCreate;
    wc.lpszClassName = "Refuser";
    ASSERT_TRUE(registerClass(wc));
    MessageLog log;
    EXPECT_EQ(CreateWindowA("Refuser", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr),
              nullptr);
    // WM_DESTROY and WM_NCDESTROY arrive although the creation failed, so clean-up code there must
    // cope with a window that was set up only in part. WM_SIZE and WM_MOVE are never reached.
    const ExpectedMessage expected[] = {{WM_NCCREATE, kSent},
                                        {WM_NCCALCSIZE, kSent},
                                        {WM_CREATE, kSent},
                                        {WM_DESTROY, kSent},
                                        {WM_NCDESTROY, kSent},
                                        {0, 0}};
    EXPECT_SEQUENCE(log, expected, "refused creation");
}

// ---- subclassing ----

std::vector<std::string> g_calls;
// These hold what SetWindowLongPtrA returned, the procedure in place before the new one, and form
// the links of the chain: secondSubclass calls g_first, and firstSubclass calls g_original.
WNDPROC g_original = nullptr;
WNDPROC g_first = nullptr;

LRESULT firstSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        g_calls.push_back("first");
    // Goes through CallWindowProcA because the value SetWindowLongPtrA returns is meant for that
    // function and need not be a plain function pointer.
    return CallWindowProcA(g_original, hwnd, message, wParam, lParam);
}

LRESULT secondSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        g_calls.push_back("second");
        // A wParam of 1 is the test's switch for a message that the newest procedure keeps to
        // itself.
        if (wParam == 1)
            return 42;  // handled here: the older procedures never see it
    }
    return CallWindowProcA(g_first, hwnd, message, wParam, lParam);
}

LRESULT originalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        g_calls.push_back("original");
        // A value of its own, so that the sender can tell that the message got to the end of the
        // chain.
        return 7;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(GuiTest, SubclassChainsRunNewestFirstAndUnwindOnRestore)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = originalProc;
    wc.lpszClassName = "Subclassed";
    ASSERT_TRUE(registerClass(wc));
    HWND hwnd = CreateWindowA("Subclassed", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
    g_calls.clear();
    // The new procedure passes its messages on through g_original, so the variable must be filled
    // before the next message reaches the window. The same holds for g_first below.
    g_original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(firstSubclass)));
    EXPECT_EQ(g_original, originalProc);
    g_first = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(secondSubclass)));
    EXPECT_EQ(g_first, firstSubclass);

    // The 7 from originalProc travels back unchanged through both subclass procedures.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second", "first", "original"}));
    g_calls.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 1, 0), 42);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second"}));

    // Removing the newest puts the older chain back.
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_first));
    g_calls.clear();
    // The same wParam that secondSubclass answered with 42 now runs through to originalProc, since
    // the procedure that cut it short is out of the chain.
    SendMessageA(hwnd, WM_USER, 1, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "original"}));
    // The class keeps its own procedure.
    WNDCLASSA info{};
    // Replacing the procedure of one window leaves the class alone, so new windows would still
    // start with originalProc.
    GetClassInfoA(nullptr, "Subclassed", &info);
    EXPECT_EQ(info.lpfnWndProc, originalProc);
}

// ---- sending and posting ----

std::vector<UINT> g_order;

// Handles WM_USER to WM_USER + 9, notes the offset and returns ten times that offset, so +1 gives
// 10 and +6 gives 60. On +1 it sends +2, on +3 it posts +4, which lets the tests compare a nested
// call with a queued one.
LRESULT reentrantProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER && message < WM_USER + 10) {
        // Noted before the nested send, so the outer message stands ahead of the inner one: 1,
        // then 2.
        g_order.push_back(message - WM_USER);
        if (message == WM_USER + 1)
            SendMessageA(hwnd, WM_USER + 2, 0, 0);  // re-entered while handling +1
        if (message == WM_USER + 3)
            PostMessageA(hwnd, WM_USER + 4, 0, 0);
        return static_cast<LRESULT>(message - WM_USER) * 10;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(GuiTest, SentMessagesRunAtOnceAndPostedOnesInOrderAfterThem)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = reentrantProc;
    wc.lpszClassName = "Reentrant";
    ASSERT_TRUE(registerClass(wc));
    HWND hwnd = CreateWindowA("Reentrant", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    g_order.clear();
    // Both posts come before the send below, yet they wait until the pump runs.
    PostMessageA(hwnd, WM_USER + 3, 0, 0);
    PostMessageA(hwnd, WM_USER + 5, 0, 0);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 10);
    // The nested +2 finished before SendMessageA returned, and neither +3 nor +5 has run yet.
    EXPECT_EQ(g_order, (std::vector<UINT>{1, 2}));
    Robot::pump();
    // Posted in order; the one posted while handling comes after those already queued.
    EXPECT_EQ(g_order, (std::vector<UINT>{1, 2, 3, 5, 4}));
}

TEST_F(GuiTest, PeekMessageFiltersAndQuitComesAfterPostedMessages)
{
    HWND hwnd = topLevel(WS_POPUP);
    // WM_QUIT is not queued behind the posts that came before it: it shows up once no posted
    // message is left, even though it was asked for first here.
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER + 2, 0, 0);
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    MSG msg;
    // The filter reaches past the older WM_USER + 2 and takes the message behind it.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    // PM_NOREMOVE leaves the message in the queue, so GetMessageA below returns the same one.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    // WM_QUIT is the message for which GetMessageA returns FALSE, which ends a normal loop. The
    // exit code given to PostQuitMessage arrives in wParam.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // The quit request is used up by that one delivery.
    EXPECT_TRUE(isIdle());
}

TEST_F(GuiTest, RegisteredMessagesAreStablePerName)
{
    UINT a = RegisterWindowMessageA("WM_KEZ_DEVICES_CHANGED");
    UINT b = RegisterWindowMessageA("WM_KEZ_RESET");
    // Registered messages get numbers from 0xC000 up, clear of the WM_USER and WM_APP ranges.
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessageA("wm_kez_devices_changed"), a);
}

TEST_F(GuiTest, AnotherThreadsSendWaitsForTheWindowsThread)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = reentrantProc;
    wc.lpszClassName = "Reentrant";
    registerClass(wc);
    HWND hwnd = CreateWindowA("Reentrant", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    g_order.clear();
    DWORD mainThread = GetCurrentThreadId();
    DWORD procThread = 0;
    LRESULT result = 0;
    // The thread writes result and procThread through references, so neither may be read before
    // the join.
    std::thread worker([&] {
        // Blocks until the window's own thread has handled the message. The post below can
        // therefore not overtake it, which gives the order 6, 7.
        result = SendMessageA(hwnd, WM_USER + 6, 0, 0);
        procThread = GetCurrentThreadId();
        PostMessageA(hwnd, WM_USER + 7, 0, 0);
    });
    // The main thread answers while it waits for messages.
    MSG msg;
    // The message sent by the worker is handled inside GetMessageA, which does not return for it.
    // The loop ends with the posted +7, by which time the send has been answered.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        DispatchMessageA(&msg);
        if (msg.message == WM_USER + 7)
            break;
    }
    worker.join();
    EXPECT_EQ(result, 60);
    EXPECT_NE(procThread, mainThread);
    EXPECT_EQ(g_order, (std::vector<UINT>{6, 7}));
}

TEST_F(GuiTest, WindowTextPropertiesAndWindowWords)
{
    HWND hwnd = topLevel(WS_POPUP, "Caption");
    EXPECT_EQ(windowText(hwnd), "Caption");
    EXPECT_TRUE(SetWindowTextA(hwnd, "Other"));
    char buffer[4];
    // Four bytes hold three characters and the closing zero, so "Other" is cut to "Oth" and the
    // count leaves the zero out.
    EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "Oth");
    EXPECT_TRUE(SetPropA(hwnd, "Key", reinterpret_cast<HANDLE>(5)));
    // Property names ignore case, so all three spellings mean the same entry.
    EXPECT_EQ(GetPropA(hwnd, "key"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(RemovePropA(hwnd, "KEY"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropA(hwnd, "Key"), nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 99);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 99);
    SetLastError(0);
    // The offset 64 lies beyond the window's extra bytes. As 0 could also be a stored value, only
    // the error code, cleared before the call, shows the failure.
    EXPECT_EQ(GetWindowLongPtrA(hwnd, 64), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(FindWindowA(kez::test::kTestClass, "Other"), hwnd);
    // Class names ignore case as well, and a null title matches any window of the class.
    EXPECT_EQ(FindWindowA("keztestwindow", nullptr), hwnd);
}

TEST_F(GuiTest, BroadcastToDescendantsVisitsEachChildThenItsChildren)
{
    HWND parent = topLevel(WS_POPUP);
    HWND a = child(parent, 1, {0, 0, 50, 50});
    HWND a1 = child(a, 11, {0, 0, 10, 10});
    HWND b = child(parent, 2, {60, 0, 100, 50});
    MessageLog log;
    // Goes depth first: a, then its child a1, and only then b. The parent itself gets nothing.
    sendMessageToDescendants(parent, WM_USER + 9, 0, 0);
    std::vector<HWND> order;
    for (const auto& m : log.messages())
        if (m.message == WM_USER + 9)
            order.push_back(m.hwnd);
    // Children are in z-order, oldest on top.
    EXPECT_EQ(order, (std::vector<HWND>{a, a1, b}));
}

TEST_F(GuiTest, CoordinatesMapBetweenClientAndScreen)
{
    HWND parent = topLevel(WS_POPUP | WS_VISIBLE, "", {100, 50, 300, 250});
    // The one-pixel border moves the child's client origin one pixel in, which is the + 1 in the
    // sums below.
    HWND c = child(parent, 1, {10, 20, 60, 70}, WS_CHILD | WS_VISIBLE | WS_BORDER);
    POINT pt{0, 0};
    ClientToScreen(c, &pt);
    EXPECT_EQ(pt.x, 100 + 10 + 1);
    EXPECT_EQ(pt.y, 50 + 20 + 1);
    POINT back = pt;
    ScreenToClient(parent, &back);
    // The origin (111, 71) on the screen less the parent's (100, 50) gives (11, 21).
    EXPECT_EQ(back.x, 11);
    EXPECT_EQ(back.y, 21);
    POINT points[1] = {{5, 5}};
    MapWindowPoints(c, parent, points, 1);
    // The child's 5 plus its offset of 11 in the parent.
    EXPECT_EQ(points[0].x, 16);
    // That is (116, 76), inside the child, while (105, 55) lies to the left of and above it and
    // belongs to the parent.
    EXPECT_EQ(WindowFromPoint({pt.x + 5, pt.y + 5}), c);
    EXPECT_EQ(WindowFromPoint({105, 55}), parent);
}

TEST_F(GuiTest, DeferredPositionsAreAppliedTogether)
{
    HWND parent = topLevel(WS_POPUP | WS_VISIBLE);
    HWND a = child(parent, 1, {0, 0, 10, 10});
    HWND b = child(parent, 2, {0, 0, 10, 10});
    HDWP batch = BeginDeferWindowPos(2);
    // The call may return a different handle, so the result has to replace the old one before the
    // next use.
    batch = DeferWindowPos(batch, a, nullptr, 5, 6, 20, 30, SWP_NOZORDER);
    batch = DeferWindowPos(batch, b, nullptr, 40, 6, 20, 30, SWP_NOZORDER);
    ASSERT_TRUE(batch);
    // Applies the whole batch and uses up its handle.
    EXPECT_TRUE(EndDeferWindowPos(batch));
    RECT r;
    GetClientRect(b, &r);
    // The child has no border in this test, so its client area is the full 20 by 30.
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 30);
}

TEST_F(GuiTest, MaximizeAndRestoreKeepThePlacement)
{
    HWND hwnd = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "", {100, 100, 500, 400});
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(hwnd));
    RECT client;
    GetClientRect(hwnd, &client);
    // The client area takes the full width of 1024, with nothing lost to the frame at the sides.
    EXPECT_EQ(client.right, 1024);
    WINDOWPLACEMENT wp{};
    // The length has to be set before the call, as the function uses it to recognise the
    // structure.
    wp.length = sizeof wp;
    GetWindowPlacement(hwnd, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // While maximized the window still remembers its old rectangle, and SW_RESTORE goes back to
    // it.
    EXPECT_EQ(wp.rcNormalPosition, (RECT{100, 100, 500, 400}));
    ShowWindow(hwnd, SW_RESTORE);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r, (RECT{100, 100, 500, 400}));
}

TEST_F(GuiTest, ASequenceCheckReportsTheFirstDifferenceWithTheRecording)
{
    HWND hwnd = topLevel(WS_POPUP);
    MessageLog log;
    log.watch(hwnd);
    SendMessageA(hwnd, WM_USER, 1, 0);
    SendMessageA(hwnd, WM_USER + 1, 2, 0);
    // WM_USER was sent with a wParam of 1, so the 9 is wrong on purpose. The check returns a
    // report instead of failing the test, which lets its text be examined.
    const ExpectedMessage wrongParameter[] = {{WM_USER, kSent | kCheckWParam, 9},
                                              {WM_USER + 1, kSent}, {0, 0}};
    std::string report = log.check(wrongParameter, "scenario");
    EXPECT_NE(report.find("scenario: expected WM_USER sent wParam=0x9"), std::string::npos)
        << report;
    EXPECT_NE(report.find("recorded:"), std::string::npos);

    // The earlier check emptied the log, so this is the only message in it. Both optional entries,
    // before and after it, have no match and must be passed over.
    SendMessageA(hwnd, WM_USER + 1, 2, 0);
    const ExpectedMessage optionalSkipped[] = {{WM_USER, kSent | kOptional},
                                               {WM_USER + 1, kSent},
                                               {WM_USER + 2, kSent | kOptional}, {0, 0}};
    EXPECT_EQ(log.check(optionalSkipped, "optional"), "");
    PostMessageA(hwnd, WM_USER, 0, 0);
    Robot::pump();
    // The message is the right one but it came from the queue, and that alone has to count as a
    // difference.
    const ExpectedMessage sentInstead[] = {{WM_USER, kSent}, {0, 0}};
    EXPECT_NE(log.check(sentInstead, "posted"), "");
}

TEST_F(GuiTest, ZOrderFollowsCreationAndSetWindowPos)
{
    HWND parent = topLevel(WS_POPUP | WS_VISIBLE);
    HWND a = child(parent, 1, {0, 0, 50, 50});
    HWND b = child(parent, 2, {0, 0, 50, 50});
    HWND c = child(parent, 3, {0, 0, 50, 50});
    auto order = [&] {
        std::vector<int> ids;
        // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the ids are listed
        // from top to bottom.
        for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            ids.push_back(GetDlgCtrlID(h));
        return ids;
    };
    // A new child goes below its siblings, so that creation order is the dialogs' tab order.
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // just below a
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2}));
    // The topmost child under a point is the one found.
    EXPECT_EQ(WindowFromPoint({110, 110}), a);
    (void)b;
}

// An owned window (a modeless dialog over the main window) stays above its owner whichever of
// them is activated, so that a click on it reaches it; other windows keep their place.
TEST_F(GuiTest, OwnedWindowsStayAboveTheirOwnerWhenItIsActivated)
{
    HWND other = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Other", {0, 0, 60, 60});
    HWND owner = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Owner");
    HWND owned = CreateWindowExA(0, kez::test::kTestClass, "Owned", WS_POPUP | WS_VISIBLE, 200, 200, 100, 100,
                                 owner, nullptr, nullptr, nullptr);
    // Owned by the owned window, which makes a chain of three: the rule must hold for owners that
    // are owned themselves.
    HWND nested = CreateWindowExA(0, kez::test::kTestClass, "Nested", WS_POPUP | WS_VISIBLE, 220, 220, 20,
                                  20, owned, nullptr, nullptr, nullptr);
    // Reads the titles from the top window down, so a failed comparison shows names and not
    // handles.
    auto order = [] {
        std::vector<std::string> names;
        for (HWND h : platform::topLevelWindows()) {
            char name[16] = "";
            GetWindowTextA(h, name, sizeof name);
            names.push_back(name);
        }
        return names;
    };
    // Puts Other in front first, so that activating the owner really has to reorder the windows.
    SetActiveWindow(other);
    SetActiveWindow(owner);
    EXPECT_EQ(order(), (std::vector<std::string>{"Nested", "Owned", "Owner", "Other"}));
    // The point is inside the owned window, 200..300, but outside the nested one, 220..240.
    EXPECT_EQ(WindowFromPoint({250, 250}), owned);
    // SWP_NOACTIVATE raises the window without activating it. The other three drop below it and
    // keep their order.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<std::string>{"Other", "Nested", "Owned", "Owner"}));
    (void)nested;
}

TEST_F(GuiTest, TheClassCursorIsSetWhenTheMouseMovesOverTheClientArea)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // The window needs a class of its own, since the cursor under test is a property of the class.
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.lpszClassName = "IBeam";
    registerClass(wc);
    HWND parent = topLevel(WS_POPUP | WS_VISIBLE, "", {0, 0, 200, 200});
    HWND edit = CreateWindowA("IBeam", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent, nullptr,
                              nullptr, nullptr);
    Robot::moveTo(edit, {5, 5});
    // Loading a predefined cursor again gives the same shared handle, so the two can be compared
    // directly.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    EnableWindow(edit, FALSE);  // a disabled child lets its parent have the mouse
    // Created after the first move, so its front entry belongs to the move below.
    MessageLog log;
    // The point is over the child, which covers 10..60 by 10..30, but the child is disabled and
    // the parent must get the hit test.
    Robot::moveTo(parent, {15, 15});
    // Calling front() on an empty list is undefined, so the test has to stop here if nothing was
    // recorded.
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().front().message, WM_NCHITTEST);
    EXPECT_EQ(log.messages().front().hwnd, parent);
}

}  // namespace
