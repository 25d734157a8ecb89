// Kez's application object driven headless: start-up in order and its refusals, the pane
// layouts, the command route, the font change, the colour settings and the window placement.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/ConnectionManager.h"
#include "data/CurrentVehicle.h"
#include "data/DataHost.h"
#include "data/Device.h"
#include "platform/framework/Frame.h"
#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageLog.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Shell.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Paths.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "shell/app/AppCommandHandler.h"
#include "shell/app/KezApp.h"
#include "shell/controls/AboutDlg.h"
#include "shell/controls/Colors.h"
#include "shell/controls/FontDlg.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/Page.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/TitleBar.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/ShellServices.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/shell/BitmapPixel.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

// The fakes below append to this log as they are called, so it holds the calls in their order. A
// test clears it just before the step it examines and then compares the whole vector, which makes
// an extra, missing or misplaced call fail. SetUp empties it between tests.
std::vector<std::string> g_calls;
// Features the application makes beside Home: type and name id.
std::vector<std::pair<int, UINT>> g_features;

// Thrown in place of ending the process; it carries the exit code out to the test that expects it.
struct Ended {
    int code;
};

class TestApp : public KezApp {
public:
    // The function may not return, so it throws. The exception unwinds through InitInstance and
    // start() to the test's catch block. By then app_ already holds the application, so stop() can
    // still end it.
    [[noreturn]] void endProcess(int exitCode) override { throw Ended{exitCode}; }
};

// Commands of the route table: each names the handlers that take it.
enum : UINT {
    // The values have to stay consecutive, because the message maps below take them as ranges: the
    // feature 9001 to 9002, the active page 9002 to 9003 plus 9005, the other page 9004 to 9005.
    // 9006 lies outside all of them. Renumbering one changes who takes it.
    kFeatureOnly = 9001,
    kFeatureAndPage = 9002,
    kPageOnly = 9003,
    kOtherPaneOnly = 9004,
    kBothPanes = 9005,
    kNobody = 9006,
};

