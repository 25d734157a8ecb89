// The utility's and the options program's windows driven by the robot on the sample
// installation: the lock dialog with the sample's BAY2 lock, the merge dialog's default button
// and setting, the usage-logging dialog's ranges and opening, and Knobset2's form. Each window
// is photographed into the build's screenshots folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/resources/Modules.h"
#include "tests/utility/UtilityFixture.h"
#include "tools/sample/SampleInstallation.h"
#include "utility/BrutilResources.h"
#include "utility/EstimateLockDlg.h"
#include "utility/KnobsetForm.h"
#include "utility/MergeEstDlg.h"
#include "utility/UsageLogDlg.h"

namespace kez::test {
namespace {

using platform::Robot;

// Each test opens a dialog through run(), lets a robot script act inside its modal loop, and
// checks the results after DoModal has returned. Strings and numbers read from controls are copied
// into locals of the test, because the window is gone by the time they are compared. Messages
// raised meanwhile gather in the fixture, and a bare messages() call drops those of an earlier
// step. Files, profile settings and locks are then read back from the folders the fixture
// provides.
class BrutilDialogs : public UtilityFixture {
public:
    void SetUp() override
    {
        UtilityFixture::SetUp();
        // The windows take their resources from the current program pack, so it has to be set
        // before a dialog is built; the Knobset2 test replaces it with its own pack.
        platform::ResourceModules::setProgramPack(KEZ_BRUTIL_PACK);
        std::filesystem::create_directories(KEZ_SCREENSHOTS);
    }
    void TearDown() override
    {
        // The hook and the presenter may hold references to locals of the finished test, so both
        // are taken off before the next test can raise a window.
        Robot::onModal({});
        platform::MessageBoxes::setPresenter({});
        UtilityFixture::TearDown();
    }
    void shot(HWND window, const std::string& name)
    {
        EXPECT_TRUE(Robot::screenshot(window, std::string(KEZ_SCREENSHOTS) + "/" + name));
    }
    // Runs a modal dialog; `act` drives it once it shows (the boxes it raises are answered from
    // the script).
    void run(CDialog& dialog, std::function<void(HWND)> act)
    {
        // The hook takes itself off before act runs, so another modal window opened by act does
        // not start act a second time.
        Robot::onModal([act](HWND window) {
            Robot::onModal({});
            act(window);
        });
        // Blocks until the dialog ends, so act has to close it with a key or a click. Until then
        // the locals that act captured by reference stay alive.
        dialog.DoModal();
    }
    std::string itemText(CListCtrl& list, int row, int column)
    {
        return std::string(list.GetItemText(row, column));
    }
};

// Two rounds on the same lock file: Enter alone closes the dialog and leaves the file, while
// Select All followed by OK deletes it. The file is checked after each round, so the second result
// cannot come from the first.
TEST_F(BrutilDialogs, LockDialogListsTheSampleLockAndEnterRemovesNothing)
{
    sample::writeSampleInstallation(file("sample"));
    std::string lock = file("sample/estimate/00000002.LOC");
    CEstimateLockDlg dialog(file("sample/estimate"), nullptr);
    std::string machine, number;
    run(dialog, [&](HWND window) {
        machine = itemText(dialog.list(), 0, 3);
        number = itemText(dialog.list(), 0, 2);
        shot(window, "brutil-estimate-locks.png");
        Robot::key(VK_RETURN);
    });
    EXPECT_EQ(machine, "BAY2");
    EXPECT_FALSE(number.empty());
    EXPECT_TRUE(std::filesystem::exists(lock));

    // The sample's lock was written just now by another computer: it goes without a question.
    messages();
    CEstimateLockDlg again(file("sample/estimate"), nullptr);
    run(again, [&](HWND window) {
        Robot::click(window, IDC_SELECT_ALL);
        Robot::click(window, IDOK);
    });
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_TRUE(messages().empty());
}

TEST_F(BrutilDialogs, MergeDialogWritesTheTargetWhateverTheMergeDid)
{
    addEstimate("source", "00000000.KEZ", "Brakes", "bytes");
    std::filesystem::create_directories(file("target"));
    std::filesystem::create_directories(file("empty"));
    CMergeEstDlg cancelled(file("source"), nullptr);
    run(cancelled, [&](HWND window) {
        shot(window, "brutil-merge-estimates.png");
        Robot::key(VK_RETURN);  // Cancel is the default button
    });
    EXPECT_FALSE(exists("target/DIR.KEZ"));
    // Getting the default "none" back means the key was not written at all by the cancelled
    // dialog.
    EXPECT_EQ(getProfileString("Directories", "Estimate", "none"), "none");

    struct Case {
        const char* what;
        std::string source;
        std::string target;
        bool saveToTarget;
        const char* message;  // a part of the message shown, "" for none
        std::string setting;  // "Directories"/"Estimate" afterwards
    };
    // The cases share one target folder and run in this order. The first merge puts the single
    // source estimate there as 00000000.KEZ; the last, with the check box cleared, adds it again
    // as 00000001.KEZ, which the checks after the loop rely on.
    const Case cases[] = {
        {"a whole merge", file("source"), file("target"), true, "", file("target")},
        {"a target that does not exist", file("source"), file("nowhere"), true,
         "could not be merged", file("nowhere")},
        {"a source without estimates and an empty target", file("empty"), "", true,
         "does not contain any estimates", ""},
        {"the check box cleared", file("source"), file("target"), false, "", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A known value before each case tells a setting left alone ("before") from one
        // overwritten with an empty target ("").
        writeProfileString("Directories", "Estimate", "before");
        messages();
        CMergeEstDlg merge(c.source, nullptr);
        run(merge, [&](HWND window) {
            SetDlgItemTextA(window, IDC_MERGE_TARGET, c.target.c_str());
            Robot::setCheck(window, IDC_SAVE_TO_TARGET, c.saveToTarget);
            Robot::click(window, IDOK);
        });
        std::string shown = lastMessage();
        // Searching for "" would succeed in any text, so a case without a message needs the exact
        // comparison instead.
        if (*c.message)
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, "");
        EXPECT_EQ(getProfileString("Directories", "Estimate", "none"), c.setting);
    }
    EXPECT_TRUE(exists("target/00000000.KEZ"));
    EXPECT_TRUE(exists("target/00000001.KEZ")) << "the check box changes the setting only";
}

// OK is clicked three times. 200 is below 300 and is refused; 25000 is the upper limit and passes,
// but 366 days is refused; 365 passes and the values are saved. The days start at a valid 120, so
// the first click raises one message only.
TEST_F(BrutilDialogs, UsageLoggingKeepsItsRangesAndDropsTheFolderSetting)
{
    write("install/kez.ini", "[Logging]\nDirectory=C:\\elsewhere\nMaxDiskSpace=1200\nMaxDaysTracked=120\n");
    CUsageLogDlg dialog(folders_.installation, nullptr);
    std::string shown;
    run(dialog, [&](HWND window) {
        char text[32] = {};
        GetDlgItemTextA(window, IDC_MAX_DISK_SPACE, text, sizeof text);
        shown = text;
        shot(window, "brutil-usage-logging.png");
        Robot::typeInto(window, IDC_MAX_DISK_SPACE, "200");
        Robot::click(window, IDOK);
        Robot::typeInto(window, IDC_MAX_DISK_SPACE, "25000");
        Robot::typeInto(window, IDC_MAX_DAYS, "366");
        Robot::click(window, IDOK);
        Robot::typeInto(window, IDC_MAX_DAYS, "365");
        Robot::click(window, IDOK);
    });
    EXPECT_EQ(shown, "1200");
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "The value of Maximum Disk Space must be between 300 and 25000",
                              "The value of Maximum Days To Track must be between 1 and 365"}));
    // The ini file began with a Directory entry, so the default "none" shows that saving removed
    // the key instead of rewriting it.
    EXPECT_EQ(getProfileString("Logging", "Directory", "none"), "none");
    EXPECT_EQ(getProfileInt("Logging", "MaxDiskSpace", 0), 25000);
    EXPECT_EQ(getProfileInt("Logging", "MaxDaysTracked", 0), 365);
}

