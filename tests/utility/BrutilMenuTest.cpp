// The utility's frame on the sample installation, its commands chosen from the menu bar by the
// robot as a user chooses them: each ends with its message, the dialogs open over the frame, and
// the usage logs go to the floppy through the logging dialog's Backup button.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DataHost.h"
#include "platform/gui/Robot.h"
#include "platform/gui/controls/ListView.h"
#include "platform/gui/Window.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "tests/utility/UtilityFixture.h"
#include "tools/sample/SampleInstallation.h"
#include "utility/BrutilApp.h"
#include "utility/BrutilResources.h"

namespace kez::test {
namespace {

using platform::Robot;

class BrutilMenu : public UtilityFixture {
public:
    void SetUp() override
    {
        UtilityFixture::SetUp();
        sample::writeSampleInstallation(file("install"));
        platform::Registry::writeString(kInstallationKey, "Path", folders_.installation);
        platform::ResourceModules::setProgramPack(KEZ_BRUTIL_PACK);
        std::filesystem::create_directories(KEZ_SCREENSHOTS);
        app_ = std::make_unique<CBrutilApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        ASSERT_TRUE(app_->m_pMainWnd);
        frame_ = app_->m_pMainWnd->m_hWnd;
        Robot::pump();
        messages();
    }

    void TearDown() override
    {
        Robot::onModal({});
        if (app_) {
            if (app_->m_pMainWnd && app_->m_pMainWnd->m_hWnd)
                app_->m_pMainWnd->DestroyWindow();
            app_->ExitInstance();
            app_.reset();
        }
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // The frame registered its class for the process; the next frame registers it again.
        UnregisterClassA(fw::loadResourceString(IDS_BRUTIL_FRAME_CLASS).c_str(), nullptr);
        platform::Registry::deleteValue(kInstallationKey, "Path");
        platform::ResourceModules::setProgramPack("");
        UtilityFixture::TearDown();
    }

    // Chooses a command from the menu bar; `inDialog` drives the dialog it opens.
    void choose(UINT command, std::function<void(HWND)> inDialog = {})
    {
        Robot::onModal([inDialog](HWND window) {
            Robot::onModal({});
            if (inDialog)
                inDialog(window);
            else
                Robot::key(VK_ESCAPE);
        });
        EXPECT_TRUE(Robot::menuCommand(frame_, command)) << command;
        Robot::onModal({});
    }

    std::unique_ptr<CBrutilApp> app_;
    HWND frame_ = nullptr;
};

struct MenuCase {
    const char* name;
    UINT command;
    std::vector<int> answers;
    std::vector<std::string> messages;
};

// One installation, the commands in this order: each case sees what the ones before it did.
const MenuCase kMenuCases[] = {
    {"BackupEstimates", ID_BACKUP_ESTIMATES, {}, {"The Estimate files have been backed up."}},
    {"RestoreEstimates", ID_RESTORE_ESTIMATES, {IDOK},
     {"Are you sure you want to replace any existing Estimate files to restore the backed up "
      "Estimate files?",
      "The Estimate files have been restored."}},
    {"RestoreEstimatesCancelled", ID_RESTORE_ESTIMATES, {IDCANCEL},
     {"Are you sure you want to replace any existing Estimate files to restore the backed up "
      "Estimate files?"}},
    {"BackupAnnotations", ID_BACKUP_ANNOTATIONS, {}, {"The Annotation files have been backed up."}},
    {"RestoreAnnotations", ID_RESTORE_ANNOTATIONS, {IDOK},
     {"Are you sure you want to replace any existing Annotation files to restore the backed up "
      "Annotation files?",
      "The Annotation files have been restored."}},
    {"RestoreSettingsBeforeABackup", ID_RESTORE_INI, {}, {"There is no KEZ.INI file to restore."}},
    {"BackupSettings", ID_BACKUP_INI, {}, {"The KEZ.INI file has been backed up."}},
    {"BackupSettingsAgain", ID_BACKUP_INI, {}, {"The KEZ.INI file was not backed up."}},
    {"RestoreSettingsOverAPresentFile", ID_RESTORE_INI, {IDOK},
     {"Are you sure you want to restore the KEZ.INI file?", "The KEZ.INI file was not restored."}},
    {"InvertedImagesOn", ID_INVERTED_IMAGES, {}, {"Inverted Images feature is now ON."}},
    {"InvertedImagesOff", ID_INVERTED_IMAGES, {}, {"Inverted images feature is now OFF."}},
    {"ClearCache", ID_CLEAR_CACHE, {IDOK},
     {"Are you sure you want to clear the Cache directory?", "The Cache directory has been cleared."}},
};

TEST_F(BrutilMenu, EachCommandEndsWithItsMessages)
{
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.name);
        platform::MessageBoxes::script(c.answers);
        choose(c.command);
        EXPECT_EQ(messages(), c.messages);
    }
    EXPECT_TRUE(exists("KIVBackup/estimate/DIR.KEZ"));
    EXPECT_TRUE(exists("KIVBackup/kez.ini"));
    EXPECT_FALSE(filesOf("KIVBackup/annotate").empty());
}

