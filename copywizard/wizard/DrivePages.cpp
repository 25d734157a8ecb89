/*
 * Turns the user's choice of drives into a copy plan and then into a text summary. The pages hold
 * no results of their own: each reads and changes the lists and the plan that halvardApp() owns,
 * and refills its list box from them whenever it becomes active. The drives page stores its check
 * marks only on Next, the mapping page builds the plan and lets ChangeMapping edit it in place,
 * and the summary puts the outcome into words. Several list boxes use the line number as an index
 * into the devices, so their lines must stay in the order they were added.
 */
#include "copywizard/wizard/DrivePages.h"

#include <cstdio>

#include "copywizard/ShowMessage.h"
#include "copywizard/wizard/HalvardApp.h"
#include "copywizard/wizard/HalvardResources.h"
#include "copywizard/wizard/NetworkDataDialog.h"
#include "copywizard/wizard/PathDialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"

namespace kez {

namespace {

// Decimal gigabytes, not 2^30 bytes: 1,500,000,000 free bytes are listed as 1.500 GB.
constexpr double kBytesPerGigabyte = 1e9;
constexpr COLORREF kGreyText = RGB(128, 128, 128);
constexpr int kTextMargin = 2;
constexpr size_t kMaxLine = 1024;

std::string lineText(const CListBox& list, int line)
{
    CString text;
    list.GetText(line, text);
    return std::string(text);
}

}  // namespace

std::string planLine(const CopyPlan::Entry& entry)
{
    if (entry.noRoom)
        return entry.disc.name +
               " can not be copied because there is not enough free disc space";
    // Root and folder are joined without a separator, so the root has to bring its own: "D:\" and
    // "Discs" give "D:\Discs".
    return entry.disc.name + " will be copied to " + entry.root + entry.folder;
}

// ---- step 3 ----

BEGIN_MESSAGE_MAP(AvailableDevicesPage, CPropertyPage)
    ON_BN_CLICKED(IDC_INCLUDE_NETWORK, onIncludeNetworkDrives)
    ON_CLBN_CHKCHANGE(IDC_DRIVE_LIST, onDriveListChange)
END_MESSAGE_MAP()

AvailableDevicesPage::AvailableDevicesPage() : CPropertyPage(IDD_AVAILABLE_DEVICES) {}

void AvailableDevicesPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DRIVE_LIST, driveList);
    DDX_Control(dx, IDC_INCLUDE_NETWORK, includeNetwork);
}

BOOL AvailableDevicesPage::OnSetActive()
{
    CWaitCursor wait;
    // Each visit starts without network drives. The box has to be cleared before
    // onIncludeNetworkDrives(), which reads it to decide what to search for.
    includeNetwork.SetCheck(BST_UNCHECKED);
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    onIncludeNetworkDrives();
    updateNextButton();
    return CPropertyPage::OnSetActive();
}

void AvailableDevicesPage::onIncludeNetworkDrives()
{
    AvailableDevices& devices = halvardApp().getAvailableDevices();
    devices.findDevices(includeNetwork.GetCheck() == BST_CHECKED);
    driveList.ResetContent();
    // Line i stands for device i; OnWizardNext() relies on this when it copies the check marks
    // back.
    for (int i = 0; i < devices.count(); ++i) {
        const auto& device = devices.device(i);
        char line[kMaxLine];
        // Text beyond the buffer is cut off, and the line stays terminated.
        std::snprintf(line, sizeof line, "%s%s  (%6.3f GB Free Space)", device.root.c_str(),
                      device.folder.c_str(),
                      static_cast<double>(device.freeSpace) / kBytesPerGigabyte);
        driveList.SetCheck(driveList.AddString(line), 1);
    }
}

void AvailableDevicesPage::onDriveListChange() { updateNextButton(); }

