/*
 * Takes two folder texts, typed or picked in the folder browser, and merges one into the other
 * when OK is pressed. Browsing changes just the text of a combo box; source_ and target_ receive
 * it in the data exchange that CDialog::OnOK performs, so mergeEstimates() has to come after that
 * call. A merge without failures shows no message.
 */
#include "utility/MergeEstDlg.h"

#include "platform/com/Apartment.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/FolderBrowser.h"
#include "platform/os/MessageBox.h"
#include "settings/ProfileFunctions.h"
#include "utility/BrutilResources.h"
#include "utility/EstimateMerge.h"
#include "utility/UtilityFolders.h"

namespace kez {

BEGIN_MESSAGE_MAP(CMergeEstDlg, CDialog)
    ON_BN_CLICKED(IDC_BROWSE_SOURCE, browseSourceFolder)
    ON_BN_CLICKED(IDC_BROWSE_TARGET, browseTargetFolder)
END_MESSAGE_MAP()

CMergeEstDlg::CMergeEstDlg(std::string currentFolder, CWnd* parent)
    : CDialog(IDD_MERGE_ESTIMATES, parent), current_(std::move(currentFolder))
{
}

// Each combo box is bound twice: as a control, for filling it and for browsing, and as a text, for
// the merge.
void CMergeEstDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MERGE_SOURCE, sourceBox_);
    DDX_Control(dx, IDC_MERGE_TARGET, targetBox_);
    DDX_Control(dx, IDC_SAVE_TO_TARGET, saveToTarget_);
    DDX_CBString(dx, IDC_MERGE_SOURCE, source_);
    DDX_CBString(dx, IDC_MERGE_TARGET, target_);
}

BOOL CMergeEstDlg::OnInitDialog()
{
    // The base class runs the data exchange that attaches the controls, so the boxes cannot be
    // filled before it. The current folder is preset as the source but merely offered in the
    // target's list, whose text is left for the user to choose.
    CDialog::OnInitDialog();
    sourceBox_.AddString(current_.c_str());
    sourceBox_.SetWindowText(current_.c_str());
    targetBox_.AddString(current_.c_str());
    saveToTarget_.SetCheck(BST_CHECKED);
    return TRUE;
}

void CMergeEstDlg::browse(CComboBox& box, const char* title)
{
    BROWSEINFOA info{};
    info.lpszTitle = title;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    // Null means the user cancelled; the box keeps its text.
    if (!chosen)
        return;
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(chosen, path))
        box.SetWindowText(path);
    // The caller owns the item list, so it is freed even when the chosen item has no file system
    // path.
    CoTaskMemFree(chosen);
}

void CMergeEstDlg::browseSourceFolder()
{
    browse(sourceBox_, "Select the directory containing the estimates you wish to merge:");
}

void CMergeEstDlg::browseTargetFolder()
{
    browse(targetBox_, "Select the directory you want the source estimates merged into:");
}

void CMergeEstDlg::mergeEstimates()
{
    std::string source(source_);
    std::string target(target_);
    // The namespace is needed: the member of the same name would hide the function.
    auto result = kez::mergeEstimates(source, target);
    if (result.sourceEmpty) {
        AfxMessageBox("The source directory does not contain any estimates. The merge could not "
                      "be performed.",
                      MB_OK);
        return;
    }
    if (result.failed.empty())
        return;
    // With 2 failed and 5 copied this reads "2 of 7 estimates could not be merged:". The names
    // follow one to a line, then the reason of the first failure alone.
    std::string text = std::to_string(result.failed.size()) + " of " +
                       std::to_string(result.failed.size() + result.copied.size()) +
                       " estimates could not be merged:";
    for (const auto& name : result.failed)
        text += "\n    " + name;
    text += "\n\n" + result.error;
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CMergeEstDlg::OnOK()
{
    // Fills source_ and target_ and ends the dialog; the window still exists while this handler
    // runs, so the check box can be read below.
    CDialog::OnOK();
    mergeEstimates();
    // The user asked for the target folder, merged into or not.
    if (saveToTarget_.GetCheck() == BST_CHECKED)
        writeProfileString("Directories", "Estimate", std::string(target_));
}

}  // namespace kez
