/*
 * Runs the maintenance utility from start to exit: it refuses to start beside a program holding
 * the shared mutex, opens the frame, finds the installation and makes sure a backup folder exists.
 * The folders found at start-up are kept in the application object, and the frame's commands fetch
 * them from there through `brutilApp()`. Backup, restore and cache commands go to a `DataBackup`
 * built for that one command, while the others change a setting or open a dialog. The view
 * prepares its logo once in its constructor and only draws it afterwards.
 */
#include "utility/BrutilApp.h"

#include "data/DataHost.h"
#include "platform/gui/Display.h"
#include "platform/gui/ProcessWindows.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/MessageBox.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/resources/Modules.h"
#include "platform/resources/ResourceTypes.h"
#include "reusable/SingleInstance.h"
#include "settings/ProfileFunctions.h"
#include "utility/BrutilResources.h"
#include "utility/EstimateLockDlg.h"
#include "utility/MergeEstDlg.h"
#include "utility/UsageLogDlg.h"

namespace kez {

namespace {

// `InitInstance` starts this timer on the main window and `CMainFrame::OnTimer` answers it, so
// both must use the same id.
constexpr UINT_PTR kQuitTimer = 1;
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_OVR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};

}  // namespace

// --- Application ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBrutilApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

CBrutilApp::CBrutilApp() : CWinApp(nullptr) {}

// The cast is unchecked, so this holds only in a program whose application object is a
// `CBrutilApp`.
CBrutilApp* brutilApp() { return static_cast<CBrutilApp*>(AfxGetApp()); }

// Returns 0 when the start may go on, and 1 after telling the user why it may not. `mutex_` is
// handed over to receive the handle, which `ExitInstance` closes.
int CBrutilApp::checkSingleInstance()
{
    if (!BRReusable::otherInstanceRuns(fw::loadResourceString(IDS_BRUTIL_MUTEX),
                                       fw::loadResourceString(IDS_BRUTIL_GLOBAL_MUTEX), mutex_))
        return 0;
    // The mutex alone does not say where the other program is. A window of the shared frame class
    // can be brought to the front; without one, the message points to another user's session.
    std::string frameClass = fw::loadResourceString(IDS_BRUTIL_FRAME_CLASS);
    if (platform::ProcessWindows::find(frameClass)) {
        MessageBoxA(nullptr, "BRUTIL cannot run while KIV is running.\n\nPlease exit KIV and try again.",
                    "BRUTIL", MB_OK);
        platform::ProcessWindows::activate(frameClass);
        return 1;
    }
    MessageBoxA(nullptr,
                "An instance of BRIMOLT or BRUTIL is already running, possibly in another user's "
                "session.\n\nPlease exit KIV and try again.",
                "BRUTIL", MB_OK);
    return 1;
}

