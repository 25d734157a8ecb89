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

class BrutilDialogs : public UtilityFixture {
public:
    void SetUp() override
    {
        UtilityFixture::SetUp();
        platform::ResourceModules::setProgramPack(KEZ_BRUTIL_PACK);
        std::filesystem::create_directories(KEZ_SCREENSHOTS);
    }
    void TearDown() override
    {
        Robot::onModal({});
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
        Robot::onModal([act](HWND window) {
            Robot::onModal({});
            act(window);
        });
        dialog.DoModal();
    }
    std::string itemText(CListCtrl& list, int row, int column)
    {
        return std::string(list.GetItemText(row, column));
    }
};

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

    CEstimateLockDlg again(file("sample/estimate"), nullptr);
    run(again, [&](HWND window) {
        Robot::click(window, IDC_SELECT_ALL);
        Robot::click(window, IDOK);
    });
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(BrutilDialogs, MergeDialogSwitchesTheFolderOnlyAfterAWholeMerge)
{
    addEstimate("source", "00000000.KEZ", "Brakes", "bytes");
    std::filesystem::create_directories(file("target"));
    CMergeEstDlg cancelled(file("source"), nullptr);
    run(cancelled, [&](HWND window) {
        shot(window, "brutil-merge-estimates.png");
        Robot::key(VK_RETURN);  // Cancel is the default button
    });
    EXPECT_FALSE(exists("target/DIR.KEZ"));

    CMergeEstDlg merge(file("source"), nullptr);
    run(merge, [&](HWND window) {
        Robot::typeInto(window, IDC_MERGE_TARGET, file("target"));
        Robot::click(window, IDOK);
    });
    EXPECT_TRUE(exists("target/00000000.KEZ"));
    EXPECT_EQ(getProfileString("Directories", "Estimate", ""), file("target"));

    // Into a folder that does not exist: nothing is merged and the setting stays.
    CMergeEstDlg missing(file("source"), nullptr);
    run(missing, [&](HWND window) {
        SetDlgItemTextA(window, IDC_MERGE_TARGET, file("nowhere").c_str());
        Robot::click(window, IDOK);
    });
    EXPECT_NE(lastMessage().find("could not be merged"), std::string::npos);
    EXPECT_EQ(getProfileString("Directories", "Estimate", ""), file("target"));
}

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
    EXPECT_EQ(getProfileString("Logging", "Directory", "none"), "none");
    EXPECT_EQ(getProfileInt("Logging", "MaxDiskSpace", 0), 25000);
    EXPECT_EQ(getProfileInt("Logging", "MaxDaysTracked", 0), 365);
}

TEST_F(BrutilDialogs, KnobsetFormWritesWhatIsChecked)
{
    platform::ResourceModules::setProgramPack(KEZ_KNOBSET_PACK);
    KnobsetForm form(file("install"));
    run(form, [&](HWND window) {
        shot(window, "knobset2-form.png");
        Robot::setCheck(window, IDC_DISABLE_ESTIMATING, false);
        Robot::click(window, IDOK);
        Robot::click(window, IDCANCEL);
    });
    EXPECT_EQ(lastMessage(), "Setting has been saved\n\nThe options are in " +
                                 file("install/kez.ini") +
                                 "; the file as it was before is kez2.ini beside it.");
    platform::ProfileFile ini(file("install/kez.ini"));
    EXPECT_EQ(ini.readString("Options", "NoEWS", "-"), "0");
    EXPECT_EQ(ini.readString("Options", "NoPNL", "-"), "1");
}

}  // namespace
}  // namespace kez::test
