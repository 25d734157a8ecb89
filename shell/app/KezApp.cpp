/*
 * Starts the program, holds what its parts share (data bases, current vehicle, fonts, features,
 * panes) and takes it down again. InitInstance loads the resource library, stops if another copy
 * runs, sets up the settings and the splash screen, and leaves the larger objects to
 * runGuardedStartup, where a KezException ends the start. ExitInstance releases them in an order
 * that follows their dependencies. In between, many methods only pass a request on to the main
 * frame or the current vehicle, and have no effect while that is absent.
 */
#include "shell/app/KezApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>

#include "data/ArchFile.h"
#include "data/CarDb.h"
#include "data/ConnectionManager.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/DataLocationList.h"
#include "data/DataPathList.h"
#include "data/KezDb.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateInfo.h"
#include "estimates/EstimateLock.h"
#include "platform/gui/ProcessWindows.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/LastError.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/os/StringTable.h"
#include "platform/os/System.h"
#include "platform/os/Text.h"
#include "platform/resources/Modules.h"
#include "resources/data/DataResources.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/KezResources.h"
#include "reusable/SingleInstance.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/AppCommandHandler.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/SplashScreen.h"
#include "shell/controls/WindowFont.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/frame/KezDoc.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

constexpr char kCustomerServiceLine[] =
    "Call Brimolt Customer Service at 1-800-555-0142 for assistance.";
constexpr char kAccountManagerLine[] = "Call your Brimolt account manager at 1-800-555-0143.";

// Held outside the application object because the terminate handler, which gets no arguments, must
// be able to close it too.
std::unique_ptr<SplashScreen> g_splash;

// The installation key's "Path" value, cut to `limit` bytes; empty when it cannot be read.
std::string installationFolder(size_t limit)
{
    auto path = platform::Registry::readString(kInstallationKey, "Path");
    if (!path)
        return {};
    return path->size() > limit ? path->substr(0, limit) : *path;
}

// The data layer shows its messages from the program's string table, without a window system
// to ask the resource library: the library's texts of the data layer's ids are put there.
void shareDataLayerTexts(HMODULE library)
{
    for (UINT id : {IDS_ARCHIVE_ERROR, IDS_INSERT_DATA_DISC, IDS_DISC_TOO_NEW, IDS_EXPLODED_VIEWS,
                    IDS_UNKNOWN_UNIT, IDS_NO_MATCHING_VEHICLE, IDS_ACCEPT_REPLACEMENT}) {
        char text[1024] = "";
        // LoadStringA returns 0 for an id the library lacks, and such an id is not registered.
        // Longer texts are cut to 1023 characters.
        if (LoadStringA(library, id, text, sizeof text) > 0)
            platform::StringTable::add(id, text);
    }
}

}  // namespace

std::string installPath()
{
    std::string path = installationFolder(260);
    return path.empty() ? "./" : path;
}

SplashScreen* splashWindow() { return g_splash.get(); }

