// Tool tips of a window's children: the text asked for through the window's map under the id of
// the child that holds the pointer, a tip only where a text came back, the tip following the
// pointer from child to child and going when it leaves, none once turned off; a frame answers
// from the id's string, and its control bars keep their own tips.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/ControlBars.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Frame.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Modal.h"
#include "platform/os/StringTable.h"
#include "tests/platform/GuiTestSupport.h"

using namespace kez::test;

namespace {

constexpr UINT kOpen = 10;
constexpr UINT kSave = 11;
constexpr UINT kPanel = 12;
constexpr UINT kPanelField = 13;

class TipHost : public CWnd {
public:
    std::vector<UINT> asked;

    BOOL OnNeedText(UINT id, NMHDR* header, LRESULT* result)
    {
        asked.push_back(id);
        const char* text = id == kOpen ? "Opens a file" : id == kPanel ? "The vehicle" : nullptr;
        if (!text)
            return FALSE;
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        std::strcpy(info->szText, text);
        info->lpszText = info->szText;
        *result = 0;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TipHost, CWnd)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

// The text of the tip showing now; empty when none shows.
std::string visibleTip()
{
    for (HWND top : platform::topLevelWindows()) {
        char name[64] = {};
        ::GetClassNameA(top, name, sizeof name);
        if (std::strcmp(name, TOOLTIPS_CLASSA) != 0 || !::IsWindowVisible(top))
            continue;
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        if (!::SendMessageA(top, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&tool)))
            return "?";
        char text[256] = {};
        tool.lpszText = text;
        ::SendMessageA(top, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
    return {};
}

class FrameworkToolTipTest : public GuiTest {
protected:
    // The program's loop hands mouse messages to PreTranslateMessage before dispatching.
    void SetUp() override
    {
        GuiTest::SetUp();
        loop = std::make_unique<platform::ModalLoops::FilterScope>(
            [this](MSG& m) { return app.PreTranslateMessage(&m) != FALSE; });
    }
    void TearDown() override
    {
        loop.reset();
        app.m_pMainWnd = nullptr;
        GuiTest::TearDown();
    }
    // Rests the pointer on the middle of a window for as long as a tip takes to show.
    static void restOn(HWND over)
    {
        RECT r{};
        ::GetClientRect(over, &r);
        platform::Robot::moveTo(over, {r.right / 2, r.bottom / 2});
        platform::Robot::stepClock(1000, 100);
    }

    CWinApp app{"ToolTipTest"};
    std::unique_ptr<platform::ModalLoops::FilterScope> loop;
};

class ChildTipTest : public FrameworkToolTipTest {
protected:
    void SetUp() override
    {
        FrameworkToolTipTest::SetUp();
        ASSERT_TRUE(host.CreateEx(0, kTestClass, "Tips", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(100, 100, 500, 400), nullptr, 0));
        ASSERT_TRUE(open.Create("Open", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40), &host, kOpen));
        ASSERT_TRUE(save.Create("Save", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 60, 110, 90), &host, kSave));
        ASSERT_TRUE(label.Create("Label", WS_VISIBLE, CRect(10, 110, 110, 130), &host));
        ASSERT_TRUE(panel.CreateEx(0, kTestClass, "", WS_CHILD | WS_VISIBLE, CRect(150, 10, 350, 110),
                                   &host, kPanel));
        ASSERT_TRUE(field.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 40), &panel, kPanelField));
        app.m_pMainWnd = &host;
        ::SetActiveWindow(host.m_hWnd);
        host.EnableToolTips();
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;  // else its end would end the thread's loop
        if (::IsWindow(host.m_hWnd))
            host.DestroyWindow();
        FrameworkToolTipTest::TearDown();
    }
    // Moves the pointer off every child first, so that each rest starts afresh.
    void restAfresh(HWND over)
    {
        platform::Robot::moveTo(host.m_hWnd, {380, 250});
        platform::Robot::stepClock(3000, 100);
        host.asked.clear();
        restOn(over);
    }

    TipHost host;
    CButton open;
    CButton save;
    CStatic label;
    CWnd panel;
    CEdit field;
};

