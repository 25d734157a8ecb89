/*
 * Edits the logging settings and starts the clearing and the backup of the log files. Settings
 * travel from the profile through the members to the controls on opening, and back on OK once
 * their ranges have been checked. For a backup the dialog passes itself to backupLogsToFloppy,
 * which asks, reports and shows progress through its methods. The window opens cut off above its
 * progress part, grows to the full size kept in fullRect_ when a backup starts, and shrinks again
 * when it ends.
 */
#include "utility/UsageLogDlg.h"

#include <cstdio>

#include "platform/framework/WinApp.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "utility/BrutilResources.h"

namespace kez {

namespace {

constexpr const char* kCaption = "Logging Configuration";
constexpr const char* kSection = "Logging";

// The pattern must take exactly two ints; a text beyond 159 characters is cut.
std::string formatted(const char* pattern, int a, int b)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUsageLogDlg, CDialog)
    ON_BN_CLICKED(IDC_LOG_BACKUP, OnBackup)
    ON_BN_CLICKED(IDC_LOG_CLEAR, OnClear)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CUsageLogDlg::CUsageLogDlg(std::string installation, CWnd* parent)
    : CDialog(IDD_USAGE_LOG, parent), installation_(std::move(installation))
{
}

void CUsageLogDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOG_PROGRESS, progress_);
    DDX_Control(dx, IDC_DAYS_SPIN, daysSpin_);
    DDX_Control(dx, IDC_DISK_SPACE_SPIN, spaceSpin_);
    DDX_Check(dx, IDC_LOGGING_ACTIVE, active_);
    DDX_Text(dx, IDC_MAX_DAYS, maxDays_);
    DDX_Text(dx, IDC_LOG_FOLDER, logFolder_);
    DDX_Text(dx, IDC_MAX_DISK_SPACE, maxSpace_);
    DDX_Text(dx, IDC_COPY_FROM, from_);
    DDX_Text(dx, IDC_COPY_TO, to_);
}

BOOL CUsageLogDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The full size must be measured before the window is shortened, since starting() needs it
    // later.
    GetWindowRect(&fullRect_);
    RECT marker{};
    if (CWnd* hidden = GetDlgItem(IDC_LOG_FULL_SIZE))
        hidden->GetWindowRect(&marker);
    // The hidden marker's top becomes the lower edge: with the window's top at 100 and the marker
    // at 340, the height is 240.
    MoveWindow(fullRect_.left, fullRect_.top, fullRect_.right - fullRect_.left,
               marker.top - fullRect_.top, FALSE);
    // Ranges go before positions, because an up-down control limits a position to its range.
    spaceSpin_.SetRange32(kMinDiskSpace, kMaxDiskSpace);
    daysSpin_.SetRange32(kMinDays, kMaxDays);
    loadSettings();
    // Needs the folder that loadSettings() has just worked out.
    moveStrayLogs(installation_, std::string(logFolder_));
    spaceSpin_.SetPos32(maxSpace_);
    daysSpin_.SetPos32(maxDays_);
    CenterWindow();
    UpdateData(FALSE);
    return TRUE;
}

void CUsageLogDlg::loadSettings()
{
    logFolder_ = usageLogFolder(installation_).c_str();
    // The entry goes each time the dialog opens, even if the user then cancels, and saveSettings()
    // writes none.
    deleteProfileEntry(kSection, "Directory");
    // Without entries logging is off, with 300 for the disk space and 100 for the days.
    active_ = getProfileInt(kSection, "AllowLogging", 0);
    maxSpace_ = getProfileInt(kSection, "MaxDiskSpace", 300);
    maxDays_ = getProfileInt(kSection, "MaxDaysTracked", 100);
}

bool CUsageLogDlg::saveSettings()
{
    // The three values go in one call, so there is a single success or failure to report.
    return writeProfileChanges({{kSection, "AllowLogging", std::to_string(active_)},
                                {kSection, "MaxDiskSpace", std::to_string(maxSpace_)},
                                {kSection, "MaxDaysTracked", std::to_string(maxDays_)}}) != 0;
}

int CUsageLogDlg::show(const std::string& text, UINT type)
{
    return MessageBoxA(m_hWnd, text.c_str(), kCaption, type);
}

