// The table-of-contents page in a running Kez over a small data base: the rows it makes for
// folders, books and articles, how far it opens books in place, the id pool of its rows, clicks,
// printing and the partner row; and the feature titles made as rows.

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "html/print/PrinterManager.h"
#include "pages/views/RepairPages.h"
#include "pages/views/TocPage.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/frame/MainFrame.h"
#include "shell/owncontrols/FeatureTitle.h"
#include "shell/owncontrols/TocText.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// A feature reduced to its type, the part these tests vary: the page's help topic and its partner
// row depend on it. Activation does nothing but report success.
class TestFeature : public Feature {
public:
    explicit TestFeature(int type) : Feature(type, 354) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
};

// Records where the page asks the feature to go.
class RecordingNavigation : public FeatureCommands {
public:
    // Three of the four requests feed the same list, so a test learns which node was asked for but
    // not by which call. Image requests leave no trace.
    void followLink(const DbNode& node) override { went.push_back(node.id()); }
    void jumpTo(const DbNode& node) override { went.push_back(node.id()); }
    void showImage(const DbNode&) override {}
    void goTo(const DbNode& node) override { went.push_back(node.id()); }
    std::vector<std::int32_t> went;
};

class RecordingPrinter : public PrinterManager {
public:
    // Nothing is printed. The entry joins node name and title, so printing the root under the
    // title "Manual" leaves "Manual 'Manual'". The number of copies or mode in the third argument
    // is not recorded.
    int printNode(const DbNode& node, const std::string& title, int) override
    {
        printed.push_back(node.qualifiedName() + " '" + title + "'");
        return 1;
    }
    std::vector<std::string> printed;
};

// "Manual"
//   "Engine": "Description & Operation" (an article), "Testing" (an article)
//   "Electrical" (an article)
//   "Empty Group": "Leaf" (nothing)
class TocPageTest : public test::GuiTest {
protected:
    // The order matters: the resource pack, the installation and the data base are in place before
    // the application starts. The message box log is emptied first because the printing test
    // counts its entries.
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        writeDataBase();
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }

    // Scripted answers a test did not use are dropped so that they cannot answer a box in the next
    // test. The application stops before the shell services it ran with are replaced by fresh
    // ones.
    void TearDown() override
    {
        platform::MessageBoxes::clearScript();
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        test::GuiTest::TearDown();
    }

    void writeDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        // A folder's record needs the references of its children, so the tree is written from the
        // leaves up. A folder without children gets no child list at all, which is how "Leaf"
        // comes to hold nothing.
        auto folder = [&](const std::string& name, std::vector<BlockRef> children) {
            return addToc(w, name, children.empty() ? kNoBlock : w.childListForAll(children));
        };
        BlockRef engine = folder(
            "Engine", {folder("Description & Operation", {addArticle(w, std::string("D.\n"))}),
                       folder("Testing", {addArticle(w, std::string("T.\n"))})});
        BlockRef electrical = folder("Electrical", {addArticle(w, std::string("E.\n"))});
        BlockRef empty = folder("Empty Group", {folder("Leaf", {})});
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
        // The root is filed under 0, the number with which root() asks for it again.
        header.roots = {{0, folder("Manual", {engine, electrical, empty})}};
        w.setHeader(header);
        dir_.write("toc.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("toc.adb"));
        db_->setCarId(1);
    }

    DbNode root() const { return db_->rootNode(0); }
    // Walks the direct children only, from the first through its siblings. An unknown name gives
    // an empty node, so a misspelt name surfaces later as an odd id or an empty page rather than
    // as an error here.
    DbNode child(const DbNode& parent, const std::string& name) const
    {
        for (DbNode n = parent.firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == name)
                return n;
        return {};
    }

    GuiView& view() { return *app_->panes().currentView(); }

    // The page is not held by a smart pointer here; after construction it can also be reached
    // through the view's page(), as some tests do. The feature is passed by reference and must
    // outlive the page's use of it.
    TocPage* showPage(const DbNode& node, Feature& feature)
    {
        auto* page = new TocPage(&view(), &feature, &navigation_);
        page->setNode(node);
        return page;
    }

    // What a user can tell about a row. Comparison covers all five fields, so one wrong indent or
    // icon fails the whole list, and the stream operator makes the mismatch readable in the test's
    // output.
    struct Row {
        std::string text;
        int x;
        std::string icon;
        bool link;  // link-coloured
        bool clickable;
        bool operator==(const Row&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Row& r)
        {
            return out << "{" << r.text << ", " << r.x << ", " << r.icon << ", " << r.link
                       << ", " << r.clickable << "}";
        }
    };
    std::vector<Row> rows()
    {
        std::vector<Row> out;
        // Controls of other kinds are skipped, and the rows come in the view's control order,
        // which the expected lists rely on. A visited or home colour does not count as a link
        // here.
        for (const auto& control : view().controls())
            if (auto* row = dynamic_cast<TocText*>(control.get()))
                out.push_back({row->text(), static_cast<int>(row->rect()->left), row->iconName(),
                               row->textColour() == colors().jump, row->isClickable()});
        return out;
    }
    // Gives the first row with exactly this text, or null. The pointer belongs to the view's
    // controls, so it has to be looked up again after the page rebuilds its rows.
    TocText* rowOf(const std::string& text)
    {
        for (const auto& control : view().controls())
            if (auto* row = dynamic_cast<TocText*>(control.get()); row && row->text() == text)
                return row;
        return nullptr;
    }

    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    std::unique_ptr<TestApp> app_;
    RecordingNavigation navigation_;
};

