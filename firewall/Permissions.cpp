// The permission exports: open a file or folder, or a registry key, to every authenticated user.
// "Authenticated users" are the members of the local group the installation names (registry
// value "UsersGroup" beside the installation folder's "Path"; "users" when it names none): files
// and folders get a POSIX ACL entry for that group, inherited below folders through their
// default ACL; registry keys an entry for S-1-5-11 in their recorded access list.
//
// The caller is the privileged installer: whatever file, folder or key it names is opened. A
// path is opened through no link, though: it is walked one name at a time from the root, and a
// link on it is refused (ERROR_ACCESS_DENIED), never followed into a folder its planter chose.
// The drive table and the users group come from the registry, which is read only when the trust
// rules accept the hive (FileUse::Settings, as for root: nothing other users may write); another
// hive makes every call answer ERROR_ACCESS_DENIED without a log entry, since the log's place
// comes from that hive too.

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "data/DataHost.h"
#include "firewall/Gatemoor.h"
#include "platform/firewall/KeySecurity.h"
#include "platform/os/FolderEntries.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/TrustedFiles.h"
#include "reusable/DebugLog.h"

namespace {

constexpr DWORD kKeyAllAccess = 0xF003F;
constexpr DWORD kObjectAndContainerInherit = 3;
constexpr const char* kAuthenticatedUsers = "S-1-5-11";
constexpr const char* kDefaultUsersGroup = "users";
constexpr LONG kNoneMapped = 1332;  // ERROR_NONE_MAPPED

LONG win32FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

LONG fail(const std::string& step, const std::string& argument, const char* message, LONG error)
{
    BRReusable::logSystemError("SetObjectPermissions calling " + step + "(" + argument + "\")",
                               message, static_cast<DWORD>(error));
    return error;
}

LONG failGet(const std::string& name, LONG error)
{
    return fail("AtlGetDacl", name, "Failed to retrieve DACL.", error);
}
LONG failAdd(LONG error)
{
    return fail("CDacl::AddAllowedAce", "\"AuthenticatedUser", "Failed to add ACE.", error);
}
LONG failSet(const std::string& name, LONG error)
{
    return fail("AtlSetDacl", name, "Failed to set Dacl.", error);
}

// Whether the registry may be read: a hive that is missing reads as an empty one.
bool hiveTrusted()
{
    struct stat entry {};
    if (::lstat(platform::Registry::hivePath().c_str(), &entry) != 0 && errno == ENOENT)
        return true;
    return !platform::Registry::hiveProblem();
}

std::string usersGroup()
{
    auto group = platform::Registry::readString(kez::kInstallationKey, "UsersGroup");
    return group && !group->empty() ? *group : kDefaultUsersGroup;
}

// Gives the group every access (read, write, execute: all a file has) in one of the file's ACLs (the access ACL, or the default ACL
// that a folder's new files and subfolders inherit). POSIX ACLs hold one entry per group, so a
// second call finds the entry there already and sets it again.
LONG addGroupEntry(acl_t& acl, gid_t group)
{
    acl_entry_t entry = nullptr;
    bool found = false;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) == 0 && tag == ACL_GROUP) {
            auto* qualifier = static_cast<gid_t*>(acl_get_qualifier(entry));
            bool same = qualifier && *qualifier == group;
            acl_free(qualifier);
            if (same) {
                found = true;
                break;
            }
        }
    }
    if (!found) {
        if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, ACL_GROUP) != 0 ||
            acl_set_qualifier(entry, &group) != 0)
            return win32FromErrno(errno);
    }
    acl_permset_t permissions;
    if (acl_get_permset(entry, &permissions) != 0 || acl_clear_perms(permissions) != 0 ||
        acl_add_perm(permissions, ACL_READ) != 0 || acl_add_perm(permissions, ACL_WRITE) != 0 ||
        acl_add_perm(permissions, ACL_EXECUTE) != 0 || acl_set_permset(entry, permissions) != 0 ||
        acl_calc_mask(&acl) != 0)
        return win32FromErrno(errno);
    return ERROR_SUCCESS;
}

struct AclHolder {
    acl_t acl = nullptr;
    ~AclHolder()
    {
        if (acl)
            acl_free(acl);
    }
};

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Where giving the group its entry failed, and the error.
struct EntryFailure {
    enum Step { Get, Add, Set } step;
    LONG error;
};

