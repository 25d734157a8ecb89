// The A-to-Z index in a running Kez over the sample data base: the command's state by feature,
// the dialog's tree and group list, choosing through a list line or the tree, the jump to the
// chosen node, and what the user is told when nothing can be shown.

#include <algorithm>
#include <string>
#include <vector>

#include "pages/views/AtoZ.h"
#include "pages/views/AtoZDlg.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/AtoZResources.h"
#include "shell/app/StartupScript.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/services/ShellCommands.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleAtoZIndex.h"

namespace kez {
namespace {

using platform::Robot;

// What a run of the dialog showed.
struct DialogView {
    std::vector<std::string> tree;  // the items in tree order, indented by level
    std::vector<std::string> lines;
    std::string selected;  // the selected tree item's text
};

class AtoZIndexTest : public test::KezOverDataBase {
protected:
    // The command's state as its update gives it.
    bool atoZEnabled()
    {
        struct Probe : CCmdUI {
            bool enabled = false;
            void Enable(BOOL on) override { enabled = on; }
        } probe;
        probe.m_nID = kAtoZCommand;
        probe.DoUpdate(app_.get(), FALSE);
        return probe.enabled;
    }

    static AtoZDlg& dialogOf(HWND dialog)
    {
        auto* shown = dynamic_cast<AtoZDlg*>(CWnd::FromHandle(dialog));
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    static void collect(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& out)
    {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            out.push_back(std::string(static_cast<size_t>(level) * 2, ' ') +
                          tree.GetItemText(item).GetString());
            collect(tree, tree.GetChildItem(item), level + 1, out);
        }
    }
    static DialogView look(HWND window)
    {
        AtoZDlg& dialog = dialogOf(window);
        DialogView view;
        collect(dialog.tree(), dialog.tree().GetRootItem(), 0, view.tree);
        for (int i = 0; i < dialog.list().GetCount(); ++i) {
            CString line;
            dialog.list().GetText(i, line);
            view.lines.push_back(line.GetString());
        }
        if (HTREEITEM chosen = dialog.tree().GetSelectedItem())
            view.selected = dialog.tree().GetItemText(chosen).GetString();
        return view;
    }
    static std::vector<std::string> lastMessages()
    {
        std::vector<std::string> texts;
        for (const auto& entry : platform::MessageBoxes::log())
            texts.push_back(entry.text);
        return texts;
    }

};

TEST_F(AtoZIndexTest, TheCommandIsOfferedInAFeatureWithAnIndex)
{
    EXPECT_FALSE(atoZEnabled());  // Home
    EXPECT_EQ(atoZAvailable(), 0);
    EXPECT_EQ(atoZMapOffset(), 0);
    open(1068, 340);
    ASSERT_NE(feature(), nullptr);
    EXPECT_EQ(atoZAvailable(), 1);
    EXPECT_NE(atoZMapOffset(), 0);
    EXPECT_TRUE(atoZEnabled());
}

TEST_F(AtoZIndexTest, TheTreeFollowsThePathsAndTypingListsTheGroups)
{
    open(1068, 340);
    DialogView atFirst, afterBr, afterSpark, afterPads;
    bool stayedOpen = false;
    Robot::onModal([&](HWND dialog) {
        atFirst = look(dialog);
        Robot::type("br");
        afterBr = look(dialog);
        Robot::screenshot(dialog, dir_.file("atoz-br.png"));
        Robot::key(VK_RETURN);  // Enter in the search field only refills the list
        stayedOpen = IsWindow(dialog);
        for (int i = 0; i < 2; ++i)
            Robot::key(VK_BACK);
        Robot::type("SPARK");
        Robot::chooseListItem(dialog, AtoZDlg::GroupList, 0);
        afterSpark = look(dialog);
        // "Pads, Brake" has no tree item: the entry before it, which shares one, is selected.
        Robot::typeInto(dialog, AtoZDlg::SearchField, "pads");
        Robot::chooseListItem(dialog, AtoZDlg::GroupList, 0);
        afterPads = look(dialog);
        Robot::key(VK_ESCAPE);
    });
    command(kAtoZCommand);
    const std::vector<std::string> tree = {
        "Vehicle",
        "  Vehicle Information",
        "    Service Intervals",
        "  Brakes",
        "    Disc Brake Specifications",  // sort key 1 before 2
        "      Brake Lining Specifications",
        "    Brake Bleeding <--> [Brake Pads]",
        "  Engine",
        "    Compression Test",
        "    Spark Plugs <--> [Engine Specifications]",
    };
    EXPECT_EQ(atFirst.tree, tree);
    EXPECT_TRUE(atFirst.lines.empty());
    EXPECT_EQ(afterBr.lines, std::vector<std::string>{"Brakes"});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(afterSpark.lines, std::vector<std::string>{"Engine"});
    EXPECT_EQ(afterSpark.selected, "Spark Plugs <--> [Engine Specifications]");
    EXPECT_EQ(afterPads.lines, std::vector<std::string>{"Brakes"});
    EXPECT_EQ(afterPads.selected, "Brake Bleeding <--> [Brake Pads]");
    EXPECT_TRUE(dir_.exists("atoz-br.png"));
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
    // The search text is offered again.
    EXPECT_EQ(AtoZFull::instance().searchText, "pads");
}

TEST_F(AtoZIndexTest, ChoosingGoesToTheNodeAndTheSameNodeAgainSaysSo)
{
    open(1068, 340);
    auto chooseLining = [&] {
        Robot::onModal([&](HWND dialog) {
            if (!GetDlgItem(dialog, AtoZDlg::IndexTree))
                return;  // a message box
            Robot::type("brake l");
            Robot::chooseListItem(dialog, AtoZDlg::GroupList, 0);
            Robot::key(VK_RETURN);
        });
        command(kAtoZCommand);
        Robot::pump();
    };
    chooseLining();
    ASSERT_NE(feature(), nullptr);
    // The feature shows the entry's node.
    const AtoZList& list = *AtoZFull::instance().list();
    auto lining =
        std::find_if(list.entries().begin(), list.entries().end(),
                     [](const CComNames& e) { return e.name == "Brake Lining Specifications"; });
    ASSERT_NE(lining, list.entries().end());
    EXPECT_EQ(feature()->currentNode().offset(), list.nodeForEntry(*lining)->offset());
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
    const DbNode shown = feature()->currentNode();

    AtoZFull::release();
    chooseLining();
    EXPECT_TRUE(feature()->currentNode() == shown);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_NE(lastMessages()[0].find("shown now"), std::string::npos);
}

// Each feature's index opens on the feature's root with the places below it, and a group chosen
// from the list takes the feature to the place it names, on the page that place has.
TEST_F(AtoZIndexTest, EachFeatureOpensItsTreeAtItsRootAndGoesToTheChosenPlace)
{
    struct Case {
        UINT feature;
        std::string typed;
        std::string top;     // the tree's one top item: the feature's root
        std::string landed;  // the name of the node the feature shows then
        int pageType;        // the page showing it (0: not looked at)
    };
    const Case cases[] = {
        {340, "compression", "Vehicle", "Testing & Inspection", 0},
        {342, "susp", "Parts & Labor", "Suspension", kEstCompPageType},
        {341, "fluids", "Maintenance Information", "Fluids", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open(1068, c.feature);
        ASSERT_NE(feature(), nullptr);
        DialogView view;
        Robot::onModal([&](HWND dialog) {
            if (!GetDlgItem(dialog, AtoZDlg::IndexTree))
                return;  // a message box
            Robot::type(c.typed);
            Robot::chooseListItem(dialog, AtoZDlg::GroupList, 0);
            view = look(dialog);
            Robot::key(VK_RETURN);
        });
        command(kAtoZCommand);
        Robot::pump();
        EXPECT_EQ(view.tree.empty() ? "" : view.tree.front(), c.top);
        EXPECT_EQ(std::count_if(view.tree.begin(), view.tree.end(),
                                [](const std::string& item) { return item[0] != ' '; }),
                  1);
        EXPECT_FALSE(view.selected.empty());
        EXPECT_EQ(feature()->currentNode().qualifiedName(), c.landed);
        if (c.pageType != 0) {
            std::vector<GuiView*> shown = views();
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](GuiView* v) {
                return v && v->page() && v->page()->type() == c.pageType;
            }));
        }
        EXPECT_TRUE(platform::MessageBoxes::log().empty()) << lastMessages().front();
        AtoZFull::release();
    }
}

