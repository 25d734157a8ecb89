// The component pages in a running Kez over the sample data base: the information-type
// buttons of a component, the sub-component list in the second pane, and going on from both.

#include <string>
#include <vector>

#include "pages/views/CompPage.h"
#include "pages/views/ComponentControl.h"
#include "platform/gui/Robot.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/owncontrols/TocText.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

using platform::Robot;

class CompPageTest : public test::KezOverDataBase {
protected:
    // "Vehicle": descriptions with seven folders of one article each, bulletins, specifications,
    // and the systems "Engine" (descriptions with a folder whose name is too long for the
    // column, and the sub-component "Head") and "Brakes".
    static std::string vehicleDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        auto folder = [&](const std::string& name) {
            return addToc(w, name, w.childListForAll({addArticle(w, std::string("A.\n"))}));
        };
        std::vector<BlockRef> descriptions;
        for (int i = 1; i <= 7; ++i)
            descriptions.push_back(folder("Description " + std::to_string(i)));
        BlockRef desc = addInformationType(w, 3, w.childListForAll(descriptions));
        BlockRef tsb = addInformationType(w, 13, w.childListForAll({folder("Bulletin 1")}));
        BlockRef spec = addInformationType(
            w, 9,
            w.childListForAll({folder("Torque Specifications for Cylinder Head Bolts, "
                                      "Intake Manifold and Exhaust Manifold Studs")}));
        BlockRef engineDesc = addInformationType(
            w, 3,
            w.childListForAll({folder("Cylinder Head Bolts, Intake Manifold and Exhaust "
                                      "Manifold Studs/Torque Sequence")}));
        BlockRef engine =
            addComponent(w, {"Engine", w.childListForAll({engineDesc, addComponent(w, {"Head"})})});
        BlockRef brakes = addComponent(w, {"Brakes"});
        AdbHeader header;
        header.itTable = w.itTable({{3, 0, 0, "Description & Operation"},
                                    {9, 0, 0, "Specifications"},
                                    {13, 0, 0, "Technical Service Bulletins"}});
        header.roots = {{0, addComponent(w, {"Vehicle", w.childListForAll(
                                                            {desc, tsb, spec, engine, brakes})})}};
        w.setHeader(header);
        return w.bytes();
    }

    DbNode child(const DbNode& parent, const std::string& name)
    {
        for (DbNode n = parent.firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == name)
                return n;
        return {};
    }
    CompPage* shownPage()
    {
        for (int pane = 0; pane < 4; ++pane) {
            GuiView* view = app_->paneView(false, pane, false, false, false);
            if (auto* page = view ? dynamic_cast<CompPage*>(view->page()) : nullptr)
                return page;
        }
        return nullptr;
    }
};

TEST_F(CompPageTest, AComponentShowsItsInformationTypesAsButtons)
{
    open(1068, 340);
    DbNode root = feature()->currentNode();
    DbNode engine = child(root, "Engine, 4.0L L6 VIN S");
    ASSERT_FALSE(engine.empty());
    feature()->goTo(engine);
    Robot::pump();
    CompPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->type(), kCompPageType);
    EXPECT_GT(page->classRows(), 0);
    std::vector<std::string> rows = page->rowTexts();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "Component Information");  // the engine is of component class 'C'
    ASSERT_NE(page->button(7), nullptr);  // DESC
    EXPECT_TRUE(page->button(7)->isEnabled());  // its articles have no children: no link rows
}

TEST_F(CompPageTest, TheVehicleShowsShortcutsLinkRowsAndItsSystems)
{
    useDataBase(vehicleDataBase());
    open(1068, 340);
    CompPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(feature()->currentNode().qualifiedName(), "Vehicle");
    std::vector<std::string> rows = page->rowTexts();
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0], "Shortcuts to ");
    EXPECT_EQ(rows[1], "Popular Information");
    EXPECT_EQ(rows[2], "Overall Vehicle Information");
    // Seven folders: four link rows and the rest counted (all children less four).
    const std::vector<std::string> descriptions(rows.begin() + 3, rows.begin() + 8);
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Description 1", "Description 2",
                                                      "Description 3", "Description 4",
                                                      "There are 3 additional entries"}));
    EXPECT_FALSE(page->button(7)->isEnabled());  // DESC lists its folders instead
    EXPECT_TRUE(page->button(1)->isEnabled());   // TSB is a shortcut without rows
    ASSERT_NE(page->componentList(), nullptr);
    EXPECT_EQ(page->componentList()->columns(), 1);
    EXPECT_TRUE(Robot::screenshot(app_->mainWindow()->m_hWnd, dir_.file("vehicle.png")));

    // The same node again keeps the page as it is.
    TocText* first = page->rows().front();
    page->setNode(feature()->currentNode());
    EXPECT_EQ(page->rows().front(), first);

    // A system chosen in the list is shown.
    auto* link = static_cast<KbJumpLink*>(page->componentList()->jumpStore()->linkAt(1));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text, "Engine");
    page->showNodeById(link->key);
    Robot::pump();
    EXPECT_EQ(feature()->currentNode().qualifiedName(), "Engine");
    // Its folder's name is too long for the column: cut at a separator, the whole in the tip.
    page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows().size(), 2u);  // the heading and the link row
    const std::string shortened = page->rows()[1]->text();
    EXPECT_LT(shortened.size(), 60u);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    EXPECT_EQ(shortened.find("Cylinder Head Bolts"), 0u);
}

}  // namespace
}  // namespace kez
