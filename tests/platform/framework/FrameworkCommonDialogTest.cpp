// The framework's common dialogs: a font dialog class of a program's own whose message map
// handles the face list and the Help button around the dialog's own handling, and the file
// dialog's filter and answers, also as the document commands' prompt.

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/framework/CommonDialogs.h"
#include "platform/framework/Document.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tests/platform/controls/ControlTestSupport.h"
#include "tests/support/TempDir.h"

using namespace kez::test;
using platform::Robot;

namespace {

// A font dialog that limits the sizes, asks for help through its own Help button and starts
// each new face in its regular style.
class SizeLimitedFontDialog : public CFontDialog {
public:
    // CF_LIMITSIZE is what makes the dialog read nSizeMin and nSizeMax, and CF_SHOWHELP gives it
    // the Help button that the message map handles.
    explicit SizeLimitedFontDialog(LOGFONTA* font)
        : CFontDialog(font, CF_SCREENFONTS | CF_ANSIONLY | CF_LIMITSIZE | CF_SHOWHELP)
    {
        // Both limits are in points and inclusive, so of the sizes the test types, 8 is accepted
        // and 30 is refused.
        m_cf.nSizeMin = 2;
        m_cf.nSizeMax = 24;
    }
    int helpRequests = 0;
    bool initialisedAfterTheDialog = false;

protected:
    BOOL OnInitDialog() override
    {
        // The face list has entries only once the dialog has filled it, so a count above zero
        // shows that its own initialisation ran before this handler.
        initialisedAfterTheDialog = GetDlgItem(cmb1)->SendMessage(CB_GETCOUNT) > 0;
        return CFontDialog::OnInitDialog();
    }
    void OnHelp() { ++helpRequests; }
    void OnFaceChange()
    {
        // The dialog's own handling of the new face has to come first, so that the style chosen
        // below is picked from the list as that handling leaves it.
        Default();
        CWnd* styles = GetDlgItem(cmb2);
        if (styles->SendMessage(CB_GETCURSEL) != 0) {
            styles->SendMessage(CB_SETCURSEL, 0);
            // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by
            // hand; without it the dialog would not hear of the new style.
            SendMessage(WM_COMMAND, MAKEWPARAM(cmb2, CBN_SELCHANGE), reinterpret_cast<LPARAM>(styles->m_hWnd));
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SizeLimitedFontDialog, CFontDialog)
    ON_BN_CLICKED(pshHelp, OnHelp)
    ON_CBN_SELCHANGE(cmb1, OnFaceChange)
END_MESSAGE_MAP()

class FrameworkCommonDialogTest : public GuiTest {
protected:
    void TearDown() override
    {
        // The handlers capture locals of a test by reference, so none may stay installed after a
        // test that stopped early.
        platform::ModalLoops::setHandler({});
        GuiTest::TearDown();
    }
    CWinApp app{"CommonDialogTest"};
};

TEST_F(FrameworkCommonDialogTest, AFontDialogClassHandlesItsControlsAroundTheDialogsOwnHandling)
{
    LOGFONTA font{};
    font.lfHeight = -13;
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    std::strcpy(font.lfFaceName, "Times New Roman");
    SizeLimitedFontDialog dialog(&font);
    platform::ModalLoops::setHandler([&](HWND window) {
        // Uninstalls itself first, so a further modal loop started by the steps below does not run
        // them again.
        platform::ModalLoops::setHandler({});
        EXPECT_EQ(CWnd::FromHandlePermanent(window), &dialog);
        EXPECT_EQ(platform::windowText(GetDlgItem(window, cmb2)), "Bold Italic");
        Robot::click(window, pshHelp);
        // A start index of -1 searches the list from its top.
        auto arial = SendDlgItemMessageA(window, cmb1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>("Arial"));
        Robot::chooseComboItem(window, cmb1, static_cast<int>(arial));
        // Index 0 of the style list, selected by OnFaceChange in place of Bold Italic.
        EXPECT_EQ(platform::windowText(GetDlgItem(window, cmb2)), "Regular");
        LOGFONTA now{};
        dialog.GetCurrentFont(&now);
        EXPECT_STREQ(now.lfFaceName, "Arial");
        Robot::typeInto(window, cmb3, "30");  // beyond the limit: the dialog refuses it
        Robot::click(window, IDOK);
        EXPECT_TRUE(::IsWindow(window));
        Robot::typeInto(window, cmb3, "8");
        Robot::click(window, IDOK);
    });
    // Queued before DoModal because the handler runs inside that call and cannot return while a
    // message box waits for an answer.
    platform::MessageBoxes::script({IDOK});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.initialisedAfterTheDialog);
    EXPECT_EQ(dialog.helpRequests, 1);
    EXPECT_EQ(dialog.GetFaceName(), "Arial");
    EXPECT_EQ(dialog.GetStyleName(), "Regular");
    // Sizes are told in tenths of a point: the typed 8 comes back as 80.
    EXPECT_EQ(dialog.GetSize(), 80);
    EXPECT_FALSE(dialog.IsBold());
    EXPECT_FALSE(dialog.IsItalic());
    EXPECT_STREQ(font.lfFaceName, "Arial");  // the caller's font gets the choice
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    platform::MessageBoxes::clearScript();

    // An empty answer stands for cancelling, which must leave the font from the first run as it
    // was.
    Robot::answerFontDialog("", "");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(font.lfFaceName, "Arial");
}

TEST_F(FrameworkCommonDialogTest, TheFileDialogTakesAFilterOfBarsAndTellsThePartsOfTheChosenPath)
{
    TempDir dir;
    dir.write("jobs/main.adb", "x");
    // Drive K is the temporary directory, so the file written above is K:\jobs\main.adb to the
    // dialog.
    platform::Drives::define({'K', dir.path(), DRIVE_FIXED, "KEZDATA", 7});

    // The filter is pairs of text and pattern divided by bars and closed by a double bar; the two
    // pairs here give the two entries counted in cmb1.
    CFileDialog open(TRUE, "*.adb", "K:\\jobs\\main.adb", OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                     "Data bases (*.adb)|*.adb|All files (*.*)|*.*||");
    platform::ModalLoops::setHandler([&](HWND window) {
        platform::ModalLoops::setHandler({});
        EXPECT_EQ(SendDlgItemMessageA(window, cmb1, CB_GETCOUNT, 0, 0), 2);
        // A bare name takes its directory from the initial path and gets the extension: "copy"
        // becomes K:\jobs\copy.adb, accepted although only main.adb was written.
        Robot::typeInto(window, edt1, "copy");
        Robot::click(window, IDOK);
    });
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "K:\\jobs\\copy.adb");
    EXPECT_EQ(open.GetFileName(), "copy.adb");
    EXPECT_EQ(open.GetFileExt(), "adb");
    EXPECT_EQ(open.GetFileTitle(), "copy");
    EXPECT_FALSE(open.GetReadOnlyPref());

    // The document commands ask through the file dialog unless a program installs a prompt.
    Robot::answerFileDialog("K:\\jobs\\main.adb");
    EXPECT_EQ(fw::promptForFileName(nullptr, TRUE), "K:\\jobs\\main.adb");
    Robot::answerFileDialog("");
    // A cancelled prompt is told by an empty name.
    EXPECT_EQ(fw::promptForFileName(nullptr, FALSE), "");
    // The drive table is reached through static calls and does not end with the test, while the
    // directory behind K does.
    platform::Drives::remove('K');
}

}  // namespace
