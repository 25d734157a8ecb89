// The parts-and-labor page inside Kez on the sample data base and vehicle 1068: the list window,
// ticking rows into the estimate with their group lines, quantities typed, spun and checked,
// a read-only estimate refusing every change, the note marks, the developer text, the printout
// and the display-settings label in the window font; screenshots of the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/ArchFile.h"
#include "data/BlockType.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/KezDbFile.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateSetup.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "estimates/partslabor/PnlDisplayOpts.h"
#include "estimates/partslabor/PnlNode.h"
#include "estimates/partslabor/PnlPage.h"
#include "estimates/partslabor/PnlWnd.h"
#include "html/print/PrinterManager.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/PartsLaborResources.h"
#include "settings/ProfileFunctions.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/AEdit.h"
#include "shell/owncontrols/TocText.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellCommands.h"
#include "shell/services/ShellServices.h"
#include "tests/estimates/partslabor/PnlTestSupport.h"
#include "tests/pages/views/FontOffset.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleVehicles.h"

namespace kez {
namespace {

using platform::Robot;

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

using test::firstOfType;

class PnlPageTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::setQuiet(true);
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        // The sample's parts archive, which Kez opens at start from the settings.
        dir_.write("parts.arc", sample::sampleArchive());
        WritePrivateProfileStringA(ArchFile::kSection, "File", dir_.file("parts.arc").c_str(),
                                   dir_.file("kez.ini").c_str());
        WritePrivateProfileStringA(
            ArchFile::kSection, "Key",
            sample::ArchiveWriter::keyText(sample::kSampleArchiveKey).c_str(),
            dir_.file("kez.ini").c_str());
        dir_.write("main.adb", sample::sampleMainDataBase());
        db_ = std::make_unique<KezDbFile>(dir_.file("main.adb"));
        db_->setCarId(1068);
        platform::PrinterInfo pdf;
        pdf.name = "Parts Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        std::filesystem::create_directories(std::filesystem::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        app_->setCurrentCar(1068, nullptr);
    }

    void TearDown() override
    {
        currentEstimate().discard();
        appCommandSeams() = AppCommandSeams{};
        platform::MessageBoxes::clearScript();
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        platform::Printers::remove("Parts Test PDF");
        platform::MessageBoxes::setQuiet(false);
        test::GuiTest::TearDown();
    }

    DbNode component(const std::string& name)
    {
        for (DbNode n = db_->rootNode(1).firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == name)
                return n;
        return {};
    }

    PnlPage* showPage(const DbNode& node)
    {
        auto* page = new PnlPage(app_->panes().currentView(), &feature_, nullptr);
        page->setNode(node);
        Robot::pump();
        return page;
    }

    std::string shot(HWND window, const std::string& name)
    {
        std::string path = dir_.file(name);
        EXPECT_TRUE(Robot::screenshot(window, path));
        return path;
    }

    static std::string editText(PnlCtrl& control)
    {
        CString text;
        control.quantityEdit()->GetWindowText(text);
        return static_cast<const char*>(text);
    }
    static bool ticked(PnlCtrl& control)
    {
        return control.button()->SendMessage(BM_GETCHECK) == BST_CHECKED;
    }
    void click(PnlWnd& window, PnlCtrl& control)
    {
        Robot::click(window.m_hWnd, control.button()->controlId());
    }
    void type(PnlWnd& window, PnlCtrl& control, const std::string& text)
    {
        Robot::typeInto(window.m_hWnd, control.quantityEdit()->controlId(), text);
    }
    EstimateNode* line(const DbNode& node)
    {
        Estimate* estimate = currentEstimate().estimate(false);
        return estimate ? estimate->findNode(node.id(), EstimateNode::ById) : nullptr;
    }
    bool messageShown(const std::string& start)
    {
        for (const auto& box : platform::MessageBoxes::log())
            if (box.text.rfind(start, 0) == 0)
                return true;
        return false;
    }

    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    std::unique_ptr<TestApp> app_;
    test::PnlTestFeature feature_;
};