BEGIN_MESSAGE_MAP(KezApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(kChooseFontCommand, OnChooseFont)
    ON_COMMAND(kChooseDatabaseCommand, OnChooseDatabase)
END_MESSAGE_MAP()

KezApp::KezApp() : CWinApp(nullptr), dbArray_(std::make_unique<KezDbArray>())
{
    // Relative file names resolve against the working directory, so it is moved to the
    // installation folder; when no folder is found it stays as it was.
    std::string folder = installationFolder(4096);
    if (!folder.empty())
        SetCurrentDirectoryA(folder.c_str());
    EnableHtmlHelp();
    enterComApartment();
    registerAppServices(services());
    // Pages ask the data layer whether a node is of the data base shown now.
    setCurrentDbSource([this] { return currentDb(); });
}

KezApp::~KezApp()
{
    // The callback holds this object's address, so it is withdrawn before the members that
    // currentDb reads are destroyed.
    setCurrentDbSource({});
    withdrawAppServices(services());
    // True only if runGuardedStartup got as far as registering this object and ExitInstance has
    // not withdrawn it since.
    if (dataHostIsThis_)
        setDataHost(nullptr);
}

KezApp* KezApp::instance() { return dynamic_cast<KezApp*>(AfxGetApp()); }

// --- Start-up -------------------------------------------------------------------------------

BOOL KezApp::InitInstance()
{
    version_ = fw::loadResourceString(IDS_VERSION);
    if (!loadResourceLibrary()) {
        m_nExitCode = kStartupRefused;
        return FALSE;
    }
    // The application's title comes from the resource library, and every box from here on is
    // captioned with it (the single-instance messages too).
    std::string title = fw::loadResourceString(AFX_IDS_APP_TITLE);
    if (title.size() > 256)
        title.resize(256);
    // m_pszAppName points into m_appName's buffer, so the pointer has to be taken again after each
    // new value of m_appName. The program's file name serves when there is no title.
    m_appName = title.empty() ? std::string(m_pszExeName ? m_pszExeName : "") : title;
    m_pszAppName = m_appName.c_str();
    // When the other copy simply came forward the exit code is left alone; anotherCopyRuns sets
    // the refusal code itself in its other cases.
    if (anotherCopyRuns())
        return FALSE;

    std::string settings = settingsFileLocation(platform::programPath());
    // The framework's profile calls and the program's own settings functions are each told the
    // file, and both must have it before the first setting is read below.
    SetProfileName(settings.c_str());
    setProfileFile(settings);

    std::set_terminate(onTerminate);
    // Does not come back when the date cannot be read: the process ends there.
    readReleaseDate();

    std::string stored = getProfileString("options", "KIVCurrentVersion", "");
    // A stored version that differs from this one, letter case aside, counts as a first run, so an
    // update does as well as a new installation.
    firstRun_ = !platform::equalsIgnoreCase(stored, version_);

    if (getProfileInt("Options", "NotSplash", 0) != 1)
        startSplash();

    DoWaitCursor(1);
    if (!runGuardedStartup()) {
        m_nExitCode = kStartupRefused;
        return FALSE;
    }

    closeSplash();
    if (m_pMainWnd) {
        // The splash window took the activation when it showed; the main window takes it back.
        m_pMainWnd->SetForegroundWindow();
        m_pMainWnd->UpdateWindow();
    }
    // Recorded only after a successful start, so a first run that fails is treated as a first run
    // again next time.
    if (firstRun_) {
        writeProfileString("options", "KIVCurrentVersion", version_);
        deleteProfileEntry("options", "ShowTermsAndConditions");
    }
    // An unattended run ends on time even when a dialog of the start-up (the tip) is still open.
    if (auto* frame = mainFrame(); frame && runOptions_.quitAfterSeconds > 0)
        frame->setQuitAfter(runOptions_.quitAfterSeconds);
    if (commandHandler_)
        commandHandler_->showStartupTip();
    DoWaitCursor(-1);
    return TRUE;
}

bool KezApp::runGuardedStartup()
{
    auto& services = shellServices();
    try {
        LOGFONTA system{};
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        systemFontHeight_ = system.lfHeight;

        // The grid kit and the image drawing need no start here: the window system has them.
        fontName_ = getProfileString("Fonts", "Name", "");
        fontPointOffset_ = getProfileInt("Fonts", "Point Offset", 0);
        loadSystemColors();
        loadNamedBitmaps(resourceLibrary_);

        AddDocTemplate(new CSingleDocTemplate(2, RUNTIME_CLASS(KezDoc), RUNTIME_CLASS(CMainFrame),
                                              RUNTIME_CLASS(GuiView)));
        features_.createFeatures();

        currentCarId_ = 0;
        onlineCarId_ = 0;
        // Several later steps need this window: the device context is taken from it and the title
        // fonts are set on its frame.
        createMainWindow();
        if (!m_pMainWnd)
            return false;
        platform::ProcessWindows::share();
        paintMainWindowOnce();

        // The services are optional functions. Each is tested before its call, so the start goes
        // on without those that are not installed.
        if (services.createPrinterManager)
            printer_ = services.createPrinterManager();
        commandHandler_ = std::make_unique<AppCommandHandler>();
        reloadDevices();
        currentVehicle_ = std::make_unique<CurrentVehicle>(dataFilePath(LocalDataFolder, "brimolt.car"),
                                                           dataFilePath(LocalDataFolder, "carhist.dat"));
        // Works on the data base inside currentVehicle_, so the vehicle is made before it and, in
        // ExitInstance, released after it.
        partsArchive_ = std::make_unique<SettingsArchive>(currentVehicle_->carDb());
        if (services.createUsageLog)
            usageLog_ = services.createUsageLog();
        if (services.createAnnotationFolder)
            services.createAnnotationFolder();

        // Not released here, because the window font is built on it; releaseMainWindowDc gives it
        // back.
        mainWindowDc_ = ::GetDC(m_pMainWnd->m_hWnd);
        windowFont_ = std::make_unique<WindowFont>(mainWindowDc_);
        if (!fontName_.empty())
            windowFont_->reset(kProportionalFont, fontName_, fontPointOffset_);

        if (CMainFrame* frame = mainFrame()) {
            TitleWnd& title = frame->titleBar().titleWnd();
            title.setCaptionFont(14, kBoldFont, false);
            title.setSideFont(10, 0, false);
            frame->setTitleFont(10, 0, true);
        }

        setDataHost(this);
        // Remembered so that shut-down withdraws the data host only if this object was set as one.
        dataHostIsThis_ = true;
        currentVehicle_->setNotify(this, kVehicleChangedCommand);
        // The service is looked up at each call, so one installed after the start is still found.
        currentVehicle_->setCoverageCallback([] {
            if (auto& coverage = shellServices().showCoverage)
                coverage();
        });

        adjustMenus();
        if (services.startEstimateService)
            services.startEstimateService();
        lockKeeper_ = &kez::estimateLockKeeper();
        features_.pushFeatureHistory(kHomeFeature);
        if (services.reportToUpdateAgent)
            services.reportToUpdateAgent(IDS_PROGRAM_START_EVENT, std::to_string(::getpid()));
        features_.activateCurrentFeature();
        return true;
    } catch (const KezException& e) {
        if (g_splash)
            g_splash->close();
        e.report();
        // InitInstance returns on this failure without lowering the wait cursor it raised, so it
        // is lowered here.
        DoWaitCursor(-1);
        return false;
    }
}

void KezApp::startSplash()
{
    g_splash = std::make_unique<SplashScreen>(resourceLibrary_);
    g_splash->show(edition_);
}

void KezApp::closeSplash() { g_splash.reset(); }

void KezApp::createMainWindow()
{
    CCommandLineInfo info;
    ParseCommandLine(info);
    // Whatever the command line asks to open, a new document is made instead, which brings up the
    // frame and view named in the document template.
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    ProcessShellCommand(info);
}

void KezApp::paintMainWindowOnce()
{
    // UpdateWindow paints at once, so this first painting uses the button face as the window
    // colour. The colour that was replaced is put back right after.
    COLORREF window = replaceWindowColor(colors().buttonFace);
    m_pMainWnd->UpdateWindow();
    replaceWindowColor(window);
}

bool KezApp::loadResourceLibrary()
{
    // A screen at least 1024 wide takes the first name of each pair: 1280 loads TELSVGA.DLL, 800
    // loads TELVGA.DLL. If that file cannot be loaded, the second pair is tried and the program
    // becomes edition 1.
    bool wide = GetSystemMetrics(SM_CXSCREEN) >= 1024;
    HMODULE library = LoadLibraryA(wide ? "TELSVGA.DLL" : "TELVGA.DLL");
    if (!library) {
        library = LoadLibraryA(wide ? "varksvga.dll" : "varkvga.dll");
        edition_ = 1;
        if (library)
            connectionManager().useSecondEditionHelp();
    }
    if (library) {
        resourceLibrary_ = library;
        // Resource lookups go to the library from here on, until ExitInstance points them back at
        // the program's own module.
        AfxSetResourceHandle(library);
        shareDataLayerTexts(library);
        return true;
    }
    m_appName = edition_ == 1 ? "Varek/Brimolt" : "Brimolt";
    m_pszAppName = m_appName.c_str();
    std::string text = "Could not load Brimolt resource DLL.  This file must exist in the PATH for "
                       "the application to run.\nPlease reinstall Brimolt using the Install/Update "
                       "disc. (ERROR #3070)\n";
    text += kCustomerServiceLine;
    AfxMessageBox(text.c_str(), MB_ICONERROR | MB_SETFOREGROUND);
    return false;
}

bool KezApp::anotherCopyRuns()
{
    // The mutex comes back in singleInstanceMutex_ and has to stay open while the program runs, so
    // that later copies notice this one. ExitInstance closes it.
    if (!BRReusable::otherInstanceRuns(fw::loadResourceString(IDS_MUTEX_NAME),
                                       fw::loadResourceString(IDS_GLOBAL_MUTEX_NAME),
                                       singleInstanceMutex_))
        return false;
    // The first copy's window comes forward and this copy ends as asked. Another program of the
    // suite that shares the window class (BRUTIL) comes forward too, but Brimolt did not start:
    // the user is told which program holds it, and the run ends as a failure.
    std::string frameClass = fw::loadResourceString(IDS_FRAME_CLASS);
    std::string program;
    if (!platform::ProcessWindows::activate(frameClass, &program)) {
        AfxMessageBox(IDS_ALREADY_RUNNING, MB_HELP, IDS_ALREADY_RUNNING);
        m_nExitCode = kStartupRefused;
    } else if (!platform::equalsIgnoreCase(program, m_pszExeName ? m_pszExeName : "kez")) {
        std::string text = fw::loadResourceString(IDS_OTHER_PROGRAM_RUNNING);
        std::string name = program.empty() ? std::string("another program") : platform::toUpper(program);
        // The search resumes after the inserted name, so a name that itself holds %1 is not
        // replaced again: BRUTIL put in at 10 continues the search at 16.
        for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + name.size()))
            text.replace(at, 2, name);
        AfxMessageBox(text.c_str(), MB_ICONSTOP);
        m_nExitCode = kStartupRefused;
    }
    return true;
}

