// The component pages in a running Kez over the sample data base: the information-type
// buttons of a component, the sub-component list in the second pane, and going on from both.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pages/gdi/GdiFont.h"
#include "pages/views/CompPage.h"
#include "pages/views/ComponentControl.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/features/MarkupWnd.h"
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

    // Estimate: "Engine" with parts, an exploded view and the sub-component "Head", which has
    // parts, labor, its own view, the engine's view again under the same title, and "Valves".
    static std::string estimateDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        auto diagram = [&](const std::string& title) {
            BlockRef bitmap = addBitmap(w, {0, 0, 8, 1, 200, rawBitmapRows({"########"}, 8)});
            return addImageRecord(w, addImageBlock(w, {title, 0, {}, 1, {bitmap}, title + " caption"}));
        };
        auto parts = [&](std::int32_t itId) {
            return addInformationType(
                w, itId, w.childListForAll({addPart(w, addPartData(w, {"", "P-1", "1.00", "Part"}))}));
        };
        BlockRef valves = addComponent(w, {"Valves", w.childListForAll({parts(12)})});
        BlockRef head = addComponent(
            w, {"Head", w.childListForAll({parts(12), parts(38),
                                           addInformationType(w, 83, w.childListForAll(
                                                                         {diagram("Head View"),
                                                                          diagram("Engine View")})),
                                           valves})});
        BlockRef engine = addComponent(
            w, {"Engine",
                w.childListForAll({parts(12),
                                   addInformationType(w, 83, w.childListForAll({diagram("Engine View")})),
                                   head})});
        AdbHeader header;
        header.itTable = w.itTable({{3, 0, 0, "Description & Operation"},
                                    {12, 0, 0, "Parts"},
                                    {38, 0, 0, "Labor"},
                                    {83, 0, 0, "Exploded Diagrams"}});
        header.roots = {{0, addComponent(w, {"Vehicle"})},
                        {1, addToc(w, "Parts & Labor", w.childListForAll({engine}))}};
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
            GuiView* view = app_->panes().paneView(pane);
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
    // Each button holds the parts picture and six pixels beside the widest caption, and is as
    // tall as the picture and six pixels or two lines of the caption, whichever is taller.
    const SIZE parts = bitmapSize(findBitmap("PARTSU"));
    std::unique_ptr<GdiFont> fonts = makeFonts(0);
    fonts->setCurrentFont(fonts->selectFont(10, kProportionalFamily, kBold));
    const RECT& button = *page->button(7)->rect();
    EXPECT_EQ(button.bottom - button.top,
              std::max<int>(parts.cy + 6, 2 * fonts->lineHeight()));
    EXPECT_EQ(button.right - button.left,
              fonts->textWidth("There are XX additional entries") + parts.cx + 6);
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

// Going down a path keeps the exploded diagrams found above (one per title); going up drops the
// ones found below. Several diagrams are offered in a menu of their captions.
TEST_F(CompPageTest, TheEstimatePageCollectsExplodedDiagramsDownThePath)
{
    // The image page as far as it matters here: the node it was given.
    PageFactory::instance().registerPage(
        kImagePageType, [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) {
            return static_cast<Page*>(new DbPage(view, feature, navigation, kImagePageType));
        });
    useDataBase(estimateDataBase());
    open(1068, 342);
    DbNode engine = child(feature()->currentNode(), "Engine");
    ASSERT_FALSE(engine.empty());
    feature()->goTo(engine);
    Robot::pump();
    CompPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->type(), kEstCompPageType);
    ASSERT_EQ(page->partImages().size(), 1u);
    ASSERT_NE(page->button(1), nullptr);
    EXPECT_EQ(page->button(1)->caption(), "Exploded Diagram");
    EXPECT_EQ(page->button(0)->caption(), "Parts");  // parts alone: the type's own name
    EXPECT_EQ(page->classRows(), 2);

    feature()->goTo(child(engine, "Head"));
    Robot::pump();
    page = shownPage();
    ASSERT_NE(page, nullptr);
    std::vector<std::string> titles;
    for (const PartImage& image : page->partImages())
        titles.push_back(image.node.title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Engine View", "Head View"}));
    EXPECT_EQ(page->button(1)->caption(), "Exploded Diagrams");
    EXPECT_EQ(page->button(0)->caption(), "Parts and Labor");  // parts and labor both
    EXPECT_TRUE(Robot::screenshot(app_->mainWindow()->m_hWnd, dir_.file("estimate.png")));

    // The menu offers both captions; the second chosen shows the head's view.
    platform::Menus::script({CompPage::kDiagramCommand + 2});
    command(CompPage::kDiagramCommand);
    Robot::pump();
    DbPage* image = nullptr;
    for (int pane = 0; pane < 4 && !image; ++pane)
        if (GuiView* view = app_->panes().paneView(pane))
            if (view->page() && view->page()->type() == kImagePageType)
                image = dynamic_cast<DbPage*>(view->page());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->node().title(), "Head View");

    feature()->goTo(engine);
    Robot::pump();
    page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->partImages().size(), 1u);
    EXPECT_EQ(page->partImages()[0].node.title(), "Engine View");
}