TEST_F(TocPageTest, FoldersThatFitOpenInPlaceWithTheirArticlesIndented)
{
    TestFeature feature(kDescriptionsFeature);
    showPage(root(), feature);
    std::vector<Row> expected = {
        {"Engine", 8, "OpenFolder", false, false},
        {"Description & Operation", 44, "Article", true, true},
        {"Testing", 44, "Article", true, true},
        {"Electrical", 8, "Article", true, true},
        // Its folder holds nothing to show: it stays a closed book.
        {"Empty Group", 8, "ClosedBook", true, true},
    };
    EXPECT_EQ(rows(), expected);
    // Rows follow one another by their height and the gap, and the clickable ones are the
    // page's nodes.
    auto* page = dynamic_cast<TocPage*>(view().page());
    ASSERT_NE(page, nullptr);
    TocText* first = rowOf("Engine");
    TocText* second = rowOf("Description & Operation");
    EXPECT_EQ(first->rect()->top, 4);
    EXPECT_EQ(second->rect()->top, first->rect()->bottom + page->rowGap());
    // Five rows but four nodes: the opened "Engine" is only a heading and is not clickable.
    EXPECT_EQ(page->nodes().size(), 4u);
    EXPECT_TRUE(test::photograph(view().m_hWnd, dir_, "contents"));
}

