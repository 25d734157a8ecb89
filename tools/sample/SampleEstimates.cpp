#include "tools/sample/SampleEstimates.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <utime.h>

#include "platform/os/ByteCodec.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleVehicles.h"

namespace kez::sample {

namespace {

std::string money(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value + (value >= 0 ? 1e-9 : -1e-9));
    return text;
}

const SampleEstimateRates kShopRates = {"95.00", "110.00", "135.00", "7.0", "0.0",
                                        "0.0",   "35.0",   "25.0",   "0.0"};
constexpr double kOeMarkup = 0.35;

// Lines as the totals leave them: prices marked up, totals extended.
SampleEstimateLine group(std::int32_t id, const std::string& name, const char* guid)
{
    SampleEstimateLine l;
    l.id = id;
    l.heading = 1;
    l.description = l.displayText = name;
    l.guid = guid;
    return l;
}

SampleEstimateLine part(std::int32_t id, const std::string& name, const std::string& detail,
                        const std::string& number, double listPrice, int quantity,
                        const char* guid)
{
    SampleEstimateLine l;
    l.id = id;
    l.kind = 1;
    l.taxClass = 1;
    l.description = name;
    l.displayText = "     " + name;
    l.dbDescription = detail;
    l.manufacturer = "OE";
    l.partNumber = number;
    l.quantity = std::to_string(quantity);
    l.listPrice = money(listPrice);
    double price = listPrice + listPrice * kOeMarkup;
    l.price = money(price);
    l.total = money(std::stod(money(price)) * quantity);
    l.guid = guid;
    return l;
}

SampleEstimateLine labor(std::int32_t id, const std::string& name, double hours, char letter,
                         const char* guid)
{
    static const double kRates[] = {95.00, 110.00, 135.00};
    SampleEstimateLine l;
    l.id = id;
    l.kind = 2;
    l.taxClass = 2;
    l.rateLetter = letter;
    l.description = name;
    l.displayText = "     " + name;
    l.quantity = "1";
    l.hours = l.listHours = money(hours);
    l.price = l.total = money(hours * kRates[letter - 'A']);
    l.guid = guid;
    return l;
}

SampleEstimateLine note(const std::string& text, const char* guid)
{
    SampleEstimateLine l;
    l.description = l.displayText = text;
    l.guid = guid;
    return l;
}

struct Customer {
    const char* name;
    const char* address;
    const char* phone;
    const char* mileage;
    const char* vid;
};

SampleEstimate estimateFor(const VehicleFileWriter& vehicles, int year, const std::string& model,
                           const std::string& engine, const Customer& customer,
                           std::int32_t fileNumber, std::int32_t serial, const char* saved,
                           const char* guid)
{
    const SampleVehicle* vehicle = nullptr;
    for (const auto& v : vehicles.vehicles())
        if (v.year == year && v.model == model && v.engine == engine)
            vehicle = &v;
    if (!vehicle)
        throw std::out_of_range("no sample vehicle " + model);

    SampleEstimate e;
    e.rates = kShopRates;
    e.serialNumber = serial;
    e.root.heading = 1;
    e.root.guid = guid;
    auto& info = e.info;
    info.customerName = info.estimateName = customer.name;
    info.address = customer.address;
    info.city = "Tampa";
    info.state = "FL";
    info.zip = "33602";
    info.dayPhone = customer.phone;
    info.mileage = customer.mileage;
    info.vid = customer.vid;
    info.serviceWriter = "Ann Porter";
    info.serviceTech = "Luis Ortega";
    char name[16];
    std::snprintf(name, sizeof name, "%08d.KEZ", fileNumber);
    info.fileName = name;
    std::snprintf(name, sizeof name, "%08d.EST", fileNumber);
    info.olderFileName = name;
    info.firstSaved = info.lastSaved = saved;
    info.created = saved;
    info.guid = guid;
    info.carId = vehicle->carId;
    info.yearId = vehicle->year;
    info.yearText = std::to_string(vehicle->year);
    info.makeId = vehicles.makeId(vehicle->make);
    info.makeText = vehicle->make;
    info.modelId = vehicles.modelId(vehicle->make, vehicle->model);
    info.modelText = vehicle->model;
    info.engineId = vehicles.engineId(vehicle->engine);
    info.engineText = vehicle->engine;
    info.vehicleText = info.yearText + " " + vehicle->make + " " + vehicle->model + " " +
                       vehicle->engine;
    return e;
}

}  // namespace

