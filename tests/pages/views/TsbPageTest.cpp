// The bulletin list page in a running Kez over a small data base: the orders, gathering with
// groups, duplicates and the related list, the progress dialog's threshold, the length limit,
// clicks on a row's icon and text, the keyboard focus across a re-sort, the stored order and
// the printed list.

#include <memory>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "pages/views/TsbPage.h"
#include "pages/views/TsbWnd.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/KezApp.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/features/StateHistory.h"
#include "shell/frame/MainFrame.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/ShellCommands.h"
#include "shell/services/ShellServices.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

// Turns the application's request to end the process into an int exception carrying the exit code.
// The throw also keeps the [[noreturn]] promise, so an exit during a test unwinds to the test
// framework instead of killing the test program.
class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// Stands in for the feature that would open a bulletin. The three ways of going to a node share
// one list of ids, so a test checks which bulletin was opened and how often, not by which call;
// images leave no trace.
class RecordingNavigation : public FeatureCommands {
public:
    void followLink(const DbNode& node) override { went.push_back(node.id()); }
    void jumpTo(const DbNode& node) override { went.push_back(node.id()); }
    void showImage(const DbNode&) override {}
    void goTo(const DbNode& node) override { went.push_back(node.id()); }
    std::vector<std::int32_t> went;
};

// The pointers are borrowed from the page or from the test's own vector, so only the numbers are
// copied out, in list order, for comparison with plain strings.
std::vector<std::string> numbersOf(const std::vector<TsbItem*>& list)
{
    std::vector<std::string> out;
    for (const TsbItem* item : list)
        out.push_back(item->number);
    return out;
}

TEST(TsbItemTest, OrdersPutLaterGatheredFirstAmongEqualKeysAndDatesNewestFirst)
{
    struct Case {
        const char* what;
        int order;
        std::vector<TsbItem> gathered;
        std::vector<std::string> expected;  // numbers
    };
    // Each case lists its items in the order of gathering. The rule for ties is pinned by the last
    // case, where equal dates carry different numbers: "second" is gathered later and so must come
    // out first.
    const std::vector<Case> cases = {
        {"numbers", TsbPage::kByNumber,
         {{"B-2", "x", "990101"}, {"A-1", "y", "990101"}, {"B-2", "z", "990101"}},
         {"A-1", "B-2", "B-2"}},
        {"titles", TsbPage::kByTitle,
         {{"1", "Oil", "990101"}, {"2", "Fan", "990101"}, {"3", "Belt", "990101"}},
         {"3", "2", "1"}},
        // Years 00 to 49 are the 2000s: 2049, 2000, 1999, 1950.
        {"dates", TsbPage::kByDate,
         {{"99", "a", "991231"}, {"00", "b", "000101"}, {"50", "c", "500101"},
          {"49", "d", "491231"}},
         {"49", "00", "99", "50"}},
        {"equal dates", TsbPage::kByDate,
         {{"first", "a", "991203"}, {"second", "b", "991203"}},
         {"second", "first"}},
    };
    for (const Case& c : cases) {
        // insertSorted() stores pointers to the items, so they are copied into a vector that is
        // complete before the first insertion; adding to it later could move the items and leave
        // the sorted list dangling.
        std::vector<TsbItem> items = c.gathered;
        std::vector<TsbItem*> sorted;
        for (TsbItem& item : items)
            TsbPage::insertSorted(sorted, &item, c.order);
        EXPECT_EQ(numbersOf(sorted), c.expected) << c.what;
    }
    struct Month {
        const char* date;
        const char* name;
    };
    for (Month m : {Month{"991203", "Dec"}, Month{"000115", "Jan"}, Month{"12", "???"},
                    Month{"991303", "???"}, Month{"990003", "???"}, Month{"", "???"}})
        EXPECT_EQ(TsbItem("n", "t", m.date).monthName(), m.name) << m.date;
}

