/*
 * Answers Windows process and special-folder calls from Linux's /proc and the registry.
 * OpenProcess resolves the program path once and registers a new handle in a shared, mutex-guarded
 * set; GetModuleBaseNameA reads that stored path, and closeProcessHandle removes and frees the
 * handle. The remaining process queries take a process id and look in /proc afresh, so they need
 * no handle.
 */
#include "platform/os/Processes.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/LastError.h"
#include "platform/os/Registry.h"

namespace {

// The program file is read when the handle is opened: a process keeps its program for life.
struct ProcessHandle {
    std::string programFile;
};

std::mutex g_lock;
// Owns the open handles. A pointer is looked up here before it is dereferenced, so an unknown
// value from a caller is refused without being read.
std::set<ProcessHandle*> g_handles;

// The program file a process runs, as it is named on disk; empty when it cannot be read.
std::string programFileOf(DWORD id)
{
    std::string link = "/proc/" + std::to_string(id) + "/exe";
    char target[4096];
    ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    std::string path(target, static_cast<size_t>(length));
    // Linux appends this suffix to the link target once the running program's file has been
    // unlinked, for example after an upgrade.
    const std::string deleted = " (deleted)";
    if (path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return path;
}

}  // namespace

BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* bytesReturned)
{
    if (!ids || !bytesReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD room = bytes / sizeof(DWORD), count = 0;
    while (dirent* entry = ::readdir(proc)) {
        // A full array ends the listing and still succeeds, so a result that fills the array may
        // be incomplete.
        if (count == room)
            break;
        const char* name = entry->d_name;
        // Only all-digit names are processes: "self" has a digit span of 0 against a length of 4
        // and is skipped.
        if (!*name || std::strspn(name, "0123456789") != std::strlen(name))
            continue;
        ids[count++] = static_cast<DWORD>(std::strtoul(name, nullptr, 10));
    }
    ::closedir(proc);
    *bytesReturned = count * static_cast<DWORD>(sizeof(DWORD));
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    std::string program = processId == 0 ? std::string() : programFileOf(processId);
    if (program.empty()) {
        struct stat info {};
        // The link can be unreadable while the process runs, so its /proc directory decides which
        // error is reported. Id 0 always counts as invalid.
        const bool exists =
            processId != 0 && ::stat(("/proc/" + std::to_string(processId)).c_str(), &info) == 0;
        SetLastError(exists ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* handle = new ProcessHandle{std::move(program)};
    std::lock_guard guard(g_lock);
    g_handles.insert(handle);
    return handle;
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, char* name, DWORD size)
{
    std::string path;
    {
        std::lock_guard guard(g_lock);
        auto* handle = static_cast<ProcessHandle*>(process);
        if (module || !name || size == 0 || !g_handles.contains(handle)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // Copied under the lock, because closeProcessHandle may delete the handle as soon as the
        // lock is released.
        path = handle->programFile;
    }
    // For "/usr/bin/cat" the last slash is at 8, giving "cat"; without a slash, npos + 1 wraps to
    // 0 and keeps the whole path.
    std::string base = path.substr(path.rfind('/') + 1);
    // One byte is kept for the terminator: size 3 turns "cat" into "ca" and returns 2.
    size_t copied = std::min<size_t>(base.size(), size - 1);
    std::memcpy(name, base.data(), copied);
    name[copied] = '\0';
    return static_cast<DWORD>(copied);
}

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, char* path)
{
    if (!path)
        return E_INVALIDARG;
    path[0] = '\0';
    if (folder != CSIDL_COMMON_APPDATA)
        return E_FAIL;
    auto value = platform::Registry::readString(platform::SpecialFolders::kTableKey, "CommonAppData");
    // The length must stay below MAX_PATH so that the terminator copied with it still fits.
    if (!value || value->empty() || value->size() >= MAX_PATH)
        return E_FAIL;
    std::memcpy(path, value->c_str(), value->size() + 1);
    return S_OK;
}

namespace platform {

bool closeProcessHandle(HANDLE handle)
{
    std::lock_guard guard(g_lock);
    auto* process = static_cast<ProcessHandle*>(handle);
    // Erasing under the lock lets just one of two competing closes reach the delete.
    if (!g_handles.erase(process))
        return false;
    delete process;
    return true;
}

}  // namespace platform

namespace platform {

std::optional<std::string> processEnvironmentValue(DWORD processId, const std::string& name)
{
    std::ifstream file("/proc/" + std::to_string(processId) + "/environ", std::ios::binary);
    if (!file)
        return std::nullopt;
    // NUL-separated NAME=value entries.
    std::string entries((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The "=" makes the whole name match: "PATH=" does not find "PATHEXT=x".
    const std::string prefix = name + "=";
    for (size_t start = 0; start < entries.size();) {
        size_t end = entries.find('\0', start);
        // The last entry may lack its NUL; it then runs to the end of the data.
        if (end == std::string::npos)
            end = entries.size();
        if (entries.compare(start, prefix.size(), prefix) == 0)
            return entries.substr(start + prefix.size(), end - start - prefix.size());
        start = end + 1;
    }
    return std::nullopt;
}

std::string processWorkingFolder(DWORD processId)
{
    std::string link = "/proc/" + std::to_string(processId) + "/cwd";
    char target[4096];
    ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

std::string processUserName(DWORD processId)
{
    struct stat info {};
    if (::stat(("/proc/" + std::to_string(processId)).c_str(), &info) != 0)
        return {};
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A user without an entry gives 0 with a null result, so both are tested. The name points into
    // buffer and is copied into the returned string.
    if (::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(info.st_uid);
}

}  // namespace platform
