#include "estimates/CarRecord.h"

#include <algorithm>
#include <cstring>

#include "data/Car.h"

namespace kez {

CarRecord carRecordOf(const Car& car)
{
    CarRecord record{};
    car.encodeTo(record.data());
    return record;
}

Car carOf(const CarRecord& record) { return Car::decodeFrom(record.data()); }

namespace car_record {

std::int32_t intAt(const CarRecord& record, size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | record[offset + static_cast<size_t>(i)];
    return static_cast<std::int32_t>(v);
}

void setIntAt(CarRecord& record, size_t offset, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        record[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string textAt(const CarRecord& record, size_t offset, size_t room)
{
    const auto* begin = record.data() + offset;
    const auto* end = std::find(begin, begin + room, std::uint8_t{0});
    return std::string(begin, end);
}

void setTextAt(CarRecord& record, size_t offset, size_t room, const std::string& text,
               size_t maxLength)
{
    size_t n = std::min({text.size(), maxLength, room - 1});
    std::memset(record.data() + offset, 0, room);
    std::memcpy(record.data() + offset, text.data(), n);
}

}  // namespace car_record

}  // namespace kez
