#include "estimates/CarRecord.h"

#include <algorithm>
#include <cstring>

#include "data/Car.h"
#include "platform/os/ByteCodec.h"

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
    return platform::getLEInt32(record.data() + offset);
}

void setIntAt(CarRecord& record, size_t offset, std::int32_t value)
{
    platform::putLE32(record.data() + offset, static_cast<std::uint32_t>(value));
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
