#pragma once
// The vehicle selection lists: model years, makes, models and engines. Each list holds a run of
// records of its level's table in the vehicle file (tables 0 to 3); the children of an entry are
// the run (first child, child count) of the next level.
//
// Records: years 6 bytes (int16 year, int16 first make, int16 make count); makes and models
// 10 bytes (int16 id, uint16 first child, int16 child count, int32 name offset); engines 10 bytes
// (int16 id, int32 car id, int32 name offset). A name at its offset is an int32 whose low 24 bits
// are the length, then the text without a terminator; at most 80 characters are kept.

#include <cstdint>
#include <string>
#include <vector>

#include "data/CarFile.h"

namespace kez {

class CarYmme {
public:
    enum Level { YearLevel = 0, MakeLevel = 1, ModelLevel = 2, EngineLevel = 3 };

    struct Entry {
        std::int32_t id = 0;  // year, make id, model id or engine id
        std::string name;     // at most 80 characters
        std::int32_t firstChild = 0;
        std::int32_t childCount = 0;
        std::int32_t carId = 0;       // engines only
        std::int32_t nameOffset = 0;  // makes, models and engines
    };

    CarYmme(const CarFileHeader& header, int level);
    virtual ~CarYmme() = default;

    // Makes the entries the records first to first + count - 1 of the level's table; the range
    // last read is not read again. CarDbErr 1487 for a range outside the table, 1483 for a failed
    // read.
    virtual void select(std::int32_t first, std::int32_t count);

    std::int32_t size() const { return count_; }
    int level() const { return level_; }
    // Fields of entry i; an i outside the entries throws CarDbErr 1487.
    std::int32_t id(std::int32_t i) const { return entry(i).id; }
    std::int32_t firstChild(std::int32_t i) const { return entry(i).firstChild; }
    std::int32_t childCount(std::int32_t i) const { return entry(i).childCount; }
    std::int32_t carId(std::int32_t i) const { return entry(i).carId; }
    std::string name(std::int32_t i) const { return entry(i).name; }

    // Record reads so far (for tests and statistics).
    int reads() const { return reads_; }

    // Record sizes: the years', and the makes', models' and engines'.
    static constexpr int kYearRecordSize = 6;
    static constexpr int kRecordSize = 10;

protected:

    using Decoder = void (*)(const std::uint8_t* record, Entry& entry);

    const Entry& entry(std::int32_t i) const;
    // Checks the range against the table, reads its records and, below the years, their names;
    // the range last read is not read again.
    void load(std::int32_t first, std::int32_t count, int recordSize, Decoder decode);
    // Reads the entries' names in ascending order of their offsets.
    void readNames(std::vector<Entry>& entries);

    const CarFileHeader& header_;
    int level_;
    std::int32_t first_ = 0;
    std::int32_t count_ = 0;
    std::vector<Entry> entries_;
    int reads_ = 0;
};

class CarYears : public CarYmme {
public:
    explicit CarYears(const CarFileHeader& header) : CarYmme(header, YearLevel) {}
    // Reads the whole year table once (the arguments are not used); newest year first.
    void select(std::int32_t first, std::int32_t count) override;
};

class CarMakes : public CarYmme {
public:
    explicit CarMakes(const CarFileHeader& header) : CarYmme(header, MakeLevel) {}
};

class CarModels : public CarYmme {
public:
    explicit CarModels(const CarFileHeader& header) : CarYmme(header, ModelLevel) {}
};

class CarEngines : public CarYmme {
public:
    explicit CarEngines(const CarFileHeader& header) : CarYmme(header, EngineLevel) {}
    void select(std::int32_t first, std::int32_t count) override;
};

}  // namespace kez