void CUsageLogDlg::OnOK()
{
    // Fails when a field does not hold a number; the dialog then stays open.
    if (!UpdateData(TRUE))
        return;
    if (maxSpace_ < kMinDiskSpace || maxSpace_ > kMaxDiskSpace) {
        show(formatted("The value of Maximum Disk Space must be between %d and %d", kMinDiskSpace,
                       kMaxDiskSpace),
             MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (maxDays_ < kMinDays || maxDays_ > kMaxDays) {
        show(formatted("The value of Maximum Days To Track must be between %d and %d", kMinDays,
                       kMaxDays),
             MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::string folder(logFolder_);
    // The folder matters only while logging is on. Answering No saves the settings with the folder
    // still missing; answering Yes when it cannot be made keeps the dialog open, with nothing
    // saved.
    if (active_ == 1 && !platform::folderExists(folder)) {
        std::string question = "The directory '" + folder + "' does not exist.\nDo you want to create it?";
        if (show(question, MB_YESNO | MB_ICONINFORMATION) == IDYES && !createFolderPath(folder))
            return;
    }
    // Saved before the dialog ends, so that after a failure the user's entries are still there to
    // try again.
    if (!saveSettings()) {
        show("The settings could not be written.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

bool CUsageLogDlg::createFolderPath(const std::string& path)
{
    // Names the namespace's function, not this method; its messages are shown with the dialog as
    // their owner.
    return kez::createFolderPath(path, [this](const std::string& text) {
        show(text, MB_OK | MB_ICONINFORMATION);
    });
}

void CUsageLogDlg::OnClear()
{
    // Brings the folder text of the field into logFolder_, so the clearing works on what the
    // dialog shows.
    UpdateData(TRUE);
    CWaitCursor wait;
    int deleted = clearUsageLogs(std::string(logFolder_), platform::Clock::now());
    wait.Restore();
    char text[80];
    std::snprintf(text, sizeof text, "%d file(s) has been deleted", deleted);
    show(text, MB_OK | MB_ICONINFORMATION);
}

void CUsageLogDlg::OnBackup()
{
    // Measured now and not on opening, because the user may have moved the window since;
    // starting() will enlarge it.
    GetWindowRect(&compactRect_);
    FloppyBackupResult result = backupLogsToFloppy(installation_, std::string(logFolder_), *this);
    MoveWindow(&compactRect_);
    from_ = to_ = "";
    UpdateData(FALSE);
    // An empty text means the result calls for no closing message.
    if (std::string end = floppyBackupEnd(result); !end.empty())
        tell(end, true);
}

bool CUsageLogDlg::retryWithoutFloppy()
{
    // Does not go through show(), since this box has a caption of its own.
    return MessageBoxA(m_hWnd, "No floppy in Drive A:", "Error", MB_RETRYCANCEL) == IDRETRY;
}

void CUsageLogDlg::tell(const std::string& text, bool icon)
{
    show(text, MB_OK | (icon ? MB_ICONINFORMATION : 0));
}

bool CUsageLogDlg::askForNewDisc(const std::string& prompt)
{
    return show(prompt, MB_OKCANCEL) == IDOK;
}

// The percentage is on the 0 to 100 scale set in starting(). The backup runs inside the button's
// handler, so the window is redrawn at once instead of waiting for the message loop.
void CUsageLogDlg::progress(const std::string& from, const std::string& to, int percent)
{
    from_ = from.c_str();
    to_ = to.c_str();
    progress_.SetPos(percent);
    UpdateData(FALSE);
    RedrawWindow();
}

void CUsageLogDlg::starting()
{
    progress_.SetRange32(0, 100);
    progress_.SetPos(0);
    RECT now{};
    GetWindowRect(&now);
    // Takes the size from fullRect_ but the corner from the present position, so a moved window
    // grows where it stands.
    MoveWindow(now.left, now.top, fullRect_.right - fullRect_.left,
               fullRect_.bottom - fullRect_.top);
}

void CUsageLogDlg::OnDestroy()
{
    // Tells Windows Help that this program no longer needs it, while the dialog is still being
    // taken down.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0, HELP_QUIT);
    CDialog::OnDestroy();
}

}  // namespace kez
