// The HTML article window over a small data base: the first figure shown on opening, figure
// buttons pressed by link and by command, links followed, stepping past the command range, and
// the note marks: made, edited, deleted and placed with the scroll kept.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/KezDbFile.h"
#include "html/article/HtmlArticleWnd.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/gui/Messages.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/services/AppCommandSeams.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

using namespace sample;

// Drives a real article window in a browser control over a data base that the fixture writes to a
// temporary folder. Tests open the window, act on it by app link, window command or direct call,
// pump messages so that the browser can reload, and then read the document back as HTML text or as
// a scroll position. Calls that leave the window land in the two recorders, and the note tests
// swap the global command seams for fakes over a plain vector. Reading the document without
// pumping first may still give the old page.
class RecordingLinks : public FeatureCommands {
public:
    void followLink(const DbNode& node) override { followed.push_back(node.id()); }
    void jumpTo(const DbNode&) override {}
    void showImage(const DbNode&) override {}
    void goTo(const DbNode&) override {}
    std::vector<std::int32_t> followed;
};

// Keeps an (offset, piece) pair for each showImagePage call, in order, so a test can count how
// often a figure was shown. Calls to selectImage leave no trace here.
class RecordingImages : public PageShowImage {
public:
    void selectImage(const std::string&, int) override {}
    void showImagePage(std::int32_t offset, int piece) override { shown.push_back({offset, piece}); }
    std::vector<std::pair<int, int>> shown;
};

