// The worksheet inside Kez on a sample installation: a vehicle chosen, the worksheet opened, a
// part, a labor line at rate 2 and a note typed, the customer tab filled, the estimate saved
// under a name and loaded back; the estimate is bound to the vehicle and its lock kept fresh.

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "data/ConnectionManager.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/Vocabulary.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateLock.h"
#include "estimates/EstimateNumberFile.h"
#include "estimates/EstimateSetup.h"
#include "estimates/InformationAccess.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/EstimateLoadDlg.h"
#include "estimates/worksheet/EstimatePrinting.h"
#include "estimates/worksheet/EstimateRatesDialogs.h"
#include "estimates/worksheet/EstimateSetupDialogs.h"
#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/FaxDialog.h"
#include "estimates/worksheet/InformationAccessDialogs.h"
#include "estimates/worksheet/KezEstimateHost.h"
#include "estimates/worksheet/Worksheet.h"
#include "estimates/worksheet/WorksheetGridPage.h"
#include "html/print/PrinterManager.h"
#include "platform/gui/Input.h"
#include "platform/gui/Modal.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "resources/kez/EstimateResources.h"
#include "resources/kez/WorksheetResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/KezApp.h"
#include "shell/features/PageFactory.h"
#include "shell/features/StateHistory.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "tests/estimates/MarkupText.h"
#include "tests/estimates/worksheet/WorksheetInKez.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleVehicles.h"

namespace kez {
namespace {

using platform::Robot;

// Replaces the step that would end the process with a throw of the exit code as an int, so Kez
// giving up during a test unwinds into the test instead of taking the whole test program down.
// Throwing also satisfies [[noreturn]]: control never comes back to the caller.
class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// Kez's host with the update agent's events kept here (a test runs no agent, and Kez without
// one ends).
class RecordingHost : public KezEstimateHost {
public:
    // Keeps the event's id and drops its text; the base class is deliberately not called, since no
    // agent is there to receive the event.
    void reportToUpdateAgent(int eventStringId, const std::string&) override
    {
        events.push_back(eventStringId);
    }
    // The ids in the order they were reported. The save test compares the whole vector, so an
    // extra or repeated event fails it as surely as a missing one.
    std::vector<int> events;
};

// A running Kez for each test: a temporary installation, the sample vehicles, the worksheet
// registered and the main window up. Much of what it sets is global to the process (host,
// services, page types, connection manager, message boxes), so whatever SetUp registers there has
// to be undone in TearDown or the next test starts with it.
class WorksheetInKezTest : public test::GuiTest {
protected:
    // The order matters: resources, data folder, services, host and vehicle file are all in place
    // before InitInstance, which starts Kez on them. A failed assertion here skips the test body,
    // but TearDown still runs.
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        // The data folders are this test's, whatever an earlier test of the process left.
        setDataBaseFolder(dir_.path());
        // The connection manager outlives a single test, so devices opened on another test's
        // temporary folder are dropped before this one opens its own.
        connectionManager().clearDevices();
        // With quiet boxes a message does not wait for an answer; the tests read what was said
        // from MessageBoxes::log() instead. The dialogs proper still go to the handler given to
        // Robot::onModal.
        platform::MessageBoxes::setQuiet(true);
        registerFeatureServices();
        registerWorksheet();
        setEstimateHost(&host_);
        app_ = std::make_unique<TestApp>();
        // The vehicle file goes where Kez looks for it, in the local data folder. That folder may
        // not exist yet in a fresh temporary directory, hence create_directories before the write.
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        std::filesystem::create_directories(std::filesystem::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }
    // Takes the global state down from the inside out. The estimate is discarded first, while Kez
    // is still running, because closing Kez with an unnamed estimate asks about saving it. Only
    // after the app has stopped are the services, seams and page types it used cleared.
    void TearDown() override
    {
        currentEstimate().discard();
        test::stopKezApp(app_);
        connectionManager().clearDevices();
        shellServices() = ShellServices{};
        appCommandSeams() = AppCommandSeams{};
        clearRegisteredFeatures();
        PageFactory::instance().unregisterPage(kHomePageType);
        PageFactory::instance().unregisterPage(kWorksheetPageType);
        // The registered host is a member of this fixture and dies with it, so the global pointer
        // must be cleared before the fixture goes.
        setEstimateHost(nullptr);
        setEstimateDialogs(nullptr);
        platform::MessageBoxes::setQuiet(false);
        test::GuiTest::TearDown();
    }

    // The estimate tab, reached from the app's feature list through the worksheet feature, its
    // page and that page's control. Call it after the worksheet feature has been shown: the checks
    // record a null pointer as a failure but do not stop the call.
    WorksheetGridPage& page()
    {
        auto* worksheet =
            dynamic_cast<WorksheetFeature*>(app_->features().featureOfType(kWorksheetFeature));
        EXPECT_NE(worksheet, nullptr);
        EXPECT_NE(worksheet->page(), nullptr);
        return worksheet->page()->control()->estimatePage();
    }
    // The tab control itself, by the same route as page(). It is looked up anew at each call, so
    // no pointer is kept across a change of features.
    EstimateWks& control()
    {
        auto* worksheet =
            dynamic_cast<WorksheetFeature*>(app_->features().featureOfType(kWorksheetFeature));
        return *worksheet->page()->control();
    }
    // Types into a cell of the estimate grid and commits it with Tab. Column 0 holds the
    // description; column 3 takes the price of a part or the hours of a labor line. Filling the
    // last row adds a new empty one, so the row count is the typed lines plus one.
    void typeCell(int column, int row, const std::string& text)
    {
        test::typeCell(page().grid(), column, row, text);
    }
    // A line "Check brakes" on the worksheet of vehicle 1068 printed on a PDF printer of that
    // name, made the default; `answer` answers the print dialog. The documents spooled, with
    // their folders; the estimate printed.
    std::vector<std::string> printOnPdf(const std::string& name,
                                        const std::function<void(HWND)>& answer,
                                        Estimate** printed = nullptr)
    {
        platform::PrinterInfo pdf;
        pdf.name = name;
        // The PDF printer writes its documents into the test's temporary directory, so the
        // returned paths stay readable until the fixture is destroyed.
        pdf.spoolFolder = dir_.file("spool");
        EXPECT_TRUE(platform::Printers::define(pdf));
        EXPECT_TRUE(platform::Printers::setDefault(pdf.name));
        app_->setCurrentCar(1068, nullptr);
        EXPECT_TRUE(app_->features().showFeature(kWorksheetFeature));
        Robot::pump();
        typeCell(0, 0, "Check brakes");
        Estimate& estimate = *currentEstimate().estimate(false);
        PrinterManager printer;
        // The handler has to be set before printAndNumber, which shows the print dialog modally
        // and returns only once it is closed. It is removed straight afterwards so that it cannot
        // answer a later dialog.
        Robot::onModal(answer);
        printAndNumber(estimate, printer);
        Robot::onModal({});
        // Printing only queues the documents; processQueue is called until it no longer returns 1,
        // and the spool folder is listed after that. Listing it earlier could miss documents still
        // in the queue.
        while (printer.processQueue() == 1) {
        }
        std::vector<std::string> documents;
        for (const std::string& document : test::filesIn(pdf.spoolFolder))
            documents.push_back(pdf.spoolFolder + "/" + document);
        // The printer was made the default for the whole process, so its definition is removed
        // before the test goes on. The spooled files stay for the caller to read.
        platform::Printers::remove(pdf.name);
        if (printed)
            *printed = &estimate;
        return documents;
    }
    void chooseItem(int row, int item) { test::chooseItem(page().grid(), row, item); }
    // Takes a picture of the main window and returns its path. Callers pass the path to file_size,
    // which throws if no file was written, so a failed screenshot cannot pass unnoticed.
    std::string shot(const std::string& name)
    {
        const std::string path = dir_.file(name);
        Robot::screenshot(app_->mainWindow()->m_hWnd, path);
        return path;
    }

