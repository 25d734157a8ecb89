#include "data/AtoZList.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

#include "data/BitVector.h"
#include "data/ByteReader.h"
#include "data/DataHost.h"
#include "data/DiscInfo.h"
#include "data/KezDb.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "platform/os/Text.h"

namespace kez {

int AtoZList::deepestDepth = 0;

namespace {

AtoZReports& reports()
{
    static AtoZReports installed;
    return installed;
}

[[noreturn]] void throwCutShort(size_t position, size_t wanted, size_t length)
{
    throw AtoZErr(AtoZErr::kCode, "AtoZ: block of " + std::to_string(length) +
                                      " bytes ends inside an entry (" + std::to_string(wanted) +
                                      " bytes at " + std::to_string(position) + ")");
}

// The offsets a node-path block holds, in block order.
std::vector<std::int32_t> offsetsOf(ByteReader& path)
{
    std::vector<std::int32_t> offsets;
    offsets.reserve(path.length() / 4);
    while (path.remaining() >= 4) {
        std::int32_t offset = 0;
        path.readInt(offset);
        offsets.push_back(offset);
    }
    return offsets;
}

}  // namespace

void AtoZErr::report() const
{
    if (reports().indexError)
        reports().indexError(*this);
}

void setAtoZReports(AtoZReports installed)
{
    reports() = std::move(installed);
}

std::uint32_t offsetCrc(std::int32_t offset)
{
    const auto value = static_cast<std::uint32_t>(offset);
    const Bytef bytes[4] = {static_cast<Bytef>(value), static_cast<Bytef>(value >> 8),
                            static_cast<Bytef>(value >> 16), static_cast<Bytef>(value >> 24)};
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, 4));
}

std::int32_t AtoZList::mapOffset(KezDb& db, int mapKind)
{
    if (auto* connected = dynamic_cast<KezDbConnection*>(&db)) {
        const DiscInfo* disc = connected->connection().discInfoIfRead();
        if (disc && disc->releaseDate().tm_year == 97)
            return 0;
    }
    for (const KezDbRoot& root : db.roots())
        if (root.id == mapKind)
            return root.extra;
    return 0;
}

bool AtoZList::sameCarAsBefore(std::int32_t carId) const
{
    return loaded_ && db_ && carId != 0 && loadedKind_ == mapKind_ && loadedCarId_ == db_->carId();
}

int AtoZList::loadMap(KezDb& db, int mapKind, std::int32_t carId)
{
    if (db_ != &db)
        loaded_ = false;
    db_ = &db;
    mapKind_ = mapKind;
    return loadMap(carId);
}

int AtoZList::loadMap(std::int32_t carId)
{
    if (!db_)
        return 0;
    if (sameCarAsBefore(carId))
        return 1;
    loaded_ = false;
    const std::int32_t offset = mapOffset(*db_, mapKind_);
    if (offset == 0)
        return 0;
    WaitCursor wait;
    try {
        if (!readIndex(offset, carId)) {
            if (reports().vehicleNotListed)
                reports().vehicleNotListed();
            return 0;
        }
    } catch (const AtoZErr& error) {
        entries_.clear();
        error.report();
        return 0;
    }
    loaded_ = true;
    loadedKind_ = mapKind_;
    loadedCarId_ = db_->carId();
    return 1;
}