void KezApp::readReleaseDate()
{
    releaseDate_ = {};
    std::string text;
    if (auto value = platform::Registry::readString(kInstallationKey, "ReleaseDate"))
        text = value->substr(0, 255);
    int month = 0, day = 0, year = 0;
    // All three numbers are needed, in the order month, day, year. The year is kept less 1900, so
    // 2004 is stored as 104 and releaseDate adds the 1900 back.
    if (std::sscanf(text.c_str(), "%02d/%02d/%04d", &month, &day, &year) == 3) {
        releaseDate_.month = month;
        releaseDate_.day = day;
        releaseDate_.year = year - 1900;
        return;
    }
    m_appName = "Brimolt";
    m_pszAppName = m_appName.c_str();
    std::string message =
        "The registry date is unreadable.  You will have to re-install Brimolt. (ERROR #3148)\n\r";
    message += kAccountManagerLine;
    AfxMessageBox(message.c_str(), MB_ICONERROR);
    // The process ends here, so the start never goes on without a release date.
    endProcess(0);
}

void KezApp::onTerminate()
{
    // The splash window goes first so that it cannot cover the box. A terminate handler must not
    // return, hence the abort at the end.
    if (g_splash)
        g_splash->close();
    AfxMessageBox(IDS_UNEXPECTED_ERROR, MB_ICONERROR | MB_HELP | MB_SETFOREGROUND, IDH_UNEXPECTED_ERROR);
    std::abort();
}

