// The tool-bar dialog: the room its bars take, showing and hiding them, idle updates of the
// buttons and indicators, prompts and tool tips, and OK and Cancel when modeless.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/resources/Modules.h"
#include "platform/framework/WinApp.h"
#include "reusable/windows/TBDialog.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez {
namespace {

using namespace BRReusable::MFCHelpers;
using platform::Robot;

// Before each test the fixture creates a modeless dialog from the test resource pack, shows it and
// pumps its messages. The tests then drive it through window messages, simulated clicks and a
// stepped clock, and read results back from real window rectangles, button states and pane text.
// Public fields of the dialog feed its update handler, so a changed field reaches the tool bar
// only once the idle timer has run.
constexpr UINT kDialog = 300;
constexpr int kEdit = 1000;
constexpr UINT kPrint = 100;
// Left out of the message map below on purpose of the idle test, which expects a button without a
// handler to be disabled.
constexpr UINT kBack = 101;

class CalculatorDialog : public TBDialog {
public:
    CalculatorDialog() : TBDialog(kDialog, nullptr) {}
    // Keeps the result of createBars, since OnInitDialog returns TRUE either way; SetUp asserts
    // it.
    bool barsMade = false;
    bool printEnabled = true;
    int printCheck = 0;
    int printed = 0;

protected:
    BOOL OnInitDialog() override
    {
        TBDialog::OnInitDialog();
        barsMade = createBars(true, true, nullptr, 0, 9, TBSTYLE_FLAT);
        return TRUE;
    }
    void onPrint() { ++printed; }
    void onUpdatePrint(CCmdUI* ui)
    {
        ui->Enable(printEnabled);
        // 0 is unchecked, 1 checked and 2 indeterminate, as the idle test's cases show.
        ui->SetCheck(printCheck);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CalculatorDialog, TBDialog)
    ON_COMMAND(kPrint, onPrint)
    ON_UPDATE_COMMAND_UI(kPrint, onUpdatePrint)
END_MESSAGE_MAP()

RECT childRect(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // GetWindowRect answers in screen coordinates. A null source window means the screen, and the
    // count of 2 converts both corners of the rectangle.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int clientHeight(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    // A client rectangle starts at 0, so its bottom is already the height.
    return r.bottom;
}

int windowHeight(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

class TBDialogTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_TEST_DIALOGS));
        // OnInitDialog runs inside Create, so barsMade is settled by the next line. The resource
        // pack has to be set before this.
        ASSERT_TRUE(dialog_.Create(kDialog));
        ASSERT_TRUE(dialog_.barsMade);
        // A copy of the handle, because m_hWnd becomes null when the window is destroyed and the
        // OK test still needs the old value for IsWindow.
        hwnd_ = dialog_.m_hWnd;
        dialog_.ShowWindow(SW_SHOW);
        Robot::pump();
    }
    void TearDown() override
    {
        // The OK test has already destroyed the window by the time it gets here.
        if (dialog_.m_hWnd)
            dialog_.DestroyWindow();
        test::GuiTest::TearDown();
    }
    std::string prompt() { return dialog_.statusBar().GetPaneText(0).GetString(); }
    int barHeight(CWnd& bar)
    {
        RECT r{};
        bar.GetWindowRect(&r);
        return r.bottom - r.top;
    }

    CalculatorDialog dialog_;
    HWND hwnd_ = nullptr;
};

