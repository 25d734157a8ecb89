// The maintenance service-interval page in a running Kez over the sample data base: the listing
// text on the screen and on paper, the estimate lines its check boxes and buttons add and
// remove (a read-only estimate among them), "NoEWS", the check boxes after many relayouts and
// the title of a page reached without a component.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "html/print/PrinterManager.h"
#include "pages/views/ServiceIntervalPage.h"
#include "pages/views/ServiceIntervalWnd.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/AButton.h"
#include "settings/ProfileFunctions.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/PrinterTestSupport.h"
#include "shell/features/PrintAllDlg.h"

namespace kez {
namespace {

using platform::Robot;

std::string csi(int value, char final) { return "\x9b" + std::to_string(value) + final; }

class ServiceIntervalPageTest : public test::KezOverDataBase {
protected:
    void TearDown() override
    {
        currentEstimate().discard();
        test::KezOverDataBase::TearDown();
    }

    // The node down a path of name beginnings from the maintenance root.
    DbNode find(const std::vector<std::string>& path)
    {
        DbNode node = app_->mainRootNode(2);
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
    ServiceIntervalPage* shownPage() { return page_; }
    // Car 1068, the intervals of the maintenance schedule shown.
    ServiceIntervalWnd* showIntervals()
    {
        open(1068, 340);
        DbNode schedule =
            find({"Maintenance", "Maintenance Schedule", "Maintenance Service", "Scheduled"});
        if (schedule.empty())
            return nullptr;
        page_ = new ServiceIntervalPage(app_->panes().currentView(), feature(), nullptr);
        page_->setNode(schedule);
        Robot::pump();
        ServiceIntervalPage* page = shownPage();
        return page ? page->window() : nullptr;
    }
    ServiceIntervalPage* page_ = nullptr;
    Estimate& estimate() { return *currentEstimate().estimate(true); }
    bool inEstimate(const SiCtrlInfo& row)
    {
        return estimate().findNode(row.node.id(), EstimateNode::ByLookupKey) != nullptr;
    }
    // A click on the row's check box.
    void click(ServiceIntervalWnd& window, const SiCtrlInfo& row, bool check)
    {
        ASSERT_NE(row.figure, nullptr);
        ASSERT_NE(row.figure->checkBox(), nullptr);
        row.figure->checkBox()->SendMessage(BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED);
        window.SendMessage(WM_COMMAND, MAKEWPARAM(row.checkBoxId, BN_CLICKED), 0);
    }
    static const SiCtrlInfo* rowNamed(ServiceIntervalWnd& window, const std::string& name)
    {
        for (const auto& row : window.rows())
            if (row->node.myCompName() == name)
                return row.get();
        return nullptr;
    }
};

TEST_F(ServiceIntervalPageTest, TheListingSortsGroupsAndMarksTheRows)
{
    ServiceIntervalWnd* window = showIntervals();
    ASSERT_NE(window, nullptr);
    ServiceIntervalPage* page = shownPage();
    EXPECT_EQ(page->type(), kServiceIntervalPageType);
    EXPECT_EQ(page->helpId(), 2018);
    // Reached from the descriptions feature, which knows no component of the schedule.
    EXPECT_EQ(page->title(page->node()),
              "Maintenance Service Intervals  Scheduled Maintenance Intervals");

    // Sorted by information type, then component; equal keys keep their order.
    std::vector<std::string> order;
    for (const auto& row : window->rows())
        order.push_back(row->node.myCompName() + " " + std::to_string(row->node.myMileage()));
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], "Brakes 30000");  // "Replace" before "Service & Repair"
    EXPECT_EQ(order[1], "Brake Linings 15000");
    EXPECT_EQ(order[2], "Engine Oil & Filter 3000");
    EXPECT_EQ(order[3], "Engine Oil & Filter 7500");
    EXPECT_EQ(order[4], "Spark Plugs 30000");

