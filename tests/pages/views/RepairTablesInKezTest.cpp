// The specification tables and the maintenance intervals in a running Kez over the sample data
// base, reached and used with the robot as a user does: vehicle 1068's engine specifications
// (the camera button pressed, Auto-Convert to ft. lbs., printed), and the maintenance schedule's
// intervals (the sub-component link, the information-type button and the contents row clicked,
// Select All, one row unchecked, the checked rows printed).

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "html/print/PrinterManager.h"
#include "pages/SpecificationLayout.h"
#include "pages/UnitConversion.h"
#include "pages/views/CompPage.h"
#include "pages/views/ComponentControl.h"
#include "pages/views/ServiceIntervalPage.h"
#include "pages/views/ServiceIntervalWnd.h"
#include "pages/views/SpecificationPage.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Print.h"
#include "platform/gui/Robot.h"
#include "shell/features/GuiView.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/owncontrols/TocText.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tools/sample/SampleDataBase.h"

namespace kez {
namespace {

using platform::Robot;

class RepairTablesInKezTest : public test::KezOverDataBase {
protected:
    void SetUp() override
    {
        platform::PrinterInfo pdf;
        pdf.name = "Repair Tables PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        test::KezOverDataBase::SetUp();
        registerSpecificationLayout();
    }

    void TearDown() override
    {
        Robot::onModal({});
        platform::Menus::clearScript();
        currentEstimate().discard();
        test::KezOverDataBase::TearDown();
        platform::Printers::remove("Repair Tables PDF");
    }

    // The page of a type in the current view or one of the panes, or none.
    template <class P>
    P* shown()
    {
        std::vector<GuiView*> views{app_->currentView()};
        for (int pane = 0; pane < 4; ++pane)
            views.push_back(app_->paneView(false, pane, false, false, false));
        for (GuiView* view : views)
            if (auto* page = view ? dynamic_cast<P*>(view->page()) : nullptr)
                return page;
        return nullptr;
    }

    // A control of a type whose text is `text` in the current view or one of the panes.
    template <class C>
    C* controlNamed(const std::string& text)
    {
        std::vector<GuiView*> views{app_->currentView()};
        for (int pane = 0; pane < 4; ++pane)
            views.push_back(app_->paneView(false, pane, false, false, false));
        for (GuiView* view : views) {
            if (!view)
                continue;
            for (const auto& control : view->controls())
                if (auto* found = dynamic_cast<C*>(control.get()); found && found->text() == text)
                    return found;
        }
        return nullptr;
    }

    // The text of the one document printed, as pdftotext reads it; the spool emptied.
    std::string printedText()
    {
        while (app_->printer() && app_->printer()->processQueue() == 1) {
        }
        std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
        if (documents.size() != 1)
            return "documents: " + std::to_string(documents.size());
        const std::string path = dir_.file("spool") + "/" + documents[0];
        std::string text = test::run("pdftotext -layout " + test::shellQuoted(path) + " -");
        std::filesystem::remove(path);
        return text;
    }

    // Prints the page with the print choice of the button.
    void printWithChoice(DbPage& page, int choice)
    {
        Robot::onModal([choice](HWND box) {
            Robot::click(box, choice);
            Robot::click(box, IDOK);
        });
        ASSERT_NE(app_->printer(), nullptr);
        page.print(app_->printer(), "1995 Jeep Cherokee");
        Robot::onModal({});
    }
};

TEST_F(RepairTablesInKezTest, TheEngineSpecificationsShowTheGaugeConvertAndPrint)
{
    open(1068, 340);
    // Engine, its Specifications, the first table.
    DbNode table = feature()->currentNode();
    for (const char* name : {"Engine", "Specifications", "L6 Engine"}) {
        table = table.firstChild();
        while (!table.empty() && table.name(true).rfind(name, 0) != 0)
            table = table.sibling(0);
        ASSERT_FALSE(table.empty()) << name;
    }
    feature()->goTo(table);
    Robot::pump();
    SpecificationPage* page = shown<SpecificationPage>();
    ASSERT_NE(page, nullptr);
    SpecificationWnd* window = page->specificationWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->tables().size(), 2u);  // the engine's and the cooling system's

    // The first camera button is the compression gauge's.
    window->UpdateWindow();
    const ArticleWnd::FigureButton* gauge = window->figureButton(ArticleWnd::kFirstFigureId);
    ASSERT_NE(gauge, nullptr);
    ASSERT_NE(gauge->button, nullptr);
    EXPECT_EQ(page->currentImageId(), 0);
    Robot::click(gauge->button->m_hWnd);
    Robot::pump();
    EXPECT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId);

