// The image window over a plain parent: the layout of each view mode, zoom steps, and the hit
// test over overlapping areas.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "data/ImageNode.h"
#include "images/annotations/Annotations.h"
#include "images/dbimage/DbImage.h"
#include "images/display/ImagePage.h"
#include "images/display/ImageWnd.h"
#include "platform/framework/View.h"
#include "platform/framework/Wnd.h"
#include "platform/gui/Robot.h"
#include "settings/ProfileFunctions.h"
#include "tests/data/AdbFixture.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDataBase.h"

namespace kez {
namespace {

class ImageWndTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        setProfileFile(dir_.file("kez.ini"));
        parent_.Attach(topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Pane", RECT{0, 0, 420, 330}));
    }
    void TearDown() override
    {
        window_.reset();
        parent_.Detach();
        clearProfileFile();
        GuiTest::TearDown();
    }
    // A blank bilevel piece of the size in a window of the mode.
    ImageWnd& open(int width, int height, std::uint32_t mode, int rotation = 0)
    {
        rows_.assign(static_cast<size_t>((width + 7) / 8 * height), 0);
        window_ = std::make_unique<ImageWnd>(RECT{0, 0, width, height}, nullptr, DbNode(),
                                             nullptr, rows_.data(), rows_.size(), 0, 0, rotation,
                                             mode);
        EXPECT_TRUE(window_->create(&parent_, POINT{0, 0}));
        window_->layout();
        return *window_;
    }
    SIZE clientSize() const
    {
        CRect r;
        window_->GetClientRect(&r);
        return SIZE{r.Width(), r.Height()};
    }
    SIZE paneSize() const
    {
        CRect r;
        parent_.GetClientRect(&r);
        return SIZE{r.Width(), r.Height()};
    }

