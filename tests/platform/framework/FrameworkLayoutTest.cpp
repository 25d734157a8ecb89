// Frame layout with control bars at two frame sizes, and a scroll view's sizes and scrolling.

#include "platform/framework/ControlBars.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Modal.h"
#include "platform/os/StringTable.h"
#include "tests/platform/GuiTestSupport.h"

// Rectangles print as their edges in failures.
inline void PrintTo(const CRect& r, std::ostream* out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// A bar of fixed height that spans the frame, as programs' own bars are.
class HeadingBar : public CControlBar {
public:
    BOOL Create(CWnd* parent, UINT id)
    {
        m_dwStyle = CBRS_ALIGN_TOP;
        return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
    }
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(32767, 20); }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

class PlainView : public CScrollView {
    DECLARE_DYNCREATE(PlainView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CScrollView)

class FrameworkLayoutTest : public kez::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(PlainView);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, 600, 400), nullptr, nullptr, 0, &context));
        view = static_cast<PlainView*>(frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        GuiTest::TearDown();
    }

    // A child's rectangle in the frame's client coordinates.
    CRect placeOf(CWnd* child)
    {
        CRect r;
        child->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }

    CFrameWnd* frame = nullptr;
    PlainView* view = nullptr;
};

TEST_F(FrameworkLayoutTest, BarsTakeTheirEdgesAndTheViewTheRest)
{
    CToolBar toolBar;
    CStatusBar statusBar;
    HeadingBar heading;
    ASSERT_TRUE(toolBar.CreateEx(frame, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT buttons[] = {1, 2, ID_SEPARATOR, 3};
    toolBar.SetButtons(buttons, 4);
    toolBar.SetSizes(CSize(33, 30), CSize(24, 22));
    ASSERT_TRUE(heading.Create(frame, 200));
    ASSERT_TRUE(statusBar.Create(frame));
    const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
    statusBar.SetIndicators(indicators, 2);

    int toolHeight = toolBar.CalcFixedLayout(TRUE, TRUE).cy;
    int statusHeight = statusBar.CalcFixedLayout(TRUE, TRUE).cy;
    EXPECT_EQ(toolHeight, 30 + 2 + 2 + 1);  // the button, the borders and the edge line

    for (SIZE size : {SIZE{600, 400}, SIZE{420, 300}}) {
        frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        frame->RecalcLayout();
        CRect client;
        frame->GetClientRect(&client);
        SCOPED_TRACE(::testing::Message() << "frame " << size.cx << "x" << size.cy);
        // Bars are laid out in z-order, which is creation order: the first is nearest the edge.
        EXPECT_EQ(placeOf(&toolBar), CRect(0, 0, client.right, toolHeight));
        EXPECT_EQ(placeOf(&heading), CRect(0, toolHeight, client.right, toolHeight + 20));
        EXPECT_EQ(placeOf(&statusBar), CRect(0, client.bottom - statusHeight, client.right, client.bottom));
        EXPECT_EQ(placeOf(view), CRect(0, toolHeight + 20, client.right, client.bottom - statusHeight));
    }

    // A hidden bar gives its room back; a destroyed one too, at the next idle layout.
    frame->ShowControlBar(&heading, FALSE, FALSE);
    EXPECT_EQ(placeOf(&toolBar).top, 0);
    EXPECT_EQ(placeOf(view).top, toolHeight);
    toolBar.DestroyWindow();
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(placeOf(view).top, 0);
}

TEST_F(FrameworkLayoutTest, ScrollViewKeepsItsPositionWithinTheArea)
{
    frame->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    view->SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(100, 150), CSize(25, 30));
    CRect client;
    view->GetClientRect(&client);
    ASSERT_LT(client.Width(), 1000);
    ASSERT_LT(client.Height(), 2000);
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);

    struct Step {
        UINT message;
        WORD code;
        CPoint expected;
    };
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, {0, 30}},
        {WM_VSCROLL, SB_PAGEDOWN, {0, 180}},
        {WM_HSCROLL, SB_LINEDOWN, {25, 180}},
        {WM_HSCROLL, SB_PAGEDOWN, {125, 180}},
        {WM_VSCROLL, SB_LINEUP, {125, 150}},
        {WM_VSCROLL, SB_TOP, {125, 0}},
        {WM_VSCROLL, SB_LINEUP, {125, 0}},  // already at the top
        {WM_VSCROLL, SB_BOTTOM, {125, 2000 - client.Height()}},
    };
    for (const Step& s : steps) {
        view->SendMessage(s.message, s.code, 0);
        EXPECT_EQ(view->GetScrollPosition(), s.expected) << "scroll code " << s.code;
    }

    view->ScrollToPosition(CPoint(5000, -5));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(1000 - client.Width(), 0));
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(view->GetScrollPosition().y, 90);  // three lines a notch

    // The defaults: a tenth of the area a page, a tenth of a page a line.
    view->SetScrollSizes(MM_TEXT, CSize(800, 3000));
    int mode = 0;
    SIZE total{}, page{}, line{};
    view->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(mode, MM_TEXT);
    EXPECT_EQ(CSize(page), CSize(80, 300));
    EXPECT_EQ(CSize(line), CSize(8, 30));

    // A view larger than its area shows no bars and goes back to the top left.
    view->SetScrollSizes(MM_TEXT, CSize(50, 50));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
}

// A flyby tool bar shows the prompt of the button under the pointer in the status bar, and the
// idle message again once the pointer has left the bar (no mouse message reaches it then).
TEST_F(FrameworkLayoutTest, FlybyPromptsGoWhenThePointerLeavesTheBar)
{
    constexpr UINT kMenuButton = 367;
    platform::StringTable::add(kMenuButton, "The feature's menu\nMenu");
    platform::StringTable::add(AFX_IDS_IDLEMESSAGE, "Ready");
    CToolBar toolBar;
    CStatusBar statusBar;
    ASSERT_TRUE(toolBar.CreateEx(frame, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY));
    const UINT buttons[] = {kMenuButton};
    toolBar.SetButtons(buttons, 1);
    ASSERT_TRUE(statusBar.Create(frame));
    const UINT indicators[] = {ID_SEPARATOR};
    statusBar.SetIndicators(indicators, 1);
    frame->RecalcLayout();
    RECT button;
    toolBar.GetItemRect(0, &button);
    // The program's loop hands mouse messages to the bars before dispatching them.
    platform::ModalLoops::FilterScope loop(
        [this](MSG& m) { return CWnd::WalkPreTranslateTree(frame->m_hWnd, &m) != FALSE; });

    platform::Robot::moveTo(toolBar.m_hWnd, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    EXPECT_EQ(std::string(statusBar.GetPaneText(0)), "The feature's menu");
    platform::Robot::moveTo(view->m_hWnd, {100, 100});
    platform::Robot::stepClock(1000, 100);
    EXPECT_EQ(std::string(statusBar.GetPaneText(0)), "Ready");

    platform::StringTable::remove(kMenuButton);
    platform::StringTable::remove(AFX_IDS_IDLEMESSAGE);
}

}  // namespace
