#pragma once
// The vehicle-code map "apaacar.map" (data/ApaaMap.h has its layout) and the sample
// installation's map beside "brimolt.car".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

struct ApaaSampleRecord {
    std::int32_t code = 0;
    std::int32_t carId = 0;
};

// The file's bytes; the count is the records' unless given, the magic "APAA" unless given.
std::string apaaMapFile(const std::vector<ApaaSampleRecord>& records,
                        std::optional<std::int32_t> count = std::nullopt,
                        const std::string& magic = "APAA");

// 12345 -> 1068; 22222 -> 1068 and 1027; 12347 -> 1068; 33333 -> 1027; 30000 -> no car;
// 40000 -> 9999, which the vehicle file lacks.
const std::vector<ApaaSampleRecord>& sampleApaaRecords();
void writeApaaMapSample(const SampleInstallation& installation);

}  // namespace kez::sample