void KezApp::endProcess(int exitCode) { std::exit(exitCode); }

// --- Shut-down ------------------------------------------------------------------------------

int KezApp::ExitInstance()
{
    auto& services = shellServices();
    if (services.reportToUpdateAgent)
        services.reportToUpdateAgent(IDS_PROGRAM_END_EVENT, std::to_string(::getpid()));
    dataPathList().refresh(false);
    // Stopped while the vehicle and the data bases still exist.
    if (services.stopEstimateService)
        services.stopEstimateService();
    usageLog_.reset();
    partsArchive_.reset();
    currentVehicle_.reset();
    panes_.forgetSplitters();
    features_.deleteFeatures();
    freeNamedBitmaps();
    // Without a font name neither entry is written, so the stored ones stay as they were.
    if (!fontName_.empty()) {
        writeProfileString("Fonts", "Name", fontName_);
        writeProfileInt("Fonts", "Point Offset", fontPointOffset_);
    }
    dbArray_.reset();
    printer_.reset();
    windowFont_.reset();
    lockKeeper_ = nullptr;
    if (resourceLibrary_) {
        FreeLibrary(resourceLibrary_);
        resourceLibrary_ = nullptr;
        // Later resource lookups must not reach into the freed library, so the program's module
        // takes over.
        AfxSetResourceHandle(m_hInstance);
    }
    if (singleInstanceMutex_) {
        CloseHandle(singleInstanceMutex_);
        singleInstanceMutex_ = nullptr;
    }
    commandHandler_.reset();
    platform::ProcessWindows::stopSharing();
    if (dataHostIsThis_) {
        setDataHost(nullptr);
        // Cleared so that the destructor does not withdraw the data host a second time.
        dataHostIsThis_ = false;
    }
    if (g_splash)
        g_splash->close();
    g_splash.reset();
    return CWinApp::ExitInstance();
}

