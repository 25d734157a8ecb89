// The tip of the day: reading the tip file (and refusing what breaks it), the choice between the
// install tip, a start-up tip and none, the settings it writes, the tip dialog stepping through
// the tips with wrap-around, and the terms dialog showing its file.

#include <unistd.h>

#include <functional>

#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/gui/RichEdit.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "settings/ProfileFunctions.h"
#include "shell/tips/TipOfTheDay.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleRichText.h"

namespace kez {
namespace {

using namespace std::string_literals;

// Builds small tip files out of plain words and takes them through three layers: the reader alone,
// the choice of what to show at start-up, and the real dialogs. The choice is tested with a
// subclass that records each dialog run and hands back prepared answers, so no window opens there.
// The dialog tests do open windows, and a robot handler, installed before the modal call, reads
// and clicks inside them. The fixtures build on each other: one supplies the working folder,
// settings file and tip file, and the next adds the resource library and the rich edit control.
std::string rtf(const std::string& text)
{
    return "{\\rtf1\\ansi " + text + "\\par}";
}

// A tip file with an install tip (unless `install` is empty) and the given tips.
std::string tipFile(const std::string& install, const std::vector<std::string>& tips)
{
    std::vector<std::string> rtfTips;
    for (const std::string& t : tips)
        rtfTips.push_back(rtf(t));
    // rtf("") would still give a non-empty string of RTF wrapping, so an empty install text is
    // passed on as it is to mean that there is no install tip.
    return sample::sampleTipFile(install.empty() ? "" : rtf(install), rtfTips);
}

TEST(TipFileTest, ReadsTheInstallTipAndTheNumberedTips)
{
    test::TempDir dir;
    dir.write("brimolt.tip", tipFile("Welcome", {"One", "Two", "Three"}));
    TipFile file;
    ASSERT_TRUE(file.load(dir.file("brimolt.tip")));
    EXPECT_EQ(file.count(), 3);
    EXPECT_EQ(file.installTip(), rtf("Welcome"));
    EXPECT_EQ(file.tip(2), rtf("Two"));
    // Tips are numbered from 1, so with three tips both 0 and 4 lie outside the range.
    EXPECT_FALSE(file.tip(0));
    EXPECT_FALSE(file.tip(4));
    EXPECT_FALSE(file.load(dir.file("missing.tip")));
}

TEST(TipFileTest, ABrokenFileGivesNoTipsRatherThanReadingPastItsEnd)
{
    const std::string good = tipFile("", {"One", "Two"});
    struct Case {
        const char* name;
        std::string bytes;
        int count;
        bool firstTip;
    };
    // The count in the file is cut down to the offsets that are really there. The cut file
    // announces 2 tips and the zero-filled one 900, but 13 and 12 bytes after the header lines
    // leave room for one offset, so count() gives 1 for both. That tip's text is still unreadable,
    // hence firstTip is false. The s suffix on the literal with \0 in it matters, because a plain
    // literal would end at its first zero byte.
    const Case cases[] = {
        {"no install tip", good, 2, true},
        {"cut in the offsets", good.substr(0, std::string("Brimolt tips\nversion 2\n2\n").size() + 8 + 5), 1, false},
        {"cut in a tip", good.substr(0, good.size() - 4), 2, true},
        {"a count beyond the offsets", "a\nb\n900\n" + std::string(12, '\0'), 1, false},
        {"a line too long", std::string(100, 'x') + "\nb\n1\n", 0, false},
        {"a length without digits", "a\nb\n1\n"s + std::string(8, '\0') + "\x14\0\0\0  x{\\rtf1}"s, 1, false},
        {"empty", "", 0, false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        dir.write("t.tip", c.bytes);
        TipFile file;
        // A malformed or even empty file still loads; load() gives false for the missing file in
        // the test above. The damage shows in the count and in the tips that come back empty.
        ASSERT_TRUE(file.load(dir.file("t.tip"))) << c.name;
        EXPECT_EQ(file.count(), c.count) << c.name;
        EXPECT_EQ(file.tip(1).has_value(), c.firstTip) << c.name;
        EXPECT_FALSE(file.hasInstallTip()) << c.name;
    }
}

TEST(TipFileTest, StepsWrapAround)
{
    struct Case {
        int current, count;
        bool forward;
        int next;
    };
    // The edge cases beside plain stepping are 0, where no tip has been shown yet (forward gives
    // 1, back gives the last), a saved number beyond the count (9 of 7 gives 1) and a file without
    // tips, which gives 0 and not a tip number.
    for (Case c : {Case{5, 5, true, 1}, Case{0, 5, true, 1}, Case{2, 5, true, 3}, Case{1, 7, false, 7},
                   Case{0, 7, false, 7}, Case{9, 7, true, 1}, Case{3, 0, true, 0}}) {
        EXPECT_EQ(TipFile::step(c.current, c.count, c.forward), c.next)
            << c.current << "/" << c.count << (c.forward ? " forward" : " back");
    }
}

// Records the dialog runs instead of showing them.
class RecordingTip : public TipOfTheDay {
public:
    // The version is supplied as a callback, and a fixed "26.1" lets the tests compare it with the
    // ShowInstallTip setting.
    RecordingTip() : TipOfTheDay([] { return std::string("26.1"); }) {}
    struct Run {
        int mode, tip, check;
    };
    std::vector<Run> runs;
    std::vector<bool> enables;
    int answerTip = 0;
    int answerCheck = 0;

    void runDialog(const std::string&, int mode, int& tip, int& check) override
    {
        // tip and check are passed in and out by reference, so the incoming values are recorded
        // before the answers overwrite them.
        runs.push_back({mode, tip, check});
        tip = answerTip;
        check = answerCheck;
    }

protected:
    void enableCommand(bool enable) override { enables.push_back(enable); }
};

class TipsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ::getcwd(oldCwd_, sizeof oldCwd_);
        // Tip files are named without a folder in these tests, so they are found only through the
        // working folder.
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);  // the working folder is the installation's
        setProfileFile(dir_.file("kez.ini"));
        dir_.write("brimolt.tip", tipFile("Welcome", {"One", "Two", "Three", "Four", "Five"}));
    }
    void TearDown() override
    {
        clearProfileFile();
        ::chdir(oldCwd_);
        GuiTest::TearDown();
    }

