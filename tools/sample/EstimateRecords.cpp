#include "tools/sample/EstimateRecords.h"

namespace kez::sample {

void beginRecord(TaggedValueWriter& out, std::int16_t recordId) { out.addRaw(1, recordId, ""); }
void endRecord(TaggedValueWriter& out, std::int16_t recordId) { out.addRaw(10, recordId, ""); }

void writeEstimateLine(TaggedValueWriter& out, const SampleEstimateLine& line)
{
    beginRecord(out, 32001);
    out.addInt(1, line.version);
    out.addInt(22, line.id);
    out.addInt(29, line.catalogItem);
    out.addInt(31, line.sourceId);
    out.addInt(30, line.altSourceId);
    out.addString(4, line.description);
    out.addString(5, line.displayText);
    out.addString(6, line.dbDescription);
    out.addString(7, line.quantity);
    out.addString(8, line.manufacturer);
    out.addString(9, line.partNumber);
    out.addString(10, line.price);
    out.addString(11, line.hours);
    out.addString(13, line.percent);
    out.addString(14, line.maximum);
    out.addString(15, line.minimum);
    out.addString(16, line.total);
    out.addInt(17, line.rateLetter);
    out.addInt(18, line.kind);
    out.addInt(19, line.taxClass);
    out.addInt(21, line.heading);
    if (line.version >= 2) {
        out.addString(23, line.listPrice);
        out.addString(24, line.listHours);
    }
    if (line.version >= 3 || line.keepPrice != 0)
        out.addShort(25, line.keepPrice);
    out.addInt(26, line.lookupKey);
    out.addString(27, line.guid);
    out.addString(28, line.timeStamp);
    out.addString(32, line.catalogCode);
    for (const auto& value : line.extraValues)
        out.addRaw(value.type, value.id, value.data);
    for (const auto& child : line.children)
        writeEstimateLine(out, child);
    endRecord(out, 32001);
}

void writeEstimateInfo(TaggedValueWriter& out, const SampleEstimateInfo& info)
{
    beginRecord(out, 32006);
    out.addInt(1, 1);
    out.addString(2, info.customerName);
    out.addString(3, info.address);
    out.addString(4, info.city);
    out.addString(5, info.state);
    out.addString(6, info.zip);
    out.addString(7, info.dayPhone);
    out.addString(29, info.nightPhone);
    out.addString(30, info.fax);
    out.addString(8, info.mileage);
    out.addString(9, info.vid);
    out.addString(10, info.serviceWriter);
    out.addString(11, info.serviceTech);
    out.addString(12, info.fileName);
    out.addString(32, info.olderFileName);
    out.addString(13, info.estimateName);
    out.addString(14, info.lastSaved);
    out.addString(26, info.firstSaved);
    out.addString(33, info.guid);
    out.addString(34, info.created);
    out.addInt(35, info.readOnly);
    out.addInt(27, info.taxable);
    out.addInt(31, info.rateLetter);
    out.addInt(15, info.carId);
    out.addString(16, info.vehicleText);
    out.addInt(17, info.yearId);
    out.addInt(18, info.makeId);
    out.addInt(19, info.modelId);
    out.addInt(20, info.engineId);
    out.addByte(21, info.carFlag);
    out.addString(22, info.yearText);
    out.addString(23, info.makeText);
    out.addString(24, info.modelText);
    out.addString(25, info.engineText);
    out.addInt(36, info.catalogVehicleId);
    out.addInt(37, info.onlineVehicleId);
    endRecord(out, 32006);
}

void writeEstimateRates(TaggedValueWriter& out, const SampleEstimateRates& rates)
{
    beginRecord(out, 32002);
    out.addInt(100, 1);
    for (size_t i = 0; i < rates.size(); ++i)
        out.addString(static_cast<std::int16_t>(101 + i), rates[i]);
    endRecord(out, 32002);
}

}  // namespace kez::sample
