#include "data/DataFolders.h"

#include <mutex>
#include <stdexcept>

#include "data/DataHost.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

struct FolderRow {
    int kind;
    const char* key;
    const char* defaultFolder;
};

constexpr FolderRow kFolders[] = {
    {EstimateFolder, "Estimate", "estimate"},
    {AnnotationFolder, "Annotation", "annotate"},
    {CacheFolder, "Cache", "cache"},
    {CustomItemsFolder, "CustomItems", "estimate"},
    {LocalDataFolder, "LocalData", ""},
};

const FolderRow* rowOf(int kind)
{
    for (const auto& row : kFolders)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

std::mutex baseMutex;
std::string baseFolder;

// Creates every folder along the path that does not exist; failures are left to the callers that
// open files there.
void createFolders(const std::string& folder)
{
    for (size_t i = 1; i < folder.size(); ++i) {
        if (folder[i] != '\\' && folder[i] != '/')
            continue;
        std::string prefix = folder.substr(0, i);
        if (!prefix.empty() && prefix.back() != ':' && !platform::folderExists(prefix))
            CreateDirectoryA(prefix.c_str(), nullptr);
    }
    char last = folder.empty() ? '\\' : folder.back();
    if (last != '\\' && last != '/' && !platform::folderExists(folder))
        CreateDirectoryA(folder.c_str(), nullptr);
}

}  // namespace

std::string dataBaseFolder()
{
    std::lock_guard lock(baseMutex);
    if (baseFolder.empty()) {
        // As long as the folder is: a host folder may be longer than a Windows path can be.
        const DWORD needed = GetCurrentDirectoryA(0, nullptr);
        std::string buffer(needed, '\0');
        const DWORD n = needed ? GetCurrentDirectoryA(needed, buffer.data()) : 0;
        if (n > 0 && n < needed)
            baseFolder = buffer.substr(0, n);
    }
    return baseFolder;
}

void setDataBaseFolder(const std::string& folder)
{
    std::lock_guard lock(baseMutex);
    baseFolder = folder;
}

std::optional<std::string> installationFolder()
{
    constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE\\";
    std::string key = kInstallationKey;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.substr(kRoot.size()).c_str(), 0, KEY_READ,
                      &opened) != ERROR_SUCCESS)
        return std::nullopt;
    RegCloseKey(opened);
    std::string folder = platform::Registry::readString(key, "Path").value_or("");
    return folder.empty() ? std::string(".") : folder;
}

std::string dataDirectoryName(int kind, const std::string& base)
{
    const FolderRow* row = rowOf(kind);
    if (!row)
        return {};
    std::string folder = getProfileString("Directories", row->key, "");
    if (folder.empty())
        folder = *row->defaultFolder ? platform::joinPath(base, row->defaultFolder) : base;
    return folder;
}

std::string dataDirectory(int kind)
{
    std::string folder = dataDirectoryName(kind, dataBaseFolder());
    if (folder.empty())
        return {};
    if (!platform::folderExists(folder))
        createFolders(folder);
    return folder;
}

std::string dataFilePath(int kind, const std::string& fileName)
{
    if (!rowOf(kind))
        throw std::invalid_argument("no data folder of this kind");
    std::string folder = dataDirectory(kind);
    return folder.empty() ? "\\" + fileName : platform::joinPath(folder, fileName);
}

bool setDataDirectory(int kind, const std::string& folder)
{
    const FolderRow* row = rowOf(kind);
    return !row || writeProfileString("Directories", row->key, folder) != 0;
}

}  // namespace kez