// Next is withheld only when there is something to copy and nowhere to put it. With no disc
// selected, the user may go on without a drive, since the wizard can still remove installed
// copies.
void AvailableDevicesPage::updateNextButton()
{
    bool anyChecked = false;
    for (int i = 0; i < driveList.GetCount(); ++i)
        anyChecked = anyChecked || driveList.GetCheck(i) == 1;
    AvailableDiscs& discs = halvardApp().getAvailableDiscs();
    bool anySelected = false;
    for (int i = 0; i < discs.count(); ++i)
        anySelected = anySelected || discs.disc(i).selected;
    GetSheet()->SetWizardButtons(!anyChecked && anySelected ? PSWIZB_BACK
                                                            : PSWIZB_BACK | PSWIZB_NEXT);
}

LRESULT AvailableDevicesPage::OnWizardNext()
{
    AvailableDevices& devices = halvardApp().getAvailableDevices();
    // Check marks reach the shared devices only here, so leaving the page with Back does not store
    // them. The double bound keeps both indexes valid if the counts differ.
    for (int i = 0; i < devices.count() && i < driveList.GetCount(); ++i)
        devices.device(i).selected = driveList.GetCheck(i) == 1;
    return CPropertyPage::OnWizardNext();
}

// ---- step 4 ----

BEGIN_MESSAGE_MAP(MappingPage, CPropertyPage)
    ON_LBN_SELCHANGE(IDC_MAPPING_LIST, onSelectionChange)
    ON_BN_CLICKED(IDC_CHANGE_DRIVE, onChangeDrive)
END_MESSAGE_MAP()

MappingPage::MappingPage() : CPropertyPage(IDD_MAPPING) {}

void MappingPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAPPING_LIST, mappingList);
}

BOOL MappingPage::OnSetActive()
{
    CopyPlan& plan = halvardApp().getCopyPlan();
    plan.build();
    fillList(plan);
    return CPropertyPage::OnSetActive();
}

void MappingPage::fillList(CopyPlan& plan)
{
    mappingList.ResetContent();
    // One slot per available disc, holding the index of its plan entry or -1. With three discs and
    // entries whose listIndex is 2 and 0, the slots become 1, -1, 0, so entry 1 is listed before
    // entry 0. A negative listIndex turns into a huge size_t and fails the range check below.
    std::vector<int> slots(static_cast<size_t>(halvardApp().getAvailableDiscs().count()), -1);
    for (int e = 0; e < plan.entryCount(); ++e) {
        auto listIndex = static_cast<size_t>(plan.entry(e).disc.listIndex);
        if (listIndex < slots.size())
            slots[listIndex] = e;
    }
    for (int e : slots) {
        if (e < 0)
            continue;
        int at = mappingList.AddString(planLine(plan.entry(e)).c_str());
        // Discs without an entry leave no line, and the order differs from the plan's, so the line
        // number can't serve as entry index. onChangeDrive() takes the index from here.
        mappingList.SetItemData(at, static_cast<DWORD_PTR>(e));
    }
    // Refilling drops the selection, so the button that needs one is disabled with it.
    mappingList.SetCurSel(-1);
    GetDlgItem(IDC_CHANGE_DRIVE)->EnableWindow(FALSE);
}

void MappingPage::onSelectionChange()
{
    GetDlgItem(IDC_CHANGE_DRIVE)->EnableWindow(mappingList.GetCurSel() >= 0);
}

void MappingPage::onChangeDrive()
{
    int line = mappingList.GetCurSel();
    if (line < 0)
        return;
    CopyPlan& plan = halvardApp().getCopyPlan();
    ChangeMapping dialog(static_cast<int>(mappingList.GetItemData(line)), plan, GetSheet());
    dialog.DoModal();
    // The dialog edits the plan through a reference, so the lines are rebuilt from it; after a
    // cancel this only clears the selection.
    fillList(plan);
}

// ---- the list with disabled lines ----

