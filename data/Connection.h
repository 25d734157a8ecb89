#pragma once
// A connection to one data-base file on a device: it reads byte ranges of the file, retries
// failed reads and asks for the disc when they keep failing, and tells whether the disc in the
// device is still the one it was opened on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Device.h"
#include "data/DiscInfo.h"

namespace kez {

// What a connection holds of its device.
struct ConnectionState {
    DOSDevice* device = nullptr;  // not owned
    DeviceFile file;              // closed through the device
    std::string devicePath;
    std::unique_ptr<DiscInfo> discInfo;
    long fileSize = 0;
};

class Connection {
public:
    // Failed reads are tried this many times again before the user is asked for the disc.
    static constexpr int kReadRetries = 3;

    // Reads the disc information of the file's folder (falling back to the device root) and opens
    // the file: DeviceException 2020 without a marker, FileException 2018 when the file does not
    // open.
    Connection(DOSDevice& device, const std::string& fileName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // `length` bytes at the offset. A read that fails is tried again; after the retries the user
    // is asked for the disc, and each time the user confirms the retries start over. When the
    // user cancels (or no dialog can be shown) the program goes back to the previous feature,
    // forgetting the vehicle, and the read's exception is thrown on.
    std::vector<std::uint8_t> read(long offset, size_t length);
    // Whether the disc's marker still names the disc read at connection time.
    bool isSameDisc();
    // Runs the disc dialog for this connection's disc; false when the user did not confirm.
    bool askForDisc();

    const std::string& devicePath() const { return state_.devicePath; }
    // The file's path: the device path joined with the file name.
    const std::string& filePath() const { return state_.file->path(); }
    const std::string& discName() const { return state_.discInfo->name(); }
    const DiscInfo& discInfo() const { return *state_.discInfo; }
    // Null until the connection has read its disc's marker.
    const DiscInfo* discInfoIfRead() const { return state_.discInfo.get(); }
    // The marker of the file's folder: the file name's folder followed by "\brimolt.ver".
    // The file's length, taken at connection time.
    long fileSize() const { return state_.fileSize; }

private:
    ConnectionState state_;
    std::string markerPath_;
};

}  // namespace kez
