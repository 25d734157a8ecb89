// Printing of the data-base pages inside Kez: the print-choice dialog each kind of shown node
// and pane layout offers, the printout each choice makes, the bulletin choice, the nodes printed
// whole without a dialog, failures shown in a message box, and Kez's Print command printing a
// page through the printer manager to a PDF printer.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "html/article/HtmlPrintWnd.h"
#include "html/print/PrinterManager.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/ShellServices.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleArticles.h"

namespace kez {
namespace {

std::vector<std::string> g_printed;

struct Ended {
    int code;
};

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw Ended{exitCode}; }
};

// A data base of one table of contents "Shop Manual":
//   information type 10 "Service & Repair": an article without figures ("plain"), one with two
//     ("figures"), an HTML article with one ("html"), a specification ("spec"), an image
//     ("image"), a table ("table") and a labor operation ("labor");
//   information type 20 "Bulletins": a bulletin of two HTML articles ("bulletin two": "part
//     one", "part two") and a bulletin of one article ("bulletin one": "single").
class PrintDataBase {
public:
    PrintDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        std::vector<std::pair<std::string, BlockRef>> repair = {
            {"plain", addArticle(w, std::string("Plain article text.\n"))},
            {"figures", addArticle(w, std::string("Two figures.\n"), false, 2)},
            {"html", addArticle(w, std::string("<html><body><p>One figure.</p></body></html>"),
                                true, 1)},
            {"spec", addSpecification(w, "Torques", specificationText(AdbSpecification{}))},
            {"image", addImageRecord(w, addImageBlock(w, oneFigure(w)))},
            {"table", addTableRecord(w, addTableDataWithId(w, "Table", oneCell()))},
            {"labor", addLabor(w, AdbLabor{})},
        };
        BlockRef partOne = addArticle(
            w, std::string("<html><head><title>x</title></head><body><h1>Part one of the "
                           "bulletin</h1></body></html>"),
            true);
        BlockRef partTwo = addArticle(
            w, std::string("<html><body><p>Part two &amp; the end</p></body></html>"), true);
        BlockRef single = addArticle(w, std::string("The only article.\n"));
        AdbBulletin two;
        two.name = "Two Articles";
        two.number = "01-01";
        two.date = "010126";
        two.children = w.childListForAll({partOne, partTwo});
        AdbBulletin one = two;
        one.name = "One Article";
        one.children = w.childListForAll({single});
        BlockRef twoRecord = addBulletin(w, two);
        BlockRef oneRecord = addBulletin(w, one);

        std::vector<BlockRef> repairRefs;
        for (auto& [name, ref] : repair)
            repairRefs.push_back(ref);
        BlockRef repairIt = addInformationType(w, 10, w.childListForAll(repairRefs));
        BlockRef bulletinIt = addInformationType(w, 20, w.childListForAll({twoRecord, oneRecord}));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}, {20, 0, 0, "Bulletins"}});
        header.roots = {{0, addToc(w, "Shop Manual", w.childListForAll({repairIt, bulletinIt}))}};
        w.setHeader(header);
        dir_.write("print.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("print.adb"));
        db_->setCarId(1);

        DbNode toc = db_->rootNode(0);
        name(toc, "toc");
        DbNode it = toc.firstChild();
        name(it, "repair");
        DbNode child = it.firstChild();
        for (auto& [label, ref] : repair) {
            name(child, label);
            child = child.sibling(0);
        }
        DbNode bulletins = it.sibling(0);
        name(bulletins, "bulletins");
        DbNode bulletin = bulletins.firstChild();
        name(bulletin, "bulletin two");
        name(bulletin.firstChild(), "part one");
        name(bulletin.firstChild().sibling(0), "part two");
        bulletin = bulletin.sibling(0);
        name(bulletin, "bulletin one");
        name(bulletin.firstChild(), "single");
    }

    DbNode operator[](const std::string& label) const { return nodes_.at(label); }
    std::string label(const DbNode& node) const
    {
        for (const auto& [label, known] : nodes_)
            if (known.id() == node.id())
                return label;
        return "?";
    }

private:
    static sample::AdbImage oneFigure(sample::AdbWriter& w)
    {
        sample::AdbBitmap bitmap;
        bitmap.width = 8;
        bitmap.height = 8;
        bitmap.data = sample::rawBitmapRows(std::vector<std::string>(8, "#......#"), 8);
        sample::AdbImage image;
        image.title = "Figure";
        image.pieces = {sample::addBitmap(w, bitmap)};
        return image;
    }
    static std::string oneCell()
    {
        sample::TableRecordWriter t;
        t.cell(1, 1, 0x1000, "CELL");
        return t.tableData(1, 1);
    }
    void name(const DbNode& node, const std::string& label) { nodes_[label] = node; }

    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    std::map<std::string, DbNode> nodes_;
};

