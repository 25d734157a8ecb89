#pragma once
// The file dialogs: GetOpenFileNameA and GetSaveFileNameA show a modal dialog in the classic
// look over the Windows-style paths of the drive table (platform/os/Paths.h):
//   edt1  the file name, proposed from lpstrFile (a folder in it becomes the first folder)
//   lst1  the files of the current folder that match the current filter, by name
//   lst2  the folders: ".." (up) first, then the subfolders, by name
//   stc1  the current folder
//   cmb1  the filters of lpstrFilter (the list of lpstrFilter shows every file when it is null)
//   cmb2  the drives of the drive table
//   chx1  "Read only" (hidden with OFN_HIDEREADONLY), OK, Cancel, pshHelp (with OFN_SHOWHELP)
// A click on a file copies its name into edt1, a double click also confirms it; a double click
// on a folder (or Enter while the folder list has the focus) opens it; a name with '*' or '?'
// becomes the filter; a typed folder path opens that folder.
//
// Confirming a name: the name is taken relative to the current folder (or as it stands when
// absolute), lpstrDefExt is added when the name has no extension (a leading "*." or "." of the
// default extension is dropped, so "*.adb" adds ".adb"), and the flags decide:
//   OFN_PATHMUSTEXIST    the folder must exist;
//   OFN_FILEMUSTEXIST    the file must exist (implies OFN_PATHMUSTEXIST);
//   OFN_CREATEPROMPT     a file that does not exist is created only when the user agrees;
//   OFN_OVERWRITEPROMPT  (save) an existing file is replaced only when the user agrees.
// A name with characters no file name may hold (< > | " or control characters) is refused.
// The dialog stays open after every refusal, with a message box that says why.
//
// Answers: TRUE with lpstrFile holding the full path, nFileOffset and nFileExtension (the
// extension after its '.', or the end of the text when there is none), lpstrFileTitle the name
// (truncated to nMaxFileTitle), nFilterIndex the filter shown (from 1), OFN_READONLY the check
// box and OFN_EXTENSIONDIFFERENT when the extension is not the default one; unless
// OFN_NOCHANGEDIR the current directory becomes the file's folder. FALSE for Cancel (and
// headless, with nobody to answer and no robot) with CommDlgExtendedError 0, or FALSE with
// CDERR_STRUCTSIZE, CDERR_INITIALIZATION (no lpstrFile), CDERR_FINDRESFAILURE (the template
// of OFN_ENABLETEMPLATE is missing) or FNERR_BUFFERTOOSMALL (lpstrFile is shorter than the path;
// its first two bytes then hold the length needed).
//
// OFN_ENABLEHOOK: lpfnHook sees every message of the dialog before the dialog does (a nonzero
// answer stops the dialog's own handling); its WM_INITDIALOG carries the OPENFILENAMEA.
// OFN_ENABLETEMPLATE: the dialog is made from lpTemplateName in hInstance's resource pack
// instead, which keeps the control ids above. OFN_EXPLORER is accepted and changes nothing; the
// look is always this one. Several files at once (OFN_ALLOWMULTISELECT) are not offered.

#include "platform/gui/CommonDialogs.h"
#include "platform/gdi/GuiTypes.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;  // pairs of texts: "Data bases (*.adb)\0*.adb;*.bak\0\0"
    char* lpstrCustomFilter;  // not used
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;       // from 1; 0 is taken as 1
    char* lpstrFile;
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;   // null: "Open" or "Save As"
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char* lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