    // Auto-Convert: the menu under the button, ft. lbs. chosen from it.
    std::vector<SpecConvertGroup> groups = specConvertGroups(window->tables());
    UINT footPounds = SpecificationWnd::kFirstConvertId;
    while (specConvertUnit(groups, footPounds) != 0 &&
           specConvertUnit(groups, footPounds) != sample::FootPounds)
        ++footPounds;
    ASSERT_EQ(specConvertUnit(groups, footPounds), sample::FootPounds);
    ASSERT_NE(window->convertButton(), nullptr);
    platform::Menus::script({footPounds});
    Robot::click(window->convertButton()->m_hWnd);
    Robot::pump();
    EXPECT_EQ(appliedSpecConversions(), (std::vector<std::int32_t>{sample::FootPounds}));
    EXPECT_NE(window->itemLines().find("ft. lbs."), std::string::npos);
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "engine-specifications"));

    // The page printed: the values in the unit chosen.
    printWithChoice(*page, PrintAllDlg::kFirstChoice);
    std::string text = printedText();
    EXPECT_NE(text.find("L6 Engine Mechanical"), std::string::npos) << text;
    EXPECT_NE(text.find("ft. lbs."), std::string::npos) << text;
}

TEST_F(RepairTablesInKezTest, TheScheduleIntervalsAreSelectedAndTheCheckedRowsPrinted)
{
    open(1068, 341);
    CompPage* maintenance = shown<CompPage>();
    ASSERT_NE(maintenance, nullptr);
    ComponentControl* list = maintenance->componentList();
    ASSERT_NE(list, nullptr);

    // The sub-component's link, clicked where it is drawn.
    list->Invalidate();
    list->UpdateWindow();
    const KbJumpLink* schedule = nullptr;
    for (int n = 1; n <= list->jumpStore()->count() && !schedule; ++n) {
        auto* link = static_cast<const KbJumpLink*>(list->jumpStore()->linkAt(n));
        if (link->text == "Maintenance Schedule")
            schedule = link;
    }
    ASSERT_NE(schedule, nullptr);
    Robot::clickAt(list->m_hWnd, POINT{schedule->rect.left + 2,
                                       (schedule->rect.top + schedule->rect.bottom) / 2});
    Robot::pump();
    EXPECT_EQ(feature()->currentNode().qualifiedName(), "Maintenance Schedule");

    // Its information-type button, then the contents row of the schedule.
    CompPage* component = shown<CompPage>();
    ASSERT_NE(component, nullptr);
    ITButton* intervals = nullptr;
    for (int row = 0; row < static_cast<int>(component->table().size()) && !intervals; ++row)
        if (ITButton* button = component->button(row);
            button && button->caption() == "Maintenance Service Intervals")
            intervals = button;
    ASSERT_NE(intervals, nullptr);
    Robot::click(intervals->m_hWnd);
    Robot::pump();
    TocText* contents = controlNamed<TocText>("Scheduled Maintenance Intervals");
    ASSERT_NE(contents, nullptr);
    Robot::click(contents->m_hWnd);
    Robot::pump();
    ServiceIntervalPage* page = shown<ServiceIntervalPage>();
    ASSERT_NE(page, nullptr);
    ServiceIntervalWnd* window = page->window();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(window->rows().size(), 5u);

    // Select All: every row's line in the current estimate, read back from it.
    ASSERT_NE(window->selectAllButton(), nullptr);
    Robot::click(window->selectAllButton()->m_hWnd);
    Robot::pump();
    Estimate& estimate = *currentEstimate().estimate(true);
    std::vector<std::string> lines;
    estimate.root().forEachLine([&](EstimateNode& line) { lines.push_back(line.description()); });
    for (const char* expected : {"(S) Service & Repair: Brake Linings", "Replace: Brakes"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    for (const auto& row : window->rows())
        EXPECT_NE(estimate.findNode(row->node.id(), EstimateNode::ByLookupKey), nullptr)
            << row->node.myCompName();

    // The brake linings unchecked with a click on their box: their line goes.
    const SiCtrlInfo* linings = nullptr;
    for (const auto& row : window->rows())
        if (row->node.myCompName() == "Brake Linings")
            linings = row.get();
    ASSERT_NE(linings, nullptr);
    ASSERT_NE(linings->figure, nullptr);
    ASSERT_NE(linings->figure->checkBox(), nullptr);
    Robot::click(linings->figure->checkBox()->m_hWnd);
    Robot::pump();
    EXPECT_EQ(estimate.findNode(linings->node.id(), EstimateNode::ByLookupKey), nullptr);
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "schedule-selected"));

    // The checked rows printed.
    printWithChoice(*page, PrintAllDlg::kFirstChoice + 1);
    std::string text = printedText();
    EXPECT_NE(text.find("(Customized)"), std::string::npos) << text;
    EXPECT_NE(text.find("Spark Plugs"), std::string::npos) << text;
    EXPECT_EQ(text.find("Brake Linings"), std::string::npos) << text;
}

}  // namespace
}  // namespace kez