// The copy to the floppy shows the dialog's lower part while it runs; its last message comes once
// the dialog is back to its compact size.
TEST_F(BrutilDialogs, UsageLoggingCopyEndsInTheCompactSize)
{
    defineDrive('A', DRIVE_REMOVABLE, "floppy");
    write("install/LogFiles/11012026.AUL", "log");
    auto height = [](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect.bottom - rect.top;
    };
    std::vector<std::string> shown;  // each message with the dialog's height then
    // Stands in for the scripted answers so that the owner's height is measured at the moment the
    // box is raised; after DoModal there would be no window left to measure.
    platform::MessageBoxes::setPresenter(
        [&](HWND owner, const std::string& text, const std::string&, UINT, DWORD) {
            shown.push_back(text + " @" + std::to_string(height(owner)));
            return IDOK;
        });
    CUsageLogDlg dialog(folders_.installation, nullptr);
    long compact = 0;
    run(dialog, [&](HWND window) {
        // Taken before the Backup click, while the dialog still has its opening size. With a
        // compact height of 300, the one expected entry would end in "@300".
        compact = height(window);
        Robot::click(window, IDC_LOG_BACKUP);
        Robot::click(window, IDCANCEL);
    });
    EXPECT_EQ(shown, std::vector<std::string>{"Operation has been completed successfully @" +
                                              std::to_string(compact)});
    EXPECT_EQ(filesOf("floppy"), std::vector<std::string>{"11012026.AUL"});
}

