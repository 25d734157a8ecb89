// The bulletin list, the PROM page and the table page in a running Kez over the sample data base,
// driven through the program's own commands as a user reaches them: the engine's bulletins of
// vehicle 1068 (sort, open one, Back, print), the engine computer's PROM parts of vehicle 1020
// (select a part, Back, the developer dump) and the wiring harness article's "Table" button.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include "data/BlockType.h"
#include "html/print/PrinterManager.h"
#include "pages/views/ArticlePage.h"
#include "pages/views/ArticleWnd.h"
#include "pages/views/PromPage.h"
#include "pages/views/PromWnd.h"
#include "pages/views/TablePage.h"
#include "pages/views/TsbPage.h"
#include "pages/views/TsbWnd.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "shell/controls/Colors.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/owncontrols/ImgInfo.h"
#include "shell/services/ShellCommands.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tests/platform/PrinterTestSupport.h"

namespace kez {
namespace {

using platform::Robot;

class ListPagesInKezTest : public test::KezOverDataBase {
protected:
    void SetUp() override
    {
        usePdfPrinter("List Pages PDF");
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        test::KezOverDataBase::SetUp();
    }

    void TearDown() override
    {
        Robot::onModal({});
        test::KezOverDataBase::TearDown();
        platform::Printers::remove("List Pages PDF");
    }

    // The page of a type in one of the panes, or none.
    template <class P>
    P* shown()
    {
        // The page of the current view or a pane that shows the feature's node.
        DbNode current = feature()->currentNode();
        for (GuiView* view : views())
            if (auto* page = view ? dynamic_cast<P*>(view->page()) : nullptr)
                if (!current.empty() && !page->node().empty() && page->node().id() == current.id())
                    return page;
        return nullptr;
    }

    static DbNode child(const DbNode& parent, const std::string& name)
    {
        for (DbNode n = parent.empty() ? DbNode() : parent.firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == name)
                return n;
        return {};
    }

    // A command as the page's own routing takes it: the feature, then the page. (The main window
    // drops a command its state shows disabled: Back along links (353) while no link was followed.)
    void toPage(Page* page, UINT id)
    {
        page->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        Robot::pump();
    }

    // Goes from the feature's node down the children of the names.
    void goTo(std::initializer_list<const char*> names)
    {
        DbNode node = feature()->currentNode();
        for (const char* name : names)
            node = child(node, name);
        ASSERT_FALSE(node.empty());
        feature()->goTo(node);
        Robot::pump();
    }

    // The article windows of the views that show the feature's node.
    std::vector<ArticleWnd*> shownArticles()
    {
        std::vector<ArticleWnd*> out;
        for (GuiView* view : views()) {
            auto* page = view ? dynamic_cast<DbPage*>(view->page()) : nullptr;
            if (!page || page->node().empty() || page->node().id() != feature()->currentNode().id())
                continue;
            for (const auto& control : view->controls())
                if (auto* article = dynamic_cast<ArticleWnd*>(control.get());
                    article && std::find(out.begin(), out.end(), article) == out.end())
                    out.push_back(article);
        }
        return out;
    }

    // The colours of a screenshot of the main window over the links of a row of the window, one
    // per pixel.
    std::vector<COLORREF> paintedColours(const std::string& picture, GuiControl& window,
                                         std::int32_t key)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, picture.c_str()))
            return {};
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
            return {};
        RECT frame{};
        app_->mainWindow()->GetWindowRect(&frame);
        std::vector<COLORREF> colours;
        for (int n = 1; n <= window.jumpStore()->count(); ++n) {
            const AJumplink* link = window.jumpStore()->linkAt(n);
            if (link->key != key)
                continue;
            POINT corner{link->rect.left, link->rect.top};
            window.ClientToScreen(&corner);
            int left = corner.x - frame.left, top = corner.y - frame.top;
            for (int y = top; y < top + (link->rect.bottom - link->rect.top); ++y)
                for (int x = left; x < left + (link->rect.right - link->rect.left); ++x) {
                    if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height))
                        continue;
                    const std::uint8_t* p = &rgb[(size_t(y) * image.width + size_t(x)) * 3];
                    colours.push_back(RGB(p[0], p[1], p[2]));
                }
        }
        return colours;
    }

    // The text of the one document printed, as pdftotext reads it.
    std::string printedText()
    {
        while (app_->printer() && app_->printer()->processQueue() == 1) {
        }
        std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
        if (documents.size() != 1)
            return "documents: " + std::to_string(documents.size());
        return test::run("pdftotext -layout " +
                         test::shellQuoted(dir_.file("spool") + "/" + documents[0]) + " -");
    }
};

