// The descriptions and repair feature in a running Kez over the sample data base, as a user goes
// through it: a component's information types reached from the contents, their headings, a
// "See:" link followed, the followed-links window's entry, Go > Back, and the feature's pop-up
// menu: where it opens and where its Back leads.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/SpecificationNode.h"
#include "pages/SpecificationLayout.h"
#include "pages/views/ArticleWnd.h"
#include "platform/framework/Menu.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Modal.h"
#include "platform/gui/Robot.h"
#include "shell/controls/BmMenu.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/JumpStore.h"
#include "shell/services/ShellCommands.h"
#include "tests/pages/views/KezOverDataBase.h"

namespace kez {
namespace {

using platform::Robot;

// The followed-links window as the feature fills it: the entries of the window made last.
class RecordedLinks : public LinkWindow {
public:
    explicit RecordedLinks(std::shared_ptr<std::vector<std::string>> entries)
        : entries_(std::move(entries))
    {
    }
    void addEntry(const std::string& text) override { entries_->push_back(text); }
    void removeEntry(int index) override
    {
        if (index >= 0 && index < static_cast<int>(entries_->size()))
            entries_->erase(entries_->begin() + index);
    }
    void clearEntries() override { entries_->clear(); }
    int selectedIndex() override { return -1; }

private:
    std::shared_ptr<std::vector<std::string>> entries_;
};

class NavigationInKezTest : public test::KezOverDataBase {
protected:
    void SetUp() override
    {
        setLinkWindowMaker([this](DbFeature&) {
            links_ = std::make_shared<std::vector<std::string>>();
            return std::make_unique<RecordedLinks>(links_);
        });
        test::KezOverDataBase::SetUp();
        // Kez registers the specifications' layout at start.
        registerSpecificationLayout();
    }

    void TearDown() override
    {
        test::KezOverDataBase::TearDown();
        setSpecificationLayout(nullptr);
        setLinkWindowMaker({});
    }

    static DbNode child(const DbNode& parent, const std::string& name)
    {
        for (DbNode n = parent.empty() ? DbNode() : parent.firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == name)
                return n;
        return {};
    }

    // A row of the contents clicked: the node below `from` by the names.
    void clickRow(const DbNode& from, std::initializer_list<const char*> names)
    {
        DbNode node = from;
        for (const char* name : names)
            node = child(node, name);
        ASSERT_FALSE(node.empty());
        feature()->goTo(node);
        Robot::pump();
    }

    void goBack()
    {
        command(kGoBackCommand);
        Robot::pump();
    }

    // The feature's pop-up menu opened as a right click on the page opens it, and its first
    // item with the text chosen; false when the menu has none.
    bool chooseInFeatureMenu(const std::string& text)
    {
        BmMenu& popup = feature()->menu();
        feature()->menuList().fillMenu(popup);
        UINT id = 0;
        for (const auto& item : popup.items())
            if (item->text == text) {
                id = static_cast<UINT>(item->id);
                break;
            }
        if (!id)
            return false;
        platform::Menus::script({id});
        command(kFeatureMenuCommand);
        Robot::pump();
        return true;
    }

    // The article window of the views, or none.
    ArticleWnd* shownArticle()
    {
        for (GuiView* view : views()) {
            if (!view)
                continue;
            for (const auto& control : view->controls())
                if (auto* article = dynamic_cast<ArticleWnd*>(control.get()))
                    return article;
        }
        return nullptr;
    }

