// The file dialogs: what a typed name becomes under each flag, the folder and filter lists as
// the robot works them, what the caller gets back, the hook, and the errors.

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/gui/FileDialog.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tests/platform/controls/ControlTestSupport.h"
#include "tests/support/TempDir.h"

using namespace platform;
using namespace kez::test;

namespace {

// Prepares a drive K: over a temporary folder and a filled-in OPENFILENAMEA. A test changes the
// fields it cares about, calls run with what the robot should do, and then checks the structure
// and the buffers, which the dialog writes back to.
class FileDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::filesystem::create_directories(dir_.file("data/old"));
        std::filesystem::create_directories(dir_.file("notes"));
        for (const char* name : {"data/main.adb", "data/main.bak", "data/readme.txt", "data/old/one.adb"})
            dir_.write(name, "x");
        // The drive letter stands for the temporary folder, so the expected paths can be written
        // out in full wherever that folder lies.
        Drives::define({'K', dir_.path(), DRIVE_FIXED, "KEZDATA", 7});
        MessageBoxes::clearLog();
        // The path sets more than the result: its folder is where the dialog opens and its name is
        // what the name field shows at first.
        std::strcpy(file_, "K:\\data\\main.adb");
        ofn_.lStructSize = sizeof ofn_;
        ofn_.hwndOwner = owner_ = topLevel();
        // Pairs of a shown text and its patterns, each ended by a null. The list ends with an
        // extra null, which the string literal adds itself.
        ofn_.lpstrFilter = "Data bases (*.adb)\0*.adb;*.bak\0Texts\0*.txt\0";
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = sizeof title_;
        // Given as a pattern, yet only "adb" is used: "main" becomes "main.adb".
        ofn_.lpstrDefExt = "*.adb";
        // OFN_NOCHANGEDIR keeps the current directory of the process as it is; the one test that
        // wants the change leaves the flag out.
        ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    }
    void TearDown() override
    {
        // Answers that a test did not use up must not reach a message box of the next one.
        MessageBoxes::clearScript();
        DialogTest::TearDown();
        Drives::remove('K');
    }

    // Runs the dialog with `action` done by the robot once it shows.
    BOOL run(bool save, std::function<void(HWND)> action)
    {
        Robot::onModal([this, action](HWND dialog) {
            // Taking the callback away first makes the action run for the file dialog alone, not
            // for another modal window opened during it.
            Robot::onModal({});
            // Kept for listed, which looks up the list boxes by id in this window.
            shown_ = dialog;
            action(dialog);
        });
        return save ? GetSaveFileNameA(&ofn_) : GetOpenFileNameA(&ofn_);
    }

    // Reads the items from the list box itself, in the order shown, so a comparison checks the
    // sorting as well as the contents.
    std::vector<std::string> listed(int id) const
    {
        std::vector<std::string> items;
        HWND list = GetDlgItem(shown_, id);
        for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[MAX_PATH] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }

    TempDir dir_;
    OPENFILENAMEA ofn_{};
    char file_[MAX_PATH] = {};
    char title_[MAX_PATH] = {};
    HWND owner_ = nullptr;
    HWND shown_ = nullptr;
};

// One row of the table: what is typed under which flags, how the message boxes are answered, and
// what should come of it.
struct ConfirmCase {
    const char* name;
    bool save;
    DWORD flags;
    const char* typed;
    std::vector<int> boxAnswers;
    const char* result;   // null: the dialog stays open, and ends unanswered
    const char* message;  // a part of the last message box, or null for none
};

