// The keyboard focus list: the keys that move the mark among controls and inside a control's
// link groups, Tab between the groups and between the panes, Enter on each kind of link, and
// the scrolling that keeps the focused control in sight.

#include "platform/gui/Controls.h"
#include "shell/features/KezSplitter.h"
#include "shell/owncontrols/AButton.h"
#include "tests/shell/owncontrols/ShellFixture.h"

namespace kez::test {
namespace {

using ControlFocusListTest = ShellFixture;

// The marks the controls hold (1 for a control without links, the link for one with links).
std::vector<int> marks(const std::vector<GuiControl*>& controls)
{
    std::vector<int> out;
    for (GuiControl* c : controls)
        out.push_back(c->currentLink());
    return out;
}

TEST_F(ControlFocusListTest, KeysMoveTheMarkAmongControlsAndLinkGroupsAndTabSwitchesGroups)
{
    start();
    auto* a = new PlainControl(RECT{0, 0, 200, 20}, 201);
    auto* b = new PlainControl(RECT{0, 30, 200, 50}, 202);
    auto* links = new LinkControl(RECT{0, 60, 300, 200}, 203);
    links->addTextLink(7, RECT{10, 0, 110, 18});
    for (int line = 0; line < 3; ++line)  // one link over three lines
        links->addTextLink(8, RECT{10, 20 + 20 * line, 110, 38 + 20 * line});
    links->addTextLink(9, RECT{10, 80, 110, 98});
    auto* c = new PlainControl(RECT{0, 210, 200, 230}, 204);
    TestPage* page = fillPage(view(), 9, a, b, links, c);
    ControlFocusList& list = *page->focusList();
    view().SetFocus();

    struct Step {
        UINT key;
        int current, link;
        std::vector<int> marks;  // a, b, links, c
    };
    const Step steps[] = {
        {VK_DOWN, 0, 0, {1, 0, 0, 0}},   // nothing current: only the first gets the mark
        {VK_DOWN, 1, 0, {0, 1, 0, 0}},
        {VK_DOWN, 1, 0, {0, 1, 0, 0}},   // the next control has links: no move
        {VK_END, 3, 0, {0, 0, 0, 1}},
        {VK_HOME, 0, 0, {1, 0, 0, 0}},
        {VK_TAB, 2, 1, {0, 0, 1, 0}},    // to the group with links
        {VK_DOWN, 2, 2, {0, 0, 2, 0}},
        {VK_DOWN, 2, 5, {0, 0, 5, 0}},   // the three lines are passed as one
        {VK_UP, 2, 4, {0, 0, 4, 0}},     // the last line of the group before
        {VK_UP, 2, 1, {0, 0, 1, 0}},
        {VK_UP, 2, 1, {0, 0, 1, 0}},
        {VK_END, 2, 5, {0, 0, 5, 0}},
        {VK_RIGHT, 2, 5, {0, 0, 5, 0}},  // not a component page: no move
        {VK_TAB, 0, 0, {1, 0, 0, 0}},    // back to the first control without links
    };
    std::vector<GuiControl*> controls{a, b, links, c};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to " << s.current << "/" << s.link);
        platform::Robot::key(s.key);
        EXPECT_EQ(list.current(), s.current);
        EXPECT_EQ(list.link(), s.link);
        EXPECT_EQ(marks(controls), s.marks);
    }

    // A link the mouse focused is where the keys go on from.
    platform::Robot::key(VK_TAB);
    links->setCurrentLink(2);
    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(list.link(), 5);

