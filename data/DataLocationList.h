#pragma once
// The data locations as the settings list them: section "DeviceWindow" of "kez.ini", shared with
// the copy wizard and the maintenance utility. Keys "Subset_%d", "Device_%d" and "Final_%d", each
// numbered 0 to 254 and not necessarily contiguous. A "Device_%d" value is the path, a comma and
// the cached flag ("1" cached, anything else not); the other two families hold a bare path.

#include <string>
#include <vector>

namespace platform {
class ProfileFile;
}

namespace kez {

class DOSDevice;

// Numbers 0 to kMaxDeviceKey are read and written.
inline constexpr int kMaxDeviceKey = 254;

struct DeviceSetting {
    std::string path;
    bool cached = false;
};

// A "Device_%d" value: the text before the first comma, and whether the character after it is
// '1'. A value without a comma is a path with the flag clear.
DeviceSetting parseDeviceSetting(const std::string& value);

// Every location the settings file lists, in list order: the "Subset_%d" paths, the
// "Device_%d" locations, then the "Final_%d" paths; keys without a path are left out.
std::vector<DeviceSetting> savedDataLocations(const platform::ProfileFile& settings);
// Appends the locations of the program's settings file (savedDataLocations) to the connection
// manager's list (which is not emptied first).
void reloadDevices();
// Writes the location under the first free "Device_%d" and appends a device for it to the
// connection manager's list, whether or not the settings could be written (a disc found while
// the settings file is read-only is still used in this run). False when the location was not
// written: all numbers are taken or the write failed; the callers that the user asked report it.
// Duplicates are not checked.
bool saveDevice(const std::string& path, bool cached);
// Removes the location from the list (not when in use) and the first "Device_%d" key that names
// it; paths compare byte for byte (letter case counts). False when the key could not be deleted
// from the settings.
bool removeSavedDevices(const std::string& path);

}  // namespace kez