std::string estimateFile(const SampleEstimate& estimate)
{
    TaggedValueWriter out;
    beginRecord(out, 32000);
    writeEstimateInfo(out, estimate.info);
    writeEstimateRates(out, estimate.rates);
    writeEstimateLine(out, estimate.root);
    out.addInt(32009, estimate.serialNumber);
    endRecord(out, 32000);
    return out.bytes();
}

std::string estimateIndex(const std::vector<SampleDirEntry>& entries)
{
    TaggedValueWriter out;
    for (const auto& e : entries) {
        beginRecord(out, 32005);
        out.addString(1, e.name);
        out.addString(2, e.vid);
        out.addString(3, e.saved);
        out.addString(4, e.fileName);
        out.addInt(5, e.serialNumber);
        out.addInt(8, e.readOnly);
        out.addString(6, e.guid);
        out.addString(7, e.created);
        endRecord(out, 32005);
    }
    return out.bytes();
}

SampleDirEntry indexEntryOf(const SampleEstimate& estimate)
{
    const auto& info = estimate.info;
    return {info.estimateName, info.vid,          info.lastSaved, info.fileName,
            estimate.serialNumber, info.readOnly, info.guid,      info.created};
}

std::string serialNumberFile(std::int32_t next)
{
    std::string out;
    platform::appendLE32(out, next);
    return out;
}

std::string lockFile(const std::string& computer, const std::string& lockedAt)
{
    return computer + "\r\n" + lockedAt + "\r\n";
}

// ---- Older record format ----

OlderRecordWriter& OlderRecordWriter::raw(std::int16_t id, const std::string& data)
{
    platform::appendLE16(fields_, static_cast<std::int32_t>(4 + data.size()));
    platform::appendLE16(fields_, id);
    fields_ += data;
    return *this;
}

OlderRecordWriter& OlderRecordWriter::text(std::int16_t id, const std::string& value)
{
    return raw(id, value.substr(0, 200) + std::string(1, '\0'));
}

OlderRecordWriter& OlderRecordWriter::byte(std::int16_t id, std::uint8_t value)
{
    return raw(id, std::string(1, static_cast<char>(value)));
}

OlderRecordWriter& OlderRecordWriter::int16(std::int16_t id, std::int16_t value)
{
    std::string data;
    platform::appendLE16(data, value);
    return raw(id, data);
}

OlderRecordWriter& OlderRecordWriter::int32(std::int16_t id, std::int32_t value)
{
    std::string data;
    platform::appendLE32(data, value);
    return raw(id, data);
}

OlderRecordWriter& OlderRecordWriter::float32(std::int16_t id, float value)
{
    std::string data;
    platform::appendLE32(data, std::bit_cast<std::uint32_t>(value));
    return raw(id, data);
}

OlderRecordWriter& OlderRecordWriter::float64(std::int16_t id, float value)
{
    std::string data;
    platform::appendLE32(data, std::bit_cast<std::uint32_t>(value));
    platform::appendLE32(data, 0);
    return raw(id, data);
}

std::string OlderRecordWriter::bytes() const
{
    std::string out;
    platform::appendLE16(out, static_cast<std::int32_t>(4 + fields_.size()));
    platform::appendLE16(out, id_);
    return out + fields_;
}