// An unattended run's script answers the index as a user does: the tree's item clicked, then
// "Go To"; the estimate feature then shows the component page of the place chosen.
TEST_F(AtoZIndexTest, AStartupScriptChoosesInTheDialogItOpens)
{
    open(1068, 342);
    StartupScript script;
    script.steps = {{kAtoZCommand, {}}, {0, "Suspension"}, {0, "Go To"}};
    shellServices().showStartupTip = nullptr;
    installStartupScript(script);
    shellServices().showStartupTip();
    Robot::pump();
    EXPECT_FALSE(startupScriptFailed());
    EXPECT_EQ(feature()->currentNode().qualifiedName(), "Suspension");
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
}

// A repair tree 25 levels deep, each level named by the index, and a name whose parent the index
// does not name: the tree leaves that one out (the list still shows its group), and the jump to
// the deepest name takes the feature there with the whole way from the root.
TEST_F(AtoZIndexTest, DeepPathsAreFollowedWholeAndNamesWithoutAParentStayOutOfTheTree)
{
    using namespace sample;
    constexpr int kLevels = 24;
    AdbWriter w("2.3");
    std::vector<BlockRef> chain(kLevels + 1);
    BlockRef below = addArticle(w, std::string("A.\n"));
    for (int level = kLevels; level >= 1; --level) {
        chain[static_cast<size_t>(level)] =
            addToc(w, "Level " + std::to_string(level), w.childListForAll({below}));
        below = chain[static_cast<size_t>(level)];
    }
    BlockRef loose = addToc(w, "Loose", w.childListForAll({addArticle(w, std::string("B.\n"))}));
    BlockRef hidden = addToc(w, "Hidden", w.childListForAll({loose}));
    BlockRef root = addToc(w, "Repair", w.childListForAll({chain[1], hidden}));
    chain[0] = root;
    AtoZIndex index;
    std::vector<AtoZIndexName> levels;
    for (int level = 1; level <= kLevels; ++level)
        levels.push_back({"Level " + std::to_string(level),
                          std::vector<BlockRef>(chain.begin(), chain.begin() + level + 1)});
    index.namesBlocks = {{{"Vehicle", {root}}}, levels, {{"Loose", {root, hidden, loose}}}};
    index.cars = {{1068, {0, 1, 2}}};
    AdbHeader header;
    header.itTable = w.itTable({{3, 0, 0, "Description & Operation"}});
    header.roots = {{0, root, 0, addAtoZIndex(w, index)}};
    w.setHeader(header);
    useDataBase(w.bytes());

    open(1068, 340);
    ASSERT_NE(feature(), nullptr);
    DialogView atFirst, afterLoose;
    Robot::onModal([&](HWND dialog) {
        if (!GetDlgItem(dialog, AtoZDlg::IndexTree))
            return;
        atFirst = look(dialog);
        Robot::type("loose");
        afterLoose = look(dialog);
        Robot::typeInto(dialog, AtoZDlg::SearchField, "level 24");
        Robot::chooseListItem(dialog, AtoZDlg::GroupList, 0);
        Robot::key(VK_RETURN);
    });
    command(kAtoZCommand);
    Robot::pump();
    EXPECT_EQ(atFirst.tree.size(), static_cast<size_t>(kLevels + 1));
    EXPECT_EQ(std::count(atFirst.tree.begin(), atFirst.tree.end(), "Loose"), 0);
    EXPECT_EQ(afterLoose.lines, std::vector<std::string>{"Loose"});
    const DbNode shown = feature()->currentNode();
    EXPECT_EQ(shown.qualifiedName(), "Level 24");
    // The feature goes on to the level's one article; its way holds every level and the root.
    int nodes = 0;
    for (DbNode up = shown; !up.empty(); up = up.parent())
        ++nodes;
    EXPECT_EQ(shown.type(), ArticleBlock);
    EXPECT_EQ(nodes, kLevels + 2);
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
}

