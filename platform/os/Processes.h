#pragma once
// The running processes as the process-status calls see them, and the system's special folders.
//
// EnumProcesses lists the ids of the processes of this machine (those under /proc). OpenProcess
// gives a handle to one for query and read access when this user may read its program file
// (ERROR_ACCESS_DENIED when not, ERROR_INVALID_PARAMETER for an id that does not run);
// GetModuleBaseNameA answers the base name of its main module, the program file it runs as it
// is named on disk; CloseHandle releases the handle.
//
// SHGetFolderPathA answers the special folders the folder table of the registry hive names
// (a Windows-form path on a drive of the drive table): CSIDL_COMMON_APPDATA is the value
// "CommonAppData" of HKEY_LOCAL_MACHINE\SYSTEM\KezFolders. A folder the table does not name
// fails with E_FAIL.

#include <optional>
#include <string>

#include "platform/os/WinTypes.h"

using HANDLE = void*;

inline constexpr DWORD PROCESS_VM_READ = 0x0010;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;

// `bytes` is the size of `ids` in bytes; `bytesReturned` how many of them were filled.
BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* bytesReturned);
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// The module must be null (the main module). Answers the characters copied, 0 on failure.
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, char* name, DWORD size);

inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
// `path` receives up to MAX_PATH characters.
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path);

namespace platform {

class SpecialFolders {
public:
    static constexpr const char* kTableKey = "HKEY_LOCAL_MACHINE\\SYSTEM\\KezFolders";
};

// Releases a handle of OpenProcess; false when it is not one (CloseHandle asks).
bool closeProcessHandle(HANDLE handle);

// What the system tells of a running process. A value of its environment: nullopt when the
// process does not set it or this user may not read its environment.
std::optional<std::string> processEnvironmentValue(DWORD processId, const std::string& name);
// The folder it works in; empty when it cannot be read.
std::string processWorkingFolder(DWORD processId);
// The login name of the user it runs as (the user's number when it has no name); empty when
// the process does not run.
std::string processUserName(DWORD processId);

}  // namespace platform
