// The feature stack of Kez driven headless: switching features and the feature history, the
// vehicle change through the vehicle chooser, the reactions to a data base that cannot be
// opened, and the node handles that a vehicle change lets go of.

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/BlockType.h"
#include "data/CarDb.h"
#include "data/CarHistory.h"
#include "data/ConnectionManager.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/Device.h"
#include "data/KezDbConnection.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "data/VehicleSeams.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/EstimateService.h"
#include "estimates/service/EstimateDdeService.h"
#include "estimates/service/KezEstimateDialogs.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "resources/kez/FeatureCommands.h"
#include "shell/app/KezApp.h"
#include "shell/app/StartupScript.h"
#include "shell/dialogs/vehicle/VehicleDialogs.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/NodeWalk.h"
#include "shell/features/Page.h"
#include "shell/features/PageFactory.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/frame/MainFrame.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/ShellServices.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/dde/DdePeerProcess.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/ScopedString.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleDataLocations.h"
#include "tools/sample/SampleVehicles.h"

namespace kez {
namespace {

// An estimate service hand-over: open, and whether its request named the vehicle.
void setHandOver(bool open, bool vehicleGiven)
{
    estimateServiceState().handOverOpen = open;
    estimateServiceState().vehicleGiven = vehicleGiven;
}

std::vector<std::string> g_log;

struct Ended {
    int code;
};

// A feature whose answers a test sets.
class ScriptFeature : public Feature {
public:
    ScriptFeature(int type, UINT nameId, bool returnsToPrevious = false)
        : Feature(type, nameId, returnsToPrevious)
    {
    }
    FeatureEntry activate() override
    {
        g_log.push_back("activate " + std::to_string(type()));
        if (failures > 0) {
            --failures;
            if (goesBack)  // as a feature does that finds nothing to show for the vehicle
                KezApp::instance()->features().goBackFeature(false);
            return FeatureEntry::Failed;
        }
        // A page of its own, through which the commands of the pane reach the feature.
        showPage(type() == kWorksheetFeature ? kWorksheetPageType : kOnlinePageType);
        return FeatureEntry::Shown;
    }
    bool canEnter() override { return enter; }
    bool canLeave() override { return leave; }
    void vehicleChanged() override { g_log.push_back("vehicleChanged " + std::to_string(type())); }
    bool needsDb() override { return needs; }

    int failures = 0;
    bool goesBack = false;
    bool enter = true;
    bool leave = true;
    bool needs = false;
};

// A data base of the sample that says when it closes.
class TestDb : public KezDbFile {
public:
    TestDb(const std::string& path, int kind) : KezDbFile(path), kind_(kind) {}
    ~TestDb() override { g_log.push_back("close " + std::to_string(kind_)); }

private:
    int kind_;
};

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw Ended{exitCode}; }
    std::unique_ptr<KezDb> openDbConnection(int kind, Car* car) override
    {
        g_log.push_back("open " + std::to_string(kind));
        if (dataLocations)
            return KezApp::openDbConnection(kind, car);
        if (openError != 0) {
            int code = openError;
            openError = 0;
            throw KezDbException(static_cast<MessageCode>(code));
        }
        return std::make_unique<TestDb>(dbPath, kind);
    }
    std::string dbPath;
    int openError = 0;
    bool dataLocations = false;  // the data bases come from the listed data locations
};

// Chooses the cars of its script in the new-vehicle dialog.
class ScriptedChooser : public VehicleChooser {
public:
    NewCarChoice chooseNew(CarDb& db, CarHistory&, const Car&, const CoverageCallback&,
                           bool) override
    {
        NewCarChoice choice;
        if (!cars.empty()) {
            if (cars.front() != 0)
                choice.car = db.find(cars.front(), true);
            cars.erase(cars.begin());
        }
        return choice;
    }
    // A car the history holds is taken as the history keeps it (a retired car id too).
    Car choosePrevious(CarDb& db, CarHistory& history, const CoverageCallback& coverage,
                       bool newDisabled) override
    {
        for (std::int32_t i = 0; !cars.empty() && i < history.count(); ++i)
            if (history.get(i).carId == cars.front()) {
                cars.erase(cars.begin());
                return history.get(i);
            }
        return chooseNew(db, history, Car{}, coverage, newDisabled).car;
    }
    std::vector<std::int32_t> cars;
};

// Every data-base page type as a plain data-base page.
void registerPlainDbPages()
{
    for (int type : {2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 19})
        PageFactory::instance().registerPage(
            type, [](Feature* feature, GuiView* view, FeatureCommands* navigation, int pageType) {
                return new DbPage(view, feature, navigation, pageType);
            });
}

class FeatureStackTest : public test::GuiTest {
public:  // the case table's steps reach the application
    void SetUp() override
    {
        test::GuiTest::SetUp();
        g_log.clear();
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        prepareKezInstallation(dir_, "11/15/2026");
        dir_.write("main.adb", sample::sampleMainDataBase());
        setVehicleChooser(&chooser_);
    }

    void TearDown() override
    {
        test::stopKezApp(app_);
        setVehicleChooser(nullptr);
        shellServices() = ShellServices{};
        estimateServiceState() = EstimateServiceState{};
        for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 19, 21})
            PageFactory::instance().unregisterPage(type);
        test::GuiTest::TearDown();
    }

    // Starts Kez with the features the services make.
    void start()
    {
        app_ = std::make_unique<TestApp>();
        app_->dbPath = dir_.file("main.adb");
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        std::filesystem::create_directories(std::filesystem::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        g_log.clear();
    }

    // Starts Kez with script features: Home, descriptions (2), estimate (4), maintenance (5) and
    // aftermarket parts (10) in the main list, the worksheet (6) in the side list.
    void startWithScriptFeatures()
    {
        for (int type : {kWorksheetPageType, kOnlinePageType})
            PageFactory::instance().registerPage(
                type, [](Feature* feature, GuiView* view, FeatureCommands*, int pageType) {
                    return new Page(view, feature, pageType);
                });
        shellServices().createFeatures = [this](FeatureList& list) {
            for (auto [type, name] : {std::pair{1, 354}, {2, 340}, {4, 342}, {5, 341}, {10, 348}}) {
                auto feature = std::make_unique<ScriptFeature>(type, name);
                features_[type] = feature.get();
                list.push_back(std::move(feature));
            }
        };
        shellServices().createSideFeatures = [this](FeatureList& list) {
            auto worksheet = std::make_unique<ScriptFeature>(6, 345, true);
            features_[6] = worksheet.get();
            list.push_back(std::move(worksheet));
        };
        start();
    }

    // Starts Kez with script features and its estimate service.
    void startWithEstimateService()
    {
        shellServices().startEstimateService = &startEstimateService;
        shellServices().stopEstimateService = &stopEstimateService;
        startWithScriptFeatures();
    }
    // A shop-management program asking the estimate service (kezddeclient with the words).
    static test::DdePeerProcess client(std::vector<std::string> words)
    {
        words.insert(words.begin(), KEZ_DDECLIENT);
        words.insert(words.end(), {"--timeout", "30"});
        return test::DdePeerProcess(words);
    }

    // Makes the car the current vehicle's record without telling the application.
    std::int32_t chooseQuietly(std::int32_t carId)
    {
        CurrentVehicle& vehicle = *app_->currentVehicle();
        vehicle.setCar(vehicle.carDb().find(carId, true), nullptr, false);
        return carId;
    }
    void command(UINT id) { app_->mainFrame()->SendMessage(WM_COMMAND, id); }
    std::deque<int> history() const { return app_->features().featureHistory(); }
    int currentType() const
    {
        Feature* feature = app_->features().currentFeature();
        return feature ? feature->type() : 0;
    }
    std::string statusText(int pane)
    {
        return app_->mainFrame()->statusBar().GetPaneText(pane).GetString();
    }
    std::vector<std::string> logOf(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : g_log)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    test::TempDir dir_;
    std::unique_ptr<TestApp> app_;
    std::map<int, ScriptFeature*> features_;
    ScriptedChooser chooser_;
    std::vector<std::string> reports_;  // events reported to the update agent
};

