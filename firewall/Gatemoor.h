/* The exports of the installer's helper library, by name and undecorated, with C linkage. Tests
   answer 0 for yes and 1 for no; actions 0 for success; firewall failures a negative HRESULT,
   the permission exports a Win32 error code, KillProcessByName its own codes (KillCodes.h).
   The firewall functions work inside a COM apartment of the calling thread (CoInitialize of
   platform/com/ApartmentEntry.h, from libkez_com.so, which the library brings with it);
   outside one they answer CO_E_NOTINITIALIZED (0x800401F0). */
#ifndef KEZ_FIREWALL_GATEMOOR_H
#define KEZ_FIREWALL_GATEMOOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Firewall: each change needs a privileged caller. */
int32_t AreFirewallExceptionsEnabled(void);
int32_t IsFirewallEnabled(void);
int32_t CreateVTSQLServerException(void);
int32_t CreateSQLBrowserException(void);
int32_t CreateTMException(void);
int32_t DisableVTSQLServerException(void);
int32_t DisableSQLBrowserException(void);
int32_t DisableTMException(void);
int32_t DoesVTSQLServerExceptionExist(void);
int32_t DoesSQLBrowserExceptionExist(void);
int32_t DoesTMExceptionExist(void);
int32_t EnableVTSQLServerException(void);
int32_t EnableSQLBrowserException(void);
int32_t EnableTMException(void);
int32_t IsVTSQLServerExceptionEnabled(void);
int32_t IsSQLBrowserExceptionEnabled(void);
int32_t IsTMExceptionEnabled(void);
int32_t RemoveVTSQLServerException(void);
int32_t RemoveSQLBrowserException(void);
int32_t RemoveTMException(void);
int32_t EnableFileSharingException(void);
int32_t IsFileSharingExceptionEnabled(void);

/* Permissions, processes, reboot test. */
int32_t SetFilePermissions(const char* path);
int32_t SetRegKeyPermissions(const char* keyName);
int32_t KillProcessByName(const char* processName);
int32_t IsRebootRequired(const char* fileName, const char* pattern, char* buffer,
                         int32_t bufferSize);

#ifdef __cplusplus
}
#endif

#endif
