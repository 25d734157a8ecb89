// Window hooks, dialogs whose controls follow their size, saved window placement and the wait
// dialog.

#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "platform/resources/Modules.h"
#include "reusable/windows/Resizing.h"
#include "reusable/windows/WaitDialog.h"
#include "reusable/windows/WindowPlacement.h"
#include "settings/ProfileFunctions.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

using namespace BRReusable::MFCHelpers;

// Records each message it sees under its name, then passes it on.
class TracingHook : public Subclasser {
public:
    // The hook keeps a reference to the caller's trace, so the trace must outlive it.
    TracingHook(std::string name, std::vector<std::string>& trace) : name_(std::move(name)), trace_(trace) {}

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // One private message is recorded, which keeps the window's ordinary traffic out of the
        // trace. The name is added before the message is passed on, so the trace shows the order
        // in which the hooks are reached.
        if (message == WM_USER + 7)
            trace_.push_back(name_);
        return Subclasser::handle(message, wParam, lParam);
    }

private:
    std::string name_;
    std::vector<std::string>& trace_;
};

class SubclasserTest : public test::GuiTest {};

TEST_F(SubclasserTest, NewestHookSeesMessagesFirstAndRemovalKeepsTheChain)
{
    HWND window = topLevel();
    const LONG_PTR original = GetWindowLongPtrA(window, GWLP_WNDPROC);
    std::vector<std::string> trace;
    TracingHook older("older", trace), newer("newer", trace);
    older.attach(window);
    newer.attach(window);
    SendMessageA(window, WM_USER + 7, 0, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"newer", "older"}));

    trace.clear();
    // Attaching to null removes a hook. This one is not the newest, so it has to leave the middle
    // of the chain without cutting off the other or putting the original window procedure back too
    // early.
    older.attach(nullptr);
    SendMessageA(window, WM_USER + 7, 0, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"newer"}));
    EXPECT_NE(GetWindowLongPtrA(window, GWLP_WNDPROC), original);

    newer.attach(nullptr);
    // Once the last hook has gone, the window has the same procedure as before the first one came.
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), original);
    trace.clear();
    SendMessageA(window, WM_USER + 7, 0, 0);
    EXPECT_TRUE(trace.empty());
}

TEST_F(SubclasserTest, DestroyingTheWindowUnhooksEveryHook)
{
    HWND window = topLevel();
    std::vector<std::string> trace;
    TracingHook first("first", trace), second("second", trace);
    first.attach(window);
    second.attach(window);
    DestroyWindow(window);
    // The hooks must let go by themselves, or they would keep a handle that no longer names a
    // window.
    EXPECT_EQ(first.window(), nullptr);
    EXPECT_EQ(second.window(), nullptr);
    EXPECT_EQ(SubclassRegistry::newest(window), nullptr);
}