TEST_F(FeatureStackTest, SwitchingFeaturesKeepsTheHistory)
{
    auto show = [](int type) {
        return [type](FeatureStackTest& t) { t.app_->features().showFeature(type); };
    };
    const std::vector<std::tuple<const char*, std::function<void(FeatureStackTest&)>, std::deque<int>, int>> cases = {
        {"a switch leaves only the new feature", show(2), {2}, 2},
        {"a second switch drops the first", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.app_->features().showFeature(5);
         }, {5}, 5},
        {"entries before the last Home stay", [](FeatureStackTest& t) {
             t.app_->features().pushFeatureHistory(4);
             t.app_->features().pushFeatureHistory(1);
             t.app_->features().pushFeatureHistory(2);
             t.app_->features().showFeature(5);
         }, {1, 4, 5}, 5},
        {"the current feature is not shown again", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             EXPECT_FALSE(t.app_->features().showFeature(2));
         }, {2}, 2},
        {"a feature that may not be left stays", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.features_[2]->leave = false;
             EXPECT_FALSE(t.app_->features().showFeature(5));
         }, {2}, 2},
        {"a feature that may not be entered is not", [](FeatureStackTest& t) {
             t.features_[5]->enter = false;
             EXPECT_FALSE(t.app_->features().showFeature(5));
         }, {1}, 1},
        {"a missing feature type is refused", [](FeatureStackTest& t) {
             EXPECT_FALSE(t.app_->features().showFeature(7));
         }, {1}, 1},
        {"the side feature sits on the history", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.app_->features().showFeature(6);
         }, {2, 6}, 6},
        {"going back from the worksheet removes nothing", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.app_->features().showFeature(6);
             EXPECT_EQ(t.app_->features().goBackFeature(false), FeatureEntry::WorksheetStays);
         }, {2, 6}, 6},
        {"going back from a single entry enters Home", [](FeatureStackTest& t) {
             t.app_->features().showFeature(5);
             EXPECT_EQ(t.app_->features().goBackFeature(false), FeatureEntry::Shown);
         }, {}, 1},
        {"a side feature that fails goes back", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.features_[6]->failures = 2;
             t.app_->features().showFeature(6);
         }, {2}, 2},
        {"command 352 returns to the previous feature", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.app_->features().pushFeatureHistory(5);
             t.command(kPreviousFeatureCommand);
         }, {2}, 2},
        {"a failed aftermarket entry shows Home", [](FeatureStackTest& t) {
             t.features_[10]->failures = 1;
             t.app_->features().showFeature(2);
             t.app_->features().showFeature(10);
         }, {2, 10, 1}, 1},
        // A feature that fails to start leaves the history as it found it: without the
        // worksheet of a hand-over in conversation.
        {"the worksheet of a hand-over in conversation leaves the history", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.app_->features().showFeature(6);
             setHandOver(true, true);
             t.features_[5]->failures = 2;
             t.app_->features().showFeature(5);
         }, {2, 5}, 5},
        {"a hand-over without its conversation keeps the worksheet", [](FeatureStackTest& t) {
             t.app_->features().showFeature(2);
             t.app_->features().showFeature(6);
             setHandOver(true, false);
             t.features_[5]->failures = 2;
             t.app_->features().showFeature(5);
         }, {2, 6, 5}, 5},
        {"the worksheet command ends a hand-over and shows nothing", [](FeatureStackTest& t) {
             int notified = 0;
             estimateServiceState().postAdvise = [&notified] { ++notified; };
             setHandOver(true, true);
             t.command(345);
             EXPECT_EQ(notified, 1);
             EXPECT_FALSE(estimateServiceState().handOverOpen);
             t.command(345);  // ended: now the worksheet shows
             EXPECT_EQ(notified, 1);
         }, {1, 6}, 6},
        {"the show-feature commands switch", [](FeatureStackTest& t) {
             t.command(340);
             t.command(342);
             t.command(354);
         }, {4, 1}, 1},
    };
    for (const auto& [name, steps, expectedHistory, expectedCurrent] : cases) {
        SCOPED_TRACE(name);
        features_.clear();
        startWithScriptFeatures();
        steps(*this);
        platform::Robot::pump();
        EXPECT_EQ(history(), expectedHistory);
        EXPECT_EQ(currentType(), expectedCurrent);
        TearDown();
        SetUp();
    }
}

TEST_F(FeatureStackTest, AFailedEntryIsTriedOnceMoreAndTheAftermarketFeatureForgetsItsVehicle)
{
    startWithScriptFeatures();
    features_[2]->failures = 1;
    app_->features().showFeature(2);
    EXPECT_EQ(logOf("activate"), (std::vector<std::string>{"activate 2", "activate 2"}));

    g_log.clear();
    features_[10]->failures = 1;
    app_->features().showFeature(10);
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate 10", "vehicleChanged 10", "activate 1"}));

    // A failed entry that went back is not tried again: its message is shown once.
    g_log.clear();
    features_[5]->failures = 2;
    features_[5]->goesBack = true;
    app_->features().showFeature(5);
    EXPECT_EQ(logOf("activate"), (std::vector<std::string>{"activate 5", "activate 1"}));
    EXPECT_EQ(currentType(), 1);
}

