#pragma once
// Writers of what a data location holds and what the program keeps about it: the disc marker
// "brimolt.ver", the disc index "cdnum.car", a disc's files, and the sample installation's two
// data locations.

#include <cstdint>
#include <map>
#include <string>

#include "tools/sample/SampleVehicles.h"

namespace kez::sample {

struct SampleInstallation;

// "brimolt.ver": the disc's name, two texts, the release date as month/day/year and a fifth text,
// one per line.
struct DiscMarker {
    std::string name;
    std::string second = "Brimolt for Windows";
    std::string third = "Repair Information";
    std::string date;
    std::string fifth;
};
std::string discMarker(const DiscMarker& marker, const std::string& lineEnd = "\r\n");

// "cdnum.car": int32 1, int32 N (8 bytes per record), the records {int32 car id, int32 offset of
// the disc name} by ascending car id, then each disc name once in 80 NUL-padded bytes.
std::string discIndex(const std::map<std::int32_t, std::string>& discOfCar);

// The files of one data disc: "\brimolt.ver" and "\coverage.txt" at its root, with the disc's
// identifying file when it has one; the data base ("main.adb") and the vehicle index ("main.car")
// in "\data", with a second marker there, or at the root.
struct SampleDisc {
    DiscMarker marker;
    bool dataFolder = true;
    std::string dataBase;
    VehicleFileWriter vehicles;
    std::string idFile;  // such as "BRIMP2611.cid"
};
void writeDisc(const std::string& hostFolder, const SampleDisc& disc);

// The sample installation's data: the domestic vehicles on a disc copied into the folder
// C:\BRIMOLTData\BRDOM2611 (a cached data location), the imported ones on the disc in the CD-ROM
// drive D:; "cdnum.car" names the disc of every vehicle, and the settings list both locations.
void writeDataLocationSample(SampleInstallation& installation);

}  // namespace kez::sample
