#pragma once
// The calling thread's last-error code, as GetLastError/SetLastError keep it.

#include "platform/os/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);

namespace platform {

// The Win32 code that matches a POSIX errno value.
LONG win32ErrorFromErrno(int err);

}  // namespace platform