    const std::string& text = window->text();
    const std::string heading = csi(1, 'm') + csi(5, 'G') + csi(45, 'R') + csi(0, 'w');
    size_t replace = text.find(heading + "Replace");
    size_t service = text.find(heading + "Service & Repair");
    ASSERT_NE(replace, std::string::npos);
    ASSERT_NE(service, std::string::npos);
    EXPECT_LT(replace, service);
    EXPECT_EQ(text.find(heading + "Service & Repair", service + 1), std::string::npos);
    // "v" shows as "(S)", "E" as itself; a blank writes no code.
    const std::string codeCell = csi(6, 'G') + csi(16, 'R') + csi(0, 'w');
    EXPECT_NE(text.find(codeCell + "(S)" + csi(10, 'G')), std::string::npos);
    EXPECT_NE(text.find(codeCell + "(E)" + csi(10, 'G')), std::string::npos);
    EXPECT_EQ(text.find(codeCell + "( )"), std::string::npos);
    EXPECT_NE(text.find("Engine Oil & Filter  (Severe service)"), std::string::npos);
    // Each row's figure is its index.
    for (size_t i = 0; i < window->rows().size(); ++i)
        EXPECT_NE(text.find(csi(3, 'G') + csi(8, 'R') + csi(static_cast<int>(i), '@')),
                  std::string::npos);
    EXPECT_EQ(text.find("(Customized)"), std::string::npos);
    EXPECT_NE(text.find("(B) = Both Service and Emission Warranty Requirement"),
              std::string::npos);
    // Notes in italics from column 15.
    EXPECT_NE(text.find(csi(3, 'm') + csi(15, 'G') + csi(100, 'R') + csi(0, 'w') + "SAE 5W-30"),
              std::string::npos);

    // A narrow window keeps the name's right limit at column 68.
    window->parentResized(60, 400);
    EXPECT_NE(window->text().find(csi(68, 'R') + csi(0, 'w') + "Brake Linings" + csi(68, 'y')),
              std::string::npos);
}

TEST_F(ServiceIntervalPageTest, ChecksAndButtonsChangeTheEstimate)
{
    ServiceIntervalWnd* window = showIntervals();
    ASSERT_NE(window, nullptr);
    const SiCtrlInfo* linings = rowNamed(*window, "Brake Linings");
    ASSERT_NE(linings, nullptr);

    // A check adds the prepared line with its note; again adds nothing; unchecking removes it.
    click(*window, *linings, true);
    EstimateNode* line = estimate().findNode(linings->node.id(), EstimateNode::ByLookupKey);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->description(), "(S) Service & Repair: Brake Linings");
    ASSERT_EQ(line->childCount(), 1);
    EXPECT_EQ(line->child(0)->description(), "Inspect the pads, rotors and brake hoses.");
    click(*window, *linings, true);
    int found = 0;
    estimate().root().forEachLine([&](EstimateNode& l) {
        found += l.lookupKey() == linings->node.id() ? 1 : 0;
    });
    EXPECT_EQ(found, 1);
    click(*window, *linings, false);
    EXPECT_FALSE(inEstimate(*linings));

    // Select All puts every row in; the "Replace" row brings all its component's parts.
    app_->mainFrame()->SendMessage(WM_COMMAND, ServiceIntervalWnd::kSelectAllCommand);
    Robot::pump();
    for (const auto& row : window->rows()) {
        EXPECT_TRUE(inEstimate(*row)) << row->node.myCompName();
        EXPECT_EQ(row->checked, 1);
    }
    const SiCtrlInfo* brakes = rowNamed(*window, "Brakes");
    ASSERT_NE(brakes, nullptr);
    EstimateNode* replace = estimate().findNode(brakes->node.id(), EstimateNode::ByLookupKey);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->description(), "Replace: Brakes");
    std::vector<std::string> parts;
    for (int i = 0; i < replace->childCount(); ++i)
        parts.push_back(replace->child(i)->dbDescription() + "|" +
                        replace->child(i)->description());
    // The parts sit beside others in their section: their own descriptions name them.
    EXPECT_EQ(parts, (std::vector<std::string>{"|Pad kit, front disc", "|Rotor, front",
                                               "|Replace the front brake pads and rotors."}));
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "intervals"));

    // The print of the checked rows when some are checked.
    click(*window, *linings, false);
    platform::PrinterInfo pdf;
    pdf.name = "Interval Test PDF";
    pdf.spoolFolder = dir_.file("spool");
    ASSERT_TRUE(platform::Printers::define(pdf));
    ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
    PrinterManager printer;
    printer.ensurePrinter();
    std::string checked = window->printText(printer, false);
    EXPECT_NE(checked.find("(Customized)"), std::string::npos);
    EXPECT_EQ(checked.find("Brake Linings"), std::string::npos);
    EXPECT_NE(checked.find("Spark Plugs"), std::string::npos);
    EXPECT_NE(checked.find(csi(4, 'm')), std::string::npos);
    EXPECT_NE(checked.find("____"), std::string::npos);
    std::string all = window->printText(printer, true);
    EXPECT_NE(all.find("Brake Linings"), std::string::npos);
    EXPECT_EQ(all.find("(Customized)"), std::string::npos);

    // The page prints the checked rows chosen in the print choices.
    Robot::onModal([](HWND box) {
        Robot::click(box, PrintAllDlg::kFirstChoice + 1);
        Robot::click(box, IDOK);
    });
    shownPage()->print(&printer, "1995 Jeep Cherokee");
    while (printer.processQueue() == 1) {
    }
    std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
    ASSERT_EQ(documents.size(), 1u);
    std::string printed = test::run("pdftotext -layout " +
                                    test::shellQuoted(dir_.file("spool") + "/" + documents[0]) +
                                    " -");
    EXPECT_NE(printed.find("(Customized)"), std::string::npos);
    EXPECT_NE(printed.find("Spark Plugs"), std::string::npos);
    EXPECT_EQ(printed.find("Brake Linings"), std::string::npos);
    platform::Printers::remove(pdf.name);

    app_->mainFrame()->SendMessage(WM_COMMAND, ServiceIntervalWnd::kClearAllCommand);
    Robot::pump();
    for (const auto& row : window->rows()) {
        EXPECT_FALSE(inEstimate(*row)) << row->node.myCompName();
        EXPECT_EQ(row->checked, 0);
    }
}

