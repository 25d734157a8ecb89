#pragma once
// The sample installation's main data base ("\data\main.adb", version "2.3") and its
// manufacturer archive. The data base holds roots 0 (repair), 1 (parts and labor) and 2
// (maintenance), the IT, unit, conversion and specification-type tables, and repair content for
// every vehicle of the sample vehicle file: an engine named after the vehicle's engine, brakes and
// the electrical system, with articles in markup and in HTML, figures (pieces raw, arithmetic-coded
// and in the standard and four-plane formats, SamplePieces.h), bulletins, PROM records,
// specifications, a table, parts, labor and aftermarket parts, and service intervals. The
// children differ by run of model years (SampleVehicles.h).

#include <cstdint>
#include <string>

#include "tools/sample/ArchiveWriter.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

// The archive's scrambling key, as the settings hold it ("Archive", "Key").
inline constexpr ArchiveWriter::Key kSampleArchiveKey = {0x9C, 0xC1, 0xE7, 0xA3, 0xDB,
                                                         0x82, 0xD6, 0xF0, 0xC3, 0xA8};

// The specification types and units of the data base's tables (its conversions: each unit to
// the other of its type, a pressure at an engine speed to the other pressure at the speed). The
// tables a page shows together use one unit of a type, so that a conversion the page offers
// leaves no value of that type in the other system (the pressures at a speed are in the unit
// table only).
enum SampleSpecType : std::int32_t {
    Torque = 1,
    Length = 2,
    Capacity = 3,
    Pressure = 4,
    Temperature = 5,
};
enum SampleUnit : std::int32_t {
    NewtonMeters = 1,        // "N.m"
    FootPounds = 2,          // "ft. lbs."
    Millimeters = 3,         // "mm"
    Inches = 4,              // "in."
    Liters = 5,              // "L"
    Quarts = 6,              // "qts."
    Kilopascals = 7,         // "kPa"
    PoundsPerSquareInch = 8, // "psi"
    KilopascalsAtRpm = 9,    // "kPa @ rpm"
    PsiAtRpm = 10,           // "psi @ rpm"
    DegreesCelsius = 11,     // "\xB0C"
    DegreesFahrenheit = 12,  // "\xB0F"
};

// The bytes of the data base.
std::string sampleMainDataBase();

// The current numbers and prices of some of the data base's parts.
std::string sampleArchive();
// Writes it to <installation>/parts.arc and names it and its key in the settings.
void writeSampleArchive(SampleInstallation& installation);

}  // namespace kez::sample