    // Picks a tab by its index as a user would, then pumps messages so the page has changed before
    // the caller touches it. Leaving a tab this way also lets it store its fields, which the
    // customer test relies on.
    void pickTab(int index)
    {
        Robot::pickTab(control().m_hWnd, TabControl::kControlId, index);
        Robot::pump();
    }

    // Members are destroyed in reverse order, so the app goes before the host it calls, and the
    // temporary directory, whose files both may use, goes last.
    test::TempDir dir_;
    RecordingHost host_;
    std::unique_ptr<TestApp> app_;
};

// Another computer's "ENF.LOC" left behind holds a serial number up for 15 s: all the while Kez
// shows its wait dialog and the wait cursor, and its main window takes no input; then the main
// window takes input again and the number is given.
TEST_F(WorksheetInKezTest, ALockLeftBehindIsWaitedForBehindTheWaitDialog)
{
    // Looks at the screen each time the lock wait sleeps, from inside the wait itself. The test's
    // own code is blocked in next() during that time and could not look.
    struct WatchingHost : RecordingHost {
        void waitBriefly(unsigned milliseconds) override
        {
            HWND wait = FindWindowA(nullptr, "Please Wait");
            CWnd* main = AfxGetMainWnd();
            // Every sign must hold at the same moment: the dialog exists and is visible, the main
            // window is disabled, the app counts a wait cursor and the cursor shown really is the
            // hourglass.
            const bool signs = wait && IsWindowVisible(wait) && main &&
                               !main->IsWindowEnabled() && AfxGetApp()->m_nWaitCursorCount > 0 &&
                               GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
            // Two counters are needed. withSigns above zero proves that the wait took place at
            // all, and withoutSigns at zero proves that no sleep went by without the signs.
            ++(signs ? withSigns : withoutSigns);
            RecordingHost::waitBriefly(milliseconds);
        }
        int withSigns = 0, withoutSigns = 0;
    } watching;
    // The watching host is local to this test, so host_ is put back as soon as the number has been
    // given and before `watching` goes out of scope.
    setEstimateHost(&watching);
    // The clock is the test's: the 15 s pass as the wait sleeps.
    const std::uint64_t start = platform::Clock::ticks();
    const EstimateFiles folder = EstimateFiles::current();
    // An empty lock file with the current time looks like one another computer has just made.
    // Nobody will remove it, so next() has to wait until it has aged past the stale limit.
    sample::writeFile(folder.file(EstimateFiles::kNumberLockName), "");
    const std::int32_t number = EstimateNumberFile(folder).next();
    setEstimateHost(&host_);
    // Less time than the stale limit would mean that the lock was broken while its owner could
    // still be working.
    EXPECT_GE(platform::Clock::ticks() - start, EstimateFolderLock::kStaleMilliseconds);
    EXPECT_EQ(number, 1000);
    EXPECT_GT(watching.withSigns, 0);
    EXPECT_EQ(watching.withoutSigns, 0);
    // After the wait everything is back as before: the dialog gone, the main window enabled and
    // the wait cursor count at zero. A count left above zero would keep the hourglass on.
    EXPECT_EQ(FindWindowA(nullptr, "Please Wait"), nullptr);
    EXPECT_TRUE(app_->mainWindow()->IsWindowEnabled());
    EXPECT_EQ(app_->m_nWaitCursorCount, 0);
}

TEST_F(WorksheetInKezTest, AnEstimateIsTypedSavedAndLoadedBack)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();

    chooseItem(0, kPartItem);
    typeCell(0, 0, "Brake pads");
    typeCell(3, 0, "45.50");
    // Item 2 of the type list is labor at the second rate, which the line reports as rate letter
    // 'B'.
    chooseItem(1, 2);  // "Rate 2"
    typeCell(0, 1, "Replace pads");
    typeCell(3, 1, "1.5");
    // A row with only a description and no type chosen is kept as a note; it must survive saving
    // and loading like the other lines.
    typeCell(0, 2, "Check rotors next visit");
    Estimate& estimate = *currentEstimate().estimate(false);
    EXPECT_EQ(estimate.info().carId(), 1068) << "the first line binds the estimate to the vehicle";
    // Three typed lines and the empty row that follows them make 4.
    ASSERT_EQ(page().grid().rowCount(), 4);
    EXPECT_EQ(page().grid().lineAt(1)->rateLetter(), 'B');
    EXPECT_EQ(page().grid().lineAt(0)->priceText(), "45.50");
    EXPECT_GT(std::filesystem::file_size(shot("worksheet-estimate.png")), 0u);

    pickTab(EstimateWks::CustomerTab);
    EstimateCustomerDlg& customer = control().customerPage();
    Robot::typeInto(customer.m_hWnd, IDC_CUSTOMER_NAME, "Ann Smith");
    Robot::typeInto(customer.m_hWnd, IDC_CUSTOMER_DAY_PHONE, "555-0100");
    EXPECT_GT(std::filesystem::file_size(shot("worksheet-customer.png")), 0u);
    // The customer's name reaches the estimate when the Customer tab is left, so the tab is
    // changed before the name is read.
    pickTab(EstimateWks::EstimateTab);
    EXPECT_EQ(estimate.info().customerName(), "Ann Smith");

    // Saving an unnamed estimate opens the name dialog inside OnSave, so the answer must be ready
    // beforehand. OnSave returns only after the click on OK.
    Robot::onModal([](HWND dialog) {
        Robot::typeInto(dialog, IDC_NAME_NAME, "Smith brakes");
        Robot::click(dialog, IDOK);
    });
    page().OnSave();
    Robot::onModal({});
    ASSERT_TRUE(estimate.isSaved());
    EXPECT_EQ(estimate.info().estimateName(), "Smith brakes");
    EXPECT_EQ(host_.events, std::vector<int>{Estimate::kSaveEvent});

    // The lock keeper stamps the saved estimate's lock through Kez's timers.
    const std::string lock = estimateLockKeeper().fileName();
    ASSERT_FALSE(lock.empty());
    // The lock is set a day back, so that a fresh stamp differs from it whatever the resolution of
    // the file system's times.
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(24));
    // The time is read back from the file instead of reusing the computed value, because the file
    // system may round what it stores.
    const auto before = std::filesystem::last_write_time(lock);
    // One second more than the keeper's interval makes sure that its timer comes due at least
    // once.
    Robot::stepClock(EstimateLockKeeper::kIntervalMilliseconds + 1000, 60000);
    EXPECT_NE(std::filesystem::last_write_time(lock), before);

    // Clearing leaves only the empty row, so the 4 rows found after loading must come from the
    // file.
    page().OnClear();
    EXPECT_EQ(page().grid().rowCount(), 1);
    std::string loadShot;
    Robot::onModal([&](HWND dialog) {
        loadShot = dir_.file("worksheet-load.png");
        Robot::screenshot(dialog, loadShot);
        // Only one estimate has been saved in this installation, so entry 0 of the list is it.
        Robot::chooseListItem(dialog, IDC_LOAD_LIST, 0);
        Robot::click(dialog, IDOK);
    });
    page().OnPrevious();
    Robot::onModal({});
    EXPECT_GT(std::filesystem::file_size(loadShot), 0u);
    ASSERT_EQ(page().grid().rowCount(), 4);
    EXPECT_EQ(page().grid().lineAt(2)->description(), "Check rotors next visit");
    EXPECT_EQ(currentEstimate().estimate(false)->info().customerName(), "Ann Smith");
}

