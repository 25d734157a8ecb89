#pragma once
// The block-structured data base. A file is a set of blocks addressed by their byte offset; each
// block is a little-endian header word (data length in the low 24 bits, block type in the high
// byte) followed by its data. The index header at offset 0 gives the format version, the date,
// the root entries and the offsets of the whole-file tables. KezDb decodes the header and the IT
// table, keeps the specification tables, and turns blocks into nodes; how the bytes are fetched
// is up to a subclass.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ByteReader.h"
#include "data/SpecTables.h"

namespace kez {

class DbNode;
class RealNode;

// One block as read from the file.
struct KezBlock {
    static constexpr size_t kHeaderSize = 4;
    static constexpr std::uint32_t kLengthMask = 0xFFFFFF;

    int type = 0;  // the header's high byte, sign-extended: bytes from 128 up are negative
    std::vector<std::uint8_t> data;

    static int typeOf(std::uint32_t header)
    {
        return static_cast<signed char>(static_cast<std::uint8_t>(header >> 24));
    }
    static std::uint32_t lengthOf(std::uint32_t header) { return header & kLengthMask; }
};

// A root entry of the index header.
struct KezDbRoot {
    std::int32_t id = 0;
    std::int32_t offset = 0;  // of the root's node block
    std::int32_t extra = 0;   // kept, not interpreted here
};

// A row of the IT table (information types).
struct ItRow {
    static constexpr size_t kWidth = 74;
    static constexpr size_t kNameWidth = 64;

    std::int32_t id = 0;
    std::int32_t value = 0;
    std::int16_t flags = 0;
    std::string name;
};

// The vehicle id under which data bases that hold no vehicle data list their children.
inline constexpr std::int32_t kNoVehicleId = 23245;

class KezDb {
public:
    KezDb();
    virtual ~KezDb();
    KezDb(const KezDb&) = delete;
    KezDb& operator=(const KezDb&) = delete;

    // The block at the offset; nothing when its header or its data cannot be read whole.
    virtual std::optional<KezBlock> readBlock(std::int32_t offset) = 0;
    // Whether the data disc is still the one the data base was opened on.
    virtual bool checkDisc() = 0;

    // Decodes the index header and loads the IT table; the subclass runs it once it can read
    // blocks. KezDbException 2012 when offset 0 holds no index header or the header is cut short.
    void readHeader();

    std::string version() const { return version_; }
    const std::string& name() const { return name_; }
    const std::string& date() const { return date_; }
    // The header's 12-byte text (from "2.0"); kept, not interpreted here.
    const std::string& headerText() const { return headerText_; }
    const std::vector<KezDbRoot>& roots() const { return roots_; }
    std::int32_t itTableOffset() const { return itTableOffset_; }
    const std::vector<ItRow>& itRows() const { return itRows_; }
    SpecTables& specTables() { return specTables_; }

    // The vehicle id that chooses child lists.
    std::int32_t carId() const { return carId_; }
    void setCarId(std::int32_t id) { carId_ = id; }

    // The version text compared with another, byte by byte: below zero, zero or above zero.
    int compareVersion(std::string_view other) const;
    static bool isBefore(std::string_view version, std::string_view other);
    // The width of a unit-table row: 120 above "2.0", else 116.
    static int readVersionWidth(std::string_view version);

    // The node of the block at the offset; null when the block's class makes no node (an article
    // whose text block has an unknown type). KezDbException 2013 (type, offset) when the block
    // type has no node class or no block can be read there (type -1).
    std::shared_ptr<RealNode> nodeAt(std::int32_t offset);
    // The root entry with the id as a handle without a parent; empty when there is no such
    // entry, its offset is 0 or it makes no node.
    DbNode rootNode(std::int32_t id);

    // The block at the offset, which must have the type: KezDbException 2010 (type, actual type,
    // offset) otherwise, with actual type -1 when no block can be read there.
    KezBlock readBlockOfType(std::int32_t offset, int type);
    ByteReader readerOfType(std::int32_t offset, int type);

    static const char* blockTypeName(int type);

    // KezDbException 2009 before version "1.6"; 2005 when no row has the id.
    const ItRow& findIt(std::int32_t id) const;
    std::int32_t itField(std::int32_t id) const { return findIt(id).value; }
    // The row's name; information type 6 asked for by a component of class 83 is named by
    // string resource 32922.
    std::string itName(std::int32_t id, const DbNode* asker) const;

private:
    void readItTable();

    std::string version_;
    std::string name_;
    std::string date_;
    std::int32_t carId_ = kNoVehicleId;
    std::vector<KezDbRoot> roots_;
    std::int32_t itTableOffset_ = 0;
    std::vector<ItRow> itRows_;
    bool itLoaded_ = false;
    SpecTables specTables_;
    std::string headerText_;
};

// The application's current data base, asked by DbNode::isInCurrentDb. The application installs
// the source; without one no data base is current.
void setCurrentDbSource(std::function<KezDb*()> source);
KezDb* currentDb();

// The text of a fixed-width field: its bytes up to the first zero.
std::string readFixedText(ByteReader& reader, size_t width);

// Loads a whole-file table: the block at the offset must have the type; its data holds
// length / width rows, each read from its own start.
template <class Row, class ReadRow>
std::vector<Row> readTableRows(KezDb& db, std::int32_t offset, int type, size_t width,
                               ReadRow readRow)
{
    ByteReader reader = db.readerOfType(offset, type);
    std::vector<Row> rows(reader.length() / width);
    for (size_t i = 0; i < rows.size(); ++i) {
        reader.seek(i * width);
        rows[i] = readRow(reader);
    }
    return rows;
}

}  // namespace kez
