// The image page in a running Kez over the sample data base: the image window's tool bar above
// the pane, its buttons' states, the cursors and the pan indicator, and the visible area printed
// to PDF through the print-choice dialog.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/ImageNode.h"
#include "html/print/PrinterManager.h"
#include "images/annotations/Annotations.h"
#include "images/dbimage/DbImage.h"
#include "images/dbimage/ImageDecoders.h"
#include "images/dbimage/PieceBitmap.h"
#include "images/display/AnnotationDialogs.h"
#include "images/display/ImagePage.h"
#include "images/display/ImageWnd.h"
#include "images/library/BilevelCoder.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "resources/kez/AnnotationResources.h"
#include "resources/kez/MainMenuCommands.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "tests/data/AdbFixture.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleDataBase.h"

namespace kez {
namespace {

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// A page of the first pane that owns figures, as article and specification pages do.
class FigureOwner : public DbPage, public ImageOwner {
public:
    FigureOwner(GuiView* view, Feature* feature, int type) : DbPage(view, feature, nullptr, type) {}
    int imageCount() override { return count; }
    void previousImage() override { calls.push_back("previous"); }
    void nextImage() override { calls.push_back("next"); }
    int currentImageId() override { return current; }
    void printImages(PrinterManager*, const std::string&) override {}
    void showMenu() override { calls.push_back("menu"); }

    int count = 0;
    int current = 0;
    std::vector<std::string> calls;
};

// A first pane's page that starts and ends note placing in its window, as the article page does.
class PlacingOwner : public FigureOwner {
public:
    using FigureOwner::FigureOwner;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code == CN_COMMAND && !info &&
            (id == ID_START_PLACING_ANNOTATION || id == ID_END_PLACING_ANNOTATION)) {
            placing = id == ID_START_PLACING_ANNOTATION;
            return TRUE;
        }
        return FigureOwner::OnCmdMsg(id, code, extra, info);
    }
    bool placing = false;
};

class ImagePageTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::Screen::setSize(800, 600);
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        platform::PrinterInfo pdf;
        pdf.name = "Image Page Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        registerImageDecoders();
        db_->setCarId(1068);
        // The brake figure: two pieces with a hot spot on each.
        std::function<void(const DbNode&)> walk = [&](const DbNode& node) {
            for (DbNode child = node.firstChild(); !child.empty() && owner_.empty();
                 child = child.sibling(0)) {
                if (child.type() == 5 && DbImage(child).node()->splitPieces() == 2)
                    owner_ = child;
                else if (child.hasChildren())
                    walk(child);
            }
        };
        walk(db_->rootNode(0));
        ASSERT_FALSE(owner_.empty());
    }

    void TearDown() override
    {
        appCommandSeams() = AppCommandSeams{};
        platform::MessageBoxes::clearScript();
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        platform::Printers::remove("Image Page Test PDF");
        test::GuiTest::TearDown();
    }

    ImagePage& showImage()
    {
        // A window smaller than the figure at full size.
        AfxGetMainWnd()->SetWindowPos(nullptr, 0, 0, 640, 510, SWP_NOZORDER | SWP_NOMOVE);
        GuiView* second = app_->panes().paneView(1);
        EXPECT_NE(second, nullptr);
        auto* page = new ImagePage(second, app_->features().currentFeature(), nullptr);
        page->show(owner_);
        platform::Robot::pump();
        return *page;
    }

    // The image page with the note file loaded and the note dialogs running.
    ImagePage& showImageTakingNotes()
    {
        setAnnotationFolder(dir_.path());
        annotateDialogRunner() = &runAnnotateDialog;
        loadAnnotationFile(*db_);
        return showImage();
    }

    // The tool bar's buttons after an idle update: (id, style) of each.
    static std::vector<std::pair<UINT, UINT>> buttons(CToolBar& bar)
    {
        bar.OnUpdateCmdUI(static_cast<CFrameWnd*>(AfxGetMainWnd()), FALSE);
        std::vector<std::pair<UINT, UINT>> out;
        for (int i = 0; i < bar.GetCount(); ++i)
            out.emplace_back(bar.GetItemID(i), bar.GetButtonStyle(i) & ~TBBS_CHECKGROUP);
        return out;
    }

    static UINT styleOf(CToolBar& bar, UINT id)
    {
        for (auto [button, style] : buttons(bar))
            if (button == id)
                return style;
        return ~0u;
    }

    test::TempDir dir_;
    std::unique_ptr<TestApp> app_;
    test::AdbFiles files_;
    std::unique_ptr<test::CountingDb> db_ = files_.open(sample::sampleMainDataBase());
    DbNode owner_;
};

