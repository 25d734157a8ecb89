#pragma once
// The data copies already installed on this machine, as the settings file ("DeviceWindow" keys
// "Device_%d", "Subset_%d", "Final_%d") and the parts-catalog registry value "DataLocation" name
// them, and the kind of every drive letter. The user may mark copies for removal; the copy worker
// removes them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kez {

class InstalledDiscs {
public:
    // The parts-catalog data folder in the machine registry.
    static constexpr const char* kCatalogKey = "Software\\QSCommercial\\QSCatalog";
    static constexpr const char* kCatalogValue = "DataLocation";
    // Longer registry values are not read.
    static constexpr size_t kMaxCatalogLocation = 127;

    enum DriveKind : std::int32_t {
        kNoDrive = 0,
        kRemovableDrive = 1,
        kFixedDrive = 2,
        kNetworkDrive = 3,
        kCdRomDrive = 4,
    };

    struct InstalledDisc {
        std::int64_t size = 0;  // bytes that removing the copy frees, once measured
        std::string description;  // the marker's first line, or the catalog's description
        std::string folder;
        std::string settingsKey;  // such as "Device_3"; empty for the catalog location
        std::string cidFile;  // the name of the copy's identifying "*.cid" file, if any
        std::int32_t entryCount = 0;  // entries below the folder, once measured
        bool remove = true;  // marked for removal
        bool shown = false;  // offered under the current filter
        bool onNetwork = false;
        bool removed = false;  // the copy worker removed it
        bool cached = false;  // its setting keeps a local copy of the vehicle index (",1")
    };

    // Takes the kind of every drive letter; the table is not refreshed later.
    InstalledDiscs();

    // Scans the settings and the registry while nothing has been found, then sets `shown`:
    // copies on fixed drives, and on network drives when asked.
    void findInstalled(bool includeNetwork);

    int count() const { return static_cast<int>(discs_.size()); }
    // Throws std::invalid_argument for an index outside the list.
    InstalledDisc& disc(int index);
    const InstalledDisc& disc(int index) const;

    // The kind of a drive letter (either case), kNoDrive for anything but a letter.
    DriveKind driveKind(char letter) const;
    // The kind of the drive a folder's first character names.
    DriveKind driveKindOf(const std::string& folder) const;

    // The first line of the folder's "brimolt.ver" without its line end; empty when there is
    // none.
    static std::string readVersionText(const std::string& folder);
    // "Quelsand Catalog Data " and a short version from the marker of the catalog location's data
    // folder; empty when that folder has no marker.
    static std::string catalogDescription(const std::string& location);
    // The last entry of the copy's folder whose name contains ".cid".
    static void findCatalogIdFile(InstalledDisc& disc);

private:
    void addFromSetting(const std::string& value, const std::string& key);
    void addCatalogLocation();
    void applyFilter(bool includeNetwork);

    std::array<DriveKind, 26> driveKinds_{};
    std::vector<InstalledDisc> discs_;
};

// Whether the copy worker may remove a data copy's folder: it holds the marker "brimolt.ver" or
// an identifying ".cid" file, is no drive root, and neither is nor holds the installation folder.
bool isRemovableCopy(const std::string& folder, const std::string& installFolder);

// The size of everything inside a folder, each entry's length raised to a whole number of
// 2048-byte sectors (folders count 0), adding one to `entryCount` for every file and folder
// below it. A folder that cannot be read counts nothing.
std::int64_t measureFolder(const std::string& folder, std::int32_t& entryCount);

}  // namespace kez