// The browser loads through posted messages and needs time between them, so each round handles
// what is queued and then sleeps 1 ms. It waits a fixed number of rounds and does not check that
// loading has finished.
void pump(int times = 50)
{
    for (int i = 0; i < times; ++i) {
        platform::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// "Brakes" holds the article (75 one-piece figures of one image, a hyperlink to "Target") and
// the target article.
class HtmlArticleWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        platform::browser::com::registerWebBrowserControl();
        AdbWriter w("2.3");
        BlockRef bitmap = addBitmap(w, {0, 0, 8, 1, 200, rawBitmapRows({"########"}, 8)});
        BlockRef figure = addImageRecord(w, addImageBlock(w, {"F", 0, {}, 1, {bitmap}, "Fig & 1"}));
        // The article's link needs the path root to target, while the root's record lists the
        // article. Reserving the root's place first breaks this circle; the record itself is
        // filled in by w.set once both articles exist.
        BlockRef root = w.reserve(1);
        BlockRef target = addArticle(w, std::string("<html><body>T</body></html>"), true);
        BlockRef links = w.childListForAll({w.nodePath({root, target})});
        ArticleText html;
        html.text("<html><body><br:para=3/><p>Start ");
        html.htmlHyperlink(links);
        // All 75 buttons name the same figure, so their links share one offset and only the ID
        // tells them apart: 430 for the first up to 430 + 74 = 504 for the last.
        for (int i = 0; i < 75; ++i)
            html.htmlFigure(figure);
        html.text("</p></body></html>");
        BlockRef article = addArticle(w, html.data(), true, 75);
        w.set(root, tocRecord(w.nextId(), "Brakes", w.childListForAll({article, target})));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service"}});
        header.roots = {{0, root}};
        w.setHeader(header);
        dir_.write("a.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("a.adb"));
        db_->setCarId(1);
        // The order follows the root's child list {article, target}: the first child is the
        // article and its next sibling is the link's target.
        article_ = db_->rootNode(0).firstChild();
        targetId_ = article_.sibling(0).id();
        figure_ = w.offsetOf(figure);
        ASSERT_TRUE(parent_.CreateEx(0, "Static", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(0, 0, 500, 400), nullptr, 0));
    }
    void TearDown() override
    {
        // The window goes first, while its parent window and COM are still there for the browser
        // control to shut down with.
        window_.reset();
        // The seams are shared by the whole program and the fakes capture this fixture, so leaving
        // them in place would let a later test call into a destroyed object.
        appCommandSeams() = savedSeams_;
        parent_.DestroyWindow();
        CoUninitialize();
    }

    // A failed assertion here only returns from this helper; the calling test runs on.
    void open()
    {
        window_ = std::make_unique<HtmlArticleWnd>(RECT{0, 0, 480, 380}, article_, &images_, &links_);
        ASSERT_TRUE(window_->create(&parent_, POINT{0, 0}));
        pump(100);
    }
    std::string shown() const
    {
        std::string text;
        window_->GetDocumentHTML(text);
        return text;
    }

    // The node's notes as text offsets; editing one deletes it when deleteOnEdit is set, and a
    // new one is stored unless cancelCreate is.
    void fakeNotes()
    {
        AppCommandSeams& seams = appCommandSeams();
        seams.nodeAnnotationCount = [this](const DbNode&) {
            return static_cast<int>(notes_.size());
        };
        seams.nodeAnnotationTextOffset = [this](const DbNode&, int i) { return notes_.at(i); };
        // The result tells the caller whether the note still exists: true leaves the list as it
        // was, false comes after the note was erased.
        seams.editNodeAnnotation = [this](const DbNode&, int i) {
            if (!deleteOnEdit_)
                return true;
            notes_.erase(notes_.begin() + i);
            return false;
        };
        // A new note goes to the end of the list, which is why the tests expect {-1, -1, 3} after
        // one is made at offset 3.
        seams.createArticleAnnotation = [this](const DbNode&, int offset, int) {
            if (!cancelCreate_)
                notes_.push_back(offset);
        };
    }
    // Returns -1 when there is no document or body, so a page that failed to load is not taken for
    // one scrolled to the top.
    LONG scrollTop() const
    {
        platform::com::ComPtr<IHTMLDocument2> document;
        platform::com::ComPtr<IHTMLElement> body;
        if (!window_->getDocument(document) || FAILED(document->get_body(body.out())) || !body)
            return -1;
        return elementScrollPosition(body.get()).y;
    }
    void scrollTo(LONG y)
    {
        platform::com::ComPtr<IHTMLDocument2> document;
        platform::com::ComPtr<IHTMLElement> body;
        ASSERT_TRUE(window_->getDocument(document));
        ASSERT_TRUE(SUCCEEDED(document->get_body(body.out())) && body);
        setElementScrollPosition(body.get(), 0, y);
    }

    // Copied when the fixture is constructed, before fakeNotes can replace anything, so TearDown
    // puts back the original set.
    AppCommandSeams savedSeams_ = appCommandSeams();
    std::vector<int> notes_;
    bool deleteOnEdit_ = false;
    bool cancelCreate_ = false;
    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    DbNode article_;
    std::int32_t targetId_ = 0;
    std::int32_t figure_ = 0;
    CWnd parent_;
    RecordingImages images_;
    RecordingLinks links_;
    // Declared last so that it is destroyed before the recorders, whose addresses it was given.
    std::unique_ptr<HtmlArticleWnd> window_;
};

TEST_F(HtmlArticleWndTest, OpeningShowsTheFirstFigureAndPressesItsButton)
{
    open();
    ASSERT_EQ(images_.shown.size(), 1u);
    EXPECT_EQ(images_.shown[0], (std::pair<int, int>{figure_, 0}));
    EXPECT_EQ(window_->pressedImageId(), 430);
    EXPECT_EQ(window_->imageButtonCount(), 75);
    const std::string text = shown();
    // The text runs from the button's ID straight into its picture, so a match proves that this
    // very button is drawn pressed, not just that a pressed picture occurs somewhere.
    EXPECT_NE(text.find("%ID=430\"><img border=\"0\" src=\"file://" + imageButtonPicture(true)),
              std::string::npos);
    EXPECT_NE(text.find("Fig &amp; 1"), std::string::npos);
    EXPECT_NE(text.find("SEE: "), std::string::npos);
}

TEST_F(HtmlArticleWndTest, ButtonsPressByLinkAndByCommandAndLinksAreFollowed)
{
    open();
    const std::string offset = std::to_string(figure_);
    EXPECT_TRUE(window_->onAppLink(offset + ".image.offset%piece=0%ID=431"));
    pump();
    EXPECT_EQ(window_->pressedImageId(), 431);
    EXPECT_NE(shown().find("%ID=431\"><img border=\"0\" src=\"file://" + imageButtonPicture(true)),
              std::string::npos);
    window_->SendMessage(WM_COMMAND, 440);
    pump();
    EXPECT_EQ(window_->pressedImageId(), 440);
    // One show each for the opening, button 431 and button 440.
    EXPECT_EQ(images_.shown.size(), 3u);
    // A command for an id no button has changes nothing.
    window_->selectImageButton(600);
    EXPECT_EQ(window_->pressedImageId(), 440);
    // Buttons past the command range are reached directly.
    window_->selectImageButton(504);
    pump();
    EXPECT_EQ(window_->pressedImageId(), 504);

    EXPECT_TRUE(window_->onAppLink("999999.hyper.offset"));  // no target: nothing
    EXPECT_TRUE(links_.followed.empty());
    std::string text = shown();
    size_t at = text.find(".hyper.offset");
    ASSERT_NE(at, std::string::npos);
    size_t start = text.rfind("br:", at);
    // Cuts the link out without its "br:" prefix; 13 is the length of ".hyper.offset". For
    // "br:1234.hyper.offset" start is 0 and at is 7, so 17 characters from position 3 give
    // "1234.hyper.offset".
    EXPECT_TRUE(window_->onAppLink(text.substr(start + 3, at + 13 - start - 3)));
    EXPECT_EQ(links_.followed, std::vector<std::int32_t>{targetId_});
    // False means the window does not handle the link, unlike the link without a target above,
    // which it takes and then ignores.
    EXPECT_FALSE(window_->onAppLink("select_vehicle"));
}

TEST_F(HtmlArticleWndTest, MarksMakeEditAndDeleteNotesKeepingTheScroll)
{
    fakeNotes();
    // Set before opening, because the marks are written into the document from the notes present
    // when it is built. The two notes at -1 show up as one mark with key -2.
    notes_ = {-1, -1};
    open();
    auto mark = [](int key, const std::string& picture) {
        return "br:show_anno(" + std::to_string(key) + ")\"><img src=\"file://" + picture;
    };
    const std::string unplaced = mark(-2, annotationPicture(true, false));
    EXPECT_NE(shown().find(unplaced), std::string::npos) << shown();
    // Key 3 belongs to the paragraph that SetUp marks with br:para=3, and it is also the offset
    // stored for a note made there.
    const std::string empty = mark(3, annotationPicture(false, false));
    const std::string made = mark(3, annotationPicture(true, false));
    ASSERT_NE(shown().find(empty), std::string::npos);
    scrollTo(120);
    pump();
    // Makes sure the page is long enough to reach 120; otherwise the later scroll checks would
    // prove nothing.
    ASSERT_EQ(scrollTop(), 120);

    struct Case {
        const char* what;
        bool cancel;
        bool remove;
        std::vector<int> notes;
        const std::string* mark;
    } cases[] = {
        {"cancelled", true, false, {-1, -1}, &empty},
        {"created", false, false, {-1, -1, 3}, &made},
        {"edited", false, false, {-1, -1, 3}, &made},
        {"deleted", false, true, {-1, -1}, &empty},
    };
    // The cases build on each other and must stay in this order. The same link makes a note while
    // none has offset 3 and edits it once one has: created adds it, edited keeps it, deleted
    // erases it again.
    for (const Case& c : cases) {
        cancelCreate_ = c.cancel;
        deleteOnEdit_ = c.remove;
        EXPECT_TRUE(window_->onAppLink("show_anno(3)")) << c.what;
        pump();
        EXPECT_EQ(notes_, c.notes) << c.what;
        EXPECT_NE(shown().find(*c.mark), std::string::npos) << c.what;
        EXPECT_EQ(scrollTop(), 120) << c.what;
    }

    // Placing: a second mark after each, gone again with 234.
    const std::string second = mark(3, placingPicture(false));
    window_->SendMessage(WM_COMMAND, 233);
    pump();
    EXPECT_TRUE(window_->placingAnnotations());
    EXPECT_NE(shown().find(second), std::string::npos);
    EXPECT_EQ(scrollTop(), 120);
    window_->SendMessage(WM_COMMAND, 234);
    pump();
    EXPECT_FALSE(window_->placingAnnotations());
    EXPECT_EQ(shown().find(second), std::string::npos);
}

// Sized by its view, the window is the view's whole content: no scroll range of a longer page
// shown before stays.
TEST_F(HtmlArticleWndTest, AResizeMakesTheWindowTheViewsWholeContent)
{
    auto* view = new GuiView;  // deleted with its window
    ASSERT_TRUE(
        view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 480, 380}, &parent_, 1));
    // Gives the view the range of a much longer page, which the resize has to replace.
    view->SetScrollSizes(MM_TEXT, SIZE{480, 5000});
    // Starts with an empty rectangle, so the size checked below can only come from parentResized.
    window_ = std::make_unique<HtmlArticleWnd>(RECT{}, article_, &images_, &links_);
    ASSERT_TRUE(window_->create(view, POINT{0, 0}));
    pump();
    window_->parentResized(300, 200);
    EXPECT_EQ(view->GetTotalSize(), CSize(300, 200));
    const RECT content = *view->contentRect();
    EXPECT_EQ(content.right - content.left, 300);
    EXPECT_EQ(content.bottom - content.top, 200);
    CRect placed;
    window_->GetClientRect(&placed);
    EXPECT_EQ(placed.Size(), CSize(300, 200));
    // The child window must go before the view that is its parent; TearDown then finds nothing
    // left to reset.
    window_.reset();
    view->DestroyWindow();
}

// Stepping to a button far down reloads the document and scrolls the button into view, also
// when the step's reload is still on its way.
TEST_F(HtmlArticleWndTest, SteppingScrollsThePressedButtonIntoView)
{
    open();
    ASSERT_EQ(scrollTop(), 0);
    window_->selectImageButton(470);
    // Called with no pump after the selection, so the scroll is requested while the reload is
    // pending and has to take effect on the new document. Button 470 is the 41st, far enough down
    // to need scrolling.
    window_->scrollToCurrentImage();
    pump();
    EXPECT_EQ(window_->pressedImageId(), 470);
    const LONG top = scrollTop();
    EXPECT_GT(top, 0);
    window_->scrollToCurrentImage();  // already in view: stays
    pump();
    EXPECT_EQ(scrollTop(), top);
}

}  // namespace
}  // namespace kez