// The pages ask the data layer whether the node they show is of the data base shown now (the
// contents page keeps its rows when shown again for the same node of it).
TEST_F(ListPagesInKezTest, TheShownNodeIsOfTheCurrentDataBase)
{
    open(1068, 340);
    ASSERT_NE(feature(), nullptr);
    ASSERT_FALSE(feature()->currentNode().empty());
    EXPECT_TRUE(feature()->currentNode().isInCurrentDb());
}

TEST_F(ListPagesInKezTest, ABulletinOpensFromTheListBackShowsItReadAndTheListPrints)
{
    open(1068, 340);
    goTo({"Engine, 4.0L L6 VIN S", "Technical Service Bulletins"});
    TsbPage* page = shown<TsbPage>();
    ASSERT_NE(page, nullptr);
    toPage(page, TsbPage::kSortByNumberCommand);
    ASSERT_EQ(page->sortOrder(), TsbPage::kByNumber);
    TsbWnd* window = page->window();
    ASSERT_NE(window, nullptr);
    window->UpdateWindow();
    // The title of the first bulletin that is no group of bulletins.
    const AJumplink* first = nullptr;
    for (int n = 1; n <= window->jumpStore()->count() && !first; ++n) {
        const AJumplink* link = window->jumpStore()->linkAt(n);
        if (!page->findNode(link->key).hasChildrenOfType(BulletinBlock))
            first = link;
    }
    ASSERT_NE(first, nullptr);
    std::int32_t opened = first->key;
    RECT title = first->rect;
    EXPECT_FALSE(app_->features().isVisited(opened));

    // Over the title the pointer is the program's link cursor (820), elsewhere the arrow.
    window->Invalidate();
    window->UpdateWindow();
    auto cursorAt = [&](POINT p) {
        Robot::moveTo(*window, p);
        window->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window->m_hWnd), HTCLIENT);
        return GetCursor();
    };
    HCURSOR hand = linkCursor();
    ASSERT_NE(LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(820)), nullptr);
    EXPECT_NE(hand, LoadCursorA(nullptr, IDC_HAND));  // the program's own, not the system's
    EXPECT_EQ(cursorAt(POINT{title.left + 2, (title.top + title.bottom) / 2}), hand);
    EXPECT_EQ(cursorAt(POINT{1, (title.top + title.bottom) / 2}), LoadCursorA(nullptr, IDC_ARROW));

    // A click on the title opens the bulletin, and Back as a user presses it shows the list
    // again: the feature menu's "Back" (its first entry) or the first tool-bar button (363), up
    // the steps taken. Back along followed links (353) has no button while no link was followed,
    // and the main window drops it.
    CMainFrame* frame = app_->mainFrame();
    for (UINT back : {UINT(kFirstMenuEntryCommand), UINT(kUpCommand)}) {
        window->SendMessage(WM_LBUTTONDOWN, 0,
                            MAKELPARAM(title.left + 2, (title.top + title.bottom) / 2));
        Robot::pump();
        EXPECT_EQ(shown<TsbPage>(), nullptr);
        EXPECT_TRUE(app_->features().isVisited(opened));
        EXPECT_TRUE(frame->isCommandEnabled(kUpCommand));
        EXPECT_FALSE(frame->isCommandEnabled(kBackCommand));
        command(kBackCommand);
        Robot::pump();
        EXPECT_EQ(shown<TsbPage>(), nullptr);
        command(back);
        Robot::pump();
        page = shown<TsbPage>();
        ASSERT_NE(page, nullptr) << back;
        window = page->window();
        ASSERT_NE(window, nullptr);
    }

    // The list as painted: the opened bulletin's title in the visited colour, the others' in the
    // link colour.
    std::string picture = dir_.file("bulletins-back.png");
    ASSERT_TRUE(Robot::screenshot(frame->m_hWnd, picture));
    std::int32_t unvisited = 0;
    for (int n = 1; n <= window->jumpStore()->count() && !unvisited; ++n)
        if (std::int32_t key = window->jumpStore()->linkAt(n)->key;
            !app_->features().isVisited(key))
            unvisited = key;
    ASSERT_NE(unvisited, 0);
    struct Row {
        std::int32_t key;
        COLORREF painted, absent;
    };
    for (const Row& row : {Row{opened, colors().visitedLink, colors().jump},
                           Row{unvisited, colors().jump, colors().visitedLink}}) {
        std::vector<COLORREF> colours = paintedColours(picture, *window, row.key);
        EXPECT_GT(std::count(colours.begin(), colours.end(), row.painted), 0) << row.key;
        EXPECT_EQ(std::count(colours.begin(), colours.end(), row.absent), 0) << row.key;
    }
    // The read icons: an article's (2, 3) or a book's (5, 6).
    const std::string& rows = window->currentText();
    bool readIcon = false;
    for (const char* icon : {"\x9b 2@", "\x9b 3@", "\x9b 5@", "\x9b 6@"})
        readIcon = readIcon || rows.find(icon) != std::string::npos;
    EXPECT_TRUE(readIcon);

    // Print: this list, read back from the printout.
    Robot::onModal([](HWND box) { Robot::click(box, IDOK); });
    ASSERT_NE(app_->printer(), nullptr);
    page->print(app_->printer(), "1995 Jeep Cherokee");
    std::string text = printedText();
    for (const char* expected : {"Technical Service Bulletins", "Number", "Date", "Name"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(ListPagesInKezTest, APromPartIsSelectedBackShowsAllAndTheDumpOpens)
{
    open(1020, 340);
    // Electrical's "Engine Control Module", its PROM information, the group of parts.
    goTo({"Electrical", "Engine Control Module", "PROM Identification", "PROM Identification"});
    PromPage* page = shown<PromPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->window(), nullptr);
    std::size_t all = page->window()->shownNodes().size();
    EXPECT_GE(all, 5u);
    EXPECT_EQ(page->helpId(), 2014);

    toPage(page, PromWnd::kFirstButtonId + 1);  // the second part: three in its chain
    ASSERT_EQ(shown<PromPage>(), page);
    EXPECT_EQ(page->window()->shownNodes().size(), 3u);
    EXPECT_EQ(page->helpId(), 2017);
    EXPECT_NE(page->window()->text().find("Latest"), std::string::npos);

    // The first Back only shows every part again.
    toPage(page, kBackCommand);
    ASSERT_EQ(shown<PromPage>(), page);
    EXPECT_EQ(page->window()->shownNodes().size(), all);

    // The developer dump shows in its dialog.
    std::string caption;
    Robot::onModal([&](HWND dialog) {
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        Robot::click(dialog, IDOK);
    });
    toPage(page, kDebugDumpCommand);
    EXPECT_EQ(caption, "Debug Prom Page");
    Robot::onModal({});

    // The next Back leaves the page.
    toPage(page, kBackCommand);
    EXPECT_EQ(shown<PromPage>(), nullptr);
}

TEST_F(ListPagesInKezTest, TheTableButtonShowsTheTableBesideTheArticle)
{
    open(1020, 340);
    // Electrical's "Wiring Harness": a figure of three pieces, a table, and the three pieces
    // stored turned, which stand in a column, the last on top.
    goTo({"Electrical", "Wiring Harness"});
    std::vector<ArticleWnd*> articles = shownArticles();
    ASSERT_EQ(articles.size(), 1u);
    std::vector<int> turned;
    for (int id = ArticleWnd::kFirstFigureId + 4; id < ArticleWnd::kFirstFigureId + 7; ++id)
        if (const ArticleWnd::FigureButton* b = articles[0]->figureButton(id))
            turned.push_back(b->piece);
    EXPECT_EQ(turned, (std::vector<int>{2, 1, 0}));
    articles[0]->pressFigure(ArticleWnd::kFirstFigureId + 3);
    Robot::pump();
    TablePage* table = nullptr;
    for (GuiView* view : views())
        if (!table)
            table = dynamic_cast<TablePage*>(view->page());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->helpId(), 2007);
    EXPECT_TRUE(Robot::screenshot(app_->mainWindow()->m_hWnd, dir_.file("table.png")));
}

