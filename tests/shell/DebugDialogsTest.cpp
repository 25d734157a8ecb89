// The debug dialogs and Where Am I: line breaks and tab stops of the debug dialog, the choices
// it reports to its owner, the help debug dialog's texts, and Where Am I's path, list, report
// and customer-service file (written whole: a failed write leaves the old report as it was).

#include <filesystem>
#include <sstream>

#include "data/DbNode.h"
#include "data/KezDbFile.h"
#include "data/Vocabulary.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Shell.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/resources/Modules.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/debug/TimingLog.h"
#include "shell/debug/WhereAmI.h"
#include "shell/features/Feature.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedString.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

// A line feed that already follows a carriage return is left alone, so text with mixed line ends
// comes out uniform and "\r\n" is not doubled. Each line feed is judged by the character before
// it, so "\n\n" becomes two full pairs.
TEST(DebugText, LoneLineFeedsGetACarriageReturn)
{
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"first\nsecond\r\nthird", "first\r\nsecond\r\nthird"}, Case{"\n\n", "\r\n\r\n"},
                   Case{"\r\n", "\r\n"}, Case{"none", "none"}, Case{"", ""}}) {
        EXPECT_EQ(DebugDlg::withCarriageReturns(c.in), c.out) << c.in;
    }
}

TEST(HelpDebugText, CommandNames)
{
    struct Case {
        int command;
        const char* name;
    };
    // A command without a name is shown with its number, as 15 is here.
    for (Case c : {Case{1, "HELP_CONTEXT"}, Case{3, "HELP_CONTENTS"}, Case{4, "HELP_HELPONHELP"},
                   Case{258, "HELP_COMMAND"}, Case{261, "HELP_PARTIALKEY"}, Case{15, "Unknown: 15"}}) {
        EXPECT_EQ(HelpDebugDlg::commandName(c.command), c.name);
    }
}

// An entry is written when its object is destroyed, so the inner line comes out before the outer
// one. The indent is two spaces for each level still open at that moment: one level for the inner
// entry, none for the outer.
TEST(TimingLogTest, NestedEntriesAreIndentedByTheLevelsLeft)
{
    // With a clock moved by hand the tick counts are exact: 15 for the inner entry, and 40 + 15 =
    // 55 for the outer one, which includes it.
    platform::Clock::setManual(5000, 0);
    std::ostringstream trace;
    TimingLog::setTrace(&trace);
    {
        TimingLog outer("Bulletin page");
        platform::Clock::advance(40);
        {
            TimingLog inner("Bulletin list");
            EXPECT_EQ(TimingLog::depth(), 2);
            platform::Clock::advance(15);
        }
    }
    // Detaches the local stream. An entry made without a trace writes nothing but must still bring
    // the depth back to 0.
    TimingLog::setTrace(nullptr);
    { TimingLog dropped("nowhere"); }
    platform::Clock::setReal();
    EXPECT_EQ(TimingLog::depth(), 0);
    // Each name has 13 characters and is followed by 37 spaces, 50 in all, with the indent not
    // counted.
    EXPECT_EQ(trace.str(), "  " + std::string("Bulletin list") + std::string(37, ' ') + "15 ticks\n" +
                               "Bulletin page" + std::string(37, ' ') + "55 ticks\n");
}