TEST_F(PnlPageTest, TickingAndQuantitiesChangeTheEstimateLines)
{
    PnlPage* page = showPage(component("Electrical"));
    PnlWnd* window = page->window();
    ASSERT_NE(window, nullptr);
    DbNode part = firstOfType(*page->partsTree(), PartBlock);
    DbNode labor = firstOfType(*page->partsTree(), LaborBlock);
    DbNode bolt = firstOfType(*page->laborTree(), PartBlock);
    PnlCtrl* partRow = window->controlOf(part.id());
    PnlCtrl* laborRow = window->controlOf(labor.id());
    PnlCtrl* boltRow = window->controlOf(bolt.id());
    ASSERT_TRUE(partRow && laborRow && boltRow);
    EXPECT_FALSE(partRow->inEstimate());
    EXPECT_FALSE(partRow->quantityEdit()->IsWindowVisible());

    click(*window, *partRow);
    ASSERT_NE(line(part), nullptr);
    EXPECT_EQ(line(part)->quantityText(), "1");
    EXPECT_NE(line(part)->parent(), &currentEstimate().estimate(false)->root())
        << "the part comes under its group lines";
    EXPECT_TRUE(partRow->quantityEdit()->IsWindowVisible());
    EXPECT_EQ(editText(*partRow), "1");

    type(*window, *partRow, "2");
    EXPECT_EQ(line(part)->quantityText(), "2") << "every keystroke is stored";
    click(*window, *laborRow);
    ASSERT_NE(line(labor), nullptr);
    shot(app_->mainWindow()->m_hWnd, "partslabor-ticked.png");

    // A quantity 0 takes the row out when the field is left; letters are refused.
    type(*window, *partRow, "0");
    laborRow->quantityEdit()->SetFocus();
    Robot::pump();
    EXPECT_EQ(line(part), nullptr);
    EXPECT_FALSE(ticked(*partRow));
    type(*window, *laborRow, "abc");
    partRow->button()->SetFocus();
    Robot::pump();
    EXPECT_TRUE(messageShown("The quantity is not valid"));
    EXPECT_FALSE(page->canLeave()) << "the page keeps the user until the quantity is valid";
    type(*window, *laborRow, "1.5");
    EXPECT_TRUE(page->canLeave());
    EXPECT_EQ(line(labor)->quantityText(), "1.5");

    // A read-only estimate refuses ticking, unticking and quantities.
    currentEstimate().estimate(false)->info().setReadOnly(true);
    platform::MessageBoxes::clearLog();
    click(*window, *boltRow);
    EXPECT_EQ(line(bolt), nullptr);
    EXPECT_FALSE(ticked(*boltRow));
    click(*window, *laborRow);
    EXPECT_TRUE(ticked(*laborRow));
    EXPECT_NE(line(labor), nullptr);
    type(*window, *laborRow, "7");
    EXPECT_EQ(line(labor)->quantityText(), "1.5");
    EXPECT_EQ(editText(*laborRow), "1.5");
    EXPECT_EQ(platform::MessageBoxes::log().size(), 3u);
    EXPECT_TRUE(messageShown("This estimate is Read-Only"));
}

// The list is laid out to the pane's width: the view scrolls over the laid-out text, not over
// the room the window keeps for a scroll bar, so a list that fits shows no horizontal bar.
TEST_F(PnlPageTest, AListThatFitsThePaneShowsNoHorizontalScrollBar)
{
    PnlPage* page = showPage(component("Engine"));
    GuiView* view = app_->panes().currentView();
    ASSERT_NE(page->window(), nullptr);
    CRect client;
    view->GetClientRect(&client);
    int mapMode = 0;
    SIZE total{}, pageSize{}, line{};
    view->GetDeviceScrollSizes(mapMode, total, pageSize, line);
    EXPECT_LE(total.cx, client.Width());
    EXPECT_FALSE(view->GetStyle() & WS_HSCROLL);
}

