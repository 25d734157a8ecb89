#include "copywizard/wizard/DiscPages.h"

#include <cstdio>
#include <vector>

#include "copywizard/ShowMessage.h"
#include "copywizard/wizard/HalvardApp.h"
#include "copywizard/wizard/HalvardResources.h"
#include "copywizard/wizard/NetworkDataDialog.h"

namespace kez {

namespace {

constexpr double kBytesPerGigabyte = 1e9;

}  // namespace

// ---- step 1 ----

BEGIN_MESSAGE_MAP(AvailableDiscsPage, CPropertyPage)
    ON_BN_CLICKED(IDC_USE_NETWORK_DATA, onUseNetworkDataDiscs)
    ON_BN_CLICKED(IDC_CHECK_ALL, onCheckAll)
    ON_BN_CLICKED(IDC_UNCHECK_ALL, onUncheckAll)
    ON_CLBN_CHKCHANGE(IDC_DISC_LIST, onDiscListChange)
END_MESSAGE_MAP()

AvailableDiscsPage::AvailableDiscsPage() : CPropertyPage(IDD_AVAILABLE_DISCS) {}

void AvailableDiscsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DISC_LIST, discList);
    DDX_Control(dx, IDC_SOURCE_DRIVE, sourceDrive);
}

BOOL AvailableDiscsPage::OnInitDialog()
{
    BOOL result = CPropertyPage::OnInitDialog();
    CHalvardApp& app = halvardApp();
    AvailableDiscs& discs = app.getAvailableDiscs();
    discs.loadDiscList();
    for (int i = 0; i < discs.count(); ++i)
        if (!shouldPreselect(discs.disc(i), app.getInstalledDiscs()))
            discs.disc(i).selected = false;
    return result;
}

bool AvailableDiscsPage::shouldPreselect(const AvailableDiscs::DiscInfo& disc,
                                         const InstalledDiscs& installed)
{
    if (!disc.selected || disc.kind == AvailableDiscs::kVarnholtDisc)
        return false;
    // A disc in a DVD drive listed among the data locations is no copy of it.
    for (int i = 0; i < installed.count(); ++i)
        if (installed.disc(i).cidFile == disc.idFile &&
            installed.driveKindOf(installed.disc(i).folder) != InstalledDiscs::kCdRomDrive)
            return false;
    return true;
}

BOOL AvailableDiscsPage::OnSetActive()
{
    CWaitCursor wait;
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    AvailableDiscs& discs = halvardApp().getAvailableDiscs();
    discs.loadDiscList();
    discList.ResetContent();
    varnholtLine_ = -1;
    for (int i = 0; i < discs.count(); ++i) {
        const auto& disc = discs.disc(i);
        char line[512];
        std::snprintf(line, sizeof line, "%s   (%6.3f GB)", disc.label.c_str(),
                      static_cast<double>(disc.size) / kBytesPerGigabyte);
        int at = discList.AddString(line);
        discList.SetCheck(at, disc.selected ? 1 : 0);
        if (disc.kind == AvailableDiscs::kVarnholtDisc)
            varnholtLine_ = at;
    }
    sourceDrive.ResetContent();
    std::vector<std::string> drives;
    AvailableDiscs::listDvdDrives(drives);
    for (const auto& drive : drives)
        sourceDrive.AddString(drive.c_str());
    sourceDrive.SetCurSel(0);
    int current = sourceDrive.FindStringExact(-1, discs.getSourceDrive().c_str());
    if (!discs.getSourceDrive().empty() && current >= 0)
        sourceDrive.SetCurSel(current);
    return CPropertyPage::OnSetActive();
}

void AvailableDiscsPage::onDiscListChange()
{
    if (varnholtLine_ < 0)
        return;
    bool checked = discList.GetCheck(varnholtLine_) == 1;
    if (checked && !varnholtConfirmed_) {
        int answer = showMessage(
            "If you copy all of the other data discs, it is not neccessary to copy the Varnholt "
            "disc. It is not recommended to copy the Varnholt disc if you will be using any other "
            "data disc.  Do you still want to copy the Varnholt disc?",
            MB_YESNO, kHelpVarnholtQuestion);
        if (answer == IDNO)
            discList.SetCheck(varnholtLine_, 0);
        else
            varnholtConfirmed_ = true;
    } else if (!checked && varnholtConfirmed_) {
        varnholtConfirmed_ = false;
    }
}

void AvailableDiscsPage::onCheckAll()
{
    for (int i = 0; i < discList.GetCount(); ++i)
        discList.SetCheck(i, 1);
}

void AvailableDiscsPage::onUncheckAll()
{
    for (int i = 0; i < discList.GetCount(); ++i)
        discList.SetCheck(i, 0);
}