TEST(WhereAmIPath, RootFirstCurrentNodeLastRepeatsOnce)
{
    // Upwards from the shown node: an article, its information type, two components named
    // alike, the root.
    const std::vector<WhereAmIStep> up = {{"Pads\nFront", 5, 0},
                                          {"Removal", 2, 0},
                                          {"Brakes", 0, 812},
                                          {"Brakes", 0, 800},
                                          {"Root", 9, 0}};
    // The page's title is put in front and the steps are turned round. Five steps give four
    // entries after the title, because the two "Brakes" become one, which keeps the lower node's
    // 812 and not 800.
    std::vector<WhereAmIEntry> path = whereAmIPath("Descriptions and Repair", 2, up);
    const std::vector<WhereAmIEntry> expected = {{"Descriptions and Repair", 0}, {"Root", 0},
                                                 {"Brakes", 812},
                                                 {"Removal", 0},
                                                 {"Pads\nFront", 0}};
    EXPECT_EQ(path, expected) << "a name equal to its parent's is listed once, as the lower node";

    // With these values the steps are ignored and the path is the title alone; the path above was
    // built with 2.
    for (int plain : {0, 1, 6, 9, 10})
        EXPECT_EQ(whereAmIPath("Home", plain, up).size(), 1u) << plain;
    EXPECT_EQ(whereAmIPath("Estimating", 2, {{"", 5, 0}, {"Root", 9, 0}}).size(), 2u)
        << "a node without a name at the start adds nothing";

    // Each level is indented by two more spaces, and a line feed inside a name becomes a slash, so
    // that every entry stays on one line.
    const std::vector<std::string> lines = {"Descriptions and Repair", "  Root", "    Brakes",
                                            "      Removal", "        Pads/Front"};
    EXPECT_EQ(whereAmIListLines(path), lines);
    // In a name that begins with a line feed the later one stays as well: the text comes out
    // unchanged.
    EXPECT_EQ(whereAmIListLines({{"\nLead\nTwo", 0}})[0], "\nLead\nTwo") << "a leading line feed stays";
}

// An information type under a component is listed by its information-type row's name for that
// component: type 6 under a component of class 83 is the renamed row.
TEST(WhereAmIPath, AnInformationTypeTakesItsRowNameForItsComponent)
{
    test::ScopedString renamed(32922, "Exploded Views");
    sample::AdbWriter w("2.3");
    // Both components hold an information type 6, and just this one has class 83, so the two names
    // found below show that the lookup goes by the component and not by the type alone.
    sample::AdbComponent assembly{"Assembly",
                                  w.childListForAll({sample::addInformationType(w, 6)})};
    assembly.componentClass = 83;
    sample::AdbComponent engine{"Engine", w.childListForAll({sample::addInformationType(w, 6)})};
    sample::AdbHeader header;
    header.itTable = w.itTable({{6, 0, 0, "Testing"}});
    header.roots = {{0, sample::addToc(w, "Root",
                                       w.childListForAll({sample::addComponent(w, assembly),
                                                          sample::addComponent(w, engine)}))}};
    w.setHeader(header);
    test::TempDir dir;
    dir.write("main.adb", w.bytes());
    KezDbFile db(dir.file("main.adb"));
    db.setCarId(1001);
    DbNode assemblyNode = db.rootNode(0).firstChild();

    // The source set in the loop refers to a loop variable. This guard drops it even when a
    // failing ASSERT leaves the test early, so that no later call reaches a variable that is gone.
    struct SourceGuard {
        ~SourceGuard() { setFeatureNodeSource(nullptr); }
    } guard;
    Feature feature(kDescriptionsFeature, 0);
    for (const DbNode& component : {assemblyNode, assemblyNode.sibling(0)}) {
        DbNode infoType = component.firstChild();
        // Replaced on each pass, because the lambda holds infoType by reference and that variable
        // lasts for one pass.
        setFeatureNodeSource([&](Feature&) { return std::make_shared<DbNode>(infoType); });
        std::vector<WhereAmIEntry> path = whereAmIPathOf(feature);
        // The title, Root, the component and the information type: the component is at index 2 and
        // the type at 3.
        ASSERT_EQ(path.size(), 4u);
        EXPECT_EQ(path[2].text, component.name(true));
        EXPECT_EQ(path[3].text, component.componentClass() == 83 ? "Exploded Views" : "Testing");
    }
}

// One set of facts for both the file text and the printed report, so that the two layouts can be
// compared. Of the three path entries, just "Brakes" has an id other than 0.
WhereAmIFacts sampleFacts()
{
    WhereAmIFacts f;
    f.discId = "D:\\";
    f.disc = "BRIMP2611";
    f.vehicle = "2004 Fenwick Tarn 2.0L";
    f.version = "26.1";
    f.car.carId = 1068;
    f.car.yearText = "2004";
    f.car.make = "Fenwick";
    f.car.model = "Tarn";
    f.car.engine = "2.0L";
    f.path = {{"Descriptions and Repair", 0}, {"Brakes", 812}, {"Pads", 0}};
    return f;
}