// "Manual"
//   "Engine": "Technical Service Bulletins" (group "Group" [E3, E2], E1, E2),
//             "Related Bulletins" [E1, R5]
//   "Brakes": "Technical Service Bulletins" [B6]
class TsbPageTest : public test::GuiTest {
protected:
    // Puts the resource pack, the installation, the data base, the default printer and the printer
    // manager's factory in place before the application starts. A failed ASSERT leaves this method
    // early; the test body is then skipped, but TearDown() still runs and must cope with a
    // half-built fixture.
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        writeDataBase();
        platform::PrinterInfo pdf;
        pdf.name = "Bulletin Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        // A fixed view size keeps the row positions, which the click test and the photograph
        // depend on, the same from run to run.
        view().SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    }

    // Undoes SetUp() roughly backwards: the application stops while its services and printer still
    // exist, then both are taken away, and the base fixture destroys whatever windows are left.
    // The services and the printer list are shared by the whole process, so leftovers would reach
    // the next test.
    void TearDown() override
    {
        platform::MessageBoxes::clearScript();
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        platform::Printers::remove("Bulletin Test PDF");
        test::GuiTest::TearDown();
    }

    // Writes the tree bottom up, because a parent's child list needs the references of blocks
    // already written: articles, bulletins, group, components, root. The header, which names the
    // root, is set before the bytes are taken.
    void writeDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        auto bulletin = [&](const std::string& number, const std::string& date, bool interest) {
            BlockRef article = addArticle(w, number + " text.");
            return addBulletin(w, {"Bulletin " + number, w.childListForAll({article}),
                                   1u << adb::Article, 0, number, date, "", interest});
        };
        // The dates are chosen for the tests: E1 and E3 share one to show the order of ties, E2 is
        // the newest because 00 counts as 2000, and R5's is too short to have a month.
        BlockRef e1 = bulletin("E1", "991203", true), e2 = bulletin("E2", "000115", false),
                 e3 = bulletin("E3", "991203", false), r5 = bulletin("R5", "12", false),
                 b6 = bulletin("B6", "950505", false);
        BlockRef group = addToc(w, "Group", w.childListForAll({e3, e2}));
        // E2 is reachable twice in the bulletin list, through the group and directly, and E1
        // stands in both the bulletin and the related list. These two repeats are what the
        // gathering test needs.
        BlockRef engine = addComponent(
            w, {"Engine",
                w.childListForAll({addInformationType(w, 13, w.childListForAll({group, e1, e2})),
                                   addInformationType(w, 283, w.childListForAll({e1, r5}))}),
                kNoBlock, 'C', 100});
        BlockRef brakes = addComponent(
            w, {"Brakes", w.childListForAll({addInformationType(w, 13, w.childListForAll({b6}))}),
                kNoBlock, 'C', 101});
        AdbHeader header;
        // The numbers 13 and 283 must match those given to addInformationType() above; the texts
        // beside them reappear in the headings the tests expect.
        header.itTable = w.itTable(
            {{13, 32000, 0, "Technical Service Bulletins"}, {283, 0, 0, "Related Bulletins"}});
        header.roots = {{0, addToc(w, "Manual", w.childListForAll({engine, brakes}))}};
        w.setHeader(header);
        dir_.write("tsb.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("tsb.adb"));
        db_->setCarId(1);
    }

    // The bulletins of a component, as the feature records the walk to them.
    DbNode bulletins(bool brakes)
    {
        // The first child of the root is Engine, and sibling(0) steps from there to Brakes. In
        // both components the first child is the list of type 13, so the related list of Engine is
        // never returned here.
        DbNode component = db_->rootNode(0).firstChild();
        if (brakes)
            component = component.sibling(0);
        DbNode list = component.firstChild();
        feature_.currentState()->record(list, kDescriptionsFeature);
        return list;
    }

    GuiView& view() { return *app_->panes().currentView(); }

    // Creates the page on the first call and gives the same page a new node on later ones, so a
    // reference from an earlier show() stays usable. The walk is recorded in the feature's state
    // before setNode() runs, since its argument is evaluated first.
    TsbPage& show(bool brakes = false)
    {
        if (!page_)
            page_ = new TsbPage(&view(), &feature_, &navigation_);
        page_->setNode(bulletins(brakes));
        return *page_;
    }

    // The rows' numbers in the order the window shows them (one keyboard group per row).
    std::vector<std::string> shownRows()
    {
        std::vector<std::string> out;
        // Stops count from 1, and the stops of a row follow one another with the bulletin's id as
        // their key, so a row is taken only when the key changes: keys 7, 7, 9 give two rows.
        // Starting from 0 relies on no bulletin having the id 0.
        std::int32_t last = 0;
        JumpStore& links = *page_->window()->jumpStore();
        for (int n = 1; n <= links.count(); ++n)
            if (std::int32_t id = links.linkAt(n)->key; id != last) {
                last = id;
                out.push_back(page_->findNode(id).number());
            }
        return out;
    }

    // The keyboard stop of a row's title (its last stop).
    int titleStop(const std::string& number)
    {
        JumpStore& links = *page_->window()->jumpStore();
        // The loop runs on after a match so that the row's last stop wins. 0 means that no row has
        // the number, which cannot be mistaken for a stop because they begin at 1.
        int found = 0;
        for (int n = 1; n <= links.count(); ++n)
            if (page_->findNode(links.linkAt(n)->key).number() == number)
                found = n;
        return found;
    }

    // The text of the one document printed, as pdftotext reads it.
    std::string printedText()
    {
        // Works the print queue in the test's own thread for as long as a call reports 1, so the
        // document is in the spool folder before it is listed.
        while (app_->printer()->processQueue() == 1) {
        }
        std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
        // A wrong count comes back as text instead of an assertion; the caller's searches then
        // fail and print it.
        if (documents.size() != 1)
            return "documents: " + std::to_string(documents.size());
        return test::run("pdftotext -layout " +
                         test::shellQuoted(dir_.file("spool") + "/" + documents[0]) + " -");
    }

    // Members are destroyed in reverse order, so the folder is declared first and outlives the
    // data base opened from a file in it.
    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    std::unique_ptr<TestApp> app_;
    DnRFeature feature_;
    RecordingNavigation navigation_;
    // Created by the first show() and not deleted by the fixture; tests that build their own pages
    // leave it null.
    TsbPage* page_ = nullptr;
};

