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

}  // namespace platform
