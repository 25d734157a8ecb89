/*
 * Writes the sample's vehicle data: the vehicle file, the vehicle history, and the car map and
 * vehicle file of an engine analyzer. The vehicle writer gives out ids for makes, models and
 * engines as vehicles are added, and its output looks those ids up again, so all vehicles must be
 * added first. The binary files are built as strings, table by table, each offset being the summed
 * sizes of the parts before it. History and analyzer entries take their car ids from the finished
 * vehicle list, which keeps the files in agreement.
 */
#include "tools/sample/SampleVehicles.h"

#include <algorithm>
#include <stdexcept>

#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"
#include "platform/os/WinTypes.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

// A text of at most size - 1 characters in a zero-filled field of `size` bytes.
void putText(std::string& out, const std::string& text, size_t size)
{
    std::string field = text.substr(0, size - 1);
    field.resize(size, '\0');
    out += field;
}

constexpr const char* kAnalyzerSectionName = "Sun VIP Engine Analysis";

// The make is not compared, so a model name must belong to a single make in the sample. A vehicle
// that is not there throws, which stops the writing instead of putting a wrong id into a file.
std::int32_t carIdOf(const VehicleFileWriter& file, int year, const std::string& model,
                     const std::string& engine)
{
    for (const auto& v : file.vehicles())
        if (v.year == year && v.model == model && v.engine == engine)
            return v.carId;
    throw std::out_of_range("no sample vehicle " + model);
}

}  // namespace

// ---- Vehicle file ----

std::int16_t VehicleFileWriter::give(Ids& ids, std::int16_t& next, const std::string& name)
{
    // An existing name keeps its id and the counter stays put. Counting from 20, Chevrolet gets
    // 20, Ford 21, and a second Chevrolet finds 20 again.
    auto [it, added] = ids.try_emplace(name, next);
    if (added)
        ++next;
    return it->second;
}

std::int16_t VehicleFileWriter::find(const Ids& ids, const std::string& name)
{
    auto it = ids.find(name);
    if (it == ids.end())
        throw std::out_of_range("the vehicle file has no " + name);
    return it->second;
}

// Belongs before the first add: ids already given out do not change, and a lower start afterwards
// could hand out the same id twice.
void VehicleFileWriter::setFirstIds(std::int16_t make, std::int16_t model, std::int16_t engine)
{
    nextMake_ = make;
    nextModel_ = model;
    nextEngine_ = engine;
}

void VehicleFileWriter::add(const SampleVehicle& vehicle)
{
    give(makeIds_, nextMake_, vehicle.make);
    // The make is part of a model's key, so two makes with a model of the same name get two ids.
    // An engine's key is its name alone, shared across makes and models.
    give(modelIds_, nextModel_, vehicle.make + "|" + vehicle.model);
    give(engineIds_, nextEngine_, vehicle.engine);
    vehicles_.push_back(vehicle);
}

VehicleFileWriter VehicleFileWriter::only(
    const std::function<bool(const SampleVehicle&)>& keep) const
{
    // The copy keeps the id tables whole, so the vehicles that remain have the same make, model
    // and engine ids as in the full file.
    VehicleFileWriter copy = *this;
    std::erase_if(copy.vehicles_, [&](const SampleVehicle& v) { return !keep(v); });
    return copy;
}

std::int16_t VehicleFileWriter::makeId(const std::string& make) const
{
    return find(makeIds_, make);
}

std::int16_t VehicleFileWriter::modelId(const std::string& make, const std::string& model) const
{
    return find(modelIds_, make + "|" + model);
}

std::int16_t VehicleFileWriter::engineId(const std::string& engine) const
{
    return find(engineIds_, engine);
}