TEST_F(BrutilMenu, DialogsOpenFromTheDataMenu)
{
    // Started in the installation folder, as its shortcut starts it: without the setting, the
    // lock and merge dialogs work on the relative folder "estimate" there.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(file("install"));
    struct BackWhereStarted {
        std::filesystem::path folder;
        ~BackWhereStarted() { std::filesystem::current_path(folder); }
    } back{started};
    std::string lockMachine;
    choose(ID_ESTIMATE_LOCKS, [&](HWND dialog) {
        char text[64] = {};
        LVITEMA item{};
        item.iSubItem = 3;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(GetDlgItem(dialog, IDC_LOCK_LIST), LVM_GETITEMTEXTA, 0,
                     reinterpret_cast<LPARAM>(&item));
        lockMachine = text;
        Robot::key(VK_RETURN);
    });
    EXPECT_EQ(lockMachine, "BAY2");
    EXPECT_TRUE(exists("install/estimate/00000002.LOC"));

    bool mergeShown = false;
    std::vector<std::string> mergeTexts;
    choose(ID_MERGE_ESTIMATES, [&](HWND dialog) {
        mergeShown = IsWindowVisible(GetDlgItem(dialog, IDC_MERGE_TARGET));
        for (int box : {IDC_MERGE_SOURCE, IDC_MERGE_TARGET}) {
            char text[MAX_PATH] = {};
            SendDlgItemMessageA(dialog, box, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
            mergeTexts.push_back(text);
            GetDlgItemTextA(dialog, box, text, sizeof text);
            mergeTexts.push_back(text);
        }
        Robot::key(VK_RETURN);  // Cancel is the default button
    });
    EXPECT_TRUE(mergeShown);
    // Both lists hold the folder; the source's text is it, the target's empty.
    EXPECT_EQ(mergeTexts, (std::vector<std::string>{"estimate", "estimate", "estimate", ""}));

    std::string maxDays;
    choose(ID_USAGE_LOGGING, [&](HWND dialog) {
        char text[32] = {};
        GetDlgItemTextA(dialog, IDC_MAX_DAYS, text, sizeof text);
        maxDays = text;
        Robot::click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(maxDays.empty());
    EXPECT_TRUE(messages().empty());
}

// The wait cursor shows while the files are copied, never at a message box: a box waits for the
// user, who must see the arrow there. A restore whose copy fails ends the same way.
TEST_F(BrutilMenu, WaitCursorShowsWhileFilesAreCopiedAndNeverAtAMessage)
{
    auto waiting = [this] {
        return app_->m_nWaitCursorCount > 0 && GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
    };
    std::vector<bool> atCopies;
    std::vector<std::string> boxesWaiting;  // the boxes shown under the wait cursor
    bool failCopies = false;
    DataBackup::setCopyFailureHook([&](const std::string&) {
        atCopies.push_back(waiting());
        return failCopies;
    });
    platform::MessageBoxes::setPresenter(
        [&](HWND, const std::string& text, const std::string&, UINT, DWORD) {
            if (waiting())
                boxesWaiting.push_back(text);
            return IDOK;
        });
    struct PresenterBack {
        ~PresenterBack() { platform::MessageBoxes::setPresenter({}); }
    } back;
    struct Case {
        const char* name;
        UINT command;
        bool failing;
        const char* outcome;  // the last message
    };
    const Case cases[] = {
        {"BackupEstimates", ID_BACKUP_ESTIMATES, false, "The Estimate files have been backed up."},
        {"RestoreEstimates", ID_RESTORE_ESTIMATES, false, "The Estimate files have been restored."},
        {"RestoreEstimatesFailing", ID_RESTORE_ESTIMATES, true,
         "The Estimate files were not restored."},
        {"BackupAnnotations", ID_BACKUP_ANNOTATIONS, false,
         "The Annotation files have been backed up."},
        {"RestoreAnnotations", ID_RESTORE_ANNOTATIONS, false,
         "The Annotation files have been restored."},
        {"ClearCache", ID_CLEAR_CACHE, false, "The Cache directory has been cleared."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        atCopies.clear();
        boxesWaiting.clear();
        failCopies = c.failing;
        choose(c.command);
        auto shown = messages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().substr(0, std::string(c.outcome).size()), c.outcome);
        if (c.command != ID_CLEAR_CACHE) {
            ASSERT_FALSE(atCopies.empty());
            EXPECT_EQ(atCopies, std::vector<bool>(atCopies.size(), true));
        }
        EXPECT_EQ(boxesWaiting, std::vector<std::string>{});
        EXPECT_FALSE(waiting());
    }
}

// The sample's logs of 10, 30 and 20 KB and a floppy with room for 35 KB that shrinks as files
// land: the 10 and 20 KB logs are copied, the user gives up at the prompt for a new disc.
TEST_F(BrutilMenu, UsageLogsGoToTheFloppyThroughTheLoggingDialog)
{
    platform::Drives::define({'A', file("install/floppy"), DRIVE_REMOVABLE, "", 0});
    drives_.push_back('A');
    platform::Drives::setFreeSpace('A', 35 * 1024, platform::Drives::FreeSpaceRule::LessFiles);
    platform::MessageBoxes::script({IDCANCEL, IDOK});
    choose(ID_USAGE_LOGGING, [&](HWND dialog) {
        Robot::click(dialog, IDC_LOG_BACKUP);
        EXPECT_TRUE(Robot::screenshot(dialog, std::string(KEZ_SCREENSHOTS) + "/brutil-usage-floppy.png"));
        Robot::click(dialog, IDCANCEL);
    });
    EXPECT_EQ(messages(), (std::vector<std::string>{"Insert new disk into drive A:",
                                                     "Operation was incomplete"}));
    EXPECT_EQ(filesOf("install/floppy"), (std::vector<std::string>{"11022026.AUL", "11042026.AUL"}));
    EXPECT_EQ(filesOf("install/LogFiles"),
              (std::vector<std::string>{"11022026.bUL", "11032026.AUL", "11042026.bUL"}));
}

}  // namespace
}  // namespace kez::test