void KezApp::releaseMainWindowDc()
{
    // The context goes back to the window it came from, so this has to run while m_pMainWnd is
    // still there; later calls only clear the handle.
    if (mainWindowDc_ && m_pMainWnd)
        ::ReleaseDC(m_pMainWnd->m_hWnd, mainWindowDc_);
    mainWindowDc_ = nullptr;
}

// --- Accessors and forwarders -------------------------------------------------------------------

KezDb* KezApp::currentDb() const { return dbArray_ ? dbArray_->current() : nullptr; }

void KezApp::setOnlineCarId(std::int32_t id)
{
    if (id == onlineCarId_)
        return;
    onlineCarId_ = id;
    Estimate* estimate = currentEstimate().estimate(false);
    // The estimate takes the new id only when it is for the current car; one for another vehicle
    // keeps its own.
    if (estimate && estimate->info().carId() == currentCarId_ &&
        estimate->info().onlineVehicleId() != id)
        estimate->info().setOnlineVehicleId(id);
}

void KezApp::fontSettings(std::string& name, int& pointOffset) const
{
    name = fontName_;
    pointOffset = fontPointOffset_;
}

// Null before the main window exists or when it is of another class. The title, tool bar and
// command methods below rely on this and then do nothing or return an empty result.
CMainFrame* KezApp::mainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

void KezApp::refreshAnnotationNavigator()
{
    if (annotationNavigator_ && annotationNavigator_->m_hWnd)
        if (auto& refresh = appCommandSeams().refreshAnnotationNavigator)
            refresh(*annotationNavigator_);
}

void KezApp::closeAnnotationPlaceDialog()
{
    if (annotationPlaceDialog_ && annotationPlaceDialog_->m_hWnd)
        annotationPlaceDialog_->DestroyWindow();
    annotationPlaceDialog_ = nullptr;
}