BOOL CBrutilApp::InitInstance()
{
    if (checkSingleInstance()) {
        m_nExitCode = 1;
        return FALSE;
    }
    AddDocTemplate(new CSingleDocTemplate(IDR_BRUTIL, RUNTIME_CLASS(CBrutilDoc),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CBrutilView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    // Processing the command line is what opens the document and its frame. The steps below use
    // `m_pMainWnd` without testing it again, so they must stay after this check.
    if (!ProcessShellCommand(info) || !m_pMainWnd)
        return FALSE;
    platform::ProcessWindows::share();

    OSVERSIONINFOA os{};
    // `GetVersionExA` fails unless the structure's size is filled in first.
    os.dwOSVersionInfoSize = sizeof os;
    // Platform id 0 is Win32s, where the installation folder is read from win.ini instead of the
    // registry.
    if (GetVersionExA(&os) && os.dwPlatformId == 0)
        win32s_ = 1;
    // A missing entry gives an empty string, which means "not installed" below. A registry path is
    // cut to 255 characters.
    std::string installation = win32s_ ? platform::ProfileFile("win.ini").readString("BRIMOLT", "Dir", "")
                                       : platform::Registry::readString(kInstallationKey, "Path")
                                             .value_or("")
                                             .substr(0, 255);
    if (!installation.empty()) {
        folders_.installation = installation;
        settingsPath_ = platform::joinPath(installation, "kez.ini");
        SetProfileName(settingsPath_.c_str());
        m_helpFilePath = platform::joinPath(installation, "kez.hlp");
        // This points into `m_helpFilePath`, so changing that string later would leave the pointer
        // stale.
        m_pszHelpFilePath = m_helpFilePath.c_str();
        setProfileFile(hostFolder(settingsPath_));
        folders_.backup = backupFolderFor(installation);
        // `CreateDirectoryA` makes only the last folder of a path, so the folder above it must
        // exist already.
        if (!platform::folderExists(folders_.backup) &&
            !CreateDirectoryA(folders_.backup.c_str(), nullptr)) {
            // Nothing can be backed up or restored without it: the user learns why, and the
            // program ends.
            std::string text = "The backup folder " + folders_.backup +
                               " cannot be created.\n\nBRUTIL cannot run without it.";
            MessageBoxA(m_pMainWnd->m_hWnd, text.c_str(), "ERROR", MB_OK | MB_ICONERROR);
            m_pMainWnd->DestroyWindow();
            m_nExitCode = 1;
            return FALSE;
        }
        installed_ = 1;
    } else {
        MessageBoxA(m_pMainWnd->m_hWnd,
                    "KIV is NOT properly installed.\nOnly limited functionality will be available.",
                    "ERROR", MB_OK);
        installed_ = 0;
        folders_.backup = backupFolderFor("");
        // Without an installation the framework's own profile name is used; a null name becomes an
        // empty string, since a string cannot be built from null.
        setProfileFile(m_pszProfileName ? m_pszProfileName : "");
    }
    if (runOptions_.quitAfterSeconds > 0)
        m_pMainWnd->SetTimer(kQuitTimer, static_cast<UINT>(runOptions_.quitAfterSeconds) * 1000);
    return TRUE;
}

// The window closes only once the framework reports no more idle work. The redraw before it is
// destroyed makes sure the view has been painted at least once, even in a run that ends at once.
BOOL CBrutilApp::OnIdle(LONG count)
{
    BOOL more = CWinApp::OnIdle(count);
    if (!more && runOptions_.closeWhenIdle && m_pMainWnd) {
        m_pMainWnd->RedrawWindow();
        m_pMainWnd->DestroyWindow();
    }
    return more;
}

int CBrutilApp::ExitInstance()
{
    // Closing the handle gives up this program's hold on the single-instance mutex.
    if (mutex_) {
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
    platform::ProcessWindows::stopSharing();
    clearProfileFile();
    return CWinApp::ExitInstance();
}

void CBrutilApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

CAboutDlg::CAboutDlg() : CDialog(IDD_BRUTIL_ABOUT, nullptr) {}

// --- Document and view ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CBrutilDoc, CDocument)
IMPLEMENT_DYNCREATE(CBrutilView, CView)

BEGIN_MESSAGE_MAP(CBrutilView, CView)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CBrutilView::CBrutilView()
{
    HMODULE module = AfxGetResourceHandle();
    // The language-neutral logo is preferred; the plain lookup then accepts one stored under
    // another language.
    HRSRC found = FindResourceExA(module, RT_BITMAP, "IDB_LOGO", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!found)
        found = FindResourceA(module, "IDB_LOGO", RT_BITMAP);
    HGLOBAL resource = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(resource ? LockResource(resource) : nullptr);
    size_t size = found ? SizeofResource(module, found) : 0;
    // The resource may hold a complete .bmp file. Its 14-byte file header, known by "BM", is
    // skipped so that the data starts at the info header either way.
    if (bytes && size >= 2 + sizeof(BITMAPFILEHEADER) && bytes[0] == 'B' && bytes[1] == 'M') {
        bytes += sizeof(BITMAPFILEHEADER);
        size -= sizeof(BITMAPFILEHEADER);
    }
    if (!bytes || size < sizeof(BITMAPINFOHEADER))
        return;
    std::uint32_t headerSize = platform::getLE32(bytes);
    std::uint16_t bits = platform::getLE16(bytes + 14);
    std::uint32_t colours = platform::getLE32(bytes + 32);
    // A count of 0 stands for the full table of the bit depth: 4 bits give 16 colours, while 24
    // bits give 0 because such pixels need no table.
    if (colours == 0)
        colours = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    // With a 40-byte header and 16 colours, at least 40 + 16 * 4 = 104 bytes are needed. A refused
    // logo leaves `dib_` null, and `hasLogo` then answers false.
    if (headerSize < sizeof(BITMAPINFOHEADER) || colours > 256 ||
        size < headerSize + colours * 4)
        return;
    dib_ = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!dib_)
        return;
    auto* copy = static_cast<std::uint8_t*>(GlobalLock(dib_));
    std::copy(bytes, bytes + size, copy);
    // The resolved count is stored in the copy, so `OnDraw` finds the pixels without working out
    // the default again.
    platform::putLE32(copy + 32, colours);
    if (colours > 0) {
        std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = static_cast<WORD>(colours);
        // The table stores blue, green, red, while a palette entry starts with red, so the loop
        // swaps the order.
        const std::uint8_t* table = copy + headerSize;
        for (std::uint32_t i = 0; i < colours; ++i)
            logical->palPalEntry[i] = {table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0};
        palette_ = CreatePalette(logical);
    }
    GlobalUnlock(dib_);
    white_ = CreateSolidBrush(RGB(255, 255, 255));
}

// The constructor can return before making any of these handles, and the palette exists only for a
// logo with a colour table, so each is tested.
CBrutilView::~CBrutilView()
{
    if (dib_)
        GlobalFree(dib_);
    if (white_)
        DeleteObject(white_);
    if (palette_)
        DeleteObject(palette_);
}

void CBrutilView::OnDraw(CDC* dc)
{
    if (!dib_)
        return;
    GetClientRect(&paintRect_);
    HDC hdc = dc->GetSafeHdc();
    FillRect(hdc, &paintRect_, white_);
    // TRUE selects the logo's palette as a background palette, so it does not take over the system
    // colours. The previous one is selected again at the end, because the destructor deletes
    // `palette_` and it must not still be in use.
    HPALETTE previous = palette_ ? SelectPalette(hdc, palette_, TRUE) : nullptr;
    if (palette_)
        RealizePalette(hdc);
    const auto* info = static_cast<const std::uint8_t*>(GlobalLock(dib_));
    auto width = static_cast<int>(platform::getLE32(info + 4));
    auto height = static_cast<int>(platform::getLE32(info + 8));
    std::uint32_t headerSize = platform::getLE32(info);
    std::uint32_t colours = platform::getLE32(info + 32);
    // The pixels follow the header and the colour table: 40 + 16 * 4 puts them at byte 104 for a
    // 16-colour logo.
    const std::uint8_t* pixels = info + headerSize + colours * 4;
    // In a client area of 640 by 400, a logo of 200 by 100 starts at (440, 300). In a smaller
    // window the start turns negative and the logo's left or top part is cut off.
    SetDIBitsToDevice(hdc, paintRect_.right - width, paintRect_.bottom - height,
                      static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels,
                      reinterpret_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS);
    GlobalUnlock(dib_);
    if (previous)
        SelectPalette(hdc, previous, TRUE);
}

// TRUE reports the background as erased, since `OnDraw` fills it white itself; erasing it first
// would only flicker.
BOOL CBrutilView::OnEraseBkgnd(CDC*) { return TRUE; }

// --- Frame ----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_COMMAND(ID_BACKUP_ANNOTATIONS, OnBackupAnnotations)
    ON_COMMAND(ID_RESTORE_ANNOTATIONS, OnRestoreAnnotations)
    ON_COMMAND(ID_BACKUP_INI, OnBackupIni)
    ON_COMMAND(ID_RESTORE_INI, OnRestoreIni)
    ON_COMMAND(ID_BACKUP_ESTIMATES, OnBackupEstimates)
    ON_COMMAND(ID_RESTORE_ESTIMATES, OnRestoreEstimates)
    ON_COMMAND(ID_INVERTED_IMAGES, OnInvertedImagePrinting)
    ON_COMMAND(ID_CLEAR_CACHE, OnClearCacheDirectories)
    ON_COMMAND(ID_USAGE_LOGGING, OnCustomerUsageLogging)
    ON_COMMAND(ID_ESTIMATE_LOCKS, OnEstimateLockManagement)
    ON_COMMAND(ID_MERGE_ESTIMATES, OnMergeEstimateData)
    ON_UPDATE_COMMAND_UI(ID_BACKUP_INI, OnUpdateInstalledOnly)
    ON_UPDATE_COMMAND_UI(ID_INVERTED_IMAGES, OnUpdateInstalledOnly)
    ON_UPDATE_COMMAND_UI(ID_USAGE_LOGGING, OnUpdateInstalledOnly)
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Kez's frame has the same class: the programs find each other's windows by it. The first
    // frame made while the class is not registered registers it.
    static const std::string className = fw::loadResourceString(IDS_BRUTIL_FRAME_CLASS);
    WNDCLASSA description{};
    bool registered = !className.empty() &&
                      GetClassInfoA(AfxGetInstanceHandle(), className.c_str(), &description);
    // The framework's own class is copied under the shared name, which keeps its window procedure
    // and changes only the look and redraw behaviour.
    if (!registered && !className.empty() &&
        GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &description)) {
        description.style = CS_DBLCLKS;
        description.hCursor = nullptr;
        description.hbrBackground = nullptr;
        description.lpszClassName = className.c_str();
        registered = RegisterClassA(&description) != 0;
    }
    // If registering failed, the frame still opens under the framework's class. The name is static
    // because `cs` keeps a pointer to it after this function returns.
    if (registered)
        cs.lpszClass = className.c_str();
    // Without this style the framework does not add the document's name to the window title.
    cs.style &= ~FWS_ADDTOTITLE;
    return TRUE;
}