    test::TempDir dir_;
    CWnd parent_;
    std::vector<std::uint8_t> rows_;
    std::unique_ptr<ImageWnd> window_;
};

TEST_F(ImageWndTest, EachViewModeSizesTheWindow)
{
    const SIZE pane = paneSize();
    struct Case {
        int width, height;
        std::uint32_t mode;
        int expectWidth, expectHeight;  // -1: the pane's
    };
    const Case cases[] = {
        {200, 100, ImageWnd::kFitToWindow, 200, 100},  // smaller than the pane: kept
        {pane.cx * 2, pane.cy, ImageWnd::kFitToWindow, pane.cx, pane.cy / 2},
        {pane.cx, pane.cy * 4, ImageWnd::kFitToWindow, pane.cx / 4, pane.cy},
        {pane.cx * 2, pane.cy, ImageWnd::kFitWidth, pane.cx, pane.cy / 2},
        {pane.cx * 3, pane.cy * 2, ImageWnd::kZoomFactor, pane.cx * 3, pane.cy * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
        ImageWnd& w = open(c.width, c.height, c.mode);
        EXPECT_NEAR(clientSize().cx, c.expectWidth, 1);
        EXPECT_NEAR(clientSize().cy, c.expectHeight, 1);
        EXPECT_LE(w.zoom(), 1.0);
    }
    // Fit width with a tall image leaves room for the vertical scroll bar and one pixel.
    ImageWnd& tall = open(pane.cx * 2, pane.cy * 10, ImageWnd::kFitWidth);
    EXPECT_EQ(clientSize().cx, pane.cx - GetSystemMetrics(SM_CXVSCROLL) - 1);
    EXPECT_LT(tall.zoom(), 0.5);
}

TEST_F(ImageWndTest, ZoomStepsAreTruncatedAndNeverPassFullSize)
{
    struct Case {
        double from, in;
    };
    for (const Case c : {Case{0.5, 0.833}, Case{0.6, 1.0}, Case{1.0, 1.0}}) {
        SCOPED_TRACE(c.from);
        ImageWnd& w = open(3000, 3000, ImageWnd::kZoomFactor);
        w.zoomTo(c.from);
        w.zoomIn();
        EXPECT_NEAR(w.zoom(), c.in, 0.001);
    }
    ImageWnd& w = open(3000, 3000, ImageWnd::kZoomFactor);
    w.zoomTo(0.5);
    w.zoomIn();
    w.zoomOut();  // back to the zoom before the zoom in
    EXPECT_NEAR(w.zoom(), 0.5, 0.001);
    w.zoomOut();  // nothing recorded: times the step
    EXPECT_NEAR(w.zoom(), 0.3, 0.001);
    EXPECT_EQ(w.viewMode(), ImageWnd::kZoomFactor);
    // Once the image would fit in the pane, zooming out fits it instead.
    for (int i = 0; i < 10 && !w.isFitToWindow(); ++i)
        w.zoomOut();
    EXPECT_TRUE(w.isFitToWindow());
    EXPECT_LE(clientSize().cx, paneSize().cx);

    // The command at full size is a step too: a fitted image goes to actual size, and the zoom
    // before it is recorded, so zooming out fits it again.
    ImageWnd& fitted = open(200, 100, ImageWnd::kFitToWindow);
    fitted.zoomIn();
    EXPECT_EQ(fitted.viewMode(), ImageWnd::kZoomFactor);
    EXPECT_EQ(fitted.zoom(), 1.0);
    fitted.zoomOut();
    EXPECT_TRUE(fitted.isFitToWindow());
}


// The sample's brake figure: two pieces of a letter page scanned at 200 dots an inch, with a hot
// spot on each.
class ImageWndSampleTest : public ImageWndTest {
protected:
    static constexpr int kWidth = 1704, kHeight = 2064;

    void SetUp() override
    {
        ImageWndTest::SetUp();
        db_->setCarId(1068);
        setAnnotationFolder(dir_.path());
        std::function<void(const DbNode&)> walk = [&](const DbNode& node) {
            for (DbNode child = node.firstChild(); !child.empty() && !image_; child = child.sibling(0)) {
                if (child.type() == 5) {
                    DbImage candidate(child);
                    if (candidate.node()->splitPieces() == 2 && candidate.node()->nHyperlinks() == 2) {
                        image_ = candidate.node();
                        owner_ = child;
                    }
                }
                if (child.hasChildren())
                    walk(child);
            }
        };
        walk(db_->rootNode(0));
        ASSERT_TRUE(image_);
    }
    void TearDown() override
    {
        unloadAnnotationFile();
        ImageWndTest::TearDown();
    }
    ImageWnd& openPiece(int piece, int rotation)
    {
        rows_.assign(static_cast<size_t>((kWidth + 7) / 8 * kHeight), 0);
        window_ = std::make_unique<ImageWnd>(RECT{0, 0, kWidth, kHeight}, image_, owner_, nullptr,
                                             rows_.data(), rows_.size(), 0, piece, rotation,
                                             ImageWnd::kZoomFactor);
        EXPECT_TRUE(window_->create(&parent_, POINT{0, 0}));
        window_->layout();
        return *window_;
    }
    // The hot spot the data base gives the piece, in its stored pixels.
    RECT storedSpot(int piece)
    {
        for (std::int16_t i = 0; i < image_->nHyperlinks(); ++i)
            if (const ImageHotSpot& spot = image_->hyperlink(i); spot.kind == piece)
                return RECT{spot.left, spot.top, spot.right, spot.bottom};
        ADD_FAILURE() << "no hot spot on piece " << piece;
        return {};
    }

    test::AdbFiles files_;
    std::unique_ptr<test::CountingDb> db_ = files_.open(sample::sampleMainDataBase());
    std::shared_ptr<ImageNode> image_;
    DbNode owner_;
};

TEST_F(ImageWndSampleTest, HotSpotsTurnWithTheirPiece)
{
    // Where a stored rectangle (l, t, r, b) of a W x H piece lies when the piece is turned
    // clockwise: the turned piece is H x W.
    const int W = kWidth, H = kHeight;
    struct Case {
        int rotation;
        RECT (*turn)(const RECT&, int W, int H);
    };
    const Case cases[] = {
        {0, [](const RECT& s, int, int) { return s; }},
        {90, [](const RECT& s, int, int H) { return RECT{H - s.bottom, s.left, H - s.top, s.right}; }},
        {180, [](const RECT& s, int W, int H) {
             return RECT{W - s.right, H - s.bottom, W - s.left, H - s.top}; }},
        {270, [](const RECT& s, int W, int) { return RECT{s.top, W - s.right, s.bottom, W - s.left}; }},
    };
    for (int piece : {0, 1}) {
        const RECT stored = storedSpot(piece);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "piece " << piece << " at " << c.rotation);
            ImageWnd& w = openPiece(piece, c.rotation);
            ASSERT_EQ(w.hyperlinks().count(), 1);
            const RECT r = w.hyperlinks().linkAt(1)->rect;
            const RECT expected = c.turn(stored, W, H);
            EXPECT_EQ(r.left, expected.left);
            EXPECT_EQ(r.top, expected.top);
            EXPECT_EQ(r.right, expected.right);
            EXPECT_EQ(r.bottom, expected.bottom);
        }
    }
}