TEST_F(ImagePageTest, TheToolBarStandsAboveThePaneAndFollowsTheWindowsState)
{
    ImagePage& page = showImage();
    ImageWnd* window = page.window();
    ASSERT_NE(window, nullptr);
    CToolBar* bar = window->toolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->m_hWnd, nullptr);
    EXPECT_EQ(bar->GetDlgCtrlID(), static_cast<int>(ImageWnd::kToolBarId));
    EXPECT_EQ(bar->GetParent(), AfxGetMainWnd());

    // The buttons in order, separators between the groups.
    std::vector<UINT> ids;
    for (auto [id, style] : buttons(*bar))
        ids.push_back(id);
    std::vector<UINT> expected;
    for (UINT id : ImageWnd::toolBarButtons())
        expected.push_back(id ? id : ID_SEPARATOR);
    EXPECT_EQ(ids, expected);
    // Each button has its status-bar prompt and, after a new line, its tip.
    EXPECT_TRUE(bar->GetBarStyle() & CBRS_TOOLTIPS);
    EXPECT_TRUE(bar->GetBarStyle() & CBRS_FLYBY);
    for (UINT id : ImageWnd::toolBarButtons()) {
        if (id == 0)
            continue;
        const std::string text = fw::loadResourceString(id);
        const size_t newLine = text.find('\n');
        EXPECT_TRUE(newLine > 0 && newLine != std::string::npos && newLine + 1 < text.size())
            << id << ": \"" << text << "\"";
    }

    // The bar's bottom meets the view's top: nothing of the image hides below it.
    CRect barRect, viewRect;
    bar->GetWindowRect(&barRect);
    page.view()->GetWindowRect(&viewRect);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(barRect.left, viewRect.left);
    EXPECT_LE(barRect.bottom, viewRect.top);
    EXPECT_GE(barRect.bottom, viewRect.top - 2);

    // Fitted: fit to window selected, zoom out grey, pan or zoom mode as chosen; no image
    // owner in the first pane, so no previous or next image.
    EXPECT_TRUE(styleOf(*bar, ImageWnd::kFitToWindowCommand) & TBBS_CHECKED);
    EXPECT_TRUE(styleOf(*bar, ImageWnd::kZoomOutCommand) & TBBS_DISABLED);
    EXPECT_TRUE(styleOf(*bar, ImageWnd::kZoomModeCommand) & TBBS_CHECKED);
    EXPECT_TRUE(styleOf(*bar, ImageWnd::kPreviousImageCommand) & TBBS_DISABLED);
    EXPECT_TRUE(styleOf(*bar, ImageWnd::kNextImageCommand) & TBBS_DISABLED);
    EXPECT_FALSE(styleOf(*bar, ImageWnd::kPrintVisibleCommand) & TBBS_DISABLED);

    if (const char* keep = std::getenv("KEZ_KEEP_SCREENSHOTS"))
        platform::Robot::screenshot(AfxGetMainWnd()->m_hWnd, std::string(keep) + "/imagePage.png");
    // The main window laid out again (a window manager's resize): the bar still shows over
    // the pane, its first button's picture not painted over.
    const auto paintedOfFirstButton = [&] {
        CRect button;
        bar->GetItemRect(1, &button);
        HDC dc = GetDC(bar->m_hWnd);
        int painted = 0;
        for (int y = button.top; y < button.bottom; ++y)
            for (int x = button.left; x < button.right; ++x)
                painted += GetPixel(dc, x, y) != GetSysColor(COLOR_BTNFACE);
        ReleaseDC(bar->m_hWnd, dc);
        return painted;
    };
    EXPECT_GT(paintedOfFirstButton(), 100);
    AfxGetMainWnd()->SetWindowPos(nullptr, 0, 0, 700, 560, SWP_NOZORDER | SWP_NOMOVE);
    platform::Robot::pump();
    EXPECT_GT(paintedOfFirstButton(), 100);
    AfxGetMainWnd()->SetWindowPos(nullptr, 0, 0, 640, 510, SWP_NOZORDER | SWP_NOMOVE);
    platform::Robot::pump();

    // A click on a button reaches the window through the main window.
    EXPECT_TRUE(platform::Robot::clickToolBarButton(AfxGetMainWnd()->m_hWnd, ImageWnd::kToolBarId,
                                                   ImageWnd::kActualSizeCommand));
    platform::Robot::pump();
    EXPECT_EQ(window->viewMode(), ImageWnd::kZoomFactor);
    EXPECT_FALSE(window->isZoomed());
    EXPECT_TRUE(styleOf(*bar, ImageWnd::kActualSizeCommand) & TBBS_CHECKED);
    EXPECT_FALSE(styleOf(*bar, ImageWnd::kZoomOutCommand) & TBBS_DISABLED);

    // A pane laid out again too low for the bar hides it.
    GuiView* view = page.view();
    CRect pane;
    view->GetWindowRect(&pane);
    view->GetParent()->ScreenToClient(&pane);
    view->SetWindowPos(nullptr, pane.left, pane.top - 40, pane.Width(), 10, SWP_NOZORDER);
    platform::Robot::pump();
    EXPECT_FALSE(bar->IsWindowVisible());
}