std::string VehicleFileWriter::bytes() const
{
    // A step of 2 gives version 5, while kAA counts as version 3. The result decides which fields
    // a vehicle record has.
    const int version = 3 + (versionStep_ == kAA ? 0 : versionStep_);
    // 12 bytes hold the car id and four 16-bit values; version 3 adds 6 bytes and version 5 a
    // further 4. The sizes must match what the vehicle loop below appends, or the offsets of all
    // later tables are wrong.
    const size_t vehicleRecord = version >= 5 ? 22 : version >= 3 ? 18 : 12;
    constexpr size_t kHeaderSize = 60;
    constexpr size_t kIndexRecord = 20;

    // year -> make -> model -> engine -> vehicle; names in byte order.
    std::map<int, std::map<std::string, std::map<std::string, std::map<std::string,
                                                                         const SampleVehicle*>>>>
        tree;
    // Of two vehicles alike in year, make, model and engine, the one added last stays in the tree,
    // though the vehicle table lists both.
    for (const auto& v : vehicles_)
        tree[v.year][v.make][v.model][v.engine] = &v;

    // Tables 0 to 3; each name's offset is patched in once the names' place is known.
    std::string years, makes, models, engines;
    // Remembers a position in a table, not an address, because the table's string may move in
    // memory as it grows.
    struct NameRef {
        std::string* table;
        size_t at;
        std::string name;
    };
    std::vector<NameRef> nameRefs;
    std::int32_t makeCount = 0, modelCount = 0, engineCount = 0;
    for (const auto& [year, yearMakes] : tree) {
        platform::appendLE16(years, year);
        // A parent record stores the index of its first child and the number of children, so the
        // running count must be read before the children are added. In the sample 1979 to 1981
        // have one make each, so 1987 starts at make 3 and, having two, 1988 at make 5.
        platform::appendLE16(years, makeCount);
        platform::appendLE16(years, static_cast<std::int32_t>(yearMakes.size()));
        for (const auto& [make, makeModels] : yearMakes) {
            platform::appendLE16(makes, makeId(make));
            platform::appendLE16(makes, modelCount);
            platform::appendLE16(makes, static_cast<std::int32_t>(makeModels.size()));
            // Must come before the placeholder is appended, so that the noted position is that of
            // the placeholder's four bytes.
            nameRefs.push_back({&makes, makes.size(), make});
            platform::appendLE32(makes, 0);
            ++makeCount;
            for (const auto& [model, modelEngines] : makeModels) {
                platform::appendLE16(models, modelId(make, model));
                platform::appendLE16(models, engineCount);
                platform::appendLE16(models, static_cast<std::int32_t>(modelEngines.size()));
                nameRefs.push_back({&models, models.size(), model});
                platform::appendLE32(models, 0);
                ++modelCount;
                for (const auto& [engine, vehicle] : modelEngines) {
                    platform::appendLE16(engines, engineId(engine));
                    platform::appendLE32(engines, vehicle->carId);
                    nameRefs.push_back({&engines, engines.size(), engine});
                    platform::appendLE32(engines, 0);
                    ++engineCount;
                }
            }
        }
    }

    // The vehicle table goes out in car-id order, whatever the order of adding; sorting pointers
    // leaves the vehicles themselves where the tree points to them.
    std::vector<const SampleVehicle*> byId;
    for (const auto& v : vehicles_)
        byId.push_back(&v);
    std::sort(byId.begin(), byId.end(),
              [](const SampleVehicle* a, const SampleVehicle* b) { return a->carId < b->carId; });
    std::vector<SampleRemap> remaps = remaps_;
    std::sort(remaps.begin(), remaps.end(),
              [](const SampleRemap& a, const SampleRemap& b) { return a.carId < b.carId; });

    // These offsets follow the order in which the parts are joined at the end; a table moved in
    // one place must be moved in the other.
    const size_t yearsAt = kHeaderSize;
    const size_t makesAt = yearsAt + years.size();
    const size_t modelsAt = makesAt + makes.size();
    const size_t enginesAt = modelsAt + models.size();
    const size_t vehiclesAt = enginesAt + engines.size();
    const size_t indexAt = vehiclesAt + byId.size() * vehicleRecord;
    const size_t listsAt = indexAt + remaps.size() * kIndexRecord;

    // An index record takes 20 bytes: the old car id, then offset and length for each of its two
    // lists. The ids themselves gather in a block behind the index, and an empty list has offset 0
    // and length 0.
    std::string index, lists;
    for (const auto& r : remaps) {
        platform::appendLE32(index, r.carId);
        for (const auto* list : {&r.listA, &r.listB}) {
            platform::appendLE32(index, list->empty() ? 0 : static_cast<std::int32_t>(listsAt + lists.size()));
            platform::appendLE32(index, static_cast<std::int32_t>(list->size()));
            for (std::int32_t id : *list)
                platform::appendLE32(lists, id);
        }
    }

    // Names (int32 length, then the text), each distinct name once.
    const size_t namesAt = listsAt + lists.size();
    std::string names;
    std::map<std::string, std::int32_t> nameOffsets;
    for (const auto& ref : nameRefs) {
        // The offset offered is the current end of the names, and it is kept only for a new name.
        // Makes, models and engines share this map, so equal texts in different tables point to
        // one copy.
        auto [it, added] =
            nameOffsets.try_emplace(ref.name, static_cast<std::int32_t>(namesAt + names.size()));
        if (added) {
            platform::appendLE32(names, static_cast<std::int32_t>(ref.name.size()));
            names += ref.name;
        }
        platform::putLE32(ref.table->data() + ref.at, static_cast<std::uint32_t>(it->second));
    }

    // Data-base file names (zero-terminated), each distinct name once.
    const size_t dataNamesAt = namesAt + names.size();
    std::string dataNames;
    std::map<std::string, std::int32_t> dataNameOffsets;
    std::string vehicles;
    for (const SampleVehicle* v : byId) {
        platform::appendLE32(vehicles, v->carId);
        platform::appendLE16(vehicles, v->year);
        platform::appendLE16(vehicles, makeId(v->make));
        platform::appendLE16(vehicles, modelId(v->make, v->model));
        platform::appendLE16(vehicles, engineId(v->engine));
        if (version >= 3) {
            vehicles += v->marker;
            vehicles += '\0';
            platform::appendLE32(vehicles, 0);
        }
        if (version >= 5) {
            // Offset 0 stands for a vehicle without a data file; real names lie far behind the
            // header.
            std::int32_t offset = 0;
            if (!v->dataFile.empty()) {
                auto [it, added] = dataNameOffsets.try_emplace(
                    v->dataFile, static_cast<std::int32_t>(dataNamesAt + dataNames.size()));
                if (added)
                    dataNames += v->dataFile + '\0';
                offset = it->second;
            }
            platform::appendLE32(vehicles, offset);
        }
    }

    std::string out;
    // The header takes 60 bytes: this 16-bit number, seven pairs of count and offset, and the
    // version step at the end.
    platform::appendLE16(out, 3);
    // The counts come from the record sizes: 6 bytes for a year, 10 for a make, model or engine.
    // The sixth table is left empty, and the seventh has offset 0 when there are no remaps.
    const std::pair<size_t, size_t> tables[] = {
        {years.size() / 6, yearsAt},     {makes.size() / 10, makesAt},
        {models.size() / 10, modelsAt},  {engines.size() / 10, enginesAt},
        {byId.size(), vehiclesAt},       {0, 0},
        {remaps.size(), remaps.empty() ? 0 : indexAt},
    };
    for (const auto& [count, offset] : tables) {
        platform::appendLE32(out, static_cast<std::int32_t>(count));
        platform::appendLE32(out, static_cast<std::int32_t>(offset));
    }
    platform::appendLE16(out, versionStep_);
    return out + years + makes + models + engines + vehicles + index + lists + names + dataNames;
}