    // A reset that keeps the controls removes the mark.
    list.reset(false);
    EXPECT_EQ(marks(controls), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(list.hasCurrent());
    EXPECT_EQ(list.count(), 4);
}

TEST_F(ControlFocusListTest, RightAndLeftFollowTheRowOnComponentPages)
{
    start();
    auto* grid = new LinkControl(RECT{0, 0, 400, 200}, 210);
    grid->addTextLink(1, RECT{0, 0, 50, 20}, 0, 0);
    grid->addTextLink(2, RECT{60, 0, 110, 20}, 0, 1);
    grid->addTextLink(3, RECT{0, 30, 50, 50}, 1, 0);
    grid->addTextLink(4, RECT{60, 30, 110, 50}, 1, 1);
    TestPage* page = fillPage(view(), 2, grid);
    view().SetFocus();
    for (auto [key, link] : {std::pair{VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_DOWN, 3},
                             {VK_RIGHT, 4}, {VK_LEFT, 3}}) {
        platform::Robot::key(key);
        EXPECT_EQ(page->focusList()->link(), link) << key;
    }
}

TEST_F(ControlFocusListTest, OnAContentsPageTheSideAndPageKeysScrollAndTheFirstControlKeepsTheOrigin)
{
    start();
    CRect client;
    view().GetClientRect(&client);
    auto* contents = new LinkControl(RECT{0, 0, 2 * client.Width(), 3 * client.Height()}, 250);
    contents->addTextLink(1, RECT{10, 10, 60, 30});
    contents->addTextLink(2, RECT{10, 2 * client.Height(), 60, 2 * client.Height() + 20});
    ControlFocusList& list = *fillPage(view(), 5, contents)->focusList();
    view().SetFocus();

    platform::Robot::key(VK_RIGHT);  // marks the first link, then scrolls a line
    EXPECT_EQ(list.link(), 1);
    EXPECT_EQ(view().GetScrollPosition(), CPoint(GuiView::kLineSize.cx, 0));
    platform::Robot::key(VK_NEXT);
    EXPECT_EQ(view().GetScrollPosition(), CPoint(GuiView::kLineSize.cx, GuiView::kPageSize.cy));
    platform::Robot::key(VK_DOWN);  // the first control of a contents page keeps the origin
    EXPECT_EQ(list.link(), 2);
    EXPECT_EQ(view().GetScrollPosition(), CPoint(0, 0));
}

TEST_F(ControlFocusListTest, ScrollingDownLeavesAMarginAndScrollingUpAlignsTheTop)
{
    start();
    CRect client;
    view().GetClientRect(&client);
    const int h = client.Height();
    auto* first = new PlainControl(RECT{0, 0, 100, 20}, 220);
    auto* middle = new PlainControl(RECT{0, h + 100, 100, h + 120}, 221);
    auto* last = new PlainControl(RECT{0, 3 * h, 100, 3 * h + 20}, 222);
    auto* bottom = new PlainControl(RECT{0, 6 * h, 100, 6 * h + 20}, 223);
    fillPage(view(), 9, first, middle, last, bottom);
    view().SetFocus();

    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(view().GetScrollPosition().y, 0);
    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(view().GetScrollPosition().y, h + 120 - h + 5);
    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(view().GetScrollPosition().y, 3 * h + 20 - h + 5);
    platform::Robot::key(VK_UP);
    EXPECT_EQ(view().GetScrollPosition().y, h + 100);
}

TEST_F(ControlFocusListTest, EnterActsOnTheFocusedLinkByItsKind)
{
    start();
    auto* control = new LinkControl(RECT{0, 0, 300, 200}, 230);
    fillPage(view(), 9, control);
    auto* check = new AButton(RECT{10, 10, 100, 30}, "Brakes", 77, nullptr, AButton::kCheckBox);
    auto* push = new AButton(RECT{10, 40, 100, 60}, "Go", 78, nullptr, AButton::kPushButton);
    control->children.emplace_back(check);
    control->children.emplace_back(push);
    check->create(control, POINT{0, 0});
    push->create(control, POINT{0, 0});
    control->addLink(kCheckBoxLink, 77, RECT{10, 10, 100, 30});
    control->addLink(kChildButtonLink, 78, RECT{10, 40, 100, 60});
    control->addTextLink(5, RECT{12, 100, 80, 120});
    view().SetFocus();

    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(check->highlight(), 1);
    platform::Robot::key(VK_RETURN);
    EXPECT_EQ(check->SendMessage(BM_GETCHECK), BST_CHECKED);
    platform::Robot::key(VK_RETURN);
    EXPECT_EQ(check->SendMessage(BM_GETCHECK), BST_UNCHECKED);
    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(check->highlight(), 0);
    EXPECT_EQ(push->highlight(), 1);
    platform::Robot::key(VK_RETURN);
    platform::Robot::key(VK_DOWN);
    platform::Robot::key(VK_RETURN);
    const std::vector<std::string> expected{"command 77", "command 77", "command 78", "press 12,100"};
    EXPECT_EQ(control->events, expected);
}

TEST_F(ControlFocusListTest, TabMovesTheFocusAndTheMarkToTheNextPane)
{
    start();
    GuiView* first = app_->panes().paneView(0);
    app_->panes().OnTilePanes();
    GuiView* second = app_->panes().splitter()->pane(1);
    ASSERT_TRUE(first && second);
    auto* p0 = new PlainControl(RECT{0, 0, 100, 20}, 240);
    auto* q0 = new PlainControl(RECT{0, 0, 100, 20}, 241);
    auto* q1 = new PlainControl(RECT{0, 30, 100, 50}, 242);
    fillPage(*second, 9, q0, q1);
    fillPage(*first, 9, p0);
    first->SetFocus();

    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{1, 0, 0}));
    platform::Robot::key(VK_TAB);
    EXPECT_EQ(frame().GetActiveView(), second);
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{0, 1, 0}));
    platform::Robot::key(VK_DOWN);  // the keys now reach the second pane
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{0, 0, 1}));
    platform::Robot::key(VK_TAB);
    EXPECT_EQ(frame().GetActiveView(), first);
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{1, 0, 0}));
}