// A quantity typed into a row and not yet checked (its field not left) is checked when the page
// is left: a valid one is the line's, 0 takes the row out of the estimate, and one that is no
// quantity keeps the user on the page with the message and leaves nothing of itself on the line.
TEST_F(PnlPageTest, AQuantityTypedIsCheckedWhenThePageIsLeft)
{
    PnlPage* page = showPage(component("Electrical"));
    PnlWnd* window = page->window();
    ASSERT_NE(window, nullptr);
    DbNode part = firstOfType(*page->partsTree(), PartBlock);
    PnlCtrl* row = window->controlOf(part.id());
    ASSERT_NE(row, nullptr);
    const struct {
        const char* typed;
        bool leaves;
        const char* quantity;  // of the line afterwards; null: the row is out
    } cases[] = {
        {"3", true, "3"},
        {"99999.99", true, "99999.99"},
        {"1.234", false, "99999.99"},
        {"100000", false, "99999.99"},
        {"2.5", true, "2.5"},
        {"0", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (!ticked(*row))
            click(*window, *row);
        ASSERT_NE(line(part), nullptr);
        platform::MessageBoxes::clearLog();
        type(*window, *row, c.typed);
        ASSERT_EQ(::GetFocus(), row->quantityEdit()->m_hWnd) << "the field is not left";
        EXPECT_EQ(page->canLeave(), c.leaves);
        EXPECT_EQ(messageShown("The quantity is not valid"), !c.leaves);
        if (c.quantity) {
            ASSERT_NE(line(part), nullptr);
            EXPECT_EQ(line(part)->quantityText(), c.quantity);
        } else {
            EXPECT_EQ(line(part), nullptr);
            EXPECT_FALSE(ticked(*row));
        }
    }
}

TEST_F(PnlPageTest, TheSpinStepsAndWrapsTheQuantity)
{
    PnlPage* page = showPage(component("Electrical"));
    PnlWnd* window = page->window();
    DbNode part = firstOfType(*page->partsTree(), PartBlock);
    PnlCtrl* row = window->controlOf(part.id());
    ASSERT_NE(row, nullptr);
    click(*window, *row);
    const struct {
        const char* typed;
        int clicks;
        const char* shown;
    } cases[] = {{"12.5", 1, "13.00"}, {"12.5", -1, "12.00"}, {"100", 1, "0"}, {"3", -1, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(*window, *row, c.typed);
        Robot::spin(window->m_hWnd, row->spin()->controlId(), c.clicks);
        EXPECT_EQ(editText(*row), c.shown);
        EXPECT_EQ(line(part)->quantityValue(), Decimal::parse(c.shown));
    }
}

TEST_F(PnlPageTest, NotesOfTheNodeStandAtTheirLinesHalfAMarkApart)
{
    int notes = 0;
    AppCommandSeams& seams = appCommandSeams();
    seams.nodeAnnotationCount = [&](const DbNode&) { return notes; };
    seams.nodeAnnotationTextOffset = [](const DbNode&, int) { return 0; };
    PnlPage* page = showPage(component("Electrical"));
    int half = bitmapSize(findBitmap("ANNOTATE")).cy / 2;
    for (notes = 0; notes <= 3; ++notes) {
        page->window()->computeMarks();
        const auto& marks = page->window()->marks();
        ASSERT_EQ(marks.size(), static_cast<size_t>(notes));
        for (int i = 1; i < notes; ++i)
            EXPECT_EQ(marks[i].rect.top - marks[0].rect.top, i * half);
    }
}

TEST_F(PnlPageTest, TheListPrintsWithoutTheEstimateColumns)
{
    PnlPage* page = showPage(component("Electrical"));
    shot(app_->mainWindow()->m_hWnd, "partslabor.png");
    Robot::onModal([](HWND box) {
        Robot::click(box, 260);
        Robot::click(box, IDOK);
    });
    page->print(app_->printer(), "Parts and Labor");
    Robot::onModal({});
    while (app_->printer()->processQueue() == 1) {
    }
    std::string text = test::onlyDocumentText(dir_.file("spool"));
    for (const char* expected : {"Electrical", "Parts", "Generator, remanufactured", "Labor"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("Qty"), std::string::npos) << text;
}

TEST_F(PnlPageTest, TheDebugTextDumpsEveryTreeAndNodesWithoutChildrenShowNothing)
{
    PnlPage* page = showPage(component("Electrical"));
    std::string text = page->debugText();
    for (const char* expected : {"KEZDB: Parts & Labor Data", "Battery, 650 cold cranking",
                                 "ISO Text String:", "Command String:", "Figure\t"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    DbNode part = firstOfType(*page->partsTree(), PartBlock);
    page->setNode(part);
    EXPECT_EQ(page->window(), nullptr);
    EXPECT_TRUE(page->canLeave());
}

// Kez reads the parts archive the settings name: the Cherokee's head gasket has a newer price
// there, which the list shows and a ticked line takes as its list price. An archive whose row
// for the make holds code 0 has no index for it: the data base's price stays, and nothing is
// reported.
TEST_F(PnlPageTest, ThePartsArchiveOfTheSettingsGivesThePrice)
{
    ArchiveSource* const kezArchive = archiveSource();
    ASSERT_NE(kezArchive, nullptr);
    ASSERT_NE(kezArchive->archive(), nullptr);
    struct Source : ArchiveSource {
        ArchFile* archive() override { return file.get(); }
        std::unique_ptr<ArchFile> file;
    };
    const auto jeepAtCode = [](std::int32_t code) {
        sample::ArchiveWriter archive(sample::kSampleArchiveKey);
        archive.addMake(sample::sampleVehicleFile().makeId("Ford"), "FORD");
        archive.addMakeCode(sample::sampleVehicleFile().makeId("Jeep"), code);
        archive.addPart("FORD", "53007523", "12.34", "53007523");
        return archive.bytes();
    };
    const struct {
        const char* name;
        std::string archive;  // empty: Kez's own
        const char* price;
    } cases[] = {
        {"the sample's archive", "", "41.20"},
        {"the make maps to code 0", jeepAtCode(0), "38.60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Source other;
        if (!c.archive.empty()) {
            dir_.write("other.arc", c.archive);
            WritePrivateProfileStringA(ArchFile::kSection, "File", dir_.file("other.arc").c_str(),
                                       dir_.file("kez.ini").c_str());
            other.file = openArchiveFromSettings(app_->currentVehicle()->carDb());
            ASSERT_NE(other.file, nullptr);
            setArchiveSource(&other);
        }
        platform::MessageBoxes::clearLog();
        PnlPage* page = showPage(component("Engine"));
        PnlWnd* window = page->window();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(page->partsTree(), nullptr);
        DbNode gasket = firstOfType(*page->partsTree(), PartBlock);
        ASSERT_FALSE(gasket.empty());
        EXPECT_EQ(gasket.number(), "53007523");
        EXPECT_EQ(gasket.price(), c.price) << "the data base says 38.60";
        PnlCtrl* row = window->controlOf(gasket.id());
        ASSERT_NE(row, nullptr);
        click(*window, *row);
        ASSERT_NE(line(gasket), nullptr);
        EXPECT_EQ(line(gasket)->listPriceText(), c.price);
        EXPECT_TRUE(platform::MessageBoxes::log().empty()) << platform::MessageBoxes::log()[0].text;
        currentEstimate().discard();
        setArchiveSource(kezArchive);
    }
}

// What a message taken by the application's loop runs (the handler of kActionMessage).
std::function<void()> g_onAction;
constexpr UINT kActionMessage = WM_APP + 1;

LRESULT actionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kActionMessage && g_onAction)
        g_onAction();
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// An archive that does not know the vehicle's make fails for every part: each failing lookup
// shows its box, but a user action (a message Kez's loop takes) shows only its first, so a page
// of several parts asks once. The parts keep the data base's prices.
TEST_F(PnlPageTest, AnArchiveWithoutTheMakeAsksOncePerUserAction)
{
    struct Source : ArchiveSource {
        ArchFile* archive() override { return file.get(); }
        std::unique_ptr<ArchFile> file;
    };
    ArchiveSource* const kezArchive = archiveSource();
    sample::ArchiveWriter writer(sample::kSampleArchiveKey);
    writer.addMake(sample::sampleVehicleFile().makeId("Ford"), "FORD");
    writer.addPart("FORD", "53007523", "12.34", "53007523");
    dir_.write("other.arc", writer.bytes());
    WritePrivateProfileStringA(ArchFile::kSection, "File", dir_.file("other.arc").c_str(),
                               dir_.file("kez.ini").c_str());
    Source other;
    other.file = openArchiveFromSettings(app_->currentVehicle()->carDb());
    ASSERT_NE(other.file, nullptr);
    setArchiveSource(&other);
    // The page of a component's parts: the boxes it showed, and the price of its first part.
    const auto show = [&](const char* name) {
        platform::MessageBoxes::clearLog();
        PnlPage* page = showPage(component(name));
        DbNode first = firstOfType(*page->partsTree(), PartBlock);
        EXPECT_FALSE(first.empty()) << name;
        return std::make_pair(platform::MessageBoxes::log().size(), first.price());
    };

    const auto [boxes, gasket] = show("Engine");
    EXPECT_EQ(gasket, "38.60");  // the data base's price
    EXPECT_GE(boxes, 2u);         // every part of the page asked

    HWND target = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&actionProc));
    for (const char* name : {"Brakes", "Electrical"}) {
        SCOPED_TRACE(name);
        size_t shown = 0;
        g_onAction = [&] { shown = show(name).first; };
        PostMessageA(target, kActionMessage, 0, 0);
        ASSERT_TRUE(app_->PumpMessage());
        EXPECT_EQ(shown, 1u);
    }
    g_onAction = {};
    DestroyWindow(target);
    setArchiveSource(kezArchive);
}

// The label beside the title's display-settings button is written in the list's own font, the
// window font's entry 10, and follows it when the user enlarges that font: its text stands on the
// button's bottom line, as the button's place is reckoned from that font, and shows whole.
TEST_F(PnlPageTest, TheDisplaySettingsLabelFollowsTheWindowFont)
{
    PnlPage* page = showPage(component("Electrical"));
    ASSERT_NE(page->window(), nullptr);
    int heights[2] = {0, 0};
    for (int points : {0, 8}) {
        SCOPED_TRACE(points);
        ASSERT_TRUE(test::enlargeProportionalFont(*app_, points));
        app_->mainWindow()->SendMessageToDescendants(WM_COMMAND, kFontsChangedCommand);
        Robot::pump();
        PnlCtrl* settings = nullptr;  // made again with every layout
        for (PnlCtrl* control : page->window()->controls())
            if (control->info().kind == PnlCtrlInfo::DisplaySettings)
                settings = control;
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(settings->label(), nullptr);
        HWND label = settings->label()->m_hWnd;
        ASSERT_TRUE(IsWindowVisible(label));
        const LOGFONTA listFont = test::proportionalEntry(*app_, 10);
        HFONT shown = settings->label()->font();
        LOGFONTA font{};
        ASSERT_TRUE(shown && GetObjectA(shown, sizeof font, &font)) << "the label has no font";
        EXPECT_EQ(font.lfHeight, listFont.lfHeight);
        EXPECT_STREQ(font.lfFaceName, listFont.lfFaceName);
        const auto [metrics, text] = test::measureText(shown, "Display Settings");
        RECT labelRect{}, button{};
        GetWindowRect(label, &labelRect);
        GetWindowRect(settings->button()->m_hWnd, &button);
        EXPECT_EQ(labelRect.top + metrics.tmHeight, button.bottom);
        EXPECT_GE(labelRect.right - labelRect.left, text.cx) << "the text is cut";
        heights[points == 0 ? 0 : 1] = metrics.tmHeight;
    }
    EXPECT_GT(heights[1], heights[0]);
    ASSERT_TRUE(test::enlargeProportionalFont(*app_, 0));
}

// The display options: a Show Time choice fixes the Use Time choice unless both times show, and
// OK stores the three settings; opened without estimates, "Use Time Mode" is stored as 0.
TEST_F(PnlPageTest, TheDisplayOptionsFixTheTimeToUseAndStoreTheirChoices)
{
    const struct {
        const char* name;
        bool estimating;
        int useBefore;
        UINT showClicked;
        bool useEnabled;
        UINT useChecked;  // 0: as it was
        int showStored, useStored;
    } cases[] = {
        {"both times", true, 1, IDC_PNL_SHOW_TIME_BOTH, true, IDC_PNL_USE_TIME_WARRANTY, 0, 1},
        {"standard only", true, 1, IDC_PNL_SHOW_TIME_STANDARD, false, IDC_PNL_USE_TIME_STANDARD, 1, 0},
        {"warranty only", true, 0, IDC_PNL_SHOW_TIME_WARRANTY, false, IDC_PNL_USE_TIME_WARRANTY, 2, 1},
        {"not estimating", false, 1, IDC_PNL_SHOW_TIME_BOTH, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeProfileInt(EstimateSetup::kSection, "Show Time Mode", 0);
        writeProfileInt(EstimateSetup::kSection, "Use Time Mode", c.useBefore);
        bool useEnabled = false;
        UINT useChecked = 0;
        Robot::onModal([&](HWND box) {
            Robot::click(box, static_cast<int>(c.showClicked));
            HWND use = GetDlgItem(box, IDC_PNL_USE_TIME_STANDARD);
            useEnabled = use && IsWindowEnabled(use);
            for (UINT id : {IDC_PNL_USE_TIME_STANDARD, IDC_PNL_USE_TIME_WARRANTY})
                if (IsDlgButtonChecked(box, static_cast<int>(id)))
                    useChecked = id;
            Robot::click(box, IDOK);
        });
        PnlDisplayOpts dialog(c.estimating, app_->mainWindow());
        EXPECT_EQ(dialog.DoModal(), IDOK);
        Robot::onModal({});
        EXPECT_EQ(useEnabled, c.useEnabled);
        EXPECT_EQ(useChecked, c.useChecked);
        EXPECT_EQ(getProfileInt(EstimateSetup::kSection, "Show Time Mode", -1), c.showStored);
        EXPECT_EQ(getProfileInt(EstimateSetup::kSection, "Use Time Mode", -1), c.useStored);
    }
}

}  // namespace
}  // namespace kez
