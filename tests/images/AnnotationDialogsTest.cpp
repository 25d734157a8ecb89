// The note dialogs over Kez's resource library, driven by the robot.

#include <gtest/gtest.h>

#include <string>

#include "images/annotations/Annotation.h"
#include "images/display/AnnotationDialogs.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

class AnnotationDialogsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        AfxSetResourceHandle(library_);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(nullptr);
        FreeLibrary(library_);
        GuiTest::TearDown();
    }
    static bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    static std::string textOf(HWND dialog, int id)
    {
        char buffer[512] = {};
        GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
        return buffer;
    }

    HMODULE library_ = nullptr;
    test::TempDir dir_;
};

TEST_F(AnnotationDialogsTest, ANewNoteIsStoredOnlyWithText)
{
    ArticleAnnotation note;
    note.date = "Mon Dec 14 09:05:00 2026\n";
    bool okAtFirst = true, deleteAtFirst = true, okAfterTyping = false;
    std::string shownDate;
    platform::Robot::onModal([&](HWND dialog) {
        okAtFirst = enabled(dialog, IDOK);
        deleteAtFirst = enabled(dialog, AnnotateDialog::kDelete);
        shownDate = textOf(dialog, AnnotateDialog::kDate);
        platform::Robot::type("Pads at 3 mm");
        okAfterTyping = enabled(dialog, IDOK);
        platform::Robot::screenshot(dialog, dir_.file("note.png"));
        platform::Robot::click(dialog, IDOK);
    });
    EXPECT_EQ(runAnnotateDialog(note), 1);
    EXPECT_FALSE(okAtFirst);
    EXPECT_FALSE(deleteAtFirst);
    EXPECT_TRUE(okAfterTyping);
    EXPECT_EQ(shownDate, "Mon Dec 14 09:05:00 2026");
    EXPECT_EQ(note.note, "Pads at 3 mm");
    EXPECT_NE(note.date, "Mon Dec 14 09:05:00 2026\n");
    EXPECT_EQ(note.date.back(), '\n');
    EXPECT_TRUE(dir_.exists("note.png"));
}

TEST_F(AnnotationDialogsTest, ClearedTextKeepsDeleteAndDeletingAsksFirst)
{
    ImageAnnotation note;
    note.note = "Caliper";
    bool okAfterClearing = true, deleteAfterClearing = false;
    platform::Robot::answerMessageBoxes({IDNO, IDYES});
    platform::Robot::onModal([&](HWND dialog) {
        if (!GetDlgItem(dialog, AnnotateDialog::kDelete))
            return;  // the confirmation: answered as scripted
        for (int i = 0; i < 7; ++i)  // the caret starts after the text
            platform::Robot::key(VK_BACK);
        okAfterClearing = enabled(dialog, IDOK);
        deleteAfterClearing = enabled(dialog, AnnotateDialog::kDelete);
        platform::Robot::click(dialog, AnnotateDialog::kDelete);  // No: the dialog stays
        if (IsWindow(dialog))
            platform::Robot::click(dialog, AnnotateDialog::kDelete);  // Yes
    });
    EXPECT_EQ(runAnnotateDialog(note), 2);
    EXPECT_FALSE(okAfterClearing);
    EXPECT_TRUE(deleteAfterClearing);
    EXPECT_EQ(note.note, "Caliper");
}

TEST_F(AnnotationDialogsTest, AChangedNoteWarnsFirstAndOkStoresItUnedited)
{
    struct Case {
        int button;
        int result;
    };
    for (const Case c : {Case{IDOK, 1}, Case{IDCANCEL, 3}}) {
        ArticleAnnotation note;
        note.note = "Torque 80 N.m";
        note.changed = true;
        int dialogs = 0;
        bool warnedFirst = false;
        platform::Robot::onModal([&](HWND dialog) {
            if (++dialogs == 1) {
                warnedFirst = GetDlgItem(dialog, IDC_ANNO_CHANGED_ICON) != nullptr;
                platform::Robot::click(dialog, IDOK);
                return;
            }
            platform::Robot::click(dialog, c.button);
        });
        EXPECT_EQ(runAnnotateDialog(note), c.result);
        EXPECT_EQ(dialogs, 2);
        EXPECT_TRUE(warnedFirst);
        EXPECT_EQ(note.note, "Torque 80 N.m");
    }
}

}  // namespace
}  // namespace kez