TEST_F(TsbPageTest, GathersEachBulletinOnceWithTheRelatedOnesNotInTheList)
{
    TsbPage& page = show();
    ASSERT_NE(page.window(), nullptr);
    // The group's bulletins come first; E2 stands in the group and directly below the node.
    EXPECT_EQ(numbersOf(page.list(TsbPage::kGathered, false)),
              (std::vector<std::string>{"E3", "E2", "E1"}));
    // E1 is in the related list too, but it already stands in the main list, so only R5 remains.
    EXPECT_EQ(numbersOf(page.list(TsbPage::kGathered, true)), std::vector<std::string>{"R5"});
    EXPECT_EQ(page.heading(), "Technical Service Bulletins");
    EXPECT_EQ(page.relatedHeading(), "Related Bulletins Engine");
    // By date, the newest first; among the two of December 1999 the later gathered.
    ASSERT_EQ(page.sortOrder(), TsbPage::kByDate);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"E2", "E1", "E3", "R5"}));
    EXPECT_EQ(page.helpId(), 2005);
    EXPECT_TRUE(test::photograph(view().m_hWnd, dir_, "bulletins-by-date"));

    // Another component's list finds its own related list (none here).
    show(true);
    EXPECT_TRUE(page.relatedNode().empty());
    EXPECT_TRUE(page.list(TsbPage::kGathered, true).empty());
    EXPECT_EQ(page.heading(), "Technical Service Bulletins for Brakes");
    EXPECT_EQ(shownRows(), std::vector<std::string>{"B6"});
}

// The title bar shows the telephone, highlighted while the bars are.
TEST_F(TsbPageTest, TheTitleBarsPictureFollowsTheHighlight)
{
    // Going back to false after true shows that the picture is chosen anew and does not stay
    // highlighted.
    for (bool highlighted : {false, true, false}) {
        SCOPED_TRACE(highlighted);
        setHighlightBars(highlighted);
        show();
        EXPECT_EQ(app_->mainFrame()->titleBar().titleWnd().bitmap(),
                  findBitmap(highlighted ? "PHONEH" : "PHONEW"));
    }
}

TEST_F(TsbPageTest, TheProgressDialogShowsFromFiftyUnits)
{
    struct Case {
        int bulletins;
        bool shown;
    };
    // With Units::Twice each bulletin counts for two units: 24 make 48, below the threshold, and
    // 25 make exactly 50, the first total to show the dialog.
    for (Case c : {Case{24, false}, Case{25, true}}) {
        TSBProgress progress(c.bulletins, TSBProgress::Units::Twice);
        EXPECT_EQ(progress.total(), 2 * c.bulletins);
        ASSERT_EQ(progress.dialog() != nullptr, c.shown) << c.bulletins;
        if (!c.shown)
            continue;
        CString caption;
        progress.dialog()->GetWindowText(caption);
        EXPECT_EQ(std::string(caption), "Gathering Bulletins");
        // Step size 50 / 18 = 2: the first step and every second one advance the bar.
        for (int i = 0; i < 5; ++i)
            progress.step();
        // Steps 1, 3 and 5 advance the bar, steps 2 and 4 do not.
        EXPECT_EQ(progress.dialog()->bar().GetPos(), 3);
    }
    // 32767 is the last length accepted; one more raises the error, whose code is checked as well
    // as its type.
    EXPECT_NO_THROW(TsbWnd::checkLength(32767));
    try {
        TsbWnd::checkLength(32768);
        ADD_FAILURE() << "no error at 32768";
    } catch (const CommandStringException& e) {
        EXPECT_EQ(e.code(), MessageCode::ArticleTooLong);
    }
}