    test::TempDir dir_;
    char oldCwd_[4096] = {};
};

TEST_F(TipsTest, TheFirstStartWritesTheSettingsAndShowsTheInstallTipOnce)
{
    RecordingTip tip;
    // Starts from an empty settings file: show() has to fill in the tip file name, and stores the
    // version to remember that its install tip has been seen.
    tip.answerTip = 0;
    tip.show();
    ASSERT_EQ(tip.runs.size(), 1u);
    EXPECT_EQ(tip.runs[0].mode, TipOfTheDay::kInstallTip);
    EXPECT_TRUE(tip.installTipShown());
    EXPECT_EQ(getProfileString("tip", "dataFileName", ""), "brimolt.tip");
    EXPECT_EQ(getProfileString("tip", "ShowInstallTip", ""), "26.1");
    EXPECT_EQ(tip.enables, std::vector<bool>{true});

    // The next start of the same version: a tip, the number written back.
    tip.answerTip = 1;
    tip.show();
    ASSERT_EQ(tip.runs.size(), 2u);
    // The stored version now equals the running one, so the install tip is passed over and an
    // ordinary tip comes up.
    EXPECT_EQ(tip.runs[1].mode, TipOfTheDay::kTips);
    EXPECT_EQ(getProfileInt("tip", "lastTipNumber", -1), 1);
}

TEST_F(TipsTest, SwitchedOffAtStartUpButShownOnRequest)
{
    writeProfileString("tip", "dataFileName", "brimolt.tip");
    writeProfileString("tip", "ShowInstallTip", "26.1");
    writeProfileInt("tip", "DoNotShowTipsAtStartup", 1);
    writeProfileInt("tip", "lastTipNumber", 3);
    RecordingTip tip;
    tip.show();
    EXPECT_TRUE(tip.runs.empty());
    // Forcing overrides DoNotShowTipsAtStartup for the request, but the dialog still receives the
    // saved state: tip 3 and the ticked box. The tip it ends on, 4, is then saved.
    tip.setForced(true);
    tip.answerTip = 4;
    tip.answerCheck = 1;
    tip.show();
    tip.setForced(false);
    ASSERT_EQ(tip.runs.size(), 1u);
    EXPECT_EQ(tip.runs[0].tip, 3);
    EXPECT_EQ(tip.runs[0].check, 1);
    EXPECT_EQ(getProfileInt("tip", "lastTipNumber", -1), 4);
}

TEST_F(TipsTest, AMissingTipFileGreysTheCommandAndIsReportedOnlyWhenAskedFor)
{
    writeProfileString("tip", "dataFileName", "gone.tip");
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "asked for" : "at start-up");
        platform::MessageBoxes::clearLog();
        RecordingTip tip;
        tip.setForced(forced);
        tip.show();
        EXPECT_TRUE(tip.runs.empty());
        EXPECT_EQ(tip.enables, std::vector<bool>{false});
        // The log must be empty at start-up (forced false) and hold something when the user asked,
        // so the two sides of the comparison change together.
        EXPECT_EQ(platform::MessageBoxes::log().empty(), !forced);
    }
}

// The dialogs over Kez's resource library.
class TipDialogTest : public TipsTest {
protected:
    void SetUp() override
    {
        TipsTest::SetUp();
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        // The dialog templates are looked up through the framework's resource handle, so it must
        // point at the library before a dialog is made; TearDown resets it before the library is
        // freed.
        AfxSetResourceHandle(library_);
        // The tip and terms texts sit in rich edit controls, whose window class has to be
        // registered before a dialog that holds one can be created.
        LoadRichEdit();
    }
    void TearDown() override
    {
        TipsTest::TearDown();
        AfxSetResourceHandle(nullptr);
        FreeLibrary(library_);
    }
    // Returns at most 255 characters of the control's text. The \par that rtf() appends ends the
    // text with a line break, so trailing breaks are removed to allow comparison with plain words.
    static std::string text(HWND dialog, int id)
    {
        char buffer[256] = {};
        GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
        std::string t = buffer;
        while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
            t.pop_back();
        return t;
    }
    HMODULE library_ = nullptr;
};

