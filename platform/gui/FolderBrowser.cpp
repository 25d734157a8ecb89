// The folder browser (SHBrowseForFolderA) and its item lists.

#include "platform/gui/FolderBrowser.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/internal/CommonDialog.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/gui/internal/TreeItems.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace platform {

// Lets the user pick a folder from a tree of drives and returns it as an item list, a block of
// memory that holds the path as text. FolderBrowser starts with the drives alone and reads
// subfolders when an item expands or a path is looked up. Selecting an item records it, enables OK
// and tells the caller's callback, which can steer the dialog through BFFM_ messages. confirm()
// settles between the selected folder and a typed one. itemListOf() and pathOfItemList() share one
// layout and have to change together; ILFree() releases the block.
PIDLIST_ABSOLUTE itemListOf(const std::string& path)
{
    // The longest path taken has 259 characters, so that with its terminator it fits a buffer of
    // MAX_PATH.
    if (path.size() >= MAX_PATH)
        return nullptr;
    // The size counts itself, the text and the terminator. "C:\" gives 2 + 3 + 1 = 6, and the
    // block takes 8 bytes with the end mark.
    auto cb = static_cast<USHORT>(sizeof(USHORT) + path.size() + 1);
    auto* bytes = static_cast<BYTE*>(std::malloc(cb + sizeof(USHORT)));
    if (!bytes)
        return nullptr;
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof cb, path.c_str(), path.size() + 1);
    // An item of size zero marks the end of the list.
    USHORT end = 0;
    std::memcpy(bytes + cb, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

}  // namespace platform

namespace platform::gui {

namespace {

// The path an item list holds, or nullopt when it is not one of ours.
std::optional<std::string> pathOfItemList(PCIDLIST_ABSOLUTE list)
{
    if (!list)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const BYTE*>(list);
    USHORT cb = 0;
    // Copied bytewise, as the list need not be aligned for a USHORT.
    std::memcpy(&cb, bytes, sizeof cb);
    // A size of 3 or less leaves no room for a path, so an empty path counts as not ours. The
    // upper bound of 262 matches the longest path itemListOf() writes.
    if (cb <= sizeof cb + 1 || cb > sizeof cb + MAX_PATH)
        return std::nullopt;
    const char* text = reinterpret_cast<const char*>(bytes + sizeof cb);
    size_t length = cb - sizeof cb - 1;
    // The terminator has to be the last byte of the item and the first zero in it; otherwise the
    // size and the text disagree.
    if (text[length] != '\0' || strnlen(text, length) != length)
        return std::nullopt;
    return std::string(text, length);
}

// Decides whether an item gets an expand button. It stops at the first subfolder instead of
// listing the whole folder.
bool hasSubfolders(const std::string& folder)
{
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA(joinPath(folder, "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool any = false;
    do {
        std::string_view name = found.cFileName;
        // "." and ".." are directories too, and without this test they would make an empty folder
        // look as if it could be expanded.
        any = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..";
    } while (!any && FindNextFileA(find, &found));
    FindClose(find);
    return any;
}

// "DATA (C:)" for a drive with a label, "C:" for one without.
std::string driveText(const Drive& drive)
{
    std::string letter = std::string(1, drive.letter) + ":";
    return drive.label.empty() ? letter : drive.label + " (" + letter + ")";
}

DialogTemplate browserTemplate(bool editBox)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER |
              DS_CONTEXTHELP;
    t.exStyle = WS_EX_CONTEXTHELP;
    t.hasFont = true;
    t.pointSize = 8;
    t.face = "MS Shell Dlg";
    t.title = "Browse for Folder";
    // The top of the button row. The edit box needs a row of its own, so the buttons move from 164
    // to 180 and the dialog's height from 185 to 201.
    short buttons = editBox ? 180 : 164;
    t.cx = 230;
    t.cy = static_cast<short>(buttons + 21);
    // The tree is given by its class name WC_TREEVIEWA, with 0 in place of an atom.
    t.items = {
        dialogItem(kStaticAtom, SS_LEFT | SS_NOPREFIX, kFolderBrowserTitle, 7, 6, 216, 22),
        dialogItem(kStaticAtom, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kFolderBrowserStatus, 7,
                   30, 216, 16),
        dialogItem(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                          WS_BORDER | WS_TABSTOP,
                   kFolderBrowserTree, 7, 48, 216, 110, {}, WC_TREEVIEWA),
    };
    if (editBox) {
        t.items.push_back(dialogItem(kStaticAtom, SS_LEFT, -1, 7, 164, 30, 9, "F&older:"));
        t.items.push_back(dialogItem(kEditAtom, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                                     kFolderBrowserEdit, 40, 162, 183, 12));
    }
    t.items.push_back(dialogItem(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 119,
                                 buttons, 50, 14, "OK"));
    t.items.push_back(dialogItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 173, buttons,
                                 50, 14, "Cancel"));
    return t;
}

// Each tree item carries in its lParam an index into paths_ and filled_. Both vectors grow
// together in addItem() and nothing is removed from them, so an index stays valid as long as the
// dialog lives.
class FolderBrowser : public CommonDialog {
public:
    explicit FolderBrowser(BROWSEINFOA& info) : info_(info) {}

