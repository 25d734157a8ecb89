// The article window and page in a running Kez over a small data base: layout widths, figure
// buttons of images, pieces and tables, links, note marks, the pressed figure, the help topics,
// the developer dialog's item lines, an article too tall for a narrower pane and the captions
// of the printed figures.

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/ArticleNodes.h"
#include "data/KezDbFile.h"
#include "html/print/PrinterManager.h"
#include "pages/gdi/GdiFont.h"
#include "pages/views/ArticlePage.h"
#include "pages/views/ArticleWnd.h"
#include "pages/views/TablePage.h"
#include "pages/views/TocPage.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/MarkupWnd.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/ImgInfo.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleArticles.h"

namespace kez {
namespace {

// Throws where the real application would end the process, so an unexpected exit fails one test
// and not the whole run.
class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// The type is a parameter because an article page chooses its help topic by the feature it belongs
// to.
class TestFeature : public Feature {
public:
    explicit TestFeature(int type) : Feature(type, 354) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
};

// Stands in for the feature's commands and notes the node ids. Links and jumps share one list and
// goTo has its own, so a test can tell a followed link from an opened specification.
class RecordingLinks : public FeatureCommands {
public:
    void followLink(const DbNode& node) override { followed.push_back(node.id()); }
    void jumpTo(const DbNode& node) override { followed.push_back(node.id()); }
    void showImage(const DbNode&) override {}
    void goTo(const DbNode& node) override { went.push_back(node.id()); }
    std::vector<std::int32_t> followed;
    std::vector<std::int32_t> went;
};

// Notes each figure the window asks to have shown, as the offset of its record and the piece. A
// table comes with piece -1.
class RecordingImages : public PageShowImage {
public:
    void selectImage(const std::string&, int) override {}
    void showImagePage(std::int32_t offset, int piece) override { shown.push_back({offset, piece}); }
    std::vector<std::pair<int, int>> shown;
};

// "Manual": "Description" (the article: a "See: " link to the compression test, a one-piece
// image, a three-piece image in one row, a table), "Plain" (an article without figures),
// "Testing" (the compression test), "Long" (an article that fits only wide panes).
class ArticleTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        // The data base, the printer and the printer manager's factory are all in place before the
        // application is made, so that it finds them when it starts.
        writeDataBase();
        platform::PrinterInfo pdf;
        pdf.name = "Article Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }

    void TearDown() override
    {
        // A test may have put functions here that refer to its own local variables. Those are gone
        // by now, so the functions are dropped before stopping the application can call them.
        appCommandSeams() = AppCommandSeams{};
        // Drops answers that a test scripted but that no message box asked for, which would
        // otherwise answer a box of the next test.
        platform::MessageBoxes::clearScript();
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        platform::Printers::remove("Article Test PDF");
        test::GuiTest::TearDown();
    }

    // An 8 x 8 piece, stored turned by the quarter turns.
    static sample::BlockRef piece(sample::AdbWriter& w, std::uint8_t quarterTurns = 0)
    {
        sample::AdbBitmap bitmap;
        bitmap.width = 8;
        bitmap.height = 8;
        bitmap.orientation = quarterTurns;
        bitmap.data = sample::rawBitmapRows(std::vector<std::string>(8, "#......#"), 8);
        return sample::addBitmap(w, bitmap);
    }
    static sample::BlockRef image(sample::AdbWriter& w, const std::string& caption,
                                  std::vector<sample::BlockRef> pieces)
    {
        sample::AdbImage image;
        image.title = caption;
        image.caption = caption;
        image.pieces = std::move(pieces);
        return sample::addImageRecord(w, sample::addImageBlock(w, image));
    }

