#pragma once
// A device: a place that holds the data-base files of the repair data, either the root of a drive
// (a CD-ROM drive, a fixed disk, a network drive) or a folder on one. A device opens data-base
// files through a block cache, knows the label of the medium it holds and notices before a read
// that the medium changed, and answers whether it holds a vehicle's data by looking the vehicle
// up in its vehicle index ("main.car", or the local copy of it).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/FilePtr.h"
#include "platform/os/WinTypes.h"

namespace kez {

struct Car;

using DeviceFile = std::unique_ptr<BuffFilePtr>;

class Device {
public:
    virtual ~Device() = default;

    // Whether the device lies on a network drive.
    virtual bool isRemote() { return false; }
    // `length` bytes at the offset of a file opened on the device.
    virtual std::vector<std::uint8_t> read(BuffFilePtr& file, long offset, size_t length) = 0;
    // Closes a file opened on the device.
    virtual void close(DeviceFile file) = 0;
    // Called after a one-off look at a device.
    virtual void endAccess() {}
};

class DOSDevice : public Device {
public:
    static constexpr size_t kCacheBlockSize = 4096;
    static constexpr size_t kCacheBlocks = 32;

    // `path` as configured: a drive root (d:\), a bare drive (d:) or a folder. A cached device
    // keeps a copy of its vehicle index in the local cache, made here.
    DOSDevice(std::string path, bool cached);

    bool isRemote() override { return driveType() == DRIVE_REMOTE; }
    UINT driveType() const;

    // The path joined with a name; every file on the device is addressed through it.
    std::string joinPath(const std::string& name) const;

    // The medium label. A path longer than two characters, a drive root (d:\) included, has
    // the label made from the path (d:\ has the label d), which never fails to read; a bare
    // drive (d:) has its volume's label. False when the volume cannot be read.
    bool readVolumeLabel(std::string& label);
    // The path's characters without '/', ':', '@', '\' and '_', cut to its last 8.
    std::string shortName() const;
    // Reads the label and keeps it as the label later disc-change tests compare with; false
    // when it cannot be read.
    bool refreshLabel();
    bool isPresent();
    // The label read now, or the last one read from the volume when it cannot be read.
    std::string label();
    // Whether the path names a folder rather than a drive (d: or d:\).
    bool isFolder() const;

    // A file on the device through the block cache; null when the label cannot be read or the
    // file cannot be opened. Never throws.
    DeviceFile open(const std::string& name);
    // DeviceException 2019 when the disc changed; FileException 2018 from a short read.
    std::vector<std::uint8_t> read(BuffFilePtr& file, long offset, size_t length) override;
    // The file's length; DeviceException 2019 when the disc changed.
    long size(BuffFilePtr& file);
    // Closes the file (null allowed) and lowers the open count.
    void close(DeviceFile file) override;

    // The disc-change test, governed by "Options"/"DeviceCheck": 1 (default) at most once a
    // second, 2 only before 4-byte reads (block headers), 3 never, anything else every time.
    // The first test, and every test after a change was seen, is always carried out.
    bool discChanged();

    // Looks the vehicle up in the device's vehicle index; when the index holds its car id the
    // record takes the index's data-base file name. A null record gives true. Never throws.
    bool findCarFile(Car* car);
    // Whether the device holds the vehicle's data (a network folder must be reachable first).
    bool holdsFile(Car* car);
    // The device's vehicle index: "\main.car" when it exists, else "\data\main.car"; empty when
    // neither exists.
    std::string vehicleIndexPath() const;

    const std::string& path() const { return path_; }
    bool isCached() const { return cached_; }
    int openCount() const { return openCount_; }
    bool inUse() const { return openCount_ != 0; }

private:
    int openCount_ = 0;
    std::string label_;
    std::string path_;
    bool cached_;
    std::string lastLabel_;
    bool throttle_;
};

// Forgets the state of the disc-change test shared by all devices (the mode is read again and the
// next test is carried out). For tests and for a reload of the settings.
void resetDiscChangeTest();

}  // namespace kez