RECT childRect(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Converts to the dialog's client coordinates, so that positions can be compared wherever the
    // dialog stands. The rectangle is passed as two points, its top-left and bottom-right corners.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Shifts each edge by its own amount: equal shifts on both sides move a control, a shift of the
// right edge alone stretches it.
RECT moved(RECT r, int dl, int dt, int dr, int db)
{
    return {r.left + dl, r.top + dt, r.right + dr, r.bottom + db};
}

void expectRect(const RECT& actual, const RECT& expected, const std::string& what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// The folders dialog's anchoring: the two paths stretch, their browse button moves right, the
// buttons keep to the bottom-right corner, a label stays centred.
class FoldersDialog : public FlexDialog {
public:
    FoldersDialog() : FlexDialog(950, nullptr)
    {
        addConstraint(210, Horz::Stretch, Vert::Stay);
        addConstraint(211, Horz::Stretch, Vert::Stay);
        addConstraint(1123, Horz::Move, Vert::Stay);
        addConstraint(300, Horz::Center, Vert::Center);
        addConstraint(IDOK, Horz::Move, Vert::Move);
        addConstraint(IDCANCEL, Horz::Move, Vert::Move);
    }
    // Counts the calls of validate, so a test can tell that a button led there.
    int validations = 0;
    bool accept = true;
    bool validate(int) override
    {
        ++validations;
        return accept;
    }
};

class ResizingTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_TEST_DIALOGS));
    }

    // Resizes the window so that its client area grows by (dx, dy) over the base.
    static void growClient(HWND dialog, SIZE baseClient, int dx, int dy)
    {
        RECT window{}, client{};
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        // SetWindowPos takes the outer size, so the width and height of borders and caption are
        // measured and added back. The size is counted from the base and not from the present
        // size, so calls in a row do not add up.
        const int frameX = (window.right - window.left) - client.right;
        const int frameY = (window.bottom - window.top) - client.bottom;
        SetWindowPos(dialog, nullptr, 0, 0, baseClient.cx + dx + frameX, baseClient.cy + dy + frameY,
                     SWP_NOMOVE | SWP_NOZORDER);
    }

    static void expectLayout(HWND dialog, const std::vector<std::pair<int, RECT>>& base, int dx,
                             int dy, int gx, int gy)
    {
        // gx, gy: the growth counted by the layout (a shrink counts as none).
        for (const auto& [id, r] : base) {
            RECT expected = r;
            // Mirrors the constraints of FoldersDialog: 210 and 211 stretch, 1123 moves sideways
            // and 300 moves by half the growth. The default stands for OK and Cancel, which move
            // both ways.
            switch (id) {
            case 210:
            case 211: expected = moved(r, 0, 0, gx, 0); break;
            case 1123: expected = moved(r, gx, 0, gx, 0); break;
            case 300: expected = moved(r, gx / 2, gy / 2, gx / 2, gy / 2); break;
            default: expected = moved(r, gx, gy, gx, gy); break;
            }
            expectRect(childRect(dialog, id), expected,
                       "control " + std::to_string(id) + " at growth " + std::to_string(dx) + "," +
                           std::to_string(dy));
        }
    }
};

TEST_F(ResizingTest, ControlsFollowTheirAnchorsAtEachSize)
{
    FoldersDialog dialog;
    // The layout measures its growth from the size at creation, so the base rectangles are taken
    // before the first resize.
    ASSERT_TRUE(dialog.Create(950u));
    HWND hwnd = dialog.m_hWnd;
    RECT client{};
    GetClientRect(hwnd, &client);
    const SIZE base{client.right, client.bottom};
    std::vector<std::pair<int, RECT>> rects;
    for (int id : {210, 211, 1123, 300, IDOK, IDCANCEL})
        rects.emplace_back(id, childRect(hwnd, id));

    // dx and dy are what the window is given, gx and gy what the controls should follow. The last
    // size is 40 by 20 smaller than the base, where the controls must be back at their first
    // places and go no further.
    struct Size { int dx, dy, gx, gy; };
    for (const Size& s : {Size{101, 61, 101, 61}, Size{240, 30, 240, 30}, Size{-40, -20, 0, 0}}) {
        growClient(hwnd, base, s.dx, s.dy);
        expectLayout(hwnd, rects, s.dx, s.dy, s.gx, s.gy);
    }
    // A centred control keeps its width: a growth of 101 moves it by 50.
    growClient(hwnd, base, 101, 0);
    const RECT centred = childRect(hwnd, 300);
    // Index 3 is control 300, by the order of the ids in the loop above. Half of 101 is rounded
    // down to 50.
    EXPECT_EQ(centred.left - rects[3].second.left, 50);
    EXPECT_EQ(centred.right - centred.left, rects[3].second.right - rects[3].second.left);
    dialog.DestroyWindow();
}

TEST_F(ResizingTest, MinimumSizeGripAndApply)
{
    FoldersDialog dialog;
    ASSERT_TRUE(dialog.Create(950u));
    HWND hwnd = dialog.m_hWnd;
    RECT window{};
    GetWindowRect(hwnd, &window);
    MINMAXINFO info{};
    // The smallest size the user can drag to is the outer size the dialog was created with.
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, window.right - window.left);
    EXPECT_EQ(info.ptMinTrackSize.y, window.bottom - window.top);

    // The bottom-right square of the client area starts a bottom-right resize.
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT corner{client.right - 2, client.bottom - 2};
    // The hit test takes screen coordinates, while the corner was worked out in client ones.
    ClientToScreen(hwnd, &corner);
    EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(hwnd, &middle);
    EXPECT_NE(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)), HTBOTTOMRIGHT);

    // Apply starts disabled; pressing it validates and keeps the dialog open.
    HWND apply = GetDlgItem(hwnd, kApplyCommand);
    EXPECT_FALSE(IsWindowEnabled(apply));
    // The command is sent straight to the dialog, so it arrives although the button is disabled.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kApplyCommand, BN_CLICKED), reinterpret_cast<LPARAM>(apply));
    EXPECT_EQ(dialog.validations, 1);
    EXPECT_TRUE(IsWindow(hwnd));
    dialog.DestroyWindow();
}

