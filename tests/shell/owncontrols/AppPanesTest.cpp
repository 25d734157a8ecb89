// The pane layouts of a running Kez: which view each pane asked for is, in which splitter, and
// which pane shows; tiling again on request; the split after the window or the first pane
// changed size.

#include <string>
#include <vector>

#include "shell/app/AppPanes.h"
#include "shell/features/KezSplitter.h"
#include "shell/frame/TitleBar.h"
#include "tests/shell/owncontrols/ShellFixture.h"

namespace kez::test {
namespace {

class AppPanesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
    }
    AppPanes& panes() { return app_->panes(); }
    KezSplitter& main() { return *panes().splitter(); }
    int frameWidth()
    {
        CRect r;
        frame().GetClientRect(&r);
        return r.Width();
    }
};

TEST_F(AppPanesTest, EachLayoutPutsTheAskedPaneInItsSplitter)
{
    struct Case {
        const char* name;
        PaneLayout layout;
        int pane;
        bool rows;
        bool inSub;      // the view is a pane of the sub-splitter
        int viewIndex;   // which pane of its splitter
        int maximized;   // 1 or 2: the pane shown alone; 0 tiled
        size_t views;    // the single view and every pane
    };
    const Case cases[] = {
        {"second of two side by side", PaneLayout::SideBySide, 1, false, false, 1, 2, 3},
        {"first of two in rows", PaneLayout::Rows, 0, true, false, 0, 1, 3},
        {"second of two in rows", PaneLayout::Rows, 1, true, false, 1, 2, 3},
        {"first of three", PaneLayout::ThreePanes, 0, true, true, 0, 1, 5},
        {"third of three", PaneLayout::ThreePanes, 3, true, true, 1, 0, 5},
        {"second of three", PaneLayout::ThreePanes, 1, true, false, 1, 2, 5},
    };
    GuiView* single = panes().currentView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiView* view = panes().paneView(c.pane, c.layout);
        EXPECT_EQ(panes().paneLayout(), c.layout);
        EXPECT_EQ(main().rows(), c.rows);
        KezSplitter* holder = c.inSub ? panes().splitter(PaneSplitter::Sub) : &main();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(view, holder->pane(c.viewIndex));
        EXPECT_EQ(panes().maximizedPane(), c.maximized);
        EXPECT_FALSE(single->IsWindowVisible());
        std::vector<GuiView*> views = panes().views();
        EXPECT_EQ(views.size(), c.views);
        EXPECT_EQ(views.front(), single);

        panes().removeSplitters();
        EXPECT_EQ(panes().paneLayout(), PaneLayout::SideBySide);
        EXPECT_EQ(panes().views(), std::vector<GuiView*>{single});
        EXPECT_EQ(panes().activeView(), single);
    }
}

TEST_F(AppPanesTest, AskingToTileShowsBothPanesOfAMaximizedLayoutAgain)
{
    panes().paneView(1);
    ASSERT_EQ(panes().maximizedPane(), 2);
    EXPECT_FALSE(main().movable());

    // The pane shown alone, or a request that keeps the layout: nothing moves.
    panes().paneView(1, PaneLayout::SideBySide, PaneRetile::Tile);
    panes().paneView(0);
    EXPECT_EQ(panes().maximizedPane(), 2);
    EXPECT_EQ(main().firstPaneSize(), 0);

    // The hidden pane asked for with Tile: halves, the bar movable, the layout commands on.
    panes().paneView(0, PaneLayout::SideBySide, PaneRetile::Tile);
    EXPECT_EQ(panes().maximizedPane(), 0);
    EXPECT_TRUE(main().movable());
    EXPECT_GT(main().firstPaneSize(), 0);
    EXPECT_LE(std::abs(main().firstPaneSize() - main().secondPaneSize()), 8);
    EXPECT_TRUE(frame().isCommandEnabled(kTilePanesCommand));
    EXPECT_TRUE(frame().isCommandEnabled(kMaximizeSecondPaneCommand));
}

TEST_F(AppPanesTest, TiledPanesFollowTheWindowAndTheFirstPaneTakesTheSizeAsked)
{
    panes().paneView(0);
    panes().OnTilePanes();
    ASSERT_EQ(panes().maximizedPane(), 0);
    panes().resizeFirstPane(200);
    EXPECT_EQ(main().firstPaneSize(), 200);

    // A new window size shares the window again while both panes show, the title's texts
    // split over the panes as they are...
    CRect r;
    frame().GetWindowRect(&r);
    frame().MoveWindow(r.left, r.top, r.Width() - 200, r.Height());
    EXPECT_LE(std::abs(main().firstPaneSize() - frameWidth() / 2), 8);
    EXPECT_EQ(frame().titleBar().titleWnd().split(), frameWidth() / 2);

    // ...and leaves a maximized pane alone.
    panes().OnMaximizeFirstPane();
    frame().MoveWindow(r.left, r.top, r.Width(), r.Height());
    EXPECT_EQ(panes().maximizedPane(), 1);
    EXPECT_EQ(main().secondPaneSize(), 0);

    // With three panes the size goes to the sub-splitter's first pane.
    panes().paneView(0, PaneLayout::ThreePanes);
    KezSplitter* sub = panes().splitter(PaneSplitter::Sub);
    ASSERT_NE(sub, nullptr);
    panes().resizeFirstPane(150);
    EXPECT_EQ(sub->firstPaneSize(), 150);
}

}  // namespace
}  // namespace kez::test
