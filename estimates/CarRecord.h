#pragma once
// The vehicle record of the vehicle file as an estimate keeps it: 684 bytes with the car id, the
// vehicle's description and the year, make, model and engine of the selection lists. The estimate
// stores and reads these bytes field by field; the vehicle layer's Car is the same record
// decoded, and the estimate meets the rest of the program with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kez {

struct Car;

inline constexpr size_t kCarRecordSize = 684;
using CarRecord = std::array<std::uint8_t, kCarRecordSize>;

// Offsets of the fields an estimate uses.
namespace car_record {
inline constexpr size_t kCarId = 0;          // int32
inline constexpr size_t kVehicleText = 4;    // zero-terminated, up to 160 characters
inline constexpr size_t kYearId = 168;       // int32, then the year text; 88 bytes together
inline constexpr size_t kYearText = 172;
inline constexpr size_t kMakeId = 256;
inline constexpr size_t kMakeText = 260;
inline constexpr size_t kModelId = 344;
inline constexpr size_t kModelText = 348;
inline constexpr size_t kEngineId = 432;
inline constexpr size_t kEngineText = 436;
inline constexpr size_t kFlag = 520;         // one byte
inline constexpr size_t kVehicleTextRoom = kYearId - kVehicleText;
inline constexpr size_t kLevelTextRoom = kMakeId - kYearText;

std::int32_t intAt(const CarRecord& record, size_t offset);
void setIntAt(CarRecord& record, size_t offset, std::int32_t value);
// The zero-terminated text at the offset, within `room` bytes.
std::string textAt(const CarRecord& record, size_t offset, size_t room);
// Stores at most `maxLength` characters and a terminator; the rest of the room is zeroed.
void setTextAt(CarRecord& record, size_t offset, size_t room, const std::string& text,
               size_t maxLength);
}  // namespace car_record

// The record of a vehicle of the vehicle layer, and back (the layout is the same).
CarRecord carRecordOf(const Car& car);
Car carOf(const CarRecord& record);

}  // namespace kez
