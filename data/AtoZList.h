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
//
// Every count, offset and text is read within its block: a block of the wrong type or one that
// ends inside an entry gives AtoZErr, which a load reports and survives.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/PlainError.h"

namespace kez {

class ByteReader;
class KezDb;

// An index block that is not what it should be. The code is always 1001.
class AtoZErr : public PlainError {
public:
    static constexpr int kCode = 1001;

    AtoZErr(int code, std::string text) : code_(code), text_(std::move(text)) {}

    int code() const { return code_; }
    std::string text() const override { return text_; }
    // Tells the user the index cannot be used (message 40212 in the program); the record's own
    // code and text are not shown.
    void report() const;

private:
    int code_;
    std::string text_;
};

// How the index tells the user what stopped a load. The program shows its messages; tools and
// tests leave them unset and nothing is shown.
struct AtoZReports {
    std::function<void(const AtoZErr&)> indexError;  // message 40212
    std::function<void()> vehicleNotListed;          // message 40300
};
void setAtoZReports(AtoZReports reports);

// One loaded index entry.
struct CComNames {
    std::int32_t pathOffset = 0;  // of its "Node Path" block
    std::uint8_t flags = 0;
    std::string name;
    std::string group;  // the name of the first entry of its names block
    int depth = 0;      // offsets in the node path, less one
    std::int16_t sortKey = 0;
    int alias = -1;  // the earlier entry whose tree item this one shares
    // Sums of the CRC-32 values of the node path's offsets: all of them, and all after the first
    // (the key of the parent's path).
    std::uint32_t pathKey = 0;
    std::uint32_t parentKey = 0;

    enum Flags : std::uint8_t {
        NoTreeItem = 1,       // listed, but no tree item of its own
        MaintenanceOnly = 2,  // belongs to the maintenance feature only
        JoinsSamePlace = 4,   // may join the tree item of an earlier entry naming its place
    };
};

// The CRC-32 (IEEE 802.3, as zlib computes it) of the offset's four little-endian bytes.
std::uint32_t offsetCrc(std::int32_t offset);

class AtoZList {
public:
    // The map kinds: the index of root entry 0, 1 or 2.
    enum MapKind : int { RepairIndex = 0, EstimateIndex = 1, MaintenanceIndex = 2 };

    AtoZList() = default;
    AtoZList(KezDb& db, int mapKind) : db_(&db), mapKind_(mapKind) {}

    // The offset of the kind's "A to Z Map" block in the data base; 0 when it has none: no root
    // entry of the kind, a format without extra values ("1.6" and before), or a data disc
    // released in 1997.
    static std::int32_t mapOffset(KezDb& db, int mapKind);

    // Loads the entries of the list's index for the vehicle: 1 when the list is ready (loaded
    // now, or loaded before for the same kind and vehicle), 0 when the data base has no such
    // index, the vehicle is not in it (reported), or an index block is not what it should be
    // (AtoZErr, reported). A load that stops forgets the last load, so the next one reads again.
    int loadMap(std::int32_t carId);
    // The same for the data base and map kind, which become the list's.
    int loadMap(KezDb& db, int mapKind, std::int32_t carId);
    // Whether the list holds the load of the kind for the data base's vehicle; a car id of 0
    // never matches. Used to skip a load.
    bool sameCarAsBefore(std::int32_t carId) const;
    // Forgets the last load, so the next loadMap reads the blocks again.
    void forgetLoad() { loaded_ = false; }

    // The nodes of the entries whose upper-cased names begin with the upper-cased text (every
    // entry for an empty text), in entry order, and with `groups` their group names; answers the
    // number found.
    int findByPrefix(const std::string& text, std::vector<DbNodePtr>& nodes,
                     std::vector<std::string>* groups);
    // The entry's node with its whole way from the root; KezDbException 2010 when its node-path
    // block is not one.
    DbNodePtr nodeForEntry(const CComNames& entry) const;
    // The offsets of the entry's node path (its own node first, the root last); KezDbException
    // 2010 when the block is not a node path.
    std::vector<std::int32_t> pathOffsets(const CComNames& entry) const;

    // The block at the offset into the reader, which owns its data; answers length and type.
    // AtoZErr when its type is not the expected one or no block can be read there; reads past
    // the block's end then give AtoZErr too.
    void readNode(std::int32_t offset, size_t& length, int& type, int expectedType,
                  ByteReader& reader) const;
    // The same, but a wrong type gives KezDbException 2010 (expected type, type, offset).
    void readChecked(ByteReader& reader, std::int32_t offset, size_t& length, int& type,
                     int expectedType) const;

    const std::vector<CComNames>& entries() const { return entries_; }
    std::vector<CComNames>& entries() { return entries_; }
    KezDb* db() const { return db_; }
    int mapKind() const { return mapKind_; }

    // The largest entry depth of the most recent load of any list.
    static int deepestDepth;

private:
    // The steps of a load after the map's offset is known; false when the vehicle is not listed.
    bool readIndex(std::int32_t mapOffset, std::int32_t carId);
    // The entry's path length and keys from its node-path block.
    void readPathKeys(CComNames& entry) const;

    KezDb* db_ = nullptr;
    int mapKind_ = 0;
    std::vector<CComNames> entries_;
    bool loaded_ = false;
    int loadedKind_ = -1;
    std::int32_t loadedCarId_ = 0;
};

}  // namespace kez