void VehicleFileWriter::write(const std::string& hostPath) const { writeFile(hostPath, bytes()); }

// Builds one record of fixed size, 684 bytes, with the offsets noted at the right. The 2 or 3
// bytes added to the text sizes keep the numbers on multiples of four: 4 + 164 puts the year at
// 168. Throws for a car id that was not added.
std::string VehicleFileWriter::historyRecord(std::int32_t carId) const
{
    auto it = std::find_if(vehicles_.begin(), vehicles_.end(),
                           [&](const SampleVehicle& v) { return v.carId == carId; });
    if (it == vehicles_.end())
        throw std::out_of_range("no vehicle " + std::to_string(carId));
    const SampleVehicle& v = *it;
    std::string year = std::to_string(v.year);
    std::string out;
    platform::appendLE32(out, v.carId);                                                          // 0
    putText(out, year + " " + v.make + " " + v.model + " " + v.engine, 161 + 3);  // 4
    platform::appendLE32(out, v.year);                                                           // 168
    putText(out, year, 81 + 3);                                                   // 172
    platform::appendLE32(out, makeId(v.make));                                                   // 256
    putText(out, v.make, 81 + 3);                                                 // 260
    platform::appendLE32(out, modelId(v.make, v.model));                                         // 344
    putText(out, v.model, 81 + 3);                                                // 348
    platform::appendLE32(out, engineId(v.engine));                                               // 432
    putText(out, v.engine, 81 + 3);                                               // 436
    out += v.marker;                                                              // 520
    // A vehicle without a data file is recorded with "\main.adb", unlike in the vehicle file,
    // where its offset is 0.
    putText(out, v.dataFile.empty() ? "\\main.adb" : v.dataFile, 161 + 2);        // 521
    return out;
}

