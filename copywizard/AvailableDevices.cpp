#include "copywizard/AvailableDevices.h"

#include <algorithm>
#include <cstdint>

#include "copywizard/IndexedAccess.h"
#include "copywizard/InstalledDiscs.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace kez {

void AvailableDevices::findDevices(bool includeNetwork)
{
    devices_.clear();
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        std::string root = std::string(1, letter) + ":\\";
        UINT type = GetDriveTypeA(root.c_str());
        if (type == DRIVE_FIXED || (includeNetwork && type == DRIVE_REMOTE))
            devices_.push_back({root, kDataFolder, measureFreeSpace(root), false});
    }
}

std::int64_t AvailableDevices::measureFreeSpace(const std::string& root) const
{
    ULARGE_INTEGER available{};
    if (root.empty() || !GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr))
        return 0;
    auto free = static_cast<std::int64_t>(std::min<std::uint64_t>(available.QuadPart, INT64_MAX / 2));
    for (int i = 0; i < installed_.count(); ++i) {
        const auto& copy = installed_.disc(i);
        if (copy.remove && !copy.folder.empty() &&
            platform::asciiLower(copy.folder[0]) == platform::asciiLower(root[0]))
            free += copy.size;
    }
    return free > kMinFreeSpace ? free : 0;
}

AvailableDevices::Device& AvailableDevices::device(int index)
{
    return elementAt(devices_, index, "drive");
}

const AvailableDevices::Device& AvailableDevices::device(int index) const
{
    return elementAt(devices_, index, "drive");
}

}  // namespace kez
