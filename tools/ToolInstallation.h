#pragma once
// Entering the installation and choosing a vehicle as the programs do, for the tools that work
// on a vehicle's repair data.

#include <cstdint>
#include <string>

#include "data/CarDb.h"
#include "data/CarHistory.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/DataLocationList.h"
#include "tools/InstallationFolder.h"

namespace kez::tools {

// The installation that the registry hive names becomes the working folder, its settings file is
// recorded, the host answers the data layer's questions and the data locations are loaded. An
// error text, empty on success.
inline std::string enterInstallation(DataHost& host)
{
    if (auto error = enterInstallationFolder())
        return *error;
    setDataHost(&host);
    reloadDevices();
    return {};
}

// The vehicle of the id, or with id 0 the most recent vehicle of the vehicle history. An error
// text, empty on success; the vehicle file's own errors pass through.
inline std::string findVehicle(std::int32_t carId, Car& car)
{
    if (carId == 0) {
        CarHistory history(dataFilePath(LocalDataFolder, "carhist.dat"));
        carId = history.get(0).carId;
        if (carId == 0)
            return "no --car given and the vehicle history is empty";
    }
    CarDb vehicles(dataFilePath(LocalDataFolder, "brimolt.car"));
    car = vehicles.find(carId, true);
    if (car.carId != carId)
        return "the vehicle file lists no vehicle " + std::to_string(carId);
    return {};
}

// The installation entered and the vehicle found, as the two above: an error text, empty on
// success; the vehicle file's own errors pass through.
inline std::string enterVehicle(DataHost& host, std::int32_t carId, Car& car)
{
    if (std::string error = enterInstallation(host); !error.empty())
        return error;
    return findVehicle(carId, car);
}

}  // namespace kez::tools