TEST_F(AtoZIndexTest, ConfirmingWithNothingChosenKeepsTheDialogOpen)
{
    open(1068, 340);
    bool openAfterTreeFocus = false, openAfterExpanderDoubleClick = false;
    std::string picked;
    Robot::onModal([&](HWND dialog) {
        if (!GetDlgItem(dialog, AtoZDlg::IndexTree))
            return;  // message 40120, answered
        CTreeCtrl& tree = dialogOf(dialog).tree();
        tree.SetFocus();  // the tree focused with no item selected
        Robot::key(VK_RETURN);
        openAfterTreeFocus = IsWindow(dialog);
        // A double click on the expander of "Vehicle" opens the branch and goes nowhere.
        RECT label{};
        tree.GetItemRect(tree.GetRootItem(), &label, TRUE);
        int indent = static_cast<int>(tree.SendMessage(TVM_GETINDENT));
        POINT button{label.left - indent / 2, (label.top + label.bottom) / 2};
        Robot::clickAt(tree.m_hWnd, button);
        Robot::clickAt(tree.m_hWnd, button);
        openAfterExpanderDoubleClick = IsWindow(dialog);
        // A click on an item and a double click on it go there.
        Robot::pickTreeItem(dialog, AtoZDlg::IndexTree, "Vehicle/Engine");
        Robot::stepClock(GetDoubleClickTime());
        picked = look(dialog).selected;
        Robot::doubleClick(tree.m_hWnd);
    });
    platform::MessageBoxes::clearLog();
    command(kAtoZCommand);
    EXPECT_TRUE(openAfterTreeFocus);
    EXPECT_TRUE(openAfterExpanderDoubleClick);
    ASSERT_GE(platform::MessageBoxes::log().size(), 1u);
    EXPECT_NE(lastMessages()[0].find("Choose an entry"), std::string::npos);
    EXPECT_EQ(picked, "Engine");
}