TEST_F(ImagePageTest, PreviousAndNextImageFollowTheFirstPanesFigures)
{
    ImagePage& page = showImage();
    CToolBar* bar = page.window()->toolBar();
    ASSERT_NE(bar, nullptr);
    GuiView* first = app_->panes().paneView(0);
    auto* owner = new FigureOwner(first, app_->features().currentFeature(), kSpecificationPageType);
    struct Case {
        int count, current;
        bool previous, next;
    };
    const Case cases[] = {
        {1, 430, false, false},  // one figure: neither
        {3, 430, false, true},   // the first of three
        {3, 431, true, true},
        {3, 432, true, false},   // the last: 429 + 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.current);
        owner->count = c.count;
        owner->current = c.current;
        EXPECT_EQ(!(styleOf(*bar, ImageWnd::kPreviousImageCommand) & TBBS_DISABLED), c.previous);
        EXPECT_EQ(!(styleOf(*bar, ImageWnd::kNextImageCommand) & TBBS_DISABLED), c.next);
    }
    // The buttons move the owner; the specification's menu command drops its menu down.
    EXPECT_TRUE(platform::Robot::clickToolBarButton(AfxGetMainWnd()->m_hWnd, ImageWnd::kToolBarId,
                                                   ImageWnd::kPreviousImageCommand));
    page.window()->SendMessage(WM_COMMAND, ImageWnd::kSpecificationMenuCommand);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"previous", "menu"}));
    owner->moveTo(nullptr);
    delete owner;
}