    void writeDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        // Reserved first and filled at the end: the link's path below starts at the root, while
        // the root's own list of children needs all the folders to be written already.
        BlockRef root = w.reserve(1);
        BlockRef test = addArticle(w, std::string("Compression test.\n"));
        BlockRef testing = addToc(w, "Testing", w.childListForAll({test}));
        AdbImage one;
        one.title = "One";
        one.caption = "Engine";
        one.pieces = {piece(w)};
        AdbImage three;
        three.title = "Three";
        three.caption = "Engine in three";
        three.pieces = {piece(w), piece(w), piece(w)};
        oneImage_ = addImageRecord(w, addImageBlock(w, one));
        threeImage_ = addImageRecord(w, addImageBlock(w, three));
        sample::TableRecordWriter cells;
        cells.cell(1, 1, 0x1000, "CELL");
        table_ = addTableRecord(w, addTableData(w, "Table", cells.tableData(1, 1)));
        // The path names each step from the root down to the article, which is where the link
        // leads.
        BlockRef links = w.childListForAll({w.nodePath({root, testing, test})});
        ArticleText text;
        text.text("Engine description.\nSee the ").hyperlink(links).text("compression test");
        text.text(".\n").figure(oneImage_).text("\n").figure(threeImage_).text("\n");
        text.figure(table_).text("\n");
        // The last argument matches the number of figures in the text: an image of three pieces
        // counts once, so there are 3 here and 100 in the article of a hundred.
        BlockRef article = addArticle(w, text.data(), false, 3);
        BlockRef description = addToc(w, "Description", w.childListForAll({article}));
        BlockRef plain = addToc(w, "Plain",
                                w.childListForAll({addArticle(w, std::string("No figures.\n"))}));
        std::string longText;
        // Each line fits a wide pane and wraps in a narrow one, so the height of the 1500 lines
        // grows as the pane gets narrower. The test of the article that is too tall rests on that.
        for (int i = 0; i < 1500; ++i)
            longText += "Line " + std::to_string(i) + " of a long article that wraps in narrow panes.\n";
        BlockRef longToc = addToc(w, "Long", w.childListForAll({addArticle(w, longText)}));
        // A specification beside a table: the feature shows them as one generated article.
        BlockRef mixed = addToc(
            w, "Mixed",
            w.childListForAll({addSpecification(w, "Torques", specificationText(AdbSpecification{})),
                               addTableRecord(w, addTableData(w, "Table", cells.tableData(1, 1)))}));
        // A hundred figures of one piece each.
        ArticleText hundredText;
        // The references are kept so that their offsets can be looked up once the file is written.
        std::vector<BlockRef> hundredFigures;
        for (int i = 0; i < 100; ++i) {
            hundredFigures.push_back(image(w, "Figure " + std::to_string(i), {piece(w)}));
            hundredText.figure(hundredFigures.back()).text("\n");
        }
        BlockRef hundred = addToc(
            w, "Hundred", w.childListForAll({addArticle(w, hundredText.data(), false, 100)}));
        // Three pieces in one row, stored turned by a quarter; long captions beside and above
        // buttons.
        ArticleText turnedText;
        // The order of these three figures fixes the button ids that the test of turned pieces
        // expects: 430 to 432 for the turned one, 433 for the caption beside its button, and 434
        // to 436 for the caption above.
        turnedText.figure(image(w, "Turned", {piece(w, 1), piece(w, 1), piece(w, 1)})).text("\n");
        const std::string words =
            "Clamp screw on top of the hose where it can be reached from above";
        turnedText.figure(image(w, "Beside: " + words, {piece(w)})).text("\n");
        turnedText.figure(image(w, "Above: " + words, {piece(w), piece(w), piece(w)})).text("\n");
        BlockRef turned = addToc(w, "Turned",
                                 w.childListForAll({addArticle(w, turnedText.data(), false, 3)}));
        w.set(root, tocRecord(w.nextId(), "Manual",
                              w.childListForAll({description, plain, testing, longToc, mixed,
                                                 hundred, turned})));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
        header.roots = {{0, root}};
        w.setHeader(header);
        dir_.write("article.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("article.adb"));
        db_->setCarId(1);
        // In the order one-piece image, three-piece image, table; the tests refer to them by the
        // indexes 0, 1 and 2.
        offsets_ = {w.offsetOf(oneImage_), w.offsetOf(threeImage_), w.offsetOf(table_)};
        for (BlockRef figure : hundredFigures)
            hundred_.push_back(w.offsetOf(figure));
    }

