#pragma once
// Estimate records for tests: built with the sample-data writer, read with the estimate's
// readers.

#include <memory>
#include <sstream>
#include <string>

#include "data/DataStream.h"
#include "tools/sample/EstimateRecords.h"

namespace kez::test {

inline std::string lineRecord(const sample::SampleEstimateLine& line)
{
    sample::TaggedValueWriter out;
    sample::writeEstimateLine(out, line);
    return out.bytes();
}

// Reads a record with `Reader::read` after taking its begin marker off the bytes.
template <class Record>
void readRecord(Record& record, const std::string& bytes)
{
    std::istringstream in(bytes);
    DataStreamValue marker;
    in >> marker;
    record.read(in);
}

template <class Record>
std::string writtenBytes(const Record& record)
{
    std::ostringstream out;
    record.write(out);
    return out.str();
}

// A customer's brake job as the data base and the worksheet make it: the root, a data-base group
// with a part and a labor operation below it, a note and a shop-supplies charge.
inline sample::SampleEstimateLine brakeJobLines()
{
    sample::SampleEstimateLine root;
    root.heading = 1;
    root.guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";

    sample::SampleEstimateLine group;
    group.id = 1001;
    group.heading = 1;
    group.description = group.displayText = "Brakes";
    group.guid = "{0F0E0D0C-0B0A-0908-0706-050403020100}";

    sample::SampleEstimateLine pads;
    pads.id = 1201;
    pads.description = "Front Brake Pads";
    pads.displayText = "     Front Brake Pads";
    pads.dbDescription = "Pad set, front, ceramic";
    pads.quantity = "1";
    pads.manufacturer = "OE";
    pads.partNumber = "45022-S5A-010";
    pads.price = "54.99";
    pads.listPrice = "49.99";
    pads.total = "54.99";
    pads.kind = 1;
    pads.taxClass = 1;
    pads.guid = "{11111111-2222-3333-4444-555555555555}";
    pads.timeStamp = "20260314093512";

    sample::SampleEstimateLine labor;
    labor.id = 1301;
    labor.description = "Replace front pads (B)";
    labor.displayText = "     Replace front pads (B)";
    labor.quantity = "1";
    labor.price = "126.00";
    labor.hours = "1.40";
    labor.listHours = "1.40";
    labor.total = "126.00";
    labor.rateLetter = 'B';
    labor.kind = 2;
    labor.taxClass = 2;
    labor.lookupKey = 7;
    labor.guid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    group.children = {pads, labor};

    sample::SampleEstimateLine note;
    note.description = note.displayText = "Customer reports squeal when braking";
    note.guid = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";

    sample::SampleEstimateLine supplies;
    supplies.description = supplies.displayText = "Shop supplies";
    supplies.quantity = "1";
    supplies.percent = "5";
    supplies.minimum = "3.00";
    supplies.maximum = "25.00";
    supplies.total = "9.05";
    supplies.kind = 5;
    supplies.guid = "{0A0B0C0D-0E0F-1011-1213-141516171819}";
    supplies.keepPrice = 1;

    root.children = {group, note, supplies};
    return root;
}

}  // namespace kez::test
