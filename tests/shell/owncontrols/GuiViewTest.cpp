// The pane view and the control base: filling and scrolling a view, the page's menu on a right
// click, the Home picture kept at the bottom right, the jump links' order, groups and marks, the
// keyboard model that moves the pointer, and the control-figure map.

#include "platform/gdi/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/pages/ADib.h"
#include "tests/shell/owncontrols/ShellFixture.h"

namespace kez::test {
namespace {

using GuiViewTest = ShellFixture;

TEST_F(GuiViewTest, FillingSizesTheScrollRangeFromTheControlsAndReplaysTheLastSizeOnce)
{
    start();
    GuiView& v = view();
    auto* top = new PlainControl(RECT{0, 0, 300, 40}, 101);
    // This control reaches furthest right and down, so it alone sets the 700 and 260 of the
    // content rectangle.
    auto* far = new PlainControl(RECT{50, 200, 700, 260}, 102);  // no scroll bars yet
    v.beginUpdate();
    v.addControl(top);
    v.addControl(far);
    EXPECT_EQ(text(*v.contentRect()), "0,0,700,260");
    // Sizes that arrive during an update are held back. Of the two only the later, 500 x 350,
    // reaches the controls, and only when the update ends.
    v.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    v.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 350));
    EXPECT_TRUE(top->sizes.empty());
    v.endUpdate();

    // Ending the update turns the gathered rectangle into the scroll range and then empties it, so
    // that the next fill starts from nothing.
    EXPECT_EQ(v.GetTotalSize(), CSize(700, 260));
    EXPECT_TRUE(IsRectEmpty(v.contentRect()));
    const std::vector<std::pair<int, int>> once{{500, 350}};
    EXPECT_EQ(top->sizes, once);
    EXPECT_EQ(far->sizes, once);
    EXPECT_EQ(frame().GetActiveView(), &v);

    // An empty fill keeps the range; a control added while scrolled sits at its place less the
    // scroll origin.
    v.beginUpdate();
    // No rectangle was gathered here, and taking the empty one as the range would lose the
    // scrolling.
    v.endUpdate();
    EXPECT_EQ(v.GetTotalSize(), CSize(700, 260));
    v.beginUpdate();
    // Sets the range directly without a control of that size; the height of 3000 leaves room to
    // scroll down by 100.
    v.setContentRect(RECT{0, 0, 700, 3000});
    v.endUpdate();
    v.ScrollToPosition(CPoint(0, 100));
    auto* later = new PlainControl(RECT{10, 200, 60, 220}, 103);
    v.addControl(later);
    // Only the vertical origin has moved: 200 - 100 = 100 and 220 - 100 = 120, while the left and
    // right edges stay.
    EXPECT_EQ(text(placeInParent(*later)), "10,100,60,120");

    v.deleteControl(later);
    v.deleteControl(later);  // no longer in the list: nothing
    EXPECT_EQ(v.controls().size(), 2u);
}

TEST_F(GuiViewTest, ARightClickOnAControlAsksForThePageMenuOnlyWhenTheViewHasAPage)
{
    start();
    // A feature is current from here on but the view has no page yet, so the first click must
    // record nothing.
    app_->features().pushFeatureHistory(kDescriptionsFeature);
    auto* control = new PlainControl(RECT{0, 0, 200, 100}, 110);
    view().addControl(control);
    platform::Robot::clickAt(*control, POINT{20, 20}, platform::MouseButton::Right);
    EXPECT_TRUE(calls().empty());

    // The pointer is not kept: constructing the page with the view is what gives the view its
    // page.
    new TestPage(&view(), 9, app_->features().currentFeature());
    platform::Robot::stepClock(1000);  // not a double click
    platform::Robot::clickAt(*control, POINT{20, 20}, platform::MouseButton::Right);
    EXPECT_EQ(calls(), std::vector<std::string>{"command 367"});

    // Home has no pop-up menu: the command is disabled there and not carried out.
    calls().clear();
    app_->features().pushFeatureHistory(kHomeFeature);
    platform::Robot::stepClock(1000);
    platform::Robot::clickAt(*control, POINT{20, 20}, platform::MouseButton::Right);
    EXPECT_TRUE(calls().empty());
}

