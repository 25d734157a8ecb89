#include "copywizard/InstalledDiscs.h"

#include <cstdio>

#include "copywizard/AvailableDiscs.h"
#include "platform/os/FolderEntries.h"
#include "copywizard/IndexedAccess.h"
#include "data/DataLocationList.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "shell/reusable/RegistryKey.h"
#include "shell/settings/ProfileFunctions.h"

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
    disc.folder = parseDeviceSetting(value).path;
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

std::int64_t measureFolder(const std::string& folder, std::int32_t& entryCount)
{
    std::int64_t total = 0;
    for (const auto& entry : folderEntries(folder)) {
        ++entryCount;
        total += roundToSector(entry.size);
        if (entry.isFolder)
            total += measureFolder(entry.path, entryCount);
    }
    return total;
}

}  // namespace kez
