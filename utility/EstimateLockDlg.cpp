/*
 * Shows the estimate locks of a folder in a list with check boxes and, on OK, removes the checked
 * ones. OnInitDialog reads the locks once into rows_ and inserts the list items in the same order,
 * so a checked item's index picks its row; sorting the list alone would remove the wrong locks.
 * Select All and Clear All change only the check marks.
 */
#include "utility/EstimateLockDlg.h"

#include "platform/gui/CommCtrl.h"
#include "platform/os/MessageBox.h"
#include "utility/BrutilResources.h"

namespace kez {

namespace {

struct Column {
    const char* heading;
    int width;
};
// The order here fixes the subitem numbers OnInitDialog fills, 0 for the name up to 5 for the
// path. The path's column has no heading and zero width, which keeps it out of sight.
const Column kColumns[] = {{"Estimate Name", 120},   {"Vehicle ID", 65},
                           {"Estimate Number", 93},  {"Locking Machine", 120},
                           {"Date/Time Locked", 120}, {"", 0}};

std::string listOf(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += "\n    " + name;
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CEstimateLockDlg, CDialog)
    ON_BN_CLICKED(IDC_SELECT_ALL, OnSelectAll)
    ON_BN_CLICKED(IDC_CLEAR_ALL, OnClearAll)
END_MESSAGE_MAP()

CEstimateLockDlg::CEstimateLockDlg(std::string estimatesFolder, CWnd* parent)
    : CDialog(IDD_ESTIMATE_LOCKS, parent), folder_(std::move(estimatesFolder))
{
}

void CEstimateLockDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOCK_LIST, list_);
}

BOOL CEstimateLockDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches list_ to its control; list_ cannot be used
    // before it.
    CDialog::OnInitDialog();
    auto locks = listEstimateLocks(folder_);
    list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        list_.InsertColumn(i, kColumns[i].heading, 0 /* left-aligned */, kColumns[i].width);
    rows_ = std::move(locks.rows);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const auto& row = rows_[static_cast<size_t>(i)];
        list_.InsertItem(i, row.name.c_str());
        list_.SetItemText(i, 1, row.vid.c_str());
        list_.SetItemText(i, 2, std::to_string(row.number).c_str());
        list_.SetItemText(i, 3, row.machine.c_str());
        list_.SetItemText(i, 4, row.lockedText.c_str());
        list_.SetItemText(i, 5, row.path.c_str());
    }
    // An error does not close the dialog: the rows that were read stay listed and can be removed.
    if (!locks.error.empty())
        MessageBoxA(m_hWnd, ("The estimate index could not be read whole:\n" + locks.error).c_str(),
                    "Estimate Lock Management", MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

void CEstimateLockDlg::OnSelectAll()
{
    for (int i = 0; i < list_.GetItemCount(); ++i)
        list_.SetCheck(i, TRUE);
}

void CEstimateLockDlg::OnClearAll()
{
    for (int i = 0; i < list_.GetItemCount(); ++i)
        list_.SetCheck(i, FALSE);
}

void CEstimateLockDlg::removeCheckedLocks()
{
    std::vector<EstimateLockRow> checked;
    for (int i = 0; i < list_.GetItemCount() && i < static_cast<int>(rows_.size()); ++i)
        if (list_.GetCheck(i))
            checked.push_back(rows_[static_cast<size_t>(i)]);
    auto failed = removeEstimateLocks(checked);
    if (!failed.empty())
        MessageBoxA(m_hWnd, ("These locks could not be removed:" + listOf(failed)).c_str(),
                    "Estimate Lock Management", MB_OK | MB_ICONEXCLAMATION);
}

void CEstimateLockDlg::OnOK()
{
    // Runs while the dialog is still open, since it reads the check marks from the list. The
    // dialog then closes even if some removals failed.
    removeCheckedLocks();
    CDialog::OnOK();
}

}  // namespace kez
