#include "copywizard/InstalledDiscs.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "copywizard/AvailableDiscs.h"
#include "platform/os/FolderEntries.h"
#include "copywizard/IndexedAccess.h"
#include "data/DataLocationList.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "reusable/RegistryKey.h"
#include "settings/ProfileFunctions.h"

namespace kez {

using platform::folderEntries;
using platform::withBackslash;

namespace {

constexpr const char* kMarkerFile = "brimolt.ver";
constexpr size_t kMaxVersionLine = 254;
constexpr const char* kKeyFamilies[] = {"Device_%d", "Subset_%d", "Final_%d"};

InstalledDiscs::DriveKind kindOfType(UINT type)
{
    switch (type) {
    case DRIVE_REMOVABLE:
        return InstalledDiscs::kRemovableDrive;
    case DRIVE_FIXED:
        return InstalledDiscs::kFixedDrive;
    case DRIVE_REMOTE:
        return InstalledDiscs::kNetworkDrive;
    case DRIVE_CDROM:
        return InstalledDiscs::kCdRomDrive;
    default:
        return InstalledDiscs::kNoDrive;
    }
}

std::string formatKey(const char* family, int n)
{
    char key[32];
    std::snprintf(key, sizeof key, family, n);
    return key;
}

// The folder as the host names it, without links and dots; empty when it names nothing.
std::string canonicalHostPath(const std::string& folder)
{
    auto host = platform::hostPath(folder);
    if (!host)
        return {};
    std::error_code error;
    std::string path = std::filesystem::weakly_canonical(*host, error).string();
    return error ? std::string() : path;
}

bool hasIdentifyingFile(const std::string& folder)
{
    for (const auto& entry : folderEntries(folder)) {
        if (entry.isFolder)
            continue;
        std::string lower = platform::toLower(entry.name);
        if (lower == kMarkerFile || (lower.size() > 4 && lower.ends_with(".cid")))
            return true;
    }
    return false;
}

// The walk of measureFolder on the host folder: one directory read and one status per entry,
// links counted as files and never followed.
std::int64_t measureHostFolder(int parent, const char* name, std::int32_t& entryCount,
                               bool followLink = false)
{
    int folder = ::openat(parent, name,
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (folder < 0)
        return 0;
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return 0;
    }
    std::int64_t total = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ++entryCount;
        if (S_ISDIR(status.st_mode))
            total += measureHostFolder(folder, entry->d_name, entryCount);
        else if (S_ISREG(status.st_mode))
            total += roundToSector(static_cast<std::int64_t>(status.st_size));
    }
    ::closedir(listing);
    return total;
}

}  // namespace

InstalledDiscs::InstalledDiscs()
{
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        std::string root = std::string(1, letter) + ":\\";
        driveKinds_[static_cast<size_t>(letter - 'a')] = kindOfType(GetDriveTypeA(root.c_str()));
    }
}

InstalledDiscs::InstalledDisc& InstalledDiscs::disc(int index)
{
    return elementAt(discs_, index, "installed copy");
}

const InstalledDiscs::InstalledDisc& InstalledDiscs::disc(int index) const
{
    return elementAt(discs_, index, "installed copy");
}

InstalledDiscs::DriveKind InstalledDiscs::driveKind(char letter) const
{
    letter = platform::asciiLower(letter);
    return letter >= 'a' && letter <= 'z' ? driveKinds_[static_cast<size_t>(letter - 'a')]
                                          : kNoDrive;
}

InstalledDiscs::DriveKind InstalledDiscs::driveKindOf(const std::string& folder) const
{
    return folder.empty() ? kNoDrive : driveKind(folder[0]);
}

void InstalledDiscs::findInstalled(bool includeNetwork)
{
    if (discs_.empty()) {
        for (const char* family : kKeyFamilies) {
            for (int n = 0; n <= kMaxDeviceKey; ++n) {
                std::string key = formatKey(family, n);
                std::string value = getProfileString("DeviceWindow", key, "");
                if (!value.empty())
                    addFromSetting(value, key);
            }
        }
        addCatalogLocation();
    }
    applyFilter(includeNetwork);
}

void InstalledDiscs::addFromSetting(const std::string& value, const std::string& key)
{
    InstalledDisc disc;
    const DeviceSetting setting = parseDeviceSetting(value);
    disc.folder = setting.path;
    disc.cached = setting.cached;
    disc.description = readVersionText(disc.folder);
    disc.settingsKey = key;
    disc.onNetwork = driveKindOf(disc.folder) == kNetworkDrive;
    findCatalogIdFile(disc);
    discs_.push_back(std::move(disc));
}

void InstalledDiscs::addCatalogLocation()
{
    auto key = BRReusable::RegistryKey::localMachine().openSubKey(kCatalogKey, KEY_QUERY_VALUE);
    std::string location;
    if (!key.isOpen() || !key.queryString(kCatalogValue, location) ||
        location.size() > kMaxCatalogLocation)
        return;
    std::string description = catalogDescription(location);
    if (description.empty())
        return;
    InstalledDisc disc;
    disc.description = std::move(description);
    std::string folder = withBackslash(location);
    for (size_t at; (at = folder.find("QSCatalog\\")) != std::string::npos;)
        folder.erase(at, std::string_view("QSCatalog\\").size());
    disc.folder = std::move(folder);
    findCatalogIdFile(disc);
    disc.onNetwork = driveKindOf(disc.folder) == kNetworkDrive;
    discs_.push_back(std::move(disc));
}

void InstalledDiscs::applyFilter(bool includeNetwork)
{
    for (auto& disc : discs_)
        disc.shown = driveKindOf(disc.folder) == kFixedDrive || (includeNetwork && disc.onNetwork);
}

std::string InstalledDiscs::readVersionText(const std::string& folder)
{
    std::FILE* file = platform::openFile(withBackslash(folder) + kMarkerFile, "rb");
    if (!file)
        return {};
    char line[kMaxVersionLine + 1] = {};
    std::string text = std::fgets(line, sizeof line, file) ? line : "";
    std::fclose(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string InstalledDiscs::catalogDescription(const std::string& location)
{
    std::string folder = location;
    std::string lower = location;
    for (char& c : lower)
        c = platform::asciiLower(c);
    if (size_t at = lower.find("\\qscatalog"); at != std::string::npos)
        folder = location.substr(0, at);
    std::string text = readVersionText(folder);
    if (text.empty())
        return {};
    if (size_t q = text.find('Q'); q != std::string::npos)
        text = text.substr(q, 5);
    return "Quelsand Catalog Data " + text;
}

void InstalledDiscs::findCatalogIdFile(InstalledDisc& disc)
{
    for (const auto& entry : folderEntries(disc.folder))
        if (entry.name.find(".cid") != std::string::npos)
            disc.cidFile = entry.name;
}

bool isRemovableCopy(const std::string& folder, const std::string& installFolder)
{
    const std::string path = canonicalHostPath(folder);
    const bool driveRoot = folder.size() >= 2 && folder[1] == ':' &&
                           platform::fullPath(folder).size() <= 3;
    if (path.empty() || path == "/" || driveRoot)
        return false;
    if (!hasIdentifyingFile(folder))
        return false;
    const std::string install = canonicalHostPath(installFolder);
    if (!install.empty() && (install == path || install.starts_with(path + "/")))
        return false;
    return true;
}

std::int64_t measureFolder(const std::string& folder, std::int32_t& entryCount)
{
    auto host = platform::hostPath(folder);
    if (!host)
        return 0;
    return measureHostFolder(AT_FDCWD, host->c_str(), entryCount, true);
}

}  // namespace kez