    std::shared_ptr<std::vector<std::string>> links_;
};

TEST_F(NavigationInKezTest, HeadingsNameTheComponentOfThePageWhateverWasSeenBefore)
{
    open(1068, 340);
    const DbNode contents = feature()->currentNode();
    ASSERT_FALSE(contents.empty());
    // The engine's specifications first: its component becomes the state's.
    clickRow(contents, {"Engine, 4.0L L6 VIN S", "Specifications"});
    EXPECT_EQ(app_->titleCaption(), "Engine, 4.0L L6 VIN S:  Specifications");
    for (const char* name : {"Component Locations", "Adjustments", "Specifications"}) {
        goBack();
        ASSERT_EQ(feature()->currentNode().id(), contents.id()) << name;
        EXPECT_EQ(app_->titleCaption(), feature()->title()) << name;
        clickRow(contents, {"Brakes", name});
        EXPECT_EQ(app_->titleCaption(), std::string("Brakes:  ") + name);
    }
}

TEST_F(NavigationInKezTest, BackAfterALinkReturnsToTheArticleTheLinkWasFollowedFrom)
{
    open(1068, 340);
    const DbNode contents = feature()->currentNode();
    clickRow(contents, {"Brakes", "Service & Repair"});
    const DbNode article = feature()->currentNode();
    ASSERT_EQ(app_->titleCaption(), "Brakes:  Service & Repair");

    // The "See:" link of the pad article, clicked.
    ArticleWnd* window = shownArticle();
    ASSERT_NE(window, nullptr);
    window->UpdateWindow();
    const KbJumpLink* link = nullptr;
    for (int n = 1; n <= window->jumpStore()->count() && !link; ++n)
        if (auto* k = dynamic_cast<KbJumpLink*>(window->jumpStore()->linkAt(n));
            k && k->kind == kTextLink && k->text.rfind("See:", 0) == 0)
            link = k;
    ASSERT_NE(link, nullptr);
    Robot::clickAt(window->m_hWnd, POINT{link->rect.left + 2, link->rect.top + 2});
    Robot::pump();
    ASSERT_NE(feature()->currentNode().id(), article.id());
    EXPECT_EQ(app_->titleCaption(), "Brakes:  Specifications");
    // The followed-links window names the component and the place the link was followed from.
    ASSERT_NE(links_, nullptr);
    EXPECT_EQ(*links_, (std::vector<std::string>{"Brakes:  " + article.qualifiedName()}));

    // Go > Back and Alt+Left are the feature's Back: the article again, in the same feature.
    CMenu* go = app_->mainFrame()->GetMenu()->GetSubMenu(2);
    ASSERT_NE(go, nullptr);
    bool backInMenu = false;
    for (int i = 0; i < go->GetMenuItemCount(); ++i) {
        CString text;
        go->GetMenuString(i, text, MF_BYPOSITION);
        if (std::string(text).rfind("&Back", 0) == 0)
            backInMenu = go->GetMenuItemID(i) == kGoBackCommand;
    }
    EXPECT_TRUE(backInMenu);
    goBack();
    EXPECT_EQ(app_->features().currentFeature()->type(), kDescriptionsFeature);
    EXPECT_EQ(feature()->currentNode().id(), article.id());
    EXPECT_EQ(app_->titleCaption(), "Brakes:  Service & Repair");
    // Once more: up to the contents; and at the top, Home, where Back ends: another Back stays
    // there rather than going forward to the contents again.
    goBack();
    EXPECT_EQ(feature()->currentNode().id(), contents.id());
    for (int back = 0; back < 2; ++back) {
        goBack();
        EXPECT_EQ(app_->features().currentFeature()->type(), kHomeFeature) << back;
    }
}

// Back after a link: from the linked node straight to the article the link was followed from;
// from nodes stepped to below the linked node first back up through them, each in turn.
TEST_F(NavigationInKezTest, BackAfterALinkAndStepsBelowTheLinkedNode)
{
    open(1068, 340);
    const DbNode contents = feature()->currentNode();
    // A link to the brakes' component page; below it two of its information types.
    const DbNode linked = child(contents, "Brakes");
    ASSERT_FALSE(linked.empty());
    const std::vector<DbNode> below = {child(linked, "Service & Repair"),
                                       child(linked, "Component Locations")};
    ASSERT_FALSE(below[0].empty());
    ASSERT_FALSE(below[1].empty());
    for (size_t steps : {0u, 1u, 2u}) {
        SCOPED_TRACE(steps);
        clickRow(contents, {"Brakes", "Service & Repair"});
        const DbNode article = feature()->currentNode();
        feature()->followLink(linked);
        Robot::pump();
        ASSERT_EQ(feature()->currentNode().id(), linked.id());
        std::vector<std::int32_t> expected;
        for (size_t i = 0; i < steps; ++i) {
            expected.insert(expected.begin(), feature()->currentNode().id());
            feature()->goTo(below[i]);
            Robot::pump();
        }
        expected.push_back(article.id());
        std::vector<std::int32_t> backs;
        for (size_t i = 0; i < expected.size(); ++i) {
            goBack();
            backs.push_back(feature()->currentNode().id());
        }
        EXPECT_EQ(backs, expected);
    }
}

// A jump without a link source, as the A to Z index makes: to an information type shown as its
// first specification table or its first article, or to a component. Back returns to the page
// the jump was made from, not to the levels above the target.
TEST_F(NavigationInKezTest, BackAfterAJumpReturnsToThePageTheJumpCameFrom)
{
    open(1068, 340);
    const DbNode contents = feature()->currentNode();
    const struct {
        const char* component;
        const char* infoType;  // none: the component itself
        int shownType;
    } cases[] = {{"Engine, 4.0L L6 VIN S", "Specifications", SpecificationsBlock},
                 {"Engine, 4.0L L6 VIN S", "Testing & Inspection", ArticleBlock},
                 {"Vehicle", nullptr, ComponentBlock}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infoType ? c.infoType : c.component);
        clickRow(contents, {"Brakes", "Service & Repair"});
        const DbNode article = feature()->currentNode();
        DbNode target = child(contents, c.component);
        if (c.infoType)
            target = child(target, c.infoType);
        ASSERT_FALSE(target.empty());
        feature()->jumpTo(target);
        Robot::pump();
        EXPECT_EQ(feature()->currentNode().type(), c.shownType);
        goBack();
        EXPECT_EQ(feature()->currentNode().id(), article.id());
        EXPECT_EQ(app_->titleCaption(), "Brakes:  Service & Repair");
        while (feature()->currentNode().id() != contents.id() &&
               app_->features().currentFeature()->type() == kDescriptionsFeature)
            goBack();
        ASSERT_EQ(feature()->currentNode().id(), contents.id());
    }
    // Jumped from the contents, the followed-links window names them by the feature's title.
    feature()->jumpTo(child(contents, "Vehicle"));
    Robot::pump();
    ASSERT_NE(links_, nullptr);
    EXPECT_EQ(*links_, std::vector<std::string>{feature()->title()});
}

// The feature menu's Back (its first item, Up) on an information type or a component reached
// through the menu itself leads back the way the user came, up to the contents and then Home:
// reaching a node by the menu keeps the way that led to the component.
TEST_F(NavigationInKezTest, TheFeatureMenusBackLeadsUpTheWayTakenAndEndsAtHome)
{
    open(1068, 340);
    const DbNode contents = feature()->currentNode();
    const DbNode brakes = child(contents, "Brakes");
    ASSERT_FALSE(brakes.empty());
    constexpr std::int32_t home = 0;
    const struct {
        const char* row;        // the information type of the brakes clicked in the contents
        const char* menuEntry;  // then the entry of the feature menu chosen, or none
        std::string caption;
        std::vector<std::int32_t> chain;  // the state's Back chain there
        std::vector<std::int32_t> backs;  // where each Back of the menu leads, Home last
    } cases[] = {
        {"Specifications", nullptr, "Brakes:  Specifications", {contents.id()},
         {contents.id(), home}},
        {"Service & Repair", "Specifications", "Brakes:  Specifications",
         {contents.id(), brakes.id()}, {brakes.id(), contents.id(), home}},
        {"Specifications", "Brakes:", "Brakes", {contents.id()}, {contents.id(), home}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " then " + (c.menuEntry ? c.menuEntry : "nothing"));
        if (app_->features().currentFeature()->type() != kDescriptionsFeature) {
            command(340);
            Robot::pump();
        }
        ASSERT_NE(feature(), nullptr);
        ASSERT_EQ(feature()->currentNode().id(), contents.id());
        clickRow(contents, {"Brakes", c.row});
        if (c.menuEntry) {
            ASSERT_TRUE(chooseInFeatureMenu(c.menuEntry));
        }
        EXPECT_EQ(app_->titleCaption(), c.caption);
        std::vector<std::int32_t> chain;
        for (const DbNode& node : feature()->currentState()->chain())
            chain.push_back(node.id());
        EXPECT_EQ(chain, c.chain);

        std::vector<std::int32_t> backs;
        while (backs.size() < 5 &&
               app_->features().currentFeature()->type() == kDescriptionsFeature) {
            // The menu's first item is its Up entry, offered as "Back".
            BmMenu& popup = feature()->menu();
            ASSERT_TRUE(feature()->menuList().fillMenu(popup));
            ASSERT_FALSE(popup.items().empty());
            EXPECT_EQ(popup.items().front()->id, 600);
            EXPECT_EQ(popup.items().front()->text, "Back");
            ASSERT_TRUE(chooseInFeatureMenu("Back"));
            backs.push_back(app_->features().currentFeature()->type() == kHomeFeature
                                ? home
                                : feature()->currentNode().id());
        }
        EXPECT_EQ(backs, c.backs);
    }
}

// The feature menu opens where the pointer is: centred on it and 10 pixels above it, or, near
// the screen's right edge, ending 5 pixels right of it; from the tool-bar button near the left
// edge it is kept on the screen, at its left edge.
TEST_F(NavigationInKezTest, TheFeatureMenuOpensAtThePointer)
{
    open(1068, 340);
    clickRow(feature()->currentNode(), {"Brakes", "Specifications"});
    RECT shown{};
    platform::ModalLoops::setHandler([&](HWND popup) { ::GetWindowRect(popup, &shown); });
    struct Reset {
        ~Reset() { platform::ModalLoops::setHandler({}); }
    } reset;
    const int screen = ::GetSystemMetrics(SM_CXSCREEN);
    const int widest = [this] {
        feature()->menuList().fillMenu(feature()->menu());
        return feature()->menu().widestItem();
    }();
    ASSERT_GT(widest, 100);

    // At the pointer, as a right click on the page or the command opens it.
    for (POINT at : {POINT{screen / 2, 400}, POINT{screen - 20, 300}}) {
        SCOPED_TRACE(at.x);
        shown = RECT{};
        ::SetCursorPos(at.x, at.y);
        command(kFeatureMenuCommand);
        Robot::pump();
        ASSERT_GT(shown.right, shown.left);
        EXPECT_EQ(shown.top, at.y - 10);
        if (at.x > screen - widest + 50) {
            EXPECT_EQ(shown.right, at.x + 5);
        } else {
            EXPECT_LE(std::abs((shown.left + shown.right) / 2 - at.x), 1);
        }
        EXPECT_EQ(feature()->currentNode().type(), ArticleBlock);  // nothing chosen
    }

    // From its tool-bar button: over the button, 10 pixels above the point clicked.
    CToolBar& bar = app_->mainFrame()->toolBar();
    RECT button{};
    ASSERT_GE(bar.CommandToIndex(kFeatureMenuCommand), 0);
    bar.GetItemRect(bar.CommandToIndex(kFeatureMenuCommand), &button);
    POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    POINT clicked = middle;
    bar.ClientToScreen(&clicked);
    shown = RECT{};
    Robot::clickAt(bar.m_hWnd, middle);
    ASSERT_GT(shown.right, shown.left);
    EXPECT_EQ(shown.top, clicked.y - 10);
    const int width = shown.right - shown.left;
    EXPECT_EQ(shown.left, std::max(0, clicked.x - width / 2));
    EXPECT_LE(shown.left, clicked.x);
    EXPECT_GE(shown.right, clicked.x);
}

}  // namespace
}  // namespace kez
