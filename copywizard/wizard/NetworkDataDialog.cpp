/*
 * Edits a working copy of the network data folders. Opening the dialog copies the application's
 * folders into folders_; Remove, Move and Browse change that copy and rebuild the list box from
 * it. Only OK hands the copy back, so closing the dialog any other way leaves the application's
 * folders as they were. Each list line carries its index in folders_, which is why a change to the
 * vector must be followed by fillList before the lines are used again.
 */
#include "copywizard/wizard/NetworkDataDialog.h"

#include <algorithm>

#include "copywizard/FileCopier.h"
#include "platform/os/FolderEntries.h"
#include "copywizard/ShowMessage.h"
#include "copywizard/wizard/HalvardApp.h"
#include "copywizard/wizard/HalvardResources.h"
#include "copywizard/wizard/PathDialog.h"

namespace kez {

BEGIN_MESSAGE_MAP(NetworkDataDialog, CDialog)
    ON_LBN_SELCHANGE(IDC_NETWORK_LIST, onSelectionChange)
    ON_BN_CLICKED(IDC_REMOVE_FOLDER, onRemove)
    ON_BN_CLICKED(IDC_MOVE_UP, onMoveUp)
    ON_BN_CLICKED(IDC_MOVE_DOWN, onMoveDown)
    ON_BN_CLICKED(IDC_BROWSE_DATA, onBrowse)
END_MESSAGE_MAP()

NetworkDataDialog::NetworkDataDialog(CWnd* parent) : CDialog(IDD_NETWORK_DATA, parent) {}

void NetworkDataDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NETWORK_LIST, folderList);
}

BOOL NetworkDataDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches folderList to its window; fillList needs
    // that attachment.
    BOOL result = CDialog::OnInitDialog();
    // Emptied first so that nothing stays from an earlier showing of the same object.
    folders_.clear();
    halvardApp().getNetworkDataFolders(folders_);
    fillList();
    return result;
}

void NetworkDataDialog::fillList()
{
    folderList.ResetContent();
    for (size_t i = 0; i < folders_.size(); ++i) {
        int at = folderList.AddString(folders_[i].c_str());
        // Remove and Move find the folder through this index, not through the line's position. The
        // indexes are stale as soon as folders_ changes.
        folderList.SetItemData(at, static_cast<DWORD_PTR>(i));
    }
    updateButtons();
}

void NetworkDataDialog::updateButtons()
{
    const int count = folderList.GetCount();
    const int line = folderList.GetCurSel();
    // An empty list cannot be confirmed. With three lines and the first selected, Remove and Move
    // Down are enabled and Move Up is not; with no selection, GetCurSel is negative and all three
    // are disabled.
    GetDlgItem(IDOK)->EnableWindow(count > 0);
    GetDlgItem(IDC_REMOVE_FOLDER)->EnableWindow(line >= 0);
    GetDlgItem(IDC_MOVE_UP)->EnableWindow(line > 0);
    GetDlgItem(IDC_MOVE_DOWN)->EnableWindow(line >= 0 && line < count - 1);
}

void NetworkDataDialog::onSelectionChange() { updateButtons(); }

void NetworkDataDialog::onRemove()
{
    int line = folderList.GetCurSel();
    if (line < 0)
        return;
    folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(folderList.GetItemData(line)));
    fillList();
    // The selection stays on the same line, which now shows the next folder. Removing the last of
    // three lines leaves two, and 2 < 2 fails, so -1 clears the selection.
    folderList.SetCurSel(line < folderList.GetCount() ? line : -1);
    // fillList updated the buttons while nothing was selected, and selecting a line from code
    // sends no selection-change message, so they are updated again here.
    updateButtons();
}

void NetworkDataDialog::move(int step)
{
    int line = folderList.GetCurSel();
    if (line < 0)
        return;
    auto from = static_cast<std::ptrdiff_t>(folderList.GetItemData(line));
    // Signed arithmetic lets a step up from index 0 become -1 and fail the range test instead of
    // wrapping to a huge index.
    std::ptrdiff_t to = from + step;
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(folders_.size()))
        return;
    std::swap(folders_[static_cast<size_t>(from)], folders_[static_cast<size_t>(to)]);
    fillList();
    folderList.SetCurSel(static_cast<int>(to));
    updateButtons();
}

void NetworkDataDialog::onMoveUp() { move(-1); }
void NetworkDataDialog::onMoveDown() { move(1); }

int NetworkDataDialog::browseForFolder(std::string& folder)
{
    CPathDialog dialog("Find Brimolt Data Discs",
                       "Navigate to where the Brimolt Data Discs have been copied. (For Example: "
                       "x:\\BRIMOLTData)",
                       "", nullptr);
    int answer = dialog.browse();
    // Filled in whatever the answer, so a caller must look at the answer before using the folder.
    folder = dialog.chosenFolder();
    return answer;
}

void NetworkDataDialog::onBrowse()
{
    showMessage("NOTE: The directory containing the Brimolt data must be mounted as a DOS drive "
                "letter on the local computer to be usable by the Brimolt applications.",
                MB_OK | MB_ICONINFORMATION, kHelpDriveLetterNote);
    std::string chosen;
    if (browseForFolder(chosen) != 1)
        return;
    std::vector<std::string> found;
    findDataFolders(chosen, found);
    // Folders already listed keep their place and new ones go to the end, so browsing the same
    // place twice adds nothing.
    for (const auto& folder : found)
        if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
            folders_.push_back(folder);
    fillList();
}

void NetworkDataDialog::findDataFolders(const std::string& folder,
                                        std::vector<std::string>& found)
{
    // A link is never a folder here, so a link to a parent cannot make the walk endless.
    for (const auto& entry : platform::folderEntries(folder)) {
        if (!entry.isFolder)
            continue;
        // A match ends the descent on that branch. If x:\D\A and x:\D\A\B both hold the file,
        // searching x:\D finds only x:\D\A.
        if (FileCopier::exists(entry.path + "\\brimolt.ver"))
            found.push_back(entry.path);
        else
            findDataFolders(entry.path, found);
    }
}

void NetworkDataDialog::OnOK()
{
    halvardApp().setNetworkDataFolders(folders_);
    CDialog::OnOK();
}

}  // namespace kez