BOOL KezApp::enableCommand(UINT id, BOOL enable)
{
    if (CMainFrame* frame = mainFrame()) {
        // The frame is given a list, here one id closed by 0. The caller gets back the state it
        // asked for, whether or not there was a frame to apply it.
        const UINT ids[] = {id, 0};
        frame->enableCommands(ids, enable);
    }
    return enable;
}

CToolBar* KezApp::toolBar() const
{
    CMainFrame* frame = mainFrame();
    return frame ? &frame->toolBar() : nullptr;
}

void KezApp::setTitleCaption(const char* text)
{
    if (CMainFrame* frame = mainFrame())
        frame->setTitleCaption(text);
}

void KezApp::setTitleLine(int side, const char* text)
{
    if (CMainFrame* frame = mainFrame())
        frame->setTitleSideText(side, text);
}

void KezApp::setTitleBitmap(const char* name)
{
    if (CMainFrame* frame = mainFrame())
        frame->setTitleBitmap(name);
}

void KezApp::setTitleSplit(int x)
{
    if (CMainFrame* frame = mainFrame())
        frame->setTitleSplit(x);
}

void KezApp::setTitleHighlight(COLORREF background)
{
    if (CMainFrame* frame = mainFrame())
        frame->setTitleHighlight(background);
}

std::string KezApp::titleCaption() const
{
    CMainFrame* frame = mainFrame();
    return frame ? frame->titleCaption() : std::string();
}

// --- Fonts ----------------------------------------------------------------------------------

void KezApp::OnChooseFont()
{
    if (!windowFont_)
        return;
    // The dialog works on copies, so a choice that is not confirmed leaves the current font alone.
    // A new one reaches the settings file only in ExitInstance.
    std::string face = fontName_;
    int offset = fontPointOffset_;
    if (!windowFont_->chooseFont(kProportionalFont, face, offset))
        return;
    fontName_ = face;
    fontPointOffset_ = offset;
    if (m_pMainWnd) {
        m_pMainWnd->SendMessageToDescendants(WM_COMMAND, kFontsChangedCommand);
        m_pMainWnd->Invalidate();
    }
}

// --- The data locations' and the vehicle's view of the application ---------------------------

std::optional<ReleaseDate> KezApp::releaseDate()
{
    // Month 0 marks a date that has not been read, as readReleaseDate sets it at its start.
    if (releaseDate_.month == 0)
        return std::nullopt;
    return ReleaseDate{releaseDate_.month, releaseDate_.day, releaseDate_.year + 1900};
}

void KezApp::setCurrentCar(const Car& car)
{
    if (currentVehicle_)
        currentVehicle_->setCar(car, nullptr, true);
}

FeatureEntry KezApp::goBackFeature(bool forgetVehicle)
{
    return features_.goBackFeature(forgetVehicle);
}

int KezApp::runDiscDialog(FindDlg& dialog) { return DataHost::runDiscDialog(dialog); }

// The framework counts these calls, so each show needs one matching hide.
void KezApp::showWaitCursor(bool show) { DoWaitCursor(show ? 1 : -1); }

void KezApp::endProgram(int exitCode)
{
    // SendMessage waits until the window has dealt with the close. ExitInstance is called directly
    // because control does not go back to the message loop from here.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
    ExitInstance();
    endProcess(exitCode);
    std::abort();  // an override of endProcess must not return either
}

void KezApp::postCommand(int command)
{
    // Posted, not sent, so the command runs once the current handler has returned to the message
    // loop. Without a main window it is dropped.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, static_cast<WPARAM>(command));
}

void KezApp::findCarFile(const std::string&)
{
    // The name passed in is not used; the current vehicle's own data base is reopened.
    if (!currentVehicle_)
        return;
    try {
        currentVehicle_->carDb().reopen();
    } catch (const CarDbErr&) {
        // Left closed: the vehicle dialog's first use opens it again and reports the failure.
    }
}

}  // namespace kez