TEST_F(ImageWndSampleTest, TheDumpMarksTheShownPiece)
{
    DbImage image(owner_);
    const std::string text = imageDumpText(image, 1, "Path\r\n");
    EXPECT_EQ(text.rfind("Path\r\nName:\t", 0), 0u);
    EXPECT_NE(text.find("2 Pieces: 1 Rows, 2 Columns\r\nNum Hyperlinks: 2\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Bitmap #1  \r\n"), std::string::npos);
    EXPECT_NE(text.find("Bitmap #2 *\r\n"), std::string::npos);
    EXPECT_NE(text.find("Width: 1704, Height: 2064, Rotation: 0 degrees"), std::string::npos);
}

TEST_F(ImageWndSampleTest, TheMarkDrawnLastWinsOverlappingHits)
{
    // Two notes just left of the hot spot (the caliper), inside its height.
    const RECT spot = storedSpot(0);
    const int x = spot.left, y = spot.top + 40;
    AnnotationFile& file = loadAnnotationFile(*db_);
    for (int at : {x - 8, x - 4}) {
        ImageAnnotation note(*image_, 0, static_cast<std::int16_t>(at), static_cast<std::int16_t>(y),
                             DbNode());
        ASSERT_TRUE(file.add(note, true));
    }
    ImageWnd& w = openPiece(0, 0);
    // The window scrolled so that the pane shows the place.
    w.SetWindowPos(nullptr, 100 - x, 100 - y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    platform::Robot::pump();  // the pane first
    w.Invalidate();
    w.UpdateWindow();
    // Both marks (16 x 16 about their points) hold (x - 6, y): the later one answers; over the
    // hot spot (from x) a mark wins.
    AJumplink* hit = w.hitTest(POINT{x - 6, y});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, kAnnotationArea);
    EXPECT_EQ(hit->key, 1);
    hit = w.hitTest(POINT{x + 2, y});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, kAnnotationArea);
    // Outside the marks the hot spot answers.
    hit = w.hitTest(POINT{x + 12, y});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, kHyperlinkArea);
    EXPECT_EQ(w.hitTest(POINT{x + 120, y - 80}), nullptr);
    EXPECT_EQ(w.jumpStore()->count(), 2);  // a keyboard stop for each mark
    EXPECT_TRUE(platform::Robot::screenshot(w.m_hWnd, dir_.file("marks.png")));
    // White image pixels take the hot spot's tint; a mark covers its square.
    HDC dc = GetDC(w.m_hWnd);
    EXPECT_EQ(GetPixel(dc, x + 12, y), RGB(64, 255, 255));
    EXPECT_NE(GetPixel(dc, x - 8, y), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, x + 120, y - 80), RGB(255, 255, 255));
    ReleaseDC(w.m_hWnd, dc);
    if (const char* keep = std::getenv("KEZ_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(dir_.file("marks.png"), std::string(keep) + "/imageMarks.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

// A plain scrolling pane for the image window.
class ScrollPane : public CScrollView {
public:
    void OnDraw(CDC*) override {}
};

// The focus stays on the stop of its note, drawn, whatever a paint rebuilt: after the view
// scrolled, after a zoom and after a new note above it moved it down the list. Marks show only
// where the window is seen; every note keeps its keyboard stop.
TEST_F(ImageWndSampleTest, TheFocusStaysOnItsNotesMarkThroughScrollZoomAndANewNote)
{
    AnnotationFile& file = loadAnnotationFile(*db_);
    for (std::int16_t y : {100, 300, 900}) {
        ImageAnnotation note(*image_, 0, 50, y, DbNode());
        ASSERT_TRUE(file.add(note, true));
    }
    auto* pane = new ScrollPane;  // deleted with its window
    ASSERT_TRUE(pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             RECT{0, 0, 300, 500}, &parent_, 1));
    rows_.assign(125 * 1000, 0);  // 1000 x 1000 pixels
    window_ = std::make_unique<ImageWnd>(RECT{0, 0, 1000, 1000}, image_, owner_, nullptr,
                                         rows_.data(), rows_.size(), 0, 0, 0,
                                         ImageWnd::kZoomFactor);
    ImageWnd& w = *window_;
    ASSERT_TRUE(w.create(pane, POINT{0, 0}));
    w.layout();
    auto repaint = [&] {
        w.Invalidate();
        w.UpdateWindow();
        platform::Robot::pump();
    };
    repaint();
    ASSERT_EQ(w.jumpStore()->count(), 3);
    EXPECT_EQ(w.hitTest(POINT{50, 100})->kind, kAnnotationArea);
    EXPECT_EQ(w.hitTest(POINT{50, 900}), nullptr);  // not in view: no mark to click
    const int focusedKey = w.jumpStore()->linkAt(2)->key;  // the note at y 300
    w.selectLink(focusedKey, kAnnotationMark);
    auto focusedStop = [&]() -> const AJumplink* { return w.jumpStore()->linkAt(w.currentLink()); };
    // The focus mark inverts the mark: its middle differs from an unfocused mark's.
    auto focusShows = [&](const AJumplink& focused, const AJumplink& other) {
        HDC dc = GetDC(w.m_hWnd);
        const COLORREF a = GetPixel(dc, (focused.rect.left + focused.rect.right) / 2,
                                    (focused.rect.top + focused.rect.bottom) / 2);
        const COLORREF b = GetPixel(dc, (other.rect.left + other.rect.right) / 2,
                                    (other.rect.top + other.rect.bottom) / 2);
        ReleaseDC(w.m_hWnd, dc);
        return a != b;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"scrolled", [&] { pane->ScrollToPosition(POINT{0, 200}); }},
        {"zoomed", [&] { w.zoomTo(0.8); }},
        {"a note above", [&] {
             ImageAnnotation note(*image_, 0, 50, 20, DbNode());
             ASSERT_TRUE(file.add(note, true));
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        pane->ScrollToPosition(POINT{0, 0});
        repaint();
        const AJumplink* focused = focusedStop();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->key, focusedKey);
        const AJumplink* other = w.jumpStore()->linkAt(w.currentLink() == 1 ? 2 : 1);
        EXPECT_TRUE(focusShows(*focused, *other));
    }
    window_.reset();
    pane->DestroyWindow();
}

TEST(ImagePagePrintTest, TheVisibleAreaIsTurnedBackForPrinting)
{
    // A piece of 100 x 40 stored, shown turned: 40 x 100 at 90 and 270.
    struct Case {
        int rotation, W, H;
        RECT visible, printed;
    };
    const Case cases[] = {
        {0, 100, 40, {10, 5, 60, 30}, {10, 5, 60, 30}},
        {180, 100, 40, {10, 5, 60, 30}, {10, 5, 60, 30}},
        {90, 40, 100, {5, 10, 30, 60}, {10, 10, 60, 35}},
        {270, 40, 100, {5, 10, 30, 60}, {40, 5, 90, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        const RECT r = turnedBackArea(c.visible, c.rotation, c.W, c.H);
        EXPECT_EQ(r.left, c.printed.left);
        EXPECT_EQ(r.top, c.printed.top);
        EXPECT_EQ(r.right, c.printed.right);
        EXPECT_EQ(r.bottom, c.printed.bottom);
    }
}


TEST(ImageWndPanTest, EightPixelsAroundTheStartAreADeadZone)
{
    struct Case {
        POINT cursor;
        bool across, down;
        int dx, dy, flags;
    };
    const Case cases[] = {
        {{108, 100}, true, true, 0, 0, 0},     // 8 pixels: nothing
        {{92, 92}, true, true, 0, 0, 0},
        {{109, 100}, true, true, 0, 0, 0},     // 9: less than a tenth
        {{128, 100}, true, true, 2, 0, 4},     // 28 to the right: 2 (4 pixels a tick)
        {{100, 50}, true, true, 0, -4, 1},     // up
        {{70, 140}, true, true, -2, 3, 2 | 8}, // down and left
        {{70, 140}, false, true, 0, 3, 2},     // nothing to scroll across
        {{70, 140}, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        const PanStep step = panStep(POINT{100, 100}, c.cursor, c.across, c.down);
        EXPECT_EQ(step.dx, c.dx);
        EXPECT_EQ(step.dy, c.dy);
        EXPECT_EQ(step.flags, c.flags);
    }
}

}  // namespace
}  // namespace kez
