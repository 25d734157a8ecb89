#pragma once
// The drives that can receive copies: the fixed drives, and the network drives when asked, each
// with the space it will have free once the copies marked for removal on it are gone.

#include <cstdint>
#include <string>
#include <vector>

namespace kez {

class InstalledDiscs;

class AvailableDevices {
public:
    static constexpr const char* kDataFolder = "BRIMOLTData";
    // A drive with this much free or less receives nothing (decimal bytes, 3 GB).
    static constexpr std::int64_t kMinFreeSpace = 3'000'000'000;

    struct Device {
        std::string root;  // "c:\"
        std::string folder = kDataFolder;  // the folder on the drive that receives the copies
        std::int64_t freeSpace = 0;  // usable bytes; 0 for a drive too small
        bool selected = false;
    };

    explicit AvailableDevices(const InstalledDiscs& installed) : installed_(installed) {}

    // Rebuilds the list, drive letters a to z.
    void findDevices(bool includeNetwork);
    // The bytes free to this user on the drive, plus what the marked removals on it free; 0 when
    // that is kMinFreeSpace or less or cannot be read.
    std::int64_t measureFreeSpace(const std::string& root) const;

    int count() const { return static_cast<int>(devices_.size()); }
    // Throws std::invalid_argument for an index outside the list.
    Device& device(int index);
    const Device& device(int index) const;

private:
    const InstalledDiscs& installed_;
    std::vector<Device> devices_;
};

}  // namespace kez