TEST_F(ImagePageTest, PanningScrollsByTheCursorsDistanceAndShowsItsDirection)
{
    ImagePage& page = showImage();
    ImageWnd* window = page.window();
    ASSERT_NE(window, nullptr);
    auto* view = dynamic_cast<CScrollView*>(page.view());
    ASSERT_NE(view, nullptr);
    app_->setActive(true);

    // Zoom mode: the zoom cursor while zoomed out, none at full size.
    EXPECT_EQ(window->cursorFor(POINT{5, 5}), 822);
    window->SendMessage(WM_COMMAND, ImageWnd::kActualSizeCommand);
    EXPECT_EQ(window->cursorFor(POINT{5, 5}), 823);
    window->SendMessage(WM_COMMAND, ImageWnd::kPanModeCommand);
    CRect client, viewClient;
    window->GetClientRect(&client);
    view->GetClientRect(&viewClient);
    ASSERT_GT(client.Width(), viewClient.Width());
    const bool down = client.Height() > viewClient.Height();
    EXPECT_EQ(window->cursorFor(POINT{5, 5}), down ? 801 : 811);

    // A click beside the hot spots without moving starts the pan; the button coming up keeps
    // it going.
    auto besideLinks = [&](POINT p) {
        while (window->hitTest(p) && p.y < 400)
            p.y += 10;
        return p;
    };
    const POINT start = besideLinks(POINT{60, 60});
    platform::Robot::moveTo(window->m_hWnd, start);
    platform::Robot::clickAt(window->m_hWnd, start);
    ASSERT_TRUE(window->isPanning());
    const RECT indicator = window->indicatorArea();
    EXPECT_EQ(indicator.right - indicator.left, 32);
    EXPECT_EQ((indicator.left + indicator.right) / 2, start.x);

    struct Step {
        POINT offset;
        int cursor;
        int scrolledX;  // after one tick
    };
    const Step steps[] = {
        {{8, 0}, 801, 0},    // inside the dead zone: the scroll directions' cursor
        {{28, 0}, 804, 4},   // 2 x (28 - 8) / 10
        {{48, 0}, 804, 8},
        {{-28, 0}, 808, -4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.offset.x);
        const CPoint before = view->GetScrollPosition();
        const POINT at{start.x + before.x + s.offset.x, start.y + before.y + s.offset.y};
        platform::Robot::moveTo(window->m_hWnd, at);
        const int cursor = window->cursorFor(at);
        EXPECT_EQ(cursor, s.cursor == 801 && !down ? 811 : s.cursor);
        platform::Robot::stepClock(100);
        EXPECT_EQ(view->GetScrollPosition().x - before.x, s.scrolledX);
    }
    // The indicator is drawn over the image while panning.
    test::TempDir shots;
    EXPECT_TRUE(platform::Robot::screenshot(window->m_hWnd, shots.file("panning.png")));
    if (const char* keep = std::getenv("KEZ_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(shots.file("panning.png"), std::string(keep) + "/panning.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // The next click ends it.
    const CPoint scroll = view->GetScrollPosition();
    const POINT again = besideLinks(POINT{start.x + scroll.x, start.y + scroll.y});
    platform::Robot::moveTo(window->m_hWnd, again);
    platform::Robot::clickAt(window->m_hWnd, again);
    EXPECT_FALSE(window->isPanning());
    // Losing the application's activation ends a pan too.
    platform::Robot::clickAt(window->m_hWnd, again);
    ASSERT_TRUE(window->isPanning());
    app_->setActive(false);
    platform::Robot::stepClock(100);
    EXPECT_FALSE(window->isPanning());
}

TEST_F(ImagePageTest, AClickWhilePlacingMarksANoteThatTheNoteFileKeeps)
{
    ImagePage& page = showImageTakingNotes();
    ImageWnd* window = page.window();
    ASSERT_NE(window, nullptr);
    const double zoom = window->zoom();
    ASSERT_LT(zoom, 1.0);  // fitted: the note's point is the click's divided by the zoom

    window->SendMessage(WM_COMMAND, ImageWnd::kPlaceOnCommand);
    const POINT at{120, 90};
    EXPECT_EQ(window->cursorFor(at), 239);
    platform::Robot::onModal([](HWND dialog) {
        platform::Robot::type("Check the caliper bolts");
        platform::Robot::click(dialog, IDOK);
    });
    platform::Robot::moveTo(window->m_hWnd, at);
    platform::Robot::clickAt(window->m_hWnd, at);
    EXPECT_FALSE(window->isPlacing());
    std::shared_ptr<ImageNode> image = page.imageNode();
    ASSERT_EQ(countNodeAnnotations(*image), 1);
    auto* note = dynamic_cast<ImageAnnotation*>(findNodeAnnotation(*image, 0));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->note, "Check the caliper bolts");
    EXPECT_EQ(note->x(), static_cast<int>(at.x / zoom));
    EXPECT_EQ(note->y(), static_cast<int>(at.y / zoom));
    // Its mark stands where the click was and opens it.
    platform::Robot::pump();
    AJumplink* mark = window->hitTest(at);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->kind, kAnnotationArea);
    if (const char* keep = std::getenv("KEZ_KEEP_SCREENSHOTS"))
        platform::Robot::screenshot(AfxGetMainWnd()->m_hWnd, std::string(keep) + "/placedNote.png");
    // A click on the new note opens it at once: it has seen the figure as it is.
    EXPECT_NE(image->timestamp(), 0);
    EXPECT_EQ(note->timeStamp, image->timestamp());
    EXPECT_FALSE(note->isChanged());
    std::vector<bool> dialogsWithText;
    platform::Robot::onModal([&](HWND dialog) {
        dialogsWithText.push_back(GetDlgItem(dialog, IDC_ANNO_TEXT) != nullptr);
        platform::Robot::click(dialog, IDCANCEL);
    });
    platform::Robot::clickAt(window->m_hWnd, at);
    EXPECT_EQ(dialogsWithText, std::vector<bool>{true});

    // The next start reads it back.
    unloadAnnotationFile();
    loadAnnotationFile(*db_);
    EXPECT_EQ(countNodeAnnotations(*image), 1);
    unloadAnnotationFile();
    annotateDialogRunner() = nullptr;
}