TEST(WhereAmIReport, FileAndPrintedTexts)
{
    // Three lines with fields separated by bars: disc and version, the car, then the path as pairs
    // of name and id. An entry without an id still writes its 0, which keeps the pairs aligned,
    // and the last line has no line end.
    EXPECT_EQ(whereAmIFileText(sampleFacts()),
              "BRIMP2611|26.1\n1068|2004|Fenwick|Tarn|2.0L\nDescriptions and Repair|0|Brakes|812|Pads|0");
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 4;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    // Leaves it to mktime to decide on summer time, so that hour 14 comes back as 02 PM when the
    // report turns the time into local time again.
    tm.tm_isdst = -1;
    // Unlike the file text, the printed path leaves out the ids and shows the depth by indenting,
    // starting at two spaces.
    EXPECT_EQ(whereAmIReport(sampleFacts(), std::mktime(&tm)),
              "  \x9B 1m\x9B 16CWhere Am I?\n\n\x9B 0m\x9B 12C"
              "  Date: December 04, 2026\n\n  Time: 02:05 PM\n\n"
              "  Disc ID: D:\\\n\n  Disc: BRIMP2611\n\n  Vehicle: 2004 Fenwick Tarn 2.0L\n\n"
              "  Version: 26.1\n\n"
              "  Descriptions and Repair\n    Brakes\n      Pads\n");
}

TEST(WhereAmIReport, TheFileIsWrittenWholeOrNotAtAll)
{
    test::TempDir c;
    // Maps drive C to the temporary directory, so the fixed file name with its drive letter ends
    // up there.
    platform::Drives::define({'C', c.path(), DRIVE_FIXED, "", 0});
    ASSERT_TRUE(writeWhereAmIFile(kWhereAmIFile, "old report"));
    EXPECT_EQ(c.read("WhereAmI.txt"), "old report");

    std::string big(4096, 'x');
    // The 4096 bytes go past the 1024-byte limit, so the write fails after it has begun. The limit
    // is set in a child process, which leaves this one free to go on writing files.
    EXPECT_TRUE(test::inChildWithFileSizeLimit(1024, [&] { return !writeWhereAmIFile(kWhereAmIFile, big); }));
    EXPECT_EQ(c.read("WhereAmI.txt"), "old report") << "a failed write leaves the old report";
    // A count of 1 shows that the failed write also left no partly written file next to the
    // report.
    int files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(c.path()))
        ++files;
    EXPECT_EQ(files, 1) << "and nothing beside it";

    EXPECT_FALSE(writeWhereAmIFile("q:\\WhereAmI.txt", "no such drive"));
    // The drive table is shared by the whole process, so the mapping must not outlive the
    // directory behind it.
    platform::Drives::remove('C');
}

// The dialogs over Kez's resource library.
class DebugDialogTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        // Dialog templates are looked up through this handle, so it has to be set before a test
        // opens a dialog.
        AfxSetResourceHandle(library_);
        owner_ = topLevel();
    }
    // The reverse of SetUp: the windows go first, then the resource handle is reset, and the
    // library is freed last, when nothing refers to its resources any more.
    void TearDown() override
    {
        GuiTest::TearDown();
        AfxSetResourceHandle(nullptr);
        FreeLibrary(library_);
    }

    HMODULE library_ = nullptr;
    HWND owner_ = nullptr;
};