// The rows of the root's three children leave room to open the folders when they and the four
// rows below them fit: eight rows. While the title bar is hidden its height is taken off the
// view's first.
TEST_F(TocPageTest, FoldersOpenWhenTheirRowsFitTheBudget)
{
    TestFeature feature(kDescriptionsFeature);
    CMainFrame* main = app_->mainFrame();
    const struct {
        const char* what;
        int rows;
        bool titleBar;
        const char* engineIcon;
    } cases[] = {
        {"eight rows", 8, true, "OpenFolder"},
        {"seven rows", 7, true, "ClosedBook"},
        {"eight rows, the title bar hidden", 8, false, "ClosedBook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main->showTitleBar(c.titleBar);
        platform::Robot::pump();
        // Rows of the previous case are removed first, otherwise the lookup of "Engine" could find
        // an old row with the old icon.
        view().deleteAllControls();
        auto* page = new TocPage(&view(), &feature, &navigation_);
        CRect client, outer;
        view().GetClientRect(&client);
        view().GetWindowRect(&outer);
        // SetWindowPos takes the outer size, so the frame's share (outer less client height) is
        // added to the wanted client height: 4 pixels above the first row plus the rows, each with
        // its gap. With a row height of 20 and a gap of 2, eight rows would need 4 + 8 * 22 = 180.
        // The size must be set before the node, since the page decides then which folders open.
        view().SetWindowPos(nullptr, 0, 0, outer.Width(),
                            outer.Height() - client.Height() + 4 +
                                c.rows * (page->rowHeight() + page->rowGap()),
                            SWP_NOMOVE | SWP_NOZORDER);
        page->setNode(root());
        ASSERT_NE(rowOf("Engine"), nullptr);
        EXPECT_EQ(rowOf("Engine")->iconName(), c.engineIcon);
    }
    main->showTitleBar(true);
}

TEST_F(TocPageTest, ABookThatDoesNotFitShowsClosedAndLeadsToItsNodeWhenClicked)
{
    TestFeature feature(kDescriptionsFeature);
    auto* page = new TocPage(&view(), &feature, &navigation_);
    // Room for three rows: the three children, but not the book's two below them.
    CRect client;
    view().GetClientRect(&client);
    // The 4 is the space above the first row. Three rows exactly use up the height, so the budget
    // is 3 and nothing is left for the two rows under "Engine".
    int height = 4 + 3 * (page->rowHeight() + page->rowGap());
    view().SetWindowPos(nullptr, 0, 0, client.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(page->rowBudget(height), 3);
    page->setNode(root());
    std::vector<Row> expected = {
        {"Engine", 8, "ClosedBook", true, true},
        {"Electrical", 8, "Article", true, true},
        {"Empty Group", 8, "ClosedBook", true, true},
    };
    EXPECT_EQ(rows(), expected);

    // Showing the same node again keeps the rows themselves.
    TocText* book = rowOf("Engine");
    page->setNode(root());
    // Comparing pointers, not texts, shows that the rows were kept and not rebuilt alike.
    EXPECT_EQ(rowOf("Engine"), book);

    // A click sends the row's id, which leads the feature to the row's node.
    platform::Robot::clickAt(book->m_hWnd, POINT{2, 2});
    ASSERT_EQ(navigation_.went.size(), 1u);
    EXPECT_EQ(navigation_.went[0], child(root(), "Engine").id());
}

TEST_F(TocPageTest, TheKeyboardMovesAmongTheClickableRowsAndEnterFollowsOne)
{
    TestFeature feature(kDescriptionsFeature);
    auto* page = showPage(root(), feature);
    // The opened "Engine" takes no part in keyboard movement, so the first Down lands on
    // "Description & Operation" and not on the top row.
    ASSERT_EQ(page->focusList()->count(), 4);
    // Down to the first row, once more to the second ("Testing"), Enter.
    page->handleKey(VK_DOWN);
    page->handleKey(VK_DOWN);
    page->handleKey(VK_RETURN);
    ASSERT_EQ(navigation_.went.size(), 1u);
    EXPECT_EQ(navigation_.went[0], child(child(root(), "Engine"), "Testing").id());
}

// Unlike the root, which gets no row of its own, a lower node heads its list. Its children then
// stand at 44, the same indent as articles in an opened folder.
TEST_F(TocPageTest, ANodeBelowTheRootHasAHeaderRowAndTheRowsBelowItIndented)
{
    TestFeature feature(kDescriptionsFeature);
    showPage(child(root(), "Engine"), feature);
    std::vector<Row> expected = {
        {"Engine", 8, "OpenFolder", false, false},
        {"Description & Operation", 44, "Article", true, true},
        {"Testing", 44, "Article", true, true},
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(TocPageTest, ThePartnerRowOfWhatsNewTurnsReadOnceThePartnerPageWasSeen)
{
    TestFeature feature(kWhatsNewFeature);
    DbNode engine = child(root(), "Engine");
    showPage(engine, feature);
    TocText* partner = rowOf("Brimolt Alliance Members");
    ASSERT_NE(partner, nullptr);
    // The partner row is clickable although its id is 0, so it takes none from the pool and stands
    // for no node of the data base.
    EXPECT_EQ(partner->controlId(), 0);
    EXPECT_TRUE(partner->isClickable());
    EXPECT_EQ(partner->iconName(), "ClosedBook");
    EXPECT_EQ(partner->textColour(), colors().jump);

    app_->setAllyPageShown(1);
    auto* page = dynamic_cast<TocPage*>(view().page());
    // Setting the node already shown keeps its rows, so the page is cleared and reset first;
    // without that the row would keep its unread icon and colour.
    page->clearNode();
    page->reset();
    page->setNode(engine);
    partner = rowOf("Brimolt Alliance Members");
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->iconName(), "ClosedBookRead");
    EXPECT_EQ(partner->textColour(), colors().visitedLink);

    // Only at level 2 of what's new.
    page->clearNode();
    page->reset();
    page->setNode(root());
    EXPECT_EQ(rowOf("Brimolt Alliance Members"), nullptr);
}

// Taking ids until the pool answers kNoControlId leaves none for the page. The four rows that
// would be clickable are the two articles under "Engine", "Electrical" and "Empty Group".
TEST_F(TocPageTest, AnExhaustedIdPoolLeavesRowsUnclickableAndThePageSaysHowMany)
{
    std::vector<int> taken;
    for (int id = TocText::takePooledId(); id != kNoControlId; id = TocText::takePooledId())
        taken.push_back(id);
    EXPECT_LE(static_cast<int>(taken.size()), 1001);
    TestFeature feature(kDescriptionsFeature);
    auto* page = showPage(root(), feature);
    EXPECT_EQ(page->unclickableRows(), 4);
    for (const Row& row : rows())
        EXPECT_FALSE(row.clickable) << row.text;
    EXPECT_NE(rowOf("4 rows above could not be made clickable: too many rows are open. Close "
                    "other pages and show this one again."),
              nullptr);
    EXPECT_TRUE(page->nodes().empty());
    // The pool belongs to the process, so later tests would find it empty if these ids were kept.
    for (int id : taken)
        TocText::returnPooledId(id);
}

TEST_F(TocPageTest, PrintingAsksFirstAndPrintsNothingWhenCancelled)
{
    TestFeature feature(kDescriptionsFeature);
    auto* page = showPage(root(), feature);
    RecordingPrinter printer;
    platform::MessageBoxes::script({IDCANCEL});
    page->print(&printer, "Manual");
    EXPECT_TRUE(printer.printed.empty());
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3096u);

    // The script is set again because each call to print asks anew. Only one entry is expected
    // afterwards, which also shows that the cancelled call left nothing behind.
    platform::MessageBoxes::script({IDOK});
    page->print(&printer, "Manual");
    EXPECT_EQ(printer.printed, std::vector<std::string>{"Manual 'Manual'"});
}

TEST_F(TocPageTest, PrintIsOfferedWhileTheContentsShowANode)
{
    AppCommandSeams& seams = appCommandSeams();
    // This answer must be in place before the registration, which wraps it: contents pages are
    // then judged by whether they show a node, and other pages are passed on to it.
    seams.pageCanPrint = [](Page& page) { return page.type() == kWorksheetPageType; };
    registerRepairPages();
    TestFeature feature(kDescriptionsFeature);
    auto* page = showPage(root(), feature);
    EXPECT_TRUE(seams.pageCanPrint(*page));
    page->clearNode();
    page->reset();
    EXPECT_FALSE(seams.pageCanPrint(*page));
    // The other pages keep the answer set before.
    TestFeature worksheet(kWorksheetFeature);
    Page* other = new Page(&view(), &worksheet, kWorksheetPageType);
    EXPECT_TRUE(seams.pageCanPrint(*other));
    // The seams are global, so the test's answer is taken out again.
    seams = AppCommandSeams{};
}

TEST_F(TocPageTest, HelpTopicsFollowTheFeature)
{
    struct Case {
        int featureType;
        int help;
    };
    for (Case c : {Case{kDescriptionsFeature, 2050}, Case{kWhatsNewFeature, 2051},
                   Case{kMaintenanceFeature, 2052}, Case{kTechHelpFeature, 2053},
                   Case{kEstimateFeature, 2000}}) {
        TestFeature feature(c.featureType);
        auto* page = new TocPage(&view(), &feature, &navigation_);
        EXPECT_EQ(page->helpId(), c.help) << c.featureType;
        // The page points to a feature that ends with this pass of the loop, so it is deleted
        // first. No node is set: the help topic follows from the feature's type alone.
        delete page;
    }
}

TEST_F(TocPageTest, FeatureTitlesAreClickableRowsInTheHomeColour)
{
    // The caller owns the returned control; the cast below only looks at it.
    std::unique_ptr<GuiControl> title(makeFeatureTitle("Descriptions\nand Repair", 340));
    auto* row = dynamic_cast<TocText*>(title.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "Descriptions\nand Repair");
    EXPECT_EQ(row->controlId(), 340);
    EXPECT_TRUE(row->isClickable());
    EXPECT_EQ(row->textColour(), colors().home);
}

// The pool hands out 2000 upward and takes back the last returned id first.
TEST(TocTextPoolTest, ReturnedIdsAreReusedLastReturnedFirst)
{
    // The pool is the process's: other tests may have taken and returned ids before.
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(TocText::takePooledId());
    for (int id : first) {
        EXPECT_GE(id, TocText::kFirstPooledId);
        EXPECT_EQ(std::count(first.begin(), first.end(), id), 1) << id;
    }
    for (int id : first)
        TocText::returnPooledId(id);
    std::vector<int> again;
    for (int i = 0; i < 6; ++i)
        again.push_back(TocText::takePooledId());
    // If the first five were 2000 to 2004, they were returned in that order and come back as 2004
    // down to 2000. The sixth must then be an id not among them.
    EXPECT_EQ(std::vector<int>(again.begin(), again.begin() + 5),
              std::vector<int>(first.rbegin(), first.rend()));
    EXPECT_EQ(std::count(first.begin(), first.end(), again[5]), 0) << again[5];
    for (int id : again)
        TocText::returnPooledId(id);
}

}  // namespace
}  // namespace kez