    // Returns the first child of the folder with this name, not the folder itself, so
    // article("Testing") is the compression test. Tests that need the folder ask for the parent.
    // An unknown name gives an empty node.
    DbNode article(const std::string& folder)
    {
        for (DbNode n = db_->rootNode(0).firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == folder)
                return n.firstChild();
        return {};
    }

    GuiView& view() { return *app_->panes().currentView(); }

    // An article window in the current view, as wide as the view.
    ArticleWnd* showWindow(const DbNode& node)
    {
        // The width given here is only a start: the layout follows the client width of the view,
        // as the first test below checks. The window is handed to the view and not deleted here.
        auto* window = new ArticleWnd(RECT{0, 5, 410, 500}, node, &images_, &links_);
        view().beginUpdate();
        view().addControl(window);
        view().endUpdate();
        return window;
    }

    void resizeView(int width, int height)
    {
        view().SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }

    // The text of the one document in the spool folder, which it empties.
    std::string printedText()
    {
        // Works off the print queue until nothing is left, so that the document is complete before
        // it is read.
        while (app_->printer()->processQueue() == 1) {
        }
        std::string spool = dir_.file("spool");
        std::vector<std::string> documents = test::filesIn(spool);
        // An EXPECT and not an ASSERT, since an ASSERT can only be used in a function that returns
        // nothing. With no document the path stays empty and the function still goes on to clear
        // the folder.
        EXPECT_EQ(documents.size(), 1u);
        std::string pdf = documents.empty() ? std::string() : spool + "/" + documents[0];
        std::string text = test::run("pdftotext -layout " + test::shellQuoted(pdf) + " -");
        // Removes the documents together with the folder, so that the next printout of the same
        // test is again the only one.
        std::filesystem::remove_all(spool);
        return text;
    }

    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    std::unique_ptr<TestApp> app_;
    sample::BlockRef oneImage_ = 0, threeImage_ = 0, table_ = 0;
    std::vector<std::int32_t> offsets_;
    std::vector<std::int32_t> hundred_;
    // The windows and pages are given pointers to these two recorders. TearDown stops the
    // application while both still exist.
    RecordingImages images_;
    RecordingLinks links_;
};

TEST_F(ArticleTest, TheLayoutTakesThePaneWidthUpToEightyZeros)
{
    resizeView(300, 400);
    ArticleWnd* window = showWindow(article("Plain"));
    ASSERT_NE(window->m_hWnd, nullptr);
    int widest = window->maxTextWidth();
    EXPECT_GT(widest, 0);
    struct Case {
        int paneWidth;
        int layoutWidth;
    };
    // A pane of 300 leaves 300 - 10 - 28 = 262 for the layout when its client area is as wide.
    // Exactly 38 more than the widest layout just reaches it, and a further 400 no longer add
    // anything.
    for (Case c : {Case{300, 300 - 10 - 28}, Case{widest + 28 + 10, widest},
                   Case{widest + 400, widest}, Case{200, 200 - 10 - 28}}) {
        resizeView(c.paneWidth, 400);
        CRect client;
        view().GetClientRect(&client);
        // Taken from the client area as it is after the resize, since a frame or a scroll bar can
        // make it narrower than the pane.
        int expected = std::min(widest, static_cast<int>(client.Width()) - 10 - 28);
        EXPECT_EQ(window->layoutWidth(), expected) << c.paneWidth;
    }
}

TEST_F(ArticleTest, FiguresBecomeButtonsAndTheFirstIsPressedAndShown)
{
    resizeView(900, 600);
    ArticleWnd* window = showWindow(article("Description"));
    ASSERT_NE(window->m_hWnd, nullptr);
    struct Expected {
        int id;
        std::string caption;
        int figure;
        int piece;
    };
    // Ids run on from 430 in the order of the text, one for each piece and not for each figure:
    // the three-piece image takes 431 to 433 and the table after it gets 434. A table has no
    // pieces, which is written as -1.
    std::vector<Expected> expected = {
        {430, "Image", offsets_[0], 0}, {431, "Image", offsets_[1], 0},
        {432, "Image", offsets_[1], 1}, {433, "Image", offsets_[1], 2},
        {434, "Table", offsets_[2], -1},
    };
    ASSERT_EQ(window->figureButtons().size(), expected.size());
    for (const Expected& e : expected) {
        const ArticleWnd::FigureButton* b = window->figureButton(e.id);
        ASSERT_NE(b, nullptr) << e.id;
        EXPECT_EQ(b->button->caption(), e.caption) << e.id;
        EXPECT_EQ(b->figureNumber, e.figure) << e.id;
        EXPECT_EQ(b->piece, e.piece) << e.id;
    }
    // One piece: one button grown by 5 (69 wide); three in one row side by side, 64 wide.
    const RECT& single = *window->figureButton(430)->button->rect();
    EXPECT_EQ(single.right - single.left, 69);
    const RECT& firstOfThree = *window->figureButton(431)->button->rect();
    const RECT& secondOfThree = *window->figureButton(432)->button->rect();
    EXPECT_EQ(firstOfThree.right - firstOfThree.left, 64);
    EXPECT_EQ(secondOfThree.left, firstOfThree.right);
    EXPECT_EQ(secondOfThree.top, firstOfThree.top);
    EXPECT_EQ(window->figureButtonCount(), 5);

    EXPECT_EQ(window->pressedFigureId(), 430);
    EXPECT_EQ(window->figureButton(430)->button->pressed(), 1);
    // Exactly one call: showing the window presses the first button once, and the other four ask
    // for nothing.
    EXPECT_EQ(images_.shown, (std::vector<std::pair<int, int>>{{offsets_[0], 0}}));
    EXPECT_TRUE(test::photograph(view().m_hWnd, dir_, "article"));

    // The pressed button again does nothing; another shows its piece.
    window->pressFigure(430);
    // Still the one call from the start, because 430 was pressed already.
    EXPECT_EQ(images_.shown.size(), 1u);
    window->pressFigure(432);
    EXPECT_EQ(images_.shown.back(), (std::pair<int, int>{offsets_[1], 1}));
    EXPECT_EQ(window->figureButton(430)->button->pressed(), 0);
    EXPECT_EQ(window->pressedFigureId(), 432);
}

TEST_F(ArticleTest, AGeneratedArticleOfAFolderGivesItsSpecificationAButtonThatOpensIt)
{
    // The first child of the folder is the specification, so its parent is the folder whose
    // children the generated article is to list.
    DbNode folder = article("Mixed").parent();
    std::string text;
    // Each child becomes a figure command of its own, the byte 0x9B, the offset and "@", one to a
    // line. The specification comes first and so gets button 430, the table 431.
    for (DbNode child = folder.firstChild(); !child.empty(); child = child.sibling(0))
        text += "\x9b" + std::to_string(child.offset()) + "@\n";
    auto made = ArticleNodeFactory::instance().makeIsoArticle(folder.kezDb(), text + "\n", -1);
    DbNode generated(DbPath::make(made, folder.path()));
    ArticleWnd* window = showWindow(generated);
    ASSERT_NE(window->m_hWnd, nullptr);
    ASSERT_EQ(window->figureButtons().size(), 2u);
    EXPECT_EQ(window->figureButton(430)->button->caption(), "Open");
    EXPECT_EQ(window->figureButton(431)->button->caption(), "Table");
    // The specification's button is not shown in the other pane: it opens the specification.
    EXPECT_TRUE(images_.shown.empty());
    // With the table pressed in between, the press on 430 is sure to be a change; a press on the
    // button that is already down would do nothing.
    window->pressFigure(431);
    window->pressFigure(430);
    // The id arrives through goTo, not through the list of followed links.
    EXPECT_EQ(links_.went, std::vector<std::int32_t>{folder.firstChild().id()});
}

TEST_F(ArticleTest, AnArticleWithoutFiguresPressesNothing)
{
    ArticleWnd* window = showWindow(article("Plain"));
    // Zero means that no figure is pressed, as the ids begin at 430.
    EXPECT_EQ(window->pressedFigureId(), 0);
    EXPECT_EQ(window->figureButtonCount(), 0);
    EXPECT_TRUE(images_.shown.empty());
}

TEST_F(ArticleTest, AClickOnTheLinkFollowsItAndAClickBesideItDoesNothing)
{
    resizeView(900, 600);
    ArticleWnd* window = showWindow(article("Description"));
    // Paints at once and does not wait for the message loop, so the window is drawn before its
    // links are looked up and clicked.
    window->UpdateWindow();
    const KbJumpLink* link = nullptr;
    // The store counts from 1, so the loop includes count itself. It also holds marks of other
    // kinds, which is why the type and the kind are both checked.
    for (int n = 1; n <= window->jumpStore()->count(); ++n)
        if (auto* k = dynamic_cast<KbJumpLink*>(window->jumpStore()->linkAt(n));
            k && k->kind == kTextLink)
            link = k;
    ASSERT_NE(link, nullptr);
    // Looking backwards from position 0 finds the text only at the very start, so this is a test
    // for how the link begins.
    EXPECT_EQ(link->text.rfind("See: ", 0), 0u) << link->text;
    // Beside the link (the first line's text): nothing.
    platform::Robot::clickAt(window->m_hWnd, POINT{ArticleWnd::kMargin + 2, 2});
    EXPECT_TRUE(links_.followed.empty());
    platform::Robot::clickAt(window->m_hWnd, POINT{link->rect.left + 2, link->rect.top + 2});
    ASSERT_EQ(links_.followed.size(), 1u);
    // This is the linked article itself, since the helper returns the first child of "Testing".
    EXPECT_EQ(links_.followed[0], article("Testing").id());
}

TEST_F(ArticleTest, TwoNotesAtOneOffsetStandHalfAMarkApart)
{
    AppCommandSeams& seams = appCommandSeams();
    // Two notes on every node, both at text offset 0, so their marks would cover each other if
    // they were not moved apart.
    seams.nodeAnnotationCount = [](const DbNode&) { return 2; };
    seams.nodeAnnotationTextOffset = [](const DbNode&, int) { return 0; };
    std::vector<int> edited;
    // Refers to the local list, so it is good only while this test runs; TearDown takes it out
    // again.
    seams.editNodeAnnotation = [&](const DbNode&, int i) {
        edited.push_back(i);
        return true;
    };
    ArticleWnd* window = showWindow(article("Description"));
    std::vector<RECT> marks;
    for (int n = 1; n <= window->jumpStore()->count(); ++n)
        if (window->jumpStore()->linkAt(n)->kind == kAnnotationMark)
            marks.push_back(window->jumpStore()->linkAt(n)->rect);
    ASSERT_EQ(marks.size(), 2u);
    BITMAP info{};
    GetObjectA(findBitmap("ANNOTATE"), sizeof info, &info);
    EXPECT_EQ(marks[1].top - marks[0].top, info.bmHeight / 2);
    // A click on the second mark opens that note.
    window->Invalidate();
    window->UpdateWindow();
    // The point lies below the first mark, so only the second can take the click. With a bitmap 16
    // high the second mark starts 8 lower and the click falls 17 below the first one's top. The x
    // of 2 is within the marks.
    platform::Robot::clickAt(window->m_hWnd, POINT{2, marks[1].top + info.bmHeight / 2 + 1});
    // Notes are counted from 0, so the second one is 1.
    EXPECT_EQ(edited, std::vector<int>{1});
}

TEST_F(ArticleTest, ANarrowerPaneThatMakesTheArticleTooTallKeepsTheLayout)
{
    resizeView(1000, 600);
    ArticleWnd* window = showWindow(article("Long"));
    ASSERT_NE(window->m_hWnd, nullptr);
    int width = window->layoutWidth();
    // Cleared here so that the count below covers the resize alone and nothing told while the
    // window was made.
    platform::MessageBoxes::clearLog();
    resizeView(120, 600);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_NE(platform::MessageBoxes::log()[0].text.find("exceptionally long"), std::string::npos);
    // The failed layout is given up as a whole: the window keeps the width and the item lines that
    // it had in the pane of 1000.
    EXPECT_EQ(window->layoutWidth(), width);
    ASSERT_NE(window->commandString(), nullptr);
    EXPECT_FALSE(window->itemLines().empty());

    // Sized again to the width that failed, the window does not try it again: the message is
    // told once. A width one pixel narrower or wider is tried, and told when it fails too.
    CRect client;
    view().GetClientRect(&client);
    const int failed = client.Width();
    // The order matters, since the window carries its last failure from one case to the next. The
    // width that failed is passed over, one pixel less is tried and told, two pixels more than
    // that is tried and told as well, and the same width again is silent.
    const struct {
        int width;
        size_t messages;
    } cases[] = {{failed, 0}, {failed - 1, 1}, {failed + 1, 1}, {failed + 1, 0}};
    for (const auto& c : cases) {
        platform::MessageBoxes::clearLog();
        // Called directly with the width, so that each case is exactly one attempt and the view's
        // own size does not matter.
        window->parentResized(c.width, 600);
        EXPECT_EQ(platform::MessageBoxes::log().size(), c.messages) << c.width;
        EXPECT_EQ(window->layoutWidth(), width) << c.width;
    }
}

// The buttons past the 70th take ids clear of every command: each button of a hundred opens its
// own figure when clicked, and the page steps through all of them as the image window counts
// them (430 on).
TEST_F(ArticleTest, EveryButtonOfAHundredFiguresOpensItsFigure)
{
    resizeView(900, 600);
    TestFeature feature(kDescriptionsFeature);
    auto* page = new ArticlePage(&view(), &feature, &links_);
    page->setNode(article("Hundred"));
    ArticleWnd* window = page->window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(page->imageCount(), 100);
    std::set<int> ids;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        // The id comes from the button's index and is not simply 430 plus the index, because the
        // later buttons use another range.
        const ArticleWnd::FigureButton* b = window->figureButton(figureButtonId(i));
        ASSERT_NE(b, nullptr);
        const int id = b->button->GetDlgCtrlID();
        // Collected in a set, so that the count of 100 below proves that no two buttons share an
        // id.
        ids.insert(id);
        EXPECT_TRUE(id < ID_CONVERT_UNIT_FIRST || id > ID_CONVERT_UNIT_LAST);
        EXPECT_EQ(b->figureNumber, hundred_[static_cast<size_t>(i)]);
        // What a click on the button sends its window.
        window->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                            reinterpret_cast<LPARAM>(b->button->m_hWnd));
        // Two numberings run side by side: the window knows the pressed button by its control id,
        // while the page reports 430 plus the index. For the index 80 the page says 510 whatever
        // the control id is.
        EXPECT_EQ(window->pressedFigureId(), id);
        EXPECT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId + i);
    }
    EXPECT_EQ(ids.size(), 100u);
    // The loop above ended on the last button, so 99 steps lead back to the first. At each step
    // the figure is compared too, which shows that the page's number still finds the right button.
    for (int i = 98; i >= 0; --i) {
        page->previousImage();
        ASSERT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId + i);
        EXPECT_EQ(window->figureButton(window->pressedFigureId())->figureNumber,
                  hundred_[static_cast<size_t>(i)]);
    }
    for (int i = 1; i < 100; ++i)
        page->nextImage();
    // 99 steps forward from 430 end at 529.
    EXPECT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId + 99);
}

