// The note dialogs over Kez's resource library, driven by the robot.

#include <gtest/gtest.h>

#include <string>

#include <functional>

#include "data/KezDb.h"
#include "images/annotations/Annotations.h"
#include "images/display/AnnoNavigationDlg.h"
#include "images/display/AnnotationDialogs.h"
#include "images/display/ColorWarnDlg.h"
#include "images/display/ImageSettingsDlg.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "settings/ProfileFunctions.h"
#include "tests/data/AdbFixture.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDataBase.h"

namespace kez {
namespace {

// Runs the real dialogs and plays the user from a callback. A modal call does not return until its
// dialog closes, so each test first hands Robot::onModal a handler, which clicks, types and stores
// what it sees in captured variables; the checks follow after the call. The fixture makes the
// resource library the source of the dialogs for the length of a test. AnnoNavigatorTest adds a
// loaded note file and an owner window for the navigator, and the tree search runs on the sample
// data base without the fixture.
class AnnotationDialogsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The log is shared by the whole program, so entries of an earlier test must not be taken
        // for this one's.
        platform::MessageBoxes::clearLog();
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        AfxSetResourceHandle(library_);
    }
    void TearDown() override
    {
        // The handle is reset before the library is freed, so no resource lookup can reach an
        // unloaded module.
        AfxSetResourceHandle(nullptr);
        FreeLibrary(library_);
        GuiTest::TearDown();
    }
    static bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    static std::string textOf(HWND dialog, int id)
    {
        // Holds 511 characters and the closing zero; longer text is cut. Zeroed first, so a failed
        // read gives an empty string.
        char buffer[512] = {};
        GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
        return buffer;
    }

    test::TempDir dir_;
    HMODULE library_ = nullptr;
};

TEST_F(AnnotationDialogsTest, ANewNoteIsStoredOnlyWithText)
{
    ArticleAnnotation note;
    note.date = "Mon Dec 14 09:05:00 2026\n";
    // Each flag starts as the opposite of what is expected, so the test also fails if the handler
    // never runs.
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
    // OK replaces the date with a new one, which keeps the stored form with its closing newline;
    // the dialog showed the old date without it.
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
        // The handler is called for the confirmation box as well; that one has no delete button,
        // which tells the two apart.
        if (!GetDlgItem(dialog, AnnotateDialog::kDelete))
            return;  // the confirmation: answered as scripted
        // Seven presses clear the seven letters of "Caliper".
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
    // Deleting returns 2 and leaves the note as it was: the emptied text is not copied into it.
    EXPECT_EQ(note.note, "Caliper");
}

TEST_F(AnnotationDialogsTest, ColourWarningShowsOnFewColoursUntilTicked)
{
    // The tick is stored in the profile, so a file in the test's own folder takes it.
    setProfileFile(dir_.file("kez.ini"));
    struct Case {
        int kind, colours;
        bool due;
    };
    // Both values count: kinds 0 and 19 are not warned about even at 16 colours, and kind 21 is
    // not at 256.
    const Case cases[] = {{20, 16, true},   {22, 2, true},   {21, 256, false},
                          {20, -1, false},  // no colour table: never warned
                          {0, 16, false},   {19, 16, false}};
    for (const Case& c : cases)
        EXPECT_EQ(colorWarningDue(c.kind, c.colours), c.due) << c.kind << " " << c.colours;
    // Ticking the box closes the dialog and stops the warning.
    platform::Robot::onModal(
        [](HWND dialog) { platform::Robot::click(dialog, ColorWarnDlg::kDoNotShow); });
    ColorWarnDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The same pair as the first case, which was due before the tick.
    EXPECT_FALSE(colorWarningDue(20, 16));
    clearProfileFile();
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
            // The first dialog is the warning, known by its icon, and is closed with OK. The
            // handler returns there so that the case's button is pressed only in the note dialog
            // that follows.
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
        // Holds for both buttons: OK gives 1 and Cancel 3, but neither alters the text.
        EXPECT_EQ(note.note, "Torque 80 N.m");
    }
}


// A data base with no blocks: it only names the vehicle whose note file is loaded.
class VehicleOnlyDb : public KezDb {
public:
    // No block can be read, so tests on this data base can use notes but no tree nodes.
    std::optional<KezBlock> readBlock(std::int32_t) override { return std::nullopt; }
    bool checkDisc() override { return true; }
};

class AnnoNavigatorTest : public AnnotationDialogsTest {
protected:
    void SetUp() override
    {
        AnnotationDialogsTest::SetUp();
        setAnnotationFolder(dir_.path());
        db_.setCarId(7);
        owner_.Attach(topLevel());
    }
    void TearDown() override
    {
        // The owner lets go of its window and the shared note file is unloaded before the base
        // class ends the window test.
        owner_.Detach();
        unloadAnnotationFile();
        AnnotationDialogsTest::TearDown();
    }
    static ArticleAnnotation note(int featureType, const char* component)
    {
        ArticleAnnotation made;
        made.featureType = featureType;
        made.componentName = component;
        made.date = "Mon Dec 14 09:05:00 2026\n";
        made.note = "text";
        return made;
    }

    VehicleOnlyDb db_;
    CWnd owner_;
};

