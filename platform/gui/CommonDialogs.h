#pragma once
// What the common dialogs share: the error of the last one that failed (CommDlgExtendedError).

#include "platform/os/WinTypes.h"

inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;

// The error of the calling thread's last common dialog; 0 after success or Cancel.
DWORD CommDlgExtendedError();

namespace platform {

// Sets what CommDlgExtendedError answers on this thread (each common dialog does).
void setCommonDialogError(DWORD error);

}  // namespace platform
