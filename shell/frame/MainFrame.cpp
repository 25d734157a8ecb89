/*
 * Runs the main window: creation at the saved place, the tool, status and title bars, timers,
 * changes of the data locations and closing. One static table orders the tool-bar buttons, and
 * enableCommands changes a button, its menu item and its flag in enabled_ together, which the
 * update handler of the pane commands reads back. Title and status text set before OnCreate has
 * made the bars is dropped. Features, panes, session and open data are reached through getters,
 * which may return null.
 */
#include "shell/frame/MainFrame.h"

#include <cstring>

#include "data/ConnectionManager.h"
#include "data/DataLocationList.h"
#include "estimates/CurrentEstimate.h"
#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Display.h"
#include "platform/gui/Modal.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/controls/ToolBar.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/MainMenuCommands.h"
#include "resources/kez/PagePrintingResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/features/Feature.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

// Both numbers are 0 until OnCreate registers them. A process that registers the same names gets
// the same numbers, which lets another program send these messages.
UINT g_devicesChanged = 0;
UINT g_reset = 0;

// Paths of the browser's version in the registry.
constexpr char kHtmlOpenCommand[] = "HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command";
constexpr char kNavigatorKey[] = "HKEY_LOCAL_MACHINE\\Software\\Netscape\\Netscape Navigator";
constexpr char kExplorerKey[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer";

// Cuts the value to the limit. A missing value gives an empty text, which browserIsCurrent takes
// for a browser that is not there.
std::string readRegistryText(const char* key, const char* value, size_t limit)
{
    auto text = platform::Registry::readString(key, value);
    if (!text)
        return {};
    return text->size() > limit ? text->substr(0, limit) : *text;
}

}  // namespace

// The order of the entries is the order of the buttons and, with the zero entries left out, of the
// images in the bitmap strip, so an entry added or moved needs the same change in the strip. A
// zero command is a separator. The flag is the state that OnCreate hands to enableCommands.
const std::array<ToolBarButton, kToolBarButtons>& toolBarTable()
{
    static const std::array<ToolBarButton, kToolBarButtons> table = {{
        {kUpCommand, false}, {ID_PAGE_STOP, false}, {ID_PAGE_REFRESH, false}, {kBackCommand, false},
        {kBackExitCommand, false},
        {kFeatureMenuCommand, true}, {kHomeCommand, true}, {ID_FEATURE_DESCRIPTIONS, true},
        {ID_FEATURE_MAINTENANCE, true}, {ID_FEATURE_ESTIMATING, true}, {ID_FEATURE_ONLINE, true},
        {ID_FEATURE_AFTERMARKET, true}, {kHiddenMenuCommand, false}, {ID_FEATURE_WORKSHEET, true}, {0, false},
        {kNewVehicleCommand, true}, {kPreviousVehicleCommand, true}, {0, false},
        {kTilePanesCommand, false}, {kMaximizeFirstPaneCommand, false},
        {kMaximizeSecondPaneCommand, false}, {0, false}, {IDS_PRINT_PAGE, true}, {0, false},
        {kPlaceAnnotationCommand, false}, {0, false}, {kContextHelpCommand, true},
        {kAtoZCommand, true}, {kFaxCommand, true}, {kAftermarketPartsCommand, false},
    }};
    return table;
}

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_ACTIVATEAPP()
    ON_WM_ACTIVATE()
    ON_WM_TIMER()
    ON_WM_PALETTECHANGED()
    ON_WM_SYSCOLORCHANGE()
    ON_COMMAND(kFontsChangedCommand, OnFontsChanged)
    ON_COMMAND(kCalculatorCommand, OnCalculator)
    ON_UPDATE_COMMAND_UI_RANGE(kTilePanesCommand, kMaximizeSecondPaneCommand, OnUpdatePaneCommand)
    ON_REGISTERED_MESSAGE(g_devicesChanged, OnDevicesChanged)
    ON_REGISTERED_MESSAGE(g_reset, OnReset)
    ON_MESSAGE(kDeleteCalculatorMessage, OnDeleteCalculator)
END_MESSAGE_MAP()

CMainFrame* mainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