TEST_F(AnnoNavigatorTest, ListsTheFeaturesNotesAndClosesWhenTheLastIsGone)
{
    AnnotationFile& file = loadAnnotationFile(db_);
    ASSERT_TRUE(file.add(note(0, "Brakes"), true));
    ASSERT_TRUE(file.add(note(3, "Engine"), true));
    ASSERT_TRUE(file.add(note(0, "Steering"), true));

    // Just the notes of feature 0 are listed, so "Engine" with feature 3 is left out and two rows
    // remain.
    AnnoNavigationDlg* navigator = AnnoNavigationDlg::open(owner_);
    ASSERT_NE(navigator, nullptr);
    HWND window = navigator->m_hWnd;
    HWND list = GetDlgItem(window, AnnoNavigationDlg::kList);
    CListCtrl rows;
    rows.Attach(list);
    ASSERT_EQ(rows.GetItemCount(), 2);
    EXPECT_EQ(std::string(rows.GetItemText(0, 0)), "Brakes :  ");
    EXPECT_EQ(std::string(rows.GetItemText(1, 0)), "Steering :  ");
    // The row has a space where the stored date has its newline.
    EXPECT_EQ(std::string(rows.GetItemText(0, 1)), "Mon Dec 14 09:05:00 2026 ");
    // The list belongs to the navigator, so the wrapper must let go of it before it ends.
    rows.Detach();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, AnnoNavigationDlg::kJump)));
    platform::Robot::screenshot(window, dir_.file("navigator.png"));

    // Jump without a choice (Enter): the user is asked to choose.
    platform::Robot::answerMessageBoxes({IDOK});
    SendMessageA(window, WM_COMMAND, IDOK, 0);
    platform::Robot::pump();
    // Stops here on an empty log, since back() needs at least one entry.
    ASSERT_FALSE(platform::MessageBoxes::log().empty());
    EXPECT_EQ(platform::MessageBoxes::log().back().helpId, DWORD(IDH_ANNO_CHOOSE_FIRST));

    // Picking a row enables the jump.
    ASSERT_TRUE(platform::Robot::pickListViewRow(window, AnnoNavigationDlg::kList, 1));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, AnnoNavigationDlg::kJump)));

    // The feature's notes deleted: the refresh closes the navigator.
    ASSERT_TRUE(file.remove(file.notes()[2].get(), true));
    // The later place was removed first, which leaves "Brakes" at 0; taking 0 first would have
    // moved "Steering" from 2 to 1.
    ASSERT_TRUE(file.remove(file.notes()[0].get(), true));
    EXPECT_EQ(countFeatureAnnotations(0), 0);
    navigator->fillList();
    platform::Robot::pump();
    EXPECT_FALSE(IsWindow(window));
}


TEST(AnnoNavigatorSearchTest, FindsTheNotesPlaceInTheTree)
{
    test::AdbFiles files;
    auto db = files.open(sample::sampleMainDataBase());
    db->setCarId(1068);
    const DbNode root = db->rootNode(0);
    DbNode article, figure;
    // A std::function because the walk calls itself, which a lambda held in an auto variable
    // cannot do by its own name.
    std::function<void(const DbNode&)> walk = [&](const DbNode& node) {
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
            // A node is looked at before its children, and the empty() tests keep the first
            // article (type 4) and the first figure (type 5) met.
            if (child.type() == 4 && article.empty())
                article = child;
            if (child.type() == 5 && figure.empty())
                figure = child;
            if (child.hasChildren())
                walk(child);
        }
    };
    walk(root);
    ASSERT_FALSE(article.empty());
    ASSERT_FALSE(figure.empty());

    ArticleAnnotation onArticle;
    // An article's note finds its node by nodeId, a figure's note by extraId; equal offsets then
    // show that it is the same node.
    onArticle.nodeId = article.id();
    EXPECT_EQ(AnnoNavigationDlg::findAnnotatedNode(onArticle, root).offset(), article.offset());
    ImageAnnotation onFigure;
    onFigure.extraId = figure.id();
    EXPECT_EQ(AnnoNavigationDlg::findAnnotatedNode(onFigure, root).offset(), figure.offset());
    ArticleAnnotation nowhere;
    nowhere.nodeId = -1;
    EXPECT_TRUE(AnnoNavigationDlg::findAnnotatedNode(nowhere, root).empty());
}


TEST_F(AnnotationDialogsTest, ImageSettingsStartFromTheStoredTexts)
{
    setProfileFile(dir_.file("kez.ini"));
    struct Case {
        const char* size;
        const char* mode;
        int sizeShown, modeShown;
    };
    const Case cases[] = {{"Fit Width", "Pan", 2, 1}, {"Actual Size", "Zoom", 0, 0},
                          {"Medium", "", 1, 0}};  // unknown texts: fitted, zoom
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        writeProfileString("options", "PreferredImageSize", c.size);
        writeProfileString("options", "PreferredImageMode", c.mode);
        // OK is pressed at once, so the returned pair is what the dialog started with: size first,
        // then mode.
        platform::Robot::onModal([](HWND dialog) { platform::Robot::click(dialog, IDOK); });
        auto chosen = chooseImageSettings();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->first, c.sizeShown);
        EXPECT_EQ(chosen->second, c.modeShown);
    }
    // A size is clicked before Cancel, to show that cancelling gives no result even after a
    // choice.
    platform::Robot::onModal([](HWND dialog) {
        platform::Robot::click(dialog, ImageSettingsDlg::kSize);
        platform::Robot::click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(chooseImageSettings());
    clearProfileFile();
}

}  // namespace
}  // namespace kez
