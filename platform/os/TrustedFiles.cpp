#include "platform/os/TrustedFiles.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Who may write an entry through its group class: the owning group, and the named users and
// groups of its access ACL as far as the ACL's mask lets them write.
struct GroupWriters {
    std::vector<uid_t> users;
    std::vector<gid_t> groups;
};

GroupWriters groupWriters(const std::string& path, const struct stat& entry)
{
    GroupWriters writers;
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl || acl_equiv_mode(acl, nullptr) == 0) {  // the mode bits say it all
        if (acl)
            acl_free(acl);
        if (entry.st_mode & S_IWGRP)
            writers.groups.push_back(entry.st_gid);
        return writers;
    }
    // The group bits of the mode are the ACL's mask: what no entry of the group class exceeds.
    const bool maskWrites = (entry.st_mode & S_IWGRP) != 0;
    acl_entry_t item = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &item) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t permissions = nullptr;
        if (acl_get_tag_type(item, &tag) != 0 || acl_get_permset(item, &permissions) != 0 ||
            acl_get_perm(permissions, ACL_WRITE) != 1 || !maskWrites)
            continue;
        if (tag == ACL_GROUP_OBJ) {
            writers.groups.push_back(entry.st_gid);
        } else if (tag == ACL_USER || tag == ACL_GROUP) {
            void* qualifier = acl_get_qualifier(item);
            if (!qualifier)
                continue;
            if (tag == ACL_USER)
                writers.users.push_back(*static_cast<uid_t*>(qualifier));
            else
                writers.groups.push_back(*static_cast<gid_t*>(qualifier));
            acl_free(qualifier);
        }
    }
    acl_free(acl);
    return writers;
}

// The groups of the running user.
std::vector<gid_t> ownGroups()
{
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<size_t>(std::max(n, 0)));
    groups.push_back(::getegid());
    return groups;
}

bool isOwnGroup(gid_t group, const std::vector<gid_t>& own)
{
    return std::find(own.begin(), own.end(), group) != own.end();
}

// Whether a user is a member of a group (as its primary group, or listed in it).
bool isMember(uid_t user, gid_t group)
{
    std::vector<char> buffer(16384);
    passwd account{};
    passwd* foundAccount = nullptr;
    if (::getpwuid_r(user, &account, buffer.data(), buffer.size(), &foundAccount) != 0 ||
        !foundAccount)
        return false;
    if (account.pw_gid == group)
        return true;
    const std::string name = account.pw_name;
    struct group entry {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &foundGroup) != 0 ||
        !foundGroup)
        return false;
    for (char** member = entry.gr_mem; member && *member; ++member)
        if (name == *member)
            return true;
    return false;
}

// For settings read by a user other than root: whether those who may write the entry through
// its group class are all the running user's own groups (or root, or the running user).
bool sharedWriters(const std::string& path, const struct stat& entry)
{
    const GroupWriters writers = groupWriters(path, entry);
    const std::vector<gid_t> own = ownGroups();
    return std::all_of(writers.users.begin(), writers.users.end(),
                       [](uid_t u) { return u == 0 || u == ::geteuid(); }) &&
           std::all_of(writers.groups.begin(), writers.groups.end(),
                       [&](gid_t g) { return isOwnGroup(g, own); });
}

// For settings read by a user other than root: whether another user's entry lies in a folder
// that a group of the running user's may write, and that user is a member of that group.
bool sharedOwner(uid_t owner, const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    const std::vector<gid_t> own = ownGroups();
    const GroupWriters writers = groupWriters(folder, info);
    return std::any_of(writers.groups.begin(), writers.groups.end(),
                       [&](gid_t g) { return isOwnGroup(g, own) && isMember(owner, g); });
}

