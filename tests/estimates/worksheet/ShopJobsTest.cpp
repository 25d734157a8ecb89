// The worksheet's shop jobs: the totals strip, the checks before a job is kept, the printout of
// all jobs, and the Shop Jobs tab inside Kez ticking a stored job into the estimate and out.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DataFolders.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/CustomPartStore.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "estimates/worksheet/CustomItemDlg.h"
#include "estimates/worksheet/CustomPartsPage.h"
#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/KezEstimateHost.h"
#include "estimates/worksheet/ShopJobs.h"
#include "estimates/worksheet/Worksheet.h"
#include "estimates/worksheet/WorksheetGridPage.h"
#include "html/print/PrinterManager.h"
#include "platform/gdi/Print.h"
#include "platform/framework/WinApp.h"
#include "platform/grid/Grid.h"
#include "platform/gui/Modal.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "resources/kez/MainMenuCommands.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/WorksheetResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/KezApp.h"
#include "shell/features/PageFactory.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "tests/estimates/worksheet/WorksheetInKez.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleShopJobs.h"
#include "tools/sample/SampleVehicles.h"

namespace kez {
namespace {

using platform::Robot;

// Checks shop jobs from bare nodes up to the running program. The first two tests build
// EstimateNode trees by hand, the print test loads a store from a file it has written, and the
// rest start Kez in a temporary installation and drive its worksheet through Robot. Dialogs are
// answered by a callback that must be installed before the call that opens them, since that call
// returns when the dialog closes; onModal({}) then drops the callback, which may refer to local
// variables of the test. Estimate, message box script, services and registered features outlive a
// test, so TearDown resets them.
std::unique_ptr<EstimateNode> line(int kind, int taxClass, const std::string& total,
                                   const std::string& description = "Line")
{
    auto node = std::make_unique<EstimateNode>();
    node->setKind(kind);
    node->setTaxClass(taxClass);
    node->setDescription(description);
    // An empty text leaves the total unset instead of parsing it, which is how the cases below
    // describe notes and percentage lines.
    if (!total.empty())
        node->setTotal(Decimal::parse(total));
    return node;
}

// The tax class, not the kind, picks the column: in the second case the 30.00 line has kind 1 but
// tax class 2, so labor is 30.00 + 95.00 = 125.00 and parts stay at 0.00. The 5.00 of tax class 0
// reaches the sub total alone, 130.00. Percentage lines have no amount of their own here, so the
// strip adds "+ %" to the sums they would change.
TEST(ShopJobs, TheStripSumsExactlyByTaxClassAndMarksPercentages)
{
    // The three expected texts are complete captions, so label, spacing and the two decimals are
    // compared along with the sums.
    const struct {
        const char* name;
        std::vector<std::tuple<int, int, std::string>> lines;  // kind, tax class, total
        const char *parts, *labor, *sub;
    } cases[] = {
        {"tenths add up exactly", {{1, 1, "0.10"}, {1, 1, "0.20"}, {1, 1, "0.70"}},
         "Parts Total:  1.00", "Labor Total:  0.00", "Sub Total:  1.00"},
        {"flat rate is labor, non-taxable only the sub total",
         {{1, 2, "30.00"}, {1, 0, "5.00"}, {2, 2, "95.00"}},
         "Parts Total:  0.00", "Labor Total:  125.00", "Sub Total:  130.00"},
        {"a labor-taxed percentage marks labor and sub total", {{4, 2, ""}},
         "Parts Total:  0.00", "Labor Total:  0.00 + %", "Sub Total:  0.00 + %"},
        {"an untaxed percentage marks the sub total", {{5, 0, ""}, {0, 0, ""}},
         "Parts Total:  0.00", "Labor Total:  0.00", "Sub Total:  0.00 + %"},
    };
    for (const auto& c : cases) {
        EstimateNode job;
        for (const auto& [kind, taxClass, total] : c.lines)
            job.addChild(line(kind, taxClass, total));
        ShopJobStrip strip = shopJobStrip(job);
        EXPECT_EQ(strip.partsText(), c.parts) << c.name;
        EXPECT_EQ(strip.laborText(), c.labor) << c.name;
        EXPECT_EQ(strip.subText(), c.sub) << c.name;
    }
}

// The amount is checked before the name: a job without one is refused even when it is called
// "Name". A note counts as a line but brings no amount, so it does not help.
TEST(ShopJobs, AJobNeedsAnAmountAndSeveralLinesANameAndOneLineKeepsNoneOfItsOwn)
{
    EstimateNode empty;
    EXPECT_EQ(shopJobProblem(empty, "Name"), ShopJobProblem::NoAmount);
    EstimateNode note;
    note.addChild(line(0, 0, ""));
    EXPECT_EQ(shopJobProblem(note, "Name"), ShopJobProblem::NoAmount);

    // With one line the job can do without a name, because the line describes it. A name equal to
    // that line's description is stored as empty text, while a different one such as "Wipers" is
    // kept.
    EstimateNode single;
    single.addChild(line(1, 1, "9.95", "Wiper blades"));
    EXPECT_EQ(shopJobProblem(single, ""), ShopJobProblem::None);
    nameShopJob(single, "Wiper blades");
    EXPECT_EQ(single.description(), "") << "stored without a name";
    nameShopJob(single, "Wipers");
    EXPECT_EQ(single.description(), "Wipers");

    // From two lines on, no single description can stand for the job, so an empty name is a
    // problem of its own although the amounts are fine.
    EstimateNode two;
    two.addChild(line(1, 1, "9.95"));
    two.addChild(line(2, 2, "40.00"));
    EXPECT_EQ(shopJobProblem(two, ""), ShopJobProblem::NoName);
    EXPECT_EQ(shopJobProblem(two, "Kit"), ShopJobProblem::None);
}

// Gives the printout a data folder and a profile file inside a temporary directory, without
// starting the program. The directory is a member, so it still exists while TearDown discards the
// estimate and goes away afterwards.
class ShopJobsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataBaseFolder(dir_.path());
        setProfileFile(dir_.file("kez.ini"));
    }
    void TearDown() override
    {
        currentEstimate().discard();
        clearProfileFile();
    }
    test::TempDir dir_;
};

