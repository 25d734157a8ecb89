// The specification page in a running Kez over the sample data base: the tables one window
// shows, the page type and its window, no picture before a camera button is pressed, and a
// page shown again for another node keeping one window.

#include <string>
#include <vector>

#include "pages/SpecificationLayout.h"
#include "pages/UnitConversion.h"
#include "pages/views/SpecificationPage.h"
#include "platform/gui/Robot.h"
#include "shell/features/GuiView.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tests/pages/views/Photograph.h"
#include "tools/sample/SampleDataBase.h"

namespace kez {
namespace {

using platform::Robot;

class SpecificationPageTest : public test::KezOverDataBase {
protected:
    // Kez registers the layout at start.
    void SetUp() override
    {
        test::KezOverDataBase::SetUp();
        registerSpecificationLayout();
    }

    // The node down a path of name beginnings from the vehicle.
    DbNode find(const std::vector<std::string>& path)
    {
        DbNode node = feature()->currentNode();
        for (const std::string& name : path) {
            DbNode child = node.firstChild();
            while (!child.empty() && child.name(true).rfind(name, 0) != 0)
                child = child.sibling(0);
            if (child.empty())
                return {};
            node = child;
        }
        return node;
    }
    SpecificationPage* shownPage()
    {
        for (int pane = 0; pane < 4; ++pane) {
            GuiView* view = app_->paneView(false, pane, false, false, false);
            if (auto* page = view ? dynamic_cast<SpecificationPage*>(view->page()) : nullptr)
                return page;
        }
        return nullptr;
    }
    static std::vector<std::string> names(const std::vector<DbNode>& nodes)
    {
        std::vector<std::string> out;
        for (const DbNode& node : nodes)
            out.push_back(node.name(true));
        return out;
    }
};

TEST_F(SpecificationPageTest, AWindowTakesTheSpecificationsFromTheShownNodeOn)
{
    open(1068, 340);
    struct Case {
        std::vector<std::string> path;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {{"Engine", "Specifications", "L6 Engine"}, {"L6 Engine Mechanical", "Cooling System"}},
        {{"Engine", "Specifications", "Cooling"}, {"Cooling System"}},
        // The tables beside the brakes' specification are passed over.
        {{"Brakes", "Specifications", "Disc Brake"}, {"Disc Brake Specifications"}},
    };
    for (const Case& c : cases) {
        DbNode shown = find(c.path);
        ASSERT_FALSE(shown.empty()) << c.path.back();
        EXPECT_EQ(names(specificationTables(shown)), c.tables) << c.path.back();
    }
    // A table shows no specifications.
    DbNode table = find({"Brakes", "Specifications", "Disc Brake"}).sibling(0);
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(specificationTables(table).empty());
}

TEST_F(SpecificationPageTest, ThePageLaysAllTablesOutInOneWindow)
{
    open(1068, 340);
    DbNode engine = find({"Engine", "Specifications", "L6 Engine"});
    DbNode cooling = find({"Engine", "Specifications", "Cooling"});
    ASSERT_FALSE(engine.empty());
    feature()->goTo(engine);
    Robot::pump();
    SpecificationPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->type(), kSpecificationPageType);
    EXPECT_EQ(page->helpId(), 2111);
    SpecificationWnd* window = page->specificationWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->commandString(), nullptr);
    EXPECT_EQ(window->tables().size(), 2u);
    const std::string items = window->itemLines();
    EXPECT_NE(items.find("L6 Engine Mechanical"), std::string::npos);
    EXPECT_NE(items.find("Cooling System"), std::string::npos);
    // Camera buttons from 430; no picture before one is pressed.
    EXPECT_GT(page->imageCount(), 0);
    EXPECT_EQ(page->currentImageId(), 0);
    page->nextImage();
    page->previousImage();
    EXPECT_EQ(page->currentImageId(), 0);
    // A press shows the picture.
    app_->mainFrame()->SendMessage(WM_COMMAND, ArticleWnd::kFirstFigureId + 1);
    Robot::pump();
    EXPECT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId + 1);
    page->previousImage();
    EXPECT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId);
    ASSERT_NE(window->convertButton(), nullptr);  // N.m and ft. lbs. at least
    HWND convert = window->convertButton()->m_hWnd;
    EXPECT_TRUE(IsWindow(convert));
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "specifications"));

    // Shown again for another node: the old window goes.
    feature()->goTo(cooling);
    Robot::pump();
    page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->specificationWindow(), nullptr);
    EXPECT_EQ(page->specificationWindow()->tables().size(), 1u);
    EXPECT_EQ(page->view()->controls().size(), 1u);
    EXPECT_FALSE(IsWindow(convert));
}

TEST_F(SpecificationPageTest, AutoConvertOffersEachTypesUnitsAndConvertsAllTables)
{
    open(1068, 340);
    feature()->goTo(find({"Engine", "Specifications", "L6 Engine"}));
    Robot::pump();
    SpecificationPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    SpecificationWnd* window = page->specificationWindow();
    ASSERT_NE(window, nullptr);

    // Ids count on over the sub-menus; each sub-menu in order of abbreviation.
    std::vector<SpecConvertGroup> groups = specConvertGroups(window->tables());
    ASSERT_FALSE(groups.empty());
    UINT footPounds = 0;
    UINT id = SpecificationWnd::kFirstConvertId;
    for (const SpecConvertGroup& group : groups) {
        if (group.typeName == "Torque") {
            EXPECT_EQ(group.abbreviations, (std::vector<std::string>{"ft. lbs.", "N.m"}));
        }
        for (std::int32_t unit : group.units) {
            EXPECT_EQ(specConvertUnit(groups, id), unit);
            if (unit == sample::FootPounds)
                footPounds = id;
            ++id;
        }
    }
    EXPECT_EQ(specConvertUnit(groups, id), 0);
    HMENU menu = window->buildConvertMenu();
    EXPECT_EQ(window->buildConvertMenu(), menu);  // built once
    EXPECT_EQ(GetMenuItemCount(menu), static_cast<int>(groups.size() * 2 - 1));

    // A command outside the menu changes nothing; a unit converts every table.
    EXPECT_FALSE(window->convertUnit(id));
    EXPECT_TRUE(appliedSpecConversions().empty());
    ASSERT_NE(footPounds, 0u);
    app_->mainFrame()->SendMessage(WM_COMMAND, footPounds);
    Robot::pump();
    EXPECT_EQ(appliedSpecConversions(), (std::vector<std::int32_t>{sample::FootPounds}));
    EXPECT_NE(window->itemLines().find("ft. lbs."), std::string::npos);
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "converted"));
}

}  // namespace
}  // namespace kez
