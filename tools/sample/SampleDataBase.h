#pragma once
// The sample installation's main data base ("\data\main.adb", version "2.3"): roots 0 (repair),
// 1 (parts and labor) and 2 (maintenance), the IT, unit, conversion and specification-type
// tables, and a tree of tables of contents, components, information types and articles whose
// children differ by vehicle.

#include <cstdint>
#include <string>

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

// The vehicle ids the data base lists children for: three groups of thirty.
inline constexpr std::int32_t kSedanCarIds = 1001;   // 1001-1030: compact sedan, 2.0L L4, manual
inline constexpr std::int32_t kPickupCarIds = 1031;  // 1031-1060: pickup, 5.3L V8, automatic, 4WD
inline constexpr std::int32_t kSuvCarIds = 1061;     // 1061-1090: SUV, 3.5L V6, automatic
inline constexpr std::int16_t kCarIdsPerGroup = 30;

// The bytes of the data base.
std::string sampleMainDataBase();

}  // namespace kez::sample
