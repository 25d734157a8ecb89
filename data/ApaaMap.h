#pragma once
// The vehicle-code map "apaacar.map": the APAA vehicle codes of the industry and the car ids of
// the vehicle file they stand for. Every reader of the file reads it here, by code or by car id.
//
// Layout, little-endian: "APAA" (4 bytes), 2 bytes nobody reads, the record count (int32) at
// offset 6, then from offset 10 the records of 8 bytes: code (int32), car id (int32; 0: the code
// has no car). Records come in any order; a code may stand in several records.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace kez {

struct ApaaRecord {
    std::int32_t code = 0;
    std::int32_t carId = 0;

    bool operator==(const ApaaRecord&) const = default;
};

class ApaaMap {
public:
    static constexpr const char* kFileName = "apaacar.map";
    static constexpr char kMagic[4] = {'A', 'P', 'A', 'A'};
    static constexpr std::size_t kCountOffset = 6;
    static constexpr std::size_t kRecordsOffset = 10;
    static constexpr std::size_t kRecordSize = 8;

    // The records of the file's bytes, in file order. Reading stops at the end of the bytes
    // whatever the count says; `complete` tells whether the count's records were all there (a
    // count that cannot be read counts as 0 records, complete).
    struct Records {
        std::vector<ApaaRecord> records;
        bool complete = true;
    };
    static Records parse(std::span<const std::uint8_t> bytes);
    static bool hasMagic(std::span<const std::uint8_t> bytes);

    // The codes of every record naming the car id, in file order, duplicates kept. The file is
    // "apaacar.map" in the installation folder (the registry's "Path", read as at most 259
    // characters; the current folder when the key is missing or the value cannot be read); its
    // first bytes are not tested. A missing or short file gives fewer codes or none.
    static std::vector<std::int32_t> codesOfCar(std::int32_t carId);
    // The same over a file of the path.
    static std::vector<std::int32_t> codesOfCar(const std::string& path, std::int32_t carId);

    // The map held open for lookups by code.
    ApaaMap() = default;
    ~ApaaMap();
    ApaaMap(const ApaaMap&) = delete;
    ApaaMap& operator=(const ApaaMap&) = delete;

    enum class OpenResult { Opened, CannotOpen, WrongType };
    // Opens the file for reading and tests its magic unless told not to.
    OpenResult open(const std::string& path, bool testMagic = true);
    bool isOpen() const { return file_ != nullptr; }
    // The car ids of the records whose code is the argument, in file order. Empty when the file
    // is cut short of the records its count promises, or cannot be read.
    std::vector<std::int32_t> carsOfCode(std::int32_t code) const;

private:
    std::FILE* file_ = nullptr;
    // The file's bytes of the last lookup, kept to be reused.
    mutable std::vector<std::uint8_t> buffer_;
};

// The APAA codes of the car id, appended to `codes` (ApaaMap::codesOfCar of the installation).
void readApaaCodes(std::int32_t carId, std::vector<std::int32_t>& codes);

}  // namespace kez