TEST_F(TBDialogTest, TheBarsAddToTheDesignedAreaAndHidingOneGivesItsRoomBack)
{
    // The same template without bars gives the designed measurements to compare with.
    CDialog plain(kDialog);
    ASSERT_TRUE(plain.Create(kDialog));
    const int designedHeight = clientHeight(plain.m_hWnd);
    const RECT designedEdit = childRect(plain.m_hWnd, kEdit);
    plain.DestroyWindow();

    const int toolBar = barHeight(dialog_.toolBar());
    const int statusBar = barHeight(dialog_.statusBar());
    ASSERT_GT(toolBar, 0);
    ASSERT_GT(statusBar, 0);
    EXPECT_EQ(clientHeight(hwnd_), designedHeight + toolBar + statusBar);
    // Only the tool bar moves the controls down; the status bar adds its room below them.
    EXPECT_EQ(childRect(hwnd_, kEdit).top, designedEdit.top + toolBar);
    EXPECT_EQ(dialog_.toolBar().GetCount(), 3);
    std::filesystem::create_directories(KEZ_SCREENSHOTS);
    EXPECT_TRUE(Robot::screenshot(hwnd_, std::string(KEZ_SCREENSHOTS) + "/tool-bar-dialog.png"));

    // Each command toggles one bar, and the expected values are relative to the start, not to the
    // step before. With bars of 30 and 20 pixels the height changes read -30, -50, -20 and 0, so
    // the order of the steps matters.
    struct Step {
        UINT command;
        int height;  // the window's height change
        int editTop;
    };
    const int window = windowHeight(hwnd_);
    const Step steps[] = {
        {AFX_IDW_TOOLBAR, -toolBar, designedEdit.top},
        {AFX_IDW_STATUS_BAR, -toolBar - statusBar, designedEdit.top},
        {AFX_IDW_TOOLBAR, -statusBar, designedEdit.top + toolBar},
        {AFX_IDW_STATUS_BAR, 0, designedEdit.top + toolBar},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        SendMessageA(hwnd_, WM_COMMAND, step.command, 0);
        Robot::pump();
        EXPECT_EQ(windowHeight(hwnd_), window + step.height);
        EXPECT_EQ(childRect(hwnd_, kEdit).top, step.editTop);
    }
    // The bars stay at the edges of the client area.
    RECT status{};
    dialog_.statusBar().GetWindowRect(&status);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&status), 2);
    EXPECT_EQ(status.bottom, clientHeight(hwnd_));
}

TEST_F(TBDialogTest, IdleUpdatesSetTheButtonsFromTheHandlers)
{
    auto state = [&](UINT command) {
        return static_cast<BYTE>(SendMessageA(dialog_.toolBar().m_hWnd, TB_GETSTATE, command, 0));
    };
    struct Case {
        bool enabled;
        int check;
        BYTE printState;  // TBSTATE_ENABLED, TBSTATE_CHECKED, TBSTATE_INDETERMINATE
    };
    // The last case repeats the first, to show that the checked and indeterminate states are taken
    // back.
    const Case cases[] = {
        {true, 0, TBSTATE_ENABLED},
        {true, 1, TBSTATE_ENABLED | TBSTATE_CHECKED},
        {false, 2, TBSTATE_INDETERMINATE},
        {true, 0, TBSTATE_ENABLED},
    };
    for (const Case& c : cases) {
        dialog_.printEnabled = c.enabled;
        dialog_.printCheck = c.check;
        // Moving the clock on by one timer period triggers the update that calls onUpdatePrint.
        Robot::stepClock(TBDialog::kIdleTimerMs);
        EXPECT_EQ(state(kPrint) & (TBSTATE_ENABLED | TBSTATE_CHECKED | TBSTATE_INDETERMINATE),
                  c.printState)
            << c.enabled << " " << c.check;
        // Nobody handles the second button.
        EXPECT_FALSE(state(kBack) & TBSTATE_ENABLED);
    }
    // Relies on the last case having left the button enabled.
    EXPECT_TRUE(Robot::clickToolBarButton(hwnd_, AFX_IDW_TOOLBAR, kPrint));
    EXPECT_EQ(dialog_.printed, 1);

    // The key indicators show while their key is on.
    const int caps = dialog_.statusBar().CommandToIndex(ID_INDICATOR_CAPS);
    ASSERT_GE(caps, 0);
    EXPECT_TRUE(dialog_.statusBar().GetPaneStyle(caps) & SBPS_DISABLED);
}

