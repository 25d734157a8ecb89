// Ending a program by name before the installer replaces its files. Processes are read from
// /proc: a process's name is the file name of its executable, compared whole and without regard
// to case. Only the caller's own processes are candidates (every process when it runs as root),
// never this process or its parent, and never a process whose executable cannot be read (kernel
// threads, processes of others).

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "firewall/Gatemoor.h"
#include "firewall/KillCodes.h"
#include "platform/os/Text.h"

namespace {

// The file name of the process's executable; none when it cannot be read.
std::optional<std::string> executableName(pid_t pid)
{
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char target[4096];
    ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return std::nullopt;
    std::string path(target, static_cast<size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    return path.substr(path.rfind('/') + 1);
}

std::optional<std::vector<pid_t>> processIds()
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    std::vector<pid_t> ids;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long id = std::strtol(entry->d_name, &end, 10);
        if (*entry->d_name && !*end && id > 0)
            ids.push_back(static_cast<pid_t>(id));
    }
    ::closedir(proc);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<uid_t> owner(pid_t pid)
{
    struct stat st {};
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

std::function<void(pid_t)>& candidateHook()
{
    static std::function<void(pid_t)> hook;
    return hook;
}

// Opens the process for termination (a descriptor that stays bound to it, so that a reused
// process id cannot redirect the signal), checks it is still the program asked for, and ends it.
// None when the process is gone: it ended after the list was read, or its id now names another
// program.
std::optional<std::int32_t> terminate(pid_t pid, const std::string& name)
{
    int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) {
        if (errno == ESRCH)
            return std::nullopt;
        if (errno != ENOSYS)
            return gatemoor::kKillOpenFailed;
        if (::kill(pid, SIGKILL) == 0)
            return gatemoor::kKillDone;
        return errno == ESRCH ? std::nullopt : std::optional(gatemoor::kKillFailed);
    }
    std::optional<std::int32_t> result;
    auto now = executableName(pid);
    if (now && platform::equalsIgnoreCase(*now, name)) {
        if (::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0)
            result = gatemoor::kKillDone;
        else if (errno != ESRCH)
            result = gatemoor::kKillFailed;
    }
    ::close(handle);
    return result;
}

}  // namespace

namespace gatemoor {

void setKillCandidateHook(std::function<void(pid_t)> hook) { candidateHook() = std::move(hook); }

}  // namespace gatemoor

extern "C" std::int32_t KillProcessByName(const char* processName)
{
    if (!processName || !*processName)
        return gatemoor::kKillNotFound;
    std::string name = processName;
    auto ids = processIds();
    if (!ids)
        return gatemoor::kKillListUnreadable;
    uid_t me = ::geteuid();
    pid_t self = ::getpid();
    pid_t parent = ::getppid();
    for (pid_t pid : *ids) {
        if (pid == self || pid == parent)
            continue;
        if (me != 0 && owner(pid) != me)
            continue;
        auto executable = executableName(pid);
        if (!executable || !platform::equalsIgnoreCase(*executable, name))
            continue;
        if (candidateHook())
            candidateHook()(pid);
        // A process that ended meanwhile was no candidate: the next one of the name is.
        if (auto result = terminate(pid, name))
            return *result;
    }
    return gatemoor::kKillNotFound;
}