TEST_F(ChildTipTest, ChildrenAskTheirWindowUnderTheirOwnId)
{
    struct Case {
        const char* name;
        HWND over;
        std::vector<UINT> asked;
        std::string tip;
    };
    const Case cases[] = {
        {"answered button", open.m_hWnd, {kOpen}, "Opens a file"},
        {"declined button", save.m_hWnd, {kSave}, ""},
        {"label without an id", label.m_hWnd, {}, ""},
        {"field inside a panel: the panel's id", field.m_hWnd, {kPanel}, "The vehicle"},
        {"the window itself", host.m_hWnd, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restAfresh(c.over);
        EXPECT_EQ(host.asked, c.asked);
        EXPECT_EQ(visibleTip(), c.tip);
    }
}

TEST_F(ChildTipTest, TheTipFollowsThePointerAndGoesWhenItLeaves)
{
    restAfresh(open.m_hWnd);
    EXPECT_EQ(visibleTip(), "Opens a file");
    // Within the panel, from its own area onto its field, the tip stays the panel's.
    platform::Robot::moveTo(panel.m_hWnd, {180, 80});
    platform::Robot::stepClock(1000, 100);
    EXPECT_EQ(visibleTip(), "The vehicle");
    restOn(field.m_hWnd);
    EXPECT_EQ(visibleTip(), "The vehicle");
    platform::Robot::moveTo(host.m_hWnd, {380, 250});
    platform::Robot::stepClock(300, 100);
    EXPECT_EQ(visibleTip(), "");
    // A press takes the tip down.
    restOn(open.m_hWnd);
    EXPECT_EQ(visibleTip(), "Opens a file");
    platform::Robot::clickAt(open.m_hWnd, {50, 15});
    EXPECT_EQ(visibleTip(), "");
}

TEST_F(ChildTipTest, TurnedOffOrGoneNoTipShows)
{
    restAfresh(open.m_hWnd);
    ASSERT_EQ(visibleTip(), "Opens a file");
    host.EnableToolTips(FALSE);
    EXPECT_EQ(visibleTip(), "");
    restAfresh(open.m_hWnd);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(visibleTip(), "");

    // The tip control goes with its window.
    host.EnableToolTips();
    restAfresh(open.m_hWnd);
    ASSERT_EQ(visibleTip(), "Opens a file");
    app.m_pMainWnd = nullptr;
    host.DestroyWindow();
    for (HWND top : platform::topLevelWindows()) {
        char name[64] = {};
        ::GetClassNameA(top, name, sizeof name);
        EXPECT_STRNE(name, TOOLTIPS_CLASSA);
    }
}

TEST_F(FrameworkToolTipTest, AFrameAnswersFromTheStringOfTheIdAndItsBarsKeepTheirOwnTips)
{
    constexpr UINT kMileage = 400;
    platform::StringTable::add(kMileage, "Enter the mileage\nMileage");
    platform::StringTable::add(AFX_IDW_TOOLBAR, "Show or hide the tool bar\nTool bar");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    CButton mileage;
    ASSERT_TRUE(mileage.Create("Mileage", WS_VISIBLE, CRect(20, 100, 120, 130), frame, kMileage));
    frame->RecalcLayout();
    app.m_pMainWnd = frame;
    ::SetActiveWindow(frame->m_hWnd);
    frame->EnableToolTips();

    platform::Robot::moveTo(frame->m_hWnd, {500, 300});
    restOn(mileage.m_hWnd);
    EXPECT_EQ(visibleTip(), "Mileage");
    // The empty bar has no button under the pointer: no tip of its own, and none from the frame.
    platform::Robot::moveTo(bar.m_hWnd, {300, 5});
    platform::Robot::stepClock(1000, 100);
    EXPECT_EQ(visibleTip(), "");

    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    platform::StringTable::remove(kMileage);
    platform::StringTable::remove(AFX_IDW_TOOLBAR);
}

}  // namespace