bool AtoZList::readIndex(std::int32_t offset, std::int32_t carId)
{
    size_t length = 0;
    int type = 0;
    ByteReader map;
    auto block = db_->readBlock(offset);
    if (!block || block->type != AtoZMapBlock)
        throw AtoZErr(AtoZErr::kCode, "AtoZMap: !TYPE_A_TO_Z_MAP");
    map.init(std::move(block->data));
    map.setOverrunHandler(throwCutShort);
    std::int32_t carsOffset = 0;
    map.readInt(carsOffset);
    const std::vector<std::int32_t> namesOffsets = offsetsOf(map);

    ByteReader cars;
    readNode(carsOffset, length, type, AtoZCarsBlock, cars);
    std::int32_t maskOffset = 0;
    bool found = false;
    while (!found && cars.remaining() >= 8) {
        std::int32_t id = 0;
        cars.readInt(id).readInt(maskOffset);
        found = id == carId;
    }
    if (!found)
        return false;

    ByteReader mask;
    readNode(maskOffset, length, type, BitMaskBlock, mask);
    RBitVector bits(mask.data(), static_cast<int>(mask.length()));

    entries_.clear();
    deepestDepth = 0;
    ByteReader names;
    for (size_t k = 0; k < namesOffsets.size() && k < static_cast<size_t>(bits.bitCount()); ++k) {
        if (!bits.test(static_cast<int>(k)))
            continue;
        readNode(namesOffsets[k], length, type, AtoZNamesBlock, names);
        std::string group;
        bool first = true;
        while (names.remaining() > 0) {
            CComNames entry;
            names.readInt(entry.pathOffset).readByte(entry.flags).readString(entry.name);
            names.readShort(entry.sortKey);
            if (first)
                group = entry.name;
            first = false;
            entry.group = group;
            readPathKeys(entry);
            deepestDepth = std::max(deepestDepth, entry.depth);
            entries_.push_back(std::move(entry));
        }
    }
    return true;
}

void AtoZList::readPathKeys(CComNames& entry) const
{
    size_t length = 0;
    int type = 0;
    ByteReader path;
    readNode(entry.pathOffset, length, type, NodePathBlock, path);
    const std::vector<std::int32_t> offsets = offsetsOf(path);
    if (offsets.empty())
        throw AtoZErr(AtoZErr::kCode,
                      "AtoZ: empty node path at " + std::to_string(entry.pathOffset));
    entry.depth = static_cast<int>(offsets.size()) - 1;
    entry.parentKey = 0;
    for (size_t i = 1; i < offsets.size(); ++i)
        entry.parentKey += offsetCrc(offsets[i]);
    entry.pathKey = offsetCrc(offsets.front()) + entry.parentKey;
}

void AtoZList::readNode(std::int32_t offset, size_t& length, int& type, int expectedType,
                        ByteReader& reader) const
{
    auto block = db_->readBlock(offset);
    if (!block || block->type != expectedType)
        throw AtoZErr(AtoZErr::kCode, "Error!! AtoZ when reading node did not get right type of " +
                                          std::to_string(expectedType));
    type = block->type;
    length = block->data.size();
    reader.init(std::move(block->data));
    reader.setOverrunHandler(throwCutShort);
}

void AtoZList::readChecked(ByteReader& reader, std::int32_t offset, size_t& length, int& type,
                           int expectedType) const
{
    reader = db_->readerOfType(offset, expectedType);
    type = expectedType;
    length = reader.length();
}

std::vector<std::int32_t> AtoZList::pathOffsets(const CComNames& entry) const
{
    ByteReader path;
    size_t length = 0;
    int type = 0;
    readChecked(path, entry.pathOffset, length, type, NodePathBlock);
    return offsetsOf(path);
}

int AtoZList::findByPrefix(const std::string& text, std::vector<DbNodePtr>& nodes,
                           std::vector<std::string>* groups)
{
    const std::string wanted = platform::toUpper(text);
    nodes.clear();
    std::vector<std::string> found;
    for (const CComNames& entry : entries_) {
        if (platform::toUpper(entry.name).compare(0, wanted.size(), wanted) != 0)
            continue;
        found.push_back(entry.group);
        nodes.push_back(nodeForEntry(entry));
    }
    if (groups)
        groups->insert(groups->end(), found.begin(), found.end());
    return static_cast<int>(nodes.size());
}

DbNodePtr AtoZList::nodeForEntry(const CComNames& entry) const
{
    const std::vector<std::int32_t> offsets = pathOffsets(entry);
    DbPathPtr way;
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
        std::shared_ptr<RealNode> node = db_->nodeAt(*it);
        if (!node)
            throw KezDbException(MessageCode::WrongTypeAtOffset, NodePathBlock, -1, *it);
        way = DbPath::make(std::move(node), way);
    }
    if (!way)
        throw KezDbException(MessageCode::WrongTypeAtOffset, NodePathBlock, -1, entry.pathOffset);
    return DbNode::make(way);
}

}  // namespace kez
