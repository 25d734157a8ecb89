#include "data/DataPathList.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "data/ConnectionManager.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/Device.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace kez {

namespace fs = std::filesystem;

namespace {

constexpr size_t kShortLength = 8;

// A label as a file name: characters a file name cannot hold become '_', and so does a leading
// '.', which would hide the folder from pruning.
std::string sanitise(const std::string& label)
{
    std::string name = label;
    for (char& c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string::npos)
            c = '_';
    }
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    return name;
}

// FNV-1a over the location's full path, without regard to case.
std::uint32_t pathHash(const std::string& path)
{
    std::uint32_t hash = 2166136261u;
    for (char c : platform::fullPath(path)) {
        hash ^= static_cast<unsigned char>(platform::asciiLower(c));
        hash *= 16777619u;
    }
    return hash;
}

std::optional<fs::path> hostFolder(const std::string& path)
{
    auto host = platform::hostPath(path);
    if (!host)
        return std::nullopt;
    return fs::path(*host);
}

}  // namespace

DataPathList::DataPathList(std::string root) : root_(std::move(root)) {}

const std::string& DataPathList::root()
{
    if (root_.empty())
        root_ = dataDirectory(CacheFolder);
    return root_;
}

std::string DataPathList::folderFor(const std::string& label)
{
    if (label.empty())
        return {};
    std::string name = sanitise(label);
    if (name.size() > kShortLength && name.find('.') == std::string::npos)
        name = name.substr(0, kShortLength) + "." + name.substr(kShortLength);
    return platform::joinPath(root(), name);
}

std::string DataPathList::folderFor(DOSDevice& device)
{
    if (!device.isFolder())
        return folderFor(device.label());
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08X", static_cast<unsigned>(pathHash(device.path())));
    std::string label = device.label();
    return platform::joinPath(root(), (label.empty() ? "folder" : sanitise(label)) + "." + hash);
}

bool DataPathList::isInUse(const std::string& folder) const
{
    for (const auto& used : inUse_)
        if (used == folder)
            return true;
    return false;
}

bool DataPathList::markInUse(const std::string& folder)
{
    if (isInUse(folder))
        return false;
    inUse_.push_back(folder);
    return true;
}

bool DataPathList::addDevice(DOSDevice& device)
{
    if (!device.isCached())
        return false;
    std::string folder = folderFor(device);
    if (folder.empty())
        return false;
    markInUse(folder);
    return true;
}

bool DataPathList::copyIndex(DOSDevice& device)
{
    std::string source = device.vehicleIndexPath();
    std::string folder = folderFor(device);
    if (source.empty() || folder.empty())
        return false;
    if (!platform::folderExists(folder)) {
        if (!CreateDirectoryA(folder.c_str(), nullptr))
            return false;
        auto host = hostFolder(folder);
        if (!host)
            return false;
        std::FILE* marker = std::fopen((*host / kMarkerName).c_str(), "wb");
        if (!marker)
            return false;
        std::fclose(marker);
    }
    return copyFile(source, platform::joinPath(folder, kIndexName));
}

bool DataPathList::update(DOSDevice& device)
{
    return addDevice(device) && copyIndex(device);
}

std::string DataPathList::cachedIndexPath(DOSDevice& device, bool copyAllowed)
{
    if (!device.isCached())
        return {};
    std::string folder = folderFor(device);
    if (folder.empty())
        return {};
    std::string index = platform::joinPath(folder, kIndexName);
    if (platform::fileExists(index))
        return index;
    if (!copyAllowed)
        return {};
    update(device);
    return cachedIndexPath(device, false);
}

bool DataPathList::copyFile(const std::string& source, const std::string& destination)
{
    auto from = platform::hostPath(source);
    auto to = platform::hostPath(destination);
    if (!from || !to)
        return false;
    // Copied beside the destination and renamed over it, so a failure never leaves half a file.
    fs::path temporary = *to + ".new";
    std::error_code error;
    if (!fs::copy_file(*from, temporary, fs::copy_options::overwrite_existing, error) ||
        (fs::rename(temporary, *to, error), error)) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

void DataPathList::prune(bool all)
{
    auto host = hostFolder(root());
    if (!host)
        return;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(*host, error)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !entry.is_directory(error))
            continue;
        if (!all && isInUse(platform::joinPath(root(), name)))
            continue;
        if (!fs::exists(entry.path() / kMarkerName, error))
            continue;  // not made by the cache
        bool empty = true;
        for (const auto& file : fs::directory_iterator(entry.path(), error)) {
            std::string fileName = file.path().filename().string();
            if (fileName.empty() || fileName[0] == '.')
                empty = empty && fileName == kMarkerName;
            else if (!file.is_regular_file(error) || !fs::remove(file.path(), error))
                empty = false;
        }
        if (empty) {
            fs::remove(entry.path() / kMarkerName, error);
            fs::remove(entry.path(), error);
        }
    }
}

DataPathList& dataPathList()
{
    static DataPathList list;
    return list;
}

void cacheDevice(DOSDevice& device)
{
    if (dataPathList().addDevice(device))
        dataPathList().update(device);
}

std::string cachedCarIndexPath(DOSDevice& device)
{
    return dataPathList().cachedIndexPath(device, true);
}

bool updateCarIndexCache(DOSDevice& device)
{
    dataPathList().update(device);
    return true;
}

bool rebuildCarIndexCache()
{
    WaitCursor wait;
    dataPathList().prune(true);
    ConnectionManager& manager = connectionManager();
    for (int i = 0; i < manager.deviceCount(); ++i)
        dataPathList().update(manager.device(i));
    return true;
}

}  // namespace kez
