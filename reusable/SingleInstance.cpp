/*
 * Picks a mutex name by Windows version, creates the mutex and learns from the last error whether
 * it already existed.
 */
#include "reusable/SingleInstance.h"

#include "platform/os/LastError.h"
#include "platform/os/System.h"

namespace BRReusable {

bool otherInstanceRuns(const std::string& localName, const std::string& globalName,
                       HANDLE& mutex)
{
    OSVERSIONINFOA os{};
    os.dwOSVersionInfoSize = sizeof os;
    bool newSystem = GetVersionExA(&os) && os.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                     os.dwMajorVersion > 4;
    mutex = CreateMutexA(nullptr, FALSE, (newSystem ? globalName : localName).c_str());
    // GetLastError must directly follow CreateMutexA, since a later call could overwrite it.
    return mutex && GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace BRReusable