// The note button while a figure stands beside its article, the article's pane active: both
// panes take notes, Tab goes from pane to pane with the pointer, and the click on the figure
// places the note there (not a zoom); placing then ends in both.
TEST_F(ImagePageTest, TheNoteButtonPlacesANoteOnAFigureBesideItsArticle)
{
    ImagePage& page = showImageTakingNotes();
    ImageWnd* window = page.window();
    ASSERT_NE(window, nullptr);
    GuiView* first = app_->panes().paneView(0);
    auto* article = new PlacingOwner(first, app_->features().currentFeature(), kArticlePageType);
    app_->panes().paneView(0, PaneLayout::SideBySide, PaneRetile::Tile);
    platform::Robot::pump();
    const double zoom = window->zoom();
    static_cast<CFrameWnd*>(AfxGetMainWnd())->SetActiveView(first);
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_PLACE_ANNOTATION);
    platform::Robot::pump();
    EXPECT_TRUE(article->placing);
    EXPECT_TRUE(window->isPlacing());
    // Tab while placing goes from the figure's pane to the other one, the pointer with it.
    GuiView* second = app_->panes().paneView(1);
    static_cast<CFrameWnd*>(AfxGetMainWnd())->SetActiveView(second);
    platform::Robot::key(VK_TAB);
    EXPECT_EQ(app_->panes().activeView(), first);
    POINT pointer{};
    GetCursorPos(&pointer);
    CRect firstArea;
    first->GetWindowRect(&firstArea);
    EXPECT_TRUE(firstArea.PtInRect(pointer)) << pointer.x << "," << pointer.y;
    EXPECT_TRUE(window->isPlacing());

    platform::Robot::onModal([](HWND dialog) {
        platform::Robot::type("Guide pin: (upper) #1");
        platform::Robot::click(dialog, IDOK);
    });
    const POINT at{120, 90};
    platform::Robot::clickAt(window->m_hWnd, at);
    EXPECT_FALSE(window->isPlacing());
    EXPECT_FALSE(article->placing);
    EXPECT_DOUBLE_EQ(window->zoom(), zoom);
    std::shared_ptr<ImageNode> image = page.imageNode();
    ASSERT_EQ(countNodeAnnotations(*image), 1);
    auto* note = dynamic_cast<ImageAnnotation*>(findNodeAnnotation(*image, 0));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->note, "Guide pin: (upper) #1");
    EXPECT_EQ(note->x(), static_cast<int>(at.x / zoom));
    unloadAnnotationFile();
    annotateDialogRunner() = nullptr;
    article->moveTo(nullptr);
    delete article;
}

// Closing the second pane (an estimate's diagram left by Up or Back) takes the image window
// and its tool bar along: nothing stays in the pane to be laid out again.
TEST_F(ImagePageTest, ClosingTheSecondPaneTakesTheImageWindowAndItsToolBar)
{
    ImagePage& page = showImage();
    GuiView* second = page.view();
    ASSERT_NE(page.window(), nullptr);
    ASSERT_NE(page.window()->toolBar(), nullptr);
    const HWND bar = page.window()->toolBar()->m_hWnd;
    ASSERT_TRUE(IsWindow(bar));

    app_->panes().closeSecondPane();
    EXPECT_EQ(second->page(), nullptr);
    EXPECT_TRUE(second->controls().empty());
    EXPECT_FALSE(IsWindow(bar));
    // The panes laid out again, and the second pane shown again, find nothing of the page.
    AfxGetMainWnd()->SetWindowPos(nullptr, 0, 0, 700, 560, SWP_NOZORDER | SWP_NOMOVE);
    app_->panes().OnTilePanes();
    platform::Robot::pump();
    EXPECT_TRUE(second->controls().empty());
}

