#pragma once
// The children of a node for one vehicle. A node's record names a Ranges block, which maps
// intervals of vehicle ids to Groups blocks; the Groups block chosen for the data base's vehicle
// id holds the child offsets and a mask of the block types found among them. The list keeps a
// position: the index of the child last returned by a first or next operation.
//
// Ranges block: 10-byte entries {int32 first vehicle id, int16 count, int32 Groups offset} in
// ascending order. Groups block: uint32 mask of types 0-31, int32 child offsets, and from
// version "2.0" a last uint32 mask of types 32-63.

#include <cstdint>

#include "data/ByteReader.h"

namespace kez {

class KezDb;

class ChildList {
public:
    static constexpr size_t kRangeEntrySize = 10;
    static constexpr size_t kOffsetsStart = 4;

    // Reads the Ranges block and the Groups block for the data base's vehicle id at once.
    // KezDbException 2010 when either block has another type; 2005 when either is cut short.
    ChildList(KezDb& db, std::int32_t rangesOffset);

    bool hasChildren() const { return count_ != 0; }
    bool hasBrowseChildren() const;
    bool hasChildOfType(int type) const;
    // Bit `type` of the 64-bit mask made of the two words; false outside 0 to 63.
    static bool maskHasType(std::uint32_t low, std::uint32_t high, int type);
    std::int32_t count() const { return count_; }
    std::int32_t position() const { return position_; }
    std::uint32_t maskLow() const { return maskLow_; }
    std::uint32_t maskHigh() const { return maskHigh_; }

    // Offsets of children; 0 means none (offset 0 holds the index header).
    std::int32_t first();
    // Direction 0 forward, 1 back; 0 before a first operation or past either end (the position
    // stays). Another direction raises KezDbException 2005.
    std::int32_t next(int direction);
    // These make children into nodes to learn their types; a child that makes no node has no
    // type. The position moves only to a child that is found.
    int countOfType(int type);
    std::int32_t firstOfType(int type);
    std::int32_t nextOfType(int type, int direction);

    // The offset of child i, 0 to count - 1.
    std::int32_t childAt(std::int32_t index);

private:
    void read(std::int32_t rangesOffset);
    void readGroups(std::int32_t groupsOffset);
    // The index one step from the position; raises for a direction other than 0 or 1.
    static std::int32_t step(std::int32_t index, int direction);
    bool childHasType(std::int32_t index, int type);

    KezDb& db_;
    std::uint32_t maskLow_ = 0;
    std::uint32_t maskHigh_ = 0;
    std::int32_t count_ = 0;
    std::int32_t position_ = -1;
    ByteReader groups_;
};

}  // namespace kez