TEST_F(GuiViewTest, TheHomePictureStaysAtTheBottomRightWhileHomeIsCurrent)
{
    platform::Screen::setSize(800, 600);
    start();
    GuiView& v = view();
    // No picture is found under this name, yet the control keeps the 776 x 518 it was given, and
    // that size is what the placing below uses.
    auto* picture = new ADib(RECT{0, 0, 776, 518}, "NOSUCHPICTURE");
    EXPECT_FALSE(picture->hasPicture());
    v.beginUpdate();
    v.addControl(picture);
    // The range has to be larger than the client area, or the line-down messages below would have
    // nothing to scroll.
    v.setContentRect(RECT{0, 0, 2000, 3000});
    v.endUpdate();
    app_->setHomePicture(picture);
    // Checked first, so that the invisible picture below is known to be a hidden window and not a
    // missing one.
    ASSERT_TRUE(picture->m_hWnd);
    EXPECT_FALSE(picture->IsWindowVisible()) << "without a picture it would leave a grey square";

    v.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    CRect client;
    v.GetClientRect(&client);
    // These are client coordinates with no scroll origin taken off, so the picture holds still
    // while the content moves. In a client area 780 wide its left edge would be at 4. The stored
    // rectangle and the real window must both agree.
    RECT expected{client.right - 776, client.bottom - 518, client.right, client.bottom};
    EXPECT_EQ(text(*picture->rect()), text(expected));
    EXPECT_EQ(text(placeInParent(*picture)), text(expected));

    // Under another feature the picture stays where it is.
    app_->features().pushFeatureHistory(kDescriptionsFeature);
    // A place far from the corner, so that any move by the next scroll would show.
    picture->setRect(RECT{1, 2, 3, 4});
    v.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(text(*picture->rect()), "1,2,3,4");
    // The application is made to let go of the picture before the test ends.
    app_->setHomePicture(nullptr);
}

TEST_F(GuiViewTest, JumpLinksKeepTheOrderOfTheirTopsAndGroupByKey)
{
    // The control is never added to a view, so ordering, grouping and selecting links must work
    // without one.
    LinkControl control(RECT{0, 0, 100, 100}, 120);
    control.addTextLink(1, RECT{0, 0, 10, 10});
    control.addTextLink(2, RECT{0, 10, 10, 20});
    control.addTextLink(2, RECT{0, 10, 10, 20});
    control.addTextLink(3, RECT{0, 30, 10, 40});
    // The tops become 0, 5, 10, 10, 30: key 9 goes in front of the first link with a greater top,
    // which is the first of key 2.
    control.addTextLink(9, RECT{0, 5, 10, 15});  // before the first link lower than it
    std::vector<int> keys;
    // Links are numbered from 1, so 5 is the last here and 6 gives null.
    for (int n = 1; n <= control.jumpStore()->count(); ++n)
        keys.push_back(control.jumpStore()->linkAt(n)->key);
    EXPECT_EQ(keys, (std::vector<int>{1, 9, 2, 2, 3}));
    EXPECT_EQ(control.jumpStore()->linkAt(6), nullptr);

    struct Range {
        int link, first, last;
    };
    // Links 3 and 4 share key 2, so either one gives the range 3 to 4. A number without a link,
    // such as 0 or 7, comes back as both ends.
    for (const Range& r : {Range{1, 1, 1}, Range{3, 3, 4}, Range{4, 3, 4}, Range{5, 5, 5},
                           Range{0, 0, 0}, Range{7, 7, 7}}) {
        SCOPED_TRACE(r.link);
        EXPECT_EQ(control.linkRange(r.link), std::make_pair(r.first, r.last));
    }

    // Key 2 is held by links 3 and 4, and the first of them is taken.
    control.selectLink(2, kTextLink);
    EXPECT_EQ(control.currentLink(), 3);
    // Key 3 does exist, but as a text link: key and kind must both match.
    control.selectLink(3, kCheckBoxLink);  // no such link: the focus stays
    EXPECT_EQ(control.currentLink(), 3);
    control.setCurrentLink(9);
    control.selectLink(77, kTextLink);  // ... but not beyond the last link
    EXPECT_EQ(control.currentLink(), 5);
}

TEST_F(GuiViewTest, ALinkGroupIsMarkedAsOneAndVisitedLinksTakeTheirColour)
{
    start();
    auto* control = new LinkControl(RECT{0, 0, 400, 300}, 130);
    control->addTextLink(1, RECT{10, 10, 110, 30});
    // One link broken over three lines, at tops 40, 60 and 80. These are links 2, 3 and 4, which
    // makes key 3 link 5.
    for (int line = 0; line < 3; ++line)
        control->addTextLink(2, RECT{10, 40 + 20 * line, 110, 60 + 20 * line});
    control->addTextLink(3, RECT{10, 110, 110, 130});
    view().addControl(control);
    view().UpdateWindow();

    // Column 105 is just inside the right edge at 110, to read the fill and not the letters.
    auto fillAt = [&](int y) { return clientPixel(*control, 105, y); };
    const COLORREF marked = GetSysColor(COLOR_HIGHLIGHT), plain = GetSysColor(COLOR_WINDOW);
    // Link 3 is the middle line, yet the lines above and below it must be marked as well, because
    // they share its key.
    control->setCurrentLink(3);
    control->showLinkFocus(true);
    EXPECT_EQ(fillAt(45), marked);
    EXPECT_EQ(fillAt(65), marked);
    EXPECT_EQ(fillAt(85), marked);
    EXPECT_NE(fillAt(15), marked);
    EXPECT_NE(fillAt(115), marked);
    control->showLinkFocus(false);
    EXPECT_EQ(fillAt(65), plain);

    // Unmarked, a visited link's text is drawn in the visited colour.
    auto countColour = [&](int y0, COLORREF colour) {
        int n = 0;
        // Which pixels a letter covers depends on the font, so the test counts a colour over a 20
        // x 20 square instead of reading one point.
        for (int y = y0; y < y0 + 20; ++y)
            for (int x = 10; x < 30; ++x)
                n += clientPixel(*control, x, y) == colour;
        return n;
    };
    // The visited set holds keys, not link numbers: 3 here means link 5, which is made current
    // next.
    static_cast<RecordingFeature*>(app_->features().currentFeature())->visited = {3};
    control->setCurrentLink(5);
    control->showLinkFocus(false);
    EXPECT_GT(countColour(110, colors().visitedLink), 0);
    control->setCurrentLink(1);
    // Drawing without the mark works on the current link, so link 1 had to be made current before
    // its colour is counted.
    control->showLinkFocus(false);
    EXPECT_GT(countColour(10, colors().jump), 0);
    EXPECT_EQ(countColour(10, colors().visitedLink), 0);
}