// Adds a kit of tax class 0 to the sample jobs, writes them as a store file and prints what the
// store reads back, so the text has passed through both the file format and the loader.
TEST_F(ShopJobsPrintTest, ThePrintoutListsKitsAndEveryLineKind)
{
    auto jobs = sample::sampleShopJobs();
    sample::SampleEstimateLine untaxed;
    untaxed.kind = 6;
    // The literal is split after \x9b because a hexadecimal escape takes in every hex digit that
    // follows, and the 5 would otherwise become part of it. As a control character, 0x9B can
    // introduce a terminal sequence such as "5m"; the printout is expected to show ">" in its
    // place.
    untaxed.description = "Disposal \x9b" "5m fee";
    sample::SampleEstimateLine fee;
    fee.kind = 1;
    fee.taxClass = 0;
    fee.description = "Tire disposal";
    fee.quantity = "4";
    fee.price = "2.50";
    sample::SampleEstimateLine note;
    note.description = "Per tire";
    untaxed.children = {fee, note};
    jobs.push_back(untaxed);
    dir_.write("custom.dat", sample::shopJobsFile(jobs));
    CustomPartStore store(dir_.file("custom.dat"));
    ASSERT_EQ(store.load(), CustomPartStore::Load::Whole);
    std::string text = shopJobsPrintText(store, 120, "Shop Jobs");
    for (const char* expected :
         {"Kit: Brake job, front", "Oil change, up to 5 quarts", "Flat Rate Labor",
          "Unit Price: $54.90", "1.20 Hours at Labor Rate 1", "5% of Parts Total",
          "Minimum: 2.00", "Taxed at Part Tax Rate", "Maximum: 25.00", "Non-Taxable",
          "Kit: Disposal >5m fee"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The untaxed part ends its line: the note after it starts a line of its own.
    size_t nonTaxable = text.find("Non-Taxable");
    // The position is the starting point of the next search, so the test stops here if the text
    // was not found.
    ASSERT_NE(nonTaxable, std::string::npos);
    EXPECT_LT(text.find('\n', nonTaxable), text.find("Per tire"));
    EXPECT_EQ(text.find("\x9b" "5m"), std::string::npos) << "no sequence from a job's name";
}

// Replaces the end of the process, which would take the whole test run with it. The function is
// declared noreturn and so must not come back to its caller; throwing the exit code satisfies that
// and lets a test fail normally.
class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// Runs the real application object against files in dir_: sample vehicles, the three sample shop
// jobs and a printer that writes into a spool folder. Tests reach the worksheet through
// showShopJobs() or control().
class ShopJobsInKezTest : public test::GuiTest {
protected:
    // The order matters: the installation is prepared before paths are asked for, features and the
    // estimate host are registered before the application exists, and data files, printer and
    // printer manager are ready before InitInstance runs. If an assertion fails here, GoogleTest
    // skips the test body but still calls TearDown.
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        platform::MessageBoxes::setQuiet(true);
        registerFeatureServices();
        registerWorksheet();
        setEstimateHost(&host_);
        app_ = std::make_unique<TestApp>();
        // The sample file is written to the path the data folder functions return, so the program
        // finds it by its ordinary lookup. The parent folder has to be created first, as writing a
        // file does not create it.
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        std::filesystem::create_directories(std::filesystem::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        std::string jobs = CustomPartStore::defaultPath();
        std::filesystem::create_directories(std::filesystem::path(jobs).parent_path());
        // TempDir::write takes a name inside the directory, while defaultPath() gives a full path,
        // hence the conversion to a relative one.
        dir_.write(std::filesystem::relative(jobs, dir_.path()).string(),
                   sample::shopJobsFile(sample::sampleShopJobs()));
        // Printing goes to a defined printer whose output lands in dir_/spool, where the print
        // test later picks the document up. Making it the default lets the program use it without
        // a printer being chosen.
        platform::PrinterInfo pdf;
        pdf.name = "Shop Jobs PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }
    // Takes down in dependency order: the estimate and scripted answers go first, then the
    // application, and after it the printer, services, features and pages it was using. The host
    // is a member of the fixture, so the global pointer to it has to be cleared before the fixture
    // is destroyed. stopKezApp may run here for the second time, since the first Kez test already
    // calls it in its body.
    void TearDown() override
    {
        currentEstimate().discard();
        platform::MessageBoxes::clearScript();
        test::stopKezApp(app_);
        platform::Printers::remove("Shop Jobs PDF");
        shellServices() = ShellServices{};
        appCommandSeams() = AppCommandSeams{};
        clearRegisteredFeatures();
        PageFactory::instance().unregisterPage(kHomePageType);
        PageFactory::instance().unregisterPage(kWorksheetPageType);
        setEstimateHost(nullptr);
        setEstimateDialogs(nullptr);
        platform::MessageBoxes::setQuiet(false);
        test::GuiTest::TearDown();
    }
    // Brings the program to the Shop Jobs tab: choose a car, show the worksheet feature, then pick
    // the tab with index 2. The messages are pumped after each of the last two steps so that page
    // and tab exist before they are used. The reference belongs to the running worksheet and ends
    // with it.
    CustomPartsPage& showShopJobs()
    {
        app_->setCurrentCar(1068, nullptr);
        EXPECT_TRUE(app_->features().showFeature(kWorksheetFeature));
        Robot::pump();
        Robot::pickTab(control().m_hWnd, TabControl::kControlId, 2);
        Robot::pump();
        return *dynamic_cast<CustomPartsPage*>(control().selectedPage());
    }
    // Looks the control up again on each call instead of keeping it. The worksheet feature must
    // have been shown before, because the path leads through its page.
    EstimateWks& control()
    {
        auto* worksheet =
            dynamic_cast<WorksheetFeature*>(app_->features().featureOfType(kWorksheetFeature));
        return *worksheet->page()->control();
    }

    test::TempDir dir_;
    KezEstimateHost host_;
    std::unique_ptr<TestApp> app_;
};

// Follows one job through the list, the estimate and the file. The list row and the store's entry
// share an index, so row 1 and storedEntry(1) are both the kit.
TEST_F(ShopJobsInKezTest, AStoredJobIsTickedIntoTheEstimateAndOut)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    Robot::pickTab(control().m_hWnd, TabControl::kControlId, 2);
    Robot::pump();
    auto* page = dynamic_cast<CustomPartsPage*>(control().selectedPage());
    ASSERT_NE(page, nullptr);
    ShopJobList& list = page->list();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(Robot::screenshot(app_->mainWindow()->m_hWnd, dir_.file("shop-jobs.png")));

    // The kit (second in name order): a copy with its lines goes in, then out again.
    const EstimateNode& kit = *page->store().storedEntry(1)->job;
    EXPECT_EQ(kit.description(), "Brake job, front");
    list.SetCaretIndex(1);
    list.SetCheck(1, 1);
    // SetCheck changes the box without telling the page, so the notification a user's click would
    // cause is sent by hand: control id and code packed in WPARAM, the list's handle in LPARAM.
    // SendMessage returns after the page has handled it, so the estimate can be examined at once.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOP_JOB_LIST, CLBN_CHKCHANGE),
                      reinterpret_cast<LPARAM>(list.m_hWnd));
    Estimate& estimate = *currentEstimate().estimate(false);
    // The copy in the estimate carries the id of the stored job, and that id is the link between
    // the two: finding it means ticked, not finding it means unticked.
    EstimateNode* copy = estimate.findNode(kit.id(), EstimateNode::ById);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->childCount(), 3);
    EXPECT_EQ(list.GetCheck(1), 1);

    list.SetCheck(1, 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOP_JOB_LIST, CLBN_CHKCHANGE),
                      reinterpret_cast<LPARAM>(list.m_hWnd));
    EXPECT_EQ(estimate.findNode(kit.id(), EstimateNode::ById), nullptr);
    EXPECT_EQ(list.GetCheck(1), 0);

    // Deleting the selected job leaves the file without it when the worksheet goes.
    list.SetCurSel(2);
    // Deleting asks first; the scripted Yes has to be in place before OnDelete, which puts the
    // question.
    platform::MessageBoxes::script({IDYES});
    page->OnDelete();
    EXPECT_EQ(list.GetCount(), 2);
    // The file is read after the estimate has been discarded and the application stopped, since it
    // is the worksheet's end that is expected to save the list. A separate store then loads it
    // from disk, so the count of 2 cannot come from memory.
    currentEstimate().discard();
    test::stopKezApp(app_);
    CustomPartStore saved(CustomPartStore::defaultPath());
    ASSERT_EQ(saved.load(), CustomPartStore::Load::Whole);
    EXPECT_EQ(saved.count(), 2);
}