TEST_F(ServiceIntervalPageTest, AReadOnlyEstimateIsNeverChanged)
{
    ServiceIntervalWnd* window = showIntervals();
    ASSERT_NE(window, nullptr);
    const SiCtrlInfo* plugs = rowNamed(*window, "Spark Plugs");
    const SiCtrlInfo* linings = rowNamed(*window, "Brake Linings");
    ASSERT_NE(plugs, nullptr);
    ASSERT_NE(linings, nullptr);
    click(*window, *plugs, true);
    ASSERT_TRUE(inEstimate(*plugs));
    Estimate* readOnly = &estimate();
    readOnly->info().setReadOnly(true);

    // Unchecking and Clear All take nothing out.
    click(*window, *plugs, false);
    EXPECT_TRUE(inEstimate(*plugs));
    app_->mainFrame()->SendMessage(WM_COMMAND, ServiceIntervalWnd::kClearAllCommand);
    EXPECT_TRUE(inEstimate(*plugs));

    // OK: nothing added, the box unchecked again.
    platform::MessageBoxes::clearLog();
    platform::MessageBoxes::script({IDOK});
    click(*window, *linings, true);
    EXPECT_FALSE(inEstimate(*linings));
    EXPECT_EQ(linings->checked, 0);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);

    // Cancel, then the save question cancelled: the read-only estimate stays and gets nothing.
    platform::MessageBoxes::script({IDCANCEL, IDCANCEL});
    click(*window, *linings, true);
    EXPECT_EQ(currentEstimate().estimate(false), readOnly);
    EXPECT_FALSE(inEstimate(*linings));
    EXPECT_EQ(linings->checked, 0);

    // Cancel, then the estimate given up: the row goes into the new one.
    platform::MessageBoxes::script({IDCANCEL, IDNO});
    click(*window, *linings, true);
    EXPECT_FALSE(estimate().info().isReadOnly());
    EXPECT_TRUE(inEstimate(*linings));
    EXPECT_EQ(linings->checked, 1);
    platform::MessageBoxes::clearScript();
}

TEST_F(ServiceIntervalPageTest, CheckBoxesKeepWorkingAfterManyLayouts)
{
    ServiceIntervalWnd* window = showIntervals();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 300; ++i)
        window->parentResized(500 + (i % 2) * 40, 400);
    for (const auto& row : window->rows()) {
        EXPECT_GE(row->checkBoxId, ServiceIntervalWnd::kFirstCheckBoxId);
        EXPECT_LE(row->checkBoxId, ServiceIntervalWnd::kFirstCheckBoxId + 20);
    }
    const SiCtrlInfo* plugs = rowNamed(*window, "Spark Plugs");
    ASSERT_NE(plugs, nullptr);
    click(*window, *plugs, true);
    EXPECT_TRUE(inEstimate(*plugs));
}