    // The folder chosen with OK (the selected one unless another was typed), and its name as
    // shown; empty when OK ended the dialog without a folder.
    std::string chosen;
    // For a drive this is the text of its item, such as "DATA (C:)", not a part of the path.
    std::string chosenName;
    // The folder selected last, which a program that ends the dialog itself chooses.
    std::string selected;
    std::string selectedName;

protected:
    void initialize(HWND dialog) override;
    INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Without a callback the answer is 0, which confirm() takes as leave to close the dialog after
    // a failed validation.
    int callback(HWND dialog, UINT message, LPARAM lParam) const
    {
        return info_.lpfn ? info_.lpfn(dialog, message, lParam, info_.lParam) : 0;
    }
    bool editBox() const { return info_.ulFlags & BIF_EDITBOX; }
    HTREEITEM addItem(HWND tree, HTREEITEM parent, const std::string& text, const std::string& path,
                      bool children);
    void fillChildren(HWND tree, HTREEITEM item);
    // Answers paths_.size() when there is no such item, so callers compare the result with the
    // size before using it.
    size_t indexOf(HWND tree, HTREEITEM item) const;
    // Null when the path is not a folder that the tree can reach.
    HTREEITEM itemForPath(HWND tree, const std::string& path);
    void selectionChanged(HWND dialog);
    void confirm(HWND dialog) override;

    BROWSEINFOA& info_;
    std::vector<std::string> paths_;  // by the items' lParam
    // Whether the subfolders of the item with the same index have been read.
    std::vector<bool> filled_;
};

HTREEITEM FolderBrowser::addItem(HWND tree, HTREEITEM parent, const std::string& text,
                                 const std::string& path, bool children)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(text.c_str());
    // Shows the expand button before any child exists; the children are added by fillChildren()
    // later.
    insert.item.cChildren = children ? 1 : 0;
    // The size before push_back is the index the new path is about to get.
    insert.item.lParam = static_cast<LPARAM>(paths_.size());
    paths_.push_back(path);
    filled_.push_back(false);
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

size_t FolderBrowser::indexOf(HWND tree, HTREEITEM item) const
{
    TVITEMA get{};
    get.mask = TVIF_PARAM;
    get.hItem = item;
    // A null item is tested first, so the tree is not asked about it.
    if (!item || !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)))
        return paths_.size();
    return static_cast<size_t>(get.lParam);
}

// Reads a folder's subfolders into the tree the first time it opens.
void FolderBrowser::fillChildren(HWND tree, HTREEITEM item)
{
    size_t index = indexOf(tree, item);
    if (index >= paths_.size() || filled_[index])
        return;
    // Set even if the folder turns out empty, so each folder is read once and subfolders created
    // later do not appear in this dialog.
    filled_[index] = true;
    // A copy, because addItem() appends to paths_ and may move its elements while the loop still
    // needs the folder.
    std::string folder = paths_[index];
    auto folders = listFolder(folder).folders;
    for (const std::string& name : folders) {
        std::string path = joinPath(folder, name);
        addItem(tree, item, name, path, hasSubfolders(path));
    }
    // A drive is marked as having children without being read, so the button is taken away once
    // nothing is found.
    if (folders.empty()) {
        TVITEMA none{};
        none.mask = TVIF_CHILDREN;
        none.hItem = item;
        SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&none));
    }
}

