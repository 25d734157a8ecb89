#pragma once
// What the common dialogs share: the error of the last one that failed (CommDlgExtendedError),
// the ids of their standard controls (a template of a program's own for one of them keeps
// these ids), and the message their Help button sends to the owner.

#include "platform/os/WinTypes.h"

inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
inline constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;

// The error of the calling thread's last common dialog; 0 after success or Cancel.
DWORD CommDlgExtendedError();

// The registered message (RegisterWindowMessage) a common dialog's Help button sends to the
// owner: wParam the dialog, lParam the caller's structure.
inline constexpr char HELPMSGSTRINGA[] = "commdlg_help";

// Control ids of the common dialogs.
inline constexpr int pshHelp = 0x040E;
inline constexpr int chx1 = 0x0410;
inline constexpr int chx2 = 0x0411;
inline constexpr int grp1 = 0x0430;
inline constexpr int grp2 = 0x0431;
inline constexpr int stc1 = 0x0440;
inline constexpr int stc2 = 0x0441;
inline constexpr int stc3 = 0x0442;
inline constexpr int stc4 = 0x0443;
inline constexpr int stc5 = 0x0444;
inline constexpr int lst1 = 0x0460;
inline constexpr int lst2 = 0x0461;
inline constexpr int cmb1 = 0x0470;
inline constexpr int cmb2 = 0x0471;
inline constexpr int cmb3 = 0x0472;
inline constexpr int edt1 = 0x0480;

namespace platform {

// Sets what CommDlgExtendedError answers on this thread (each common dialog does).
void setCommonDialogError(DWORD error);

}  // namespace platform