// A figure of three pieces in a row stored turned by a quarter stands as a column, its last piece
// on top, the ids going down. A caption that does not fit the pane wraps beside the one button
// or above the three, and the text below moves down for it.
TEST_F(ArticleTest, TurnedPiecesStandInTheTurnedOrderAndLongCaptionsWrap)
{
    resizeView(260, 600);
    ArticleWnd* window = showWindow(article("Turned"));
    ASSERT_NE(window->m_hWnd, nullptr);
    std::vector<int> pieces, tops;
    for (int id = 430; id < 433; ++id) {
        const ArticleWnd::FigureButton* b = window->figureButton(id);
        ASSERT_NE(b, nullptr);
        pieces.push_back(b->piece);
        tops.push_back(b->button->rect()->top);
        EXPECT_EQ(b->button->GetDlgCtrlID(), id);
    }
    // The lowest id belongs to the last piece, and the tops checked next put that button highest.
    // Ids follow the place on the screen, while the piece number still says which part of the
    // image is opened.
    EXPECT_EQ(pieces, (std::vector<int>{2, 1, 0}));
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
    EXPECT_EQ(window->figureButton(430)->button->rect()->left,
              window->figureButton(432)->button->rect()->left);

    // Each caption in lines that end within the window; the three buttons below theirs.
    const int right = window->layoutWidth() + ArticleWnd::kMargin;
    std::vector<ImgInfo*> captions;
    forEachFigure<ImageFigure>(window->commandString(), [&](ImageFigure& figure, int, int) {
        // Both long captions contain ": Clamp" and the caption "Turned" does not, so exactly the
        // two are collected, in the order of the text.
        if (figure.info && figure.info->caption.find(": Clamp") != std::string::npos)
            captions.push_back(figure.info.get());
    });
    ASSERT_EQ(captions.size(), 2u);
    std::unique_ptr<GdiFont> fonts = makeFonts(0);
    // Has to be the font the captions are wrapped in, or the widths measured below would not be
    // those of the layout.
    fonts->setCurrentFont(fonts->selectFont(10, kProportionalFamily, kBold));
    for (ImgInfo* info : captions) {
        SCOPED_TRACE(info->caption);
        ASSERT_GT(info->captionLines.size(), 1u);
        std::string joined;
        for (const std::string& line : info->captionLines) {
            joined += (joined.empty() ? "" : " ") + line;
            // The caption of a single piece starts to the right of its button and so has the
            // figure's width less to fill. The caption of several pieces stands above them and
            // starts at the margin.
            const int left = info->pieces > 1 ? ArticleWnd::kMargin
                                              : ArticleWnd::kMargin + info->figure->width;
            EXPECT_LE(left + fonts->textWidth(line), right) << line;
        }
        // The lines joined by blanks give the caption back, so the wrapping lost no word and
        // repeated none.
        EXPECT_EQ(joined, info->caption);
    }
    const int lines = static_cast<int>(captions[1]->captionLines.size());
    // 434 follows from the figures before it: three ids for the turned image and one for the image
    // with its caption beside it.
    const ArticleWnd::FigureButton* firstOfThree = window->figureButton(434);
    ASSERT_NE(firstOfThree, nullptr);
    int figureTop = 0;
    forEachFigure<ImageFigure>(window->commandString(), [&](ImageFigure& figure, int, int y) {
        if (figure.info.get() == captions[1])
            figureTop = y;
    });
    // The buttons begin below the last caption line with 4 pixels between. Three lines of 16
    // pixels would put them 52 below the top of the figure.
    EXPECT_EQ(firstOfThree->top, figureTop + lines * fonts->lineHeight() + 4);
}

