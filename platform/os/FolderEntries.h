#pragma once
// The entries of one folder as the programs walk them: every name but "." and "..", in the order
// the file system lists them.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
    std::string name;
    std::string path;  // the folder, "\" and the name
    bool isFolder = false;  // a real folder, never a link to one
    std::int64_t size = 0;  // a file's length
};

// Nothing for a folder that cannot be listed.
std::vector<FolderEntry> folderEntries(const std::string& folder);

// The folder with one "\" at its end.
std::string withBackslash(std::string folder);

// Removes the entry `name` of the folder open at `parent` and, when it is a folder, everything
// below it, walking by descriptor (openat, unlinkat): a link is removed as a link, and a name
// that another user swaps for a link while the walk runs leads nowhere else. True when nothing of
// that name is left. Folders deeper than the walk goes (kMostFolderLevels) are left.
bool removeTreeAt(int parent, const std::string& name);
// Removes everything below the folder open at `folder` in the same way; true when it is empty.
bool emptyFolderAt(int folder);

inline constexpr int kMostFolderLevels = 256;

}  // namespace platform