// The menu and tool-bar marks of the feature commands follow the current feature; the
// worksheet's command is off while the worksheet may not be entered.
TEST_F(FeatureStackTest, TheFeatureCommandsMarkTheCurrentFeature)
{
    startWithScriptFeatures();
    struct Case {
        int current;
        bool worksheetEnters;
        UINT id;
        BOOL enabled;
        int checked;
    };
    const Case cases[] = {
        {1, true, ID_FEATURE_DESCRIPTIONS, TRUE, 0},
        {2, true, ID_FEATURE_DESCRIPTIONS, TRUE, 1},
        {2, true, ID_FEATURE_MAINTENANCE, TRUE, 0},
        {4, true, ID_FEATURE_ESTIMATING, TRUE, 1},
        {6, true, ID_FEATURE_WORKSHEET, TRUE, 1},
        {2, true, ID_FEATURE_WORKSHEET, TRUE, 0},
        {6, false, ID_FEATURE_WORKSHEET, FALSE, 0},
    };
    struct Probe : CCmdUI {
        BOOL enabled = -1;
        int checked = -1;
        void Enable(BOOL on) override { enabled = on; }
        void SetCheck(int check) override { checked = check; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " in feature " + std::to_string(c.current));
        features_[6]->enter = c.worksheetEnters;
        app_->features().pushFeatureHistory(c.current);
        Probe probe;
        probe.m_nID = c.id;
        EXPECT_TRUE(app_->features().OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI, &probe, nullptr));
        EXPECT_EQ(probe.enabled, c.enabled);
        EXPECT_EQ(probe.checked, c.checked);
        app_->features().popFeatureHistory();
    }
}

TEST_F(FeatureStackTest, BackAndUpPostTheReturnToThePreviousFeatureOrHome)
{
    startWithScriptFeatures();
    app_->features().showFeature(2);
    app_->features().showFeature(6);
    command(kBackCommand);  // the worksheet returns to the previous feature
    platform::Robot::pump();
    EXPECT_EQ(currentType(), 2);
    command(kUpCommand);  // the others show Home
    platform::Robot::pump();
    EXPECT_EQ(currentType(), 1);
}

TEST_F(FeatureStackTest, ANewVehicleClosesTheDataBasesAndTellsTheMainFeatures)
{
    startWithScriptFeatures();
    features_[2]->needs = true;
    app_->features().showFeature(2);
    chooser_.cars = {1068};
    shellServices().reportToUpdateAgent = [this](int event, const std::string& text) {
        reports_.push_back(std::to_string(event) + " " + text);
    };
    g_log.clear();
    command(kNewVehicleCommand);
    platform::Robot::pump();
    EXPECT_EQ(app_->currentCarId(), 1068);
    EXPECT_EQ(logOf("vehicleChanged").size(), 5u);  // every main feature, not the worksheet
    EXPECT_EQ(logOf("open"), std::vector<std::string>{"open 0"});
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].rfind("23332 1068 | ", 0), 0u) << reports_[0];
    // The vehicle reached the status bar through command 300: the year's last two digits.
    Car car = app_->currentVehicle()->copyCar();
    EXPECT_EQ(statusText(1), car.yearText.substr(2, 2));
    EXPECT_EQ(statusText(2), car.make);
    EXPECT_EQ(statusText(4), car.engine);

    // The same vehicle again: 302, nothing closed, nobody told.
    g_log.clear();
    chooser_.cars = {1068};
    command(kNewVehicleCommand);
    platform::Robot::pump();
    EXPECT_TRUE(logOf("close").empty());
    EXPECT_TRUE(logOf("vehicleChanged").empty());

    // Another vehicle: the open data bases close first, and the history is cut to its end.
    app_->openDb(1);
    app_->features().pushFeatureHistory(5);
    g_log.clear();
    std::int32_t other = chooseQuietly(sample::sampleVehicleFile().vehicles().front().carId);
    app_->setCurrentCar(other, features_[4]);
    EXPECT_EQ(logOf("close"), (std::vector<std::string>{"close 0", "close 1"}));
    EXPECT_EQ(logOf("vehicleChanged").size(), 4u);  // not the one that asked
    EXPECT_EQ(history(), std::deque<int>{5});

    // Cancelling the dialog shows the old page again and changes nothing.
    chooser_.cars = {0};
    command(kNewVehicleCommand);
    EXPECT_EQ(app_->currentCarId(), other);
}

