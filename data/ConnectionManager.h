#pragma once
// The connection manager: the devices that may hold data (the configured data locations and the
// CD-ROM drives found by scanning, or a single data folder the user chose instead), and the search
// for the device that holds a data-base file of a vehicle. When no device holds it, the user is
// asked to insert the disc, named by the disc index "cdnum.car".
//
// Disc index "cdnum.car" (LocalData folder; little-endian): int32 (not read), int32 N (the size of
// the index in bytes), N / 8 records {int32 car id, int32 offset of the disc name} sorted by car
// id, and the disc names (80 bytes each, NUL padded) at the offsets.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/Connection.h"
#include "data/Device.h"
#include "data/VehicleSeams.h"

namespace kez {

struct Car;

// Data-base kinds.
enum DataBaseKind : int {
    RepairDataBase = 0,  // the vehicle's repair data, in the file its record names
    TechnicianHelpDataBase = 1,
    WhatsNewDataBase = 2,
    NoDataBase = 3,  // no file of its own
    UserManualDataBase = 4,
};

class ConnectionManager : public DataLocations {
public:
    static constexpr int kMaxListedCdScan = 4;   // CD-ROM drives addCdDrives looks at
    static constexpr int kMaxConnectCdScan = 2;  // ... that connecting adds
    static constexpr int kMaxEnsuredCds = 3;     // ... that ensureDevices saves
    // Renumbered vehicles followed by one connect before it stops following them.
    static constexpr int kMaxRenumbered = 8;

    ConnectionManager();
    ~ConnectionManager() override;
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // The connection to the data base of the kind for the vehicle (renumbered vehicles replace
    // the record), or null: no data location holds the file after the vehicle index refused the
    // vehicle. ConnectException 2023 when the user cancels the disc dialog, 2021 when it answers
    // 2, 2022 ("a Connection") for any other answer, and 2022 ("Car not found.") at once where
    // there is no disc dialog.
    std::unique_ptr<Connection> connect(int kind, Car* car);
    // The kind's file name: the vehicle record's for kind 0 (empty when it would leave the data
    // location: an absolute or drive path, or a ".." step), the table's otherwise.
    std::string fileName(int kind, const Car* car) const;
    // Whether the kind has a file of its own.
    static bool isConnected(int kind);
    // The listed device that holds the vehicle's data: devices in use first, then idle ones,
    // each in list order; null when none.
    DOSDevice* findDevice(int kind, Car* car);
    // The disc name from "cdnum.car", or empty.
    static std::string discNameForCar(std::int32_t carId);
    // Runs the disc dialog for the vehicle: 1 a disc arrived or the user confirmed, 0 cancelled.
    int askForDisc(const Car* car);

    int deviceCount() const { return static_cast<int>(devices_.size()); }
    // std::invalid_argument outside the list.
    DOSDevice& device(int index);
    // Bit i (mod 32) set when listed device i can read its label now.
    std::uint32_t presentMask();
    DOSDevice& addDevice(const std::string& path, bool cached);
    // Removes and deletes the first device with exactly the path (letter case counts) unless it
    // is in use; false when none was removed.
    bool removeDevice(const std::string& path);
    // Deletes every listed device (the callers close the open data bases first).
    void clearDevices();
    // The single data folder used in place of the list; an empty path leaves none.
    void setSingleDevice(const std::string& path);
    DOSDevice* singleDevice() { return single_.get(); }
    // Whether a device with the path is listed, compared without case.
    bool isListed(const std::string& path) const;
    // The car id that the last connect without a disc dialog failed to find (0: none, or the
    // connect had no vehicle).
    std::int32_t currentCarId() const { return currentCarId_; }

    // Saves every CD-ROM drive not yet listed, stopping after the fourth CD-ROM drive; nothing
    // when a listed device is cached.
    void addCdDrives();
    // With an empty list, saves CD-ROM drives until three are saved; whether the list has any.
    bool ensureDevices();
    static bool hasDevices();

    void useSecondEditionHelp();

    // The listed devices as the vehicle index sees them.
    int count() override { return deviceCount(); }
    std::string joinPath(int location, const std::string& name) override;
    std::string cachedIndexPath(int location) override;

private:
    // Step 2 of connecting: the device found among the listed ones and the CD-ROM drives.
    DOSDevice* searchDevices(int kind, Car* car);
    // The name under which the file opens on the device: "\data" before the name, then the
    // name; empty when neither opens.
    static std::string openableName(DOSDevice& device, const std::string& name);
    // A renumbered vehicle replaces the caller's record (and becomes the current vehicle where
    // the host has one).
    static void adopt(Car& car, const Car& renumbered);
    // Calls `each` with the root path of every CD-ROM drive from c: to z: until it answers false.
    template <class Each>
    static void forEachCdDrive(Each each);

    std::unique_ptr<DOSDevice> single_;
    std::vector<std::unique_ptr<DOSDevice>> devices_;
    std::string helpFileName_ = "\\techhelp.adb";
    std::int32_t currentCarId_ = 0;
};

// The program's one connection manager.
ConnectionManager& connectionManager();

// The connection to the data base of the kind for the vehicle; null when there are no devices at
// all (neither a single folder nor listed or CD-ROM drives), the kind has no file, or connect gave
// none.
std::unique_ptr<Connection> openConnection(int kind, Car* car);

// The disc name of the car id in the bytes of a disc index; empty when the index does not hold it.
std::string discNameInIndex(std::string_view index, std::int32_t carId);

}  // namespace kez