// Pieces whose widths are not whole bytes, an image each: the window shows every pixel of each
// row (ink in the first and the last column) and nothing beyond.
TEST_F(ImagePageTest, ImageRowWidthsThatAreNotWholeBytesShowEveryPixel)
{
    const int widths[] = {1, 7, 8, 9, 4399};
    constexpr int kRows = 3;
    sample::AdbWriter writer{"2.3"};
    std::vector<sample::BlockRef> records;
    for (int width : widths) {
        const size_t stride = static_cast<size_t>(width + 7) / 8;
        std::vector<std::uint8_t> rows(stride * kRows, 0);
        for (size_t y = 0; y < kRows; ++y) {
            rows[y * stride] |= 0x80;
            rows[y * stride + static_cast<size_t>(width - 1) / 8] |=
                static_cast<std::uint8_t>(0x80 >> ((width - 1) % 8));
        }
        const std::vector<std::uint8_t> coded = encodeBilevelRows(rows.data(), stride, width, kRows);
        sample::AdbBitmap piece{17, 0, static_cast<std::int16_t>(width), kRows, 200,
                                std::string(coded.begin(), coded.end())};
        records.push_back(sample::addImageRecord(
            writer, sample::addImageBlock(writer, {"Width " + std::to_string(width), 0, {}, 1,
                                                   {sample::addBitmap(writer, piece)}, "Width"})));
    }
    test::setSingleRootHeader(writer,
                              sample::addToc(writer, "Widths", writer.childListForAll(records)));
    test::AdbFiles files;
    std::unique_ptr<test::CountingDb> db = files.open(writer);
    GuiView* second = app_->panes().paneView(1);
    DbNode image = db->rootNode(0).firstChild();
    for (int width : widths) {
        SCOPED_TRACE(width);
        ASSERT_FALSE(image.empty());
        auto* page = new ImagePage(second, app_->features().currentFeature(), nullptr);
        page->show(image);
        ASSERT_NE(page->window(), nullptr);
        const PieceBitmap* bitmap = page->window()->bitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, width);
        EXPECT_EQ(bitmap->height, kRows);
        int wrong = 0;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < width; ++x)
                wrong += bitmap->pixel(x, y) != (x == 0 || x == width - 1 ? 0u : 1u);
        EXPECT_EQ(wrong, 0);
        delete page;
        image = image.sibling(0);
    }
}

TEST_F(ImagePageTest, TheToolBarsPrintPrintsTheVisibleAreaToPdf)
{
    ImagePage& page = showImage();
    ImageWnd* window = page.window();
    ASSERT_NE(window, nullptr);
    window->SendMessage(WM_COMMAND, ImageWnd::kActualSizeCommand);
    const RECT visible = window->visibleImageRect();
    ASSERT_LT(visible.right - visible.left, window->imageWidth());
    // The image node's own dialog starts on the whole image; its second choice is the area.
    int checked = 0;
    platform::Robot::onModal([&](HWND dialog) {
        for (int id = PrintAllDlg::kFirstChoice; id < PrintAllDlg::kFirstChoice + 6; ++id)
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                checked = id;
        CheckRadioButton(dialog, PrintAllDlg::kFirstChoice, PrintAllDlg::kFirstChoice + 5,
                         PrintAllDlg::kFirstChoice + 1);
        platform::Robot::click(dialog, IDOK);
    });
    EXPECT_TRUE(platform::Robot::clickToolBarButton(AfxGetMainWnd()->m_hWnd, ImageWnd::kToolBarId,
                                                   ImageWnd::kPrintVisibleCommand));
    EXPECT_EQ(checked, PrintAllDlg::kFirstChoice);
    EXPECT_FALSE(PrintAllDlg::visibleAreaAsked());
    while (app_->printer()->processQueue() == 1) {
    }
    const std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
    ASSERT_EQ(documents.size(), 1u);
    const std::string list =
        test::run("pdfimages -list " + test::shellQuoted(dir_.file("spool/" + documents[0])));
    // The one image printed is the visible area, scaled to the page (the columns of
    // "pdfimages -list": page, num, type, width, height...).
    std::istringstream lines(list);
    std::string line;
    std::vector<double> ratios;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string pageNo, num, type;
        double width = 0, height = 0;
        if (fields >> pageNo >> num >> type >> width >> height && type == "image" && height > 0)
            ratios.push_back(width / height);
    }
    const RECT area = page.printedArea();
    ASSERT_EQ(ratios.size(), 1u) << list;
    const double areaRatio = static_cast<double>(area.right - area.left) / (area.bottom - area.top);
    const double wholeRatio = static_cast<double>(window->imageWidth()) / window->imageHeight();
    EXPECT_NEAR(ratios[0], areaRatio, 0.02) << list;
    EXPECT_GT(std::abs(ratios[0] - wholeRatio), 0.1) << list;
}

}  // namespace
}  // namespace kez