const PrintDataBase* g_db = nullptr;

// Records each printout by the node's label.
class RecordingPrinter : public PrinterManager {
public:
    int printNode(const DbNode& node, const std::string& title, int mode) override
    {
        if (failure)
            throw KezDbException(MessageCode::BadData);
        g_printed.push_back("node " + g_db->label(node) + " mode " + std::to_string(mode) +
                            " '" + title + "'");
        return 1;
    }
    int printHtmlArticleTree(const DbNode& node, const std::string& title) override
    {
        g_printed.push_back("article tree " + g_db->label(node) + " '" + title + "'");
        return 1;
    }
    bool failure = false;
};

// A data-base page of any type that answers the printing questions as a test sets them and
// records what it is asked to print.
class FakePage : public DbPage {
public:
    FakePage(GuiView* view, Feature* feature, int type, std::string name)
        : DbPage(view, feature, nullptr, type), name_(std::move(name))
    {
    }
    void printTable(PrinterManager*, const std::string&) override
    {
        g_printed.push_back(name_ + " prints its table");
    }
    bool isFitToWindow() const override { return fitted; }
    int figureCount() const override { return figures; }
    void printVisibleArea(PrinterManager*, const std::string&, int mode) override
    {
        g_printed.push_back(name_ + " visible area " + std::to_string(mode));
    }
    void printWholeImage(PrinterManager*, const std::string&, int mode) override
    {
        g_printed.push_back(name_ + " whole image " + std::to_string(mode));
    }
    void printHtml(PrinterManager*, const std::string&, int mode) override
    {
        g_printed.push_back(name_ + " browser " + std::to_string(mode));
    }
    void printWithFigures(PrinterManager*, const std::string&) override
    {
        g_printed.push_back(name_ + " with figures");
    }

    bool fitted = false;
    int figures = 0;

private:
    std::string name_;
};

class BulletinFeature : public Feature {
public:
    BulletinFeature() : Feature(kDescriptionsFeature, 340) {}
    DbNode bulletinNode() override { return bulletin; }
    DbNode bulletin;
};

// What a print-choice dialog showed.
struct Shown {
    std::string caption;
    std::vector<std::string> texts;  // of the shown buttons, in order
    std::vector<int> disabled;
    int checked = 0;
};

// Where the node is shown and what the panes hold.
struct Layout {
    const char* node;
    int pageType;          // the printing page's type, in the first pane
    int figures;           // the figures the printing page shows
    int secondType;        // the second pane's page type (0: none)
    bool secondFitted;     // the second pane's page shows the whole image fitted
    bool firstMaximized;
};

class DbPagePrintTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        g_printed.clear();
        g_db = &db_;
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        platform::PrinterInfo pdf;
        pdf.name = "Print Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        // Each dialog: what it shows, then the next answer (a button, then OK; 0 OK alone;
        // IDCANCEL cancels).
        platform::Robot::onModal([this](HWND box) {
            Shown seen;
            char text[256]{};
            GetWindowTextA(box, text, sizeof text);
            seen.caption = text;
            for (int id = 260; id <= 265; ++id) {
                HWND item = GetDlgItem(box, id);
                if (!IsWindowVisible(item))
                    continue;
                GetWindowTextA(item, text, sizeof text);
                seen.texts.push_back(text);
                if (!IsWindowEnabled(item))
                    seen.disabled.push_back(id);
                if (SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    seen.checked = id;
            }
            dialogs_.push_back(seen);
            int answer = answers_.empty() ? IDCANCEL : answers_.front();
            if (!answers_.empty())
                answers_.erase(answers_.begin());
            if (answer == IDCANCEL) {
                platform::Robot::click(box, IDCANCEL);
                return;
            }
            if (answer)
                platform::Robot::click(box, answer);
            platform::Robot::click(box, IDOK);
        });
        // Kez's own printer manager on that printer; the tests' printouts go to `printer_`.
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }

    void TearDown() override
    {
        platform::Robot::onModal({});
        if (CWnd* main = app_ ? app_->mainWindow() : nullptr; main && main->m_hWnd)
            main->DestroyWindow();
        if (app_)
            app_->ExitInstance();
        app_.reset();
        // The main window's end posted the quit message, which would end the next modal loop.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        shellServices() = ShellServices{};
        PrintAllDlg::visibleAreaAsked() = false;
        platform::Printers::remove("Print Test PDF");
        g_db = nullptr;
        test::GuiTest::TearDown();
    }

    // Two tiled panes with pages of the layout (the views own them); the first pane's page.
    FakePage* arrange(const Layout& l)
    {
        app_->panes().removeSplitters();
        GuiView* firstView = app_->panes().paneView(0);
        GuiView* secondView = app_->panes().paneView(1);
        app_->panes().OnTilePanes();
        auto* first = new FakePage(firstView, nullptr, l.pageType, "first");
        first->setNode(db_[l.node]);
        first->figures = l.figures;
        if (l.secondType) {
            auto* second = new FakePage(secondView, nullptr, l.secondType, "second");
            second->setNode(db_[l.node]);
            second->fitted = l.secondFitted;
        }
        if (l.firstMaximized)
            app_->panes().OnMaximizeFirstPane();
        return first;
    }

    // Prints the page; the dialogs shown, answered from `answers`.
    std::vector<Shown> print(DbPage& page, std::vector<int> answers)
    {
        answers_ = std::move(answers);
        dialogs_.clear();
        page.print(&printer_, "Title");
        return dialogs_;
    }

    test::TempDir dir_;
    PrintDataBase db_;
    RecordingPrinter printer_;
    std::unique_ptr<TestApp> app_;
    std::vector<int> answers_;
    std::vector<Shown> dialogs_;
};