TEST_F(GuiViewTest, ArrowKeysMoveThePointerAndScrollOnlyAtTheEdgeOfAScrollingView)
{
    start();
    GuiView& v = view();
    CRect client;
    v.GetClientRect(&client);
    // Narrower than the client area by 40, to leave room for the vertical bar that the height of
    // 2000 brings; without that room a horizontal bar could appear too.
    auto* control = new LinkControl(RECT{0, 0, client.right - 40, 2000}, 140);
    v.beginUpdate();
    v.addControl(control);
    v.endUpdate();
    // The edge cases below need exactly one bar: down must be able to scroll and right must not.
    ASSERT_TRUE(v.GetStyle() & WS_VSCROLL);
    ASSERT_FALSE(v.GetStyle() & WS_HSCROLL);

    // The system pointer is kept in screen coordinates, while the test thinks in the view's client
    // coordinates, so both helpers convert.
    auto pointerAt = [&](int x, int y) {
        POINT p{x, y};
        v.ClientToScreen(&p);
        SetCursorPos(p.x, p.y);
    };
    auto pointer = [&] {
        POINT p;
        GetCursorPos(&p);
        v.ScreenToClient(&p);
        return std::to_string(p.x) + "," + std::to_string(p.y);
    };

    pointerAt(50, 50);
    // One arrow key moves the pointer by 10 pixels, and the control is told the new place as a
    // move.
    control->handleKey(VK_DOWN);
    EXPECT_EQ(pointer(), "50,60");
    control->handleKey(VK_LEFT);
    EXPECT_EQ(pointer(), "40,60");
    EXPECT_EQ(control->events, (std::vector<std::string>{"move 50,60", "move 40,60"}));

    // At the bottom edge the view scrolls instead; at the right edge there is no bar to scroll.
    control->events.clear();
    // Only 5 pixels are left below the pointer, so a step of 10 would leave the view. The view
    // scrolls by 10 and the pointer stays.
    pointerAt(50, client.bottom - 5);
    control->handleKey(VK_DOWN);
    EXPECT_EQ(pointer(), "50," + std::to_string(client.bottom - 5));
    EXPECT_EQ(v.GetScrollPosition().y, 10);
    pointerAt(client.right - 5, 50);
    control->handleKey(VK_RIGHT);
    EXPECT_EQ(v.GetScrollPosition().x, 0);
    EXPECT_TRUE(control->events.empty());

    // Enter presses where the pointer is.
    pointerAt(30, 40);
    // The view is still scrolled down by 10 from before, so the pointer at 30,40 in the view is
    // 30,50 in the control.
    control->handleKey(VK_RETURN);
    EXPECT_EQ(control->events, std::vector<std::string>{"press 30,50"});
}

TEST_F(GuiViewTest, TheFigureOfAControlIsTheLastRegisteredAndGoesWithTheControl)
{
    int first = 0, second = 0;
    // The two ints only lend distinct addresses. The map is asked for pointers and nothing here
    // reads through them.
    auto* a = reinterpret_cast<CommandStringFigure*>(&first);
    auto* b = reinterpret_cast<CommandStringFigure*>(&second);
    {
        // The inner block ends the control's life before the last check. Its going removes the
        // entry altogether; the earlier figure does not come back.
        PlainControl control(RECT{0, 0, 10, 10}, 150);
        registerFigure(150, a, &control);
        registerFigure(150, b, &control);
        EXPECT_EQ(figureForControl(150), b);
        EXPECT_EQ(figureForControl(151), nullptr);
    }
    EXPECT_EQ(figureForControl(150), nullptr);
}

}  // namespace
}  // namespace kez::test