// Takes a new job through two refused attempts and an accepted one, then checks it in the store,
// in the estimate and in the printed PDF.
TEST_F(ShopJobsInKezTest, ANewTwoLineJobIsCheckedAndKeptTickedAndPrinted)
{
    CustomPartsPage& page = showShopJobs();
    std::vector<std::string> refusals;
    std::string dialogShot = dir_.file("shop-job-dialog.png");
    // The callback gets any modal window that opens, the dialog's messages as well as the dialog
    // itself. FromHandlePermanent returns the C++ object attached to a handle or null, so the cast
    // tells them apart without looking at titles.
    Robot::onModal([&](HWND box) {
        auto* dialog = dynamic_cast<CustomItemDlg*>(CWnd::FromHandlePermanent(box));
        if (!dialog) {
            // A message of the dialog (the log keeps it): answered.
            Robot::click(box, IDOK);
            return;
        }
        // Without lines, and with two lines but no name, OK is refused.
        Robot::click(box, IDOK);
        auto part = std::make_unique<EstimateNode>();
        part->setKind(EstimateNode::PartKind);
        part->setTaxClass(EstimateNode::PartsTaxed);
        part->setDescription("Battery, group 65");
        part->setQuantity("1");
        part->setTypedPrice("89.95");
        auto labor = std::make_unique<EstimateNode>();
        labor->setKind(EstimateNode::LaborKind);
        labor->setTaxClass(EstimateNode::LaborTaxed);
        labor->setDescription("Fit battery");
        labor->setQuantity("1");
        labor->setTypedHours("0.5", EstimateNode::Places::Hundredths);
        // The job takes ownership of the lines, so part and labor are empty pointers after these
        // calls.
        dialog->job()->addChild(std::move(part));
        dialog->job()->addChild(std::move(labor));
        // The lines went straight into the job, past the grid, so it has to be told to read them
        // again before the next OK.
        dialog->grid().reload();
        // Second refusal: two lines with amounts but still no name. The dialog stays open, so the
        // same window can be photographed, given a name and confirmed.
        Robot::click(box, IDOK);
        Robot::screenshot(box, dialogShot);
        SetDlgItemTextA(box, CustomItemDlg::kNameId, "Battery replacement");
        Robot::click(box, IDOK);
    });
    // Starting from an empty log makes its later size meaningful: two refusals and no third
    // message for the accepted attempt.
    platform::MessageBoxes::clearLog();
    page.OnNew();
    Robot::onModal({});
    for (const auto& shown : platform::MessageBoxes::log())
        refusals.push_back(shown.text);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0], "A shop job needs at least one line with an amount.");
    EXPECT_EQ(refusals[1], "A shop job of several lines needs a name.");
    // file_size throws when the file does not exist, so this line covers both a missing and an
    // empty screenshot.
    EXPECT_GT(std::filesystem::file_size(dialogShot), 0u);

    // Three sample jobs plus the new one. The two refused attempts must not have stored anything.
    ASSERT_EQ(page.list().GetCount(), 4);
    // In name order after the unnamed one-line job.
    const EstimateNode& job = *page.store().storedEntry(1)->job;
    EXPECT_EQ(job.description(), "Battery replacement");
    ASSERT_EQ(job.childCount(), 2);
    // The job made in the dialog is expected to get a negative id, and its copy in the estimate is
    // found under the same one.
    EXPECT_LT(job.id(), 0);
    EXPECT_EQ(page.list().GetCheck(1), 1) << "a new job goes into the estimate at once";
    EstimateNode* copy = currentEstimate().estimate(false)->findNode(job.id(), EstimateNode::ById);
    ASSERT_NE(copy, nullptr);
    // The price was entered as typed text; it has to reach the estimate's copy unchanged.
    EXPECT_EQ(copy->child(0)->priceText(), "89.95");

    page.print(app_->printer(), "Shop Jobs");
    // Works through the print queue on this thread for as long as processQueue() returns 1. The
    // spool folder is read after that, when the document has been written.
    while (app_->printer()->processQueue() == 1) {
    }
    std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
    ASSERT_EQ(documents.size(), 1u);
    // Turns the PDF back into text on standard output, which is what the final "-" asks of
    // pdftotext. With -layout the text keeps its arrangement on the page, so phrases on one
    // printed line stay together.
    std::string text = test::run("pdftotext -layout " +
                                 test::shellQuoted(dir_.file("spool/" + documents[0])) + " -");
    for (const char* expected : {"Kit: Battery replacement", "Battery, group 65", "Fit battery",
                                 "Kit: Brake job, front", "Oil change, up to 5 quarts"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// A read-only estimate refuses every change the shop jobs tab makes, with message 33009, and the
// boxes show the estimate as it stands.
TEST_F(ShopJobsInKezTest, AReadOnlyEstimateRefusesTheTabsChanges)
{
    // Connects a refused change to the message the user sees. Without it the log below would have
    // nothing to count.
    setReadOnlyEstimateReport([] { showReadOnlyEstimateMessage(nullptr); });
    CustomPartsPage& page = showShopJobs();
    ShopJobList& list = page.list();
    ASSERT_EQ(list.GetCount(), 3);
    // The kit goes in before the estimate becomes read-only.
    const EstimateNode& kit = *page.store().storedEntry(1)->job;
    // Unticking can be refused only for a job that is in the estimate, so the kit is put there
    // while changes are still accepted.
    list.SetCheck(1, 1);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOP_JOB_LIST, CLBN_CHKCHANGE),
                     reinterpret_cast<LPARAM>(list.m_hWnd));
    Estimate& estimate = *currentEstimate().estimate(false);
    ASSERT_NE(estimate.findNode(kit.id(), EstimateNode::ById), nullptr);
    estimate.info().setReadOnly(true);
    // Taken after the kit went in, this count is what the estimate must still have after each
    // refused change.
    const int lines = estimate.root().childCount();

    // Sets the box first and then notifies, as a click would. When the page refuses, the box is
    // already wrong and the page has to set it back, which the loop over the list checks.
    const auto toggle = [&](int item, int check) {
        list.SetCheck(item, check);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOP_JOB_LIST, CLBN_CHKCHANGE),
                         reinterpret_cast<LPARAM>(list.m_hWnd));
    };
    // The new job comes last because it lengthens the list, while the two toggles address their
    // jobs by row number.
    const struct {
        const char* change;
        std::function<void()> act;
    } changes[] = {
        {"tick a job", [&] { toggle(0, 1); }},
        {"untick the kit", [&] { toggle(1, 0); }},
        {"a new job",
         [&] {
             Robot::onModal(test::answerNewShopJob);
             page.OnNew();
             Robot::onModal({});
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        platform::MessageBoxes::clearLog();
        c.act();
        Robot::pump();
        // One message per change: none would mean a silent refusal, two that the same change was
        // reported twice.
        ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
        EXPECT_EQ(platform::MessageBoxes::log()[0].text, fw::loadResourceString(IDS_PNL_READ_ONLY));
        EXPECT_EQ(estimate.root().childCount(), lines);
        // Compares each box with the estimate instead of with a fixed pattern. The job is taken
        // from the row's item data, so the check holds even after the new job has joined the list.
        for (int i = 0; i < list.GetCount(); ++i) {
            const EstimateNode& job = *static_cast<CustomPart*>(list.GetItemDataPtr(i))->job;
            EXPECT_EQ(list.GetCheck(i) == 1, estimate.findNode(job.id(), EstimateNode::ById) != nullptr)
                << i;
        }
    }
    EXPECT_EQ(list.GetCount(), 4) << "the new job is stored all the same";
    // TearDown does not clear this reporter, so the test removes it itself.
    setReadOnlyEstimateReport(nullptr);
}

// Editing a stored job works on a copy: a line inserted before the second, the first deleted
// after its question; OK gives the stored job the copy's lines in their new order, Cancel
// leaves it as it is.
TEST_F(ShopJobsInKezTest, TheShopJobDialogInsertsAndDeletesLinesOfACopy)
{
    CustomPartsPage& page = showShopJobs();
    EstimateNode& kit = *page.store().storedEntry(1)->job;
    ASSERT_EQ(kit.childCount(), 3);
    // Kept as strings, not as nodes, because an accepted edit gives the kit other child lines.
    const std::string second = kit.child(1)->description();
    const std::string third = kit.child(2)->description();
    std::vector<std::string> titles;
    // Runs one complete edit and returns whether it was kept. Both runs perform the same steps and
    // differ in the last button, so any difference in the stored job comes from OK or Cancel.
    const auto edit = [&](bool keep) {
        platform::MessageBoxes::script({IDYES});
        Robot::onModal([&](HWND box) {
            // Inserting opens a second modal window that asks for the position. It arrives at this
            // same callback while the outer call is still inside its click on Insert, and is
            // recognized by its position field.
            if (GetDlgItem(box, IDC_NEW_ITEM_POSITION)) {
                Robot::click(box, IDOK);  // at the position offered: the current row's
                return;
            }
            auto* dialog = dynamic_cast<CustomItemDlg*>(CWnd::FromHandlePermanent(box));
            ASSERT_NE(dialog, nullptr);
            char title[64] = "";
            GetWindowTextA(box, title, sizeof title);
            titles.push_back(title);
            // The arguments after the first are column and row, so row 1 is current when Insert is
            // clicked. From A, B, C this gives A, new, B, C; making row 0 current and deleting it
            // leaves new, B, C. That is again three lines, so the descriptions have to be compared
            // as well as the count.
            dialog->grid().setCurrentCell(0, 0, 1);
            Robot::click(box, CustomItemDlg::kInsertId);
            dialog->grid().setCurrentCell(0, 0, 0);
            Robot::click(box, CustomItemDlg::kDeleteId);
            Robot::click(box, keep ? IDOK : IDCANCEL);
        });
        CustomItemDlg dialog(&page);
        bool kept = dialog.edit(kit);
        Robot::onModal({});
        platform::MessageBoxes::clearScript();
        return kept;
    };

    // The cancelled edit runs first so that the second one starts from the untouched job.
    EXPECT_FALSE(edit(false));
    ASSERT_EQ(kit.childCount(), 3) << "Cancel keeps the stored job";
    EXPECT_EQ(kit.child(1)->description(), second);

    EXPECT_TRUE(edit(true));
    ASSERT_EQ(kit.childCount(), 3);
    EXPECT_EQ(kit.child(0)->description(), "") << "the inserted line";
    EXPECT_EQ(kit.child(1)->description(), second);
    EXPECT_EQ(kit.child(2)->description(), third);
    EXPECT_EQ(titles, (std::vector<std::string>{"Review Shop Job", "Review Shop Job"}));
}

// Tab in the shop job dialog's grid, through the dialog's own keyboard handling: in the
// extended column it makes the next row's description current, down to the new-line row, from
// which it goes on to the dialog's next control; an edit open in another column moves on by a
// column.
TEST_F(ShopJobsInKezTest, TabInTheExtendedColumnGoesToTheNextRowsDescription)
{
    CustomPartsPage& page = showShopJobs();
    EstimateNode& kit = *page.store().storedEntry(1)->job;
    ASSERT_EQ(kit.childCount(), 3);  // rows 0 to 2, the new-line row 3
    constexpr int kLeftGrid = -1;
    const struct {
        const char* name;
        int column, row;
        bool editing;
        int toColumn, toRow;  // kLeftGrid: the focus left the grid
    } cases[] = {
        {"the first line's extended amount", EstimateTable::kExtended, 0, false, 0, 1},
        {"the second line's", EstimateTable::kExtended, 1, false, 0, 2},
        {"the last line's", EstimateTable::kExtended, 2, false, 0, 3},
        {"the new-line row's", EstimateTable::kExtended, 3, false, kLeftGrid, kLeftGrid},
        {"the price while it is edited", EstimateTable::kPrice, 1, true,
         EstimateTable::kExtended, 1},
    };
    // Results are gathered as text inside the callback and compared in one go after the dialog has
    // closed. A failure then shows the named cases side by side, for example "the first line's
    // extended amount: 0,1" for column 0, row 1.
    std::vector<std::string> seen;
    Robot::onModal([&](HWND box) {
        auto* dialog = dynamic_cast<CustomItemDlg*>(CWnd::FromHandlePermanent(box));
        ASSERT_NE(dialog, nullptr);
        EstimateTable& grid = dialog->grid();
        for (const auto& c : cases) {
            // The fourth case sends the focus out of the grid, so it is put back before each case;
            // otherwise the fifth would type its keys into another control.
            grid.SetFocus();
            grid.setCurrentCell(0, c.column, c.row);
            if (c.editing)
                Robot::key(VK_F2);
            Robot::key(VK_TAB);
            // Column and row come packed in one value; cellField takes out the column and
            // cellRecord the row.
            const DWORD cell = grid.currentCell();
            // While a cell is edited the focus may sit in a child window of the grid, which still
            // counts as being in it.
            const bool inGrid = GetFocus() == grid.m_hWnd || IsChild(grid.m_hWnd, GetFocus());
            seen.push_back(std::string(c.name) + ": " +
                           (inGrid ? std::to_string(platform::grid::cellField(cell)) + "," +
                                         std::to_string(platform::grid::cellRecord(cell))
                                   : "left the grid"));
        }
        Robot::click(box, IDCANCEL);
    });
    CustomItemDlg dialog(&page);
    dialog.edit(kit);
    Robot::onModal({});
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(std::string(c.name) + ": " +
                           (c.toRow == kLeftGrid ? "left the grid"
                                                 : std::to_string(c.toColumn) + "," +
                                                       std::to_string(c.toRow)));
    EXPECT_EQ(seen, expected);
}

// Builds a line whose value is a price for a part, hours for labor and a percentage for the other
// kinds; the rate letter matters for labor alone. Percentage lines get a minimum of 5.00 and a
// maximum of "0", which the amounts expected below treat as no upper limit: a charge of 5.49 is
// not cut.
std::unique_ptr<EstimateNode> jobLine(int kind, int taxClass, const char* quantity,
                                      const char* value, char rate = 'A')
{
    auto l = std::make_unique<EstimateNode>();
    l->setKind(kind);
    l->setTaxClass(taxClass);
    l->setDescription("Line");
    l->setQuantity(quantity);
    if (kind == EstimateNode::PartKind)
        l->setTypedPrice(value);
    else if (kind == EstimateNode::LaborKind) {
        l->setTypedHours(value, EstimateNode::Places::Hundredths);
        l->setRateLetter(rate);
    } else {
        l->setPercent(value);
        l->setMinimum("5.00");
        l->setMaximum("0");
    }
    return l;
}

// In a large window font the totals strip still has room for its three totals side by side:
// the dialog grows, the strip spanning from the OK button to the Help button as ever.
TEST_F(ShopJobsInKezTest, TheTotalsStripHasRoomForItsTotalsInALargeWindowFont)
{
    CustomPartsPage& page = showShopJobs();
    EstimateNode& kit = *page.store().storedEntry(1)->job;
    // The user's choice of a 16-point window font (View > Font).
    Robot::answerFontDialog("Arial", "16");
    // The answer to the font dialog is prepared before the command is sent, because SendMessage
    // does not return until that dialog is closed. The shop job dialog is created afterwards and
    // so is laid out with the new font.
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_CHOOSE_FONT);
    Robot::onModal([&](HWND box) {
        CWnd* strip = CWnd::FromHandle(GetDlgItem(box, CustomItemDlg::kTotalId));
        ASSERT_NE(strip, nullptr);
        CRect area, help;
        // Both rectangles are in screen coordinates, so the right edges of strip and Help button
        // can be compared directly. The strip is expected to end 10 pixels beyond the button.
        strip->GetWindowRect(&area);
        GetWindowRect(GetDlgItem(box, IDC_SHOP_JOB_HELP), &help);
        // The width needed is measured on the strip's own device context instead of being a fixed
        // number, so it follows the text as drawn on this system.
        CClientDC dc(strip);
        EXPECT_GE(area.Width(), CustomItemTotal::widthNeeded(dc));
        EXPECT_EQ(area.right, help.right + 10);
        Robot::click(box, IDCANCEL);
    });
    CustomItemDlg dialog(&page);
    dialog.edit(kit);
    Robot::onModal({});
}

