#pragma once
// The folder browser: SHBrowseForFolderA shows a modal dialog with the instruction text
// (lpszTitle, control 14146), a status line (14147, shown with BIF_STATUSTEXT), the folder tree
// (a tree view, 14145: the drives of the drive table, each folder's subfolders read when it is
// first opened), with BIF_EDITBOX an edit box for a typed path (14148, under the tree), OK and
// Cancel. The dialog is an ordinary dialog window: the callback may restyle it, move or hide
// its controls, add controls of its own and subclass it.
//
// The callback (lpfn) hears BFFM_INITIALIZED once the dialog is ready (before it shows) and
// BFFM_SELCHANGED (lParam the item list of the selected folder, valid during the call) each
// time the selection changes; it answers 0. It, or a subclass, may send the dialog:
//   BFFM_SETSELECTIONA  wParam TRUE: lParam a path; FALSE: lParam an item list. The tree opens
//                       down to the folder and selects it; a path not in the tree changes nothing.
//   BFFM_ENABLEOK       lParam nonzero enables OK, zero disables it.
//   BFFM_SETSTATUSTEXTA lParam the status line's text.
// Selecting a folder enables OK before the callback hears of it; nothing selected, OK is
// disabled.
//
// OK answers the selected folder, or with BIF_EDITBOX the typed folder when the box holds
// another path (taken relative to the selected folder unless absolute). A typed folder that
// does not exist keeps the dialog open: with BIF_VALIDATE the callback hears
// BFFM_VALIDATEFAILEDA (lParam the text) and answers nonzero to keep the dialog open or zero to
// end it without a folder; without it a message box says why. pszDisplayName receives the
// folder's name as the tree shows it (MAX_PATH characters). The answer is an item list that
// SHGetPathFromIDListA turns into the folder's path; the caller frees it with ILFree,
// CoTaskMemFree or the shell allocator (shellallocator/ShellAllocator.h), all of which are the
// C heap's free.
// Cancel (and headless, with nobody to answer and no robot) answers null. BIF_RETURNONLYFSDIRS
// and BIF_NEWDIALOGSTYLE are accepted: every folder here is a file-system folder, and the look
// is always this one. pidlRoot must be null (the tree always starts at the drives).

#include <string>

#include "platform/gui/GuiTypes.h"
#include "platform/gui/Messages.h"

// An item list: here one item holding the folder's path, then a zero length.
struct SHITEMID {
    USHORT cb;  // the size of the item, these two bytes included
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND dialog, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    char* pszDisplayName;
    const char* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;  // the callback's `data`
    int iImage;
};

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_STATUSTEXT = 0x0004;
inline constexpr UINT BIF_EDITBOX = 0x0010;
inline constexpr UINT BIF_VALIDATE = 0x0020;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
inline constexpr UINT BIF_USENEWUI = BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

// Told to the callback.
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
inline constexpr UINT BFFM_VALIDATEFAILEDA = 3;
// Sent to the dialog.
inline constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100;
inline constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
inline constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;

// The folder browser's controls.
inline constexpr int kFolderBrowserTree = 14145;
inline constexpr int kFolderBrowserTitle = 14146;
inline constexpr int kFolderBrowserStatus = 14147;
inline constexpr int kFolderBrowserEdit = 14148;

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info);
// Copies the folder's path into `path` (MAX_PATH characters); FALSE with an empty text for a
// null or malformed item list.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, char* path);
void ILFree(PIDLIST_ABSOLUTE list);

namespace platform {
// An item list for a path (freed as SHBrowseForFolderA's answers are); null when it is longer
// than MAX_PATH.
PIDLIST_ABSOLUTE itemListOf(const std::string& path);
}  // namespace platform