// On the Customer tab each field's Alt letter goes to its field, the tab staying; no field's
// letter is a tab's (Estimate, Customer, Shop Jobs, Setup), whose Alt letters still pick them.
TEST_F(WorksheetInKezTest, TheCustomerTabsFieldLettersGoToTheirFieldsNotToOtherTabs)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    pickTab(EstimateWks::CustomerTab);
    EstimateCustomerDlg& customer = control().customerPage();
    // The program's loop offers each message to the windows it is for before dispatching it.
    platform::ModalLoops::FilterScope loop([](MSG& m) { return AfxGetApp()->PreTranslateMessage(&m) != FALSE; });
    // Each Alt letter with the field it must reach. 'E' is left out because it belongs to the
    // Estimate tab, which the end of the test picks with it.
    const std::pair<UINT, int> fields[] = {
        {'N', IDC_CUSTOMER_NAME},       {'A', IDC_CUSTOMER_ADDRESS},   {'Y', IDC_CUSTOMER_CITY},
        {'S', IDC_CUSTOMER_STATE},      {'Z', IDC_CUSTOMER_ZIP},       {'D', IDC_CUSTOMER_DAY_PHONE},
        {'V', IDC_CUSTOMER_NIGHT_PHONE}, {'F', IDC_CUSTOMER_FAX},      {'M', IDC_CUSTOMER_MILEAGE},
        {'I', IDC_CUSTOMER_VID},        {'W', IDC_CUSTOMER_WRITER},    {'C', IDC_CUSTOMER_TECH},
    };
    for (const auto& [letter, id] : fields) {
        Robot::key(letter, Robot::kAlt);
        HWND focus = ::GetFocus();
        HWND field = ::GetDlgItem(customer.m_hWnd, id);
        // For a combo box the focus sits on its inner edit control, so the field is also accepted
        // when it is the parent of the focused window.
        EXPECT_TRUE(focus == field || ::GetParent(focus) == field) << static_cast<char>(letter);
        EXPECT_EQ(control().selectedPage(), &customer) << static_cast<char>(letter);
    }
    Robot::key('E', Robot::kAlt);
    EXPECT_EQ(control().selectedPage(), &control().estimatePage());
}

// Escape on a worksheet tab, wherever the page's focus is, leaves the worksheet for the feature
// shown before it (the customer's typed fields stored first); Enter on a button presses it and
// on a page that does not take Enter does nothing. The worksheet never stays open on a hidden
// page, and its lines are there when it is shown again.
TEST_F(WorksheetInKezTest, EscapeLeavesTheWorksheetForThePreviousFeatureWithItsLines)
{
    app_->setCurrentCar(1068, nullptr);
    const HWND main = app_->mainWindow()->m_hWnd;
    // Puts the app's PreTranslateMessage in front of the robot's loop as in the running program.
    // Without it Escape and Enter would be dispatched as plain keys and the worksheet's handling
    // of them would not be tested.
    platform::ModalLoops::FilterScope loop(
        [&](MSG& msg) { return app_->PreTranslateMessage(&msg) != FALSE; });
    // Escape must leave from the Estimate, Customer and Setup tabs. The Shop Jobs case presses
    // Enter instead and must stay, so the next round starts from the worksheet and not from the
    // home feature.
    const struct {
        EstimateWks::Tab tab;
        UINT key;
        bool leaves;
    } cases[] = {{EstimateWks::EstimateTab, VK_ESCAPE, true},
                 {EstimateWks::CustomerTab, VK_ESCAPE, true},
                 {EstimateWks::ShopJobsTab, VK_RETURN, false},
                 {EstimateWks::SetupTab, VK_ESCAPE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tab));
        app_->features().showFeature(kHomeFeature);  // already there after the first Escape
        ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
        Robot::pump();
        // One row means an empty estimate, so the line is typed in the first round only. Later
        // rounds find it still there, which is part of what is tested.
        if (page().grid().rowCount() == 1)
            typeCell(0, 0, "Check brakes");
        pickTab(c.tab);
        TabPage* shown = control().selectedPage();
        ASSERT_NE(shown, nullptr);
        // The name is typed but no other tab is picked, so the estimate can only get it from the
        // Escape that leaves the worksheet. It is checked after the loop.
        if (c.tab == EstimateWks::CustomerTab)
            Robot::typeInto(shown->m_hWnd, IDC_CUSTOMER_NAME, "Ann Smith");
        ::SetFocus(::GetNextDlgTabItem(shown->m_hWnd, nullptr, FALSE));
        Robot::key(c.key);
        Robot::pump();
        const Feature* current = app_->features().currentFeature();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->type(), c.leaves ? kHomeFeature : kWorksheetFeature);
        // Staying on the worksheet is not enough by itself: the tab's page must also still be
        // visible, otherwise the worksheet would be open with nothing to see.
        if (!c.leaves) {
            EXPECT_TRUE(::IsWindowVisible(shown->m_hWnd));
        }
    }
    EXPECT_EQ(currentEstimate().estimate(false)->info().customerName(), "Ann Smith");
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    // The one typed line and the empty row after it; a second "Check brakes" from a later round
    // would make 3.
    ASSERT_EQ(page().grid().rowCount(), 2);
    EXPECT_EQ(page().grid().lineAt(0)->description(), "Check brakes");
    EXPECT_TRUE(::IsWindowVisible(control().selectedPage()->m_hWnd));
    EXPECT_TRUE(::IsWindow(main));
}

// Closing Kez with an unnamed estimate: the save question's default "Yes" opens the name
// dialog. A user who cancels it keeps Kez open; a dialog nobody answers (an unattended run)
// lets the close through with the estimate saved under a name made from the time.
TEST_F(WorksheetInKezTest, ClosingWithNobodyToNameTheEstimateSavesItUnderAMadeName)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    typeCell(0, 0, "Check brakes");
    const HWND main = app_->mainWindow()->m_hWnd;
    EstimateDirectory index(EstimateFiles::current());

    // Plays the user who cancels the name dialog. Kez must stay open, keep the estimate and leave
    // nothing in the estimate directory.
    Robot::onModal([](HWND dialog) { Robot::click(dialog, IDCANCEL); });
    ::SendMessageA(main, WM_CLOSE, 0, 0);
    // With the handler removed nobody answers the name dialog, which is the unattended case for
    // the second close.
    Robot::onModal({});
    EXPECT_TRUE(IsWindow(main));
    ASSERT_NE(currentEstimate().estimate(false), nullptr);
    index.load();
    EXPECT_TRUE(index.entries().empty());

    ::SendMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
    index.load();
    ASSERT_EQ(index.entries().size(), 1u);
    // The expected name is made from the same platform clock as the saved one. They agree to the
    // second only because that clock has not moved on since the close. The text takes 34
    // characters, so 48 bytes are enough.
    const std::tm now = platform::Clock::localTime(platform::Clock::now());
    char name[48];
    std::strftime(name, sizeof name, "Unattended run %m/%d/%Y %H:%M:%S", &now);
    EXPECT_EQ(index.entries()[0].name, name);
    // Kez has closed by now, so the estimate is read from its file; that shows the line reached
    // the disk and not just memory.
    auto saved = Estimate::readFile(index.folder().file(index.entries()[0].fileName));
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->root().childCount(), 1);
    EXPECT_EQ(saved->root().child(0)->description(), "Check brakes");
}

