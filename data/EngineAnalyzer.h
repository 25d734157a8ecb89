#pragma once
// Vehicles exchanged with the shop's engine analyzer. The analyzer keeps its vehicle in the text
// file "c:\vid.dat" (sections begun by "APPLICATION=<name>" lines of "KEY=value"); the vehicle
// map "suncars.dat" in the LocalData folder ties the analyzer's vehicles to car ids of the repair
// data. Import: the analyzer's vehicle is looked up in the map and the user narrows the matches
// down by make, model and engine. Export: every vehicle made current is written back into
// "c:\vid.dat" as a section "Brimolt Information".
//
// "suncars.dat" (int32 little-endian):
//   0 valid (0: not loaded), 4 unused, 8 offset of the car-id table (one int32 record offset per
//   car id, 0: none), 12 bucket count N, 16 offset of the bucket table (N int32: 0 for an empty
//   bucket, else the offset of the bucket's last record). Records from offset 20, grouped by
//   bucket in bucket order: the bucket number and fourteen text fields, each ended by '|', then
//   one separator byte.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/FilePtr.h"

namespace kez {

inline constexpr const char* kAnalyzerVehicleFile = "c:\\vid.dat";
inline constexpr const char* kAnalyzerBackupFile = "c:\\vid.bak";
inline constexpr const char* kVehicleMapFile = "suncars.dat";
inline constexpr const char* kAnalyzerSection = "Sun VIP Engine Analysis";
inline constexpr const char* kExportSection = "Brimolt Information";

// One vehicle in the analyzer's terms and, from the map, in the repair data's.
struct SunCarInfo {
    enum Field {
        Year,           // YEAR
        Make,           // MAKE; in a map record possibly "MAKE (MODEL)"
        Model,          // MODEL, except "ALL"; not stored in the map
        Engine,         // ENGINE
        RepairMake,     // the repair data's make, model and engine (map only)
        RepairModel,
        RepairEngine,
        CarId,          // decimal car id of the repair data (map only)
        Market,         // market code (map only; DOMES is not read)
        Cylinders,      // CYL
        Displacement,   // CID
        Liters,         // LITERS
        Transmission,   // TRANS
        Fuel,           // FUEL
        Area,           // AREA
        kFieldCount
    };

    std::array<std::string, kFieldCount> s;
};

// The analyzer's vehicle from "c:\vid.dat", or none (no file, no analyzer section, no year).
std::unique_ptr<SunCarInfo> readAnalyzerVehicle();

// Reader of "suncars.dat".
class SunCarMap {
public:
    static constexpr long kHeaderSize = 20;
    static constexpr size_t kBufferSize = 1024;

    // Opens the map in the LocalData folder and reads its header; false (error flag set) when
    // it is missing or invalid.
    bool open();
    // The records that share the analyzer vehicle's bucket; none when the map cannot be read.
    void loadCandidates(const SunCarInfo& vehicle);
    // The record of a car id through the car-id table, or none.
    std::optional<SunCarInfo> readByCarId(std::int32_t carId);

    const std::vector<SunCarInfo>& candidates() const { return candidates_; }
    bool failed() const { return error_; }

    // The bucket of a key: a shifting sum of its (signed) bytes, modulo the bucket count.
    static std::uint32_t hashKey(const std::string& key);
    // The lookup key of a vehicle: year, make (and model), engine ("---" for "ALL"), each ended
    // by '|'.
    static std::string lookupKey(const SunCarInfo& vehicle);

private:
    bool readHeader();
    // The next byte; '|' when the file is used up or a read failed, so every field ends.
    char nextChar();
    bool atEnd() const;
    std::string readField();
    std::int32_t readNumberField();
    SunCarInfo readRecord();
    bool seekTo(long long offset);
    void loadBucket(std::int32_t bucket);

    std::int32_t valid_ = 0;
    std::int32_t carIdTable_ = 0;
    std::int32_t bucketCount_ = 0;
    std::vector<std::int32_t> buckets_;
    std::unique_ptr<FilePtr> file_;
    long length_ = 0;
    bool error_ = false;
    std::array<char, kBufferSize> buffer_{};
    size_t bufferPos_ = 0;
    size_t bufferFill_ = 0;
    long filePos_ = 0;  // of the byte after the buffer
    std::vector<SunCarInfo> candidates_;
};

// The import's model: the map's candidates for the analyzer's vehicle, narrowed down by the
// user's choice of make, model and engine (each list holds one candidate per distinct name).
class SunVehicleMatch {
public:
    // Reads the analyzer's vehicle and its candidates, and lists the makes.
    SunVehicleMatch();
    // Over a given analyzer vehicle (none: nothing matches).
    explicit SunVehicleMatch(std::unique_ptr<SunCarInfo> vehicle);

    const SunCarInfo* vehicle() const { return vehicle_.get(); }
    const std::vector<const SunCarInfo*>& makes() const { return makes_; }
    const std::vector<const SunCarInfo*>& models() const { return models_; }
    const std::vector<const SunCarInfo*>& engines() const { return engines_; }

    // Each choice clears the levels below it; an empty name only records the choice.
    void chooseMake(const std::string& make);
    void chooseModel(const std::string& model);
    void chooseEngine(const std::string& engine);
    // The car id of the first candidate that matches all choices (0 until an engine is chosen).
    std::int32_t chosenCarId() const { return carId_; }

private:
    bool matches(const SunCarInfo& candidate) const;
    // The matching candidates, one per distinct value of the field.
    std::vector<const SunCarInfo*> distinct(SunCarInfo::Field field) const;

    SunCarMap map_;
    std::unique_ptr<SunCarInfo> vehicle_;
    std::vector<const SunCarInfo*> makes_;
    std::vector<const SunCarInfo*> models_;
    std::vector<const SunCarInfo*> engines_;
    std::int32_t carId_ = 0;
};

// Runs the analyzer's vehicle wizard (VehicleChooser::chooseAnalyzerVehicle): the chosen car
// id, or 0.
std::int32_t runSunCarSelect();

// Writes the car id's vehicle into "c:\vid.dat" as the "Brimolt Information" section, when the
// map and that file both exist. The file is replaced whole: until the new one is complete, the
// old one stays; the old content is kept as "c:\vid.bak".
void exportToAnalyzer(std::int32_t carId);

}  // namespace kez