TEST_F(FeatureStackTest, AnUnsavedEstimateIsOfferedForSavingBeforeAVehicleChange)
{
    startWithScriptFeatures();
    std::int32_t first = chooseQuietly(sample::sampleVehicleFile().vehicles().front().carId);
    auto makeUnsaved = [] { currentEstimate().estimate(true)->info().setMileage("52000"); };
    struct Case {
        const char* name;
        UINT command;
        bool handOverPending;
        int answer;  // to the save question; 0: no question expected
        bool changes;
    };
    const Case cases[] = {
        {"cancelling the question keeps the vehicle", kNewVehicleCommand, false, IDCANCEL, false},
        {"declining to save goes on", kNewVehicleCommand, false, IDNO, true},
        {"a pending hand-over is not asked", kNewVehicleCommand, true, 0, true},
        {"the previous vehicle asks as well", kPreviousVehicleCommand, false, IDCANCEL, false},
        {"the previous vehicle asks even during a hand-over", kPreviousVehicleCommand, true,
         IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_->setCurrentCar(first, nullptr);
        makeUnsaved();
        setHandOver(c.handOverPending, false);
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::script(c.answer ? std::vector<int>{c.answer} : std::vector<int>{});
        chooser_.cars = {1068};
        command(c.command);
        platform::Robot::pump();
        EXPECT_EQ(platform::MessageBoxes::log().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(app_->currentCarId() != first, c.changes);
        // Declining drops the estimate; a cancelled question and a hand-over keep it.
        EXPECT_EQ(currentEstimate().estimate(false) == nullptr, c.answer == IDNO);
        platform::MessageBoxes::clearScript();
        currentEstimate().discard();
    }
}

TEST_F(FeatureStackTest, EachDataBaseOpenFailureHasItsReaction)
{
    struct Case {
        MessageCode code;
        int current;        // the feature current afterwards
        bool vehicleKept;   // the current car id stays
        size_t messages;    // message boxes shown
        bool askedAgain;    // the new-vehicle dialog ran again
    };
    const Case cases[] = {
        {MessageCode::DiscDialogAnswered2, 2, true, 0, true},
        {MessageCode::DiscNotInserted, 1, true, 0, false},
        {MessageCode::NoConnection, 1, true, 0, false},
        {MessageCode::MissingRealNode, 1, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        startWithScriptFeatures();
        features_[2]->needs = true;
        app_->features().showFeature(2);
        chooser_.cars = {1068, 0};
        app_->openError = static_cast<int>(c.code);
        platform::MessageBoxes::clearLog();
        command(kNewVehicleCommand);
        platform::Robot::pump();
        EXPECT_EQ(currentType(), c.current);
        EXPECT_EQ(app_->currentCarId(), c.vehicleKept ? 1068 : 0);
        EXPECT_EQ(platform::MessageBoxes::log().size(), c.messages);
        EXPECT_EQ(chooser_.cars.empty(), c.askedAgain);
        EXPECT_EQ(app_->dbArray() ? app_->dbArray()->size() : 0u, 0u);
        TearDown();
        SetUp();
    }

    // A data base too far from its disc's date ends the program after its message.
    startWithScriptFeatures();
    features_[2]->needs = true;
    app_->features().showFeature(2);
    chooser_.cars = {1068};
    app_->openError = static_cast<int>(MessageCode::DatesApart);
    try {
        command(kNewVehicleCommand);
        ADD_FAILURE() << "the program went on";
    } catch (const Ended& ended) {
        EXPECT_EQ(ended.code, 1);
    }
    EXPECT_EQ(platform::MessageBoxes::log().size(), 1u);
    app_.reset();
}

TEST_F(FeatureStackTest, AVehicleChangeLetsGoOfEveryNodeHandle)
{
    shellServices().createFeatures = createFeatures;
    registerPlainDbPages();
    start();
    chooser_.cars = {1068};
    command(kNewVehicleCommand);
    command(340);
    platform::Robot::pump();
    auto* feature = dynamic_cast<DbFeature*>(app_->features().currentFeature());
    ASSERT_NE(feature, nullptr);
    ASSERT_EQ(feature->type(), kDescriptionsFeature);
    ASSERT_FALSE(feature->currentNode().empty());

    // Three open data bases and fifty visited nodes, some of them followed as links.
    ASSERT_EQ(app_->openDb(1), DbOpening::Done);
    ASSERT_EQ(app_->openDb(2), DbOpening::Done);
    ASSERT_EQ(app_->openDb(0), DbOpening::Done);
    ASSERT_EQ(app_->dbArray()->size(), 3u);
    std::vector<std::weak_ptr<const DbPath>> held;
    std::vector<DbNode> pending{app_->mainRootNode(0), app_->mainRootNode(1),
                                app_->mainRootNode(2)};
    int visited = 0;
    while (!pending.empty() && visited < 50) {
        DbNode node = pending.front();
        pending.erase(pending.begin());
        held.push_back(node.path());
        feature->visit(node);
        if (visited % 10 == 5)
            feature->followLink(node);
        ++visited;
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
            pending.push_back(child);
    }
    pending.clear();
    EXPECT_EQ(visited, 50);

    g_log.clear();
    app_->setCurrentCar(chooseQuietly(sample::sampleVehicleFile().vehicles().front().carId),
                        nullptr);
    EXPECT_EQ(logOf("close").size(), 3u);
    for (const auto& path : held)
        EXPECT_TRUE(path.expired());
}

TEST_F(FeatureStackTest, ChoosingAVehicleReadsAVehicleFileReplacedDuringTheRun)
{
    startWithScriptFeatures();
    chooser_.cars = {1068};
    command(kNewVehicleCommand);
    ASSERT_EQ(app_->currentCarId(), 1068);

    // A new vehicle file takes the place of the one read so far.
    sample::VehicleFileWriter newer;
    newer.add({7001, 2031, "Kestrel", "Arrow", "1.6L L4", "\\main.adb", 'A'});
    const std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
    newer.write(vehicles + ".new");
    std::filesystem::rename(vehicles + ".new", vehicles);

    chooser_.cars = {7001};
    command(kNewVehicleCommand);
    platform::Robot::pump();
    EXPECT_EQ(app_->currentCarId(), 7001);
    EXPECT_EQ(statusText(2), "Kestrel");
}

// The status bar on Home: Kez asks for no vehicle at start, so a vehicle the new-vehicle dialog
// would answer with (as "--vehicle" gives) shows nowhere until New Vehicle is chosen; then the
// year's last two digits, make, model and engine, and the idle text, which names the data base
// once one is open.
TEST_F(FeatureStackTest, TheHomeStatusBarShowsTheVehicleOnceOneIsChosen)
{
    startWithScriptFeatures();
    chooser_.cars = {1068};
    platform::Robot::pump();
    ASSERT_EQ(currentType(), kHomeFeature);
    EXPECT_EQ(app_->currentCarId(), 0);
    EXPECT_EQ(chooser_.cars.size(), 1u);  // nobody asked
    const auto panes = [this] {
        std::vector<std::string> texts;
        for (int pane = 0; pane <= 4; ++pane)
            texts.push_back(statusText(pane));
        return texts;
    };
    EXPECT_EQ(panes(), (std::vector<std::string>{"Ready", "", "", "", ""}));

    command(kNewVehicleCommand);
    platform::Robot::pump();
    ASSERT_EQ(app_->currentCarId(), 1068);
    EXPECT_EQ(currentType(), kHomeFeature);
    // Home needs no data base: none is opened, and the idle text stays.
    EXPECT_EQ(app_->dbArray()->size(), 0u);
    EXPECT_EQ(panes(), (std::vector<std::string>{"Ready", "95", "Jeep", "Cherokee", "4.0L L6 VIN S"}));

    // Back on Home after a feature that opened the vehicle's data base: its title is the idle text.
    app_->features().showFeature(2);
    app_->openDb(0);
    command(kHomeCommand);
    platform::Robot::pump();
    ASSERT_EQ(currentType(), kHomeFeature);
    ASSERT_NE(app_->currentDb(), nullptr);
    EXPECT_EQ(panes(), (std::vector<std::string>{app_->currentDb()->name(), "95", "Jeep", "Cherokee",
                                                 "4.0L L6 VIN S"}));
    EXPECT_NE(statusText(0), "Ready");
}

// In house, a unit the data base's unit table lacks is named in Kez's message 40185.
TEST_F(FeatureStackTest, AnUnknownUnitIsNamedInItsMessage)
{
    WritePrivateProfileStringA("Options", "IN_HOUSE", "1", dir_.file("kez.ini").c_str());
    startWithScriptFeatures();
    app_->setCurrentCar(chooseQuietly(1068), nullptr);
    ASSERT_EQ(app_->openDb(0), DbOpening::Done);
    platform::MessageBoxes::clearLog();
    EXPECT_EQ(app_->currentDb()->specTables().findUnit(9999), nullptr);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].text, "Unknown unit of measure 9999.");
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3015u);
}

