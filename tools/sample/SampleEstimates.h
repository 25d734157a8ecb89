#pragma once
// Writers of the estimates folder's files: estimate files (record 32000 around the information,
// rate and line records), the index "DIR.KEZ" (records 32005), the serial-number file "ENF.DAT",
// lock files, and the older record format ("%08d.EST" files and their index "estimate.dir");
// and the sample installation's estimates.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "tools/sample/EstimateRecords.h"

namespace kez::sample {

struct SampleInstallation;

struct SampleEstimate {
    SampleEstimateInfo info;
    SampleEstimateRates rates;
    SampleEstimateLine root;  // heading 1, the lines as its children
    std::int32_t serialNumber = 0;
};

// Record 32000: information, rates, lines, serial number (int 32009).
std::string estimateFile(const SampleEstimate& estimate);

struct SampleDirEntry {
    std::string name, vid, saved, fileName;
    std::int32_t serialNumber = 0;
    std::int32_t readOnly = 0;
    std::string guid = "{00000000-0000-0000-0000-000000000000}";
    std::string created;
};

// "DIR.KEZ": one record 32005 per entry.
std::string estimateIndex(const std::vector<SampleDirEntry>& entries);
// The index entry of an estimate, as a save makes it.
SampleDirEntry indexEntryOf(const SampleEstimate& estimate);
// "ENF.DAT": the next serial number, 4 bytes little-endian.
std::string serialNumberFile(std::int32_t next);
// A lock file: the computer's name and the time of locking, each followed by CR LF.
std::string lockFile(const std::string& computer, const std::string& lockedAt);

// The older record format. A field: int16 size (with its 4-byte head), int16 id, data; a record
// the same with id 20000 or more and its fields as data.
class OlderRecordWriter {
public:
    explicit OlderRecordWriter(std::int16_t recordId) : id_(recordId) {}
    OlderRecordWriter& text(std::int16_t id, const std::string& value);
    OlderRecordWriter& byte(std::int16_t id, std::uint8_t value);
    OlderRecordWriter& int16(std::int16_t id, std::int16_t value);
    OlderRecordWriter& int32(std::int16_t id, std::int32_t value);
    OlderRecordWriter& float32(std::int16_t id, float value);
    OlderRecordWriter& float64(std::int16_t id, float value);  // type 7: a float and 4 zeros
    // Raw bytes as a field's data (sizes that do not add up, for tests).
    OlderRecordWriter& raw(std::int16_t id, const std::string& data);
    std::string bytes() const;

private:
    std::int16_t id_;
    std::string fields_;
};

// An "estimate.dir" entry (record 20003): name, older file name, save date.
std::string olderIndexEntry(const std::string& name, const std::string& olderFile,
                            const std::string& date);
// An older-format estimate: head (20004), rates (20006) and one record 20005 per line given.
std::string olderEstimateFile(const SampleEstimate& estimate);

// The sample installation's estimates: four saved estimates of sample vehicles (brake, tune-up,
// cooling and timing-belt jobs) with their index, serial-number file, older-format files and a
// lock left behind by a computer that is gone.
std::vector<SampleEstimate> sampleEstimates();
void writeEstimateSample(const SampleInstallation& installation);

}  // namespace kez::sample
