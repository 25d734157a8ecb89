#include "platform/os/NamedMutex.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/LastError.h"
#include "platform/os/Processes.h"
#include "platform/os/Text.h"

namespace {

// A handle is the address of one of these; the set tells live handles from stale ones.
struct MutexHandle {
    int fd = -1;  // the open lock file; locked when `owner`
    bool owner = false;
};

std::mutex g_lock;
std::set<MutexHandle*> g_handles;

// The lock file of a mutex name: the prefix dropped, characters that cannot stand in a file name
// replaced.
std::string lockPath(std::string_view name)
{
    for (std::string_view prefix : {"Global\\", "Local\\"})
        if (platform::startsWithIgnoreCase(name, prefix))
            name.remove_prefix(prefix.size());
    std::string file;
    for (char c : name)
        file += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    return platform::machineRuntimeFolder() + "/" + file + ".mutex";
}

HANDLE makeHandle(int fd, bool owner)
{
    auto* handle = new MutexHandle{fd, owner};
    std::lock_guard guard(g_lock);
    g_handles.insert(handle);
    return handle;
}

}  // namespace

namespace platform {

std::string machineRuntimeFolder()
{
    std::string folder = folderPart(Registry::hivePath());
    folder = (folder.empty() ? std::string(".") : folder) + "/run";
    ::mkdir(folder.c_str(), 0777);
    return folder;
}

}  // namespace platform

HANDLE CreateMutexA(const SECURITY_ATTRIBUTES*, BOOL, const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);  // unnamed mutexes are not offered
        return nullptr;
    }
    std::string path = lockPath(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(platform::win32ErrorFromErrno(errno));
        return nullptr;
    }
    // Every process may open it, as with the null access list the programs give a new mutex.
    ::fchmod(fd, 0666);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        SetLastError(ERROR_SUCCESS);
        return makeHandle(fd, true);
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return makeHandle(fd, false);
}

HANDLE OpenMutexA(DWORD, BOOL, const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int fd = ::open(lockPath(name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        SetLastError(ERROR_SUCCESS);
        return makeHandle(fd, false);
    }
    if (fd >= 0)
        ::close(fd);  // the lock was free: nobody holds the mutex
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

BOOL CloseHandle(HANDLE handle)
{
    auto* mutex = static_cast<MutexHandle*>(handle);
    {
        std::lock_guard guard(g_lock);
        if (!g_handles.erase(mutex)) {
            if (platform::closeProcessHandle(handle))
                return TRUE;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    ::close(mutex->fd);  // releases the lock when this handle held it
    delete mutex;
    return TRUE;
}
