#include "data/CarYmme.h"

#include <algorithm>
#include <cstring>

#include "data/Car.h"
#include "platform/os/ByteCodec.h"

namespace kez {

namespace {

constexpr std::uint32_t kNameLengthMask = 0xFFFFFF;

}  // namespace

CarYmme::CarYmme(const CarFileHeader& header, int level) : header_(header), level_(level) {}

const CarYmme::Entry& CarYmme::entry(std::int32_t i) const
{
    if (i < 0 || static_cast<size_t>(i) >= entries_.size())
        throw CarDbErr(CarDbErr::OutOfRange);
    return entries_[i];
}

void CarYmme::load(std::int32_t first, std::int32_t count, int recordSize, Decoder decode)
{
    if (first == first_ && count == count_)
        return;
    if (count == 0) {  // a parent without children: an empty list
        entries_.clear();
        first_ = first;
        count_ = 0;
        return;
    }
    std::int32_t records = header_.count(level_);
    if (first < 0 || first >= records || count < 0 ||
        static_cast<long long>(first) + count > records)
        throw CarDbErr(CarDbErr::OutOfRange);
    long long position = header_.offset(level_) + static_cast<long long>(first) * recordSize;
    long long size = static_cast<long long>(count) * recordSize;
    header_.checkInside(position, size);

    // A failed read leaves no range read, so the next request reads again.
    first_ = -1;
    count_ = 0;
    entries_.clear();
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    try {
        if (size > 0) {
            header_.file().seek(static_cast<long>(position));
            header_.file().read(bytes.data(), bytes.size());
        }
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
    }
    ++reads_;
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        decode(bytes.data() + static_cast<size_t>(i) * recordSize, entries[i]);
    if (level_ != YearLevel)
        readNames(entries);
    entries_ = std::move(entries);
    first_ = first;
    count_ = count;
}

void CarYmme::select(std::int32_t first, std::int32_t count)
{
    load(first, count, kRecordSize, [](const std::uint8_t* r, Entry& e) {
        e.id = platform::getLEInt16(r);
        e.firstChild = static_cast<std::uint16_t>(platform::getLEInt16(r + 2));
        e.childCount = platform::getLEInt16(r + 4);
        e.nameOffset = platform::getLEInt32(r + 6);
    });
}

void CarEngines::select(std::int32_t first, std::int32_t count)
{
    load(first, count, kRecordSize, [](const std::uint8_t* r, Entry& e) {
        e.id = platform::getLEInt16(r);
        e.carId = platform::getLEInt32(r + 2);
        e.nameOffset = platform::getLEInt32(r + 6);
    });
}

void CarYears::select(std::int32_t, std::int32_t)
{
    std::int32_t records = header_.count(YearLevel);
    if (!entries_.empty() || records <= 0)
        return;
    load(0, records, kYearRecordSize, [](const std::uint8_t* r, Entry& e) {
        e.id = platform::getLEInt16(r);
        e.firstChild = platform::getLEInt16(r + 2);
        e.childCount = platform::getLEInt16(r + 4);
        e.name = std::to_string(e.id);
    });
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.id > b.id; });
}

void CarYmme::readNames(std::vector<Entry>& entries)
{
    // Reading in offset order keeps the file read front to back; the entries keep file order.
    std::vector<std::pair<std::int32_t, size_t>> order;
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order.emplace_back(entries[i].nameOffset, i);
    std::sort(order.begin(), order.end());

    // The names of one parent usually lie together: they are read through a window of the file.
    constexpr long long kWindow = 16 * 1024;
    std::vector<char> window;
    long long windowStart = 0;
    auto view = [&](long long position, size_t n) -> const char* {
        if (position < windowStart || position + static_cast<long long>(n) >
                                          windowStart + static_cast<long long>(window.size())) {
            header_.checkInside(position, static_cast<long long>(n));
            windowStart = position;
            window.resize(static_cast<size_t>(
                std::min(kWindow, header_.fileLength() - position)));
            if (!window.empty()) {
                header_.file().seek(static_cast<long>(position));
                header_.file().read(window.data(), window.size());
            }
        }
        return window.data() + (position - windowStart);
    };
    try {
        for (const auto& [offset, index] : order) {
            auto length = static_cast<std::uint32_t>(
                platform::getLEInt32(reinterpret_cast<const std::uint8_t*>(view(offset, 4))));
            size_t n = std::min<size_t>(length & kNameLengthMask, Car::kNameLength);
            const char* name = view(offset + 4LL, n);
            entries[index].name.assign(name, strnlen(name, n));
        }
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
    }
}

}  // namespace kez