void AvailableDiscsPage::onUseNetworkDataDiscs()
{
    showMessage("NOTE:  To make sure this process will function correctly on this computer, please "
                "make sure your Network Administrator or Technician have performed the following "
                "steps:\n"
                "\n"
                "On the network server computer containing the Brimolt Data discs:\n"
                "\t-- The '\\BRIMOLTData' folder has been shared for each drive which contains "
                "data discs.\n"
                "\n"
                "On this computer:\n"
                "\t-- All of the '\\BRIMOLTData' folders on the server have been mapped as DOS "
                "Drives\n"
                "If you need assistance, click Help to see Windows Instructions on how to 'Assign "
                "a drive letter to a network computer or folder'\n",
                MB_OK | MB_ICONINFORMATION, kHelpNetworkInstructions);
    NetworkDataDialog dialog(GetSheet());
    if (dialog.DoModal() == IDOK)
        halvardApp().sheet()->showSummaryPage();
}

LRESULT AvailableDiscsPage::OnWizardNext()
{
    CHalvardApp& app = halvardApp();
    if (!app.networkMode()) {
        AvailableDiscs& discs = app.getAvailableDiscs();
        for (int i = 0; i < discs.count() && i < discList.GetCount(); ++i)
            discs.disc(i).selected = discList.GetCheck(i) == 1;
        CString drive;
        sourceDrive.GetWindowText(drive);
        discs.setSourceDrive(std::string(drive));
    }
    return CPropertyPage::OnWizardNext();
}

// ---- step 2 ----

BEGIN_MESSAGE_MAP(InstalledDiscsPage, CPropertyPage)
    ON_BN_CLICKED(IDC_INCLUDE_NETWORK, onIncludeNetworkDrives)
END_MESSAGE_MAP()

InstalledDiscsPage::InstalledDiscsPage() : CPropertyPage(IDD_INSTALLED_DISCS) {}

void InstalledDiscsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_INSTALLED_LIST, installedList);
    DDX_Control(dx, IDC_INCLUDE_NETWORK, includeNetwork);
}

BOOL InstalledDiscsPage::OnSetActive()
{
    CWaitCursor wait;
    includeNetwork.SetCheck(BST_UNCHECKED);
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    fillList(false);
    return CPropertyPage::OnSetActive();
}

void InstalledDiscsPage::onIncludeNetworkDrives()
{
    if (includeNetwork.GetCheck() == BST_CHECKED) {
        int answer = showMessage("Please make sure that all network data servers are on and "
                                 "working.  This utility can not remove outdated data from a "
                                 "server which is not working!",
                                 MB_OKCANCEL, kHelpDataServerWarning);
        if (answer == IDCANCEL) {
            includeNetwork.SetCheck(BST_UNCHECKED);
            return;
        }
        fillList(true);
    } else {
        fillList(false);
    }
}

void InstalledDiscsPage::fillList(bool includeNetworkDrives)
{
    CHalvardApp& app = halvardApp();
    InstalledDiscs& installed = app.getInstalledDiscs();
    installed.findInstalled(includeNetworkDrives);
    installedList.ResetContent();
    for (int i = 0; i < installed.count(); ++i) {
        auto& copy = installed.disc(i);
        if (!copy.shown)
            continue;
        std::string line = copy.description + " (" + copy.folder + ")";
        int at = installedList.AddString(line.c_str());
        installedList.SetItemData(at, static_cast<DWORD_PTR>(i));
        // A folder that is no data copy of its own is never offered for removal.
        if (!isRemovableCopy(copy.folder, app.state().installFolder())) {
            copy.remove = false;
            installedList.Enable(at, FALSE);
            continue;
        }
        if (isReplacedBySelectedDisc(copy, app.getAvailableDiscs()))
            installedList.SetCheck(at, 1);
    }
}

bool InstalledDiscsPage::isReplacedBySelectedDisc(const InstalledDiscs::InstalledDisc& copy,
                                                  const AvailableDiscs& discs)
{
    if (!copy.remove || copy.folder.empty())
        return false;
    std::string folder = copy.folder;
    if (folder.back() == '\\')
        folder.pop_back();
    std::string last = folder.substr(folder.rfind('\\') == std::string::npos
                                         ? 0
                                         : folder.rfind('\\') + 1);
    for (int i = 0; i < discs.count(); ++i)
        if (discs.disc(i).selected && discs.disc(i).name.find(last) != std::string::npos)
            return true;
    return false;
}

LRESULT InstalledDiscsPage::OnWizardNext()
{
    if (installedList.GetCount() == 0)
        return CPropertyPage::OnWizardNext();
    InstalledDiscs& installed = halvardApp().getInstalledDiscs();
    bool onNetwork = false;
    for (int line = 0; line < installedList.GetCount(); ++line) {
        auto& copy = installed.disc(static_cast<int>(installedList.GetItemData(line)));
        if (installedList.GetCheck(line) == 1 && installedList.IsEnabled(line)) {
            copy.remove = true;
            copy.entryCount = 0;
            copy.size = measureFolder(copy.folder, copy.entryCount);
            onNetwork = onNetwork || copy.onNetwork;
        } else {
            copy.remove = false;
        }
    }
    if (onNetwork &&
        showMessage("Warning:  You are going to remove data from the network hard drive.  Do you "
                    "want to do this?",
                    MB_YESNO, kHelpNetworkRemoval) == IDNO)
        return -1;
    return CPropertyPage::OnWizardNext();
}

}  // namespace kez