std::string historyFile(const std::vector<std::string>& records, std::int32_t version)
{
    std::string out;
    platform::appendLE32(out, version);
    platform::appendLE32(out, static_cast<std::int32_t>(records.size()));
    // The records follow each other without separators, so they must all have the fixed size that
    // historyRecord gives them.
    for (const auto& r : records)
        out += r;
    return out;
}

// ---- Engine analyzer ----

std::uint32_t sunBucketHash(const std::string& key)
{
    // Adds up the characters, each shifted by 0, 5, 10, 15, 20, then 1, 6 and so on, as a shift of
    // 25 wraps to 1. The sum wraps at 32 bits; "A" alone gives 6709947 + 65 = 6710012.
    std::uint32_t hash = 6709947;
    int shift = 0;
    for (unsigned char byte : key) {
        // Bytes from 128 up count as negative, as a signed char does: 233 becomes -23. Taking them
        // as unsigned would put keys with accented letters into other buckets.
        std::int32_t c = byte < 128 ? byte : byte - 256;
        hash += static_cast<std::uint32_t>(c) << shift;
        shift += 5;
        if (shift > 24)
            shift -= 24;
    }
    return hash;
}

// Builds the map in two directions, from an analyzer's key to its records through hash buckets,
// and from a car id to a record. The number of buckets must be above 0, since the hash is divided
// by it.
std::string sunCarMap(const std::vector<SunMapEntry>& entries, std::int32_t buckets)
{
    constexpr size_t kHeaderSize = 20;
    struct Placed {
        std::uint32_t bucket;
        const SunMapEntry* entry;
    };
    std::vector<Placed> placed;
    for (const auto& e : entries) {
        // The key joins make and model with a space, or uses the make alone: "1992|CHEVROLET
        // CAMARO|5.7L|" but "1990|FORD|5.0L|".
        std::string make = e.analyzerMake + (e.analyzerModel.empty() ? "" : " " + e.analyzerModel);
        std::string key = e.year + "|" + make + "|" + e.analyzerEngine + "|";
        placed.push_back({sunBucketHash(key) % static_cast<std::uint32_t>(buckets), &e});
    }
    // Sorting brings the records of a bucket together, and the stable sort keeps entries of the
    // same bucket in the order given.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.bucket < b.bucket; });

    std::string records;
    // An unused bucket stays 0, which cannot be a record's offset because the records start at 20.
    std::vector<std::int32_t> bucketTable(static_cast<size_t>(buckets), 0);
    std::map<std::int32_t, std::int32_t> recordOfCar;
    for (const auto& p : placed) {
        auto at = static_cast<std::int32_t>(kHeaderSize + records.size());
        bucketTable[p.bucket] = at;  // the bucket's last record
        // emplace keeps the first record of a car that occurs more than once, whereas the bucket
        // table above is overwritten each time.
        recordOfCar.emplace(p.entry->carId, at);
        const SunMapEntry& e = *p.entry;
        records += std::to_string(p.bucket) + "|";
        for (const std::string* field :
             {&e.year, &e.recordMake, &e.analyzerEngine, &e.market, &e.cylinders,
              &e.displacement, &e.liters, &e.transmission, &e.fuel, &e.area, &e.repairMake,
              &e.repairModel, &e.repairEngine})
            records += *field + "|";
        records += std::to_string(e.carId) + "|\n";
    }
    records += "-1|\n";  // no bucket: ends the last bucket's records

    std::int32_t largestCar = recordOfCar.empty() ? 0 : recordOfCar.rbegin()->first;
    std::string carTable;
    // The table has a place for each id from 0 to the largest, so an id times 4 finds its place;
    // ids without a record hold 0. An empty map still gives one entry.
    for (std::int32_t id = 0; id <= largestCar; ++id)
        platform::appendLE32(carTable, recordOfCar.count(id) ? recordOfCar[id] : 0);
    std::string bucketBytes;
    for (std::int32_t offset : bucketTable)
        platform::appendLE32(bucketBytes, offset);

    // The car-id table has no length of its own: it comes last, so that a car id beyond it
    // lies beyond the file.
    std::string out;
    // The bucket table directly follows the records, end mark included, and the car-id table
    // follows the buckets; the header's third and fifth numbers are these two offsets.
    const size_t bucketTableAt = kHeaderSize + records.size();
    platform::appendLE32(out, 1);
    platform::appendLE32(out, 0);
    platform::appendLE32(out, static_cast<std::int32_t>(bucketTableAt + bucketBytes.size()));
    platform::appendLE32(out, buckets);
    platform::appendLE32(out, static_cast<std::int32_t>(bucketTableAt));
    return out + records + bucketBytes + carTable;
}