UINT CMainFrame::devicesChangedMessage() { return g_devicesChanged; }
UINT CMainFrame::resetMessage() { return g_reset; }

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    if (font_)
        DeleteObject(font_);
}

// Sets the window class, the styles and the place before the window exists. The place comes from
// the profile's Window section, which OnDestroy writes.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The class the single-instance check and the utility programs look for, registered once.
    static const std::string className = fw::loadResourceString(IDS_FRAME_CLASS);
    // An empty resource text leaves the class that the framework chose. The name is static because
    // cs keeps a pointer into it after this method returns.
    if (!className.empty()) {
        WNDCLASSA existing{};
        if (!GetClassInfoA(AfxGetInstanceHandle(), className.c_str(), &existing)) {
            WNDCLASSA wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = AfxGetInstanceHandle();
            wc.hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(2));
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = className.c_str();
            RegisterClassA(&wc);
        }
        cs.lpszClass = className.c_str();
    }
    // Without FWS_ADDTOTITLE the framework does not put the document's title into the window's
    // caption.
    cs.style &= ~FWS_ADDTOTITLE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;

    int margin = GetSystemMetrics(SM_CYMENU);
    SIZE screen = platform::Screen::size();
    // The defaults leave one menu height free on each side: on a screen of 1024 by 768 with a menu
    // height of 20, the window stands at 20, 20 and measures 984 by 728.
    cs.x = getProfileInt("Window", "x", margin);
    cs.y = getProfileInt("Window", "y", margin);
    cs.cx = getProfileInt("Window", "width", screen.cx - 2 * margin);
    cs.cy = getProfileInt("Window", "height", screen.cy - 2 * margin);
    CWinApp* app = AfxGetApp();
    // Only a normal start becomes a maximized one; a start that asks for another state, such as
    // minimized from a shortcut, keeps it.
    if (app && app->m_nCmdShow == SW_SHOWNORMAL &&
        getProfileString("Window", "state", "") == "maximized")
        app->m_nCmdShow = SW_SHOWMAXIMIZED;
    return TRUE;
}

// Builds the tool bar, the status bar and the title bar in turn; -1 at any step makes the creation
// of the window fail.
int CMainFrame::OnCreate(CREATESTRUCTA* cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;

    const auto& table = toolBarTable();
    UINT ids[kToolBarButtons];
    for (int i = 0; i < kToolBarButtons; ++i)
        ids[i] = table[static_cast<size_t>(i)].command;
    if (!toolBar_.CreateEx(this, TBSTYLE_FLAT,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS |
                               CBRS_FLYBY))
        return -1;
    // The sizes and the buttons first: the strip is cut into one image of that size for each
    // button when it loads.
    toolBar_.SetSizes(CSize(33, 30), CSize(24, 22));
    if (!toolBar_.SetButtons(ids, kToolBarButtons) || !toolBar_.LoadBitmap(2))
        return -1;
    // Brings the buttons, the menu items and enabled_ to the starting state of the table.
    // Separators have no state and are passed over.
    for (int i = 0; i < kToolBarButtons; ++i) {
        const ToolBarButton& button = table[static_cast<size_t>(i)];
        if (button.command == 0)
            continue;
        enabled_[static_cast<size_t>(i)] = button.initiallyEnabled;
        // enableCommands stops at a zero, so a single command needs one behind it.
        const UINT one[] = {button.command, 0};
        enableCommands(one, button.initiallyEnabled);
    }

    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    if (!statusBar_.Create(this) || !statusBar_.SetIndicators(panes, 5))
        return -1;
    int width = platform::Screen::size().cx;
    // Pane 0 stretches over what the other four leave. On a screen 1400 pixels wide, panes 1 to 4
    // get 40, 175, 175 and 233 pixels.
    statusBar_.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
    const int widths[] = {width / 35, width / 8, width / 8, width / 6};
    for (int i = 1; i <= 4; ++i)
        statusBar_.SetPaneInfo(i, ID_SEPARATOR, SBPS_NORMAL, widths[i - 1]);

    if (!titleBar_.create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, kTitleBarId) ||
        !titleBar_.titleWnd().create(&titleBar_))
        return -1;

    if (!g_devicesChanged) {
        g_devicesChanged = RegisterWindowMessageA("WM_KEZ_DEVICES_CHANGED");
        g_reset = RegisterWindowMessageA("WM_KEZ_RESET");
    }
    return 0;
}