TEST_F(ArticleTest, ThePageStepsThroughItsFiguresAndListsItsItems)
{
    resizeView(900, 600);
    TestFeature feature(kDescriptionsFeature);
    auto* page = new ArticlePage(&view(), &feature, &links_);
    page->setNode(article("Description"));
    ASSERT_NE(page->window(), nullptr);
    EXPECT_EQ(page->imageCount(), 5);
    EXPECT_EQ(page->currentImageId(), 430);
    page->nextImage();
    EXPECT_EQ(page->currentImageId(), 431);
    page->previousImage();
    EXPECT_EQ(page->currentImageId(), 430);

    // The number chooses what is listed. With 212 it is the items the markup was parsed into, each
    // a name, a tab and a value; with 211 the text itself can be found in the result.
    std::string lines = page->debugText(212);
    for (const std::string& expected :
         {std::string("Start Hyperlink\r\n"), std::string("End Hyperlink\r\n"),
          "Figure\t" + std::to_string(offsets_[0]) + "\r\n",
          "3 Figures\t" + std::to_string(offsets_[1]) + "\r\n",
          "Figure\t" + std::to_string(offsets_[2]) + "\r\n", std::string("Text\tEngine"),
          std::string("X\t"), std::string("Y\t"), std::string("Font\t")})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected;
    EXPECT_NE(page->debugText(211).find("Engine description."), std::string::npos);
}