TEST_F(TipDialogTest, TheTipDialogWrapsAroundAndHandsBackItsState)
{
    std::vector<std::string> shown;
    // DoModal returns only after the dialog has closed, so the clicks must come from a handler set
    // beforehand. It refers to local variables and is therefore removed with onModal({}) once the
    // dialog is done.
    platform::Robot::onModal([&](HWND hwnd) {
        shown.push_back(text(hwnd, IDC_TIP_TEXT));
        platform::Robot::click(hwnd, IDC_TIP_PREVIOUS);
        shown.push_back(text(hwnd, IDC_TIP_TEXT));
        platform::Robot::click(hwnd, IDC_TIP_NEXT);
        shown.push_back(text(hwnd, IDC_TIP_TEXT));
        platform::Robot::setCheck(hwnd, IDC_TIP_DO_NOT_SHOW, true);
        platform::Robot::click(hwnd, IDCANCEL);
    });
    // Opening counts as a step forward from the number given: 5 of 5 wraps to tip 1, Previous
    // wraps back to 5 and Next returns to 1. The dialog closes through IDCANCEL, yet its tip
    // number and check state must still be handed back.
    CTotdDisplay dialog("brimolt.tip", TipOfTheDay::kTips, 5, 0);
    dialog.DoModal();
    platform::Robot::onModal({});
    EXPECT_EQ(shown, (std::vector<std::string>{"One", "Five", "One"}));
    EXPECT_EQ(dialog.tipNumber(), 1);
    EXPECT_EQ(dialog.checkState(), 1);
}

TEST_F(TipDialogTest, TheInstallTipDisablesTheCheckBox)
{
    // Starts as true so that the false expected below can only come from the handler having looked
    // at the box.
    bool boxEnabled = true;
    std::string shown;
    platform::Robot::onModal([&](HWND hwnd) {
        shown = text(hwnd, IDC_TIP_TEXT);
        boxEnabled = IsWindowEnabled(GetDlgItem(hwnd, IDC_TIP_DO_NOT_SHOW));
        platform::Robot::click(hwnd, IDCANCEL);
    });
    CTotdDisplay dialog("brimolt.tip", TipOfTheDay::kInstallTip, 2, 0);
    dialog.DoModal();
    platform::Robot::onModal({});
    EXPECT_EQ(shown, "Welcome");
    EXPECT_FALSE(boxEnabled);
    EXPECT_EQ(dialog.tipNumber(), 2) << "the install tip leaves the number alone";
}

TEST_F(TipDialogTest, TheTermsDialogShowsItsFileWithoutAPrinter)
{
    dir_.write(kTermsFile, rtf("Use of this data is licensed."));
    std::string caption, shown;
    bool printEnabled = true;
    platform::Robot::onModal([&](HWND hwnd) {
        char buffer[128] = {};
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        caption = buffer;
        shown = text(hwnd, IDC_TERMS_TEXT);
        printEnabled = IsWindowEnabled(GetDlgItem(hwnd, IDC_TERMS_PRINT));
        platform::Robot::click(hwnd, IDOK);
    });
    TermsAndConditionsDialog dialog(false);
    dialog.DoModal();
    platform::Robot::onModal({});
    EXPECT_EQ(caption, "License Agreement");
    EXPECT_EQ(shown, "Use of this data is licensed.");
    EXPECT_FALSE(printEnabled);
}

TEST_F(TipDialogTest, TheSampleInstallationHoldsTheTipsAndTheTermsThatAreShown)
{
    // Replaces the short brimolt.tip that SetUp wrote with the sample installation's own, so the
    // texts below are the sample's.
    sample::writeSampleRichText(sample::SampleInstallation(dir_.path()));
    struct Case {
        const char* dialog;
        std::function<void()> run;
        int control;
        std::string begins;
    };
    // The dialogs are built inside callables, so that they are created and run after the robot's
    // handler for that case is in place.
    const Case cases[] = {
        {"tips", [] { CTotdDisplay("brimolt.tip", TipOfTheDay::kTips, 0, 0).DoModal(); },
         IDC_TIP_TEXT, "Ctrl+H brings back the Home page"},
        {"install tip",
         [] { CTotdDisplay("brimolt.tip", TipOfTheDay::kInstallTip, 0, 0).DoModal(); }, IDC_TIP_TEXT,
         "Welcome to this version."},
        {"terms", [] { TermsAndConditionsDialog(false).DoModal(); }, IDC_TERMS_TEXT,
         "Terms and Conditions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::string shown;
        platform::Robot::onModal([&](HWND hwnd) {
            shown = text(hwnd, c.control);
            platform::Robot::click(hwnd, IDCANCEL);
        });
        c.run();
        platform::Robot::onModal({});
        // rfind with position 0 can match only at the start, so this tests a prefix; text() may
        // have cut the rest of a long text.
        EXPECT_EQ(shown.rfind(c.begins, 0), 0u) << shown;
    }
}

}  // namespace
}  // namespace kez