TEST_F(WorksheetInKezTest, PrintingAsksForCopiesAndNumbersTheEstimateOnce)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    typeCell(0, 0, "Check brakes");
    Estimate& estimate = *currentEstimate().estimate(false);
    ASSERT_EQ(estimate.serialNumber(), 0);
    PrinterManager printer;  // the test machine's printer, or none (message 40197)

    // Cancel and 0 copies print nothing and give no number.
    for (const char* copies : {"", "0"}) {
        Robot::onModal([&](HWND dialog) {
            if (*copies == '\0') {
                Robot::click(dialog, IDCANCEL);
                return;
            }
            Robot::typeInto(dialog, IDC_ESTIMATE_PRINT_COPIES, copies);
            Robot::click(dialog, IDOK);
        });
        printAndNumber(estimate, printer);
        Robot::onModal({});
        EXPECT_EQ(estimate.serialNumber(), 0) << copies;
    }

    // Letters are refused with message 40194; two copies then number the estimate once.
    platform::MessageBoxes::clearLog();
    std::string shot;
    Robot::onModal([&](HWND dialog) {
        // Only the handler's first run takes the picture and tries "two". The refusal leaves the
        // dialog open, so the same run goes on to type the valid count over it.
        if (shot.empty()) {
            shot = dir_.file("estimate-print.png");
            Robot::screenshot(dialog, shot);
            Robot::typeInto(dialog, IDC_ESTIMATE_PRINT_COPIES, "two");
            Robot::click(dialog, IDOK);
            EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open after message 40194";
        }
        // The blanks around the 2 are accepted, as readCopies does in the table test below.
        Robot::typeInto(dialog, IDC_ESTIMATE_PRINT_COPIES, " 2 ");
        Robot::click(dialog, IDOK);
    });
    printAndNumber(estimate, printer);
    Robot::onModal({});
    ASSERT_FALSE(platform::MessageBoxes::log().empty());
    EXPECT_EQ(platform::MessageBoxes::log().front().helpId, 3060u);
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    const std::int32_t serial = estimate.serialNumber();
    EXPECT_GT(serial, 0);
    printAndNumber(estimate, printer);  // the dialog answers 2 again
    // The number is given at the first printing and then kept: printing again must not use up
    // another one.
    EXPECT_EQ(estimate.serialNumber(), serial);
}

// Blanks around the digits are skipped and an empty text counts as 0, while a sign, a point or a
// letter is refused. 2147483647 is the largest int and passes; one more is refused, as is a number
// of twenty nines, which would not even fit in 64 bits.
TEST(EstimatePrintDlgTest, CopiesAreDigitsOnly)
{
    const struct {
        const char* text;
        bool valid;
        int copies;
    } cases[] = {
        {"1", true, 1},     {" 12\t", true, 12}, {"", true, 0},           {"0", true, 0},
        {"-1", false, 0},   {"1.5", false, 0},   {"2x", false, 0},         {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a refused text must leave 0 behind and cannot show the count of
        // the case before.
        int copies = 0;
        EXPECT_EQ(EstimatePrintDlg::readCopies(c.text, copies), c.valid) << c.text;
        EXPECT_EQ(copies, c.copies) << c.text;
    }
}

TEST_F(WorksheetInKezTest, LoadingAnotherVehiclesEstimateOffersToMakeItsVehicleCurrent)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    typeCell(0, 0, "Check brakes");
    Robot::onModal([](HWND dialog) {
        Robot::typeInto(dialog, IDC_NAME_NAME, "Jones");
        Robot::click(dialog, IDOK);
    });
    page().OnSave();
    Robot::onModal({});
    ASSERT_TRUE(currentEstimate().estimate(false)->isSaved());
    page().OnClear();

    // Only the id is filled in; selectById finds the vehicle by it and returns the id it selected.
    // Both the vehicle and the app's current car are then moved to 1027, so that the loaded
    // estimate belongs to another one.
    Car other;
    other.carId = 1027;
    ASSERT_EQ(app_->currentVehicle()->selectById(other, false), 1027);
    app_->setCurrentCar(1027, nullptr);
    ASSERT_EQ(app_->currentCarId(), 1027);
    std::vector<std::string> shown;
    // One handler serves both dialogs that loading brings up: the one with the list is the load
    // dialog, the other the vehicle question. Two texts are kept for each vehicle question, so a
    // size of 2 means it was asked exactly once.
    Robot::onModal([&](HWND dialog) {
        if (GetDlgItem(dialog, IDC_LOAD_LIST)) {
            Robot::chooseListItem(dialog, IDC_LOAD_LIST, 0);
            Robot::click(dialog, IDOK);
            return;
        }
        char text[256] = {};
        GetDlgItemTextA(dialog, IDC_CAR_ESTIMATE, text, sizeof text);
        shown.push_back(text);
        GetDlgItemTextA(dialog, IDC_CAR_CURRENT, text, sizeof text);
        shown.push_back(text);
        // OK accepts the offer, which makes 1068, the vehicle the estimate is bound to, current
        // again.
        Robot::click(dialog, IDOK);
    });
    page().OnPrevious();
    Robot::onModal({});
    ASSERT_EQ(shown.size(), 2u) << "the vehicle dialog was shown";
    EXPECT_NE(shown[0].find("Cherokee"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0], shown[1]) << "the current vehicle is another";
    EXPECT_EQ(app_->currentCarId(), 1068) << "the estimate's vehicle is current again";
    EXPECT_EQ(currentEstimate().estimate(false)->info().carId(), 1068);
}


// A feature of a type with a visited tree filled by hand.
class VisitedFeature : public Feature {
public:
    VisitedFeature(int type, std::string title) : Feature(type, 0), title_(std::move(title)) {}
    // Hands out the hand-filled tree in place of one built by browsing; the feature keeps
    // ownership.
    History* visitedTree() override { return &tree_; }
    std::string title() override { return title_; }
    // Adds an entry as the last child of `parent` (the root when null).
    HistoryNode* visit(HistoryNode* parent, const std::string& name, bool read = false)
    {
        HistoryNode& above = parent ? *parent : tree_.root();
        // `slot` points at the link to fill, not at a node: first the parent's child link, then
        // each sibling's next link. An empty parent and a long chain are thus handled alike; with
        // two children present the walk ends at the second one's empty next.
        std::unique_ptr<HistoryNode>* slot = &above.child;
        while (*slot)
            slot = &(*slot)->next;
        *slot = std::make_unique<HistoryNode>();
        (*slot)->name_ = name;
        (*slot)->read = read;
        (*slot)->parent = &above;
        // The tree owns the new node. The plain pointer returned serves as the parent of a further
        // visit and stays valid as long as the feature lives, also after the feature has been
        // moved into a list by its unique_ptr.
        return slot->get();
    }

private:
    History tree_;
    std::string title_;
};

// Builds four features: repair with entries on three levels, estimating with a top level only, one
// of type 3 with a deeper entry, and maintenance with no entries. The sheet made from them is
// compared with a stored text.
TEST(InformationAccessListTest, ListsEntriesBelowTheTopLevelOfThreeFeatureTypes)
{
    std::vector<std::unique_ptr<Feature>> features;
    auto repair = std::make_unique<VisitedFeature>(kDescriptionsFeature, "Descriptions and Repair");
    HistoryNode* engine = repair->visit(nullptr, "Engine");
    repair->visit(repair->visit(engine, "Cylinder head", true), "Torque \x9B" "specs");
    repair->visit(repair->visit(engine, "Documentation"), "Wiring");
    auto estimate = std::make_unique<VisitedFeature>(kEstimateFeature, "Estimating");
    estimate->visit(nullptr, "Brakes");  // the top level alone lists nothing
    auto other = std::make_unique<VisitedFeature>(3, "Specifications");
    other->visit(other->visit(nullptr, "Engine"), "Firing order");
    features.push_back(std::move(repair));
    features.push_back(std::move(estimate));
    features.push_back(std::move(other));
    features.push_back(std::make_unique<VisitedFeature>(kMaintenanceFeature, "Maintenance"));

    EXPECT_EQ(test::readableMarkup(listAccessedInformation(features)),
              test::fileText(std::string(KEZ_WORKSHEET_GOLDEN_DIR) + "/information-access-list.txt"));

    // Without the repair feature only entries that do not count are left: a top-level one and the
    // deeper one of type 3, a type the list leaves out. The result must be empty, not a sheet of
    // bare headings.
    features.erase(features.begin());
    EXPECT_EQ(listAccessedInformation(features), "") << "titles alone make no sheet";
}

