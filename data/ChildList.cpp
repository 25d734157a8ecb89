#include "data/ChildList.h"

#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/RealNode.h"

namespace kez {

namespace {

constexpr size_t kMaskSize = 4;
constexpr std::uint32_t kBrowseTypes = (1u << ComponentBlock) | (1u << TableOfContentsBlock) |
                                       (1u << InformationTypeBlock) | (1u << BulletinBlock);

}  // namespace

ChildList::ChildList(KezDb& db, std::int32_t rangesOffset) : db_(db) { read(rangesOffset); }

void ChildList::read(std::int32_t rangesOffset)
{
    ByteReader ranges = db_.readerOfType(rangesOffset, RangesBlock);
    const std::int64_t vehicle = db_.carId();
    while (ranges.remaining() > 0) {
        std::int32_t first = 0, groups = 0;
        std::int16_t count = 0;
        ranges.readInt(first).readShort(count).readInt(groups);
        // The walk ends at the first range that ends above the vehicle, whether or not it
        // starts at or below it.
        if (static_cast<std::int64_t>(first) + count > vehicle) {
            if (first <= vehicle)
                readGroups(groups);
            return;
        }
    }
}

void ChildList::readGroups(std::int32_t groupsOffset)
{
    groups_ = db_.readerOfType(groupsOffset, GroupsBlock);
    const size_t length = groups_.length();
    groups_.readUInt(maskLow_);
    size_t masks = kMaskSize;
    if (db_.compareVersion("2.0") >= 0) {
        masks += kMaskSize;
        if (length < masks)
            throw KezDbException(MessageCode::BadData, "Groups block", groupsOffset);
        groups_.seek(length - kMaskSize);
        groups_.readUInt(maskHigh_);
    }
    count_ = static_cast<std::int32_t>((length - masks) / 4);
}

bool ChildList::hasBrowseChildren() const { return count_ != 0 && (maskLow_ & kBrowseTypes); }

bool ChildList::maskHasType(std::uint32_t low, std::uint32_t high, int type)
{
    if (type < 0 || type >= 64)
        return false;
    return type < 32 ? (low >> type) & 1 : (high >> (type - 32)) & 1;
}

bool ChildList::hasChildOfType(int type) const
{
    return count_ != 0 && maskHasType(maskLow_, maskHigh_, type);
}

std::int32_t ChildList::childAt(std::int32_t index)
{
    groups_.seek(kOffsetsStart + 4 * static_cast<size_t>(index));
    std::int32_t offset = 0;
    groups_.readInt(offset);
    return offset;
}

std::int32_t ChildList::first()
{
    if (count_ == 0)
        return 0;
    position_ = 0;
    return childAt(0);
}

std::int32_t ChildList::step(std::int32_t index, int direction)
{
    if (direction == 0)
        return index + 1;
    if (direction == 1)
        return index - 1;
    throw KezDbException(MessageCode::BadData);
}

std::int32_t ChildList::next(int direction)
{
    if (position_ == -1)
        return 0;
    std::int32_t index = step(position_, direction);
    if (index < 0 || index >= count_)
        return 0;
    position_ = index;
    return childAt(index);
}

bool ChildList::childHasType(std::int32_t index, int type)
{
    auto node = db_.nodeAt(childAt(index));
    return node && node->typeCode() == type;
}

int ChildList::countOfType(int type)
{
    if (!hasChildOfType(type))
        return 0;
    int n = 0;
    for (std::int32_t i = 0; i < count_; ++i)
        n += childHasType(i, type);
    return n;
}

std::int32_t ChildList::firstOfType(int type)
{
    for (std::int32_t i = 0; i < count_; ++i) {
        if (childHasType(i, type)) {
            position_ = i;
            return childAt(i);
        }
    }
    return 0;
}

std::int32_t ChildList::nextOfType(int type, int direction)
{
    if (position_ == -1)
        return 0;
    for (std::int32_t i = step(position_, direction); i >= 0 && i < count_;
         i = step(i, direction)) {
        if (childHasType(i, type)) {
            position_ = i;
            return childAt(i);
        }
    }
    return 0;
}

}  // namespace kez
