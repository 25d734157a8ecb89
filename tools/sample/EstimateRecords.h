#pragma once
// Writers of the value records an estimate file is made of: the estimate line (32001, with its
// child lines nested), the estimate information (32006) and the rate values (32002). Fields are
// given as they are stored; records of line versions 1 and 2 lack the values added later.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/SampleFiles.h"

namespace kez::sample {

struct SampleEstimateLine {
    // Version 1 records lack the list values, versions 1 and 2 the keep-price mark (unless one is
    // given, as files of those versions may hold one).
    std::int32_t version = 4;
    std::int32_t id = 0;
    std::int32_t catalogItem = -1;
    std::int32_t sourceId = 0;
    std::int32_t altSourceId = 0;
    std::string description, displayText, dbDescription, quantity, manufacturer, partNumber;
    std::string price, hours, percent, maximum, minimum, total;
    std::int32_t rateLetter = 'A';
    std::int32_t kind = 0;
    std::int32_t taxClass = 0;
    std::int32_t heading = 0;
    std::string listPrice, listHours;
    std::int16_t keepPrice = 0;
    std::int32_t lookupKey = 0;
    std::string guid = "{00000000-0000-0000-0000-000000000000}";
    std::string timeStamp = "20260314093000";
    std::string catalogCode;
    // Values written after the known ones, before the child lines: ids the reader does not
    // know, short forms, repeated ids.
    struct RawValue {
        std::int32_t type;
        std::int16_t id;
        std::string data;
    };
    std::vector<RawValue> extraValues;
    std::vector<SampleEstimateLine> children;
};

struct SampleEstimateInfo {
    std::string customerName, address, city, state, zip, dayPhone, nightPhone, fax, mileage, vid;
    std::string serviceWriter, serviceTech, fileName, olderFileName, estimateName;
    std::string lastSaved, firstSaved;
    std::string guid = "{00000000-0000-0000-0000-000000000000}";
    std::string created = "20260314093000";
    std::int32_t readOnly = 0;
    std::int32_t taxable = 1;
    std::int32_t rateLetter = 'A';
    std::int32_t carId = 0;
    std::string vehicleText;
    std::int32_t yearId = 0, makeId = 0, modelId = 0, engineId = 0;
    std::uint8_t carFlag = 0;
    std::string yearText, makeText, modelText, engineText;
    std::int32_t catalogVehicleId = 0;
    std::int32_t onlineVehicleId = 0;
};

// The nine value texts as stored: labor rates 1-3, parts, labor and service tax, OE parts, APO
// parts and labor markup.
using SampleEstimateRates = std::array<std::string, 9>;

void writeEstimateLine(TaggedValueWriter& out, const SampleEstimateLine& line);
void writeEstimateInfo(TaggedValueWriter& out, const SampleEstimateInfo& info);
void writeEstimateRates(TaggedValueWriter& out, const SampleEstimateRates& rates);

// Begin (type 1) and end (type 10) markers of a record.
void beginRecord(TaggedValueWriter& out, std::int16_t recordId);
void endRecord(TaggedValueWriter& out, std::int16_t recordId);

}  // namespace kez::sample