TEST_F(WorksheetInKezTest, InformationAccessSetupStoresTheChargeInCents)
{
    // The amount is stored in hundredths and read leniently: "19.99" becomes 1999, and " 5.5x"
    // becomes 550 with the blank and the letter ignored. In the last two cases the charge ends up
    // off, so the amount field is disabled, the typing has no effect and the 1999 stored before
    // stays.
    const struct {
        int noEws;
        int storedActive;
        bool clickActive;
        const char* amount;
        const char* active;
        const char* cents;
    } cases[] = {
        {0, 0, true, "19.99", "1", "1999"},
        {0, 1, false, " 5.5x", "1", "550"},
        {0, 1, true, "7", "0", "1999"},      // a disabled amount keeps its text
        {1, 1, false, "3.00", "0", "1999"},  // estimating off: the charge shows and stays off
    };
    std::string shot;
    for (const auto& c : cases) {
        writeProfileInt("Options", "NoEWS", c.noEws);
        writeProfileInt(InformationAccessSettings::kSection, "Active", c.storedActive);
        writeProfileInt(InformationAccessSettings::kSection, "Amount", 1999);
        // The settings object lives as long as the process. It is reset after the profile has been
        // written, so that the dialog shows the values of this case and not those of the one
        // before.
        informationAccessSettings() = {};
        bool amountEnabled = false;
        Robot::onModal([&](HWND dialog) {
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDC_IA_ACTIVE)) != 0, c.noEws != 1);
            char text[16] = {};
            GetDlgItemTextA(dialog, IDC_IA_AMOUNT, text, sizeof text);
            EXPECT_STREQ(text, "19.99");
            if (shot.empty()) {
                shot = dir_.file("information-access-setup.png");
                Robot::screenshot(dialog, shot);
            }
            if (c.clickActive)
                Robot::click(dialog, IDC_IA_ACTIVE);
            // Noted while the dialog is open, after the box was clicked, because the field no
            // longer exists when the run returns.
            amountEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_IA_AMOUNT)) != 0;
            Robot::typeInto(dialog, IDC_IA_AMOUNT, c.amount);
            Robot::click(dialog, IDOK);
        });
        EXPECT_EQ(runInformationAccessSetup(), 1);
        Robot::onModal({});
        EXPECT_EQ(amountEnabled, std::string(c.active) == "1") << c.amount;
        EXPECT_EQ(getProfileString(InformationAccessSettings::kSection, "Active", ""), c.active) << c.amount;
        EXPECT_EQ(getProfileString(InformationAccessSettings::kSection, "Amount", ""), c.cents) << c.amount;
    }
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    informationAccessSettings() = {};
}

