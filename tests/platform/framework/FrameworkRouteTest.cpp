// Command routing through a frame, a splitter with two views, their document and the
// application; idle updates of tool-bar buttons and menu items; the PreTranslateMessage walk.

#include <string>
#include <vector>

#include "platform/framework/ControlBars.h"
#include "platform/framework/Document.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "tests/platform/GuiTestSupport.h"

namespace {

std::vector<std::string> g_log;

class RouteApp : public CWinApp {
public:
    RouteApp() : CWinApp("RouteTest") {}
    BOOL PreTranslateMessage(MSG* msg) override
    {
        g_log.push_back("app");
        return CWinApp::PreTranslateMessage(msg);
    }
    void OnApp105() { g_log.push_back("App.105"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RouteApp, CWinApp)
    ON_COMMAND(105, OnApp105)
END_MESSAGE_MAP()

class RouteDoc : public CDocument {
    DECLARE_DYNCREATE(RouteDoc)
public:
    void On103() { g_log.push_back("Doc.103"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteDoc, CDocument)
BEGIN_MESSAGE_MAP(RouteDoc, CDocument)
    ON_COMMAND(103, On103)
END_MESSAGE_MAP()

class ViewA : public CView {
    DECLARE_DYNCREATE(ViewA)
public:
    void OnDraw(CDC*) override {}
    BOOL PreTranslateMessage(MSG* msg) override
    {
        g_log.push_back("viewA");
        return msg->wParam == VK_F2;  // the view keeps F2
    }
    void On100() { g_log.push_back("A.100"); }
    BOOL OnEx101(UINT) { g_log.push_back("A.ex101"); return FALSE; }
    void OnUpdate102(CCmdUI* ui) { g_log.push_back("A.update102"); ui->SetCheck(1); ui->ContinueRouting(); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(ViewA, CView)
BEGIN_MESSAGE_MAP(ViewA, CView)
    ON_COMMAND(100, On100)
    ON_COMMAND_EX(101, OnEx101)
    ON_UPDATE_COMMAND_UI(102, OnUpdate102)
END_MESSAGE_MAP()

class ViewB : public CView {
    DECLARE_DYNCREATE(ViewB)
public:
    void OnDraw(CDC*) override {}
    void On106() { g_log.push_back("B.106"); }
    BOOL OnEx100(UINT) { g_log.push_back("B.ex100"); return TRUE; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(ViewB, CView)
BEGIN_MESSAGE_MAP(ViewB, CView)
    ON_COMMAND(106, On106)
    ON_COMMAND_EX(100, OnEx100)
END_MESSAGE_MAP()

// A window inside the view, for the PreTranslateMessage walk.
class Inner : public CWnd {
public:
    BOOL PreTranslateMessage(MSG*) override { g_log.push_back("inner"); return FALSE; }
};

// The frame's route ends with the splitter's other panes, as a program's frame adds.
class RouteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(RouteFrame)
public:
    CSplitterWnd splitter;
    CToolBar toolBar;
    BOOL OnCreateClient(CREATESTRUCTA*, CCreateContext* context) override
    {
        return splitter.CreateStatic(this, 1, 2) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(ViewA), CSize(150, 100), context) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(ViewB), CSize(150, 100), context);
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (CFrameWnd::OnCmdMsg(id, code, extra, info))
            return TRUE;
        for (int c = 0; c < splitter.GetColumnCount(); ++c) {
            CWnd* pane = splitter.GetPane(0, c);
            if (pane && pane != GetActiveView() && pane->OnCmdMsg(id, code, extra, info))
                return TRUE;
        }
        return FALSE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        g_log.push_back("frame");
        return CFrameWnd::PreTranslateMessage(msg);
    }
    void OnFrame101() { g_log.push_back("Frame.101"); }
    void OnFrameUpdate102(CCmdUI* ui) { g_log.push_back("Frame.update102"); ui->Enable(FALSE); }
    void OnUpdate200(CCmdUI* ui) { ui->Enable(FALSE); }
    void On201() { g_log.push_back("Frame.201"); }
    void OnUpdate203(CCmdUI* ui) { ui->SetCheck(1); }
    void On203() {}
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(RouteFrame, CFrameWnd)
    ON_COMMAND(101, OnFrame101)
    ON_UPDATE_COMMAND_UI(102, OnFrameUpdate102)
    ON_UPDATE_COMMAND_UI(200, OnUpdate200)
    ON_COMMAND(201, On201)
    ON_UPDATE_COMMAND_UI(203, OnUpdate203)
    ON_COMMAND(203, On203)
END_MESSAGE_MAP()

// Records what an update set.
class RecordingCmdUI : public CCmdUI {
public:
    int enabled = -1;
    int check = -1;
    void Enable(BOOL on) override { enabled = on; m_bEnableChanged = TRUE; }
    void SetCheck(int c) override { check = c; }
};

class FrameworkRouteTest : public kez::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        g_log.clear();
        doc = new RouteDoc;
        CCreateContext context;
        context.m_pCurrentDoc = doc;
        frame = new RouteFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Route", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, 500, 400), nullptr, nullptr, 0, &context));
        viewA = static_cast<CView*>(frame->splitter.GetPane(0, 0));
        frame->SetActiveView(viewA, FALSE);
        app.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        delete doc;
        GuiTest::TearDown();
    }

    RouteApp app;
    RouteDoc* doc = nullptr;
    RouteFrame* frame = nullptr;
    CView* viewA = nullptr;
};

TEST_F(FrameworkRouteTest, CommandsAndUpdatesTakeTheRouteInOrder)
{
    enum Kind { Command, Update };
    struct Case {
        UINT id;
        Kind kind;
        std::vector<std::string> ran;
        int enabled;  // updates: -1 when nothing enabled or disabled it
        int check;
    };
    const Case cases[] = {
        {100, Command, {"A.100"}, 0, 0},                        // the active view first
        {101, Command, {"A.ex101", "Frame.101"}, 0, 0},         // a declining handler
        {103, Command, {"Doc.103"}, 0, 0},                      // view, then its document
        {105, Command, {"App.105"}, 0, 0},                      // frame, then the application
        {106, Command, {"B.106"}, 0, 0},                        // the frame's own extra route
        {102, Update, {"A.update102", "Frame.update102"}, 0, 1},  // ContinueRouting
        {101, Update, {}, 1, -1},    // no update handler: enabled by the probe, no _EX run
        {106, Update, {}, 1, -1},    // the probe follows the extra route too
        {107, Update, {}, 0, -1},    // nobody handles it: disabled
    };
    for (const Case& c : cases) {
        g_log.clear();
        if (c.kind == Command) {
            frame->SendMessage(WM_COMMAND, c.id, 0);
            EXPECT_EQ(g_log, c.ran) << "command " << c.id;
        } else {
            RecordingCmdUI ui;
            ui.m_nID = c.id;
            ui.DoUpdate(frame, TRUE);
            EXPECT_EQ(g_log, c.ran) << "update " << c.id;
            EXPECT_EQ(ui.enabled, c.enabled) << "update " << c.id;
            EXPECT_EQ(ui.check, c.check) << "update " << c.id;
        }
    }
}

// A pane that fills the splitter (the other one given no room) ends at the splitter's edge, so
// that its scroll bars show whole; two panes share the room with the gap between them.
TEST_F(FrameworkRouteTest, SplitterPanesEndAtTheSplitterEdge)
{
    CSplitterWnd& splitter = frame->splitter;
    CRect client;
    splitter.GetClientRect(&client);
    struct Case {
        int first, second;  // ideal widths
        bool secondShown;
    };
    const Case cases[] = {{client.Width(), 0, false}, {client.Width() + 50, 0, false},
                          {client.Width() / 2, client.Width() / 2, true}};
    for (const Case& c : cases) {
        splitter.SetColumnInfo(0, c.first, 0);
        splitter.SetColumnInfo(1, c.second, 0);
        splitter.RecalcLayout();
        CRect first, second;
        splitter.GetPane(0, 0)->GetWindowRect(&first);
        splitter.GetPane(0, 1)->GetWindowRect(&second);
        splitter.ScreenToClient(&first);
        splitter.ScreenToClient(&second);
        CWnd* secondPane = splitter.GetPane(0, 1);
        EXPECT_EQ(secondPane->IsWindowVisible() != FALSE, c.secondShown) << c.first;
        EXPECT_EQ((c.secondShown ? second : first).right, client.right) << c.first;
    }
}

TEST_F(FrameworkRouteTest, DisabledCommandsFromMenusDoNotRun)
{
    // 102's update handlers disable it; a menu command for it is dropped, a control's is not.
    frame->SendMessage(WM_COMMAND, 102, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.update102", "Frame.update102"}));
}

TEST_F(FrameworkRouteTest, IdleUpdatesToolBarButtonsAndMenuPopupsUpdateItems)
{
    ASSERT_TRUE(frame->toolBar.Create(frame));
    const UINT ids[] = {200, ID_SEPARATOR, 201, 202, 203, 100, ID_APP_EXIT};
    frame->toolBar.SetButtons(ids, 7);
    frame->RecalcLayout();
    app.OnIdle(0);

    CMenu popup;
    popup.CreatePopupMenu();
    for (UINT id : {200u, 201u, 202u, 203u, 100u, ID_APP_EXIT})
        popup.AppendMenu(MF_STRING, id, "item");
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), 0);

    struct Case {
        UINT id;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {200, false, false},  // its update handler disables it
        {201, true, false},   // no update handler, a command handler: enabled
        {202, false, false},  // no handler at all: disabled
        {203, true, true},    // an update handler checks it
        {100, true, false},   // the active view's handler
        {ID_APP_EXIT, true, false},  // the application's own Exit
    };
    for (const Case& c : cases) {
        UINT style = frame->toolBar.GetButtonStyle(frame->toolBar.CommandToIndex(c.id));
        EXPECT_EQ((style & TBBS_DISABLED) == 0, c.enabled) << "button " << c.id;
        EXPECT_EQ((style & TBBS_CHECKED) != 0, c.checked) << "button " << c.id;
        UINT state = popup.GetMenuState(c.id, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled) << "menu item " << c.id;
        EXPECT_EQ((state & MF_CHECKED) != 0, c.checked) << "menu item " << c.id;
    }

    // A later pass follows a change of the route: with view B active, 100 is B's.
    frame->SetActiveView(static_cast<CView*>(frame->splitter.GetPane(0, 1)), FALSE);
    g_log.clear();
    frame->SendMessage(WM_COMMAND, 100, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B.ex100"}));
}

TEST_F(FrameworkRouteTest, ToolBarIsTheToolBarControlThatProgramsSendMessagesTo)
{
    ASSERT_TRUE(frame->toolBar.CreateEx(frame, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    const UINT ids[] = {200, ID_SEPARATOR, 201, 203};
    frame->toolBar.SetButtons(ids, 4);
    frame->RecalcLayout();
    app.OnIdle(0);
    HWND bar = frame->toolBar.m_hWnd;
    EXPECT_EQ(::SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 4);
    EXPECT_FALSE(::SendMessageA(bar, TB_ISBUTTONENABLED, 200, 0));  // set by the idle update
    EXPECT_TRUE(::SendMessageA(bar, TB_ISBUTTONCHECKED, 203, 0));
    EXPECT_TRUE(frame->toolBar.GetToolBarCtrl().IsButtonEnabled(201));
    EXPECT_NE(::SendMessageA(bar, TB_GETTOOLTIPS, 0, 0), 0);

    // A program's message and the bar's own calls act on the same buttons.
    ::SendMessageA(bar, TB_ENABLEBUTTON, 201, MAKELPARAM(FALSE, 0));
    EXPECT_TRUE(frame->toolBar.GetButtonStyle(2) & TBBS_DISABLED);
    frame->toolBar.SetButtonInfo(2, 201, TBBS_SEPARATOR, 0);  // a hidden button: a gap of width 0
    CRect gap;
    frame->toolBar.GetItemRect(2, &gap);
    EXPECT_EQ(gap.Width(), 0);
    frame->toolBar.SetButtonInfo(2, 201, TBBS_BUTTON, 1);

    // A click on a button is a command of the frame's route.
    CRect button;
    frame->toolBar.GetItemRect(2, &button);
    g_log.clear();
    platform::Robot::clickAt(bar, button.CenterPoint());
    EXPECT_EQ(g_log, (std::vector<std::string>{"Frame.201"}));
}

TEST_F(FrameworkRouteTest, PreTranslateMessageWalksFromTheTargetUpToTheApp)
{
    Inner inner;
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), viewA, 1));
    struct Case {
        WPARAM key;
        std::vector<std::string> walk;
        BOOL taken;
    };
    const Case cases[] = {
        {VK_F1, {"app", "inner", "viewA", "frame"}, FALSE},
        {VK_F2, {"app", "inner", "viewA"}, TRUE},  // the view keeps it
    };
    for (const Case& c : cases) {
        g_log.clear();
        MSG msg{inner.m_hWnd, WM_KEYDOWN, c.key, 0, 0, {0, 0}, 0};
        EXPECT_EQ(app.PreTranslateMessage(&msg), c.taken);
        EXPECT_EQ(g_log, c.walk);
    }
}

// Frames and dialogs with bars show the prompt of the menu item under the mouse; they differ only in
// which items show none.
TEST(MenuItemPrompt, FramesAndDialogsSkipTheirOwnKindsOfItems)
{
    struct Case {
        UINT item;
        UINT flags;
        UINT frame;
        UINT dialog;
    };
    const Case cases[] = {
        {200, MF_HILITE, 200, 200},
        {0, MF_HILITE, 0, 0},
        {1, MF_HILITE | MF_POPUP, 0, 0},
        {200, MF_SEPARATOR, 0, 0},
        {200, MF_HILITE | MF_MENUBREAK, 200, 0},
        {200, MF_HILITE | MF_MENUBARBREAK, 200, 0},
        {0xF060, MF_HILITE, 0xEF06, 0xEF06},  // SC_CLOSE's prompt
        {0xF1F0, MF_HILITE, 0xF1F0, 0xF1F0},  // past the system commands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(fw::menuItemPrompt(c.item, c.flags, fw::kFramePromptlessItems), c.frame);
        EXPECT_EQ(fw::menuItemPrompt(c.item, c.flags, fw::kDialogPromptlessItems), c.dialog);
    }
}

}  // namespace