TEST_F(TsbPageTest, ARowsIconAndTextOpenTheSameBulletinAndTheFocusSurvivesAReSort)
{
    TsbPage& page = show();
    TsbWnd& window = *page.window();
    // Lets any pending paint happen before the links' rectangles are read for the clicks.
    window.UpdateWindow();
    int stop = titleStop("E1");
    ASSERT_GT(stop, 0);
    RECT title = window.jumpStore()->linkAt(stop)->rect;
    int middle = (title.top + title.bottom) / 2;
    window.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(title.left + 2, middle));
    // The icon stands just left of the title.
    window.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(title.left - 4, middle));
    std::int32_t e1 = page.findNode(window.jumpStore()->linkAt(stop)->key).id();
    EXPECT_EQ(navigation_.went, (std::vector<std::int32_t>{e1, e1}));
    // Enter on the first row's keyboard stop opens the first bulletin (E2, the newest).
    page.focusList()->focusCurrent();
    EXPECT_TRUE(page.handleKey(VK_RETURN));
    ASSERT_EQ(navigation_.went.size(), 3u);
    EXPECT_EQ(page.findNode(navigation_.went.back()).number(), "E2");

    // E1 moves from the second row to the first under the new order, so the number of its stop
    // changes. The focus is therefore compared by bulletin id, not by stop.
    window.setCurrentLink(stop);
    page.setSortOrder(TsbPage::kByNumber);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"E1", "E2", "E3", "R5"}));
    EXPECT_EQ(window.focusedId(), e1);
    EXPECT_EQ(getProfileInt("TSB Page", "Sorted By", 0), TsbPage::kByNumber);
    // The sort bar's title button sorts by title.
    ASSERT_NE(page.sortBar(), nullptr);
    page.OnCmdMsg(TsbPage::kSortByTitleCommand, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(page.sortOrder(), TsbPage::kByTitle);
}

TEST_F(TsbPageTest, AStoredOrderOutsideTheListsIsTakenAsByDate)
{
    for (int stored : {-1, 4, 99}) {
        writeProfileInt("TSB Page", "Sorted By", stored);
        auto* page = new TsbPage(&view(), &feature_, &navigation_);
        EXPECT_EQ(page->sortOrder(), TsbPage::kByDate) << stored;
    }
    // 0 is a valid stored order, the order of gathering, and must not be treated like a missing
    // setting.
    writeProfileInt("TSB Page", "Sorted By", 0);
    EXPECT_EQ((new TsbPage(&view(), &feature_, &navigation_))->sortOrder(), TsbPage::kGathered);
}

TEST_F(TsbPageTest, AFontChangeAfterANewDataBaseWaitsForTheNextShow)
{
    TsbPage& page = show();
    page.OnCmdMsg(kShowFeaturePageCommand, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(page.window(), nullptr);
    // The page has no window at this point, so the font change must pass without needing one; the
    // window comes back only through the next show().
    page.OnCmdMsg(kFontsChangedCommand, CN_COMMAND, nullptr, nullptr);
    show();
    EXPECT_NE(page.window(), nullptr);
}

TEST_F(TsbPageTest, TheListPrintsWithItsRelatedSectionAndTheEstimateHeader)
{
    TsbPage& page = show();
    // print() opens a modal dialog and would wait in it, so the answer is set up before the call.
    platform::Robot::onModal([](HWND box) { platform::Robot::click(box, IDOK); });
    page.print(nullptr, "1995 Jeep Cherokee");
    const std::string& heading = page.printedHeading();
    EXPECT_NE(heading.find("1995 Jeep Cherokee\n\n"), std::string::npos);
    EXPECT_NE(heading.find("Technical Service Bulletins\n\n"), std::string::npos);
    EXPECT_NE(heading.find("Number"), std::string::npos);
    const std::string& body = page.printedBody();
    std::string g = "\x9b 18G", d = "\x9b 22G", t = "\x9b 28G";
    EXPECT_EQ(body.find("E2" + g + "Jan" + d + "00" + t + "Bulletin E2\n"), 0u) << body;
    EXPECT_NE(body.find("Related Bulletins Engine:\n"), std::string::npos);
    EXPECT_NE(body.find("R5" + g + "???" + d + "12" + t + "Bulletin R5\n"), std::string::npos);

    // With "NoEWS" the estimate header stays out.
    std::string withHeader = heading;
    writeProfileInt("Options", "NoEWS", 1);
    platform::Robot::onModal([](HWND box) { platform::Robot::click(box, IDOK); });
    ASSERT_NE(app_->printer(), nullptr);
    page.print(app_->printer(), "1995 Jeep Cherokee");
    EXPECT_LT(page.printedHeading().size(), withHeader.size());
    // Although print() ran twice, exactly one document is expected: the first call was given no
    // printer manager.
    std::string text = printedText();
    for (const char* expected : {"1995 Jeep Cherokee", "Technical Service Bulletins", "Number",
                                 "Bulletin E2", "Related Bulletins Engine", "Bulletin R5"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
}  // namespace kez