void FolderBrowser::initialize(HWND dialog)
{
    SetDlgItemTextA(dialog, kFolderBrowserTitle, info_.lpszTitle ? info_.lpszTitle : "");
    showControl(dialog, kFolderBrowserStatus, info_.ulFlags & BIF_STATUSTEXT);
    HWND tree = GetDlgItem(dialog, kFolderBrowserTree);
    // Only the presence of a host folder is checked here, which avoids reading each drive before
    // the dialog shows.
    for (const Drive& drive : Drives::all())
        addItem(tree, TVI_ROOT, driveText(drive), std::string(1, drive.letter) + ":\\",
                !drive.hostFolder.empty());
    // Stays disabled until selectionChanged() records a folder or the program sends BFFM_ENABLEOK.
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    // Comes last, so that a callback answering with BFFM_SETSELECTIONA already finds the drives in
    // the tree.
    callback(dialog, BFFM_INITIALIZED, 0);
}

// Walks down from the drive's item one name at a time, reading and expanding folders on the way.
// The result is null as soon as one part is not found.
HTREEITEM FolderBrowser::itemForPath(HWND tree, const std::string& path)
{
    std::string full = fullPath(path);
    if (full.size() < 3 || full[1] != ':' || !folderExists(full))
        return nullptr;  // not a drive's folder, or a drive without a disc
    HTREEITEM item = nullptr;
    for (HTREEITEM root = treeItem(tree, TVGN_ROOT); root; root = treeItem(tree, TVGN_NEXT, root))
        if (size_t i = indexOf(tree, root); i < paths_.size() && paths_[i][0] == full[0])
            item = root;
    // Skips the drive and its backslash. For "C:\DATA\OLD" the parts are 3 to 7 and 8 to 11, after
    // which start is 12 and the loop ends.
    size_t start = 3;
    while (item && start < full.size()) {
        size_t end = std::min(full.find('\\', start), full.size());
        std::string name = full.substr(start, end - start);
        // The children have to be read before the search, since a folder that was never opened has
        // none in the tree.
        fillChildren(tree, item);
        HTREEITEM child = treeItem(tree, TVGN_CHILD, item);
        while (child && !equalsIgnoreCase(treeItemText(tree, child), name))
            child = treeItem(tree, TVGN_NEXT, child);
        // Only the parents of the target are expanded; the target itself stays closed.
        if (child)
            SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        item = child;
        start = end + 1;
    }
    return item;
}