// Kez over a data location of its own, the bare drive E:, that holds the sample's vehicles and,
// under their retired car ids, 901 (its data on the location) and 902 (its data gone); the local
// vehicle file renumbers both. The data bases come from the location, every read of E: asks its
// volume whether the disc changed, and nobody answers the disc dialog (it counts as cancelled).
class VehicleHostTest : public FeatureStackTest {
public:
    void SetUp() override
    {
        FeatureStackTest::SetUp();
        sample::VehicleFileWriter vehicles = sample::sampleVehicleFile();
        vehicles.add({901, 1990, "Ford", "Mustang", "5.0L V8 VIN E", "\\main.adb", 'A'});
        vehicles.add({902, 1995, "Jeep", "Cherokee", "4.0L L6 VIN R", "\\older.adb", 'A'});
        sample::SampleDisc disc;
        disc.marker = {"Brimolt Test 11/2026", "Brimolt for Windows", "Repair Information",
                       "11/01/2026", ""};
        disc.dataBase = sample::sampleMainDataBase();
        disc.vehicles = vehicles;
        sample::writeDisc(dir_.file("disc"), disc);
        platform::Drives::define({'E', dir_.file("disc"), DRIVE_FIXED, "BRTEST", 0x2611});
        WritePrivateProfileStringA("DeviceWindow", "Device_0", "E:,0", dir_.file("kez.ini").c_str());
        WritePrivateProfileStringA("Options", "DeviceCheck", "0", dir_.file("kez.ini").c_str());
        resetDiscChangeTest();
        retiredHistory_ =
            sample::historyFile({vehicles.historyRecord(901), vehicles.historyRecord(902)});
    }
    void TearDown() override
    {
        FeatureStackTest::TearDown();
        connectionManager().clearDevices();
        platform::Drives::remove('E');
        resetDiscChangeTest();
    }

    // Once Kez runs (the local-data folder lies in its installation): the vehicle history
    // holds the retired cars 901 and 902, chosen in an earlier release.
    void writeRetiredHistory()
    {
        std::ofstream(dataFilePath(LocalDataFolder, "carhist.dat"), std::ios::binary)
            << retiredHistory_;
    }
    std::int32_t historyHead()
    {
        return CarHistory(dataFilePath(LocalDataFolder, "carhist.dat")).get(0).carId;
    }
    std::string retiredHistory_;
    static std::int32_t sampleCar(int year, const std::string& model, const std::string& engine)
    {
        const sample::VehicleFileWriter vehicles = sample::sampleVehicleFile();
        for (const auto& v : vehicles.vehicles())
            if (v.year == year && v.model == model && v.engine == engine)
                return v.carId;
        return 0;
    }
};

TEST_F(VehicleHostTest, TheDataLayersCallsChangeTheVehicleInsideKez)
{
    const std::int32_t mustang = sampleCar(1990, "Mustang", "5.0L V8 VIN F");
    const std::int32_t cherokee = sampleCar(1995, "Cherokee", "4.0L L6 VIN S");
    WindowVehicleChooser dialogs;
    struct Case {
        const char* name;
        std::function<void(VehicleHostTest&)> act;  // with vehicle 1068 current
        std::int32_t carId;                          // afterwards
        const char* year;                            // status-bar panes 1 and 2
        const char* make;
        std::int32_t historyHead;  // the vehicle history's first vehicle
        std::deque<int> features;  // the feature history (its last entry current; empty: Home)
        size_t dataBases;          // open
    };
    const Case cases[] = {
        {"the new-vehicle dialog's Clear",
         [&](VehicleHostTest& t) {
             setVehicleChooser(&dialogs);
             platform::Robot::onModal([](HWND dialog) {
                 platform::MessageBoxes::script({IDOK});
                 platform::Robot::click(dialog, NewCarDialog::ClearVehicle);
             });
             t.command(kNewVehicleCommand);
             platform::Robot::onModal({});
         },
         0, "", "", 1068, {2, 1}, 0},  // Home shown
        {"retired car 901 renumbered on its location",
         [](VehicleHostTest& t) {
             t.chooser_.cars = {901};
             t.command(kPreviousVehicleCommand);
         },
         mustang, "90", "Ford", mustang, {2}, 1},
        {"retired car 902 replaced where its data is gone",
         [](VehicleHostTest& t) {
             platform::MessageBoxes::script({IDOK});  // the replacement is taken
             t.chooser_.cars = {902};
             t.command(kPreviousVehicleCommand);
         },
         cherokee, "95", "Jeep", cherokee, {2}, 1},
        {"the disc dialog cancelled during a read",
         [](VehicleHostTest& t) {
             platform::Drives::insertDisc('E', t.dir_.file("disc"), "OTHER");
             try {
                 t.app_->mainRootNode(0).firstChild();
                 ADD_FAILURE() << "the changed disc was read";
             } catch (const KezException& e) {
                 EXPECT_EQ(e.code(), MessageCode::DiscChanged);
             }
         },
         0, "", "", 1068, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWithScriptFeatures();
        writeRetiredHistory();
        app_->dataLocations = true;
        features_[2]->needs = true;
        app_->features().showFeature(2);
        chooser_.cars = {1068};
        command(kNewVehicleCommand);
        platform::Robot::pump();
        ASSERT_EQ(app_->currentCarId(), 1068);
        ASSERT_EQ(app_->dbArray()->size(), 1u);

        c.act(*this);
        platform::Robot::pump();
        EXPECT_EQ(app_->currentCarId(), c.carId);
        EXPECT_EQ(app_->currentVehicle()->copyCar().carId, c.carId);
        EXPECT_EQ(statusText(1), c.year);
        EXPECT_EQ(statusText(2), c.make);
        EXPECT_EQ(historyHead(), c.historyHead);
        EXPECT_EQ(history(), c.features);
        EXPECT_EQ(app_->dbArray() ? app_->dbArray()->size() : 0u, c.dataBases);
        if (c.dataBases > 0) {
            EXPECT_EQ(app_->currentDb()->carId(), c.carId);
        }
        platform::MessageBoxes::clearScript();
        TearDown();
        SetUp();
    }
}

TEST_F(FeatureStackTest, TheHomePagePlacesOneButtonPerFeatureAndTheirCommandsSwitch)
{
    registerFeatureServices();
    for (int width : {800, 1280}) {
        SCOPED_TRACE(width);
        platform::Screen::setSize(width, 1024);
        start();
        GuiView* view = app_->panes().activeView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->page(), nullptr);
        EXPECT_EQ(view->page()->type(), kHomePageType);
        // Each feature but Home: a picture button and its title, then the logo and the ground.
        size_t features = app_->features().mainFeatures().size() - 1;
        ASSERT_EQ(view->controls().size(), 2 * features + 2);
        int h = width < 1024 ? 20 : 32;
        const RECT& button = *view->controls()[0]->rect();
        EXPECT_EQ(button.top, width < 1024 ? 32 : 51);
        EXPECT_EQ(button.left, 40);
        EXPECT_EQ(button.bottom - button.top, 2 * h);
        // A title of one line stands half a text height below the button's top.
        EXPECT_EQ(view->controls()[1]->rect()->top, button.top + h / 2);
        EXPECT_EQ(view->controls()[0]->controlId(), 1340);
        EXPECT_EQ(view->controls()[2]->rect()->top, button.top + 3 * h);
        TearDown();
        SetUp();
        registerFeatureServices();
    }
    start();
    WritePrivateProfileStringA("Options", "NoPNL", "1", dir_.file("kez.ini").c_str());
    command(1342);  // the estimate button: disabled by the settings
    EXPECT_EQ(currentType(), kHomeFeature);
    ASSERT_FALSE(platform::MessageBoxes::log().empty());
    EXPECT_EQ(platform::MessageBoxes::log().back().text, "P&L has been disabled.");
}

