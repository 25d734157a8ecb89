// The specification tables and the maintenance intervals in a running Kez over the sample data
// base, reached by clicking what shows a text (as an unattended run's --click does) and used
// with the robot as a user does: vehicle 1068's engine specifications (the camera button
// pressed, Auto-Convert to ft. lbs., printed with the figures), and the maintenance schedule's intervals (the
// sub-component link, the information type and the contents row clicked, Select All, one row
// unchecked, the checked rows printed).

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/ImageDecoders.h"
#include "pages/SpecificationLayout.h"
#include "pages/UnitConversion.h"
#include "pages/views/ServiceIntervalPage.h"
#include "pages/views/ServiceIntervalWnd.h"
#include "pages/views/SpecificationPage.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Print.h"
#include "platform/gui/Robot.h"
#include "shell/app/StartupScript.h"
#include "shell/features/GuiView.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/owncontrols/AButton.h"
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
        usePdfPrinter("Repair Tables PDF");
        test::KezOverDataBase::SetUp();
        registerSpecificationLayout();
        registerImageDecoders();
    }

    void TearDown() override
    {
        Robot::onModal({});
        platform::Menus::clearScript();
        currentEstimate().discard();
        test::KezOverDataBase::TearDown();
        platform::Printers::remove("Repair Tables PDF");
    }

    // The page of a type in the current view or, when there are panes, in one of them; none
    // otherwise (asking for a pane where there is none would make the panes).
    template <class P>
    P* shown()
    {
        std::vector<GuiView*> views{app_->panes().currentView()};
        for (int pane = 0; app_->panes().splitter() && pane < 4; ++pane)
            views.push_back(app_->panes().paneView(pane));
        for (GuiView* view : views)
            if (auto* page = view ? dynamic_cast<P*>(view->page()) : nullptr)
                return page;
        return nullptr;
    }

    // Clicks what shows the text in the main window and lets the page it opens settle.
    bool click(const std::string& text)
    {
        bool clicked = clickText(*app_->mainWindow(), text);
        Robot::pump();
        return clicked;
    }

    // What a printout holds: its text as pdftotext reads it, and the sizes of its pictures
    // (the tables' rules, images one pixel wide or high, left out).
    struct Printout {
        std::string text;
        std::vector<SIZE> pictures;  // in the order printed
    };

    // The page printed with the print choice of the button; the spool emptied.
    Printout printed(DbPage& page, int choice)
    {
        Robot::onModal([choice](HWND box) {
            Robot::click(box, choice);
            Robot::click(box, IDOK);
        });
        PrinterManager printer;
        printer.ensurePrinter();
        page.print(&printer, "1995 Jeep Cherokee");
        Robot::onModal({});
        while (printer.processQueue() == 1) {
        }
        std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
        if (documents.size() != 1)
            return {"documents: " + std::to_string(documents.size()), {}};
        const std::string path = dir_.file("spool") + "/" + documents[0];
        Printout printout;
        printout.text = test::run("pdftotext -layout " + test::shellQuoted(path) + " -");
        // The columns of "pdfimages -list": page, num, type, width, height...
        std::istringstream lines(test::run("pdfimages -list " + test::shellQuoted(path)));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string pageNo, num, type;
            SIZE size{};
            if (fields >> pageNo >> num >> type >> size.cx >> size.cy && type == "image" &&
                size.cx > 1 && size.cy > 1)
                printout.pictures.push_back(size);
        }
        std::filesystem::remove(path);
        return printout;
    }
};

TEST_F(RepairTablesInKezTest, TheEngineSpecificationsShowTheGaugeConvertAndPrint)
{
    open(1068, 340);
    // The first "Specifications" row of the contents, the engine's; a text nothing shows
    // clicks nothing.
    EXPECT_FALSE(click("Specifications of another car"));
    ASSERT_TRUE(click("Specifications"));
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
    ASSERT_TRUE(click("Auto-Convert"));
    EXPECT_EQ(appliedSpecConversions(), (std::vector<std::int32_t>{sample::FootPounds}));
    EXPECT_NE(window->itemLines().find("ft. lbs."), std::string::npos);
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "engine-specifications"));

    // The page printed with its figures: both tables with the values in the unit chosen, the
    // gauge under the engine's table and the hose clamps under the cooling system's, captioned.
    platform::MessageBoxes::clearLog();
    Printout printout = printed(*page, PrintAllDlg::kFirstChoice);
    const std::string& text = printout.text;
    EXPECT_TRUE(platform::MessageBoxes::log().empty()) << platform::MessageBoxes::log().front().text;
    for (const char* expected : {"L6 Engine Mechanical", "ft. lbs.", "Cooling System",
                                 "Fig. 1: Gauge adapter in the spark plug hole",
                                 "Fig. 1: Clamp screw on top of the hose"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_LT(text.find("L6 Engine Mechanical"), text.find("Fig. 1: Gauge adapter"));
    // The gauge's 640 x 480 and the clamps' 320 x 240 drawings at the same scale.
    ASSERT_EQ(printout.pictures.size(), 2u) << text;
    for (const SIZE& picture : printout.pictures)
        EXPECT_NEAR(3.0 * picture.cx / (4.0 * picture.cy), 1.0, 0.02);
    EXPECT_NEAR(1.0 * printout.pictures[0].cx / printout.pictures[1].cx, 2.0, 0.05);
}

TEST_F(RepairTablesInKezTest, TheScheduleIntervalsAreSelectedAndTheCheckedRowsPrinted)
{
    open(1068, 341);
    // The schedule's link among the sub-components, its information type's caption, then the
    // contents row of its intervals.
    ASSERT_TRUE(click("Maintenance Schedule"));
    EXPECT_EQ(feature()->currentNode().qualifiedName(), "Maintenance Schedule");
    ASSERT_TRUE(click("Maintenance Service Intervals"));
    ASSERT_TRUE(click("Scheduled Maintenance Intervals"));
    ServiceIntervalPage* page = shown<ServiceIntervalPage>();
    ASSERT_NE(page, nullptr);
    ServiceIntervalWnd* window = page->window();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(window->rows().size(), 5u);

    // Select All: every row's line in the current estimate, read back from it.
    ASSERT_TRUE(click("Select All"));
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
    std::string text = printed(*page, PrintAllDlg::kFirstChoice + 1).text;
    EXPECT_NE(text.find("(Customized)"), std::string::npos) << text;
    EXPECT_NE(text.find("Spark Plugs"), std::string::npos) << text;
    EXPECT_EQ(text.find("Brake Linings"), std::string::npos) << text;
}

}  // namespace
}  // namespace kez
