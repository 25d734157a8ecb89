#pragma once
// The vehicle file ("brimolt.car", and "main.car" on a data location): its header and the paged
// reader of its sorted tables. Failures are thrown as CarDbErr.
//
// Layout (little-endian, offsets from the start of the file):
//   0  int16 version, always 3
//   2  seven table entries (tables 0 to 6), each int32 record count, int32 offset
//   58 int16 version step: "AA" (0x4141) counts as 0, anything else is added (signed)
// Tables: 0 years (6-byte records), 1 makes, 2 models, 3 engines (10 bytes), 4 the vehicle table
// (12, 18 or 22 bytes by the effective version; sorted by car id), 5 unused, 6 the vehicle index
// (20 bytes; sorted by car id; used from effective version 4).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "data/FilePtr.h"
#include "platform/os/ByteCodec.h"

namespace kez {

class CarFileHeader {
public:
    static constexpr int kTableCount = 7;
    static constexpr std::int16_t kVersion = 3;
    static constexpr std::int16_t kNoVersionStep = 0x4141;  // "AA"

    enum Table { Years = 0, Makes = 1, Models = 2, Engines = 3, Vehicles = 4, VehicleIndex = 6 };

    explicit CarFileHeader(CarFilePtr& file) : file_(file) {}

    // Reads the header at offset 0: CarDbErr 1491 for a version other than 3, 1483 when the
    // file cannot be read.
    void read();

    std::int32_t version() const { return version_; }
    // A table number above 6 (or below 0) throws CarDbErr 1487.
    std::int32_t offset(int table) const;
    std::int32_t count(int table) const;
    // The file's length, taken when the header was read; every table and name lies inside it.
    long fileLength() const { return length_; }
    // Throws CarDbErr 1483 unless `size` bytes at `position` lie inside the file.
    void checkInside(long long position, long long size) const;

    CarFilePtr& file() const { return file_; }

private:
    static void checkTable(int table);

    CarFilePtr& file_;
    std::int32_t version_ = 0;
    std::array<std::int32_t, kTableCount> offsets_{};
    std::array<std::int32_t, kTableCount> counts_{};
    long length_ = 0;
};

// A vehicle file opened for reading with its header read.
struct OpenCarFile {
    std::unique_ptr<CarFilePtr> file;
    std::unique_ptr<CarFileHeader> header;
};

// Opens the file at the path (made absolute) and reads its header: CarDbErr 1493 with the
// absolute path when it cannot be opened, 1491 or 1483 from the header.
OpenCarFile openCarFile(const std::string& path);

// Binary search over a table sorted by the int32 car id that begins each record, read in pages of
// 40 records: a page whose first id is larger, or whose 40th slot is smaller, than the id is
// skipped; missing slots of a short last page count as 0xFFFFFF. Copies the record found into
// `record` (recordSize bytes). A failed read throws FileErr. The first and 40th ids of every page
// read are remembered, so later searches read only the page that holds the id.
class PagedCarTable {
public:
    static constexpr int kPageRecords = 40;
    static constexpr std::int32_t kMissingSlot = 0xFFFFFF;

    PagedCarTable(CarFilePtr& file, std::int32_t offset, std::int32_t count, int recordSize)
        : file_(file), offset_(offset), count_(count), recordSize_(recordSize)
    {
    }

    bool find(std::int32_t carId, std::uint8_t* record);
    // Page reads so far (for tests and statistics).
    int pageReads() const { return pageReads_; }

private:
    struct Bounds {
        std::int32_t first;
        std::int32_t last;  // of the 40th slot
    };

    // Reads page p into page_; answers the number of records on it.
    int readPage(std::int32_t p);
    std::int32_t slotId(int slot, int records) const;
    Bounds bounds(std::int32_t p);

    CarFilePtr& file_;
    std::int32_t offset_;
    std::int32_t count_;
    int recordSize_;
    std::int32_t loadedPage_ = -1;
    int loadedRecords_ = 0;
    std::array<std::uint8_t, kPageRecords * 22> page_{};
    std::unordered_map<std::int32_t, Bounds> knownBounds_;
    int pageReads_ = 0;
};

// The paged reader of the vehicle table (table 4).
class CarTable {
public:
    // One vehicle-table record.
    struct Record {
        std::int32_t carId = 0;
        std::int16_t yearId = 0;
        std::int16_t makeId = 0;
        std::int16_t modelId = 0;
        std::int16_t engineId = 0;
        char marker1 = 0;
        char marker2 = 0;
        std::int32_t reserved = 0;
        std::int32_t nameOffset = 0;  // of the data-base file name; 0: "\main.adb"
    };

    static constexpr const char* kDefaultDataFile = "\\main.adb";

    explicit CarTable(const CarFileHeader& header);

    // The size of a vehicle-table record for an effective version: 12, 18 or 22.
    static int recordSize(std::int32_t version);

    // Makes the car id's record the last record found. Looking up the id of the last record
    // found answers true at once (an all-zero record at first, so id 0 is "found").
    bool find(std::int32_t carId);
    // The four ids widened with their sign, or four zeros and false.
    bool ids(std::int32_t carId, std::int32_t& yearId, std::int32_t& makeId,
             std::int32_t& modelId, std::int32_t& engineId);
    // Marker byte 1 of the record found.
    char marker(std::int32_t carId);
    // The vehicle's data-base file name (at most Car::kDataFileLength characters).
    std::string dataBaseName(std::int32_t carId);

    int pageReads() const { return pages_.pageReads(); }

private:
    const CarFileHeader& header_;
    PagedCarTable pages_;
    Record last_;
};

}  // namespace kez
