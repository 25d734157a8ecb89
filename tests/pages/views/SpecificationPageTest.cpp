// The specification page in a running Kez over the sample data base: the tables one window
// shows, the page type and its window, no picture before a camera button is pressed, and a
// page shown again for another node keeping one window.

#include <string>
#include <vector>

#include "pages/views/SpecificationPage.h"
#include "platform/gui/Robot.h"
#include "shell/features/GuiView.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tests/pages/views/Photograph.h"

namespace kez {
namespace {

using platform::Robot;

class SpecificationPageTest : public test::KezOverDataBase {
protected:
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
        {{"Brakes", "Specifications", "Brake Lining"}, {}},
    };
    for (const Case& c : cases) {
        DbNode shown = find(c.path);
        ASSERT_FALSE(shown.empty()) << c.path.back();
        EXPECT_EQ(names(specificationTables(shown)), c.tables) << c.path.back();
    }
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
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "specifications"));

    // Shown again for another node: the old window goes.
    feature()->goTo(cooling);
    Robot::pump();
    page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->specificationWindow(), nullptr);
    EXPECT_EQ(page->specificationWindow()->tables().size(), 1u);
    EXPECT_EQ(page->view()->controls().size(), 1u);
}

}  // namespace
}  // namespace kez