void CExtendedListBox::PreSubclassWindow()
{
    // DrawItem() reads each line's text back from the list, which an owner-drawn list can only
    // give if it stores strings.
    ModifyStyle(0, LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT);
    CListBox::PreSubclassWindow();
}

bool CExtendedListBox::isItemEnabled(int line) const
{
    if (line < 0 || line >= GetCount())
        return true;
    return (GetItemData(line) & 1) != 0;
}

void CExtendedListBox::MeasureItem(MEASUREITEMSTRUCT*) {}

void CExtendedListBox::DrawItem(DRAWITEMSTRUCT* item)
{
    // An empty list reports item -1, which skips the text but can still get a focus rectangle.
    const int line = static_cast<int>(item->itemID);
    if (line >= 0 && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        const bool enabled = IsWindowEnabled() && isItemEnabled(line);
        COLORREF text = enabled ? GetSysColor(COLOR_WINDOWTEXT) : kGreyText;
        COLORREF background = GetSysColor(COLOR_WINDOW);
        // A disabled line stays grey on the normal background even while selected, so it never
        // looks chosen.
        if (enabled && (item->itemState & ODS_SELECTED)) {
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            background = GetSysColor(COLOR_HIGHLIGHT);
        }
        COLORREF oldText = SetTextColor(item->hDC, text);
        COLORREF oldBackground = SetBkColor(item->hDC, background);
        const std::string label = lineText(*this, line);
        // ETO_OPAQUE fills the whole line rectangle with the background colour, which also wipes
        // the highlight of a former selection.
        ExtTextOutA(item->hDC, item->rcItem.left + kTextMargin, item->rcItem.top + kTextMargin,
                    ETO_OPAQUE, &item->rcItem, label.c_str(), static_cast<UINT>(label.size()),
                    nullptr);
        SetTextColor(item->hDC, oldText);
        SetBkColor(item->hDC, oldBackground);
    }
    // DrawFocusRect() inverts pixels, so a second call on the same rectangle removes the mark when
    // the focus leaves.
    if (item->itemAction & ODA_FOCUS)
        DrawFocusRect(item->hDC, &item->rcItem);
}

// ---- the mapping dialog ----

BEGIN_MESSAGE_MAP(ChangeMapping, CDialog)
    ON_LBN_SELCHANGE(IDC_MAPPING_DRIVES, onDriveSelect)
END_MESSAGE_MAP()

ChangeMapping::ChangeMapping(int entry, CopyPlan& plan, CWnd* parent)
    : CDialog(IDD_CHANGE_MAPPING, parent), entry_(entry), plan_(plan)
{
}

void ChangeMapping::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_DISC_NAME, discName_);
    DDX_Control(dx, IDC_MAPPING_DRIVES, driveList);
}

BOOL ChangeMapping::OnInitDialog()
{
    // The base call comes first because its data exchange attaches driveList, which is filled
    // below.
    BOOL result = CDialog::OnInitDialog();
    const CopyPlan::Entry entry = plan_.entry(entry_);
    SetDlgItemText(IDC_DISC_NAME, entry.disc.name.c_str());
    SetDlgItemText(IDC_PATH_ON_DRIVE, entry.folder.c_str());
    for (int d = 0; d < plan_.deviceCount(); ++d) {
        const std::string& root = plan_.device(d).root;
        int at = driveList.AddString(root.c_str());
        // The drive that already holds the disc is enabled and preselected without a space check.
        if (!entry.root.empty() && root == entry.root) {
            driveList.SetItemData(at, 1);
            driveList.SetCurSel(at);
        } else {
            // Bit 0 enables the line. For a disc of 600 MB, a drive with 600 MB remaining gets 1
            // and one with 500 MB gets 0 and is drawn grey.
            driveList.SetItemData(at, plan_.remainingFree(d) >= entry.disc.size ? 1 : 0);
        }
    }
    return result;
}

