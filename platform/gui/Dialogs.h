#pragma once
// The dialog manager: dialogs built from DIALOG and DIALOGEX templates (from a resource pack or
// decoded in memory), modal (the owner disabled, a modal loop until EndDialog; dialogs nest) and
// modeless, the dialog procedure behind DefDlgProc, the keyboard of dialogs (IsDialogMessage:
// Tab and Shift+Tab, arrow keys within groups, mnemonics, Enter for the default button, Escape
// for Cancel, F1 for help), the default push button, dialog units from the dialog's own font,
// and the helpers for reading and writing controls by id.
//
// IsDialogMessage also works for an ordinary window that hosts child controls: it moves the
// focus among them and sends the window WM_COMMAND IDOK and IDCANCEL for Enter and Escape.

#include <string_view>

#include "platform/gui/Controls.h"
#include "platform/gui/Window.h"

namespace platform {
struct DialogTemplate;
}

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The dialog class (WC_DIALOG) and its window words.
inline const char* const WC_DIALOG = MAKEINTRESOURCEA(0x8002);
inline constexpr int DLGWINDOWEXTRA = 30;
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = sizeof(LRESULT);
inline constexpr int DWLP_USER = DWLP_DLGPROC + sizeof(DLGPROC);

inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DM_REPOSITION = WM_USER + 2;
inline constexpr WORD DC_HASDEFID = 0x534B;

// The help id given to a dialog made from a numbered template without its own help id.
inline constexpr DWORD kDialogHelpIdBase = 0x20000;

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
INT_PTR DialogBoxA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
HWND CreateDialogA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
// Ends a modal dialog with a result (its loop returns once the current message is done); a
// modeless dialog is only hidden and stays for the program to destroy.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageA(HWND dialog, MSG* msg);

BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

BOOL SetWindowContextHelpId(HWND hwnd, DWORD helpId);
DWORD GetWindowContextHelpId(HWND hwnd);

namespace platform {

// Dialogs from a template held in memory (the common dialogs build theirs this way). The
// template's resource id, when it has one, gives the dialog its help id.
HWND createDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate,
                              HWND owner, DLGPROC proc, LPARAM param, DWORD templateId = 0);
INT_PTR runDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate,
                              HWND owner, DLGPROC proc, LPARAM param, DWORD templateId = 0);

// The dialog base units of a font (the average width of the letters and the height).
SIZE dialogBaseUnits(HFONT font);

}  // namespace platform