int CMainFrame::buttonIndex(UINT id) const
{
    const auto& table = toolBarTable();
    for (int i = 0; i < kToolBarButtons; ++i)
        if (table[static_cast<size_t>(i)].command == id)
            return i;
    return -1;
}

// A command without a tool-bar button counts as disabled here, even when its menu item is enabled,
// because enabled_ has one flag for each entry of the table.
bool CMainFrame::isCommandEnabled(UINT id) const
{
    int index = buttonIndex(id);
    return index >= 0 && enabled_[static_cast<size_t>(index)];
}

// Works through a list that ends with a zero; a null list does nothing. A missing menu is passed
// over. Without the tool-bar window neither the button nor its flag changes, so isCommandEnabled
// keeps its former answer.
void CMainFrame::enableCommands(const UINT* ids, BOOL enable)
{
    CMenu* menu = GetMenu();
    for (; ids && *ids; ++ids) {
        UINT id = *ids;
        BOOL on = enable;
        // This command cannot be enabled: whatever the caller asks, its menu item is removed and
        // its button hidden.
        if (id == kHiddenMenuCommand) {
            if (menu)
                menu->RemoveMenu(id, MF_BYCOMMAND);
            on = FALSE;
        }
        if (menu)
            menu->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        int index = buttonIndex(id);
        if (toolBar_.m_hWnd && index >= 0) {
            // Separators have no image in the strip, so the image number is the index less the
            // zero entries before it. kNewVehicleCommand at index 15 follows one of them and takes
            // image 14; IDS_PRINT_PAGE at index 22 follows three and takes image 19.
            int image = 0;
            for (int i = 0; i < index; ++i)
                if (toolBarTable()[static_cast<size_t>(i)].command != 0)
                    ++image;
            // A disabled button is not greyed but becomes a separator of width 0 and so vanishes
            // from the bar. Enabling it again therefore has to restore the style and the image
            // number.
            if (on)
                toolBar_.SetButtonInfo(index, id, TBBS_BUTTON, image);
            else
                toolBar_.SetButtonInfo(index, id, TBBS_SEPARATOR, 0);
            enabled_[static_cast<size_t>(index)] = on != FALSE;
        }
    }
    if (toolBar_.m_hWnd)
        toolBar_.Invalidate();
}

void CMainFrame::OnUpdatePaneCommand(CCmdUI* cmdUI)
{
    // Any pane command whose flag is off is greyed. The routing then goes on, so that a handler
    // further along can still set another state.
    cmdUI->Enable(isCommandEnabled(cmdUI->m_nID));
    cmdUI->ContinueRouting();
}

// Writes to panes 1 to 4 only; pane 0 is left to the framework's messages. Null clears the pane.
// UpdateWindow paints at once, so the text shows even when the caller goes on with long work.
void CMainFrame::setStatusText(const char* text, int pane)
{
    if (!statusBar_.m_hWnd || pane < 1 || pane > 4)
        return;
    statusBar_.SetPaneText(pane, text ? text : "", TRUE);
    statusBar_.UpdateWindow();
}

bool CMainFrame::beginProgress(int lower, int upper, const std::string& text)
{
    return statusBar_.beginProgress(lower, upper, text);
}
void CMainFrame::setProgressRange(int lower, int upper) { statusBar_.setRange(lower, upper); }
void CMainFrame::setProgressPos(int position) { statusBar_.setPos(position); }
void CMainFrame::endProgress() { statusBar_.endProgress(); }

void CMainFrame::GetMessageString(UINT id, CString& message) const
{
    CFrameWnd::GetMessageString(id, message);
    // Help texts of commands stay as the framework loaded them. Only the idle text is handed to
    // the bars service, which may change it in place.
    if (id != AFX_IDS_IDLEMESSAGE)
        return;
    if (MainWindowBars* bars = mainWindowBars()) {
        std::string text(message);
        bars->currentDbTitle(text);
        message = text.c_str();
    }
}