TEST_F(WorksheetInKezTest, LeavingAVehiclePrintsTheSheetOfVisitedInformation)
{
    platform::PrinterInfo pdf;
    pdf.name = "Information Access PDF";
    pdf.spoolFolder = dir_.file("spool");
    ASSERT_TRUE(platform::Printers::define(pdf));
    ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
    informationAccessSettings() = {};
    writeProfileInt(InformationAccessSettings::kSection, "Active", 1);
    writeProfileInt(InformationAccessSettings::kSection, "Amount", 1250);
    // The full record is looked up first and then selected, because the sheet is printed for the
    // vehicle's description; the assertion below makes sure that it is not empty.
    const Car car = app_->currentVehicle()->carDb().find(1068, true);
    ASSERT_EQ(app_->currentVehicle()->selectById(car, false), 1068);
    app_->setCurrentCar(1068, nullptr);
    History* visited = app_->features().featureOfType(kDescriptionsFeature)->visitedTree();
    ASSERT_NE(visited, nullptr);
    // Gives the parent a single child, replacing any chain it had, and returns it so that calls
    // can be nested. The child needs its parent link set by hand because nothing else does it
    // here.
    auto entry = [](HistoryNode& parent, const char* name) {
        parent.child = std::make_unique<HistoryNode>();
        parent.child->name_ = name;
        parent.child->parent = &parent;
        return parent.child.get();
    };
    // Two levels are needed: an entry at the top level alone is not listed, and without listed
    // entries there would be no sheet to print.
    entry(*entry(visited->root(), "Brakes"), "Front pads");
    ASSERT_FALSE(app_->currentVehicle()->copyCar().description.empty());
    ASSERT_FALSE(listAccessedInformation(app_->features().mainFeatures()).empty());
    PrinterManager printer;
    // Counts the documents spooled so far, 0 while the spool folder does not exist yet.
    auto printed = [&] {
        return std::filesystem::exists(pdf.spoolFolder) ? test::filesIn(pdf.spoolFolder).size() : 0u;
    };

    // "0", an empty field and Cancel print nothing; letters are refused with 40215.
    const struct {
        std::vector<const char*> typed;
        size_t sheets;
        const char* print;
        const char* count;
    } cases[] = {
        {{"0"}, 0, "<none>", "<none>"},
        {{""}, 0, "<none>", "<none>"},
        {{"two", "2"}, 2, "<none>", "2"},
        {{"-1"}, 2, "0", "2"},
    };
    std::string shot;
    for (const auto& c : cases) {
        platform::MessageBoxes::clearLog();
        size_t step = 0;
        Robot::onModal([&](HWND dialog) {
            if (shot.empty()) {
                shot = dir_.file("information-access-print.png");
                Robot::screenshot(dialog, shot);
            }
            char text[16] = {};
            GetDlgItemTextA(dialog, IDC_IA_COPIES, text, sizeof text);
            // The field opens with 1. If the handler is entered again after the refused "two",
            // that text must still be in the field, and `step` then carries on with the next one.
            EXPECT_STREQ(text, step == 0 ? "1" : "two");
            while (step < c.typed.size()) {
                SetDlgItemTextA(dialog, IDC_IA_COPIES, c.typed[step++]);
                Robot::click(dialog, IDOK);
            }
        });
        EXPECT_EQ(printInformationAccessCharge(printer), 1);
        Robot::onModal({});
        EXPECT_EQ(printed(), c.sheets) << c.typed[0];
        // Each text but the last of a case is refused with one message, so {"two", "2"} logs one
        // and the single entries none.
        EXPECT_EQ(platform::MessageBoxes::log().size(), c.typed.size() - 1) << c.typed[0];
        EXPECT_EQ(getProfileString(InformationAccessSettings::kSection, "Print", "<none>"), c.print);
        EXPECT_EQ(getProfileString(InformationAccessSettings::kSection, "Count", "<none>"), c.count);
    }
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    // Reads the sheet back as text with pdftotext, which must be installed on the test machine.
    // The stored amount of 1250 must appear as $12.50.
    std::string text = test::run("pdftotext -layout " +
                                 test::shellQuoted(pdf.spoolFolder + "/" + test::filesIn(pdf.spoolFolder)[0]) + " -");
    for (const char* expected : {"Information accessed for a", "Front pads", "Information Charge: $12.50"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // Switched off: no dialog is shown any more.
    Robot::onModal([](HWND) { ADD_FAILURE() << "the sheet is switched off"; });
    // "Print" is still 0 from the last case. The call must return 1 without showing a dialog, and
    // the handler fails the test if one appears.
    EXPECT_EQ(printInformationAccessCharge(printer), 1);
    Robot::onModal({});
    informationAccessSettings() = {};
    platform::Printers::remove(pdf.name);
}

// Runs the dialog with the robot's steps and a screenshot of it as it opened.
template <class Dialog>
void runSetupDialog(const std::string& shot, const std::function<void(HWND)>& steps)
{
    Robot::onModal([&](HWND dialog) {
        if (!shot.empty())
            Robot::screenshot(dialog, shot);
        steps(dialog);
    });
    Dialog().DoModal();
    Robot::onModal({});
}

std::string setupValue(const char* key) { return getProfileString(EstimateSetup::kSection, key, "<none>"); }

// Reads the text of a control, up to 63 characters; the tests use it for plain edit fields as well
// as for combo boxes.
std::string comboText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A typed city not in the list is added to it, a known one is not added twice. A two-letter state
// is stored in capitals ("fl" as "FL"), anything longer as typed. The rate is stored as 65 plus
// the entry's index, so entry 2 gives 67 and an untouched box 65.
TEST_F(WorksheetInKezTest, EstimateDefaultsStoreTypedValuesAndPickLists)
{
    const struct {
        const char* city;
        const char* state;
        int rate;  // -1 leaves the box
        const char* storedCity;
        const char* cities;
        const char* storedState;
        const char* storedRate;
    } cases[] = {
        {"Lakeland", "fl", -1, "Lakeland", "Tampa|Brandon|Clearwater|St. Petersburg|Lakeland|", "FL", "65"},
        {"Tampa", "fla", 2, "Tampa", "Tampa|Brandon|Clearwater|St. Petersburg|Lakeland|", "fla", "67"},
    };
    for (const auto& [key, value] : {std::pair{"Default City", "Tampa"}, {"Default State", "FL"},
                                     {"Cities", "Tampa|Brandon|Clearwater|St. Petersburg|"},
                                     {"States", "FL|GA|"}})
        writeProfileString(EstimateSetup::kSection, key, value);
    std::string shot = dir_.file("estimate-defaults.png");
    for (const auto& c : cases) {
        runSetupDialog<EstimateDefaults>(shot, [&](HWND dialog) {
            EXPECT_EQ(comboText(dialog, IDC_DEFAULTS_CITY), "Tampa");
            Robot::typeInto(dialog, IDC_DEFAULTS_CITY, c.city);
            Robot::typeInto(dialog, IDC_DEFAULTS_STATE, c.state);
            if (c.rate >= 0)
                Robot::chooseComboItem(dialog, IDC_DEFAULTS_LABOR_RATE, c.rate);
            Robot::click(dialog, IDOK);
        });
        EXPECT_EQ(setupValue("Default City"), c.storedCity);
        EXPECT_EQ(setupValue("Cities"), c.cities);
        EXPECT_EQ(setupValue("Default State"), c.storedState);
        EXPECT_EQ(setupValue("Default Labor Rate"), c.storedRate);
        // Only the default city goes back to its start value. The list keeps the city added by the
        // first case, which is why the second case expects it there too.
        writeProfileString(EstimateSetup::kSection, "Default City", "Tampa");
        shot.clear();
    }
    EXPECT_GT(std::filesystem::file_size(dir_.file("estimate-defaults.png")), 0u);

    // 67 shows "Labor Rate 3"; unchanged values write nothing and keep the current estimate.
    writeProfileString(EstimateSetup::kSection, "Default State", "FL");
    writeProfileString(EstimateSetup::kSection, "States", "FL|GA|");
    // The whole profile as text. Comparing it after a dialog shows that nothing at all was
    // written, not just that the checked keys are unchanged.
    const std::string before = test::fileText(profileFile());
    Estimate* estimate = currentEstimate().estimate(true);
    runSetupDialog<EstimateDefaults>("", [&](HWND dialog) {
        EXPECT_EQ(comboText(dialog, IDC_DEFAULTS_LABOR_RATE), "Labor Rate 3");
        Robot::click(dialog, IDOK);
    });
    EXPECT_EQ(test::fileText(profileFile()), before);
    // The same pointer as before: OK without changes must not replace the estimate the user is
    // working on.
    EXPECT_EQ(currentEstimate().estimate(false), estimate);

    // Enter over a chosen entry replaces it and keeps the dialog open; Cancel forgets it.
    runSetupDialog<EstimateDefaults>("", [&](HWND dialog) {
        Robot::chooseComboItem(dialog, IDC_DEFAULTS_CITY, 1);  // Brandon
        Robot::typeInto(dialog, IDC_DEFAULTS_CITY, "Dover");
        // Enter in the city box is taken as "replace the chosen entry" and must not reach the
        // default button, which would close the dialog.
        Robot::key(VK_RETURN);
        ASSERT_TRUE(IsWindow(dialog));
        HWND box = GetDlgItem(dialog, IDC_DEFAULTS_CITY);
        // A start index of -1 searches the list from its beginning. The old entry must be gone and
        // the new one present, which shows a replacement and not an addition.
        EXPECT_EQ(SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>("Brandon")), CB_ERR);
        EXPECT_NE(SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>("Dover")), CB_ERR);
        Robot::click(dialog, IDCANCEL);
    });
    EXPECT_EQ(test::fileText(profileFile()), before);
}

// Each text has a field of its own for each alignment, with only the chosen one visible. Changing
// the alignment (0 left, 1 centre, 2 right) hides one field and carries the text over to the next.
TEST_F(WorksheetInKezTest, EstimateHeaderMovesTextBetweenAlignmentsAndEndsItWithABreak)
{
    std::string shot = dir_.file("estimate-header.png");
    runSetupDialog<EstimateHeader>(shot, [&](HWND dialog) {
        // The sample's header is centred, its subheader on the left.
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_HEADER_CENTER)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_HEADER_LEFT)));
        Robot::typeInto(dialog, IDC_HEADER_CENTER, "Joe's Garage");
        Robot::chooseComboItem(dialog, IDC_HEADER_ALIGNMENT, 2);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_HEADER_CENTER)));
        EXPECT_EQ(comboText(dialog, IDC_HEADER_RIGHT), "Joe's Garage");
        Robot::chooseComboItem(dialog, IDC_SUBHEADER_ALIGNMENT, 1);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_SUBHEADER_CENTER)));
        Robot::typeInto(dialog, IDC_SUBHEADER_CENTER, "");
        Robot::setCheck(dialog, IDC_HEADER_PRINT_DATE, false);
        Robot::click(dialog, IDOK);
    });
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    EstimateSetup setup;
    // A text is stored with a closing '|' as its line break, but an empty one stays empty and gets
    // no break. The footer was not touched and keeps its alignment.
    EXPECT_EQ(setup.headerText(), "Joe's Garage|");
    EXPECT_EQ(setup.headerAlignment(), 2);
    EXPECT_EQ(setup.subheaderText(), "");
    EXPECT_EQ(setup.subheaderAlignment(), 1);
    EXPECT_EQ(setup.footerAlignment(), 1);
    EXPECT_EQ(setup.printDateAndTime(), 0);
}