// A job's amounts from its lines to the estimate: the rows of the shop job dialog (a percentage
// charge's "(%)"), the amount the Shop Jobs list shows beside the job (its percentage charges
// included), and the worksheet's sub total once the job's box, at the right of the item, is
// clicked. Labor extends its exact unit price: 0.25 h at 85.55 shows 21.39, three come to 64.16.
TEST_F(ShopJobsInKezTest, AJobsAmountIsWhatTheEstimateTakesWhenItsBoxIsClicked)
{
    CustomPartsPage& page = showShopJobs();
    Estimate& estimate = *currentEstimate().estimate(true);
    using Lines = std::vector<std::unique_ptr<EstimateNode>>;
    // A fold expression moves the lines into the vector one after another. An initializer list
    // would have to copy them, which unique_ptr does not allow.
    const auto lines = [](auto... made) {
        Lines all;
        (all.push_back(std::move(made)), ...);
        return all;
    };
    const struct {
        const char* name;
        std::vector<std::pair<int, const char*>> rates;
        // A function instead of finished lines, since the case table is const and owned nodes
        // could not be moved out of it.
        std::function<Lines()> lines;
        // The texts end with an empty one for the new-line row, which the grid counts among its
        // rows.
        std::vector<std::string> extended;  // column 4 of the dialog's rows
        const char* amount;
    } cases[] = {
        {"fractional hours at an odd rate", {{EstimateRateValues::LaborRate1, "85.55"}},
         [&] { return lines(jobLine(EstimateNode::LaborKind, 2, "3", "0.25")); }, {"64.16", ""},
         "64.16"},
        {"a part with a percentage charge on parts", {},
         [&] {
             // 10% of 54.90 is 5.49, above the minimum of 5.00, so it counts as it is: 54.90 +
             // 5.49 = 60.39.
             return lines(jobLine(EstimateNode::PartKind, 1, "1", "54.90"),
                          jobLine(EstimateNode::PartsPercentKind, 1, "1", "10"));
         },
         {"54.90", "(%)", ""}, "60.39"},
        {"a sub-total charge at its minimum", {{EstimateRateValues::LaborRate3, "47.47"}},
         [&] {
             // 3 x 3.33 = 9.99 and 1.10 h at 47.47 = 52.217, shown as 52.22, together 62.21. 5% of
             // that is about 3.11, below the minimum, so 5.00 is charged and the job comes to
             // 67.21.
             return lines(jobLine(EstimateNode::PartKind, 1, "3", "3.33"),
                          jobLine(EstimateNode::LaborKind, 2, "1", "1.10", 'C'),
                          jobLine(EstimateNode::SubtotalPercentKind, 0, "1", "5"));
         },
         {"9.99", "52.22", "(%)", ""}, "67.21"},
    };
    ShopJobList& list = page.list();
    // Recomputes the totals and reads the sub total from row 6 of the total rows. If the estimate
    // holds an information access charge, its total is taken off again, so what remains can be
    // compared with the job's amount alone.
    const auto subtotal = [&] {
        estimate.totals().compute();
        Decimal sum = Decimal::parse(estimateTotalRows(estimate)[6].value);
        if (EstimateNode* charge = estimate.findNode(EstimateNode::informationAccessChargeId,
                                                     EstimateNode::ById))
            sum = sum - Decimal::parse(charge->totalText());
        return sum.fixedText(2);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rates are set before the job is stored and the page refreshed, because the amount shown
        // in the list depends on them.
        for (const auto& [index, value] : c.rates)
            ASSERT_TRUE(estimate.rates().setValueText(index, value));
        auto job = std::make_unique<EstimateNode>();
        job->setKind(EstimateNode::CustomItemGroupKind);
        job->setQuantity("1");
        job->setDescription(std::string("Amounts: ") + c.name);
        for (auto& l : c.lines())
            job->addChild(std::move(l));
        CustomPart* part = page.store().add(std::move(job));
        page.refresh();
        // Jobs of earlier cases stay in the store and the list has an order of its own, so the row
        // is looked up by the pointer kept as its item data.
        int item = 0;
        while (item < list.GetCount() && list.GetItemDataPtr(item) != part)
            ++item;
        ASSERT_LT(item, list.GetCount());

        std::vector<std::string> extended;
        Robot::onModal([&](HWND box) {
            auto* dialog = dynamic_cast<CustomItemDlg*>(CWnd::FromHandlePermanent(box));
            ASSERT_NE(dialog, nullptr);
            for (int row = 0; row < dialog->grid().rowCount(); ++row) {
                char text[64] = "";
                dialog->grid().getCellText(EstimateTable::kExtended, row, text, sizeof text);
                extended.push_back(text);
            }
            Robot::click(box, IDCANCEL);
        });
        CustomItemDlg dialog(&page);
        // Opened just to read the column and then cancelled, so the stored job goes into the
        // following checks unchanged.
        dialog.edit(*part->job);
        Robot::onModal({});
        EXPECT_EQ(extended, c.extended);
        EXPECT_EQ(list.amountText(item), c.amount);

        // The box is at the item's right; the item's left edge is no box.
        RECT r{};
        list.GetItemRect(item, &r);
        // A click at the left edge must not tick the job; the estimate is examined before the box
        // itself is clicked.
        Robot::clickAt(list.m_hWnd, {r.left + 6, r.top + 7});
        EXPECT_EQ(estimate.findNode(part->job->id(), EstimateNode::ById), nullptr);
        // The box is located from the item's right edge, so the point stays correct whatever the
        // list's width. The same point is clicked twice, first in and then out again.
        Robot::clickAt(list.m_hWnd, {r.right - ShopJobList::kBoxRightGap + 7, r.top + 7});
        ASSERT_NE(estimate.findNode(part->job->id(), EstimateNode::ById), nullptr);
        EXPECT_EQ(list.GetCheck(item), 1);
        EXPECT_EQ(subtotal(), c.amount);
        Robot::clickAt(list.m_hWnd, {r.right - ShopJobList::kBoxRightGap + 7, r.top + 7});
        EXPECT_EQ(estimate.findNode(part->job->id(), EstimateNode::ById), nullptr);
        // An empty sub total confirms that the job took its whole amount back out, and gives the
        // next case a clean start.
        EXPECT_EQ(subtotal(), "0.00");
        // The rates belong to the estimate shared by the cases, so they are set back to zero
        // before the next one.
        for (const auto& [index, value] : c.rates)
            estimate.rates().setValueText(index, "0");
    }
}