// --- Title ----------------------------------------------------------------------------------

void CMainFrame::setTitleFont(int entry, int value, bool recalc)
{
    // Entry 0 selects nothing and leaves the present font and the stored entry alone.
    if (entry == 0)
        return;
    ProgramSession* session = programSession();
    WindowFont* table = session ? session->windowFont() : nullptr;
    if (!table)
        return;
    if (font_)
        DeleteObject(font_);
    // Kept so that OnFontsChanged can build the font again from the same entry and value.
    fontEntry_ = entry;
    fontValue_ = value;
    table->select(entry, kProportionalFont, value);
    font_ = table->createFont();
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (recalc)
        RecalcLayout();
}

// Both title fonts are renewed before the single RecalcLayout, which is why setTitleFont is told
// not to lay out by itself.
void CMainFrame::OnFontsChanged()
{
    titleBar_.titleWnd().reapplyFonts();
    setTitleFont(fontEntry_, fontValue_, false);
    RecalcLayout();
}

void CMainFrame::setTitleCaption(const char* text)
{
    if (!titleBar_.titleWnd().m_hWnd)
        return;
    std::string caption = text ? text : "";
    // Only the first line break becomes a slash, and not one at the very start: "A\nB\nC" turns
    // into "A/B\nC", while "\nA" stays as it is.
    size_t newline = caption.find('\n');
    if (newline != std::string::npos && newline != 0)
        caption[newline] = '/';
    titleBar_.titleWnd().setCaption(caption);
}

void CMainFrame::setTitleSideText(int side, const char* text)
{
    if (titleBar_.titleWnd().m_hWnd)
        titleBar_.titleWnd().setSideText(side, text ? text : "");
}

void CMainFrame::setTitleSplit(int x)
{
    if (titleBar_.titleWnd().m_hWnd)
        titleBar_.titleWnd().setSplit(x);
}

void CMainFrame::setTitleHighlight(COLORREF background)
{
    if (titleBar_.titleWnd().m_hWnd)
        titleBar_.titleWnd().setBackground(background);
}

// Shows a bitmap by name. A null name, an unknown one or a bitmap whose size cannot be read
// removes the present picture; the title is laid out again in each case, as the room for its text
// may change.
void CMainFrame::setTitleBitmap(const char* name)
{
    TitleWnd& title = titleBar_.titleWnd();
    if (!title.m_hWnd)
        return;
    HBITMAP bitmap = name ? findBitmap(name) : nullptr;
    BITMAP info{};
    if (bitmap && GetObjectA(bitmap, sizeof info, &info))
        title.setBitmap(bitmap, info.bmWidth, info.bmHeight);
    else
        title.setBitmap(nullptr, 0, 0);
    title.layout();
}

std::string CMainFrame::titleCaption() const
{
    return const_cast<CMainFrame*>(this)->titleBar_.titleWnd().caption();
}

void CMainFrame::showTitleBar(bool show)
{
    // Compared with the present state first, so that a call that changes nothing causes no new
    // layout.
    if (titleBar_.m_hWnd && (titleBar_.IsWindowVisible() != FALSE) != show)
        ShowControlBar(&titleBar_, show, FALSE);
}

// --- Size, activation, colours ----------------------------------------------------------------

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED)
        return;
    // Sent rather than posted, so handlers of the resize command are done before the title is laid
    // out and the panes learn of the new size. A minimized window skips all three steps.
    SendMessage(WM_COMMAND, kFrameResizedCommand);
    titleBar_.layoutTitle();
    if (PaneViews* panes = paneViews())
        panes->onFrameSize();
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CFrameWnd::OnGetMinMaxInfo(info);
    // A screen 1280 wide gives a smallest window of 800 by 715, one 800 wide gives 640 by 510.
    bool wide = platform::Screen::size().cx >= 1024;
    info->ptMinTrackSize = wide ? POINT{800, 715} : POINT{640, 510};
}

void CMainFrame::OnActivateApp(BOOL active, DWORD threadId)
{
    CFrameWnd::OnActivateApp(active, threadId);
    if (ProgramSession* session = programSession())
        session->setActive(active != FALSE);
}

