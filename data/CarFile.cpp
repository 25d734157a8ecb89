#include "data/CarFile.h"

#include <algorithm>
#include <cstring>

#include "data/Car.h"
#include "data/CarYmme.h"
#include "data/VehicleIndex.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"

namespace kez {

void CarFileHeader::checkTable(int table)
{
    if (table < 0 || table >= kTableCount)
        throw CarDbErr(CarDbErr::OutOfRange);
}

std::int32_t CarFileHeader::offset(int table) const
{
    checkTable(table);
    return offsets_[table];
}

std::int32_t CarFileHeader::count(int table) const
{
    checkTable(table);
    return counts_[table];
}

void CarFileHeader::checkInside(long long position, long long size) const
{
    if (position < 0 || size < 0 || position > length_ || size > length_ - position)
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
}

void CarFileHeader::read()
{
    offsets_.fill(0);
    counts_.fill(0);
    try {
        length_ = file_.size();
        file_.seek(0);
        std::int16_t version;
        file_.readShort(version);
        if (version != kVersion)
            throw CarDbErr(CarDbErr::WrongVersion);
        for (int table = 0; table < kTableCount; ++table) {
            file_.readInt(counts_[table]);
            file_.readInt(offsets_[table]);
        }
        std::int16_t step;
        file_.readShort(step);
        version_ = version + (step == kNoVersionStep ? 0 : step);
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
    }
    // A file cut short is refused whole, not only where a lookup reaches its end.
    const int recordSizes[kTableCount] = {
        CarYmme::kYearRecordSize, CarYmme::kRecordSize, CarYmme::kRecordSize,
        CarYmme::kRecordSize, CarTable::recordSize(version_), 0, VehicleIndex::kRecordSize};
    for (int table = 0; table < kTableCount; ++table)
        if (counts_[table] != 0)
            checkInside(offsets_[table], static_cast<long long>(counts_[table]) *
                                             recordSizes[table]);
}

OpenCarFile openCarFile(const std::string& path)
{
    std::string absolute = platform::fullPath(path);
    OpenCarFile open{std::make_unique<CarFilePtr>(), nullptr};
    try {
        open.file->open(absolute, "rb");
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileOpenFailed, absolute);
    }
    open.header = std::make_unique<CarFileHeader>(*open.file);
    open.header->read();
    return open;
}

int PagedCarTable::readPage(std::int32_t p)
{
    if (p == loadedPage_)
        return loadedRecords_;
    loadedPage_ = -1;
    long long first = static_cast<long long>(p) * kPageRecords;
    int records = static_cast<int>(std::clamp<long long>(count_ - first, 0, kPageRecords));
    if (records > 0) {
        file_.seek(static_cast<long>(offset_ + first * recordSize_));
        file_.read(page_.data(), static_cast<size_t>(records) * recordSize_);
    }
    ++pageReads_;
    loadedPage_ = p;
    loadedRecords_ = records;
    knownBounds_[p] = {slotId(0, records), slotId(kPageRecords - 1, records)};
    return records;
}

PagedCarTable::Bounds PagedCarTable::bounds(std::int32_t p)
{
    auto known = knownBounds_.find(p);
    if (known != knownBounds_.end())
        return known->second;
    readPage(p);
    return knownBounds_[p];
}

std::int32_t PagedCarTable::slotId(int slot, int records) const
{
    return slot < records ? platform::getLEInt32(page_.data() + slot * recordSize_) : kMissingSlot;
}

bool PagedCarTable::find(std::int32_t carId, std::uint8_t* record)
{
    std::int32_t lo = 0;
    std::int32_t hi = count_ > 0 ? (count_ - 1) / kPageRecords : 0;
    while (lo <= hi) {
        std::int32_t mid = lo + (hi - lo) / 2;
        Bounds b = bounds(mid);
        if (carId < b.first) {
            hi = mid - 1;
        } else if (carId > b.last) {
            lo = mid + 1;
        } else {
            int records = readPage(mid);
            for (int slot = 0; slot < records; ++slot)
                if (slotId(slot, records) == carId) {
                    std::memcpy(record, page_.data() + slot * recordSize_, recordSize_);
                    return true;
                }
            return false;
        }
    }
    return false;
}

CarTable::CarTable(const CarFileHeader& header)
    : header_(header),
      pages_(header.file(), header.offset(CarFileHeader::Vehicles),
             header.count(CarFileHeader::Vehicles), recordSize(header.version()))
{
}

int CarTable::recordSize(std::int32_t version)
{
    return version >= 5 ? 22 : version >= 3 ? 18 : 12;
}

bool CarTable::find(std::int32_t carId)
{
    if (carId == last_.carId)
        return true;
    last_ = Record{};
    std::uint8_t bytes[22];
    try {
        if (!pages_.find(carId, bytes))
            return false;
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
    }
    std::int32_t version = header_.version();
    Record r;
    r.carId = platform::getLEInt32(bytes);
    r.yearId = platform::getLEInt16(bytes + 4);
    r.makeId = platform::getLEInt16(bytes + 6);
    r.modelId = platform::getLEInt16(bytes + 8);
    r.engineId = platform::getLEInt16(bytes + 10);
    r.marker1 = version >= 3 ? static_cast<char>(bytes[12]) : 'A';
    r.marker2 = version >= 3 ? static_cast<char>(bytes[13]) : 0;
    r.reserved = version >= 3 ? platform::getLEInt32(bytes + 14) : 0;
    r.nameOffset = version >= 5 ? platform::getLEInt32(bytes + 18) : 0;
    last_ = r;
    return true;
}

bool CarTable::ids(std::int32_t carId, std::int32_t& yearId, std::int32_t& makeId,
                   std::int32_t& modelId, std::int32_t& engineId)
{
    bool found = find(carId);
    yearId = found ? last_.yearId : 0;
    makeId = found ? last_.makeId : 0;
    modelId = found ? last_.modelId : 0;
    engineId = found ? last_.engineId : 0;
    return found;
}

char CarTable::marker(std::int32_t carId)
{
    find(carId);
    return last_.marker1;
}

std::string CarTable::dataBaseName(std::int32_t carId)
{
    find(carId);  // an unknown id leaves the cleared record, whose name offset is 0
    if (last_.nameOffset == 0)
        return kDefaultDataFile;
    // A zero-terminated text that may end with the file.
    long long available = header_.fileLength() - static_cast<long long>(last_.nameOffset);
    header_.checkInside(last_.nameOffset, 0);
    size_t n = static_cast<size_t>(std::min<long long>(available, Car::kDataFileLength));
    char buffer[Car::kDataFileLength] = {};
    try {
        if (n > 0) {
            header_.file().seek(last_.nameOffset);
            header_.file().read(buffer, n);
        }
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
    }
    return std::string(buffer, strnlen(buffer, n));
}

}  // namespace kez
