#pragma once
// Named mutexes between the processes of one machine, as far as programs use them to tell that
// another copy runs: a mutex exists while a process holds a handle made by CreateMutexA, and a
// second CreateMutexA of the same name answers a handle with the last error
// ERROR_ALREADY_EXISTS. Each name is an exclusive lock on a file in the machine's runtime folder
// (beside the registry hive, so the processes of one installation share it); the lock goes with
// the handle or with the process. The "Global\" and "Local\" prefixes name the same mutex: the
// machine has one session. Waiting on and releasing ownership are not offered: the programs only
// test for existence.

#include <string>

#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

// A handle, null on failure (the last error tells why). A handle to a mutex that another handle
// holds does not keep it alive: it ends with the handle that created it.
HANDLE CreateMutexA(const SECURITY_ATTRIBUTES* security, BOOL initialOwner, const char* name);
// A handle when the mutex exists, else null with ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexA(DWORD access, BOOL inherit, const char* name);
// Closes a handle made by CreateMutexA or OpenMutexA, or a process handle (Processes.h).
BOOL CloseHandle(HANDLE handle);

namespace platform {

// The folder for what the processes of this machine share at run time (mutex locks, the
// sockets of ProcessWindows): "run" beside the registry hive, created on first use.
std::string machineRuntimeFolder();

}  // namespace platform