// A page that fills two panes keeps a focus list for each: Tab crosses between them and the
// keys of each pane reach its own list.
class TwoPanePage : public TestPage {
public:
    using TestPage::TestPage;
    ControlFocusList* focusListOfView(GuiView* view) override
    {
        return view == second ? &secondList : focusList();
    }
    bool handleKeyFrom(UINT key, GuiView* from) override
    {
        return from == second ? secondList.handleKey(key) : handleKey(key);
    }
    GuiView* second = nullptr;
    ControlFocusList secondList;
};

TEST_F(ControlFocusListTest, APageOfTwoPanesKeepsAFocusListForEach)
{
    start();
    GuiView* first = app_->panes().paneView(0);
    app_->panes().OnTilePanes();
    GuiView* second = app_->panes().splitter()->pane(1);
    ASSERT_TRUE(first && second);
    auto* p0 = new PlainControl(RECT{0, 0, 100, 20}, 240);
    auto* q0 = new PlainControl(RECT{0, 0, 100, 20}, 241);
    auto* q1 = new PlainControl(RECT{0, 30, 100, 50}, 242);
    auto* page = new TwoPanePage(first, 9);
    page->second = second;
    first->beginUpdate();
    first->addControl(p0);
    page->focusList()->add(p0);
    first->endUpdate();
    page->focusList()->setView(first);
    second->setPage(page, false);
    second->beginUpdate();
    second->addControl(q0);
    second->addControl(q1);
    page->secondList.add(q0);
    page->secondList.add(q1);
    second->endUpdate();
    page->secondList.setView(second);
    frame().SetActiveView(first, TRUE);

    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{1, 0, 0}));
    platform::Robot::key(VK_TAB);
    EXPECT_EQ(frame().GetActiveView(), second);
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{0, 1, 0}));
    platform::Robot::key(VK_DOWN);
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{0, 0, 1}));
    platform::Robot::key(VK_TAB);
    EXPECT_EQ(frame().GetActiveView(), first);
    EXPECT_EQ(marks({p0, q0, q1}), (std::vector<int>{1, 0, 0}));
    second->setPage(nullptr, false);
}

}  // namespace
}  // namespace kez::test