TEST_F(FileDialogTest, ATypedNameBecomesAPathUnderTheRulesOfTheFlags)
{
    // A name without a folder is taken relative to K:\data and gets the default extension if it
    // has none: "old\\one" becomes K:\data\old\one.adb, while "readme.txt" keeps its own. The
    // prompts depend on the kind of dialog too: OFN_OVERWRITEPROMPT asks when saving and is
    // ignored when opening.
    const ConfirmCase cases[] = {
        {"default extension", false, 0, "main", {}, "K:\\data\\main.adb", nullptr},
        {"own extension kept", false, 0, "readme.txt", {}, "K:\\data\\readme.txt", nullptr},
        {"absolute path", true, 0, "K:\\notes\\new.adb", {}, "K:\\notes\\new.adb", nullptr},
        {"relative path", false, 0, "old\\one", {}, "K:\\data\\old\\one.adb", nullptr},
        {"missing file", false, OFN_FILEMUSTEXIST, "gone", {}, nullptr, "File not found"},
        {"missing folder", true, OFN_PATHMUSTEXIST, "nowhere\\x", {}, nullptr, "Path does not exist"},
        {"missing folder allowed", true, 0, "nowhere\\x", {}, "K:\\data\\nowhere\\x.adb", nullptr},
        {"bad name", true, 0, "a|b", {}, nullptr, "not valid"},
        {"replace refused", true, OFN_OVERWRITEPROMPT, "main", {IDNO}, nullptr, "already exists"},
        {"replace agreed", true, OFN_OVERWRITEPROMPT, "main", {IDYES}, "K:\\data\\main.adb", "already exists"},
        {"no prompt on open", false, OFN_OVERWRITEPROMPT, "main", {}, "K:\\data\\main.adb", nullptr},
        {"create refused", false, OFN_CREATEPROMPT, "fresh", {IDNO}, nullptr, "does not exist"},
        {"create agreed", false, OFN_CREATEPROMPT, "fresh", {IDYES}, "K:\\data\\fresh.adb", "does not exist"},
    };
    for (const ConfirmCase& c : cases) {
        // A successful run has overwritten the buffer. Without the reset, the row after "old\\one"
        // would start in K:\data\old and its relative name would lead elsewhere.
        std::strcpy(file_, "K:\\data\\main.adb");
        // Flags are written back by the dialog as well, so they are built anew for each row.
        ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | c.flags;
        MessageBoxes::clearLog();
        MessageBoxes::script(c.boxAnswers);
        BOOL ok = run(c.save, [&](HWND dialog) {
            Robot::typeInto(dialog, edt1, c.typed);
            // Where the name is refused, this click leaves the dialog open. Nobody answers it
            // after that, so it ends as cancelled and the call returns FALSE.
            Robot::click(dialog, IDOK);
        });
        EXPECT_EQ(ok, c.result != nullptr) << c.name;
        if (c.result) {
            EXPECT_STREQ(file_, c.result) << c.name;
        }
        if (c.message) {
            ASSERT_FALSE(MessageBoxes::log().empty()) << c.name;
            EXPECT_NE(MessageBoxes::log().back().text.find(c.message), std::string::npos) << c.name;
        } else {
            EXPECT_TRUE(MessageBoxes::log().empty()) << c.name;
        }
        // A refused name followed by Cancel is no error to the caller, so the code is 0 in every
        // row.
        EXPECT_EQ(CommDlgExtendedError(), 0u) << c.name;
    }
}

