#include "tools/sample/SampleDataLocations.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/os/ByteCodec.h"
#include "platform/os/WinTypes.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleWhatsNew.h"

namespace kez::sample {

namespace {

constexpr size_t kDiscNameSize = 80;

// One line per make, model and engine with the years covered.
std::string coverageText(const SampleDisc& disc)
{
    std::map<std::tuple<std::string, std::string, std::string>, std::pair<int, int>> years;
    for (const auto& v : disc.vehicles.vehicles()) {
        auto [it, added] = years.try_emplace({v.make, v.model, v.engine}, v.year, v.year);
        it->second.first = std::min<int>(it->second.first, v.year);
        it->second.second = std::max<int>(it->second.second, v.year);
    }
    std::string text = disc.marker.name + "\r\nVehicles covered by this disc:\r\n\r\n";
    for (const auto& [vehicle, range] : years) {
        const auto& [make, model, engine] = vehicle;
        text += std::to_string(range.first) + "-" + std::to_string(range.second) + " " + make +
                " " + model + " " + engine + "\r\n";
    }
    return text;
}

}  // namespace

std::string discMarker(const DiscMarker& marker, const std::string& lineEnd)
{
    std::string text;
    for (const std::string* line :
         {&marker.name, &marker.second, &marker.third, &marker.date, &marker.fifth})
        text += *line + lineEnd;
    return text;
}

std::string discIndex(const std::map<std::int32_t, std::string>& discOfCar)
{
    std::vector<std::string> names;
    for (const auto& [carId, name] : discOfCar)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    const size_t namesAt = 8 + 8 * discOfCar.size();
    std::string out;
    platform::appendLE32(out, 1);
    platform::appendLE32(out, static_cast<std::int32_t>(8 * discOfCar.size()));
    for (const auto& [carId, name] : discOfCar) {
        size_t n = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        platform::appendLE32(out, carId);
        platform::appendLE32(out, static_cast<std::int32_t>(namesAt + n * kDiscNameSize));
    }
    for (const auto& name : names) {
        std::string field = name.substr(0, kDiscNameSize - 1);
        field.resize(kDiscNameSize, '\0');
        out += field;
    }
    return out;
}

void writeDisc(const std::string& hostFolder, const SampleDisc& disc)
{
    const std::string marker = discMarker(disc.marker);
    const std::string data = disc.dataFolder ? hostFolder + "/data" : hostFolder;
    makeFolders(data);
    writeFile(hostFolder + "/brimolt.ver", marker);
    writeFile(hostFolder + "/coverage.txt", coverageText(disc));
    if (!disc.idFile.empty())
        writeFile(hostFolder + "/" + disc.idFile, disc.marker.name + "\r\n");
    if (disc.dataFolder)
        writeFile(data + "/brimolt.ver", marker);
    writeFile(data + "/main.adb", disc.dataBase);
    disc.vehicles.write(data + "/main.car");
}

void writeDataLocationSample(SampleInstallation& installation)
{
    const VehicleFileWriter all = sampleVehicleFile();
    auto isDomestic = [](const SampleVehicle& v) {
        return v.make == "Chevrolet" || v.make == "Ford" || v.make == "Dodge" || v.make == "Jeep";
    };
    const std::string dataBase = sampleMainDataBase();

    SampleDisc domestic;
    domestic.marker = {"Brimolt Domestic 11/2026", "Brimolt for Windows", "Repair Information",
                       "11/01/2026", "Disc 1 of 2"};
    domestic.dataBase = dataBase;
    domestic.vehicles = all.only(isDomestic);
    domestic.idFile = "BRDOM2611.cid";
    writeDisc(installation.file("drive_c/BRIMOLTData/BRDOM2611"), domestic);

    SampleDisc imports;
    imports.marker = {"Brimolt Import 11/2026", "Brimolt for Windows", "Repair Information",
                      "11/01/2026", "Disc 2 of 2"};
    imports.dataFolder = false;
    imports.dataBase = dataBase;
    imports.vehicles = all.only([&](const SampleVehicle& v) { return !isDomestic(v); });
    imports.idFile = "BRIMP2611.cid";
    const std::string importDisc = installation.file("discs/BRIMP2611");
    writeDisc(importDisc, imports);
    writeFile(importDisc + "/whatsnew.adb", sampleWhatsNewDataBase());
    installation.defineDrive({'D', importDisc, DRIVE_CDROM, "BRIMP2611", 0x26110002});

    std::map<std::int32_t, std::string> discOfCar;
    for (const SampleDisc* disc : {&domestic, &imports})
        for (const auto& v : disc->vehicles.vehicles())
            discOfCar[v.carId] = disc->marker.name;
    writeFile(installation.file("cdnum.car"), discIndex(discOfCar));

    installation.settings.set("DeviceWindow", "Device_0", "C:\\BRIMOLTData\\BRDOM2611,1");
    installation.settings.set("DeviceWindow", "Device_1", "D:\\,0");
}

}  // namespace kez::sample
