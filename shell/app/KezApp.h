#pragma once
// The application object of Kez: made before the framework starts, it chooses the working
// folder, runs the start-up sequence in InitInstance, owns the long-lived objects of the program
// (features, open data bases, current vehicle, printer manager, fonts, splitters, command
// handler, resource library, single-instance mutex) and tears them down in ExitInstance.
//
// Start-up, in order (InitInstance): the version text; the resource library by screen width and
// edition; the single-instance check; the settings file through WIN.INI; the terminate handler;
// the release date; the title; the first-run test; the splash window; then, under the wait
// cursor and inside one guard that reports an exception of the program's family and ends the
// program: the system font, the fonts and colours and named bitmaps, the document template, the
// features, the main window painted once, the printer manager, the command handler, the data
// locations, the current vehicle, the usage log, the annotations folder, the window font, the
// current vehicle's notifications, the menu adjustments, the estimate service and lock keeper,
// the Home feature; then the splash window closes, a first run records the version and the tip
// of the day shows.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Car.h"
#include "data/DataHost.h"
#include "data/DbNode.h"
#include "data/VehicleSeams.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/WinApp.h"
#include "platform/os/Paths.h"
#include "shell/app/AppFeatureStack.h"
#include "shell/app/AppPanes.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"

namespace kez {

class AppCommandHandler;
class CMainFrame;
class CurrentVehicle;
class EstimateLockKeeper;
class Feature;
class KezDb;
class KezDbArray;
class KezException;
class PrinterManager;
class SettingsArchive;
class SplashScreen;
class UsageLog;
class WindowFont;

// The broken-down release date: day of month, month 1 to 12, years since 1900; the rest 0.
struct ReleaseDateFields {
    std::int32_t second = 0, minute = 0, hour = 0;
    std::int32_t day = 0, month = 0, year = 0;
    std::int32_t weekday = 0, yearDay = 0, daylight = 0;
};

// How the program ends when nobody uses it (scripts and off-screen runs).
struct RunOptions {
    int quitAfterSeconds = 0;   // close after this many seconds without input (0: never)
    bool closeWhenIdle = false; // close at the first idle moment after start-up
};

class KezApp : public CWinApp,
               public DataHost,
               public VehicleHost,
               public OpenData,
               public ProgramSession,
               public MainWindowBars,
               public AnnotationDialogs {
public:
    // Reads the installation folder from the registry and makes it the working folder.
    KezApp();
    ~KezApp() override;

    // The application object, or null when the running application is not Kez.
    static KezApp* instance();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // --- The command route, idle work and the wait cursor (KezAppRoute.cpp)
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnIdle(LONG count) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Each message the loop takes is one user action: the parts archive shows the box of its
    // first failure in it only (ArchiveErrorAction).
    BOOL PumpMessage() override;
    void DoWaitCursor(int code) override;
    // A wait cursor whose status message stays until the wait ends.
    void beginWaitWithStatus(UINT stringId) override;
    // A string in the status bar (0: the idle message) and the active view repainted.
    void setStatusMessage(UINT stringId);
    // The text the status bar shows when idle: the online title, the current data base's title,
    // or the text as it was.
    void currentDbTitle(std::string& text) override;

    // --- The panes of the main window (AppPanes)
    AppPanes& panes() { return panes_; }
    const AppPanes& panes() const { return panes_; }

    // --- The features and their history (AppFeatureStack)
    AppFeatureStack& features() { return features_; }
    const AppFeatureStack& features() const { return features_; }

    // --- The vehicle and its data bases (KezAppVehicle.cpp)
    // The current car id; with `ask`, the new-vehicle dialog first when there is none.
    std::int32_t ensureVehicle(bool ask) override;
    // Makes the vehicle current; every main feature but `except` is told.
    void setCurrentCar(std::int32_t carId, Feature* except) override;
    // Command 32701: after the save prompt the user picks one of the vehicles shown before,
    // which becomes current.
    void choosePreviousVehicle() override;
    DbOpening reopenCurrentDb(bool showPage) override;
    // Opens the data base of the kind, or selects it when it is open already.
    DbOpening openDb(int kind);
    DbNode currentRootNode(int kind) override;
    DbNode mainRootNode(std::int32_t rootId) override;
    bool loadCurrentVehicleRecord(Car& record) override;
    void handleDbError(const KezException* error) override;
    // No vehicle is current: its data bases close, the features forget it, the status bar too.
    void forgetCurrentVehicle();
    void vehicleTitleLine(std::string& out);
    void dumpDbPath(std::string& out, const DbNode& node) override;
    // The commands that change the vehicle, on the route before the command handler.
    CCmdTarget* vehicleCommands();
    // Opens a data base of the kind (tests replace it).
    virtual std::unique_ptr<KezDb> openDbConnection(int kind, Car* car);

    // --- Fonts
    void OnChooseFont();

    // --- The application's own commands and help (KezAppCommands.cpp)
    // Command 32818: a data base chosen by its file, or the data locations again on Cancel.
    void OnChooseDatabase();
    // With "Options"/"Debug Help" the help debug dialog shows the request; otherwise the
    // application's help file is shown.
    void HtmlHelp(DWORD_PTR data, UINT command = 0x000F) override;
    // The start-up changes of the main window's menu.
    void adjustMenus();

    // --- The update agent (UpdateAgent.cpp)
    // True when the agent's scheduler runs or was started.
    bool ensureUpdateAgent();
    // Reports an event of the program's life; without the agent the program ends (code 1)
    // after message 33034.
    void reportToUpdateAgent(UINT event, const std::string& text) override;

    // --- Accessors
    int systemFontHeight() const override { return systemFontHeight_; }
    WindowFont* windowFont() const override { return windowFont_.get(); }
    KezDbArray* dbArray() const override { return dbArray_.get(); }
    KezDb* currentDb() const override;
    std::int32_t currentCarId() const override { return currentCarId_; }
    std::int32_t onlineCarId() const override { return onlineCarId_; }
    void setOnlineCarId(std::int32_t id) override;
    CurrentVehicle* currentVehicle() const override { return currentVehicle_.get(); }
    PrinterManager* printer() const override { return printer_.get(); }
    EstimateLockKeeper* estimateLockKeeper() const { return lockKeeper_; }
    int edition() const override { return edition_; }
    std::string version() const override { return version_; }
    void fontSettings(std::string& name, int& pointOffset) const override;
    CWnd* mainWindow() const override { return m_pMainWnd; }
    CMainFrame* mainFrame() const override;
    void setActive(bool active) override { active_ = active; }
    bool isActive() const override { return active_; }
    void setVehicleFromDde(bool fromDde) override { vehicleFromDde_ = fromDde; }
    bool vehicleFromDde() const { return vehicleFromDde_; }
    AppCommandHandler* commandHandler() const { return commandHandler_.get(); }
    HINSTANCE resourceLibrary() const override { return resourceLibrary_; }
    const ReleaseDateFields& releaseDate() const { return releaseDate_; }
    bool firstRunOfVersion() const { return firstRun_; }
    // The usage log of the features' entries (null when the program keeps none).
    UsageLog* usageLog() const override { return usageLog_.get(); }
    // Whether the partner page has been seen in this run (the contents' partner row shows it).
    int allyPageShown() const override { return allyPageShown_; }
    void setAllyPageShown(int shown) override { allyPageShown_ = shown; }
    CWnd* homePicture() const override { return homePicture_; }
    void setHomePicture(CWnd* picture) override { homePicture_ = picture; }
    // The modeless annotation dialogs (made by the annotations; null when not open).
    CWnd* annotationPlaceDialog() const override { return annotationPlaceDialog_; }
    void setAnnotationPlaceDialog(CWnd* dialog) override { annotationPlaceDialog_ = dialog; }
    void closeAnnotationPlaceDialog() override;
    CWnd* annotationNavigator() const override { return annotationNavigator_; }
    void setAnnotationNavigator(CWnd* dialog) override { annotationNavigator_ = dialog; }
    void forgetAnnotationNavigator() override { annotationNavigator_ = nullptr; }
    // Rebuilds the open navigator's list after a note was stored or deleted.
    void refreshAnnotationNavigator() override;

    // --- Forwarders to the main window (nothing without one)
    BOOL enableCommand(UINT id, BOOL enable) override;
    CToolBar* toolBar() const override;
    void setTitleCaption(const char* text) override;
    void setTitleLine(int side, const char* text) override;
    void setTitleBitmap(const char* name) override;
    void setTitleSplit(int x) override;
    void setTitleHighlight(COLORREF background) override;
    std::string titleCaption() const override;

    // --- Start-up steps
    bool loadResourceLibrary();
    // True when another copy of the program runs: its window comes forward (or message 33003
    // says it runs) and this copy must end. When the window that came forward is another
    // program's (BRUTIL's), a message names that program and the run ends with kStartupRefused.
    bool anotherCopyRuns();
    // The exit code of a start-up that did not open the program: no resource library, another
    // program holding the single-instance mutex, a failure shown during start-up.
    static constexpr int kStartupRefused = 1;
    // Fills the release date, or shows the message and ends the process.
    void readReleaseDate();
    static void onTerminate();

    // --- The data locations' and the vehicle's view of the application
    // A renumbered vehicle's record becomes the current vehicle and joins the vehicle history;
    // the main window hears of it (command 300) and makes its car id current.
    void setCurrentCar(const Car& car) override;
    // Back to the previous feature (a read given up at the disc dialog forgets the vehicle).
    FeatureEntry goBackFeature(bool forgetVehicle) override;
    std::optional<ReleaseDate> releaseDate() override;
    int runDiscDialog(FindDlg& dialog) override;
    void showWaitCursor(bool show) override;
    [[noreturn]] void endProgram(int exitCode) override;
    void postCommand(int command) override;
    // The current vehicle's vehicle file, when open, is closed and opened again, so that a file
    // replaced during the run is read at the next choice.
    void findCarFile(const std::string& path) override;

    void setRunOptions(const RunOptions& options) { runOptions_ = options; }

    // The main window's device context that the window font measures on.
    void releaseMainWindowDc() override;

    // Ends the process (tests replace it to see the exit code).
    [[noreturn]] virtual void endProcess(int exitCode);

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool runGuardedStartup();
    void startSplash();
    void closeSplash();
    void createMainWindow();
    void paintMainWindowOnce();
    // This application as each of the services the shell's folders find in AppServices.
    AppServices services() { return {&features_, &panes_, this, this, this, this}; }

    AppPanes panes_{*this};
    AppFeatureStack features_{*this, panes_, *this, *this, [this] { forgetCurrentVehicle(); }};
    ReleaseDateFields releaseDate_;
    int edition_ = 0;
    CWnd* homePicture_ = nullptr;
    int allyPageShown_ = 0;
    std::shared_ptr<UsageLog> usageLog_;
    bool statusHeld_ = false;
    int systemFontHeight_ = 0;
    int fontPointOffset_ = 0;
    std::string fontName_;
    std::unique_ptr<KezDbArray> dbArray_;
    CWnd* annotationPlaceDialog_ = nullptr;
    std::unique_ptr<CurrentVehicle> currentVehicle_;
    std::unique_ptr<SettingsArchive> partsArchive_;  // over currentVehicle_'s vehicle file
    std::int32_t currentCarId_ = 0;
    std::int32_t onlineCarId_ = 0;
    std::unique_ptr<CCmdTarget> vehicleCommands_;
    HDC mainWindowDc_ = nullptr;
    std::shared_ptr<PrinterManager> printer_;
    std::unique_ptr<WindowFont> windowFont_;
    bool active_ = false;
    EstimateLockKeeper* lockKeeper_ = nullptr;
    bool vehicleFromDde_ = false;
    CWnd* annotationNavigator_ = nullptr;
    std::string version_;
    HINSTANCE resourceLibrary_ = nullptr;
    HANDLE singleInstanceMutex_ = nullptr;
    std::unique_ptr<AppCommandHandler> commandHandler_;
    bool firstRun_ = false;
    bool dataHostIsThis_ = false;
    RunOptions runOptions_;
    // The thread timer that wakes an unattended run waiting for network fetches to close it.
    static constexpr UINT kIdleRecheckMs = 50;
    UINT_PTR idleRecheckTimer_ = 0;
    friend class CMainFrame;
};

// Enters the main thread's object-model apartment.
void enterComApartment();

// The splash window while start-up runs (null at other times).
SplashScreen* splashWindow();

}  // namespace kez
