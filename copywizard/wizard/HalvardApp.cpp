/*
 * Finds the installation folder, points the profile functions at it and runs the wizard as one
 * modal sheet. InitInstance() fixes the order: folder, profile, shared state, sheet, then
 * restoring the former profile. The pages reach the shared state through halvardApp(), so it has
 * to exist before the sheet does. Depending on the run options, the sheet may close itself from a
 * timer or at the first idle moment, painting the shown page first.
 */
#include "copywizard/wizard/HalvardApp.h"

#include "copywizard/ShowMessage.h"
#include "copywizard/wizard/HalvardResources.h"
#include "data/DataHost.h"
#include "platform/gui/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Shell.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr DWORD kMaxPathValue = 4096;
constexpr size_t kMaxErrorText = 255;
constexpr UINT_PTR kQuitTimer = 1;
constexpr UINT kMillisecondsPerSecond = 1000;

// AutoPlay asks the foreground window before it starts; registered once.
UINT queryCancelAutoPlay = 0;

}  // namespace

std::string readInstallPath(std::string* error)
{
    HKEY key = nullptr;
    // The key's path below the root key.
    std::string subKey = kInstallationKey;
    // Drops the part up to the first backslash: "ROOT\A\B" becomes "A\B". Without a backslash,
    // npos + 1 wraps to 0 and the text is kept whole.
    subKey = subKey.substr(subKey.find('\\') + 1);
    LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        std::string text = platform::systemErrorText(static_cast<DWORD>(status)).substr(0, kMaxErrorText);
        if (text.empty())
            text = "The installation folder could not be read from the registry.";
        showMessage(text, MB_OK | MB_ICONSTOP, kHelpRegistryError);
        if (error)
            *error = text;
        return {};
    }
    std::string value(kMaxPathValue, '\0');
    DWORD size = kMaxPathValue;
    DWORD type = 0;
    status = RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                              &size);
    RegCloseKey(key);
    // A missing value, another type or more than 4096 bytes ends here. Unlike a failed open, this
    // shows no message and only fills `error`.
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        if (error)
            *error = platform::systemErrorText(ERROR_FILE_NOT_FOUND);
        return {};
    }
    // The size counts the stored terminator: "C:\kez" comes back as 7 bytes and is trimmed to 6
    // characters.
    value.resize(std::min<size_t>(size, value.size()));
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    return value;
}

// ---- the sheet ----

BEGIN_MESSAGE_MAP(CHalvardDlg, CPropertySheet)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_WM_QUERYDRAGICON()
    ON_REGISTERED_MESSAGE(queryCancelAutoPlay, OnQueryCancelAutoPlay)
END_MESSAGE_MAP()

CHalvardDlg::CHalvardDlg() : CPropertySheet("Introduction")
{
    // The message map refers to this variable, so the id must be registered before the sheet's
    // window gets messages.
    if (queryCancelAutoPlay == 0)
        queryCancelAutoPlay = RegisterWindowMessageA("QueryCancelAutoPlay");
    icon_ = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
    // The order must match PageIndex, since showSummaryPage() passes kSummary (5) as the position
    // of the sixth page.
    AddPage(&introPage);
    AddPage(&availableDiscsPage);
    AddPage(&installedDiscsPage);
    AddPage(&availableDevicesPage);
    AddPage(&mappingPage);
    AddPage(&summaryPage);
    AddPage(&actionPage);
    SetWizardMode();
}

BOOL CHalvardDlg::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    SetIcon(icon_, TRUE);
    SetIcon(icon_, FALSE);
    // From here on messages belong to the sheet; InitInstance() clears the owner once the sheet
    // has closed.
    setMessageOwner(m_hWnd);
    const HalvardRunOptions& options = halvardApp().runOptions();
    if (options.quitAfterSeconds > 0)
        SetTimer(kQuitTimer, static_cast<UINT>(options.quitAfterSeconds) * kMillisecondsPerSecond);
    return result;
}