// An information type the data base does not name stops the buttons where it stands: the user is
// told, and the buttons made before it stay.
TEST_F(CompPageTest, AnUnnamedInformationTypeKeepsTheButtonsMadeBeforeIt)
{
    using namespace sample;
    AdbWriter w("2.3");
    auto section = [&](std::int32_t itId) {
        return addInformationType(w, itId, w.childListForAll({addArticle(w, std::string("A.\n"))}));
    };
    AdbHeader header;
    header.itTable = w.itTable({{3, 0, 0, "Description & Operation"}, {9, 0, 0, "Specifications"}});
    header.roots = {{0, addComponent(w, {"Engine", w.childListForAll(
                                                       {section(3), section(7), section(9),
                                                        addComponent(w, {"Head"})})})}};
    w.setHeader(header);
    useDataBase(w.bytes());
    open(1068, 340);
    CompPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(platform::MessageBoxes::log().empty());
    for (const auto& box : platform::MessageBoxes::log())
        EXPECT_NE(box.text.find("(ERROR #3024)"), std::string::npos) << box.text;
    EXPECT_NE(page->button(7), nullptr);   // DESC, before the unnamed type
    EXPECT_EQ(page->button(4), nullptr);   // DIAG, unnamed
    EXPECT_EQ(page->button(2), nullptr);   // SPEC, after it
    ASSERT_NE(page->componentList(), nullptr);
}

// The count of a shortened list takes every child of the information type, also those without
// children; two information types of one class row make one button and count twice.
TEST_F(CompPageTest, LinkRowsCountEveryChildAndOneRowMakesOneButton)
{
    using namespace sample;
    AdbWriter w("2.3");
    std::vector<BlockRef> bulletins;
    for (int i = 1; i <= 9; ++i)
        bulletins.push_back(i <= 6 ? addToc(w, "Bulletin " + std::to_string(i),
                                            w.childListForAll({addArticle(w, std::string("B.\n"))}))
                                   : addArticle(w, std::string("Loose.\n")));
    auto description = [&](const std::string& name) {
        return addInformationType(
            w, 3, w.childListForAll({addToc(w, name, w.childListForAll({addArticle(w, std::string("A.\n"))}))}));
    };
    AdbHeader header;
    header.itTable = w.itTable({{3, 0, 0, "Description & Operation"}, {13, 0, 0, "Technical Service Bulletins"}});
    header.roots = {{0, addComponent(w, {"Engine", w.childListForAll(
                                                       {addInformationType(w, 13, w.childListForAll(bulletins)),
                                                        description("First"), description("Second"),
                                                        addComponent(w, {"Head"})})})}};
    w.setHeader(header);
    useDataBase(w.bytes());
    open(1068, 340);
    CompPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->classRows(), 3);
    EXPECT_EQ(page->rowTexts(),
              (std::vector<std::string>{"Component Information", "Bulletin 1", "Bulletin 2",
                                        "Bulletin 3", "Bulletin 4", "There are 5 additional entries",
                                        "First"}));
    ASSERT_NE(page->button(7), nullptr);
    EXPECT_EQ(page->button(7)->caption(), "Description & Operation");
}

// Each pane keeps its own focus list: the arrows move within the pane the key came from, Tab
// goes on to the other pane and back.
TEST_F(CompPageTest, TabMovesBetweenTheTwoPanes)
{
    useDataBase(vehicleDataBase());
    open(1068, 340);
    CompPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->secondView(), nullptr);
    auto* frame = dynamic_cast<CFrameWnd*>(app_->mainWindow());
    ASSERT_NE(frame, nullptr);
    // The keys start among the buttons.
    EXPECT_EQ(frame->GetActiveView(), page->view());
    ControlFocusList* own = page->focusListOfView(page->view());
    ControlFocusList* second = page->focusListOfView(page->secondView());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(own, second);
    EXPECT_TRUE(page->handleKeyFrom(VK_DOWN, page->view()));
    ASSERT_TRUE(own->hasCurrent());
    const int first = own->current();
    page->handleKeyFrom(VK_DOWN, page->view());
    EXPECT_EQ(own->current(), first + 1);
    EXPECT_FALSE(second->hasCurrent());

    page->handleKeyFrom(VK_TAB, page->view());
    EXPECT_EQ(frame->GetActiveView(), page->secondView());
    EXPECT_TRUE(second->hasCurrent());
    page->handleKeyFrom(VK_TAB, page->secondView());
    EXPECT_EQ(frame->GetActiveView(), page->view());
    EXPECT_EQ(own->current(), first + 1);
}

}  // namespace
}  // namespace kez