void FolderBrowser::selectionChanged(HWND dialog)
{
    HWND tree = GetDlgItem(dialog, kFolderBrowserTree);
    HTREEITEM item = treeItem(tree, TVGN_CARET);
    size_t index = indexOf(tree, item);
    // Without a current item nothing changes, so the folder recorded last stays selected.
    if (index >= paths_.size())
        return;
    selected = paths_[index];
    selectedName = treeItemText(tree, item);
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    // The edit box follows the selection before the callback runs, so confirm() sees typed text as
    // different only if it was changed afterwards.
    if (editBox())
        SetDlgItemTextA(dialog, kFolderBrowserEdit, paths_[index].c_str());
    PIDLIST_ABSOLUTE list = itemListOf(paths_[index]);
    callback(dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
    // The list belongs to this method and is gone after the callback returns, so a callback that
    // wants the path has to copy it.
    ILFree(list);
}

void FolderBrowser::confirm(HWND dialog)
{
    std::string folder = selected;
    std::string name = selectedName;
    std::string typed = editBox() ? std::string(trim(windowText(GetDlgItem(dialog, kFolderBrowserEdit))))
                                  : std::string();
    // Text equal to the selected path, whatever its case, counts as not typed, which keeps the
    // item's shown name, label included.
    if (!typed.empty() && !equalsIgnoreCase(typed, folder)) {
        // A relative path starts from the selected folder, or from the current directory when
        // nothing is selected.
        std::string target = resolvePath(folder.empty() ? fullPath(".") : folder, typed);
        if (!folderExists(target)) {
            if (info_.ulFlags & BIF_VALIDATE) {
                // The callback gets the text as typed. A zero answer cancels the dialog, any other
                // keeps it open for another try.
                if (!callback(dialog, BFFM_VALIDATEFAILEDA, reinterpret_cast<LPARAM>(typed.c_str())))
                    EndDialog(dialog, IDCANCEL);
                return;
            }
            warn(dialog, typed + "\nThe folder does not exist.");
            SendMessageA(dialog, WM_NEXTDLGCTL,
                         reinterpret_cast<WPARAM>(GetDlgItem(dialog, kFolderBrowserEdit)), TRUE);
            return;
        }
        folder = target;
        // A root has no name part, so "D:\" is shown as "D:".
        name = namePart(target).empty() ? target.substr(0, 2) : namePart(target);
    }
    chosen = folder;
    chosenName = name;
    EndDialog(dialog, IDOK);
}

INT_PTR FolderBrowser::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kFolderBrowserTree)
            return FALSE;
        // Fields beyond the header are read only after the code shows that this is a tree view
        // notification carrying them.
        const auto* change = reinterpret_cast<const NMTREEVIEWA*>(lParam);
        // The children are added while the item is about to expand, in time to be shown. The FALSE
        // below lets the tree go on with the expansion.
        if (header->code == TVN_ITEMEXPANDINGA && change->action == TVE_EXPAND)
            fillChildren(header->hwndFrom, change->itemNew.hItem);
        else if (header->code == TVN_SELCHANGEDA)
            selectionChanged(dialog);
        return FALSE;
    }
    case BFFM_SETSELECTIONA: {
        std::optional<std::string> path;
        // A nonzero wParam says that lParam is a text, zero that it is an item list. The text is
        // cut at MAX_PATH characters.
        if (wParam && lParam)
            path = std::string(reinterpret_cast<const char*>(lParam), strnlen(reinterpret_cast<const char*>(lParam), MAX_PATH));
        else if (!wParam)
            path = pathOfItemList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
        HWND tree = GetDlgItem(dialog, kFolderBrowserTree);
        // A path that is not found leaves the selection as it was, and the message is still
        // answered with TRUE.
        if (HTREEITEM item = path && !path->empty() ? itemForPath(tree, *path) : nullptr) {
            // Selecting the item makes the tree send TVN_SELCHANGED, so selectionChanged() records
            // it and enables OK just as for a click.
            SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        }
        return TRUE;
    }
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(dialog, IDOK), lParam != 0); return TRUE;
    case BFFM_SETSTATUSTEXTA:
        SetDlgItemTextA(dialog, kFolderBrowserStatus, reinterpret_cast<const char*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info)
{
    // A root other than the drives is not offered, so any pidlRoot gives null without a dialog.
    if (!info || info->pidlRoot)
        return nullptr;
    FolderBrowser browser(*info);
    if (browser.run(info->hwndOwner, browserTemplate(info->ulFlags & BIF_EDITBOX)) != IDOK)
        return nullptr;
    if (browser.chosen.empty()) {
        // Ended with OK by the program's own code, or with OK enabled and nothing selected.
        browser.chosen = browser.selected;
        browser.chosenName = browser.selectedName;
    }
    if (browser.chosen.empty())
        return nullptr;
    if (info->pszDisplayName) {
        // The caller's buffer has to hold MAX_PATH characters; a longer name is cut to 259 and
        // terminated.
        size_t n = std::min<size_t>(browser.chosenName.size(), MAX_PATH - 1);
        std::memcpy(info->pszDisplayName, browser.chosenName.data(), n);
        info->pszDisplayName[n] = '\0';
    }
    // The caller owns the list and releases it with ILFree(). It is null when the path has 260
    // characters or more, even though OK was pressed.
    return itemListOf(browser.chosen);
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, char* path)
{
    if (!path)
        return FALSE;
    auto text = pathOfItemList(list);
    if (!text) {
        // The buffer is left as an empty text, so it never keeps an older path after a failure.
        path[0] = '\0';
        return FALSE;
    }
    // The buffer needs room for MAX_PATH characters: pathOfItemList() gives at most 259, and the
    // terminator makes 260.
    std::memcpy(path, text->c_str(), text->size() + 1);
    return TRUE;
}

// Pairs with the malloc in itemListOf(); null is allowed, as free() ignores it.
void ILFree(PIDLIST_ABSOLUTE list) { std::free(list); }