LRESULT CHalvardDlg::OnKickIdle(WPARAM, LPARAM)
{
    // Off-screen without a time to stay: the first page, shown and painted, is all there is.
    if (halvardApp().runOptions().closeWhenIdle && !photographed_) {
        photograph();
        EndDialog(IDCANCEL);
    }
    return FALSE;
}

void CHalvardDlg::photograph()
{
    if (photographed_)
        return;
    // Set before painting, so the call from OnDestroy() does nothing after a timer or idle close.
    photographed_ = true;
    // RDW_UPDATENOW paints the sheet and its children before the call returns, so finish() meets a
    // fully drawn page.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    platform::Display::finish(m_hWnd);
}

void CHalvardDlg::OnTimer(UINT_PTR id)
{
    if (id != kQuitTimer)
        return;
    KillTimer(kQuitTimer);
    photograph();
    EndDialog(IDCANCEL);
}

void CHalvardDlg::OnDestroy()
{
    // The page the user saw last, for --screenshot.
    photograph();
    CPropertySheet::OnDestroy();
}

void CHalvardDlg::showSummaryPage() { SetActivePage(kSummary); }

void CHalvardDlg::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    // Centres the icon, rounding up: a width of 37 with a 32-pixel icon gives (5 + 1) / 2 = 3.
    const int x = (area.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (area.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc.m_hDC, x, y, icon_);
}

HCURSOR CHalvardDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(icon_); }

// A nonzero answer cancels AutoPlay, so a disc inserted during the wizard doesn't start its own
// program.
LRESULT CHalvardDlg::OnQueryCancelAutoPlay(WPARAM, LPARAM) { return 1; }

// ---- the application ----

CHalvardApp::CHalvardApp() : CWinApp(kWizardName) { EnableHtmlHelp(); }

CHalvardApp::~CHalvardApp() = default;

// The cast is unchecked: it holds only while the running application object is a CHalvardApp.
CHalvardApp& halvardApp() { return *static_cast<CHalvardApp*>(AfxGetApp()); }

// Needs state_, so it may be called only after InitInstance() has created it.
bool CHalvardApp::networkMode() const
{
    std::vector<std::string> folders;
    state_->getNetworkDataFolders(folders);
    return !folders.empty();
}

BOOL CHalvardApp::InitInstance()
{
    installFolder_ = readInstallPath(&installError_);
    const std::string profile = platform::joinPath(installFolder_, "kez.ini");

    // Every profile read and write of the wizard goes to "kez.ini" of the installation.
    const std::string formerProfile = m_pszProfileName ? m_pszProfileName : "";
    // Kept as string copies, because the members themselves are replaced below.
    const std::string formerKey = m_pszRegistryKey ? m_pszRegistryKey : "";
    const std::string formerFile = profileFile();
    SetProfileName(profile.c_str());
    // With a registry key set, the framework would keep the profile in the registry instead of the
    // file.
    m_pszRegistryKey = nullptr;
    setProfileFile(profile);
    // After a failed registry read the wizard still runs, but the working folder stays as it was.
    if (!installFolder_.empty())
        SetCurrentDirectoryA(installFolder_.c_str());

    state_ = std::make_unique<WizardState>();
    state_->setInstallFolder(installFolder_);
    {
        // The block destroys the sheet and its pages before the profile is restored; state_ and
        // result_ outlive it for the caller.
        CHalvardDlg sheet;
        sheet_ = &sheet;
        m_pMainWnd = &sheet;
        result_ = sheet.DoModal();
        m_pMainWnd = nullptr;
        sheet_ = nullptr;
        setMessageOwner(nullptr);
    }

    SetProfileName(formerProfile.empty() ? nullptr : formerProfile.c_str());
    if (!formerKey.empty())
        SetRegistryKey(formerKey.c_str());
    // An empty name means no profile file was set before, so the setting is cleared.
    if (formerFile.empty())
        clearProfileFile();
    else
        setProfileFile(formerFile);
    return FALSE;
}

}  // namespace kez