TEST_F(BrutilDialogs, KnobsetFormWritesWhatIsChecked)
{
    // Replaces the utility's pack from SetUp before the form is constructed.
    platform::ResourceModules::setProgramPack(KEZ_KNOBSET_PACK);
    KnobsetForm form(file("install"));
    std::vector<int> weights;
    run(form, [&](HWND window) {
        for (int id : {IDC_KNOBSET_LABEL, IDC_DISABLE_ESTIMATING, IDC_DISABLE_MAINTENANCE, IDOK,
                       IDCANCEL}) {
            LOGFONTA font{};
            auto handle = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(window, id, WM_GETFONT, 0, 0));
            // A control without a font of its own answers WM_GETFONT with null; GetObjectA then
            // returns 0 and a weight of 0 is recorded, which matches neither FW_BOLD nor
            // FW_NORMAL.
            weights.push_back(GetObjectA(handle, sizeof font, &font) ? font.lfWeight : 0);
        }
        shot(window, "knobset2-form.png");
        // Only the estimating box is cleared, so NoEWS ends as 0 while NoPNL stays 1 from the
        // maintenance box, which is checked when the form opens.
        Robot::setCheck(window, IDC_DISABLE_ESTIMATING, false);
        Robot::click(window, IDOK);
        // Ends the modal loop after the save; what OK wrote must survive this Cancel.
        Robot::click(window, IDCANCEL);
    });
    // The label and the check boxes are bold, the buttons are not.
    EXPECT_EQ(weights, (std::vector<int>{FW_BOLD, FW_BOLD, FW_BOLD, FW_NORMAL, FW_NORMAL}));
    EXPECT_EQ(lastMessage(), "Setting has been saved");
    // Opened after the form has ended, so the values come from the file and not from the form's
    // own state.
    platform::ProfileFile ini(file("install/kez.ini"));
    EXPECT_EQ(ini.readString("Options", "NoEWS", "-"), "0");
    EXPECT_EQ(ini.readString("Options", "NoPNL", "-"), "1");
}

}  // namespace
}  // namespace kez::test
