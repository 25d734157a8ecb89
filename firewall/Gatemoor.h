#pragma once
// The exports of the installer's helper library, by name and undecorated. Tests answer 0 for
// yes and 1 for no; actions 0 for success; firewall failures a negative HRESULT, the permission
// exports a Win32 error code, KillProcessByName its own codes (KillCodes.h).

#include <cstdint>

extern "C" {

// Firewall (the caller must have entered a COM apartment; every one needs a privileged caller).
std::int32_t AreFirewallExceptionsEnabled();
std::int32_t IsFirewallEnabled();
std::int32_t CreateVTSQLServerException();
std::int32_t CreateSQLBrowserException();
std::int32_t CreateTMException();
std::int32_t DisableVTSQLServerException();
std::int32_t DisableSQLBrowserException();
std::int32_t DisableTMException();
std::int32_t DoesVTSQLServerExceptionExist();
std::int32_t DoesSQLBrowserExceptionExist();
std::int32_t DoesTMExceptionExist();
std::int32_t EnableVTSQLServerException();
std::int32_t EnableSQLBrowserException();
std::int32_t EnableTMException();
std::int32_t IsVTSQLServerExceptionEnabled();
std::int32_t IsSQLBrowserExceptionEnabled();
std::int32_t IsTMExceptionEnabled();
std::int32_t RemoveVTSQLServerException();
std::int32_t RemoveSQLBrowserException();
std::int32_t RemoveTMException();
std::int32_t EnableFileSharingException();
std::int32_t IsFileSharingExceptionEnabled();

// Permissions, processes, reboot test.
std::int32_t SetFilePermissions(const char* path);
std::int32_t SetRegKeyPermissions(const char* keyName);
std::int32_t KillProcessByName(const char* processName);
std::int32_t IsRebootRequired(const char* fileName, const char* pattern, char* buffer,
                              std::int32_t bufferSize);
}