TEST_F(TBDialogTest, PromptsAndToolTipsShowInTheStatusBar)
{
    EXPECT_EQ(prompt(), "Ready");
    // The message returns the id of the previous prompt: 0 here, then kPrint on the next call.
    EXPECT_EQ(SendMessageA(hwnd_, WM_SETMESSAGESTRING, kPrint, 0), 0);
    EXPECT_EQ(prompt(), "Print the page");
    EXPECT_EQ(SendMessageA(hwnd_, WM_SETMESSAGESTRING, 0, 0), static_cast<LRESULT>(kPrint));
    EXPECT_EQ(prompt(), "");
    SendMessageA(hwnd_, WM_SETMESSAGESTRING, 4321, 0);  // no such string: the text stays
    EXPECT_EQ(prompt(), "");
    // A closed menu puts the idle message back.
    SendMessageA(hwnd_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // Flags of 0xFFFF with a null menu handle are how Windows reports a closed menu.
    EXPECT_EQ(prompt(), "Ready");

    NMTTDISPINFOA tip{};
    tip.hdr.hwndFrom = dialog_.toolBar().m_hWnd;
    tip.hdr.idFrom = kBack;
    tip.hdr.code = TTN_NEEDTEXTA;
    // One tip request has two effects: the short text goes into the structure, the longer one into
    // the status bar.
    SendMessageA(hwnd_, WM_NOTIFY, kBack, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(tip.lpszText, "Back");
    EXPECT_EQ(prompt(), "Go back to the previous page");
    SendMessageA(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(prompt(), "Ready");
}

TEST_F(TBDialogTest, ModelessOkAndCancelDestroyTheWindowButNotTheObject)
{
    Robot::typeInto(hwnd_, kEdit, "12");
    Robot::click(hwnd_, IDOK);
    EXPECT_EQ(dialog_.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hwnd_));

    CalculatorDialog second;
    ASSERT_TRUE(second.Create(kDialog));
    HWND window = second.m_hWnd;
    EXPECT_FALSE(second.isModal());
    SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(window));

    CalculatorDialog modal;
    // Registered first, because DoModal does not return until something closes the dialog.
    Robot::onModal([](HWND shown) { Robot::click(shown, IDOK); });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(modal.isModal());
}

TEST_F(TBDialogTest, ButtonTextsAreSetOnceAndShownOrHidden)
{
    TBDlgToolBar& bar = dialog_.toolBar();
    auto buttonSize = [&] {
        // The size comes packed in one value, width in the low word and height in the high word.
        const auto size = static_cast<DWORD>(SendMessageA(bar.m_hWnd, TB_GETBUTTONSIZE, 0, 0));
        return CSize(LOWORD(size), HIWORD(size));
    };
    // Measured before any text is set, as the reference for the size without texts.
    const CSize plain = buttonSize();
    const TBDlgToolBar::ButtonText texts[] = {{kPrint, "Print"}, {kBack, "Back"}};
    bar.setButtonTexts(texts, 2, true);
    EXPECT_EQ(bar.sizeWithoutTexts(), plain);
    EXPECT_EQ(bar.GetButtonText(bar.CommandToIndex(kPrint)), CString("Print"));
    EXPECT_NE(bar.sizeWithTexts(), plain);
    EXPECT_EQ(buttonSize(), bar.sizeWithTexts());
    bar.showButtonTexts(false);
    EXPECT_EQ(buttonSize(), plain);

    const TBDlgToolBar::ButtonText other[] = {{kPrint, "Another"}};
    // A second call does not replace the texts, so the button keeps "Print".
    bar.setButtonTexts(other, 1, true);
    EXPECT_EQ(bar.GetButtonText(bar.CommandToIndex(kPrint)), CString("Print"));
}

}  // namespace
}  // namespace kez