void CMainFrame::startFlashing()
{
    // A running timer is left alone, so repeated calls do not put off the next flash.
    if (!flashTimer_)
        flashTimer_ = SetTimer(kFlashTimer, kFlashIntervalMs);
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    // Any change of activation ends the flashing; FlashWindow(FALSE) brings the caption back to
    // its normal look.
    if (flashTimer_) {
        KillTimer(kFlashTimer);
        flashTimer_ = 0;
        FlashWindow(FALSE);
    }
    CFrameWnd::OnActivate(state, other, minimized);
}

// Starts the countdown to an unattended close: 300 seconds become a timer of 300000 milliseconds.
// PreTranslateMessage starts it afresh at each input.
void CMainFrame::setQuitAfter(int seconds)
{
    quitAfterSeconds_ = seconds;
    if (seconds > 0)
        SetTimer(kQuitTimer, static_cast<UINT>(seconds) * 1000);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    // Keys, mouse buttons and the wheel count as input. The range starts above WM_MOUSEMOVE, so
    // moving the mouse alone does not put off the close.
    bool input = (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
                 (msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MOUSELAST);
    // Setting a timer whose id is in use replaces it, so the full time runs again.
    if (input && quitAfterSeconds_ > 0)
        SetTimer(kQuitTimer, static_cast<UINT>(quitAfterSeconds_) * 1000);
    return CFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id == kFlashTimer) {
        FlashWindow(TRUE);
    } else if (id == kQuitTimer) {
        // Nobody is there to answer what closing asks (saving, printing what was looked up).
        KillTimer(kQuitTimer);
        platform::ModalLoops::stopWaitingForUsers();
        // Posted, so that OnClose runs from the message queue after this handler has returned and
        // not inside it.
        PostMessage(WM_CLOSE);
    } else {
        CFrameWnd::OnTimer(id);
    }
}

void CMainFrame::OnPaletteChanged(CWnd* focusWnd)
{
    CFrameWnd::OnPaletteChanged(focusWnd);
    ProgramSession* session = programSession();
    // Windows sends the palette message to top-level windows, so the home picture has to get it
    // from here, with the window that caused the change.
    if (CWnd* picture = session ? session->homePicture() : nullptr; picture && picture->m_hWnd)
        picture->SendMessage(WM_PALETTECHANGED,
                             reinterpret_cast<WPARAM>(focusWnd ? focusWnd->m_hWnd : nullptr));
}

void CMainFrame::OnSysColorChange()
{
    CFrameWnd::OnSysColorChange();
    // Copied before loadSystemColors refills the table, since the comparison needs the old values.
    // The bitmaps are loaded again only when one of these two colours differs.
    COLORREF window = colors().window, face = colors().buttonFace;
    loadSystemColors();
    if (colors().window != window || colors().buttonFace != face)
        if (ProgramSession* session = programSession())
            reloadNamedBitmaps(session->resourceLibrary());
}

// --- Data locations -------------------------------------------------------------------------

void CMainFrame::devicesChanged(bool tell)
{
    OpenData* data = openData();
    FeatureStack* features = featureStack();
    // With neither a data base nor a car open there is nothing to leave, and the devices stay as
    // they are.
    if (!data || !features || (!data->currentDb() && data->currentCarId() == 0))
        return;
    if (tell)
        AfxMessageBox(IDS_DATA_LOCATIONS_CHANGED, MB_HELP, static_cast<UINT>(-1));
    // The features go back before the connection manager drops its devices, so that leaving them
    // comes while the devices are still there; the list is loaded again last.
    features->goBackFeature(true);
    connectionManager().clearDevices();
    reloadDevices();
}

LRESULT CMainFrame::OnDevicesChanged(WPARAM, LPARAM)
{
    devicesChanged(true);
    return 0;
}

LRESULT CMainFrame::OnReset(WPARAM, LPARAM)
{
    // The same steps as for changed devices, without the message box.
    devicesChanged(false);
    return 0;
}

// --- Closing --------------------------------------------------------------------------------