// A window procedure is a plain function with no object behind it, so what it receives is kept
// here. The test clears it before use.
std::vector<WPARAM> g_ownerCommands;

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_ownerCommands.push_back(wParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(DebugDialogTest, TheDebugDialogShowsItsTextAndReportsNewChoices)
{
    SetWindowLongPtrA(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ownerProc));
    g_ownerCommands.clear();
    CWnd owner;
    owner.Attach(owner_);
    DebugDlg dialog(&owner);
    const int stops[12] = {8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96};
    dialog.setTabStops(12, stops);
    // Twelve stops were passed in; the dialog keeps no more than its maximum.
    EXPECT_EQ(dialog.tabStopCount(), DebugDlg::kMaxTabStops);

    std::string caption, text;
    bool secondChecked = false;
    // Must be set before showModal, which does not return until the dialog is closed. The handler
    // copies the texts out while the window exists and ends with OK, without which the call would
    // not come back.
    platform::Robot::onModal([&](HWND hwnd) {
        char buffer[256] = {};
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        caption = buffer;
        GetDlgItemTextA(hwnd, kDebugText, buffer, sizeof buffer);
        text = buffer;
        // The choice buttons have consecutive ids, while showModal and choice() count from 1:
        // choice 2 is the button at kDebugChoice1 + 1.
        secondChecked = IsDlgButtonChecked(hwnd, kDebugChoice1 + 1) == BST_CHECKED;
        platform::Robot::click(hwnd, kDebugChoice1 + 1);  // already chosen: nobody is told
        platform::Robot::click(hwnd, kDebugChoice1 + 2);
        platform::Robot::click(hwnd, IDOK);
    });
    dialog.showModal("Debug Image", "Car:\t2004\nIds:\t1\r\n", "Raw", "Markup", "Layout", 2);
    // Removes the handler, which refers to this test's local variables.
    platform::Robot::onModal({});
    // The window belongs to the fixture. Detaching keeps the local CWnd from destroying it when it
    // goes out of scope.
    owner.Detach();
    EXPECT_EQ(caption, "Debug Image");
    EXPECT_EQ(text, "Car:\t2004\r\nIds:\t1\r\n");
    EXPECT_TRUE(secondChecked);
    // Two choice buttons were clicked, but one message arrives: just the change from choice 2 to
    // choice 3 is reported.
    EXPECT_EQ(g_ownerCommands, std::vector<WPARAM>{static_cast<WPARAM>(kDebugChoice1 + 2)});
    EXPECT_EQ(dialog.choice(), 3);
}

// The dialog names the request; its "open topic" button opens the topic through the
// application's own help call, at the topic of the help id.
TEST_F(DebugDialogTest, TheHelpDebugDialogNamesTheRequestAndOpensItsTopic)
{
    CWinApp app("kez");
    app.EnableHtmlHelp();
    app.InitApplication();
    // The list of requests is shared, so it is emptied to make the single request counted below
    // the one from this dialog.
    platform::Desktop::clearRequests();
    std::string id, command;
    platform::Robot::onModal([&](HWND hwnd) {
        char buffer[128] = {};
        GetDlgItemTextA(hwnd, kHelpIdText, buffer, sizeof buffer);
        id = buffer;
        GetDlgItemTextA(hwnd, kHelpCommandText, buffer, sizeof buffer);
        command = buffer;
        // Opening the topic leaves the dialog up; the OK after it is what closes it.
        platform::Robot::click(hwnd, kHelpOpenTopic);
        platform::Robot::click(hwnd, IDOK);
    });
    platform::MessageBoxes::setQuiet(true);
    HelpDebugDlg dialog;
    EXPECT_EQ(dialog.showModal(131173, 258), IDOK);
    platform::Robot::onModal({});
    platform::MessageBoxes::setQuiet(false);
    platform::MessageBoxes::clearLog();
    EXPECT_EQ(id, "Help ID:  131173");
    EXPECT_EQ(command, "Command:  HELP_COMMAND");
    ASSERT_EQ(platform::Desktop::requests().size(), 1u);
    EXPECT_EQ(platform::Desktop::requests()[0].file, app.m_pszHelpFilePath);
    // The request goes out as HH_HELP_CONTEXT with the help id as its topic. The command 258
    // passed to the dialog is just displayed.
    EXPECT_EQ(platform::Desktop::requests()[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(platform::Desktop::requests()[0].topic, "131173");
}

TEST_F(DebugDialogTest, WhereAmIWithoutAnApplicationShowsAnEmptyPathAndNoPrint)
{
    // Both start at values the test does not expect, so it fails if the handler never runs.
    bool printEnabled = true;
    int lines = -1;
    platform::Robot::onModal([&](HWND hwnd) {
        printEnabled = IsWindowEnabled(GetDlgItem(hwnd, kWherePrint));
        lines = static_cast<int>(SendDlgItemMessageA(hwnd, kWherePath, LB_GETCOUNT, 0, 0));
        platform::Robot::click(hwnd, IDOK);
    });
    WhereAmI dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    platform::Robot::onModal({});
    EXPECT_FALSE(printEnabled);
    EXPECT_EQ(lines, 0);
    // The facts can still be read after the dialog's window has closed.
    EXPECT_TRUE(dialog.facts().disc.empty());
}

}  // namespace
}  // namespace kez
