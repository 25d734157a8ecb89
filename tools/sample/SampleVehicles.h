#pragma once
// Writers of the vehicle formats: the vehicle file ("brimolt.car", "main.car") with its selection
// tables and vehicle index, the vehicle history ("carhist.dat"), and the engine analyzer's files
// (the vehicle map "suncars.dat" and the analyzer's "vid.dat"); and the sample installation's
// vehicles.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kez::sample {

struct SampleInstallation;

struct SampleVehicle {
    std::int32_t carId = 0;
    std::int16_t year = 0;
    std::string make;
    std::string model;
    std::string engine;
    std::string dataFile;  // empty: no name stored (the reader's default, "\main.adb")
    char marker = 'A';
};

// Replacement lists of a retired car id (vehicle index, table 6).
struct SampleRemap {
    std::int32_t carId = 0;
    std::vector<std::int32_t> listA;  // tried first where the data location lacks the vehicle
    std::vector<std::int32_t> listB;
};

// A vehicle file. Make, model and engine ids are given out by name (models per make) as vehicles
// are added, from the first ids; a year's makes, a make's models and a model's engines are listed
// in name order.
class VehicleFileWriter {
public:
    static constexpr std::int16_t kAA = 0x4141;  // version step of a version 3 file

    // Effective version = 3 + step (kAA counts as 0): 2 gives version 5 (22-byte records with
    // data-base names), 1 version 4 (18 bytes, vehicle index), kAA version 3.
    explicit VehicleFileWriter(std::int16_t versionStep = 2) : versionStep_(versionStep) {}

    // The first ids to give out; before the first add().
    void setFirstIds(std::int16_t make, std::int16_t model, std::int16_t engine);
    void add(const SampleVehicle& vehicle);
    void addRemap(const SampleRemap& remap) { remaps_.push_back(remap); }
    // The same file with only the vehicles kept (ids and replacement lists unchanged), as a data
    // disc's "main.car" lists the vehicles of that disc.
    VehicleFileWriter only(const std::function<bool(const SampleVehicle&)>& keep) const;

    std::string bytes() const;
    void write(const std::string& hostPath) const;

    std::int16_t makeId(const std::string& make) const;
    std::int16_t modelId(const std::string& make, const std::string& model) const;
    std::int16_t engineId(const std::string& engine) const;
    // The history record of one of the vehicles (names and ids as this file gives them).
    std::string historyRecord(std::int32_t carId) const;

    const std::vector<SampleVehicle>& vehicles() const { return vehicles_; }

private:
    using Ids = std::map<std::string, std::int16_t>;
    static std::int16_t give(Ids& ids, std::int16_t& next, const std::string& name);
    static std::int16_t find(const Ids& ids, const std::string& name);

    std::int16_t versionStep_;
    std::vector<SampleVehicle> vehicles_;
    std::vector<SampleRemap> remaps_;
    Ids makeIds_, modelIds_, engineIds_;
    std::int16_t nextMake_ = 1;
    std::int16_t nextModel_ = 1;
    std::int16_t nextEngine_ = 1;
};

// "carhist.dat": version 2, the count and the records, most recent first.
std::string historyFile(const std::vector<std::string>& records, std::int32_t version = 2);

// One entry of the engine analyzer's vehicle map: the analyzer's vehicle (which chooses the
// bucket) and the repair data's vehicle it stands for.
struct SunMapEntry {
    std::string year;
    std::string analyzerMake;   // as the analyzer sends it
    std::string analyzerModel;  // empty when the analyzer sends none or "ALL"
    std::string analyzerEngine;
    std::string recordMake;     // stored in the record; may be "MAKE (MODEL)"
    std::string market;
    std::string cylinders, displacement, liters, transmission, fuel, area;
    std::string repairMake, repairModel, repairEngine;
    std::int32_t carId = 0;
};

// "suncars.dat" with the given bucket count.
std::string sunCarMap(const std::vector<SunMapEntry>& entries, std::int32_t buckets = 31);
// The analyzer's bucket of a key "year|make[ model]|engine|".
std::uint32_t sunBucketHash(const std::string& key);
// A "vid.dat" section: "APPLICATION=<name>" and the KEY=value lines, CR LF line ends.
std::string analyzerSection(const std::string& application,
                            const std::vector<std::pair<std::string, std::string>>& lines);

// A run of model years of one make, model and engine among the sample installation's vehicles.
struct SampleModelRun {
    const char* make;
    const char* model;
    const char* engine;
    int firstYear;
    int lastYear;
    std::int32_t firstCarId;  // the car ids of the years follow each other

    std::int16_t count() const { return static_cast<std::int16_t>(lastYear - firstYear + 1); }
};

// The sample installation's vehicles by run, car ids 1001 to 1090 in order; the vehicle file and
// the main data base are both written from it.
const std::vector<SampleModelRun>& sampleModelRuns();
// The vehicle file of those vehicles, data in "\main.adb".
VehicleFileWriter sampleVehicleFile();
// "brimolt.car" in the LocalData folder, "carhist.dat", "suncars.dat" and the analyzer's
// "c:\vid.dat" (drive C of the installation). The data discs' "main.car" files are written with
// the data locations.
void writeVehicleSample(SampleInstallation& installation);

}  // namespace kez::sample
