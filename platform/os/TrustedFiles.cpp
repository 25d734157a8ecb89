#include "platform/os/TrustedFiles.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Why one file or folder of a path (links not followed) is not trusted; empty when it is.
std::string entryReason(const std::string& path)
{
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return path + " cannot be examined";
    if (entry.st_uid != 0 && entry.st_uid != ::geteuid())
        return path + " belongs to another user";
    if (S_ISLNK(entry.st_mode))
        return {};  // its owner alone may change it; what it leads to is examined too
    const bool sticky = S_ISDIR(entry.st_mode) && (entry.st_mode & S_ISVTX);
    if ((entry.st_mode & S_IWOTH) && !sticky)
        return path + " can be written by all users";
    if ((entry.st_mode & S_IWGRP) && !sticky)
        return path + " can be written by its group";
    return {};
}

// Why the path or a folder above it is not trusted, as written (links not followed).
std::string chainReason(const std::string& absolute)
{
    for (std::size_t end = absolute.size(); end != std::string::npos && end > 0;
         end = absolute.rfind('/', end - 1)) {
        if (std::string reason = entryReason(absolute.substr(0, end)); !reason.empty())
            return reason;
    }
    return entryReason("/");
}

}  // namespace

std::string untrustedReason(const std::string& hostPath)
{
    std::string absolute = hostPath;
    if (absolute.empty() || absolute[0] != '/') {
        char folder[PATH_MAX];
        if (!::getcwd(folder, sizeof folder))
            return hostPath + " cannot be examined";
        absolute = std::string(folder) + "/" + hostPath;
    }
    if (std::string reason = chainReason(absolute); !reason.empty())
        return reason;
    // The links on the way lead somewhere else, which must hold as well.
    char* resolved = ::realpath(absolute.c_str(), nullptr);
    if (!resolved)
        return hostPath + " cannot be examined";
    std::string real = resolved;
    std::free(resolved);
    return real == absolute ? std::string() : chainReason(real);
}

}  // namespace platform

int kezUntrustedFile(const char* hostPath, char* reason, size_t size)
{
    const std::string why = platform::untrustedReason(hostPath ? hostPath : "");
    if (why.empty())
        return 0;
    if (size > 0) {
        const size_t kept = std::min(why.size(), size - 1);
        std::memcpy(reason, why.data(), kept);
        reason[kept] = '\0';
    }
    return 1;
}