TEST_F(ResizingTest, MinimizingLaysOutNothing)
{
    FoldersDialog dialog;
    ASSERT_TRUE(dialog.Create(950u));
    HWND hwnd = dialog.m_hWnd;
    const RECT before = childRect(hwnd, IDOK);
    // The size sent along is far from the real one, so a layout run by mistake would visibly move
    // the OK button.
    SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(900, 900));
    expectRect(childRect(hwnd, IDOK), before, "after minimizing");
    dialog.DestroyWindow();
}

// A dialog of another base class made resizable by the two hooks.
class HookedDialog : public CDialog {
public:
    // The hooks receive the dialog while no window exists yet. Constraints can be added this
    // early, but attaching has to wait for OnInitDialog.
    HookedDialog() : CDialog(950u), minMax(this), resize(this)
    {
        resize.addConstraint(210, Horz::Stretch, Vert::Stay);
        resize.addConstraint(IDOK, Horz::Move, Vert::Move);
    }
    BOOL OnInitDialog() override
    {
        // The base class goes first, so the hooks start from a dialog that is already set up.
        CDialog::OnInitDialog();
        minMax.attach();
        resize.attach();
        return TRUE;
    }
    MinMaxHandler minMax;
    ResizeHandler resize;
};

TEST_F(ResizingTest, HooksGiveAnotherDialogTheSameLayoutAndMinimum)
{
    HookedDialog dialog;
    ASSERT_TRUE(dialog.Create(950u));
    HWND hwnd = dialog.m_hWnd;
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The hook takes the minimum from the size at attach time, which here is still the size of
    // creation.
    EXPECT_EQ(dialog.minMax.minimumTrackSize().cx, window.right - window.left);
    const RECT edit = childRect(hwnd, 210), ok = childRect(hwnd, IDOK);
    growClient(hwnd, {client.right, client.bottom}, 80, 40);
    expectRect(childRect(hwnd, 210), moved(edit, 0, 0, 80, 0), "hooked edit");
    expectRect(childRect(hwnd, IDOK), moved(ok, 80, 40, 80, 40), "hooked OK");
    MINMAXINFO info{};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.y, window.bottom - window.top);
    dialog.DestroyWindow();
}

class WindowPlacementTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        // Placements are stored in a profile file inside the temporary folder. It is cleared in
        // TearDown, while the folder still exists, as the member is destroyed later.
        setProfileFile(dir_.file("kez.ini"));
    }
    void TearDown() override
    {
        clearProfileFile();
        test::GuiTest::TearDown();
    }
    test::TempDir dir_;
};

TEST_F(WindowPlacementTest, SavedPlacementRestoresTheWindow)
{
    HWND first = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "URL", {120, 90, 520, 410});
    WindowPlacement saved;
    saved.capture(first);
    ASSERT_TRUE(saved.valid());
    ASSERT_TRUE(saved.save("WindowPlacement", "URLDlg"));

    // The second window starts with another position and size, so a match can come only from the
    // stored placement.
    HWND second = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "URL", {0, 0, 200, 100});
    WindowPlacement loaded;
    ASSERT_TRUE(loaded.load("WindowPlacement", "URLDlg"));
    loaded.apply(second);
    RECT r{};
    GetWindowRect(second, &r);
    expectRect(r, {120, 90, 520, 410}, "restored window");
}