void ChangeMapping::onDriveSelect()
{
    int line = driveList.GetCurSel();
    if (line < 0)
        return;
    const bool selectable = driveList.GetItemData(line) != 0;
    // A disabled line can still be clicked, so the selection is taken back and OK stays off until
    // an enabled drive is picked. SetCurSel() sends no selection message, so this handler isn't
    // entered again.
    if (!selectable)
        driveList.SetCurSel(-1);
    GetDlgItem(IDOK)->EnableWindow(selectable);
}

void ChangeMapping::OnOK()
{
    int line = driveList.GetCurSel();
    // Without a selected drive the dialog closes and leaves the plan as it was, and a typed folder
    // is dropped.
    if (line >= 0) {
        CString folder;
        GetDlgItemText(IDC_PATH_ON_DRIVE, folder);
        // The folder becomes part of every copy's path on the drive: each name must be plain.
        // None at all puts the copies at the drive's root.
        if (!folder.IsEmpty() && !isValidFolderPath(std::string(folder))) {
            showMessage("The folder:\n\n" + std::string(folder) + "\n\nis invalid. Please reenter.",
                        MB_OK | MB_ICONEXCLAMATION, 0);
            // Leaving before moveEntry() keeps the dialog open and the plan unchanged.
            return;
        }
        // The list line is the device index, because OnInitDialog() added one line per device in
        // order.
        plan_.moveEntry(entry_, line);
        plan_.device(line).folder = std::string(folder);
    }
    CDialog::OnOK();
}

// ---- step 5 ----

SummaryPage::SummaryPage() : CPropertyPage(IDD_SUMMARY) {}

void SummaryPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SUMMARY_LIST, summaryList);
}

// Network folders and local copies exclude each other: with any network folder set, removals and
// plan entries are left out. Two folders give two "Use" lines and the configuration line. Plan
// entries appear in plan order here, not in the disc order of the mapping page.
std::vector<std::string> SummaryPage::summaryLines()
{
    CHalvardApp& app = halvardApp();
    std::vector<std::string> lines;
    std::vector<std::string> networkFolders;
    app.getNetworkDataFolders(networkFolders);
    if (networkFolders.empty()) {
        InstalledDiscs& installed = app.getInstalledDiscs();
        for (int i = 0; i < installed.count(); ++i) {
            const auto& copy = installed.disc(i);
            if (copy.shown && copy.remove)
                lines.push_back("Remove the " + copy.description + " data from " + copy.folder);
        }
        CopyPlan& plan = app.getCopyPlan();
        for (int e = 0; e < plan.entryCount(); ++e)
            lines.push_back(planLine(plan.entry(e)));
    }
    for (const auto& folder : networkFolders)
        lines.push_back("Use " + folder + " as a data source");
    // With nothing to do the list stays empty, without a configuration line either.
    if (!lines.empty())
        lines.emplace_back("Update Brimolt Configuration file with new disc information");
    return lines;
}

BOOL SummaryPage::OnSetActive()
{
    CWaitCursor wait;
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    summaryList.ResetContent();
    for (const auto& line : summaryLines())
        summaryList.AddString(line.c_str());
    return CPropertyPage::OnSetActive();
}

LRESULT SummaryPage::OnWizardBack()
{
    // In network mode Back reopens the folder dialog instead of turning to the mapping page.
    if (!halvardApp().networkMode())
        return CPropertyPage::OnWizardBack();
    NetworkDataDialog dialog(GetSheet());
    dialog.DoModal();
    // The folders may have changed in the dialog, and as the page is not left, nothing else would
    // refill the list. Returning -1 then keeps the sheet on this page.
    OnSetActive();
    return -1;
}

LRESULT SummaryPage::OnWizardNext()
{
    // Either program may have started since the intro page; step 6 rewrites their settings.
    if (!IntroPage::neitherProgramRuns())
        return -1;
    return CPropertyPage::OnWizardNext();
}

}  // namespace kez