// The shop jobs' keys go through the program's message loop as in Kez: Alt+X on the Shop Jobs
// tab gives the list the focus; in the shop job dialog Alt+G gives the grid the focus, and
// entering a row's type column shows the row's item type (the drop-down starts from it).
TEST_F(ShopJobsInKezTest, AltXFindsTheJobListAndAltGTheJobsGrid)
{
    CustomPartsPage& page = showShopJobs();
    // While this object lives, messages of the modal loops pass through the application's
    // PreTranslateMessage first, where shortcut keys are translated. Without it the Alt keys would
    // not follow the path they take in Kez.
    platform::ModalLoops::FilterScope loop(
        [&](MSG& msg) { return app_->PreTranslateMessage(&msg) != FALSE; });
    // The focus starts on another control, so finding it in the list afterwards shows that Alt+X
    // moved it.
    page.GetDlgItem(IDC_SHOP_JOB_NEW)->SetFocus();
    Robot::key('X', Robot::kAlt);
    EXPECT_EQ(GetFocus(), page.list().m_hWnd);

    bool gridFocused = false;
    std::vector<std::string> types;
    Robot::onModal([&](HWND box) {
        auto* dialog = dynamic_cast<CustomItemDlg*>(CWnd::FromHandlePermanent(box));
        ASSERT_NE(dialog, nullptr);
        EstimateTable& grid = dialog->grid();
        ::SetFocus(GetDlgItem(box, CustomItemDlg::kNameId));
        Robot::key('G', Robot::kAlt);
        HWND focus = GetFocus();
        gridFocused = focus == grid.m_hWnd || IsChild(grid.m_hWnd, focus);
        // The kit: a part, a part, labor at rate A, and the empty last row.
        for (int row : {0, 2, 3}) {
            // The "x" is a marker: if entering the type column did not write the row's item type,
            // it would still be there. Going to the description column first makes the move into
            // the type column a real change of cell.
            grid.setCellString(EstimateTable::kType, row, "x");
            grid.setCurrentCell(0, EstimateTable::kDescription, row);
            grid.setCurrentCell(0, EstimateTable::kType, row);
            char text[64] = "";
            grid.getCellText(EstimateTable::kType, row, text, sizeof text);
            types.push_back(text);
        }
        // Cancel drops the copy the dialog works on, and with it the markers.
        Robot::click(box, IDCANCEL);
    });
    CustomItemDlg dialog(&page);
    dialog.edit(*page.store().storedEntry(1)->job);
    Robot::onModal({});
    EXPECT_TRUE(gridFocused);
    // The labor line at rate A reads "Rate 1", and the empty last row is offered as a note.
    EXPECT_EQ(types, (std::vector<std::string>{"Part", "Rate 1", "Note/Title"}));
}