// Descriptions and repair on the sample data base of vehicle 1068.
class DescriptionsTest : public FeatureStackTest {
protected:
    void SetUp() override
    {
        FeatureStackTest::SetUp();
        shellServices().createFeatures = createFeatures;
        PageFactory& factory = PageFactory::instance();
        for (int type : {2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 19})
            factory.registerPage(type, [](Feature* feature, GuiView* view, FeatureCommands* nav,
                                          int pageType) {
                return new CountingPage(view, feature, nav, pageType);
            });
        start();
        chooser_.cars = {1068};
        command(kNewVehicleCommand);
        command(340);
        platform::Robot::pump();
        feature_ = dynamic_cast<DbFeature*>(app_->features().currentFeature());
        ASSERT_NE(feature_, nullptr);
        root_ = feature_->currentNode();
    }

    class CountingPage : public DbPage {
    public:
        using DbPage::DbPage;
        void reset() override { ++resets; }
        int resets = 0;
    };

    // The root's child or grandchild whose name starts with the text.
    DbNode below(const DbNode& parent, const std::string& name)
    {
        for (DbNode child = parent.firstChild(); !child.empty(); child = child.sibling(0))
            if (child.name(false).rfind(name, 0) == 0)
                return child;
        return {};
    }
    std::vector<int> menuKinds()
    {
        std::vector<int> kinds;
        for (const auto& e : feature_->menuList().elements())
            kinds.push_back(e->kind);
        return kinds;
    }
    std::vector<bool> available()
    {
        MenuList& menu = feature_->menuList();
        return {menu.isCommandAvailable(kUpCommand), menu.isCommandAvailable(kBackCommand),
                menu.isCommandAvailable(kBackExitCommand)};
    }
    Page* pageOf(int pane)
    {
        GuiView* view = app_->panes().splitter() ? app_->panes().splitter()->pane(pane)
                                         : app_->panes().activeView();
        return view ? view->page() : nullptr;
    }

    DbFeature* feature_ = nullptr;
    DbNode root_;
};

TEST_F(DescriptionsTest, TheMenuListFollowsLinksAndBack)
{
    using K = MenuList::Kind;
    EXPECT_EQ(root_.type(), TableOfContentsBlock);
    EXPECT_EQ(menuKinds(), std::vector<int>{K::kUp});
    EXPECT_EQ(available(), (std::vector<bool>{true, false, false}));

    // Down to the engine: the vehicle menu names its component and its information types.
    DbNode engine = below(root_, "Engine");
    feature_->goTo(engine);
    ASSERT_TRUE(sameNode(feature_->currentNode(), engine));
    const auto& elements = feature_->menuList().elements();
    ASSERT_GE(elements.size(), 4u);
    EXPECT_EQ(elements[0]->kind, K::kUp);
    EXPECT_EQ(elements[1]->kind, K::kSeparator);
    EXPECT_EQ(elements[2]->kind, K::kStateEntry);
    EXPECT_EQ(elements[2]->text, engine.qualifiedName() + ":");
    EXPECT_EQ(elements[2]->itemFlags, 0x10);
    int infoTypes = feature_->currentState()->menuCount();
    EXPECT_GT(infoTypes, 0);
    EXPECT_EQ(elements.size(), 3u + static_cast<size_t>(infoTypes));

    // The pop-up menu: one item per entry from command 600, filled twice without doubling.
    BmMenu& popup = feature_->menu();
    EXPECT_TRUE(feature_->menuList().fillMenu(popup));
    EXPECT_TRUE(feature_->menuList().fillMenu(popup));
    EXPECT_EQ(popup.GetMenuItemCount(), static_cast<int>(elements.size()));
    EXPECT_EQ(popup.GetMenuItemID(0), 600u);

    // A link into the brakes saves the engine's state: Back and Back/Exit only.
    DbNode brakeArticle = below(below(below(root_, "Brakes"), "Service"), "");
    ASSERT_FALSE(brakeArticle.empty());
    feature_->followLink(brakeArticle);
    EXPECT_TRUE(sameNode(feature_->currentNode(), brakeArticle));
    EXPECT_EQ(feature_->savedStates().size(), 1u);
    EXPECT_EQ(menuKinds(), (std::vector<int>{K::kBack, K::kBackExit}));
    EXPECT_EQ(available(), (std::vector<bool>{false, true, true}));
    // A link to the node the feature is on does nothing.
    feature_->followLink(brakeArticle);
    EXPECT_EQ(feature_->savedStates().size(), 1u);

    // Back returns to the engine and drops the saved state; Up climbs to the root, then Home.
    command(kBackCommand);
    EXPECT_TRUE(sameNode(feature_->currentNode(), engine));
    EXPECT_TRUE(feature_->savedStates().empty());
    EXPECT_EQ(available(), (std::vector<bool>{true, false, false}));
    command(kUpCommand);
    EXPECT_TRUE(sameNode(feature_->currentNode(), root_));
    command(kUpCommand);
    platform::Robot::pump();
    EXPECT_EQ(currentType(), kHomeFeature);
}