std::string analyzerSection(const std::string& application,
                            const std::vector<std::pair<std::string, std::string>>& lines)
{
    std::string out = "APPLICATION=" + application + "\r\n";
    for (const auto& [key, value] : lines)
        out += key + "=" + value + "\r\n";
    return out;
}

// ---- The sample installation's vehicles ----

const std::vector<SampleModelRun>& sampleModelRuns()
{
    // Model years 1979 to 2001; those before 1982 carry emissions information only.
    static const std::vector<SampleModelRun> runs = [] {
        // The 0 at the end of each row is a placeholder for the first car id, filled in by the
        // loop below.
        const SampleModelRun production[] = {
            {"Chevrolet", "Malibu", "3.8L V6 VIN A", 1979, 1981, 0},
            {"Ford", "Mustang", "5.0L V8 VIN F", 1987, 1993, 0},
            {"Ford", "Mustang", "2.3L L4 VIN A", 1987, 1993, 0},
            {"Chevrolet", "Camaro", "5.7L V8 VIN 8", 1987, 1992, 0},
            {"Chevrolet", "Camaro", "3.1L V6 VIN T", 1990, 1992, 0},
            {"Honda", "Accord", "2.2L L4 VIN 6", 1994, 1997, 0},
            {"Toyota", "Camry", "2.2L L4 VIN S", 1992, 1996, 0},
            {"Toyota", "Camry", "3.0L V6 VIN W", 1992, 1993, 0},
            {"Ford", "F-150", "4.9L L6 VIN Y", 1987, 1996, 0},
            {"Ford", "F-150", "5.0L V8 VIN N", 1987, 1996, 0},
            {"Dodge", "Caravan", "3.3L V6 VIN R", 1990, 1995, 0},
            {"Jeep", "Cherokee", "4.0L L6 VIN S", 1991, 2001, 0},
            {"Honda", "Civic", "1.6L L4 VIN 8", 1996, 2000, 0},
            {"Nissan", "Altima", "2.4L L4 VIN D", 1993, 1997, 0},
            {"Chevrolet", "S10 Pickup", "4.3L V6 VIN W", 1992, 1997, 0},
        };
        std::vector<SampleModelRun> list;
        std::int32_t carId = 1001;
        // Each run takes the next block of ids, beginning at 1001. A run inserted in the middle or
        // a changed span of years therefore renumbers the runs after it; one added at the end
        // leaves the others alone.
        for (SampleModelRun run : production) {
            run.firstCarId = carId;
            carId += run.count();
            list.push_back(run);
        }
        return list;
    }();
    return runs;
}

VehicleFileWriter sampleVehicleFile()
{
    VehicleFileWriter file(2);
    // Has to precede the loop that adds vehicles; the first run then gets make 20, model 100 and
    // engine 300.
    file.setFirstIds(20, 100, 300);
    for (const auto& run : sampleModelRuns())
        for (int year = run.firstYear; year <= run.lastYear; ++year)
            file.add({run.firstCarId + (year - run.firstYear), static_cast<std::int16_t>(year),
                      run.make, run.model, run.engine, "\\main.adb", 'A'});
    // Car ids of an earlier release: one vehicle renumbered, one split into two.
    file.addRemap({901, {}, {carIdOf(file, 1990, "Mustang", "5.0L V8 VIN F")}});
    // Looking the new ids up by name keeps the remaps right when the model runs change.
    file.addRemap({902,
                   {carIdOf(file, 1995, "Cherokee", "4.0L L6 VIN S")},
                   {carIdOf(file, 1994, "Accord", "2.2L L4 VIN 6"),
                    carIdOf(file, 1995, "Accord", "2.2L L4 VIN 6")}});
    return file;
}

