#include "data/KezDbConnection.h"

#include <stdexcept>

#include "data/Car.h"
#include "data/ConnectionManager.h"
#include "data/DiscInfo.h"
#include "data/KezException.h"
#include "platform/os/ByteCodec.h"

namespace kez {

namespace {


std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Days since 1970-01-01 of a calendar time's date, with months and days outside their range
// carried over as mktime carries them.
std::int64_t dayNumber(const std::tm& date)
{
    std::int64_t year = 1900LL + date.tm_year + floorDiv(date.tm_mon, 12);
    const std::int64_t month = date.tm_mon - 12 * floorDiv(date.tm_mon, 12) + 1;  // 1-12
    year -= month <= 2;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + date.tm_mday - 1;
}

}  // namespace

KezDbConnection::KezDbConnection(int kind, Car* car) : connection_(openConnection(kind, car))
{
    if (!connection_)
        throw KezDbException(MessageCode::NoConnection, "No Connection");
    readHeader();
    if (!checkDate())
        throw KezDbException(MessageCode::DatesApart);
    if (car)
        setCarId(car->carId);
}

std::optional<KezBlock> KezDbConnection::readBlock(std::int32_t offset)
{
    const long size = connection_->fileSize();
    const long start = offset;
    constexpr long kHeader = static_cast<long>(KezBlock::kHeaderSize);
    if (start < 0 || start > size - kHeader)
        return std::nullopt;
    std::vector<std::uint8_t> word = connection_->read(start, KezBlock::kHeaderSize);
    const auto header = platform::getLE32(word.data());
    const long length = KezBlock::lengthOf(header);
    if (length > size - start - kHeader)
        return std::nullopt;
    KezBlock block;
    block.type = KezBlock::typeOf(header);
    if (length > 0)
        block.data = connection_->read(start + kHeader, static_cast<size_t>(length));
    return block;
}

bool KezDbConnection::checkDisc() { return connection_ && connection_->isSameDisc(); }

bool KezDbConnection::checkDate() const
{
    const std::int64_t days =
        dayNumber(parseDate(date())) - dayNumber(connection_->discInfo().releaseDate());
    return days >= -kMaxDaysApart && days <= kMaxDaysApart;
}

void KezDbArray::add(std::unique_ptr<KezDb> db, int kind)
{
    for (const auto& entry : entries_)
        if (entry->kind == kind)
            throw std::invalid_argument("a data base of this kind is open already");
    entries_.push_back(std::make_unique<Entry>(Entry{std::move(db), kind}));
    current_ = entries_.back().get();
}

KezDb* KezDbArray::select(int kind)
{
    for (const auto& entry : entries_) {
        if (entry->kind == kind) {
            current_ = entry.get();
            return entry->db.get();
        }
    }
    return nullptr;
}

void KezDbArray::removeAll()
{
    current_ = nullptr;
    for (auto& entry : entries_)
        entry->db.reset();
    entries_.clear();
}

}  // namespace kez