const std::vector<std::string> kArticleTexts = {
    "Print the article", "Print the text without its figures", "Print the image",
    "Print the article with its figures as shown", "Print the visible part of the image",
    "Print the visible part of the image across the page"};

std::vector<std::string> withImages(std::string first, std::string third = "Print the image")
{
    std::vector<std::string> texts = kArticleTexts;
    texts[0] = std::move(first);
    texts[2] = std::move(third);
    return texts;
}


TEST_F(DbPagePrintTest, TheDialogOffersTheChoicesOfTheNodeAndThePanes)
{
    struct Case {
        Layout layout;
        std::vector<std::string> texts;
        std::vector<int> disabled;
    };
    const std::vector<std::string> image = {
        "Print the image", "Print the visible part of the image",
        "Print the visible part of the image across the page"};
    const Case cases[] = {
        // Articles and specifications without images offer only the first choice.
        {{"plain", kArticlePageType, 0, 0, false, false}, kArticleTexts, {261, 262, 263, 264, 265}},
        {{"spec", kSpecificationPageType, 0, 0, false, false}, kArticleTexts,
         {261, 262, 263, 264, 265}},
        // With images: the figures as shown need an article page with two figures or more.
        {{"figures", kArticlePageType, 2, 0, false, false}, withImages("Print the page"), {}},
        {{"figures", kArticlePageType, 1, 0, false, false}, withImages("Print the page"), {263}},
        {{"figures", kHtmlArticlePageType, 5, 0, false, false}, withImages("Print the page"),
         {263}},
        {{"html", kHtmlArticlePageType, 2, 0, false, false}, withImages("Print the page"), {}},
        {{"html", kArticlePageType, 2, 0, false, false}, withImages("Print the page"), {263}},
        // The second pane's page: a table changes the first and third choices, an image fitted
        // to the window disables its visible area.
        {{"figures", kArticlePageType, 2, kTablePageType, false, false},
         withImages("Print the article with its figures", "Print the table"), {}},
        {{"figures", kArticlePageType, 2, kImagePageType, true, false},
         withImages("Print the page"), {264, 265}},
        {{"figures", kArticlePageType, 2, kImagePageType, false, true},
         withImages("Print the page"), {262, 263, 264, 265}},
        // Images, tables and the rest.
        {{"image", kTocPageType, 0, kImagePageType, false, false}, image, {}},
        {{"image", kTocPageType, 0, kImagePageType, true, false}, image, {261, 262}},
        {{"table", kTocPageType, 0, kTablePageType, false, false}, {"Print the table"}, {}},
        {{"labor", kPnlPageType, 0, 0, false, false}, {"Print the page"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout.node) + " on page type " +
                     std::to_string(c.layout.pageType) + ", second pane " +
                     std::to_string(c.layout.secondType));
        FakePage* page = arrange(c.layout);
        std::vector<Shown> shown = print(*page, {IDCANCEL});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Print");
        EXPECT_EQ(shown[0].texts, c.texts);
        EXPECT_EQ(shown[0].disabled, c.disabled);
        EXPECT_EQ(shown[0].checked, 260);
        EXPECT_TRUE(g_printed.empty()) << g_printed.front();
    }
}

