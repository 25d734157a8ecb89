#include "data/DataLocationList.h"

#include <cstdio>
#include <set>

#include "data/ConnectionManager.h"
#include "platform/os/Profile.h"
#include "platform/os/Text.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr const char* kSection = "DeviceWindow";

std::string keyName(const char* family, int n)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s_%d", family, n);
    return key;
}

}  // namespace

DeviceSetting parseDeviceSetting(const std::string& value)
{
    size_t comma = value.find(',');
    if (comma == std::string::npos)
        return {value, false};
    return {value.substr(0, comma), comma + 1 < value.size() && value[comma + 1] == '1'};
}

std::vector<DeviceSetting> savedDataLocations(const platform::ProfileFile& settings)
{
    // The section is read once for its keys: most numbers are unused.
    std::set<std::string> present;
    for (const std::string& key : settings.keys(kSection))
        present.insert(platform::toLower(key));
    std::vector<DeviceSetting> locations;
    for (const char* family : {"Subset", "Device", "Final"}) {
        for (int n = 0; n <= kMaxDeviceKey; ++n) {
            std::string key = keyName(family, n);
            if (!present.count(platform::toLower(key)))
                continue;
            std::string value = settings.readString(kSection, key, "");
            DeviceSetting setting = std::string_view(family) == "Device"
                                        ? parseDeviceSetting(value)
                                        : DeviceSetting{value, false};
            if (!setting.path.empty())
                locations.push_back(std::move(setting));
        }
    }
    return locations;
}

void reloadDevices()
{
    const std::string settings = profileFile();
    if (settings.empty())
        return;
    ConnectionManager& manager = connectionManager();
    for (const DeviceSetting& location : savedDataLocations(platform::ProfileFile(settings)))
        manager.addDevice(location.path, location.cached);
}

bool saveDevice(const std::string& path, bool cached)
{
    bool written = false;
    for (int n = 0; n <= kMaxDeviceKey; ++n) {
        std::string key = keyName("Device", n);
        if (!getProfileString(kSection, key, "").empty())
            continue;
        written = writeProfileString(kSection, key, path + (cached ? ",1" : ",0")) != 0;
        break;
    }
    connectionManager().addDevice(path, cached);
    return written;
}

bool removeSavedDevices(const std::string& path)
{
    connectionManager().removeDevice(path);
    for (int n = 0; n <= kMaxDeviceKey; ++n) {
        std::string key = keyName("Device", n);
        std::string value = getProfileString(kSection, key, "");
        if (!value.empty() && parseDeviceSetting(value).path == path)
            return deleteProfileEntry(kSection, key) != 0;
    }
    return true;
}

}  // namespace kez