// A listing the engine refuses when it lays it out again (its title holds a code the engine
// passes over until strict checking is turned on) keeps what it showed: its text, its layout and
// its working check boxes, after a resize and after a font change alike; each failure is
// reported once, and the next layout that succeeds replaces it.
TEST_F(ServiceIntervalPageTest, RelayoutThrowsAndTheListingShownStays)
{
    ServiceIntervalWnd* shown = showIntervals();
    ASSERT_NE(shown, nullptr);
    std::vector<DbNode> nodes;
    for (const auto& row : shown->rows())
        nodes.push_back(row->node);
    GuiView* view = app_->panes().currentView();
    view->deleteAllControls();
    auto* window = new ServiceIntervalWnd(nodes, "Scheduled Maintenance " + csi(99, 'm'));
    view->addControl(window);
    window->parentResized(900, 400);
    Robot::pump();
    const std::string text = window->text();
    const std::string dump = window->dumpText();
    ASSERT_NE(dump.find("\r\nText\t"), std::string::npos);

    writeProfileString("Options", "IN_HOUSE", "1");
    const std::vector<std::function<void()>> relayouts = {
        [&] { window->parentResized(1300, 400); },
        [&] { window->reapplyFont(); },
    };
    for (size_t i = 0; i < relayouts.size(); ++i) {
        platform::MessageBoxes::clearLog();
        relayouts[i]();
        Robot::pump();
        EXPECT_EQ(platform::MessageBoxes::log().size(), 1u) << "relayout " << i;
        EXPECT_EQ(window->text(), text) << "relayout " << i;
        EXPECT_EQ(window->dumpText(), dump) << "relayout " << i;
    }
    const SiCtrlInfo* plugs = rowNamed(*window, "Spark Plugs");
    ASSERT_NE(plugs, nullptr);
    click(*window, *plugs, true);
    EXPECT_TRUE(inEstimate(*plugs));

    writeProfileString("Options", "IN_HOUSE", "");
    window->parentResized(1500, 400);
    EXPECT_NE(window->text(), text);
    plugs = rowNamed(*window, "Spark Plugs");
    ASSERT_NE(plugs, nullptr);
    ASSERT_NE(plugs->figure, nullptr);
    EXPECT_EQ(plugs->figure->checkBox()->SendMessage(BM_GETCHECK), BST_CHECKED);
}

TEST_F(ServiceIntervalPageTest, WithoutEstimatingThereAreNoBoxesAndNoButtons)
{
    writeProfileInt("Options", "NoEWS", 1);
    ServiceIntervalWnd* window = showIntervals();
    ASSERT_NE(window, nullptr);
    for (const auto& row : window->rows()) {
        ASSERT_NE(row->figure, nullptr);
        EXPECT_EQ(row->figure->checkBox(), nullptr);
        EXPECT_EQ(row->figure->width, SiCtrl::kSize);
    }
    ASSERT_NE(window->selectAllButton(), nullptr);
    EXPECT_FALSE(window->selectAllButton()->IsWindowVisible());
    EXPECT_FALSE(window->clearAllButton()->IsWindowVisible());
    window->selectAll();
    for (const auto& row : window->rows())
        EXPECT_FALSE(inEstimate(*row));
}

TEST_F(ServiceIntervalPageTest, TheDumpListsTheFieldsTheTextAndTheItems)
{
    ServiceIntervalWnd* window = showIntervals();
    ASSERT_NE(window, nullptr);
    std::string dump = shownPage()->dumpNodes() + window->dumpText();
    EXPECT_EQ(dump.rfind("KEZDB: Maintenance Service Interval\r\n\r\n", 0), 0u);
    EXPECT_NE(dump.find("CompName(Brake Linings) Qualifier() \r\n"), std::string::npos);
    EXPECT_NE(dump.find("Mileage(15000) ItId(10) "), std::string::npos);
    EXPECT_NE(dump.find("Severe(N) Warranty(v) "), std::string::npos);
    EXPECT_NE(dump.find("\r\nISO Text String:"), std::string::npos);
    EXPECT_NE(dump.find("Text\tBrake Linings\r\n"), std::string::npos);
    // Any other item, the rows' check-box figures among them, is "Unknown".
    size_t unknown = 0;
    for (size_t at = dump.find("\r\nUnknown\r\n"); at != std::string::npos;
         at = dump.find("\r\nUnknown\r\n", at + 1))
        ++unknown;
    EXPECT_EQ(unknown, window->rows().size());

    // A node without children shows only the title.
    DbNode precautions = find({"Maintenance", "Maintenance Schedule", "Precautions"}).firstChild();
    ASSERT_FALSE(precautions.empty());
    shownPage()->setNode(precautions);
    EXPECT_EQ(shownPage()->window(), nullptr);
    EXPECT_TRUE(shownPage()->dumpNodes().find("CompName") == std::string::npos);
}

TEST_F(ServiceIntervalPageTest, APageWithoutAComponentStartsAtTheParent)
{
    open(1068, 340);
    DbNode schedule =
        find({"Maintenance", "Maintenance Schedule", "Maintenance Service", "Scheduled"});
    ASSERT_FALSE(schedule.empty());
    ServiceIntervalPage page(nullptr, nullptr, nullptr);
    EXPECT_EQ(page.title(schedule),
              "Maintenance Service Intervals  Scheduled Maintenance Intervals");
}

}  // namespace
}  // namespace kez