TEST_F(DbPagePrintTest, EachChoicePrintsThroughThePageOrThePrinter)
{
    struct Case {
        Layout layout;
        int choice;
        std::string printed;
    };
    const Case cases[] = {
        {{"plain", kArticlePageType, 0, 0, false, false}, 260, "node plain mode 0 'Title'"},
        {{"figures", kArticlePageType, 2, 0, false, false}, 261, "node figures mode 2 'Title'"},
        {{"figures", kArticlePageType, 2, 0, false, false}, 262, "node figures mode 0 'Title'"},
        {{"figures", kArticlePageType, 2, 0, false, false}, 263, "first with figures"},
        // An HTML article prints through its page's browser only on an HTML article page.
        {{"html", kHtmlArticlePageType, 2, 0, false, false}, 260, "first browser 0"},
        {{"html", kHtmlArticlePageType, 2, 0, false, false}, 261, "first browser 1"},
        {{"html", kHtmlArticlePageType, 2, 0, false, false}, 263, "first with figures"},
        {{"html", kArticlePageType, 2, 0, false, false}, 260, "node html mode 0 'Title'"},
        // The second pane's page.
        {{"figures", kArticlePageType, 2, kTablePageType, false, false}, 262,
         "second prints its table"},
        {{"figures", kArticlePageType, 2, kImagePageType, false, false}, 262,
         "second whole image 2"},
        {{"figures", kArticlePageType, 2, kImagePageType, false, false}, 264,
         "second visible area 2"},
        {{"figures", kArticlePageType, 2, kImagePageType, false, false}, 265,
         "second visible area 10"},
        {{"image", kTocPageType, 0, kImagePageType, false, false}, 260,
         "node image mode 0 'Title'"},
        {{"image", kTocPageType, 0, kImagePageType, false, false}, 261, "second visible area 2"},
        {{"image", kTocPageType, 0, kImagePageType, false, false}, 262, "second visible area 10"},
        {{"table", kTocPageType, 0, kTablePageType, false, false}, 260,
         "node table mode 0 'Title'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout.node) + " on page type " +
                     std::to_string(c.layout.pageType) + ", choice " + std::to_string(c.choice));
        g_printed.clear();
        FakePage* page = arrange(c.layout);
        EXPECT_EQ(print(*page, {c.choice}).size(), 1u);
        EXPECT_EQ(g_printed, std::vector<std::string>{c.printed});
    }
}

TEST_F(DbPagePrintTest, TheImageToolBarsPrintStartsOnTheImageChoice)
{
    // Printing from the image's tool bar while an article is shown starts on the image; the
    // image node's own dialog, whose first choice is the image, starts on the first.
    struct Case {
        Layout layout;
        int checked;
        std::string printed;
    };
    const Case cases[] = {
        {{"figures", kArticlePageType, 2, kImagePageType, false, false}, 262,
         "second whole image 2"},
        {{"figures", kArticlePageType, 2, kTablePageType, false, false}, 262,
         "second prints its table"},
        {{"image", kTocPageType, 0, kImagePageType, false, false}, 260,
         "node image mode 0 'Title'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.node);
        g_printed.clear();
        FakePage* page = arrange(c.layout);
        PrintAllDlg::visibleAreaAsked() = true;
        std::vector<Shown> shown = print(*page, {0});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].checked, c.checked);
        EXPECT_EQ(g_printed, std::vector<std::string>{c.printed});
        EXPECT_FALSE(PrintAllDlg::visibleAreaAsked());
    }
}