TEST_F(WindowPlacementTest, StoredValuesParseOrStayInvalid)
{
    struct Case { const char* value; bool valid; UINT show; };
    // The ten numbers are the flags, the show command, the minimized and maximized positions and
    // the four edges of the normal rectangle. With nine of them the value is refused as a whole.
    const Case cases[] = {
        {"0,1,-1,-1,-1,-1,10,20,300,200", true, SW_SHOWNORMAL},
        {"0,2,-1,-1,-1,-1,10,20,300,200", true, SW_SHOWNORMAL},  // minimized opens normal
        {"0,3,-1,-1,-1,-1,10,20,300,200", true, SW_SHOWMAXIMIZED},
        {"0,1,-1,-1,-1,-1,10,20,300", false, 0},
        {"", false, 0},
        {"a,b,c", false, 0},
    };
    for (const Case& c : cases) {
        writeProfileString("WindowPlacement", "Dlg", c.value);
        WindowPlacement placement;
        EXPECT_EQ(placement.load("WindowPlacement", "Dlg"), c.valid) << c.value;
        EXPECT_EQ(placement.valid(), c.valid) << c.value;
        if (c.valid) {
            EXPECT_EQ(placement.showCmd, c.show) << c.value;
        }
    }
    WindowPlacement invalid;
    // An invalid placement is not written at all, so the entry still reads as the default "none".
    EXPECT_FALSE(invalid.save("WindowPlacement", "Other"));
    EXPECT_EQ(getProfileString("WindowPlacement", "Other", "none"), "none");
}

TEST_F(WindowPlacementTest, DefaultsFromTheWorkAreaOrACascadedReference)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    WindowPlacement centred;
    centred.setDefault(nullptr, false, false, 1);
    EXPECT_TRUE(centred.valid());
    // An eighth of the work area stays free on each side: a width of 1600 would give 200 to 1400.
    expectRect(centred.rcNormalPosition,
               {work.right / 8, work.bottom / 8, work.right * 7 / 8, work.bottom * 7 / 8},
               "work-area default");

    HWND parent = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main", {100, 100, 500, 400});
    WindowPlacement cascaded;
    cascaded.setDefault(parent, true, true, 2);
    const int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYCAPTION);
    // The parent measures 400 by 300 and the last argument is 2, which gives 200 by 150. The
    // offset is one scroll bar width across and one caption height down, so the parent's caption
    // stays in view.
    expectRect(cascaded.rcNormalPosition, {100 + sx, 100 + sy, 100 + sx + 200, 100 + sy + 150},
               "cascaded default");
    // The window opens maximized, yet the normal rectangle is filled in as well, for when it is
    // restored.
    EXPECT_EQ(cascaded.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
}

// Takes over the fixture that loads the dialog templates, which the wait dialog needs too.
class WaitDialogTest : public ResizingTest {};

TEST_F(WaitDialogTest, MainWindowIsDisabledWhileTheDialogShows)
{
    CWinApp app("WaitTest");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, test::kTestClass, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CRect(10, 10, 400, 300), nullptr, 0));
    // The wait dialog gets no window passed in; it finds the one to disable through the
    // application object.
    app.m_pMainWnd = &main;
    {
        // Construction alone creates and shows the dialog and disables the main window.
        CWaitDialog wait;
        ASSERT_NE(wait.m_hWnd, nullptr);
        EXPECT_TRUE(IsWindowVisible(wait.m_hWnd));
        EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));
        EXPECT_TRUE(pumpWaitMessages());
        wait.close();
        // Closing enables the main window at once, before the object is destroyed.
        EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
        wait.close();  // a second close finds no window
    }
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));

    // A main window disabled under a modal dialog stays so when the wait ends.
    main.EnableWindow(FALSE);
    {
        CWaitDialog wait;
        EXPECT_TRUE(IsWindowVisible(wait.m_hWnd));
    }
    EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));
    main.EnableWindow(TRUE);

    // A quit request during the operation is seen and handed on to the main loop.
    PostQuitMessage(3);
    // False tells the operation to stop. The quit message is posted again with its exit code 3,
    // since the main loop would otherwise never learn of it.
    EXPECT_FALSE(pumpWaitMessages());
    MSG msg{};
    // Taking the message out of the queue also keeps it from ending a later test's message loop.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // The window object is declared after the application and so destroyed before it; the pointer
    // is cleared so that it does not dangle in between.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

}  // namespace
}  // namespace kez