void writeVehicleSample(SampleInstallation& installation)
{
    VehicleFileWriter file = sampleVehicleFile();
    file.write(installation.file("brimolt.car"));

    writeFile(installation.file("carhist.dat"),
              historyFile({file.historyRecord(carIdOf(file, 1995, "Cherokee", "4.0L L6 VIN S")),
                           file.historyRecord(carIdOf(file, 1990, "F-150", "5.0L V8 VIN N")),
                           file.historyRecord(carIdOf(file, 1980, "Malibu", "3.8L V6 VIN A"))}));

    // Pairs the analyzer's description of a car with the vehicle file's model and engine, since
    // the two name the same car differently.
    auto entry = [&](int year, const char* make, const char* model, const char* engine,
                     const char* recordMake, const char* cylinders, const char* displacement,
                     const char* liters, const char* fuel, const char* repairModel,
                     const char* repairEngine) {
        SunMapEntry e;
        e.year = std::to_string(year);
        e.analyzerMake = make;
        e.analyzerModel = model;
        e.analyzerEngine = engine;
        e.recordMake = recordMake;
        e.market = "A";
        e.cylinders = cylinders;
        e.displacement = displacement;
        e.liters = liters;
        e.transmission = "-";
        e.fuel = fuel;
        e.area = "-";
        // The make stays empty if nothing matches, but the search for the car id below then
        // throws, so no such entry gets into the map.
        for (const auto& v : file.vehicles())
            if (v.year == year && v.model == repairModel && v.engine == repairEngine)
                e.repairMake = v.make;
        e.repairModel = repairModel;
        e.repairEngine = repairEngine;
        e.carId = carIdOf(file, year, repairModel, repairEngine);
        return e;
    };
    // The first two entries have the same key, 1990, FORD and 5.0L, and so share a bucket; the
    // record's make and the fuel system tell Mustang and F-150 apart.
    std::vector<SunMapEntry> map = {
        entry(1990, "FORD", "", "5.0L", "FORD (MUSTANG)", "8", "302", "5.0", "SEFI", "Mustang",
              "5.0L V8 VIN F"),
        entry(1990, "FORD", "", "5.0L", "FORD (F150)", "8", "302", "5.0", "EFI", "F-150",
              "5.0L V8 VIN N"),
        entry(1992, "CHEVROLET", "CAMARO", "5.7L", "CHEVROLET", "8", "350", "5.7", "TPI",
              "Camaro", "5.7L V8 VIN 8"),
        entry(1994, "HONDA", "ACCORD", "2.2L", "HONDA", "4", "132", "2.2", "PGM-FI", "Accord",
              "2.2L L4 VIN 6"),
        entry(1995, "JEEP", "CHEROKEE", "4.0L", "JEEP", "6", "242", "4.0", "MPI", "Cherokee",
              "4.0L L6 VIN S"),
    };
    writeFile(installation.file("suncars.dat"), sunCarMap(map));

    // The engine analyzer shares drive C: with the program.
    installation.defineDrive(
        {'C', installation.file("drive_c"), DRIVE_FIXED, "SYSTEM", 0x1A2B3C4D});
    // Two sections follow each other, and the first belongs to another application and another
    // car, so a reader has to choose by the APPLICATION line. The second section's year, make and
    // engine are those of the two Ford entries in the map.
    writeFile(installation.file("drive_c/vid.dat"),
              analyzerSection("Sun Emissions Analysis", {{"YEAR", "1987"}, {"MAKE", "DODGE"}}) +
                  analyzerSection(kAnalyzerSectionName, {{"YEAR", "1990"},
                                                         {"MAKE", "FORD"},
                                                         {"MODEL", "ALL"},
                                                         {"ENGINE", "5.0L"},
                                                         {"DOMES", "T"},
                                                         {"CYL", "8"},
                                                         {"CID", "302"},
                                                         {"LITERS", "5.0"}}));
}

}  // namespace kez::sample
