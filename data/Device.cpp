#include "data/Device.h"

#include "data/CarDb.h"
#include "data/DataPathList.h"
#include "data/KezException.h"
#include "data/VehicleSeams.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/System.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr size_t kShortNameLength = 8;
constexpr DWORD kVolumeLabelSize = 127;
constexpr DWORD kThrottleMs = 1000;
constexpr size_t kBlockHeaderRead = 4;

// The disc-change test's state, shared by every device of the process.
struct DiscChangeState {
    int mode = -1;  // -1: "Options"/"DeviceCheck" not read yet
    bool changed = true;
    DWORD lastTest = 0;
    size_t readLength = 0;
};
DiscChangeState discCheck;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "d:" or "d:\".
bool isDrivePath(const std::string& path)
{
    bool letter = !path.empty() && ((path[0] >= 'a' && path[0] <= 'z') ||
                                    (path[0] >= 'A' && path[0] <= 'Z'));
    return letter && path.size() >= 2 && path[1] == ':' &&
           (path.size() == 2 || (path.size() == 3 && isSeparator(path[2])));
}

// Only the Windows 9x family carries out every disc-change test of mode 1.
bool throttlesDiscTest()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    constexpr DWORD kWin32Windows = 1;
    return !GetVersionExA(&info) || info.dwPlatformId != kWin32Windows;
}

}  // namespace

void resetDiscChangeTest() { discCheck = DiscChangeState{}; }

DOSDevice::DOSDevice(std::string path, bool cached)
    : path_(std::move(path)), cached_(cached), throttle_(throttlesDiscTest())
{
    refreshLabel();
    cacheDevice(*this);
}

UINT DOSDevice::driveType() const { return GetDriveTypeA(path_.substr(0, 3).c_str()); }

std::string DOSDevice::joinPath(const std::string& name) const
{
    return joinLocationPath(path_, name);
}

bool DOSDevice::isFolder() const { return !isDrivePath(path_); }

std::string DOSDevice::shortName() const
{
    std::string name;
    for (char c : path_)
        if (c != '/' && c != ':' && c != '@' && c != '\\' && c != '_')
            name += c;
    if (name.size() > kShortNameLength)
        name.erase(0, name.size() - kShortNameLength);
    return name;
}

bool DOSDevice::readVolumeLabel(std::string& label)
{
    // Only a bare drive asks its volume; a root such as d:\ is a path like any folder's.
    if (path_.size() > 2 || isFolder()) {
        label = shortName();
        return true;
    }
    const std::string drive = path_.substr(0, 2);
    char buffer[kVolumeLabelSize + 1] = {};
    if (!GetVolumeInformationA(drive.c_str(), buffer, kVolumeLabelSize, nullptr, nullptr,
                               nullptr, nullptr, 0) &&
        !GetVolumeInformationA((drive + "\\").c_str(), buffer, kVolumeLabelSize, nullptr,
                               nullptr, nullptr, nullptr, 0))
        return false;
    label = lastLabel_ = buffer;
    return true;
}

bool DOSDevice::refreshLabel()
{
    std::string now;
    if (!readVolumeLabel(now))
        return false;
    label_ = now;
    return true;
}

bool DOSDevice::isPresent()
{
    std::string now;
    return readVolumeLabel(now);
}

std::string DOSDevice::label()
{
    std::string now;
    return readVolumeLabel(now) ? now : lastLabel_;
}

DeviceFile DOSDevice::open(const std::string& name)
{
    if (!refreshLabel())
        return nullptr;
    try {
        auto file = std::make_unique<BuffFilePtr>(joinPath(name), kCacheBlockSize, kCacheBlocks,
                                                  kCacheBlockSize);
        ++openCount_;
        return file;
    } catch (const KezException&) {
        return nullptr;
    }
}

std::vector<std::uint8_t> DOSDevice::read(BuffFilePtr& file, long offset, size_t length)
{
    discCheck.readLength = length;
    if (discChanged())
        throw DeviceException(MessageCode::DiscChanged);
    std::vector<std::uint8_t> bytes(length);
    file.seek(offset);
    if (length > 0)
        file.read(bytes.data(), length);
    return bytes;
}

long DOSDevice::size(BuffFilePtr& file)
{
    if (discChanged())
        throw DeviceException(MessageCode::DiscChanged);
    return file.size();
}

void DOSDevice::close(DeviceFile file)
{
    file.reset();
    --openCount_;
}

bool DOSDevice::discChanged()
{
    if (discCheck.mode < 0)
        discCheck.mode = getProfileInt("Options", "DeviceCheck", 1);
    const DWORD now = GetTickCount();
    if (!discCheck.changed) {
        switch (discCheck.mode) {
        case 1: {
            DWORD since = now >= discCheck.lastTest ? now - discCheck.lastTest
                                                     : discCheck.lastTest - now;
            if (throttle_ && since < kThrottleMs)
                return false;
            break;
        }
        case 2: {
            size_t length = discCheck.readLength;
            discCheck.readLength = 0;
            if (length != kBlockHeaderRead)
                return false;
            break;
        }
        case 3:
            return false;
        default:
            break;
        }
    }
    if (discCheck.mode == 1)
        discCheck.lastTest = now;
    std::string label;
    if (!readVolumeLabel(label)) {
        discCheck.changed = true;
        return true;
    }
    discCheck.changed = label != label_;
    return discCheck.changed;
}

bool DOSDevice::findCarFile(Car* car)
{
    if (!car)
        return true;
    try {
        std::string index = cachedCarIndexPath(*this);
        if (index.empty())
            index = vehicleIndexPath();
        if (index.empty())
            return false;
        CarDb db(index);
        Car found = db.find(car->carId, true);
        if (found.carId != car->carId)
            return false;
        car->dataFile = found.dataFile;
        return true;
    } catch (const CarDbErr&) {
        return false;
    } catch (const FileErr&) {
        return false;
    } catch (const KezException&) {
        return false;
    }
}

std::string DOSDevice::vehicleIndexPath() const
{
    for (const char* name : {"\\main.car", "\\data\\main.car"}) {
        std::string candidate = joinPath(name);
        if (platform::fileExists(candidate))
            return candidate;
    }
    return {};
}

bool DOSDevice::holdsFile(Car* car)
{
    if (isRemote() && path_.size() > 3 && !platform::folderExists(joinPath("\\")))
        return false;
    return findCarFile(car);
}

}  // namespace kez