class HomeFeature : public Feature {
public:
    // 354 is also the command that the update-query test expects to be marked as the radio item
    // while Home is current.
    HomeFeature() : Feature(kHomeFeature, 354) {}
    FeatureEntry activate() override
    {
        // Activation is logged but makes no page. The current view therefore stays empty after
        // start-up, and a test that needs a page creates its own.
        g_calls.push_back("activate Home");
        return FeatureEntry::Shown;
    }
    void focusPage() override { g_calls.push_back("focus Home"); }
    void OnCommand(UINT id) { g_calls.push_back("feature " + std::to_string(id)); }
    // The word "update" in this entry is what lets the route test tell a query from a command, so
    // the command handlers must not write it.
    void OnUpdate(CCmdUI* ui) { g_calls.push_back("feature update " + std::to_string(ui->m_nID)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HomeFeature, Feature)
    ON_COMMAND_RANGE(kFeatureOnly, kFeatureAndPage, OnCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kFeatureOnly, kFeatureAndPage, OnUpdate)
END_MESSAGE_MAP()

class TypedFeature : public Feature {
public:
    // Made by the createFeatures service from the pairs in g_features, with the type and name id
    // that the test listed there.
    TypedFeature(int type, UINT nameId) : Feature(type, nameId) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
    // Only going back is possible.
    bool isCommandEnabled(UINT id) override { return id == 353; }
    // The type number in the entry shows which of several features heard of the change, as in
    // "vehicleChanged 2".
    void vehicleChanged() override { g_calls.push_back("vehicleChanged " + std::to_string(type())); }
};

// A page that logs under its own name, so that two panes can be told apart. Tests create it with
// new and leave it to the view they pass in; one that deletes a page itself does so before the
// view gets its next one. The type matters where the application treats page kinds differently,
// such as moving the image page or placing annotations.
class TestPage : public Page {
public:
    TestPage(GuiView* view, Feature* feature, std::string name, int type = 3)
        : Page(view, feature, type), name_(std::move(name))
    {
    }
    void OnCommand(UINT id) { g_calls.push_back(name_ + " " + std::to_string(id)); }
    void OnUpdate(CCmdUI* ui) { g_calls.push_back(name_ + " update " + std::to_string(ui->m_nID)); }
    // Shows that a page was redrawn after it moved to another pane; the image-pane test counts
    // these entries.
    void refresh() override { g_calls.push_back(name_ + " refresh"); }
    // An arbitrary number that the help test expects back as the context of command 32767, which
    // proves that the request asked the current page.
    int helpId() const override { return 4321; }

protected:
    std::string name_;
};

// The active pane's page takes 9002, 9003 and 9005; the other pane's 9004 and 9005.
class ActivePage : public TestPage {
public:
    using TestPage::TestPage;
    DECLARE_MESSAGE_MAP()
};
// 9005 needs a range of its own: a single range from 9002 to 9005 would also take 9004, which
// belongs to the other pane's page.
BEGIN_MESSAGE_MAP(ActivePage, TestPage)
    ON_COMMAND_RANGE(kFeatureAndPage, kPageOnly, OnCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kFeatureAndPage, kPageOnly, OnUpdate)
    ON_COMMAND_RANGE(kBothPanes, kBothPanes, OnCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kBothPanes, kBothPanes, OnUpdate)
END_MESSAGE_MAP()

// Takes the command that closes the annotation-placing dialog.
class PlacingPage : public TestPage {
public:
    using TestPage::TestPage;
    // A plain ON_COMMAND handler gets no id, so the entry is a fixed text and leaves out the
    // page's name.
    void OnClosePlacing() { g_calls.push_back("command 235"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PlacingPage, TestPage)
    ON_COMMAND(kCloseAnnotationPlaceCommand, OnClosePlacing)
END_MESSAGE_MAP()

class OtherPage : public TestPage {
public:
    using TestPage::TestPage;
    DECLARE_MESSAGE_MAP()
};
// Overlaps the active page's map at 9005, so the order of the route alone decides which of the two
// pages gets that command.
BEGIN_MESSAGE_MAP(OtherPage, TestPage)
    ON_COMMAND_RANGE(kOtherPaneOnly, kBothPanes, OnCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kOtherPaneOnly, kBothPanes, OnUpdate)
END_MESSAGE_MAP()

class KezAppTest : public test::GuiTest {
protected:
    // The message and request logs and the two vectors outlive a test, so they are emptied here.
    // The installation, its libraries and the settings must be in place before start(), because
    // the application reads the installation folder as early as its constructor.
    void SetUp() override
    {
        test::GuiTest::SetUp();
        g_calls.clear();
        g_features.clear();
        platform::MessageBoxes::clearLog();
        platform::Desktop::clearRequests();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        setInstallation("03/15/2006");
        copyLibrary("TELSVGA.DLL");
        copyLibrary("TELVGA.DLL");
        // Points the application at a settings file inside the test's temporary folder.
        // writeSetting and readSetting use the same file, so this entry has to exist before the
        // application starts.
        WritePrivateProfileStringA("BRIMOLT", "INIFile", settings().c_str(),
                                   (platform::windowsFolder() + "/win.ini").c_str());
        writeSetting("Options", "NotSplash", "1");
        installServices();
    }

    // The application ends first, while its services are still installed: its exit calls
    // reportToUpdateAgent and stopEstimateService. stop() also runs here after tests that have
    // already called it, and with app_ still null after the edition test, which makes applications
    // of its own.
    void TearDown() override
    {
        stop();
        shellServices() = ShellServices{};
        appCommandSeams() = AppCommandSeams{};
        test::GuiTest::TearDown();
    }

    // Closes the main window and ends the application as the framework does after its loop;
    // the quit message that the main window's end posts is taken out of the queue.
    void stop() { test::stopKezApp(app_); }

    // The date is written month/day/year: "03/15/2006" is read as month 3, day 15. The refusal
    // test passes "2006-03-15" to get a date that cannot be read.
    void setInstallation(const std::string& releaseDate)
    {
        platform::Registry::writeString(kInstallationKey, "Path", dir_.path());
        platform::Registry::writeString(kInstallationKey, "ReleaseDate", releaseDate);
    }
    // The optional folder is relative to KEZ_BIN and must end in a slash, since it is simply put
    // before the name. The copy lands in the installation folder without that part: "edition2/"
    // and "varkvga.dll" give dir_/varkvga.dll.
    void copyLibrary(const std::string& name, const std::string& from = "")
    {
        std::filesystem::copy_file(std::string(KEZ_BIN) + "/" + from + name, dir_.file(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void removeLibraries()
    {
        // Lists the libraries of both editions, so the caller need not know which are installed.
        // Removing a file that does not exist is no error for std::filesystem::remove.
        for (const char* name : {"TELSVGA.DLL", "TELVGA.DLL", "varksvga.dll", "varkvga.dll"})
            std::filesystem::remove(dir_.file(name));
    }
    std::string settings() const { return dir_.file("kez.ini"); }
    // A null value deletes the key, as the profile call defines it. Tests that loop over cases use
    // this to return to the default before the next start.
    void writeSetting(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, settings().c_str());
    }
    // A missing key reads as an empty string. Section and key names ignore case in profile files,
    // so "Options" and "options" are the same section.
    std::string readSetting(const char* section, const char* key)
    {
        char buffer[256]{};
        GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, settings().c_str());
        return buffer;
    }

    // Replaces the parts the application would create with entries in the log. It has to run
    // before start(), since most of these are called during start-up.
    void installServices()
    {
        auto& s = shellServices();
        // Home comes first, then one feature for each pair in g_features. The vector is read when
        // the application calls this, so a test fills it before start().
        s.createFeatures = [](std::vector<std::unique_ptr<Feature>>& list) {
            g_calls.push_back("createFeatures");
            list.push_back(std::make_unique<HomeFeature>());
            for (auto [type, nameId] : g_features)
                list.push_back(std::make_unique<TypedFeature>(type, nameId));
        };
        s.createSideFeatures = [](auto&) { g_calls.push_back("createSideFeatures"); };
        // Yields an empty pointer, so the application runs without a printer; the update-query
        // test counts on that when it expects command 32740 to be disabled.
        s.createPrinterManager = [] {
            g_calls.push_back("createPrinterManager");
            return std::shared_ptr<PrinterManager>();
        };
        s.createUsageLog = [] {
            g_calls.push_back("createUsageLog");
            return std::shared_ptr<UsageLog>();
        };
        s.createAnnotationFolder = [] { g_calls.push_back("createAnnotationFolder"); };
        s.startEstimateService = [] { g_calls.push_back("startEstimateService"); };
        s.stopEstimateService = [] { g_calls.push_back("stopEstimateService"); };
        // Logs the event number and drops the text, so the expected lists stay independent of its
        // wording.
        s.reportToUpdateAgent = [](int event, const std::string&) {
            g_calls.push_back("report " + std::to_string(event));
        };
        s.showStartupTip = [] { g_calls.push_back("showStartupTip"); };
    }

    // Constructs the application (it reads the installation folder) and runs InitInstance.
    BOOL start()
    {
        // make_unique builds the new application before the assignment releases an old one. A test
        // that starts twice therefore calls stop() in between, so that two applications never live
        // at once.
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        return app_->InitInstance();
    }

    // Usable only after a successful start(), because the main window pointer is dereferenced
    // without a check.
    CMainFrame& frame() { return *app_->mainFrame(); }
    // SendMessage returns once the command has been handled, so a test can check the result on the
    // next line. The command passes through the main window, which refuses it while it is
    // disabled; tests that need to get round this enable it first or call the application's
    // OnCmdMsg.
    BOOL command(UINT id) { return static_cast<BOOL>(frame().SendMessage(WM_COMMAND, id)); }

    // Gives an empty string when no message was shown, so it can also be streamed into a failure
    // text without checking the log first.
    std::string lastMessage() const
    {
        const auto& log = platform::MessageBoxes::log();
        return log.empty() ? std::string() : log.back().text;
    }

    // Declared before app_ and so destroyed after it: the folder with the libraries and the
    // settings file outlasts the application that uses them.
    test::TempDir dir_;
    std::unique_ptr<TestApp> app_;
};

TEST_F(KezAppTest, StartUpAndExitCallThePartsInOrder)
{
    ASSERT_TRUE(start());
    // The features come first and the services follow; Home is activated only when these exist,
    // and the tip comes last. The comparison is of the whole list, so a new start-up step that
    // logs must be added here at its place.
    const std::vector<std::string> startup = {
        "createFeatures", "createSideFeatures", "createPrinterManager", "createUsageLog",
        "createAnnotationFolder", "startEstimateService", "report 23330",
        "activate Home", "showStartupTip"};
    EXPECT_EQ(g_calls, startup);
    EXPECT_EQ(app_->features().featureHistory(), std::deque<int>{kHomeFeature});
    EXPECT_EQ(app_->resourceLibrary(), GetModuleHandleA("TELSVGA.DLL"));
    const ReleaseDateFields& date = std::as_const(*app_).releaseDate();
    EXPECT_EQ(date.day, 15);
    EXPECT_EQ(date.month, 3);
    // Years count from 1900, so 2006 gives 106, while the month counts from 1 and March is 3.
    EXPECT_EQ(date.year, 106);
    EXPECT_EQ(app_->version(), "10.53");
    EXPECT_STREQ(AfxGetAppName(), "Brimolt");
    // The first run of this version is recorded once start-up has succeeded.
    EXPECT_TRUE(app_->firstRunOfVersion());
    EXPECT_EQ(readSetting("options", "KIVCurrentVersion"), "10.53");
    EXPECT_TRUE(platform::MessageBoxes::log().empty()) << lastMessage();

    // Dropping the start-up entries leaves just the calls made by the exit to compare.
    g_calls.clear();
    stop();
    const std::vector<std::string> exit = {"report 23333", "stopEstimateService"};
    EXPECT_EQ(g_calls, exit);
}

// A feature stack that is not the application's.
class OtherFeatureStack : public FeatureStack {
public:
    // Its answers are fillers: the test below compares its address to see which stack is
    // registered.
    Feature* currentFeature() const override { return nullptr; }
    bool isVisited(std::int32_t) const override { return false; }
    bool isLastVisited(std::int32_t) const override { return false; }
    // The function returns a reference, so the empty list has to be a member that lives as long as
    // the object.
    const std::vector<std::unique_ptr<Feature>>& mainFeatures() const override { return none_; }
    void pushFeatureHistory(int) override {}
    bool showFeature(int) override { return false; }
    Feature* featureOfType(int) const override { return nullptr; }
    FeatureEntry goBackFeature(bool) override { return FeatureEntry::Failed; }
    void activateCurrentFeature() override {}
    void deleteFeatures() override {}

private:
    std::vector<std::unique_ptr<Feature>> none_;
};

// The shell's folders find the application as each of its services while it lives; the
// services registered after it stay when it goes.
TEST_F(KezAppTest, TheApplicationAnswersAsTheShellsServicesWhileItLives)
{
    ASSERT_TRUE(start());
    // The feature stack and the pane views are objects inside the application, while the other
    // services are the application object itself under different interfaces.
    EXPECT_EQ(featureStack(), &app_->features());
    EXPECT_EQ(paneViews(), &app_->panes());
    EXPECT_EQ(openData(), app_.get());
    EXPECT_EQ(programSession(), app_.get());
    EXPECT_EQ(mainWindowBars(), app_.get());
    EXPECT_EQ(annotationDialogs(), app_.get());
    EXPECT_EQ(featureStack()->currentFeature(), app_->features().currentFeature());
    EXPECT_EQ(programSession()->version(), "10.53");
    EXPECT_EQ(mainWindowBars()->mainWindow(), &frame());

    stop();
    EXPECT_EQ(featureStack(), nullptr);
    EXPECT_EQ(programSession(), nullptr);

    // A second run checks the withdrawal. The other stack takes over the registration while the
    // application lives, so the application's end must clear only entries that still point to
    // itself. A plain reset would lose the later registration.
    ASSERT_TRUE(start());
    OtherFeatureStack other;
    registerAppServices({&other});
    stop();
    EXPECT_EQ(featureStack(), &other);
    // The stack is a local object, so its registration has to be withdrawn before the test returns
    // and leaves a pointer to nothing.
    withdrawAppServices({&other});
    EXPECT_EQ(featureStack(), nullptr);
}

TEST_F(KezAppTest, TheScreenWidthAndTheInstalledLibrariesChooseTheEdition)
{
    struct Case {
        int screenWidth;
        std::vector<std::string> installed;  // "edition2/" for the second edition's folder
        std::string loaded;
        int edition;
    };
    // 1024 is the smallest width that gets the "svga" library; 1023 already gets the other one.
    // The edition follows from which pair of files is installed: 0 for the TEL files, 1 for the
    // vark files.
    const Case cases[] = {
        {1024, {"TELSVGA.DLL", "TELVGA.DLL"}, "TELSVGA.DLL", 0},
        {1023, {"TELSVGA.DLL", "TELVGA.DLL"}, "TELVGA.DLL", 0},
        {1024, {"edition2/varksvga.dll", "edition2/varkvga.dll"}, "varksvga.dll", 1},
        {800, {"edition2/varksvga.dll", "edition2/varkvga.dll"}, "varkvga.dll", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded + " at " + std::to_string(c.screenWidth));
        // SetUp has installed the first edition, and each pass leaves its own files behind.
        // Without this the earlier libraries could be found in place of those of the case.
        removeLibraries();
        for (const std::string& file : c.installed) {
            // Splits the entry at its slash, which stays with the folder part:
            // "edition2/varkvga.dll" has it at position 8, which gives the folder "edition2/" and
            // the name "varkvga.dll". An entry without a slash is a plain name from KEZ_BIN.
            size_t slash = file.find('/');
            copyLibrary(slash == std::string::npos ? file : file.substr(slash + 1),
                        slash == std::string::npos ? "" : file.substr(0, slash + 1));
        }
        // The width has to be set before the application chooses its library.
        platform::Screen::setSize(c.screenWidth, 768);
        // A separate application that never runs InitInstance: the choice of the library is tested
        // alone, and app_ stays null.
        TestApp app;
        EXPECT_TRUE(app.loadResourceLibrary());
        EXPECT_EQ(app.resourceLibrary(), GetModuleHandleA(c.loaded.c_str()));
        EXPECT_EQ(app.edition(), c.edition);
        // Called by hand because nothing else ends this application, and before the next pass
        // removes the library files.
        app.ExitInstance();
    }
}

// Three refusals in one test, in the order in which the installation is repaired: the library is
// put back for the second and the date for the third. Each part checks that none of the logged
// services was reached.
TEST_F(KezAppTest, StartUpRefusalsShowTheirMessageAndEnd)
{
    // No resource library: the second attempt set the edition, so the caption names it.
    removeLibraries();
    EXPECT_FALSE(start());
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_NE(lastMessage().find("(ERROR #3070)"), std::string::npos);
    EXPECT_EQ(platform::MessageBoxes::log().back().caption, "Varek/Brimolt");
    // GoogleTest evaluates the streamed text only when the check fails, and then the vector has a
    // first entry to show.
    EXPECT_TRUE(g_calls.empty()) << g_calls.front();
    stop();
    // Cleared after stop(), since ending even a refused application may add exit entries that
    // belong to no later check.
    g_calls.clear();

    // An unreadable release date ends the process with code 0.
    copyLibrary("TELSVGA.DLL");
    setInstallation("2006-03-15");
    platform::MessageBoxes::clearLog();
    // This refusal does not come back as FALSE from InitInstance: it calls endProcess, whose
    // replacement throws. If start() returns at all, the failure below is recorded.
    try {
        start();
        ADD_FAILURE() << "the program went on";
    } catch (const Ended& ended) {
        EXPECT_EQ(ended.code, 0);
    }
    EXPECT_NE(lastMessage().find("(ERROR #3148)\n\r"), std::string::npos);
    EXPECT_TRUE(g_calls.empty()) << testing::PrintToString(g_calls);
    stop();
    g_calls.clear();

    // Another copy holds the mutex: this one ends; without the other copy's window to bring
    // forward, message 33003 says so.
    setInstallation("03/15/2006");
    // The mere existence of the named mutex marks a running copy, so it is created without being
    // owned. The handle stays open until the end of the test, since the name disappears with its
    // last handle.
    HANDLE other = CreateMutexA(nullptr, FALSE, "Global\\KIVAppRunning");
    ASSERT_NE(other, nullptr);
    platform::MessageBoxes::clearLog();
    EXPECT_FALSE(start());
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log().back().helpId, 33003u);
    EXPECT_TRUE(g_calls.empty()) << testing::PrintToString(g_calls);
    CloseHandle(other);
}

// Goes through the layouts on one running application, so every step starts from the state the
// previous one left: single view, two panes, three panes and back.
TEST_F(KezAppTest, LayoutCommandsMakeAndArrangeThePanes)
{
    ASSERT_TRUE(start());
    GuiView* single = app_->panes().currentView();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(app_->panes().splitter(), nullptr);

    // Asking for the second pane makes a two-pane layout with that pane maximized.
    GuiView* second = app_->panes().paneView(1);
    KezSplitter* splitter = app_->panes().splitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(second, splitter->pane(1));
    // Two ways of counting meet here. Panes are indexed from 0, while maximizedPane() gives 0 for
    // a tiled layout, 1 for the first pane and 2 for the second. Pane index 1 is therefore
    // reported as 2.
    EXPECT_EQ(app_->panes().maximizedPane(), 2);
    EXPECT_FALSE(single->IsWindowVisible());
    EXPECT_EQ(frame().GetActiveView(), second);
    // A hidden pane has size 0, which the steps below use to tell what is showing.
    EXPECT_EQ(splitter->firstPaneSize(), 0);

    struct Step {
        UINT command;
        int maximized;
        bool firstShows, secondShows;
    };
    // The tiled state comes between the two maximized ones, and is reached once from each side.
    // The last step leaves the panes tiled, which the size comparison and the update queries after
    // the loop depend on.
    const Step steps[] = {
        {kMaximizeFirstPaneCommand, 1, true, false},
        {kTilePanesCommand, 0, true, true},
        {kMaximizeSecondPaneCommand, 2, false, true},
        {kTilePanesCommand, 0, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        // The main window drops a disabled command, so each one is enabled before it is sent.
        app_->enableCommand(s.command, TRUE);
        command(s.command);
        EXPECT_EQ(app_->panes().maximizedPane(), s.maximized);
        EXPECT_EQ(splitter->firstPaneSize() > 0, s.firstShows);
        EXPECT_EQ(splitter->secondPaneSize() > 0, s.secondShows);
    }
    // Tiled side by side, the halves are equal within the bar.
    EXPECT_LE(std::abs(splitter->firstPaneSize() - splitter->secondPaneSize()), 8);

    // The update of the layout commands selects the current state.
    CCmdUI ui;
    for (UINT id = kTilePanesCommand; id <= kMaximizeSecondPaneCommand; ++id) {
        // Keeps the answer instead of applying it to a menu or button. The check starts at -1, so
        // a handler that says nothing differs from one that clears the mark. Enable still sets the
        // flag by which DoUpdate knows that the state was decided.
        struct Probe : CCmdUI {
            int check = -1;
            void Enable(BOOL) override { m_bEnableChanged = TRUE; }
            void SetCheck(int c) override { check = c; }
        } probe;
        probe.m_nID = id;
        probe.DoUpdate(app_.get(), FALSE);
        EXPECT_EQ(probe.check, id == kTilePanesCommand ? 1 : 0) << id;
    }

    // Three panes: the sub-splitter holds panes 0 and 2 side by side above pane 1.
    GuiView* third = app_->panes().paneView(3, PaneLayout::ThreePanes);
    ASSERT_NE(app_->panes().splitter(PaneSplitter::Sub), nullptr);
    EXPECT_EQ(third, app_->panes().splitter(PaneSplitter::Sub)->pane(1));
    EXPECT_EQ(app_->panes().paneView(0, PaneLayout::ThreePanes),
              app_->panes().splitter(PaneSplitter::Sub)->pane(0));
    // The main splitter stacks its panes, the sub-splitter on top and pane 1 below.
    EXPECT_TRUE(app_->panes().splitter()->rows());

    // Back to the single view: the layout commands go grey again.
    app_->panes().removeSplitters();
    EXPECT_EQ(app_->panes().splitter(), nullptr);
    EXPECT_EQ(app_->panes().splitter(PaneSplitter::Sub), nullptr);
    EXPECT_TRUE(single->IsWindowVisible());
    EXPECT_EQ(frame().GetActiveView(), single);
    EXPECT_FALSE(frame().isCommandEnabled(kTilePanesCommand));
}

TEST_F(KezAppTest, TheImagePaneMovesBetweenTheThreeAndTwoPaneLayouts)
{
    ASSERT_TRUE(start());
    app_->panes().paneView(0, PaneLayout::ThreePanes);
    KezSplitter* threePanes = app_->panes().splitter();
    KezSplitter* sub = app_->panes().splitter(PaneSplitter::Sub);
    ASSERT_NE(sub, nullptr);
    // The image page belongs in pane 1 of the main splitter, the lower one; its type is what lets
    // swapImagePane move it.
    auto* image = new TestPage(threePanes->pane(1), app_->features().currentFeature(), "image",
                               kImagePageType);

    // The image pane leaves the three-pane layout: the sub-splitter's panes become the two
    // panes, the image page in the second; the three-pane splitter waits, parked.
    EXPECT_TRUE(app_->panes().swapImagePane(false));
    // Compares pointers, since the swap rearranges the existing splitters instead of building new
    // ones: the sub-splitter moves up to the main place, its own place becomes empty, and the old
    // main splitter is kept for later.
    EXPECT_EQ(app_->panes().parkedSplitter(), threePanes);
    EXPECT_EQ(app_->panes().splitter(), sub);
    EXPECT_EQ(app_->panes().splitter(PaneSplitter::Sub), nullptr);
    EXPECT_EQ(image->view(), sub->pane(1));
    EXPECT_TRUE(sub->movable());
    EXPECT_EQ(g_calls.back(), "image refresh");

    // The next three-pane request brings the parked layout back with the image page.
    g_calls.clear();
    // The same call that built the layout at the start of the test now finds a parked one and
    // restores it, with the same two splitter objects in their old roles.
    app_->panes().paneView(0, PaneLayout::ThreePanes);
    EXPECT_EQ(app_->panes().parkedSplitter(), nullptr);
    EXPECT_EQ(app_->panes().splitter(), threePanes);
    EXPECT_EQ(app_->panes().splitter(PaneSplitter::Sub), sub);
    EXPECT_EQ(image->view(), threePanes->pane(1));
    // The whole log is compared, so the page must be refreshed exactly once by the move.
    EXPECT_EQ(g_calls, std::vector<std::string>{"image refresh"});

    // A page of another type does not move.
    image->moveTo(nullptr);
    delete image;
    new TestPage(threePanes->pane(1), app_->features().currentFeature(), "text", 3);
    EXPECT_FALSE(app_->panes().swapImagePane(false));

    app_->panes().closeSecondPane();
    EXPECT_EQ(threePanes->pane(1)->page(), nullptr);  // closing the second pane deleted the page
    EXPECT_EQ(app_->panes().maximizedPane(), 1);
}

// Each command id is taken by a different set of handlers, so the entry in the log shows who came
// first on the route.
TEST_F(KezAppTest, CommandsAndUpdatesTakeTheRouteFromTheActivePaneToTheApplication)
{
    ASSERT_TRUE(start());
    Feature* home = app_->features().currentFeature();
    GuiView* first = app_->panes().paneView(0);
    GuiView* second = app_->panes().paneView(1);
    new ActivePage(first, home, "page");
    new OtherPage(second, home, "other");
    // Asking for the second pane has maximized it, so the panes are tiled again to have both on
    // view. The command must be enabled for the main window to accept it.
    app_->enableCommand(kTilePanesCommand, TRUE);
    command(kTilePanesCommand);
    // Makes the first pane the active one; which page counts as "page" and which as "other" in the
    // table depends on this.
    frame().SetActiveView(first);

    struct Case {
        UINT id;
        const char* command;  // who takes the command ("" nobody)
        const char* update;   // who answers its update query
    };
    // The overlaps show the order. 9002 is in the maps of both the feature and the active page,
    // and the feature gets it. 9005 is in the maps of both pages, and the active pane's page gets
    // it. 9004 shows that the other pane is still asked when nobody before it takes the command.
    const Case cases[] = {
        {kFeatureOnly, "feature 9001", "feature update 9001"},
        {kFeatureAndPage, "feature 9002", "feature update 9002"},
        {kPageOnly, "page 9003", "page update 9003"},
        {kOtherPaneOnly, "other 9004", "other update 9004"},
        {kBothPanes, "page 9005", "page update 9005"},
        {kNobody, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_calls.clear();
        command(c.id);
        std::vector<std::string> commands;
        // Sending a command can also raise its update query, which logs too. Entries with "update"
        // are left out here and checked by themselves further down.
        for (const std::string& call : g_calls)
            if (call.find("update") == std::string::npos)
                commands.push_back(call);
        EXPECT_EQ(commands, *c.command ? std::vector<std::string>{c.command}
                                       : std::vector<std::string>{});
        g_calls.clear();
        CCmdUI ui;
        ui.m_nID = c.id;
        // FALSE keeps DoUpdate from disabling an item that no handler claims; this one has no menu
        // or button behind it, and 9006 would get there.
        ui.DoUpdate(&frame(), FALSE);
        EXPECT_EQ(g_calls, *c.update ? std::vector<std::string>{c.update}
                                     : std::vector<std::string>{});
    }
}

TEST_F(KezAppTest, DisabledCommandsLeaveTheToolBarAndGreyOnTheMenu)
{
    ASSERT_TRUE(start());
    AToolBar& bar = frame().toolBar();
    // Gives the command, whether the button is hidden, and its picture. A hidden button stays at
    // its position as a separator, so the separator style is what tells the two states apart.
    auto button = [&](int index) {
        UINT id = 0, style = 0;
        int image = -1;
        bar.GetButtonInfo(index, id, style, image);
        return std::tuple{id, (style & TBBS_SEPARATOR) != 0, image};
    };
    // Position 7 is command 340, the eighth picture; 8 is 341, the ninth.
    EXPECT_EQ(button(7), std::tuple(340u, false, 7));
    EXPECT_EQ(button(0), std::tuple(363u, true, 0));  // starts disabled: hidden

    app_->enableCommand(340, FALSE);
    EXPECT_EQ(std::get<1>(button(7)), true);
    // Hiding a button must not move its neighbour: position 8 keeps its command and picture while
    // 7 is hidden.
    EXPECT_EQ(button(8), std::tuple(341u, false, 8));
    EXPECT_TRUE(frame().GetMenu()->GetMenuState(340, MF_BYCOMMAND) & MF_GRAYED);
    app_->enableCommand(340, TRUE);
    EXPECT_EQ(button(7), std::tuple(340u, false, 7));
    EXPECT_FALSE(frame().GetMenu()->GetMenuState(340, MF_BYCOMMAND) & MF_GRAYED);

    // Command 350 never shows on the menu, and enabling it keeps its button hidden.
    EXPECT_EQ(frame().GetMenu()->GetMenuState(kHiddenMenuCommand, MF_BYCOMMAND), 0xFFFFFFFFu);
    app_->enableCommand(kHiddenMenuCommand, TRUE);
    EXPECT_EQ(std::get<1>(button(12)), true);
}

TEST_F(KezAppTest, TheAboutBoxShowsTheNoticeAndTheBuildOfTheVersion)
{
    ASSERT_TRUE(start());
    std::string version, notice;
    // The handler is set before the command is sent, because the command does not return until the
    // modal dialog closes. It copies the texts while the dialog exists, and its click on OK ends
    // the wait.
    platform::Robot::onModal([&](HWND dialog) {
        char text[512]{};
        GetDlgItemTextA(dialog, 208, text, sizeof text);
        version = text;
        GetDlgItemTextA(dialog, 250, text, sizeof text);
        notice = text;
        platform::Robot::click(dialog, IDOK);
    });
    command(ID_APP_ABOUT);
    EXPECT_EQ(version, "10.53.1000") << lastMessage();
    // rfind with position 0 can match only at the start, so this checks how the notice begins.
    EXPECT_EQ(notice.rfind("Warning:", 0), 0u) << notice;
}

TEST_F(KezAppTest, AStatusHeldByAWaitOutlivesNestedWaitsAndGivesWayToTheIdleText)
{
    ASSERT_TRUE(start());
    auto status = [&] { return std::string(frame().statusBar().GetPaneText(0)); };
    EXPECT_EQ(status(), "Ready");

    app_->DoWaitCursor(1);
    EXPECT_EQ(status(), "Working, please wait...");
    app_->DoWaitCursor(-1);
    EXPECT_EQ(status(), "Ready");

    // Counts as a wait of its own and sets the text belonging to id 32740. The depth goes 1, 2, 1,
    // 0 over the following calls. The text must hold at the second 1, where the nested wait ends,
    // and give way to "Ready" at 0.
    app_->beginWaitWithStatus(32740);
    EXPECT_EQ(status(), "Print the page");
    app_->DoWaitCursor(1);
    app_->DoWaitCursor(-1);
    EXPECT_EQ(status(), "Print the page");
    app_->DoWaitCursor(-1);
    EXPECT_EQ(status(), "Ready");
}

TEST_F(KezAppTest, TheKeyboardFilterClosesThePlacingDialogAndPassesAltL)
{
    ASSERT_TRUE(start());
    struct Case {
        UINT message;
        WPARAM key;
        bool placing;      // the annotation-placing dialog is open
        BOOL consumed;
        const char* call;  // what the filter did ("" nothing)
    };
    // Escape is consumed only while the placing dialog is open. Alt and L arrive as WM_SYSKEYDOWN;
    // the filter moves the focus but returns FALSE, so the key still gets its normal handling. The
    // last case shows that L without Alt does nothing here.
    const Case cases[] = {
        {WM_KEYDOWN, VK_ESCAPE, true, TRUE, "command 235"},
        {WM_KEYDOWN, VK_ESCAPE, false, FALSE, ""},
        {WM_SYSKEYDOWN, 'L', false, FALSE, "focus Home"},
        {WM_KEYDOWN, 'L', false, FALSE, ""},
    };
    new PlacingPage(app_->panes().currentView(), app_->features().currentFeature(), "placing");
    // It has no window behind it; for the filter it stands for an open dialog by being a non-null
    // pointer.
    CWnd placing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        g_calls.clear();
        app_->setAnnotationPlaceDialog(c.placing ? &placing : nullptr);
        MSG msg{frame().m_hWnd, c.message, c.key, 0};
        EXPECT_EQ(app_->PreTranslateMessage(&msg), c.consumed);
        EXPECT_EQ(g_calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    // The application must not keep the address of the local object beyond the test.
    app_->setAnnotationPlaceDialog(nullptr);
}

TEST_F(KezAppTest, TheTitleCaptionShowsItsFirstLineBreakAsASlash)
{
    ASSERT_TRUE(start());
    // One break at most is replaced, the first, and not when it opens the text: "A\nB\nC" keeps
    // its second break and "\nFirst" is unchanged. A null text gives an empty caption.
    const std::pair<const char*, const char*> cases[] = {
        {"Brakes\nFront Disc", "Brakes/Front Disc"},
        {"A\nB\nC", "A/B\nC"},
        {"\nFirst", "\nFirst"},
        {nullptr, ""},
    };
    for (const auto& [text, shown] : cases) {
        app_->setTitleCaption(text);
        EXPECT_EQ(app_->titleCaption(), shown);
    }
}

// The right text of the title strip (the caption of the figure in the second pane) keeps to its
// line while it fits; one too long for it wraps, its start on the line above over the second
// pane, and is shown whole.
TEST_F(KezAppTest, ATitleLineTooLongForTheSecondPaneWraps)
{
    ASSERT_TRUE(start());
    TitleWnd& strip = frame().titleBar().titleWnd();
    // The side font Kez gives the strip at start, under a caption font large enough for the
    // strip to hold three of its lines.
    strip.setCaptionFont(20, kBoldFont, false);
    strip.setSideFont(10, 0, true);
    // The strip gets its new height only from a new layout, so this must come before the client
    // area is measured.
    frame().RecalcLayout();
    CRect client;
    strip.GetClientRect(&client);
    const int lineHeight = strip.sideLineHeight();
    // The pixel counts below divide the strip into lines from its bottom edge and mean nothing if
    // fewer than three fit.
    ASSERT_GE(client.Height(), 3 * lineHeight);
    // The dark pixels right of the split: above the right text's own line, above its two
    // bottom lines, and the rightmost.
    struct Ink {
        // "above" counts dark pixels over the bottom line and "third" those over the bottom two.
        // In a strip 48 pixels high with 16-pixel lines, these are the rows 0 to 31 and 0 to 15.
        // "rightmost" stays -1 when nothing dark is found.
        int above = 0, third = 0, rightmost = -1;
    };
    const auto ink = [&](int split, const char* text) {
        strip.setSplit(split);
        strip.setSideText(1, text);
        // Paints the strip at once; otherwise the pixels read below could still show the previous
        // text.
        strip.UpdateWindow();
        HDC dc = ::GetDC(strip.m_hWnd);
        Ink found;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = split + 1; x < client.right; ++x)
                if (const COLORREF c = GetPixel(dc, x, y);
                    GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128) {
                    // The comparison adds 1 or 0, so a pixel in the top line counts in both sums.
                    found.above += y < client.bottom - lineHeight;
                    found.third += y < client.bottom - 2 * lineHeight;
                    found.rightmost = std::max(found.rightmost, x);
                }
        ::ReleaseDC(strip.m_hWnd, dc);
        return found;
    };
    // The split lies 300 pixels left of the right edge, which leaves the second pane that wide.
    // The short text is the control case: it must leave the lines above empty and yet be visible
    // right of the split.
    const Ink fits = ink(client.Width() - 300, "Fig. 1: Caliper");
    EXPECT_EQ(fits.above, 0);
    EXPECT_GT(fits.rightmost, client.Width() - 300);
    // Two lines in a pane of 300 pixels; in one of 160 (the figure's pane at the window's
    // minimum width) a third, in the caption's line.
    const char* caption = "Fig. 1: Caliper, rotor and pads (left); pads with wear indicators (right)";
    for (int pane : {300, 160}) {
        SCOPED_TRACE(pane);
        const Ink wrapped = ink(client.Width() - pane, caption);
        EXPECT_GT(wrapped.above, 0);
        // The narrower pane needs the third line and the wider one must not use it, so one check
        // covers both passes.
        EXPECT_EQ(wrapped.third > 0, pane == 160);
        EXPECT_LT(wrapped.rightmost, client.right - 2);  // nothing cut at the edge
    }
    // In a pane too narrow for the lines the strip holds, the strip's lines are all taken (the
    // last holds the rest, clipped at the edge).
    const Ink narrow = ink(client.Width() - 60, caption);
    EXPECT_GT(narrow.third, 0);
    EXPECT_LT(narrow.rightmost, client.right);
    strip.setSideText(1, "");
}

// A page title that runs past the split keeps its line whole: a right text too long for the
// second pane then takes only the strip below the title's line, where its rest is clipped.
TEST_F(KezAppTest, AWrappedTitleLineLeavesAPageTitleRunningPastTheSplitWhole)
{
    ASSERT_TRUE(start());
    TitleWnd& strip = frame().titleBar().titleWnd();
    // A copy, since the caption is replaced below and put back at the end.
    const std::string caption = strip.caption();
    // The fonts of the wrapping test: the strip holds three side lines.
    strip.setCaptionFont(20, kBoldFont, false);
    strip.setSideFont(10, 0, true);
    frame().RecalcLayout();
    CRect client;
    strip.GetClientRect(&client);
    ASSERT_GE(client.Height(), 3 * strip.sideLineHeight());
    // The width of 160 is the one for which the test before needs a third line, so the caption
    // would reach the title's line if nothing held it back.
    const int split = client.Width() - 160;
    strip.setSplit(split);
    strip.setCaption("Brakes/Front Disc Brake Caliper, Rotor and Pads: Removal and Installation");
    // The dark pixels right of the split in the title's line, and their count below it.
    const int titleBottom = client.top + strip.captionLineHeight();
    // Returns the title line right of the split as one flag per pixel, row by row, so two
    // paintings can be compared exactly. Dark pixels in the rows below are only counted, and the
    // count goes out through the reference, reset at each call.
    const auto ink = [&](const char* text, int& below) {
        strip.setSideText(1, text);
        strip.UpdateWindow();
        HDC dc = ::GetDC(strip.m_hWnd);
        std::vector<bool> title;
        below = 0;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = split + 1; x < client.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                const bool dark = GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
                if (y < titleBottom)
                    title.push_back(dark);
                else
                    below += dark;
            }
        ::ReleaseDC(strip.m_hWnd, dc);
        return title;
    };
    int shortBelow = 0, longBelow = 0;
    const std::vector<bool> beside = ink("Fig. 1", shortBelow);
    // Guards the comparison: if the title did not reach past the split, both pictures would be
    // blank there and equal for no good reason.
    ASSERT_NE(std::count(beside.begin(), beside.end(), true), 0) << "the title ends left of the split";
    const std::vector<bool> wrapped =
        ink("Fig. 1: Caliper, rotor and pads (left); pads with wear indicators (right)", longBelow);
    EXPECT_TRUE(wrapped == beside) << "the figure's caption painted over the page title";
    // Rules out that the title stayed whole only because the long caption was not drawn: it must
    // put more ink below the title than the short one.
    EXPECT_GT(longBelow, shortBelow);
    strip.setSideText(1, "");
    strip.setCaption(caption);
}

class FontProbe : public GuiControl {
public:
    FontProbe() : GuiControl(RECT{0, 0, 100, 20}, 77) {}
    // lfHeight is negative when a font is asked for by character height, so the size is compared
    // without its sign.
    int height()
    {
        LOGFONTA lf{};
        GetObjectA(font(), sizeof lf, &lf);
        return std::abs(lf.lfHeight);
    }
};

TEST_F(KezAppTest, AChosenFontOffsetReachesEveryControlAndIsSavedAtExit)
{
    ASSERT_TRUE(start());
    GuiView* view = app_->panes().currentView();
    auto* probe = new FontProbe;
    view->addControl(probe);
    // The control asks for 10 points, and the chosen offset is added to that. Its height before
    // the change is kept for the comparison.
    probe->setFont(10, 0, false);
    int before = probe->height();

    // A new face starts in its regular style, whatever style was chosen before.
    platform::Robot::onModal([](HWND dialog) {
        // Picks another style first, so that the later check of index 0 proves the reset by the
        // new face and not merely an untouched list.
        ASSERT_TRUE(platform::Robot::chooseComboItem(dialog, kFontStyleList, 2));
        // Starting at -1 searches the list from its first entry. A face that is not there gives a
        // negative result, which the next line catches.
        auto arial = SendDlgItemMessageA(dialog, kFontFaceList, CB_FINDSTRINGEXACT,
                                         static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Arial"));
        ASSERT_GE(arial, 0);
        ASSERT_TRUE(platform::Robot::chooseComboItem(dialog, kFontFaceList, static_cast<int>(arial)));
        EXPECT_EQ(SendDlgItemMessageA(dialog, kFontStyleList, CB_GETCURSEL, 0, 0), 0);
        platform::Robot::typeInto(dialog, kFontSizeList, "14");
        platform::Robot::click(dialog, IDOK);
    });
    command(kChooseFontCommand);
    // The choice is kept as a difference and not as a size: the typed 14 becomes 4, measured from
    // 10.
    EXPECT_EQ(app_->windowFont()->pointOffset(), 4);
    EXPECT_GT(probe->height(), before);

    // The font is saved as the application ends, so the settings are read after this.
    stop();
    EXPECT_EQ(readSetting("Fonts", "Name"), "Arial");
    EXPECT_EQ(readSetting("Fonts", "Point Offset"), "4");
}

TEST_F(KezAppTest, ColourSettingsApplyAndMalformedOnesKeepTheirDefault)
{
    struct Case {
        const char* key;
        const char* value;
        COLORREF ColorTable::*field;
        COLORREF expected;
    };
    // A value with too few numbers, or with words, leaves the default colour. Numbers too large
    // are still used: 266 becomes 266 - 256 = 10. "Jump" appears twice with different values, so
    // each pass needs its own start.
    const Case cases[] = {
        {"Jump", "10 20 30", &ColorTable::jump, RGB(10, 20, 30)},
        {"VisitedLink", "1 2", &ColorTable::visitedLink, RGB(128, 0, 128)},
        {"Home", "red green blue", &ColorTable::home, RGB(0, 63, 119)},
        {"Jump", "266 0 0", &ColorTable::jump, RGB(10, 0, 0)},  // the low 8 bits of each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Written before start(), because the colours are taken from the settings as the
        // application starts.
        writeSetting("Color", c.key, c.value);
        ASSERT_TRUE(start());
        EXPECT_EQ(colors().*c.field, c.expected);
        stop();
        // Deletes the key, so the next pass finds the other colours at their defaults.
        writeSetting("Color", c.key, nullptr);
    }
}

TEST_F(KezAppTest, ThePlacementIsSavedAtExitAndRestoredAtTheNextStart)
{
    // Without saved keys the window stands one menu-bar height in from each side.
    ASSERT_TRUE(start());
    CRect r;
    frame().GetWindowRect(&r);
    int m = GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(r, CRect(m, m, 1024 - m, 768 - m));

    // The arguments are position and size, while GetWindowRect gives edges: 50 + 850 = 900 and 60
    // + 720 = 780, the rectangle expected after the restart.
    frame().MoveWindow(50, 60, 850, 720);
    stop();
    EXPECT_EQ(readSetting("Window", "x"), "50");
    EXPECT_EQ(readSetting("Window", "width"), "850");
    EXPECT_EQ(readSetting("Window", "state"), "normal");

    // With this version already on record the next start does not count as its first run.
    writeSetting("options", "KIVCurrentVersion", "10.53");
    ASSERT_TRUE(start());
    EXPECT_FALSE(app_->firstRunOfVersion());
    frame().GetWindowRect(&r);
    EXPECT_EQ(r, CRect(50, 60, 900, 780));
}

// --- The application's commands ------------------------------------------------------------

// What an update handler said of its command.
struct UpdateProbe : CCmdUI {
    // -1 means that the handler said nothing about this property, which the tables tell apart from
    // a 0 that was set.
    int enabled = -1, checked = -1, radio = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
    void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
};

class AppCommandsTest : public KezAppTest {
protected:
    // Every seam records what reached it.
    void recordSeams()
    {
        AppCommandSeams& s = appCommandSeams();
        // Builds a recorder for a name. The pointer itself is captured, so the argument must
        // outlive the seam, as a string literal does.
        auto record = [](const char* name) { return [name] { g_calls.push_back(name); }; };
        s.showIspDialog = record("isp");
        s.showFolders = record("folders");
        s.showFaxDialog = record("fax");
        s.showDeviceList = record("deviceList");
        s.runInformationAccessSetup = record("informationAccess");
        s.showAtoZIndex = record("atoz");
        s.onlineSetup = record("onlineSetup");
        // Returns a choice, not an empty optional, so the command goes on to store it. The pair 1,
        // 1 ends up in the settings as "Fit to Window" and "Pan".
        s.chooseImageSettings = [] {
            g_calls.push_back("imageSettings");
            return std::optional<std::pair<int, int>>({1, 1});
        };
        s.panelDisplayOptions = [](bool worksheets) {
            g_calls.push_back(worksheets ? "panel with worksheets" : "panel");
            return false;
        };
        shellServices().showCoverage = record("coverage");
    }

    // Asks the application directly, past the main window, and returns what its handler said. With
    // no handler all three values stay at -1.
    UpdateProbe update(UINT id)
    {
        UpdateProbe probe;
        probe.m_nID = id;
        app_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe;
    }
};

TEST_F(AppCommandsTest, EachCommandReachesItsHandler)
{
    ASSERT_TRUE(start());
    recordSeams();
    new TestPage(app_->panes().currentView(), app_->features().currentFeature(), "page");
    // Dialogs of the shell's own say which they are and are cancelled.
    platform::Robot::onModal([](HWND dialog) {
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        g_calls.push_back(std::string("dialog ") + caption);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });

    struct Case {
        UINT id;
        std::vector<std::string> calls;
    };
    // An empty list means that the command is handled without reaching a seam or dialog; the loop
    // still requires OnCmdMsg to accept it.
    const Case cases[] = {
        {40001, {"isp"}},
        {1212, {"dialog Where Am I?"}},
        {32920, {"folders"}},
        {32929, {"fax"}},
        {32815, {"deviceList"}},
        {32924, {"informationAccess"}},
        {32927, {"atoz"}},
        {5996, {"onlineSetup"}},
        {32921, {"coverage"}},
        {5998, {"panel with worksheets"}},
        {32732, {"imageSettings"}},
        {32822, {}},
        {32823, {}},
    };
    // Through the application's route: the main window would refuse a command that is
    // disabled in this state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_calls.clear();
        EXPECT_TRUE(app_->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(g_calls, c.calls);
    }
    // The image settings' choices are stored as the strings' texts.
    EXPECT_EQ(readSetting("options", "PreferredImageSize"), "Fit to Window");
    EXPECT_EQ(readSetting("options", "PreferredImageMode"), "Pan");
    EXPECT_TRUE(platform::MessageBoxes::log().empty()) << lastMessage();

    // Help requests reach the application's help file: the data and the help command.
    const std::tuple<UINT, DWORD_PTR, UINT> help[] = {
        {32760, 0, HH_DISPLAY_TOC}, {32766, 1009, HH_HELP_CONTEXT}, {32767, 4321, HH_HELP_CONTEXT}};
    for (auto [id, data, helpCommand] : help) {
        SCOPED_TRACE(id);
        platform::Desktop::clearRequests();
        app_->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        ASSERT_EQ(platform::Desktop::requests().size(), 1u);
        EXPECT_EQ(platform::Desktop::requests()[0].data, data);
        EXPECT_EQ(platform::Desktop::requests()[0].command, helpCommand);
    }
    platform::Desktop::clearRequests();
    // Checked apart from the others because its data is not a plain number: the search command of
    // HTML Help takes a pointer to a query structure.
    app_->OnCmdMsg(32761, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(platform::Desktop::requests().size(), 1u);
    EXPECT_EQ(platform::Desktop::requests()[0].command, HH_DISPLAY_SEARCH);

    // With "Debug Help" the help debug dialog shows the request instead.
    writeSetting("Options", "Debug Help", "1");
    platform::Desktop::clearRequests();
    g_calls.clear();
    app_->OnCmdMsg(32766, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(platform::Desktop::requests().empty());
}

TEST_F(AppCommandsTest, HelpFilesAndDocumentsGoToTheDesktopOrSayWhatIsMissing)
{
    ASSERT_TRUE(start());
    // The application's help file, through the help call.
    command(32760);
    ASSERT_FALSE(platform::Desktop::requests().empty());
    EXPECT_EQ(platform::Desktop::requests().back().kind, "help");
    EXPECT_EQ(platform::Desktop::requests().back().command, HH_DISPLAY_TOC);
    EXPECT_NE(platform::Desktop::requests().back().file.find(".CHM"), std::string::npos);

    // A help file found on no data location: message 41013, and the help call with no file.
    platform::Desktop::clearRequests();
    // The help call still goes out after the message, with an empty file name, so one request is
    // expected and not none.
    command(343);
    // The place beside the program comes first in the list of places that the message names.
    const std::string beside =
        platform::joinPath(platform::folderPart(platform::programPath()), "Shop_Operations.chm");
    EXPECT_NE(lastMessage().find("The file Shop_Operations.chm could not be found"),
              std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("(looked for: " + beside), std::string::npos) << lastMessage();
    EXPECT_EQ(platform::MessageBoxes::log().back().helpId, 4034u);
    ASSERT_EQ(platform::Desktop::requests().size(), 1u);
    EXPECT_EQ(platform::Desktop::requests().back().file, "");

    // The chart beside the program is missing: string 42204 with the path.
    command(32774);
    std::string chart = platform::joinPath(platform::folderPart(platform::programPath()), "Chart.pdf");
    EXPECT_EQ(lastMessage(), "The chart " + chart + " could not be found.");
    EXPECT_EQ(platform::MessageBoxes::log().back().helpId, 42204u);
}

TEST_F(AppCommandsTest, AProgramFileIsTakenFromBesideTheProgramElseFromTheLastLocationHoldingIt)
{
    ASSERT_TRUE(start());
    test::TempDir first, second, third;
    // Locations are folders listed with their closing separator or, as the sample and Halvard
    // list them, without it.
    for (test::TempDir* location : {&first, &second})
        connectionManager().addDevice(location->path() + "/", false);
    connectionManager().addDevice(third.path(), false);
    for (test::TempDir* location : {&first, &second})
        location->write("Guide.chm", "help");
    // Both locations hold the file and the later one wins. Once the third has it too, that one
    // does.
    EXPECT_EQ(findProgramFile("Guide.chm"), second.file("Guide.chm"));
    third.write("Guide.chm", "help");
    EXPECT_EQ(findProgramFile("Guide.chm"), third.file("Guide.chm"));
    EXPECT_TRUE(platform::MessageBoxes::log().empty()) << lastMessage();

    EXPECT_EQ(findProgramFile("Missing.chm"), "");
    // The two searches that succeeded showed nothing, so the single message belongs to the missing
    // file.
    EXPECT_EQ(platform::MessageBoxes::log().size(), 1u);
    // The message names every place the file was looked for, the locations in their order.
    EXPECT_NE(lastMessage().find(first.file("Missing.chm") + ", " + second.file("Missing.chm") +
                                 ", " + third.file("Missing.chm") + ")"),
              std::string::npos)
        << lastMessage();
    // The list of locations is not part of the fixture, and the folders it names vanish with this
    // test.
    connectionManager().clearDevices();
}

TEST_F(AppCommandsTest, UpdateQueriesFollowTheCurrentFeatureAndItsPage)
{
    // Must be filled before start(), when createFeatures reads it. Each pair gives a feature the
    // command id that its row in the table expects to be marked.
    g_features = {{kDescriptionsFeature, 340}, {kMaintenanceFeature, 341},
                  {kEstimateFeature, 342},     {kAftermarketFeature, 348},
                  {kWorksheetFeature, 345},    {kOnlineFeature, 349}};
    writeSetting("Options", "AnnotationNavigation", "1");
    ASSERT_TRUE(start());
    AppCommandSeams& seams = appCommandSeams();
    // Both seams say yes throughout, so a disabled result in the table comes from the current
    // feature and not from the seam.
    seams.hasAtoZMap = [](Feature&) { return true; };
    seams.aftermarketAllowsParts = [] { return true; };

    struct Case {
        int featureType;
        UINT id;
        int enabled;
        int checked;  // -1: not set
        int radio;    // -1: not set
    };
    const Case cases[] = {
        // The feature commands mark the current feature as a radio item, never with a check.
        {kHomeFeature, 354, 1, -1, 1},
        {kDescriptionsFeature, 354, 1, -1, 0},
        {kDescriptionsFeature, 340, 1, -1, 1},
        {kHomeFeature, 340, 1, -1, 0},
        {kMaintenanceFeature, 341, 1, -1, 1},
        {kEstimateFeature, 342, 1, -1, 1},
        {kAftermarketFeature, 348, 1, -1, 1},
        {kOnlineFeature, 348, 1, -1, 0},
        {kOnlineFeature, 349, 1, -1, 1},
        {kHomeFeature, 343, 1, -1, 0},
        {kHomeFeature, 363, 0, -1, -1},
        {kDescriptionsFeature, 363, 0, -1, -1},  // the feature can go back
        {kAftermarketFeature, 363, 1, -1, -1},
        {kDescriptionsFeature, 353, 1, -1, -1},
        {kDescriptionsFeature, 362, 0, -1, -1},
        {kDescriptionsFeature, 1000, 1, 0, -1},  // no link window open
        {kHomeFeature, 1000, 0, 0, -1},
        {kDescriptionsFeature, 32927, 1, -1, -1},
        {kHomeFeature, 32927, 0, -1, -1},
        {kDescriptionsFeature, 32928, 1, -1, -1},
        {kWorksheetFeature, 32928, 0, -1, -1},
        {kDescriptionsFeature, 32929, 1, -1, -1},
        {kAftermarketFeature, 32929, 0, -1, -1},
        {kWorksheetFeature, 1003, 1, 1, -1},
        {kDescriptionsFeature, 1003, 0, 1, -1},
        {kAftermarketFeature, 21200, 1, -1, -1},
        {kDescriptionsFeature, 21200, 0, -1, -1},
        {kOnlineFeature, 1212, 0, -1, -1},
        {kHomeFeature, 1212, 1, -1, -1},
        {kDescriptionsFeature, 367, 1, -1, -1},
        {kHomeFeature, 367, 0, -1, -1},
        {kWorksheetFeature, 367, 0, -1, -1},
        {kAftermarketFeature, 367, 0, -1, -1},
        {kOnlineFeature, 367, 0, -1, -1},
        {kHomeFeature, 32740, 0, -1, -1},  // no printer
        {kHomeFeature, 236, 0, -1, -1},    // no page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " in feature " + std::to_string(c.featureType));
        // Pushing the type makes that feature the current one for the query, without activating
        // it. The pop at the end of the pass restores the history, so the cases do not influence
        // each other.
        app_->features().pushFeatureHistory(c.featureType);
        UpdateProbe probe = update(c.id);
        EXPECT_EQ(probe.enabled, c.enabled);
        EXPECT_EQ(probe.checked, c.checked);
        EXPECT_EQ(probe.radio, c.radio);
        app_->features().popFeatureHistory();
    }

    // Annotations are placed on pages of their kinds only.
    auto* page =
        new TestPage(app_->panes().currentView(), app_->features().currentFeature(), "page", 7);
    // Type 7 allows annotations and type 3 does not; with no page at all, the last row of the
    // table expects the command disabled.
    EXPECT_EQ(update(236).enabled, 1);
    delete page;  // the view lets go of it; the next page is the view's own
    new TestPage(app_->panes().currentView(), app_->features().currentFeature(), "list", 3);
    EXPECT_EQ(update(236).enabled, 0);
}

TEST_F(AppCommandsTest, WithoutAnnotationNavigationTheMenuLosesItsItemAndTheCommandIsDisabled)
{
    writeSetting("Options", "AnnotationNavigation", "0");
    g_features = {{kDescriptionsFeature, 340}};
    ASSERT_TRUE(start());
    EXPECT_EQ(frame().GetMenu()->GetMenuState(kAnnotationNavigatorCommand, MF_BYCOMMAND),
              static_cast<UINT>(-1));
    app_->features().pushFeatureHistory(kDescriptionsFeature);
    EXPECT_EQ(update(kAnnotationNavigatorCommand).enabled, 0);
    // Without a data base the navigator says so.
    app_->OnCmdMsg(kAnnotationNavigatorCommand, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(lastMessage(), "Choose a vehicle before opening the annotation navigator.");
}

TEST_F(AppCommandsTest, StartUpOptionsAddMenuItemsAndAMissingWhatsNewRemovesItsItem)
{
    struct Case {
        bool whatsNew;  // "whatsnew.exe" in the installation
        std::vector<UINT> beforeNewVehicle;
    };
    // The two passes are opposites: options set and no "whatsnew.exe", then no options and the
    // file present. The order of the ids is the order of the items on the menu.
    const Case cases[] = {{false, {32818, 32824, 32822, 32823}}, {true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whatsNew);
        bool options = !c.beforeNewVehicle.empty();
        // The settings file stays the same for both passes, so the second one has to delete the
        // keys that the first one wrote.
        writeSetting("Options", "IN_HOUSE", options ? "1" : nullptr);
        writeSetting("Options", "MOTD", options ? "motd.txt" : nullptr);
        writeSetting("Options", "MEMORY", options ? "1" : nullptr);
        if (c.whatsNew)
            dir_.write("whatsnew.exe", "");
        ASSERT_TRUE(start());
        CMenu* vehicle = frame().GetMenu()->GetSubMenu(1);
        std::vector<UINT> before;
        // Collects the items above the New Vehicle command, which has to be on this menu for the
        // loop to end.
        for (int i = 0; vehicle->GetMenuItemID(i) != kNewVehicleCommand; ++i)
            before.push_back(vehicle->GetMenuItemID(i));
        EXPECT_EQ(before, c.beforeNewVehicle);
        // The data-base chooser is on no menu but where "IN_HOUSE" put it.
        int choosers = 0;
        // Goes through every menu of the bar, so a second chooser anywhere else would raise the
        // count above 1.
        CMenu* bar = frame().GetMenu();
        for (int m = 0; m < bar->GetMenuItemCount(); ++m)
            for (int i = 0; i < bar->GetSubMenu(m)->GetMenuItemCount(); ++i)
                choosers += bar->GetSubMenu(m)->GetMenuItemID(i) == kChooseDatabaseCommand;
        EXPECT_EQ(choosers, options ? 1 : 0);

        CMenu* help = frame().GetMenu()->GetSubMenu(4);
        EXPECT_EQ(help->GetMenuState(32768, MF_BYCOMMAND) != static_cast<UINT>(-1), c.whatsNew);
        CMenu* file = frame().GetMenu()->GetSubMenu(0);
        int online = 0;
        while (file->GetMenuItemID(online) != 5996)
            ++online;
        // 5998 must follow directly after the online setup item.
        EXPECT_EQ(file->GetMenuItemID(online + 1), 5998u);
        CString text;
        file->GetMenuString(5996, text, MF_BYCOMMAND);
        EXPECT_EQ(text.str(), "Online Setup...");
        // The next pass changes the settings and starts anew, so this application has to end
        // first.
        stop();
    }
}

// Alt and a letter open one menu of the bar, and a letter in an open menu runs one item: no two
// entries of the bar, or of one menu as start-up leaves it, share their underlined letter.
TEST_F(AppCommandsTest, NoTwoEntriesOfAMenuShareTheirLetter)
{
    ASSERT_TRUE(start());
    // Returns a description of every clash in one menu, or an empty string. The map keeps the
    // first entry seen for each letter, so a later one can name its rival.
    auto clashes = [](CMenu& menu) {
        std::map<char, std::string> seen;
        std::string found;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString text;
            menu.GetMenuString(i, text, MF_BYPOSITION);
            const std::string s = text.str();
            // A doubled ampersand is a literal one and no mark, so the search moves on by two
            // characters. In "R&&D &Tools" the pair at 1 is skipped and the mark at 5 gives the
            // letter t. Only the first real mark of an entry counts.
            for (size_t at = s.find('&'); at != std::string::npos && at + 1 < s.size();
                 at = s.find('&', at + 2)) {
                if (s[at + 1] == '&')
                    continue;
                // Case does not matter for a menu letter. The cast keeps characters above 127 from
                // reaching tolower as negative numbers.
                char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(s[at + 1])));
                // emplace does not replace an existing entry; it reports false, and the iterator
                // then points to the entry that had the letter first.
                if (auto [it, added] = seen.emplace(letter, s); !added)
                    found += " \"" + it->second + "\" and \"" + s + "\";";
                break;
            }
        }
        return found;
    };
    CMenu* bar = frame().GetMenu();
    // The bar is compared separately from the menus, since its letters are pressed with Alt and
    // may recur inside a menu.
    EXPECT_EQ(clashes(*bar), "") << "the menu bar";
    for (int i = 0; i < bar->GetMenuItemCount(); ++i)
        EXPECT_EQ(clashes(*bar->GetSubMenu(i)), "") << "menu " << i;
    stop();
}

TEST_F(AppCommandsTest, TheMessageOfTheDayShowsTheFileOrSaysItCannotBeRead)
{
    dir_.write("motd.txt", "Brakes class on Friday");
    writeSetting("Options", "MOTD", dir_.file("motd.txt").c_str());
    ASSERT_TRUE(start());
    command(kMessageOfTheDayCommand);
    EXPECT_EQ(lastMessage(), "Brakes class on Friday");
    EXPECT_EQ(platform::MessageBoxes::log().back().helpId, 3008u);

    // The application keeps running: the second command must read the setting again to find the
    // new path. Success and failure differ in their help ids, 3008 and 3009.
    writeSetting("Options", "MOTD", dir_.file("gone.txt").c_str());
    command(kMessageOfTheDayCommand);
    EXPECT_EQ(lastMessage(), "The message of the day could not be read.");
    EXPECT_EQ(platform::MessageBoxes::log().back().helpId, 3009u);
}

TEST_F(AppCommandsTest, ChoosingADataBaseUsesItsFolderAndCancelGoesBackToTheLocations)
{
    g_features = {{kDescriptionsFeature, 340}, {kEstimateFeature, 342}, {kAftermarketFeature, 348}};
    ASSERT_TRUE(start());
    test::TempDir data;
    data.write("main.adb", "");
    // The answer is set in advance because the command opens the file dialog and does not return
    // before it closes.
    platform::Robot::answerFileDialog(data.file("main.adb"));
    g_calls.clear();
    command(kChooseDatabaseCommand);
    // Every feature of the data bases hears of it; the aftermarket-parts feature does not.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"vehicleChanged 2", "vehicleChanged 4"}));
    ASSERT_NE(connectionManager().singleDevice(), nullptr);
    // The chosen file's folder becomes the one data location, and its name gives the vehicle file:
    // main.adb leads to main.car in the same folder.
    EXPECT_EQ(connectionManager().singleDevice()->path(), data.path());
    EXPECT_EQ(app_->currentVehicle()->carFilePath(), data.file("main.car"));

    // An empty answer stands for Cancel. The single location is dropped, the vehicle file goes
    // back to its default name, and the same two features are told again.
    platform::Robot::answerFileDialog("");
    g_calls.clear();
    command(kChooseDatabaseCommand);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(connectionManager().singleDevice(), nullptr);
    EXPECT_EQ(platform::namePart(app_->currentVehicle()->carFilePath()), "brimolt.car");
}

// --- The main frame's reactions to the system --------------------------------------------

TEST_F(KezAppTest, AColourSchemeChangeRecoloursTheNamedBitmaps)
{
    ASSERT_TRUE(start());
    HBITMAP feature = findBitmap("DNRFEAT");
    ASSERT_NE(feature, nullptr);
    const int index = COLOR_BTNFACE;
    const COLORREF before = GetSysColor(index), scheme = RGB(200, 210, 220);
    // Establishes that the bitmap carries the face colour before the change; without this the last
    // check would prove little.
    ASSERT_EQ(test::bitmapPixel(feature, 0, 0), before);

    SetSysColors(1, &index, &scheme);
    frame().SendMessage(WM_SYSCOLORCHANGE);
    // The system colours are put back before the checks, so a failing one cannot leave them
    // changed for later tests. The application has already taken the new colour while handling the
    // message.
    SetSysColors(1, &index, &before);
    EXPECT_EQ(colors().buttonFace, scheme);
    // The same bitmap object, in the new face colour.
    EXPECT_EQ(findBitmap("DNRFEAT"), feature);
    EXPECT_EQ(test::bitmapPixel(feature, 0, 0), scheme);
}

TEST_F(KezAppTest, TheMainWindowFlashesUntilItIsActivated)
{
    ASSERT_TRUE(start());
    // Another window has to be active first, since activating the main window is what ends the
    // flashing.
    HWND other = CreateWindowExA(0, test::kTestClass, "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    frame().startFlashing();
    frame().startFlashing();  // a second start keeps the one timer
    EXPECT_TRUE(frame().isFlashing());

    // Each tick flashes the caption.
    platform::MessageLog log;
    log.watch(frame().m_hWnd);
    // Three intervals in steps of one give three ticks. A second timer from the repeated start
    // would double the count of three expected below.
    platform::Robot::stepClock(kFlashIntervalMs * 3, kFlashIntervalMs);
    size_t flashes = 0;
    // A flash redraws the caption as active or inactive, which reaches the window as
    // WM_NCACTIVATE.
    for (const auto& m : log.messages())
        flashes += m.message == WM_NCACTIVATE;
    EXPECT_EQ(flashes, 3u);

    SetActiveWindow(frame().m_hWnd);
    EXPECT_FALSE(frame().isFlashing());
    // The activation has sent a WM_NCACTIVATE of its own, which must not be taken for a flash.
    log.clear();
    platform::Robot::stepClock(kFlashIntervalMs * 2, kFlashIntervalMs);
    for (const auto& m : log.messages())
        EXPECT_NE(m.message, WM_NCACTIVATE);
    DestroyWindow(other);
}

TEST_F(KezAppTest, ChangedDataLocationsForgetTheVehicleAndOnlyTheNoticeSaysSo)
{
    ASSERT_TRUE(start());
    struct Case {
        UINT message;
        bool notice;  // message 42136 shown
    };
    // Both messages forget the vehicle; they differ in whether the user is told.
    const Case cases[] = {{CMainFrame::devicesChangedMessage(), true},
                          {CMainFrame::resetMessage(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // Each pass needs a vehicle of its own, because the one before has set the id back to 0.
        app_->setCurrentCar(1068, nullptr);
        ASSERT_EQ(app_->currentCarId(), 1068);
        platform::MessageBoxes::clearLog();
        frame().SendMessage(c.message);
        EXPECT_EQ(app_->currentCarId(), 0);
        EXPECT_EQ(platform::MessageBoxes::log().size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_NE(lastMessage().find("data locations has changed"), std::string::npos);
        }
    }
    // Without a vehicle nothing needs forgetting: no notice.
    platform::MessageBoxes::clearLog();
    // The loop has left no current vehicle, so the message that showed a notice before must now
    // stay silent.
    frame().SendMessage(CMainFrame::devicesChangedMessage());
    EXPECT_TRUE(platform::MessageBoxes::log().empty()) << lastMessage();
}

}  // namespace
}  // namespace kez
