#pragma once
// The next estimate serial number as the set-up shows and changes it.

#include <cstdint>
#include <string_view>

namespace kez {

class Estimate;

// The number shown: the estimate's serial number; without one, the estimate-number file's
// current number; without that, "Estimate Setup"/"EstimateSerialNumber" (default 1000).
std::int32_t shownEstimateSerialNumber(const Estimate* estimate);

// Reads a typed number (leading white space skipped, reading stops at the first character that
// cannot continue it). 0 for no number, a number of 0 or less, a number beyond 32 bits and the
// largest 32-bit number, whose following number the file could not hold.
std::int32_t readEstimateSerialNumber(std::string_view text);

// Makes `number` the next serial number's predecessor: the estimate-number file, the setting,
// and an estimate that took a new serial number. FileException 2018 when the file cannot be
// written.
void setEstimateSerialNumber(std::int32_t number, Estimate* estimate);

}  // namespace kez