TEST_F(DescriptionsTest, PagesOfTheSameTypeAndFeatureAreKept)
{
    auto* toc = dynamic_cast<CountingPage*>(pageOf(0));
    ASSERT_NE(toc, nullptr);
    EXPECT_EQ(toc->type(), kTocPageType);
    EXPECT_TRUE(sameNode(toc->node(), root_));
    EXPECT_EQ(feature_->showPage(kTocPageType), toc);
    EXPECT_EQ(toc->resets, 1);

    // An image opens in the second pane, and the next image keeps that page. Looking at the
    // first pane made the split layout, so the two panes stand tiled.
    DbNode images = below(below(root_, "Brakes"), "Component");
    DbNode first = images.firstChild();
    DbNode second = first.sibling(0);
    feature_->showImage(first);
    ASSERT_NE(app_->panes().splitter(), nullptr);
    EXPECT_EQ(app_->panes().maximizedPane(), 0);
    auto* image = dynamic_cast<CountingPage*>(pageOf(1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type(), kImagePageType);
    feature_->showImage(second);
    EXPECT_EQ(pageOf(1), image);
    EXPECT_EQ(image->resets, 1);
    EXPECT_TRUE(sameNode(image->node(), second));

    // A table of contents takes the single view again.
    Page* single = feature_->showPage(kTocPageType);
    EXPECT_EQ(app_->panes().splitter(), nullptr);
    EXPECT_EQ(single->type(), kTocPageType);

    // A page of another feature is not kept.
    EXPECT_EQ(PageFactory::instance().createDbPage(feature_, nullptr, kHomePageType), nullptr);
    EXPECT_EQ(PageFactory::instance().createPage(feature_, nullptr, kArticlePageType), nullptr);
}

TEST_F(DescriptionsTest, TheVisitedTreeAndTheRecordedState)
{
    DbNode brakes = below(root_, "Brakes");
    DbNode service = below(brakes, "Service");
    DbNode article = service.firstChild();

    StateHistory state;
    ASSERT_EQ(state.record(article, kDescriptionsFeature), 0);
    ASSERT_EQ(state.chain().size(), 3u);
    EXPECT_TRUE(sameNode(state.chain()[0], root_));
    EXPECT_TRUE(sameNode(state.chain()[1], brakes));
    EXPECT_TRUE(sameNode(state.chain()[2], service));
    EXPECT_TRUE(sameNode(state.componentNode(), brakes));
    EXPECT_TRUE(sameNode(state.infoTypeNode(), service));
    EXPECT_EQ(state.caption(), brakes.qualifiedName() + ":  " + "Service & Repair");
    state.push(service);
    EXPECT_EQ(state.chain().size(), 3u);
    state.clear();
    EXPECT_TRUE(state.pop().empty());

    History tree;
    tree.add(article, false);  // a leaf: only its parents go in, the parent marked read
    EXPECT_FALSE(tree.contains(article));
    ASSERT_TRUE(tree.contains(service));
    EXPECT_TRUE(tree.find(service)->read);
    EXPECT_EQ(tree.setLastVisited(article), 1);
    EXPECT_TRUE(tree.contains(article));
    EXPECT_EQ(tree.find(brakes)->lastVisited, tree.find(service));

    // A last visit elsewhere below a table of contents clears the old way below it.
    DbNode electrical = below(root_, "Electrical");
    DbNode charging = below(electrical, "Charging");
    DbNode chargingType = charging.firstChild();
    tree.setLastVisited(chargingType);
    EXPECT_EQ(tree.find(charging)->lastVisited, tree.find(chargingType));
    DbNode starting = below(electrical, "Starting");
    tree.setLastVisited(starting);
    EXPECT_EQ(tree.find(charging)->lastVisited, nullptr);
    EXPECT_EQ(tree.find(electrical)->lastVisited, tree.find(starting));

    HistoryIterator walk(tree);
    int depth = 0;
    std::vector<int> depths;
    while (walk.next(depth))
        depths.push_back(depth);
    EXPECT_EQ(depths.front(), 1);
    EXPECT_EQ(depths.size(), 8u);  // root, brakes, service, article, electrical, two components, a type
}

TEST_F(FeatureStackTest, ThePrintDialogShowsTheNamedChoicesAndAnswersTheChosenOne)
{
    start();
    test::ScopedString texts[] = {{32740, "Print the page\nPrint"}, {32741, "Print the article"},
                                  {32742, "Print the visible area"}, {32755, "Print the image"},
                                  {32756, "Print as shown"}, {32744, "Print"}};
    struct Shown {
        std::vector<bool> visible, enabled;
        int checked;
    };
    auto run = [](PrintAllDlg& dialog, int press, Shown& shown) {
        platform::Robot::onModal([&shown, press](HWND box) {
            for (int id = 260; id <= 265; ++id) {
                HWND item = GetDlgItem(box, id);
                shown.visible.push_back(IsWindowVisible(item));
                shown.enabled.push_back(IsWindowEnabled(item));
                if (SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    shown.checked = id;
            }
            if (press)
                platform::Robot::click(box, press);
            platform::Robot::click(box, IDOK);
        });
        return dialog.DoModal();
    };

    // An image fitted to the window: three choices, the last two of them disabled.
    PrintAllDlg image(32744, {32742, 32755, 32756, 0, 0, 0});
    image.disableChoice(32755);
    image.disableChoice(32756);
    Shown shown;
    EXPECT_EQ(run(image, 0, shown), 260);
    EXPECT_EQ(shown.visible, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(shown.enabled, (std::vector<bool>{true, false, false, true, true, true}));
    EXPECT_EQ(shown.checked, 260);

    // Asked by the image page's visible-area command, an article starts on the third choice.
    PrintAllDlg::visibleAreaAsked() = true;
    PrintAllDlg article(32744, {32740, 32741, 32742, 0, 0, 0});
    Shown second;
    EXPECT_EQ(run(article, 261, second), 261);
    EXPECT_EQ(second.checked, 262);
    EXPECT_FALSE(PrintAllDlg::visibleAreaAsked());
}

TEST(StartupScriptTest, TheScriptOptionsAreTakenOutOfTheArguments)
{
    using Steps = std::vector<StartupStep>;
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::vector<std::string> kept;
        std::vector<std::int32_t> vehicles;
        Steps steps;
    };
    const Case cases[] = {
        {{"kez", "--headless"}, true, {"kez", "--headless"}, {}, {}},
        {{"kez", "--vehicle", "1068", "--commands", "32700,340", "--headless"}, true,
         {"kez", "--headless"}, {1068}, Steps{{32700, ""}, {340, ""}}},
        {{"kez", "--vehicle", "1", "--vehicle", "2"}, true, {"kez"}, {1, 2}, {}},
        // Clicks and commands in the order given.
        {{"kez", "--commands", "341", "--click", "Select All", "--commands", "7,8"}, true, {"kez"},
         {}, Steps{{341, ""}, {0, "Select All"}, {7, ""}, {8, ""}}},
        {{"kez", "--vehicle"}, false, {}, {}, {}},
        {{"kez", "--vehicle", "10x"}, false, {}, {}, {}},
        {{"kez", "--vehicle", "-5"}, false, {}, {}, {}},
        {{"kez", "--commands", "340,"}, false, {}, {}, {}},
        {{"kez", "--commands", "70000"}, false, {}, {}, {}},
        {{"kez", "--click"}, false, {}, {}, {}},
        {{"kez", "--click", ""}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> storage = c.args;
        std::vector<char*> args;
        for (std::string& arg : storage)
            args.push_back(arg.data());
        StartupScript script;
        std::string error;
        ASSERT_EQ(takeStartupScript(args, script, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        std::vector<std::string> kept(args.begin(), args.end());
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(script.vehicles, c.vehicles);
        EXPECT_EQ(script.steps, c.steps);
    }
}

// Shop-management programs (kezddeclient, in processes of their own) ask Kez's estimate service
// for the estimate: a request naming a vehicle makes it current and shows the estimate; a second
// request meanwhile is refused as busy; the worksheet command sends the estimate to the first;
// a request whose save prompt is cancelled gets the cancel.
TEST_F(FeatureStackTest, TheEstimateServiceHandsTheEstimateOver)
{
    startWithEstimateService();
    HWND main = app_->mainFrame()->m_hWnd;
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(main));
    test::DdePeerProcess first = client({"--id", "8", "--mode", "2", "--vehicle", "1068", "--path", "0"});
    EXPECT_EQ(first.readLine(), "acknowledged");
    EXPECT_FALSE(IsIconic(main));  // the request brought Kez to the front
    EXPECT_EQ(app_->currentCarId(), 1068);
    EXPECT_EQ(currentType(), kEstimateFeature);
    EXPECT_TRUE(estimateServiceState().handOverOpen);
    EXPECT_TRUE(platform::Robot::screenshot(app_->mainFrame()->m_hWnd, dir_.file("handover.png")));

    Estimate* estimate = currentEstimate().estimate(true);
    for (const char* text : {"Water pump", "Thermostat"}) {
        auto line = std::make_unique<EstimateNode>();
        line->setKind(EstimateNode::PartKind);
        line->setDescription(text);
        line->setQuantity("1");
        estimate->root().addChild(std::move(line));
    }
    test::DdePeerProcess second = client({"--id", "9", "--mode", "0"});
    EXPECT_EQ(second.readLine(), "acknowledged");
    EXPECT_EQ(second.readLine(), "request 9 state 2");
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(estimateServiceState().storedRequestId, 8);

    command(345);
    EXPECT_EQ(first.readLine(), "request 9 state 2");  // every linked program hears every answer
    EXPECT_EQ(first.readLine(), "request 8 state 0");
    EXPECT_EQ(first.readLine().rfind("kind 3 ", 0), 0u);
    EXPECT_NE(first.readLine().find("Water pump"), std::string::npos);
    EXPECT_NE(first.readLine().find("Thermostat"), std::string::npos);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(estimateServiceState().handOverOpen);

    // The estimate is unsaved: the hand-over's save prompt is cancelled (no dialog answers).
    test::DdePeerProcess third = client({"--id", "10", "--mode", "0"});
    EXPECT_EQ(third.readLine(), "acknowledged");
    EXPECT_EQ(third.readLine(), "request 10 state 1");
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_NE(currentEstimate().estimate(false), nullptr);
    currentEstimate().discard();
}

// Requests that open no hand-over, the end request, and Kez quitting while a program waits: the
// program hears the cancel and ends; a server that goes away unanswered ends it too.
TEST_F(FeatureStackTest, TheEstimateServiceRefusesUnknownCarsAndCancelsAtExit)
{
    startWithEstimateService();
    struct Case {
        std::vector<std::string> request;
        const char* answer;
        int exit;
        bool handOverOpen;  // afterwards
        const char* then = nullptr;  // the advise answer that follows
    };
    const Case cases[] = {
        // A car the vehicle file lacks is refused as the shell refuses it.
        {{"--id", "20", "--mode", "2", "--vehicle", "999999"}, "not processed", 1, false},
        {{"--id", "21", "--mode", "0", "--vehicle", "-5"}, "not processed", 1, false},
        {{"--id", "22", "--mode", "4", "--vehicle", "999999"}, "not processed", 1, false},
        // An end request that closes the hand-over is answered "not processed" all the same.
        {{"--id", "23", "--mode", "2", "--vehicle", "1068"}, "acknowledged", -2, true},
        {{"--id", "23", "--mode", "1"}, "not processed", 0, false},
        {{"--id", "24", "--mode", "2", "--vehicle", "1068"}, "acknowledged", -2, true},
        // While a hand-over is open a car the file lacks is refused as busy, like any other.
        {{"--id", "25", "--mode", "2", "--vehicle", "999999"}, "acknowledged", 0, true,
         "request 25 state 2"},
    };
    std::vector<test::DdePeerProcess> waiting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request[1]);
        test::DdePeerProcess peer = client(c.request);
        EXPECT_EQ(peer.readLine(), c.answer);
        if (c.then) {
            EXPECT_EQ(peer.readLine(), c.then);
        }
        EXPECT_EQ(peer.exitCode(c.exit == -2 ? 200 : 20000), c.exit);
        EXPECT_EQ(estimateServiceState().handOverOpen, c.handOverOpen);
        if (c.exit == -2)
            waiting.push_back(std::move(peer));
    }
    ASSERT_EQ(waiting.size(), 2u);

    // Kez quits: the open hand-over (24) is cancelled, which every linked program hears; the
    // program whose hand-over was ended (23) gets no answer of its own and ends with the
    // conversation.
    test::stopKezApp(app_);
    EXPECT_EQ(waiting[1].readLine(), "request 25 state 2");  // every linked program hears it
    EXPECT_EQ(waiting[1].readLine(), "request 24 state 1");
    EXPECT_EQ(waiting[1].exitCode(), 0);
    EXPECT_EQ(waiting[0].readLine(), "request 25 state 2");
    EXPECT_EQ(waiting[0].readLine(), "request 24 state 1");
    EXPECT_EQ(waiting[0].readLine(), "disconnected");
    EXPECT_EQ(waiting[0].exitCode(), 1);
}

// The hand-over's save prompt in Kez: the first choice is checked; OK takes the checked one.
TEST_F(FeatureStackTest, TheHandOverSavePromptOffersThreeChoices)
{
    start();
    using Choice = EstimateDialogs::HandOverSave;
    struct Case {
        int click;  // a choice to click, 0: none
        UINT button;
        Choice expected;
    };
    for (const Case& c : {Case{0, IDOK, Choice::KeepCurrent},
                          Case{DreEstimateSave::Discard, IDOK, Choice::Discard},
                          Case{DreEstimateSave::SaveFirst, IDOK, Choice::SaveFirst},
                          Case{DreEstimateSave::Discard, IDCANCEL, Choice::Cancelled}}) {
        SCOPED_TRACE(c.click);
        bool firstChecked = false;
        platform::Robot::onModal([&](HWND dialog) {
            firstChecked = IsDlgButtonChecked(dialog, DreEstimateSave::UseCurrent) == BST_CHECKED;
            if (c.click)
                platform::Robot::click(dialog, c.click);
            platform::Robot::click(dialog, static_cast<int>(c.button));
        });
        EXPECT_EQ(KezEstimateDialogs().askHandOverSave(), c.expected);
        EXPECT_TRUE(firstChecked);
    }
    platform::Robot::onModal({});
}

}  // namespace
}  // namespace kez