TEST_F(WorksheetInKezTest, EstNumShowsTheNumberAndRefusesWhatTheFileCannotFollow)
{
    currentEstimate().estimate(true)->setSerialNumber(1234);
    std::string shot = dir_.file("estimate-number.png");
    platform::MessageBoxes::clearLog();
    runSetupDialog<EstNum>(shot, [&](HWND dialog) {
        EXPECT_EQ(comboText(dialog, IDC_ESTIMATE_NUMBER_CURRENT), "1234");
        // The largest 32-bit number is refused although it fits, because the number after it would
        // not. Each refusal keeps the dialog open and empties the field, so the next text starts
        // clean.
        for (const char* refused : {"abc", "-5", "0", "2147483647", "99999999999"}) {
            Robot::typeInto(dialog, IDC_ESTIMATE_NUMBER_NEW, refused);
            Robot::click(dialog, IDOK);
            EXPECT_TRUE(IsWindow(dialog)) << refused;
            EXPECT_EQ(comboText(dialog, IDC_ESTIMATE_NUMBER_NEW), "") << refused;
        }
        Robot::typeInto(dialog, IDC_ESTIMATE_NUMBER_NEW, "2000");
        Robot::click(dialog, IDOK);
    });
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    // One message for each of the five refused texts and none for 2000, which is stored.
    ASSERT_EQ(platform::MessageBoxes::log().size(), 5u);
    EXPECT_EQ(platform::MessageBoxes::log().front().helpId, 4032u);
    EXPECT_EQ(setupValue("EstimateSerialNumber"), "2000");
}

TEST_F(WorksheetInKezTest, EstimateRatesRefuseBadFieldsAndAskWhetherChangesBecomeDefaults)
{
    writeProfileString("Estimate Rates", "Labor Rate 1", "95.00");
    writeProfileString("Estimate Rates", "Service Tax", "6.0");
    std::string shot = dir_.file("estimate-rates.png");
    std::string baseShot = dir_.file("rate-base.png");
    platform::MessageBoxes::clearLog();
    // Both rows make the same changes and differ only in the answer to the second dialog. "This
    // estimate only" must leave the shop's 95.00 alone, so it runs first; the other answer
    // overwrites that value in the profile.
    const struct {
        int answer;  // RateBaseDlg's choice, -1 for Cancel
        const char* storedRate;
        bool follows;
    } cases[] = {
        {1, "95.00", false},   // this estimate only
        {0, "100.00", true},   // the shop's defaults
    };
    for (const auto& c : cases) {
        // Starts each row with a new estimate, whose rates come from the stored defaults and not
        // from the row before.
        currentEstimate().discard();
        bool first = true;
        Robot::onModal([&](HWND dialog) {
            // OK on the changed rates opens the base dialog, so the handler also gets that one and
            // tells it by its choice control. The click is needed only for answer 1; answer 0 is
            // what the dialog opens with.
            if (GetDlgItem(dialog, RateBaseDialog::kChoice)) {  // the base dialog
                Robot::screenshot(dialog, baseShot);
                if (c.answer == 1)
                    Robot::click(dialog, 4352);
                Robot::click(dialog, IDOK);
                return;
            }
            if (first && !shot.empty()) {
                Robot::screenshot(dialog, shot);
                EXPECT_EQ(comboText(dialog, 4251), "95.00");
                EXPECT_EQ(comboText(dialog, EstimateRatesForm::kServiceTaxChoice), "Charged");
                // Two bad fields: one message names both, the focus goes to the first.
                SetDlgItemTextA(dialog, 4251, "-5");
                // Two points make no number, and the -5 above is refused for a labor rate. Not
                // every field refuses a minus sign: the -10 typed further down is accepted.
                SetDlgItemTextA(dialog, 4257, "1.2.3");
                Robot::click(dialog, IDOK);
                EXPECT_TRUE(IsWindow(dialog));
                EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 4251));
                shot.clear();
            }
            first = false;
            SetDlgItemTextA(dialog, 4251, "100");
            SetDlgItemTextA(dialog, 4257, "7.5");
            SetDlgItemTextA(dialog, 4254, "-10");
            Robot::chooseComboItem(dialog, EstimateRatesForm::kServiceTaxChoice, 0);
            Robot::click(dialog, IDOK);
        });
        EstimateRates().DoModal();
        Robot::onModal({});
        const EstimateRateValues& rates = currentEstimate().estimate(false)->rates();
        EXPECT_EQ(rates.valueText(0), "100.00");
        // The stored texts are in a fixed form, not as typed: 100 becomes "100.00" and -10 becomes
        // "-10.0".
        EXPECT_EQ(rates.valueText(6), "-10.0");
        EXPECT_EQ(rates.valueText(5), "0.0") << "the unchanged service tax with entry 0";
        EXPECT_EQ(rates.followsDefaults(), c.follows);
        EXPECT_EQ(getProfileString("Estimate Rates", "Labor Rate 1", ""), c.storedRate);
    }
    // Two bad fields in the first row still give a single message, and the second row adds none.
    // The message names the fields in the order of the form, labor rate before tax.
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    const platform::MessageBoxRecord& box = platform::MessageBoxes::log().front();
    EXPECT_EQ(box.helpId, 3074u);
    EXPECT_NE(box.text.find("Labor Rate 1: "), std::string::npos) << box.text;
    EXPECT_LT(box.text.find("Labor Rate 1"), box.text.find("Parts Tax")) << box.text;
    EXPECT_NE(box.text.find(" (ERROR #3090)"), std::string::npos) << box.text;
    EXPECT_GT(std::filesystem::file_size(dir_.file("estimate-rates.png")), 0u);
    EXPECT_GT(std::filesystem::file_size(baseShot), 0u);
}

TEST_F(WorksheetInKezTest, TheSetupTabOpensTheSetUpDialogsAndTheDisplayOptions)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kWorksheetFeature));
    Robot::pump();
    pickTab(EstimateWks::SetupTab);
    EXPECT_GT(std::filesystem::file_size(shot("worksheet-setup.png")), 0u);
    HWND setup = control().setupPage().m_hWnd;

    // Each button opens its dialog; Cancel stores nothing.
    const std::pair<int, int> buttons[] = {{IDC_SETUP_RATES, 4251},
                                           {IDC_SETUP_DEFAULTS, IDC_DEFAULTS_CITY},
                                           {IDC_SETUP_HEADER, IDC_HEADER_ALIGNMENT},
                                           {IDC_SETUP_SERIAL_NUMBER, IDC_ESTIMATE_NUMBER_NEW}};
    for (const auto& [button, control] : buttons) {
        bool opened = false;
        // The init capture copies the control id, as a structured binding cannot be captured
        // directly before C++20. Within this loop `control` means that id and hides the fixture's
        // method.
        Robot::onModal([&, control = control](HWND dialog) {
            opened = GetDlgItem(dialog, control) != nullptr;
            Robot::click(dialog, IDCANCEL);
        });
        Robot::click(setup, button);
        Robot::onModal({});
        EXPECT_TRUE(opened) << button;
    }

    // Unit prices and no part numbers are written; hours again write 0.
    std::string optionsShot;
    for (const bool unitPrices : {true, false}) {
        Robot::onModal([&](HWND dialog) {
            if (optionsShot.empty()) {
                optionsShot = dir_.file("estimate-display-options.png");
                Robot::screenshot(dialog, optionsShot);
            }
            Robot::click(dialog, unitPrices ? IDC_DISPLAY_UNIT_PRICES : IDC_DISPLAY_HOURS);
            Robot::setCheck(dialog, IDC_DISPLAY_PART_NUMBERS, false);
            Robot::click(dialog, IDOK);
        });
        Robot::click(setup, IDC_SETUP_DISPLAY);
        Robot::onModal({});
        // A new object is made after each run so that the check sees what the dialog stored. Unit
        // prices are stored as 1 and hours as 0.
        EstimateSetup stored;
        EXPECT_EQ(stored.laborTotalType(), unitPrices ? 1 : 0);
        EXPECT_EQ(stored.printPartNumbers(), 0);
    }
    EXPECT_GT(std::filesystem::file_size(optionsShot), 0u);

    Robot::click(setup, IDC_SETUP_RETURN);
    Robot::pump();
    // The return button must lead back to tab 0, the Estimate tab.
    EXPECT_EQ(SendMessageA(GetDlgItem(control().m_hWnd, TabControl::kControlId), TCM_GETCURSEL, 0, 0), 0);
}