TEST_F(AtoZIndexTest, AVehicleTheIndexDoesNotListIsToldEachTime)
{
    open(1001, 340);
    ASSERT_NE(feature(), nullptr);
    int dialogs = 0;
    Robot::onModal([&](HWND dialog) {
        if (GetDlgItem(dialog, AtoZDlg::IndexTree)) {
            ++dialogs;
            Robot::key(VK_ESCAPE);
        }
    });
    command(kAtoZCommand);
    command(kAtoZCommand);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 2u);
    for (const std::string& text : lastMessages())
        EXPECT_NE(text.find("no entries for this vehicle"), std::string::npos);
}

// Names for maintenance only are not listed in other features.
TEST_F(AtoZIndexTest, MaintenanceNamesAreNotListedElsewhere)
{
    struct Case {
        UINT feature;
        std::string typed;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {340, "t", {}},  // "Tune-Up" is for maintenance
        {340, "e", {"Engine"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open(1068, c.feature);
        DialogView view;
        Robot::onModal([&](HWND dialog) {
            Robot::type(c.typed);
            view = look(dialog);
            Robot::key(VK_ESCAPE);
        });
        command(kAtoZCommand);
        EXPECT_EQ(view.lines, c.lines);
    }
}

}  // namespace
}  // namespace kez
