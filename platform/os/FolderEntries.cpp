#include "platform/os/FolderEntries.h"

#include <sys/stat.h>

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

}  // namespace platform