// Gives the group its entry in the ACLs of what the descriptor opened: the access ACL, and for a
// folder the default ACL its new entries inherit (started from the access ACL when it has none).
std::optional<EntryFailure> giveGroupEntry(int fd, bool folder, gid_t group)
{
    // The ACLs are read and written through the descriptor of what the walk opened.
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    AclHolder access, inherited;
    access.acl = acl_get_file(opened.c_str(), ACL_TYPE_ACCESS);
    if (!access.acl)
        return EntryFailure{EntryFailure::Get, win32FromErrno(errno)};
    if (folder) {
        inherited.acl = acl_get_file(opened.c_str(), ACL_TYPE_DEFAULT);
        if (!inherited.acl)
            return EntryFailure{EntryFailure::Get, win32FromErrno(errno)};
        if (acl_entries(inherited.acl) == 0) {  // none yet: start from the folder's own
            acl_free(inherited.acl);
            inherited.acl = acl_dup(access.acl);
            if (!inherited.acl)
                return EntryFailure{EntryFailure::Get, win32FromErrno(errno)};
        }
    }
    if (LONG error = addGroupEntry(access.acl, group); error != ERROR_SUCCESS)
        return EntryFailure{EntryFailure::Add, error};
    if (folder)
        if (LONG error = addGroupEntry(inherited.acl, group); error != ERROR_SUCCESS)
            return EntryFailure{EntryFailure::Add, error};
    if (acl_set_file(opened.c_str(), ACL_TYPE_ACCESS, access.acl) != 0 ||
        (folder && acl_set_file(opened.c_str(), ACL_TYPE_DEFAULT, inherited.acl) != 0))
        return EntryFailure{EntryFailure::Set, win32FromErrno(errno)};
    return std::nullopt;
}

// The entry is inheritable, and what the folder holds already inherits it, as on the platform an
// inheritable entry set on a folder goes down to its files and subfolders: every file and folder
// below, walked by descriptor. A link is passed over (what it leads to is no part of the folder),
// as is what cannot be opened or changed (another user's file): the folder's own entry is what
// was asked for.
void giveGroupEntryBelow(int folder, gid_t group, int level)
{
    if (level >= platform::kMostFolderLevels)
        return;
    int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        Descriptor child;
        child.fd = ::openat(folder, entry->d_name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (child.fd < 0 || ::fstat(child.fd, &st) != 0)
            continue;
        if (S_ISREG(st.st_mode)) {
            giveGroupEntry(child.fd, false, group);
        } else if (S_ISDIR(st.st_mode)) {
            Descriptor below;
            below.fd =
                ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat opened {};
            if (below.fd < 0 || ::fstat(below.fd, &opened) != 0 || opened.st_ino != st.st_ino ||
                opened.st_dev != st.st_dev)
                continue;  // gone, or swapped meanwhile
            giveGroupEntry(below.fd, true, group);
            giveGroupEntryBelow(below.fd, group, level + 1);
        }
    }
    ::closedir(dir);
}

LONG setFilePermissions(const std::string& name)
{
    if (!hiveTrusted())
        return ERROR_ACCESS_DENIED;
    auto host = platform::hostPath(name);
    if (!host)
        return failGet(name, ERROR_FILE_NOT_FOUND);
    Descriptor object;
    object.fd = platform::openWithoutLinks(*host, O_PATH);
    if (object.fd < 0)
        return failGet(name, errno == ELOOP ? ERROR_ACCESS_DENIED : win32FromErrno(errno));
    struct stat st {};
    if (::fstat(object.fd, &st) != 0)
        return failGet(name, win32FromErrno(errno));
    const bool folder = S_ISDIR(st.st_mode);
    std::string groupName = usersGroup();
    struct group* group = ::getgrnam(groupName.c_str());
    if (!group)
        return failAdd(kNoneMapped);
    if (auto failure = giveGroupEntry(object.fd, folder, group->gr_gid)) {
        switch (failure->step) {
        case EntryFailure::Get: return failGet(name, failure->error);
        case EntryFailure::Add: return failAdd(failure->error);
        case EntryFailure::Set: return failSet(name, failure->error);
        }
    }
    if (folder) {
        Descriptor listed;
        listed.fd = ::openat(object.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed.fd >= 0)
            giveGroupEntryBelow(listed.fd, group->gr_gid, 0);
    }
    return ERROR_SUCCESS;
}

LONG setKeyPermissions(const std::string& name)
{
    if (!hiveTrusted())
        return ERROR_ACCESS_DENIED;
    auto keyPath = platform::firewall::registryPathOfSecurityName(name);
    if (!keyPath)
        return failGet(name, ERROR_INVALID_PARAMETER);
    std::vector<platform::firewall::KeyAccessEntry> entries;
    if (LONG error = platform::firewall::readKeyAccessList(*keyPath, entries);
        error != ERROR_SUCCESS)
        return failGet(name, error);
    entries.push_back({kAuthenticatedUsers, kKeyAllAccess, kObjectAndContainerInherit});
    if (LONG error = platform::firewall::writeKeyAccessList(*keyPath, entries);
        error != ERROR_SUCCESS)
        return failSet(name, error);
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

// No name, or an empty one, names nothing: an empty path would otherwise be the caller's current
// folder.
std::int32_t SetFilePermissions(const char* path)
{
    if (!path || !*path)
        return failGet("", ERROR_INVALID_PARAMETER);
    return setFilePermissions(path);
}

std::int32_t SetRegKeyPermissions(const char* keyName)
{
    if (!keyName || !*keyName)
        return failGet("", ERROR_INVALID_PARAMETER);
    return setKeyPermissions(keyName);
}

}  // extern "C"
