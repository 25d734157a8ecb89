#include "platform/os/FolderEntries.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Paths.h"

namespace platform {

std::string withBackslash(std::string folder)
{
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::vector<FolderEntry> folderEntries(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    const std::string prefix = withBackslash(folder);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((prefix + "*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        FolderEntry entry{name, prefix + name, false, 0};
        // A link counts as a file: removing it removes the link, not what it points to.
        auto host = platform::hostPath(entry.path);
        struct stat status {};
        if (host && ::lstat(host->c_str(), &status) == 0) {
            entry.isFolder = S_ISDIR(status.st_mode);
            entry.size = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
        }
        entries.push_back(std::move(entry));
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return entries;
}

namespace {

bool emptyFolderBelow(int folder, int levels);

bool removeTreeBelow(int parent, const std::string& name, int levels)
{
    const int folder =
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (folder < 0) {
        if (errno == ENOENT)
            return true;
        // A link (ELOOP) or a file (ENOTDIR) goes by its name alone.
        if (errno != ELOOP && errno != ENOTDIR)
            return false;
        return ::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT;
    }
    const bool emptied = levels > 0 && emptyFolderBelow(folder, levels - 1);
    ::close(folder);
    return emptied && (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool emptyFolderBelow(int folder, int levels)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    bool emptied = true;
    for (const auto& name : names)
        emptied = removeTreeBelow(folder, name, levels) && emptied;
    return emptied;
}

}  // namespace

bool removeTreeAt(int parent, const std::string& name)
{
    return removeTreeBelow(parent, name, kMostFolderLevels);
}

bool emptyFolderAt(int folder) { return emptyFolderBelow(folder, kMostFolderLevels); }

}  // namespace platform