TEST_F(DbPagePrintTest, ContentsInformationTypesAndBulletinsPrintWholeWithoutADialog)
{
    struct Case {
        const char* node;
        std::string printed;
    };
    const Case cases[] = {
        // The first article below decides: markup prints through the printer's node printing,
        // HTML as one document of the whole tree.
        {"toc", "node toc mode 0 'Title'"},
        {"repair", "node repair mode 0 'Title'"},
        {"bulletins", "article tree bulletins 'Title'"},
        {"bulletin two", "article tree bulletin two 'Title'"},
        {"bulletin one", "node bulletin one mode 0 'Title'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        g_printed.clear();
        FakePage page(nullptr, nullptr, kTsbPageType, "first");
        page.setNode(db_[c.node]);
        EXPECT_TRUE(print(page, {}).empty());
        EXPECT_EQ(g_printed, std::vector<std::string>{c.printed});
    }
}

TEST_F(DbPagePrintTest, BelowABulletinOfSeveralArticlesTheBulletinChoiceComesFirst)
{
    BulletinFeature feature;
    struct Case {
        const char* bulletin;  // the feature's bulletin node
        const char* node;      // the node shown
        int pageType;
        int answer;
        std::vector<std::string> captions;  // of the dialogs shown
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"bulletin two", "part one", kHtmlArticlePageType, 260, {"Print Bulletin"},
         {"node part one mode 0 'Title'"}},
        {"bulletin two", "part one", kHtmlArticlePageType, 261, {"Print Bulletin"},
         {"node bulletin two mode 0 'Title'"}},
        // Cancelled, the printing is still taken care of: no second dialog.
        {"bulletin two", "part one", kHtmlArticlePageType, IDCANCEL, {"Print Bulletin"}, {}},
        // A bulletin of one article, and a table of contents page, go to the print choices.
        {"bulletin one", "single", kArticlePageType, IDCANCEL, {"Print"}, {}},
        {"bulletin two", "part one", kTocPageType, IDCANCEL, {"Print"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " answer " + std::to_string(c.answer));
        g_printed.clear();
        feature.bulletin = db_[c.bulletin];
        FakePage page(nullptr, &feature, c.pageType, "first");
        page.setNode(db_[c.node]);
        std::vector<Shown> shown = print(page, {c.answer});
        std::vector<std::string> captions;
        for (const Shown& s : shown)
            captions.push_back(s.caption);
        EXPECT_EQ(captions, c.captions);
        if (!shown.empty() && c.captions[0] == "Print Bulletin") {
            EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"Print the article shown",
                                                                 "Print the whole bulletin"}));
        }
        EXPECT_EQ(g_printed, c.printed);
    }
    // The bulletin dialog answers by itself whether it took care of the printing.
    FakePage page(nullptr, &feature, kArticlePageType, "first");
    page.setNode(db_["single"]);
    feature.bulletin = db_["bulletin one"];
    EXPECT_FALSE(page.printBulletinTree(&printer_, "Title"));
    feature.bulletin = db_["bulletin two"];
    answers_ = {IDCANCEL};
    EXPECT_TRUE(page.printBulletinTree(&printer_, "Title"));
}

TEST_F(DbPagePrintTest, AFailureIsShownWithItsHelpIdAndThePageStaysAsItWas)
{
    FakePage* page = arrange({"plain", kArticlePageType, 0, 0, false, false});
    GuiView* view = page->view();
    printer_.failure = true;
    print(*page, {260});
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    const auto& box = platform::MessageBoxes::log().back();
    EXPECT_EQ(box.helpId, 4004u);
    EXPECT_NE(box.text.find(KezDbException(MessageCode::BadData).text()), std::string::npos)
        << box.text;
    EXPECT_EQ(view->page(), page);
    EXPECT_EQ(page->node(), db_["plain"]);
    EXPECT_TRUE(g_printed.empty());
}

TEST_F(DbPagePrintTest, KezsPrintCommandPrintsTheShownArticleOnThePrinter)
{
    // Kez with the printer of the settings: a user's Print on an article page asks, the first
    // choice queues the article, idle time draws it into the PDF printer's spool folder.
    ASSERT_NE(app_->printer(), nullptr);
    auto* page = new FakePage(app_->panes().currentView(), nullptr, kArticlePageType, "first");
    page->setNode(db_["plain"]);
    answers_ = {260};
    app_->mainFrame()->SendMessage(WM_COMMAND, 32740);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].caption, "Print");
    while (app_->printer()->processQueue() == 1) {
    }
    // The text of the one document in the spool folder, which it empties.
    std::string spool = dir_.file("spool");
    auto printedText = [&spool] {
        std::vector<std::string> documents = test::filesIn(spool);
        EXPECT_EQ(documents.size(), 1u);
        std::string pdf = documents.empty() ? std::string() : spool + "/" + documents[0];
        std::string text = test::run("pdftotext -layout " + test::shellQuoted(pdf) + " -");
        std::filesystem::remove_all(spool);
        return text;
    };
    std::string text = printedText();
    EXPECT_NE(text.find("Plain article text."), std::string::npos) << text;

    // A bulletin of HTML articles prints at once as one document under the title's first line,
    // through the browser.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    platform::browser::com::registerWebBrowserControl();
    setHtmlArticleTreePrinter(printHtmlArticleTree);
    page->setNode(db_["bulletin two"]);
    page->print(app_->printer(), "Brakes & Rotors\nsecond line");
    setHtmlArticleTreePrinter(nullptr);
    CoUninitialize();
    text = printedText();
    for (const char* expected :
         {"Part one of the bulletin", "Part two & the end", "Brakes & Rotors"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("second line"), std::string::npos);
}

}  // namespace
}  // namespace kez