// Returning -1 makes Windows abandon the window, so the frame never appears without its status
// bar.
int CMainFrame::OnCreate(CREATESTRUCTA* cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!statusBar_.Create(this) ||
        !statusBar_.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    return 0;
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id == kQuitTimer) {
        // The timer is stopped first so that it cannot fire again while the close is handled.
        KillTimer(kQuitTimer);
        SendMessage(WM_CLOSE);
        return;
    }
    CFrameWnd::OnTimer(id);
}

void CMainFrame::OnDestroy()
{
    // This needs a window handle that is still valid, so it comes before the base class's
    // handling.
    platform::Display::finish(m_hWnd);
    CFrameWnd::OnDestroy();
}

// Each command gets a new object with the current folders and this frame as the owner of its
// messages, so nothing carries over between commands.
DataBackup CMainFrame::backup() { return DataBackup(brutilApp()->folders(), m_hWnd); }

void CMainFrame::OnBackupAnnotations() { backup().backupAnnotations(); }

void CMainFrame::OnRestoreAnnotations() { backup().restoreAnnotations(); }

void CMainFrame::OnBackupIni() { backup().backupSettings(); }

void CMainFrame::OnRestoreIni() { backup().restoreSettings(); }

void CMainFrame::OnBackupEstimates() { backup().backupEstimates(); }