// The worksheet's keys go through the program's message loop as in Kez: Ctrl+P on the estimate
// tab reaches the main window's accelerator and prints (the copies dialog asks), and Alt+G gives
// the grid the focus and opens the menu bar's Go menu.
TEST_F(ShopJobsInKezTest, CtrlPPrintsAndAltGOpensTheGoMenuFromTheWorksheet)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    // Lets the main window's accelerators see the simulated keys, as they would in the program's
    // own message loop.
    platform::ModalLoops::FilterScope loop(
        [&](MSG& msg) { return app_->PreTranslateMessage(&msg) != FALSE; });
    std::vector<std::string> modals;
    // Records window class and title of whatever opens, then closes it: the print dialog by
    // Cancel, anything else, such as a menu, by Escape. Without an answer the key call that opened
    // the window would not return.
    Robot::onModal([&](HWND window) {
        char title[64] = "", kind[64] = "";
        GetWindowTextA(window, title, sizeof title);
        GetClassNameA(window, kind, sizeof kind);
        modals.push_back(std::string(kind) + " " + title);
        if (std::string(title) == "Print Estimate")
            Robot::click(window, IDCANCEL);
        else
            Robot::key(VK_ESCAPE);
    });
    WorksheetGridPage& estimateTab = control().estimatePage();
    // A button of the estimate tab has the focus, not the grid, so Ctrl+P is tried from an
    // ordinary control and Alt+G has a focus to move.
    estimateTab.button(IDC_ESTIMATE_ADD).SetFocus();
    Robot::key('P', Robot::kControl);
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_NE(modals[0].find("Print Estimate"), std::string::npos) << modals[0];

    Robot::key('G', Robot::kAlt);
    Robot::onModal({});
    // Read after the menu has been closed again, so the grid must have kept the focus or got it
    // back.
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == estimateTab.grid().m_hWnd || IsChild(estimateTab.grid().m_hWnd, focus));
    // The count is cumulative: the print dialog from before plus one window opened by Alt+G, which
    // must not be the print dialog again.
    ASSERT_EQ(modals.size(), 2u) << "no menu opened";
    EXPECT_EQ(modals[1].find("Print Estimate"), std::string::npos) << modals[1];
}

}  // namespace
}  // namespace kez