// Why one file or folder of a path (links not followed) is not trusted; empty when it is.
// `folder` is the folder that holds it.
std::string entryReason(const std::string& path, const std::string& folder, FileUse use)
{
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return path + " cannot be examined";
    const bool shared = use == FileUse::Settings && ::geteuid() != 0;
    if (entry.st_uid != 0 && entry.st_uid != ::geteuid() &&
        !(shared && sharedOwner(entry.st_uid, folder)))
        return path + " belongs to another user";
    if (S_ISLNK(entry.st_mode))
        return {};  // its owner alone may change it; what it leads to is examined too
    const bool sticky = S_ISDIR(entry.st_mode) && (entry.st_mode & S_ISVTX);
    if ((entry.st_mode & S_IWOTH) && !sticky)
        return path + " can be written by all users";
    if ((entry.st_mode & S_IWGRP) && !sticky && !(shared && sharedWriters(path, entry)))
        return path + " can be written by its group";
    return {};
}

// Why the path or a folder above it is not trusted, as written (links not followed).
std::string chainReason(const std::string& absolute, FileUse use)
{
    for (std::size_t end = absolute.size(); end != std::string::npos && end > 0;
         end = absolute.rfind('/', end - 1)) {
        const std::size_t slash = absolute.rfind('/', end - 1);
        const std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
        if (std::string reason = entryReason(absolute.substr(0, end), folder, use);
            !reason.empty())
            return reason;
    }
    return entryReason("/", "/", use);
}

}  // namespace

std::string untrustedReason(const std::string& hostPath, FileUse use)
{
    std::string absolute = hostPath;
    if (absolute.empty() || absolute[0] != '/') {
        char folder[PATH_MAX];
        if (!::getcwd(folder, sizeof folder))
            return hostPath + " cannot be examined";
        absolute = std::string(folder) + "/" + hostPath;
    }
    if (std::string reason = chainReason(absolute, use); !reason.empty())
        return reason;
    // The links on the way lead somewhere else, which must hold as well.
    char* resolved = ::realpath(absolute.c_str(), nullptr);
    if (!resolved)
        return hostPath + " cannot be examined";
    std::string real = resolved;
    std::free(resolved);
    return real == absolute ? std::string() : chainReason(real, use);
}

int openWithoutLinks(const std::string& hostPath, int flags, unsigned mode)
{
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= hostPath.size();) {
        const std::size_t end = std::min(hostPath.find('/', start), hostPath.size());
        if (std::string name = hostPath.substr(start, end - start); !name.empty() && name != ".")
            names.push_back(std::move(name));
        start = end + 1;
    }
    int at = ::open(hostPath.starts_with("/") ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; at >= 0 && i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        // What the name is now, a link opened as itself; judged on what was opened.
        int next = ::openat(at, names[i].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && last && errno == ENOENT && (flags & O_CREAT)) {
            // A new file: made here and now, never one that appeared meanwhile.
            next = ::openat(at, names[i].c_str(), flags | O_NOFOLLOW | O_EXCL | O_NOCTTY | O_CLOEXEC,
                            static_cast<mode_t>(mode));
            const int error = errno;
            ::close(at);
            errno = error;
            return next;
        }
        const int error = errno;
        ::close(at);
        errno = error;
        at = next;
        if (at < 0)
            return -1;
        struct stat entry {};
        int refusal = 0;
        if (::fstat(at, &entry) != 0)
            refusal = errno;
        else if (S_ISLNK(entry.st_mode) || (!S_ISDIR(entry.st_mode) && entry.st_nlink > 1))
            refusal = ELOOP;
        else if (!last && !S_ISDIR(entry.st_mode))
            refusal = ENOTDIR;
        else if (last && !(flags & O_PATH) && !S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode))
            refusal = ENXIO;
        if (refusal) {
            ::close(at);
            errno = refusal;
            return -1;
        }
    }
    if (at < 0 || (flags & O_PATH))
        return at;
    // Opened as asked through the descriptor of what was judged, never by its name again.
    const std::string self = "/proc/self/fd/" + std::to_string(at);
    const int opened = ::open(self.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_NOCTTY | O_CLOEXEC);
    const int error = errno;
    ::close(at);
    errno = error;
    return opened;
}

std::string loaderPath(const std::string& hostPath)
{
    return hostPath.find('/') == std::string::npos ? "./" + hostPath : hostPath;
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

int kezLoaderPath(const char* hostPath, char* buffer, size_t size)
{
    const std::string path = platform::loaderPath(hostPath ? hostPath : "");
    if (path.size() >= size)
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}