TEST(FaxCoverTest, MissingFieldsAndTheCover)
{
    FaxFields fields;
    fields.contact = "Ann Porter";
    fields.request = "Wiring diagram of the blower motor";
    // The missing fields are named in a fixed order with a comma between them and a blank in
    // front, so that the text can follow straight on a message. Filled fields are left out;
    // nothing missing gives an empty text.
    EXPECT_EQ(faxMissingFields(fields), " Phone Number, Company Name, FAX Number");
    EXPECT_EQ(faxMissingFields(FaxFields{}), " Phone Number, Company Name, FAX Number, Contact, Data");
    fields.phone = "(813) 555-0100";
    // The literal is split because 'A' is a hex digit: written in one piece, the escape would take
    // it in and no longer mean the single character 0x9B.
    fields.company = "Main Street \x9B" "Auto";
    fields.fax = "(813) 555-0101";
    EXPECT_EQ(faxMissingFields(fields), "");
    fields.vehicle = "1995 Jeep Cherokee 4.0L L6 VIN S";
    fields.otherVehicle = "Built 06/95";

    const std::vector<WhereAmIEntry> path = {{"Descriptions and Repair", 0}, {"Engine", 0},
                                             {"Cylinder head", 0}};
    EXPECT_EQ(test::readableMarkup(faxCoverText(fields, kDescriptionsFeature, path)),
              test::fileText(std::string(KEZ_WORKSHEET_GOLDEN_DIR) + "/fax-cover.txt"));
    // For a feature of type 1 the cover says "Not Available" where the path would stand, although
    // a path is given.
    const std::string worksheet = faxCoverText(fields, 1, {{"Worksheet", 0}});
    EXPECT_NE(worksheet.find("Application Where Am I:\n\x9B 7G\x9B 0mNot Available\n\n"), std::string::npos);
}

TEST_F(WorksheetInKezTest, TheFaxCoverNamesMissingFieldsAndKeepsTheShopsData)
{
    // Registers the dialog behind the showFaxDialog seam, through which the test opens it as the
    // program would. TearDown clears the seams again.
    registerFaxDialog();
    platform::MessageBoxes::clearLog();
    std::string shot = dir_.file("fax.png");
    Robot::onModal([&](HWND dialog) {
        Robot::screenshot(dialog, shot);
        SetDlgItemTextA(dialog, IDC_FAX_CONTACT, "Ann Porter");
        SetDlgItemTextA(dialog, IDC_FAX_REQUEST, "Blower motor wiring");
        Robot::click(dialog, IDC_FAX_SEND);
        ASSERT_TRUE(IsWindow(dialog));
        SetDlgItemTextA(dialog, IDC_FAX_PHONE, "(813) 555-0100");
        SetDlgItemTextA(dialog, IDC_FAX_COMPANY, "Main Street Auto");
        SetDlgItemTextA(dialog, IDC_FAX_NUMBER, "(813) 555-0101");
        Robot::click(dialog, IDC_FAX_SEND);  // no printer here: 40197, and the dialog closes
    });
    appCommandSeams().showFaxDialog();
    Robot::onModal({});
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    // The first send names the missing fields and keeps the dialog open; the second has them all
    // and fails only for want of a printer. The shop's data must be stored even so.
    ASSERT_EQ(platform::MessageBoxes::log().size(), 2u);
    EXPECT_NE(platform::MessageBoxes::log()[0].text.find(" Phone Number, Company Name, FAX Number"),
              std::string::npos) << platform::MessageBoxes::log()[0].text;
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 4031u);
    EXPECT_EQ(platform::MessageBoxes::log()[1].helpId, PrinterManager::kHelpCannotPrint);
    EXPECT_EQ(getProfileString("FAX", "CompanyName", ""), "Main Street Auto");
    EXPECT_EQ(getProfileString("FAX", "Contact", ""), "Ann Porter");

    // The shop's fields come back; the request does not.
    Robot::onModal([](HWND dialog) {
        char text[64] = {};
        GetDlgItemTextA(dialog, IDC_FAX_NUMBER, text, sizeof text);
        EXPECT_STREQ(text, "(813) 555-0101");
        GetDlgItemTextA(dialog, IDC_FAX_REQUEST, text, sizeof text);
        EXPECT_STREQ(text, "");
        Robot::click(dialog, IDCANCEL);
    });
    appCommandSeams().showFaxDialog();
    Robot::onModal({});
}

TEST_F(WorksheetInKezTest, TwoCopiesOnThePdfPrinterCarryOneSerialNumber)
{
    Estimate* estimate = nullptr;
    const std::vector<std::string> documents = printOnPdf(
        "Estimate Print PDF",
        [](HWND dialog) {
            Robot::typeInto(dialog, IDC_ESTIMATE_PRINT_COPIES, "2");
            Robot::click(dialog, IDOK);
        },
        &estimate);
    ASSERT_NE(estimate, nullptr);
    const std::int32_t serial = estimate->serialNumber();
    ASSERT_GT(serial, 0);
    // Each copy is spooled as a document of its own, and both must carry the number given to the
    // estimate.
    ASSERT_EQ(documents.size(), 2u);
    for (const std::string& document : documents) {
        const std::string text = test::run("pdftotext -layout " + test::shellQuoted(document) + " -");
        EXPECT_NE(text.find("Estimate Ref: " + std::to_string(serial)), std::string::npos) << text;
        EXPECT_NE(text.find("Check brakes"), std::string::npos) << text;
    }
}

// On the PDF printer's page the dashed rules of the printout (the dividers around the column
// heads, the rules of the totals) end at the right edge of the Extended column, as the head
// "Extended" does, short of it by less than a dash.
TEST_F(WorksheetInKezTest, ThePrintedRulesReachAcrossTheExtendedColumn)
{
    const std::vector<std::string> documents =
        printOnPdf("Estimate Rules PDF", [](HWND dialog) { Robot::click(dialog, IDOK); });
    ASSERT_EQ(documents.size(), 1u);
    // The words of the page with their boxes, in points.
    const std::string boxes = test::run("pdftotext -bbox " + test::shellQuoted(documents[0]) + " -");
    struct Word {
        double left, right;
        std::string text;
    };
    std::vector<Word> words;
    // Takes the left edge, right edge and text of each word from the tool's output. The heights
    // are matched but not kept, since only the horizontal position matters here.
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" )re"
                          R"re(yMax="[0-9.]+">([^<]*)</word>)re");
    for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    double extendedRight = -1;
    std::vector<Word> rules;
    for (const Word& w : words) {
        if (w.text == "Extended")
            extendedRight = w.right;
        // A rule is a word made of dashes alone. A single dash does not count, as it may be an
        // ordinary hyphen in the text.
        if (w.text.size() > 1 && w.text.find_first_not_of('-') == std::string::npos)
            rules.push_back(w);
    }
    ASSERT_GT(extendedRight, 0) << boxes;
    ASSERT_GE(rules.size(), 4u) << boxes;
    for (const Word& rule : rules) {
        // The average width of one dash: a rule of 10 dashes 60 points wide gives 6. A rule is
        // made of whole dashes and can miss the column's edge by up to one, so that is the
        // tolerance on either side.
        const double dash = (rule.right - rule.left) / static_cast<double>(rule.text.size());
        EXPECT_GT(rule.right, extendedRight - dash) << rule.left << "-" << rule.right;
        EXPECT_LE(rule.right, extendedRight + dash) << rule.left << "-" << rule.right;
    }
}

}  // namespace
}  // namespace kez
