#include "data/AtoZList.h"

#include <algorithm>
#include <cctype>

#include "data/BitVector.h"
#include "data/ByteReader.h"
#include "data/KezDb.h"
#include "data/KezException.h"

namespace kez {

int AtoZList::deepestDepth = 0;

namespace {

std::string upperCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The offset of the map kind's "A to Z Map" block; 0 when the data base has none.
std::int32_t mapOffset(const KezDb& db, int mapKind)
{
    for (const KezDbRoot& root : db.roots())
        if (root.id == mapKind)
            return root.extra;
    return 0;
}

}  // namespace

int AtoZList::loadMap(std::int32_t carId)
{
    if (!db_)
        return 0;
    if (loaded_ && carId != 0 && loadedKind_ == mapKind_ && loadedCarId_ == db_->carId())
        return 1;
    loaded_ = false;
    const std::int32_t offset = mapOffset(*db_, mapKind_);
    if (offset == 0)
        return 0;
    try {
        ByteReader map = db_->readerOfType(offset, Map);
        std::int32_t carsOffset = 0;
        map.readInt(carsOffset);
        std::vector<std::int32_t> namesOffsets;
        while (map.remaining() >= 4) {
            std::int32_t names = 0;
            map.readInt(names);
            namesOffsets.push_back(names);
        }
        ByteReader cars = db_->readerOfType(carsOffset, Cars);
        std::int32_t maskOffset = 0;
        bool found = false;
        while (!found && cars.remaining() >= 8) {
            std::int32_t id = 0;
            cars.readInt(id).readInt(maskOffset);
            found = id == carId;
        }
        if (!found)
            return 0;
        KezBlock mask = db_->readBlockOfType(maskOffset, BitMask);
        RBitVector bits(mask.data.data(), static_cast<int>(mask.data.size()));
        entries_.clear();
        deepestDepth = 0;
        for (int k = 0; k < bits.bitCount() && k < static_cast<int>(namesOffsets.size()); ++k) {
            if (!bits.test(k))
                continue;
            ByteReader names = db_->readerOfType(namesOffsets[static_cast<size_t>(k)], Names);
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
                KezBlock path = db_->readBlockOfType(entry.pathOffset, NodePath);
                entry.depth = static_cast<std::int16_t>(path.data.size() / 4 - 1);
                deepestDepth = std::max<int>(deepestDepth, entry.depth);
                entries_.push_back(std::move(entry));
            }
        }
    } catch (const KezException&) {
        entries_.clear();
        return 0;
    }
    loaded_ = true;
    loadedKind_ = mapKind_;
    loadedCarId_ = db_->carId();
    return 1;
}

int AtoZList::findByPrefix(const std::string& text, std::vector<DbNodePtr>& nodes,
                           std::vector<std::string>* groups)
{
    const std::string wanted = upperCased(text);
    nodes.clear();
    std::vector<std::string> found;
    for (const CComNames& entry : entries_) {
        if (upperCased(entry.name).compare(0, wanted.size(), wanted) != 0)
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
    ByteReader path = db_->readerOfType(entry.pathOffset, NodePath);
    std::vector<std::int32_t> offsets;
    while (path.remaining() >= 4) {
        std::int32_t offset = 0;
        path.readInt(offset);
        offsets.push_back(offset);
    }
    DbPathPtr way;
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
        std::shared_ptr<RealNode> node = db_->nodeAt(*it);
        if (!node)
            throw KezDbException(MessageCode::WrongTypeAtOffset, NodePath, -1, *it);
        way = DbPath::make(std::move(node), way);
    }
    if (!way)
        throw KezDbException(MessageCode::WrongTypeAtOffset, NodePath, -1, entry.pathOffset);
    return DbNode::make(way);
}

}  // namespace kez