TEST_F(FileDialogTest, TheListsFollowTheFolderTheFilterAndTheDrive)
{
    BOOL ok = run(false, [&](HWND dialog) {
        EXPECT_EQ(windowText(GetDlgItem(dialog, stc1)), "K:\\data");
        EXPECT_EQ(windowText(GetDlgItem(dialog, edt1)), "main.adb");
        // The first filter has two patterns, so both main files are listed and readme.txt is not.
        EXPECT_EQ(listed(lst1), (std::vector<std::string>{"main.adb", "main.bak"}));
        EXPECT_EQ(listed(lst2), (std::vector<std::string>{"..", "old"}));
        // Item 1 is the second filter, "Texts".
        Robot::chooseComboItem(dialog, cmb1, 1);
        EXPECT_EQ(listed(lst1), (std::vector<std::string>{"readme.txt"}));
        // Enter on a folder opens it; ".." goes back up.
        Robot::chooseListItem(dialog, lst2, 1);
        Robot::key(VK_RETURN);
        EXPECT_EQ(windowText(GetDlgItem(dialog, stc1)), "K:\\data\\old");
        EXPECT_EQ(listed(lst2), (std::vector<std::string>{".."}));
        Robot::chooseListItem(dialog, lst2, 0);
        Robot::key(VK_RETURN);
        // The next choice hits the same row of the list. Without the pause, the two clicks would
        // count as a double click.
        Robot::stepClock(GetDoubleClickTime() + 1);  // a click of its own, not a double click
        Robot::chooseListItem(dialog, lst2, 0);
        Robot::key(VK_RETURN);
        // The root has no folder above it, so the list has no "..".
        EXPECT_EQ(windowText(GetDlgItem(dialog, stc1)), "K:\\");
        EXPECT_EQ(listed(lst2), (std::vector<std::string>{"data", "notes"}));
        // A typed pattern with a folder opens the folder and filters by the pattern.
        Robot::typeInto(dialog, edt1, "data\\*.bak");
        Robot::click(dialog, IDOK);
        EXPECT_EQ(windowText(GetDlgItem(dialog, stc1)), "K:\\data");
        EXPECT_EQ(listed(lst1), (std::vector<std::string>{"main.bak"}));
        // The folder part has been used up by opening the folder; the pattern stays in the field.
        EXPECT_EQ(windowText(GetDlgItem(dialog, edt1)), "*.bak");
        // The drive list names the table's drives; the folder's drive is chosen.
        HWND drives = GetDlgItem(dialog, cmb2);
        char text[64] = {};
        SendMessageA(drives, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageA(drives, CB_GETCURSEL, 0, 0)),
                     reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "k: [KEZDATA]");
        // A double click on a file chooses it.
        Robot::chooseListItem(dialog, lst1, 0);
        EXPECT_EQ(windowText(GetDlgItem(dialog, edt1)), "main.bak");
        RECT item;
        SendDlgItemMessageA(dialog, lst1, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        Robot::clickAt(GetDlgItem(dialog, lst1), {item.left + 2, (item.top + item.bottom) / 2});
    });
    ASSERT_TRUE(ok);
    EXPECT_STREQ(file_, "K:\\data\\main.bak");
    // The index counts from 1, so 2 is "Texts", chosen early in the run.
    EXPECT_EQ(ofn_.nFilterIndex, 2u);  // the filter last chosen, whatever the pattern typed
    // The chosen file ends in "bak", the default extension is "adb".
    EXPECT_TRUE(ofn_.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(FileDialogTest, TheCallerGetsTheOffsetsTheTitleAndTheCheckBox)
{
    ofn_.Flags = OFN_NOCHANGEDIR | OFN_READONLY | OFN_SHOWHELP;
    ofn_.lpstrTitle = "Choose Database";
    int helpRequests = 0;
    // The window procedure below must convert to a plain function pointer and so can't capture. It
    // finds the counter through the window's user data.
    SetWindowLongPtrA(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&helpRequests));
    SetWindowLongPtrA(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The help request comes as a registered message, whose number is known at run time only,
        // so it can't be a case label.
        if (m == RegisterWindowMessageA(HELPMSGSTRINGA))
            ++*reinterpret_cast<int*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        return DefWindowProcA(hwnd, m, w, l);
    }));
    BOOL ok = run(false, [&](HWND dialog) {
        EXPECT_EQ(windowText(dialog), "Choose Database");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, chx1)));
        EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_CHECKED);
        // The dialog is modal: its owner is disabled while it shows and enabled again afterwards.
        EXPECT_FALSE(IsWindowEnabled(owner_));
        Robot::click(dialog, pshHelp);
        Robot::setCheck(dialog, chx1, false);
        Robot::typeInto(dialog, edt1, "old\\one.adb");
        Robot::key(VK_RETURN);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(helpRequests, 1);
    EXPECT_STREQ(file_, "K:\\data\\old\\one.adb");
    // Offsets count from 0 in the full path: "K:\\data\\old\\" takes up 0 to 11, so the name
    // begins at 12; "one." takes up 12 to 15, so the extension begins at 16.
    EXPECT_EQ(ofn_.nFileOffset, 12);
    EXPECT_EQ(ofn_.nFileExtension, 16);
    EXPECT_STREQ(title_, "one.adb");
    // The flags carry the final state of the check box back: it was set on entry and the robot
    // cleared it. The extension is the default one, so that flag is clear too.
    EXPECT_FALSE(ofn_.Flags & (OFN_READONLY | OFN_EXTENSIONDIFFERENT));
    EXPECT_TRUE(IsWindowEnabled(owner_));

    // Hidden unless asked for: the read-only box and Help.
    ofn_.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    run(false, [&](HWND dialog) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, chx1)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, pshHelp)));
        Robot::click(dialog, IDCANCEL);
    });
}