std::string olderIndexEntry(const std::string& name, const std::string& olderFile,
                            const std::string& date)
{
    return OlderRecordWriter(20003).text(216, name).text(215, olderFile).text(214, date).bytes();
}

std::string olderEstimateFile(const SampleEstimate& estimate)
{
    const auto& info = estimate.info;
    // The lines as a layout shows them: group lines with children give way to their children.
    std::vector<std::pair<const SampleEstimateLine*, int>> shown;
    std::function<void(const SampleEstimateLine&, int)> walk = [&](const SampleEstimateLine& l,
                                                                     int level) {
        if (l.heading == 0 || l.children.empty()) {
            shown.emplace_back(&l, level);
            ++level;
        }
        for (const auto& c : l.children)
            walk(c, level);
    };
    for (const auto& c : estimate.root.children)
        walk(c, 0);

    OlderRecordWriter head(20004);
    head.text(208, "").text(209, "").text(210, "");
    head.text(273, std::to_string(info.yearId)).text(269, std::to_string(info.makeId));
    head.text(271, std::to_string(info.modelId)).text(267, std::to_string(info.engineId));
    head.int16(263, 3).text(262, info.yearText).text(260, info.makeText);
    head.text(261, info.modelText).text(258, info.engineText);
    head.text(259, std::to_string(info.carId)).text(252, info.serviceTech);
    head.text(244, info.serviceWriter).text(211, info.customerName).text(233, info.mileage);
    head.int16(218, static_cast<std::int16_t>(shown.size()));
    head.int32(207, 0).int32(206, 0).int32(205, 0);

    auto number = [](const std::string& text) { return text.empty() ? 0.0f : std::stof(text); };
    OlderRecordWriter rates(20006);
    for (std::int16_t id : {249, 245, 246, 247, 248, 201, 250})
        rates.text(id, "");
    rates.float32(227, number(estimate.rates[0])).float32(228, number(estimate.rates[1]));
    rates.float32(229, number(estimate.rates[2]));
    rates.float64(238, number(estimate.rates[3]) / 100).float64(230, number(estimate.rates[4]) / 100);
    rates.float64(237, number(estimate.rates[6]) / 100).float64(274, number(estimate.rates[7]) / 100);
    rates.float64(226, number(estimate.rates[8]) / 100);
    rates.float32(223, 0).float32(200, 0).float64(203, 0);
    for (std::int16_t id : {217, 219, 204, 224, 202})
        rates.int16(id, 0);

    std::string out = head.bytes() + rates.bytes();
    for (auto [line, level] : shown) {
        OlderRecordWriter r(20005);
        r.text(213, std::string(static_cast<size_t>(level) * 5, ' ') + line->description);
        bool item = line->kind == 1 || line->kind == 2;
        std::int16_t code = item && line->taxClass == 0 ? 4
                            : line->kind == 1           ? 1
                            : line->kind == 2           ? 2
                            : line->kind == 5           ? 7
                                                        : 3;
        r.int16(212, code).byte(251, 0).int16(221, 0).int16(222, 0).int16(264, 0).int32(255, 0);
        if (code == 1)
            r.text(232, line->manufacturer).text(236, line->partNumber).text(257, "")
                .float32(239, number(line->price)).float32(241, number(line->quantity));
        else if (code == 2)
            r.float32(253, number(line->hours))
                .byte(242, static_cast<std::uint8_t>(line->rateLetter - 'A'))
                .float32(241, number(line->quantity));
        else if (code == 4)
            r.float32(239, number(line->price));
        else if (code == 7)
            r.float64(285, number(line->percent) / 100).float64(286, number(line->maximum))
                .float32(287, number(line->minimum)).int16(288, static_cast<std::int16_t>(
                                                                   line->taxClass));
        r.text(289, line->dbDescription);
        out += r.bytes();
    }
    return out;
}

// ---- The sample installation's estimates ----