void CMainFrame::OnClose()
{
    // Asks the worksheet, the estimate, the access charge and the printer in this order; each can
    // keep the program open by returning before the base class closes the window. Without a
    // feature stack nothing is asked.
    if (FeatureStack* features = featureStack()) {
        Feature* feature = features->currentFeature();
        if (feature && feature->type() == kWorksheetFeature && !feature->canLeave())
            return;
        if (!currentEstimate().confirmSave())
            return;
        auto& services = shellServices();
        // The service is optional: when it is not set the step is passed over, and when it is set
        // a result of 0 keeps the program open.
        if (services.printInformationAccessCharge && services.printInformationAccessCharge() == 0)
            return;
        ProgramSession* session = programSession();
        PrinterManager* printer = session ? session->printer() : nullptr;
        try {
            if (printer && services.confirmPrintClose && !services.confirmPrintClose(*printer))
                return;
        } catch (...) {
            // A failure of the printer does not keep the program open.
        }
    }
    // This call can destroy the window and the frame object with it, so what follows uses the
    // getter again and no member of the frame.
    CFrameWnd::OnClose();
    if (FeatureStack* features = featureStack())
        features->deleteFeatures();
}

// Stores the window's place while its handle is still valid, then releases what hangs on it: the
// session's device context, the two bars and the flash timer. The base class comes last.
void CMainFrame::OnDestroy()
{
    platform::Display::finish(m_hWnd);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(m_hWnd, &placement)) {
        writeProfileString("Window", "state",
                           placement.showCmd == SW_SHOWMAXIMIZED ? "maximized" : "normal");
        // This is the restored rectangle even while the window is maximized, so the next start
        // knows the size to return to. Left 20 and right 1004 are stored as x 20 and width 984.
        const RECT& r = placement.rcNormalPosition;
        writeProfileChanges({{"Window", "x", std::to_string(r.left)},
                             {"Window", "y", std::to_string(r.top)},
                             {"Window", "width", std::to_string(r.right - r.left)},
                             {"Window", "height", std::to_string(r.bottom - r.top)}});
    }
    if (ProgramSession* session = programSession())
        session->releaseMainWindowDc();
    if (toolBar_.m_hWnd)
        toolBar_.DestroyWindow();
    if (statusBar_.m_hWnd)
        statusBar_.DestroyWindow();
    if (flashTimer_) {
        KillTimer(kFlashTimer);
        flashTimer_ = 0;
    }
    CFrameWnd::OnDestroy();
}

// --- The conversion calculator ----------------------------------------------------------------

void CMainFrame::OnCalculator() { openConversionCalculator(); }

// Opens the page from the conversioncalc folder beside the program, through a service that may be
// unset, in which case nothing opens. A browser that browserIsCurrent refuses leads to an error
// message instead.
void CMainFrame::openConversionCalculator()
{
    if (!browserIsCurrent()) {
        AfxMessageBox(IDS_BROWSER_TOO_OLD, MB_ICONERROR | MB_HELP, IDH_BROWSER_TOO_OLD);
        return;
    }
    std::string page = platform::joinPath(platform::folderPart(platform::programPath()),
                                          "conversioncalc\\conversioncalc.html");
    if (auto& open = shellServices().openConversionCalculator)
        open(*this, page);
}

LRESULT CMainFrame::OnDeleteCalculator(WPARAM, LPARAM)
{
    if (auto& close = shellServices().closeConversionCalculator)
        close();
    return 0;
}

// Looks at the command registered for HTML files: if it names netscape.exe, in any case of
// letters, the Navigator version counts, otherwise the Internet Explorer one, also when no command
// is found. The first character decides: "4.0" passes, "3.02" does not, and neither does a missing
// version.
bool browserIsCurrent()
{
    std::string command = readRegistryText(kHtmlOpenCommand, "", 350);
    std::string version = platform::toLower(command).find("netscape.exe") != std::string::npos
                              ? readRegistryText(kNavigatorKey, "CurrentVersion", 350)
                              : readRegistryText(kExplorerKey, "Version", 350);
    return !version.empty() && version[0] >= '4';
}

}  // namespace kez