TEST_F(FileDialogTest, TheRobotAnswersByNameAndWithoutNoChangeDirTheFolderBecomesCurrent)
{
    char before[MAX_PATH];
    // The current directory belongs to the whole process. It is saved here and put back below so
    // that other tests aren't affected.
    GetCurrentDirectoryA(sizeof before, before);
    ofn_.Flags = OFN_HIDEREADONLY;
    Robot::answerFileDialog("old\\one");
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_STREQ(file_, "K:\\data\\old\\one.adb");
    char now[MAX_PATH];
    GetCurrentDirectoryA(sizeof now, now);
    // The folder of the chosen file becomes current, not the one in which the dialog opened.
    EXPECT_STREQ(now, "K:\\data\\old");
    SetCurrentDirectoryA(before);
    Robot::answerFileDialog("");
    EXPECT_FALSE(GetSaveFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The hook is a plain function without access to the fixture, so it leaves what it saw here.
UINT_PTR g_hookInit = 0;

// WM_INITDIALOG brings the caller's structure in lParam, so a hook can reach the caller's data
// through lCustData. The name it sets replaces the "main.adb" taken from the buffer.
UINT_PTR proposingHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
        g_hookInit = static_cast<UINT_PTR>(ofn->lCustData);
        SetDlgItemTextA(dialog, edt1, "readme.txt");
        return TRUE;
    }
    return FALSE;
}

// Takes Cancel away: only OK ends the dialog.
UINT_PTR cancelEatingHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // TRUE tells the dialog that the message is dealt with, so its own handling of Cancel doesn't
    // run.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        return TRUE;
    return proposingHook(dialog, message, wParam, lParam);
}

TEST_F(FileDialogTest, TheHookSeesTheStructureFirstAndCanTakeMessagesAway)
{
    ofn_.Flags |= OFN_ENABLEHOOK;
    ofn_.lpfnHook = cancelEatingHook;
    ofn_.lCustData = 4711;
    BOOL ok = run(false, [](HWND dialog) {
        Robot::click(dialog, IDCANCEL);  // taken by the hook
        Robot::click(dialog, IDOK);
    });
    // Shows that the hook received the caller's value in WM_INITDIALOG.
    EXPECT_EQ(g_hookInit, 4711u);
    ASSERT_TRUE(ok);
    // OK returned the name proposed by the hook, in the folder taken from the buffer. The Cancel
    // before it had no effect.
    EXPECT_STREQ(file_, "K:\\data\\readme.txt");
}

TEST_F(FileDialogTest, FailuresAreToldByTheExtendedError)
{
    // Nobody answers: Cancel, which is no error.
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    char tiny[8] = "";
    // The small buffer starts empty and so names no folder. The starting folder has to come from
    // here.
    ofn_.lpstrInitialDir = "K:\\data";
    ofn_.lpstrFile = tiny;
    ofn_.nMaxFile = sizeof tiny;
    EXPECT_FALSE(run(false, [](HWND dialog) {
        Robot::typeInto(dialog, edt1, "main");
        Robot::click(dialog, IDOK);
    }));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD needed = 0;
    // When the buffer is too small, its first two bytes hold the size needed instead of a path.
    // They are copied out because a char array needn't be aligned for a WORD.
    std::memcpy(&needed, tiny, sizeof needed);
    // The path has 16 characters, so 17 bytes with the terminator, against the 8 available.
    EXPECT_EQ(needed, std::strlen("K:\\data\\main.adb") + 1);

    // Each case starts from a fresh copy with a single fault, so the error code can be traced to
    // that fault.
    OPENFILENAMEA bad = ofn_;
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    bad = ofn_;
    bad.lpstrFile = nullptr;
    EXPECT_FALSE(GetSaveFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    bad = ofn_;
    bad.Flags |= OFN_ENABLETEMPLATE;
    // No template has this number, so the search for the resource fails and the call returns
    // without a dialog.
    bad.lpTemplateName = MAKEINTRESOURCEA(9999);
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

}  // namespace