std::vector<SampleEstimate> sampleEstimates()
{
    VehicleFileWriter vehicles = sampleVehicleFile();
    std::vector<SampleEstimate> all;

    SampleEstimate brakes = estimateFor(
        vehicles, 1995, "Cherokee", "4.0L L6 VIN S",
        {"Maria Garcia", "412 Bayshore Blvd", "(813) 555-0147", "118420", "1J4FJ68S5SL552311"},
        0, 1000, "20260302101500", "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
    {
        auto front = group(2101, "Front Disc Brakes", "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}");
        front.children = {
            part(2211, "Front Brake Pads", "Pad set, front, semi-metallic", "5252890", 48.20, 1,
                 "{3F2504E0-4F89-11D3-9A0C-0305E82C3303}"),
            part(2212, "Front Brake Rotor", "Rotor, front, vented", "52098671", 61.75, 2,
                 "{3F2504E0-4F89-11D3-9A0C-0305E82C3304}"),
            labor(2311, "Replace front pads and rotors (A)", 1.6, 'A',
                  "{3F2504E0-4F89-11D3-9A0C-0305E82C3305}"),
        };
        auto hydraulics = group(2102, "Brake Hydraulics", "{3F2504E0-4F89-11D3-9A0C-0305E82C3306}");
        hydraulics.children = {
            part(2221, "Brake Fluid DOT 3", "Fluid, 12 oz", "J8993079", 6.10, 2,
                 "{3F2504E0-4F89-11D3-9A0C-0305E82C3307}"),
            labor(2321, "Bleed brake system", 0.8, 'A', "{3F2504E0-4F89-11D3-9A0C-0305E82C3308}"),
        };
        brakes.root.children = {
            front, hydraulics,
            note("Customer reports grinding from the front when braking",
                 "{3F2504E0-4F89-11D3-9A0C-0305E82C3309}")};
    }
    all.push_back(brakes);

    SampleEstimate tuneUp = estimateFor(
        vehicles, 1994, "Accord", "2.2L L4 VIN 6",
        {"Tran Nguyen", "88 Kennedy Blvd", "(813) 555-0193", "96310", "1HGCD5634RA071224"}, 1,
        1001, "20260305143000", "{5A3C1E20-0B7D-4F6A-8E21-6C0D9B4A7701}");
    {
        auto ignition = group(3101, "Ignition System", "{5A3C1E20-0B7D-4F6A-8E21-6C0D9B4A7702}");
        ignition.children = {
            part(3211, "Spark Plug", "Plug, platinum, gap .044", "98079-5514N", 4.85, 4,
                 "{5A3C1E20-0B7D-4F6A-8E21-6C0D9B4A7703}"),
            part(3212, "Distributor Cap", "Cap, distributor", "30102-P0A-A01", 38.40, 1,
                 "{5A3C1E20-0B7D-4F6A-8E21-6C0D9B4A7704}"),
            labor(3311, "Replace spark plugs", 0.9, 'A', "{5A3C1E20-0B7D-4F6A-8E21-6C0D9B4A7705}"),
        };
        SampleEstimateLine supplies;
        supplies.description = supplies.displayText = "Shop supplies";
        supplies.quantity = "1";
        supplies.percent = "5";
        supplies.minimum = "3.00";
        supplies.maximum = "25.00";
        supplies.total = "8.18";
        supplies.kind = 5;
        supplies.keepPrice = 1;
        supplies.guid = "{5A3C1E20-0B7D-4F6A-8E21-6C0D9B4A7706}";
        tuneUp.root.children = {ignition, supplies};
    }
    all.push_back(tuneUp);

    SampleEstimate cooling = estimateFor(
        vehicles, 1990, "F-150", "5.0L V8 VIN N",
        {"Raj Patel", "2305 Dale Mabry Hwy", "(813) 555-0112", "151077", "1FTDF15N4LNA33012"}, 2,
        1002, "20260309084500", "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A01}");
    {
        auto engine = group(4101, "Engine Cooling", "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A02}");
        engine.children = {
            part(4211, "Water Pump", "Pump, with gasket", "F4TZ-8501-A", 72.30, 1,
                 "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A03}"),
            part(4212, "Thermostat", "Thermostat, 192 F", "E9TZ-8575-C", 12.60, 1,
                 "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A04}"),
            part(4213, "Coolant", "Antifreeze, gallon", "E2FZ-19549-AA", 9.95, 2,
                 "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A05}"),
            labor(4311, "Replace water pump (B)", 2.3, 'B', "{9B1D7C44-2E35-4C8B-A6F0-1E2D3C4B5A06}"),
        };
        cooling.root.children = {engine};
    }
    all.push_back(cooling);

    SampleEstimate timing = estimateFor(
        vehicles, 1996, "Camry", "2.2L L4 VIN S",
        {"Karen Johnson", "1517 Swann Ave", "(813) 555-0168", "104985", "4T1BG12K5TU711452"}, 3,
        1003, "20260313161000", "{C4E3A2B1-7F6E-4D5C-9B8A-0F1E2D3C4B01}");
    {
        auto engine = group(5101, "Engine Mechanical", "{C4E3A2B1-7F6E-4D5C-9B8A-0F1E2D3C4B02}");
        engine.children = {
            part(5211, "Timing Belt", "Belt, timing", "13568-79095", 41.90, 1,
                 "{C4E3A2B1-7F6E-4D5C-9B8A-0F1E2D3C4B03}"),
            part(5212, "Camshaft Seal", "Seal, camshaft front", "90311-38028", 7.45, 1,
                 "{C4E3A2B1-7F6E-4D5C-9B8A-0F1E2D3C4B04}"),
            labor(5311, "Replace timing belt (C)", 3.4, 'C', "{C4E3A2B1-7F6E-4D5C-9B8A-0F1E2D3C4B05}"),
        };
        timing.root.children = {
            engine, note("Belt due at 90,000 miles; not replaced before",
                         "{C4E3A2B1-7F6E-4D5C-9B8A-0F1E2D3C4B06}")};
    }
    all.push_back(timing);
    return all;
}

void writeEstimateSample(const SampleInstallation& installation)
{
    std::vector<SampleEstimate> estimates = sampleEstimates();
    std::vector<SampleDirEntry> index;
    std::string olderIndex;
    for (const auto& e : estimates) {
        writeFile(installation.file("estimate/" + e.info.fileName), estimateFile(e));
        writeFile(installation.file("estimate/" + e.info.olderFileName), olderEstimateFile(e));
        index.push_back(indexEntryOf(e));
        // Newest first; the date as "%m/%d/%y" with a blank for a leading zero of the month.
        const std::string& saved = e.info.lastSaved;
        std::string date = saved.substr(4, 2) + "/" + saved.substr(6, 2) + "/" + saved.substr(2, 2);
        if (date[0] == '0')
            date[0] = ' ';
        olderIndex = olderIndexEntry(e.info.estimateName, e.info.olderFileName, date) + olderIndex;
    }
    writeFile(installation.file("estimate/DIR.KEZ"), estimateIndex(index));
    writeFile(installation.file("estimate/estimate.dir"), olderIndex);
    writeFile(installation.file("estimate/last.est"), olderEstimateFile(estimates.back()));
    writeFile(installation.file("estimate/ENF.DAT"), serialNumberFile(1004));

    // The water-pump estimate was left open by a computer of the shop that went down: its lock
    // is long past the 900 seconds after which another computer replaces it.
    std::string lock = installation.file("estimate/00000002.LOC");
    writeFile(lock, lockFile("BAY2", "03/09/2026 08:47:10"));
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 9;
    tm.tm_hour = 8;
    tm.tm_min = 47;
    tm.tm_sec = 10;
    tm.tm_isdst = -1;
    utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    ::utime(lock.c_str(), &times);
}

}  // namespace kez::sample