// The article's figures printed from its page: both images whole, each piece of them, the table
// between them taking no image's place.
TEST_F(ListPagesInKezTest, AnArticlesFiguresPrintWholeWithATableAmongThem)
{
    open(1020, 340);
    goTo({"Electrical", "Wiring Harness"});
    ArticlePage* page = nullptr;
    for (GuiView* view : views())
        if (!page)
            page = dynamic_cast<ArticlePage*>(view->page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(app_->printer(), nullptr);
    const Printed out = printed([&](PrinterManager* printer) { page->printImages(printer, "Figures"); });
    EXPECT_EQ(out.figurePieces, 6u) << out.transcript;
}

TEST_F(ListPagesInKezTest, AnArticleMadeOfASectionNamesItsTablesByTheirTitles)
{
    open(1020, 340);
    goTo({"Brakes", "Specifications"});  // a specification and two tables
    std::vector<std::string> names;
    for (ArticleWnd* article : shownArticles())
        for (const ArticleWnd::FigureButton& figure : article->figureButtons())
            if (auto* shown = dynamic_cast<ImageFigure*>(
                    figureForControl(figure.button->GetDlgCtrlID())))
                names.push_back(shown->info->caption);
    EXPECT_EQ(names, (std::vector<std::string>{"Disc Brake Specifications",
                                               "Brake Lining Specifications",
                                               "Brake Drum Specifications"}));
}

}  // namespace
}  // namespace kez