void CMainFrame::OnRestoreEstimates() { backup().restoreEstimates(); }

void CMainFrame::OnClearCacheDirectories() { backup().clearCache(); }

void CMainFrame::OnInvertedImagePrinting()
{
    // Any value but 0 counts as on, and a missing entry as off, so the first use writes 1.
    int value = getProfileInt("Printer", "InvertImages", 0) == 0 ? 1 : 0;
    writeProfileInt("Printer", "InvertImages", value);
    MessageBoxA(m_hWnd,
                value ? "Inverted Images feature is now ON." : "Inverted images feature is now OFF.",
                "Images", MB_OK);
}

void CMainFrame::OnCustomerUsageLogging()
{
    CUsageLogDlg dialog(brutilApp()->folders().installation, this);
    dialog.DoModal();
}

void CMainFrame::OnEstimateLockManagement()
{
    CEstimateLockDlg dialog(lockAndMergeEstimates(), nullptr);
    dialog.DoModal();
}

void CMainFrame::OnMergeEstimateData()
{
    CMergeEstDlg dialog(lockAndMergeEstimates(), nullptr);
    dialog.DoModal();
}

// The message map ties this to three commands: settings backup, inverted images and usage logging.
// The others stay available without an installation.
void CMainFrame::OnUpdateInstalledOnly(CCmdUI* cmdUI) { cmdUI->Enable(brutilApp()->installed()); }

}  // namespace kez