TEST_F(ArticleTest, TheTableButtonShowsTheTableInTheOtherPane)
{
    // The page type is registered before the button's table is asked for, so that the other pane
    // can be given a page of that type.
    registerTablePage();
    DnRFeature feature;
    auto* page = new ArticlePage(&view(), &feature, &links_);
    page->setNode(article("Description"));
    // The same call the window makes for a table's button, with -1 as the piece. It splits the
    // view, and pane 1 is the second half.
    page->showImagePage(offsets_[2], -1);
    KezSplitter* splitter = app_->panes().splitter();
    ASSERT_NE(splitter, nullptr);
    GuiView* second = splitter->pane(1);
    ASSERT_NE(second, nullptr);
    auto* table = dynamic_cast<TablePage*>(second->page());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->tableOffset(), offsets_[2]);
    ASSERT_NE(table->window(), nullptr);
    EXPECT_EQ(table->window()->table().columnCount(), 1);
}

TEST_F(ArticleTest, TheArticleAndTheContentsPrintToThePrinter)
{
    ASSERT_NE(app_->printer(), nullptr);
    TestFeature feature(kDescriptionsFeature);
    auto* page = new ArticlePage(&view(), &feature, &links_);
    page->setNode(article("Plain"));
    // The print choices: the first (the article).
    platform::Robot::onModal([](HWND box) {
        // The handler is set before print is called, because print does not return until its
        // dialog is closed. It picks a choice and then confirms it.
        platform::Robot::click(box, 260);
        platform::Robot::click(box, IDOK);
    });
    page->print(app_->printer(), "Article");
    // An empty function takes the handler out again, so that it does not click in a later dialog.
    platform::Robot::onModal({});
    std::string text = printedText();
    EXPECT_NE(text.find("No figures."), std::string::npos) << text;

    // The contents ask first, then print the whole folder.
    auto* contents = new TocPage(&view(), &feature, &links_);
    contents->setNode(article("Description").parent());
    // The contents ask with a message box and not with a dialog, so the answer is put in the
    // script beforehand.
    platform::MessageBoxes::script({IDOK});
    contents->print(app_->printer(), "Manual");
    text = printedText();
    for (const char* expected : {"Engine description.", "See: Testing"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// Every printed figure has its caption under it, the first as well as the later ones: printed
// from the page (the figures it shows) and as the article with its figures in the text.
TEST_F(ArticleTest, EveryPrintedFigureHasItsCaptionTheFirstToo)
{
    ASSERT_NE(app_->printer(), nullptr);
    TestFeature feature(kDescriptionsFeature);
    auto* page = new ArticlePage(&view(), &feature, &links_);
    page->setNode(article("Description"));
    // Handles the messages still waiting, so the window has settled before its figures are
    // printed.
    platform::Robot::pump();
    // The captions of the printout, each a line of its own, in order.
    auto captions = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const size_t first = line.find_first_not_of(' ');
            // The text keeps the layout of the page, so a caption comes with blanks in front; a
            // line of blanks only becomes empty.
            line = first == std::string::npos ? std::string() : line.substr(first);
            // The whole line is compared, since "Engine" is also the start of "Engine
            // description." and of the second caption.
            if (line == "Engine" || line == "Engine in three")
                lines.push_back(line);
        }
        return lines;
    };
    const std::vector<std::string> both{"Engine", "Engine in three"};
    page->printImages(app_->printer(), "Figures");
    std::string text = printedText();
    EXPECT_EQ(captions(text), both) << text;
    // The second way starts from the node alone, without the page or its window, and has to give
    // the same two captions.
    app_->printer()->printNode(article("Description"), "Article", 0);
    text = printedText();
    EXPECT_EQ(captions(text), both) << text;
}

TEST_F(ArticleTest, HelpTopicsFollowTheFeature)
{
    struct Case {
        int featureType;
        int help;
    };
    for (Case c : {Case{kDescriptionsFeature, 2100}, Case{kWhatsNewFeature, 2101},
                   Case{kMaintenanceFeature, 2102}, Case{kTechHelpFeature, 2103},
                   Case{kEstimateFeature, 2000}}) {
        TestFeature feature(c.featureType);
        auto* page = new ArticlePage(&view(), &feature, &links_);
        EXPECT_EQ(page->helpId(), c.help) << c.featureType;
        // The page was given a pointer to the feature, which ends with this pass of the loop, so
        // the page has to go first.
        delete page;
    }
}

}  // namespace
}  // namespace kez
