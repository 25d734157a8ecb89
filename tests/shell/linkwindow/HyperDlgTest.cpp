// The followed-links window: what it lists, what it asks its owner for, and the setting its
// check box keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shell/linkwindow/HyperDlg.h"
#include "settings/ProfileFunctions.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

// Runs a real link window against a plain owner window and checks both what the window shows and
// which commands reach the owner. Simulated clicks and direct messages drive the window, ownerProc
// records each command id in g_posted, and posted() hands over that record and empties it, so an
// expectation sees just the commands since the last call. The settings file, the resource module
// and the owner must be in place before open() builds the window.
std::vector<UINT> g_posted;

// A window procedure has no fixture pointer, which is why the record sits at namespace scope. The
// low word of wParam is the command id; the notification code in the high word is dropped.
LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_posted.push_back(LOWORD(wParam));
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class HyperDlgTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The record outlives a single test, so leftovers from the one before are dropped here.
        g_posted.clear();
        platform::MessageBoxes::clearLog();
        setProfileFile(dir_.file("kez.ini"));
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        AfxSetResourceHandle(library_);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ownerProc;
        wc.lpszClassName = "KezLinkOwner";
        registerClass(wc);
        HWND hwnd = CreateWindowExA(0, "KezLinkOwner", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    600, 400, nullptr, nullptr, nullptr, nullptr);
        owner_.Attach(hwnd);
    }
    // The window goes first, while its owner and the resource module still exist. The resource
    // handle is reset before the library is freed, so that no lookup can land in an unloaded
    // module.
    void TearDown() override
    {
        window_.reset();
        owner_.Detach();
        AfxSetResourceHandle(nullptr);
        FreeLibrary(library_);
        clearProfileFile();
        GuiTest::TearDown();
    }

    HyperDlg& open()
    {
        window_ = std::make_unique<HyperDlg>(&owner_);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(window_->open());
        return *window_;
    }
    // What the window asked its owner for since the last call.
    std::vector<UINT> posted()
    {
        // Commands may still be waiting in the queue; pumping delivers them to ownerProc before
        // the record is taken.
        platform::Robot::pump();
        return std::exchange(g_posted, {});
    }
    bool goToEnabled() { return IsWindowEnabled(GetDlgItem(window_->m_hWnd, HyperDlg::kGoTo)); }

    test::TempDir dir_;
    HMODULE library_ = nullptr;
    CWnd owner_;
    std::unique_ptr<HyperDlg> window_;
};

// With two entries, removing index 1, the selected one, disables the button but asks for nothing;
// removing index 0 then empties the list and brings the close command.
TEST_F(HyperDlgTest, TheListAndTheSelectionAnswerTheFeature)
{
    HyperDlg& links = open();
    links.addLink("Brakes:  Pads");
    links.addLink("Engine:  Timing");
    EXPECT_EQ(links.selectedIndex(), -1);
    EXPECT_FALSE(goToEnabled());

    ASSERT_TRUE(platform::Robot::chooseListItem(links.m_hWnd, HyperDlg::kList, 1));
    EXPECT_EQ(links.selectedIndex(), 1);
    EXPECT_TRUE(goToEnabled());
    ASSERT_TRUE(platform::Robot::click(links.m_hWnd, HyperDlg::kGoTo));
    EXPECT_EQ(posted(), std::vector<UINT>{HyperDlg::kGoToSelectedCommand});

    // Removing entries: the window asks to be closed when the last one goes.
    links.removeLink(1);
    EXPECT_FALSE(goToEnabled());
    EXPECT_TRUE(posted().empty());
    links.removeLink(0);
    EXPECT_EQ(posted(), std::vector<UINT>{HyperDlg::kCloseCommand});

    // The window is still usable after asking to close, since ownerProc only records the request.
    links.addLink("Body:  Doors");
    links.clearList();
    EXPECT_EQ(SendDlgItemMessageA(links.m_hWnd, HyperDlg::kList, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(HyperDlgTest, EachButtonPostsItsCommandToTheOwner)
{
    // The two ids are kept apart because the first button's command has a different name from its
    // control, while the other two use one constant for both.
    struct Case {
        UINT control;
        UINT command;
    };
    HyperDlg& links = open();
    links.addLink("Brakes");
    for (Case c : {Case{HyperDlg::kBackToStart, HyperDlg::kRestoreFirstCommand},
                   Case{HyperDlg::kClearCommand, HyperDlg::kClearCommand},
                   Case{HyperDlg::kCloseCommand, HyperDlg::kCloseCommand}}) {
        ASSERT_TRUE(platform::Robot::click(links.m_hWnd, static_cast<int>(c.control)));
        EXPECT_EQ(posted(), std::vector<UINT>{c.command}) << c.control;
    }
    // A double click on an entry goes to it; Escape (the dialog's cancel) and the close box
    // close through the owner as well.
    ASSERT_TRUE(platform::Robot::chooseListItem(links.m_hWnd, HyperDlg::kList, 0));
    ASSERT_TRUE(platform::Robot::doubleClick(links.m_hWnd, HyperDlg::kList));
    EXPECT_EQ(posted(), std::vector<UINT>{HyperDlg::kGoToSelectedCommand});
    // Both messages are sent before the record is read, so two close commands are expected, one
    // for each.
    links.SendMessage(WM_COMMAND, IDCANCEL);
    links.SendMessage(WM_CLOSE);
    EXPECT_EQ(posted(), (std::vector<UINT>{HyperDlg::kCloseCommand, HyperDlg::kCloseCommand}));
    EXPECT_TRUE(IsWindow(links.m_hWnd));  // the feature destroys it
}

TEST_F(HyperDlgTest, TheCheckBoxKeepsTheAutomaticOpening)
{
    HyperDlg& links = open();
    EXPECT_EQ(IsDlgButtonChecked(links.m_hWnd, HyperDlg::kAutoShow), BST_CHECKED);  // default 1

    ASSERT_TRUE(platform::Robot::setCheck(links.m_hWnd, HyperDlg::kAutoShow, false));
    // The fallback of 1 is the opposite of the expected value, so a setting that was never written
    // fails here. The read after ticking uses 0 for the same reason.
    EXPECT_EQ(getProfileInt("Hyperlinks", "AutoShowWindow", 1), 0);
    // Fatal on a wrong count, as the next lines index the first log entry.
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, HyperDlg::kAutoShowOffHelpId);
    EXPECT_NE(platform::MessageBoxes::log()[0].type & MB_ICONINFORMATION, 0u);
    EXPECT_NE(platform::MessageBoxes::log()[0].text.find("no longer open"), std::string::npos);

    ASSERT_TRUE(platform::Robot::setCheck(links.m_hWnd, HyperDlg::kAutoShow, true));
    EXPECT_EQ(getProfileInt("Hyperlinks", "AutoShowWindow", 0), 1);
    EXPECT_EQ(platform::MessageBoxes::log().size(), 1u);  // ticking says nothing

    // A window opened later starts from the stored setting.
    writeProfileInt("Hyperlinks", "AutoShowWindow", 0);
    // Destroys the first window before the second is built; open() alone would construct the new
    // one while the old still existed. The old box was ticked, so the cleared box must come from
    // the file.
    window_.reset();
    EXPECT_EQ(IsDlgButtonChecked(open().m_hWnd, HyperDlg::kAutoShow), BST_UNCHECKED);
}

}  // namespace
}  // namespace kez
