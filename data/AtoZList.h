#pragma once
// The A-to-Z index of a data base: for one feature's index (its map kind) and one vehicle, the
// names of the places to go, each with the way from the feature's root to its node.
//
// Index blocks, little-endian, offsets into the data base:
//   29 "A to Z Map"   offset of the vehicle list, then the offsets of the names blocks
//   28 "A to Z Cars"  records {car id, offset of the vehicle's bit mask}
//   26 "Bit Mask"     bit k (bit k % 8 of byte k / 8) set: names block k applies
//   27 "A to Z Names" entries {offset of the node path, flags (byte), name (zero-terminated),
//                     sort key (int16)}; the first entry's name is the block's group name
//   24 "Node Path"    node offsets: the entry's node, its parent, ..., the feature's root
// Root entry 0, 1 or 2 of the data base's header holds the map's offset (descriptions and
// repair, estimate, maintenance) in its extra value; 0 means no index.

#include <cstdint>
#include <string>
#include <vector>

#include "data/DbNode.h"

namespace kez {

class KezDb;

// One loaded index entry.
struct CComNames {
    std::int32_t pathOffset = 0;
    std::uint8_t flags = 0;
    std::string name;
    std::string group;
    std::int16_t depth = 0;  // offsets in the node path, less one
    std::int16_t sortKey = 0;
    std::int16_t alias = -1;
};

class AtoZList {
public:
    enum BlockType : int { NodePath = 24, BitMask = 26, Names = 27, Cars = 28, Map = 29 };
    // The map kinds: the index of root entry 0, 1 or 2.
    enum MapKind : int { RepairIndex = 0, EstimateIndex = 1, MaintenanceIndex = 2 };

    AtoZList() = default;
    AtoZList(KezDb& db, int mapKind) : db_(&db), mapKind_(mapKind) {}

    // Loads the entries of the list's index for the vehicle: 1 when the list is ready (loaded
    // now, or loaded before for the same kind and vehicle), 0 when the data base has no such
    // index, the vehicle is not in it, or an index block is not what it should be.
    int loadMap(std::int32_t carId);
    // The nodes of the entries whose upper-cased names begin with the upper-cased text (every
    // entry for an empty text), in entry order, and with `groups` their group names; answers the
    // number found.
    int findByPrefix(const std::string& text, std::vector<DbNodePtr>& nodes,
                     std::vector<std::string>* groups);
    // The entry's node with its whole way from the root; KezDbException 2010 when its node-path
    // block is not one.
    DbNodePtr nodeForEntry(const CComNames& entry) const;

    const std::vector<CComNames>& entries() const { return entries_; }

    // The largest entry depth of the most recent load of any list.
    static int deepestDepth;

private:
    KezDb* db_ = nullptr;
    int mapKind_ = 0;
    std::vector<CComNames> entries_;
    bool loaded_ = false;
    int loadedKind_ = -1;
    std::int32_t loadedCarId_ = 0;
};

}  // namespace kez
