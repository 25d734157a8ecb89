/*
 * Runs two modal dialogs that load stored options into members, exchange them with the controls
 * through DoDataExchange and write them back on OK. Cancelling leaves the stored values as they
 * were, since nothing is written before OnOK. In the set-up dialog, mainEdition decides whether
 * the fleet choice gets its caption and is shown.
 */
#include "shell/online/OnlineSetupDlg.h"

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "settings/ProfileFunctions.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

// The main edition offers the fleet provider as well.
bool mainEdition()
{
    // Without a session the program counts as the main edition.
    ProgramSession* session = programSession();
    return !session || session->edition() == 0;
}

}  // namespace

BOOL OnlineSetupDlg::OnInitDialog()
{
    settings_ = std::make_unique<OnlineSettings>();
    settings_->load();
    // The members must be filled before CDialog::OnInitDialog, which copies them to the controls
    // and attaches fleetButton_; the button can be shown only after that.
    choice = settings_->provider();
    firstCaption = fw::loadResourceString(IDS_ONLINE_FIRST_CAPTION);
    secondCaption = fw::loadResourceString(IDS_ONLINE_SECOND_CAPTION);
    if (mainEdition())
        fleetCaption = fw::loadResourceString(IDS_ONLINE_FLEET_CAPTION);
    CDialog::OnInitDialog();
    if (mainEdition())
        fleetButton_.ShowWindow(SW_SHOW);
    std::string title = fw::loadResourceString(IDS_ONLINE_SETUP_TITLE);
    // An ampersand marks a shortcut letter in a menu but would appear as itself in a title bar.
    title.erase(std::remove(title.begin(), title.end(), '&'), title.end());
    SetWindowText(title.c_str());
    return TRUE;
}

void OnlineSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // choice is the zero-based place of the ticked button in the radio group that starts at this
    // control.
    DDX_Radio(dx, IDC_ONLINE_FIRST, choice);
    DDX_Text(dx, IDC_ONLINE_FIRST, firstCaption);
    DDX_Text(dx, IDC_ONLINE_SECOND, secondCaption);
    if (mainEdition())
        DDX_Text(dx, IDC_ONLINE_FLEET, fleetCaption);
    DDX_Control(dx, IDC_ONLINE_FLEET, fleetButton_);
}

void OnlineSetupDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    storeSettings();
    EndDialog(IDOK);
}

void OnlineSetupDlg::storeSettings()
{
    if (!settings_)
        return;
    settings_->setProvider(choice);
    settings_->store();
}

BEGIN_MESSAGE_MAP(IspDlg, CDialog)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL IspDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Only the one bit counts: 4 and 6 tick the box, 3 does not. The base call has already
    // exchanged the earlier value of ticked, hence the second UpdateData.
    ticked = (getProfileInt("Options", "ISPprovider", 0) & kOptionBit) != 0 ? 1 : 0;
    UpdateData(FALSE);
    return TRUE;
}

void IspDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ISP_OPTION, ticked);
}

void IspDlg::OnOK()
{
    UpdateData(TRUE);
    writeProfileInt("Options", "ISPprovider", ticked ? kOptionBit : 0);
    EndDialog(IDOK);
}

void IspDlg::OnHelp()
{
    if (ProgramSession* session = programSession())
        session->HtmlHelp(IDH_ISP_DIALOG);
}

}  // namespace kez
