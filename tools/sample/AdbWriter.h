#pragma once
// Writer of the block-structured data-base format (".adb"). Blocks are added in file order and
// refer to each other by BlockRef; when the file is laid out every block gets its offset (the
// index header first, at 0) and every reference is patched with the offset of the block it
// names. Each block: a little-endian header word (data length in the low 24 bits, type in the
// high byte), then the data.

#include <cstdint>
#include <string>
#include <vector>

namespace kez::sample {

// Block types as the format numbers them.
namespace adb {
enum BlockType : std::uint8_t {
    Component = 0,
    TableOfContents = 1,
    InformationType = 2,
    Bulletin = 3,
    Article = 4,
    ImageRecord = 5,
    Prom = 6,
    TableRecord = 7,
    Part = 8,
    Labor = 9,
    ComponentLink = 10,
    ArticleText = 13,
    Image = 14,
    TableData = 15,
    Ranges = 16,
    Groups = 17,
    IndexHeader = 18,
    Bitmap = 19,
    MfgCrossReference = 20,
    PartData = 21,
    AmPart = 23,
    NodePath = 24,
    ItTable = 25,
    BitMask = 26,
    AtoZNames = 27,
    AtoZCars = 28,
    AtoZMap = 29,
    Specifications = 31,
    ServiceInterval = 32,
    UnitTable = 33,
    ConversionTable = 34,
    SpecTypeTable = 35,
    SpecImageTable = 36,
    HtmlArticle = 41,
};
}  // namespace adb

// A block of the writer; kNoBlock is written as offset 0.
using BlockRef = int;
inline constexpr BlockRef kNoBlock = -1;

// The data of one block: little-endian fields, texts and references to blocks.
class BlockData {
public:
    BlockData& u8(std::uint8_t value);
    BlockData& i16(std::int16_t value);
    BlockData& i32(std::int32_t value);
    BlockData& u32(std::uint32_t value);
    // Zero-terminated.
    BlockData& text(const std::string& value);
    // Exactly `width` bytes: the text cut to the width, then zeros.
    BlockData& fixedText(const std::string& value, size_t width);
    // The offset of a block, once laid out.
    BlockData& ref(BlockRef block);
    BlockData& raw(const std::string& bytes);
    // The offset of a block as a decimal text of `width` digits with leading zeros (as article
    // texts name figures and links), once laid out.
    BlockData& decimal(BlockRef block, size_t width = kDecimalWidth);
    // Another block's data, references included.
    BlockData& append(const BlockData& other);

    size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    // Position in bytes_, block named, and the width of a decimal reference (0: a 32-bit one).
    struct Reference {
        size_t position;
        BlockRef block;
        size_t decimalWidth;
    };
    const std::vector<Reference>& refs() const { return refs_; }

    static constexpr size_t kDecimalWidth = 8;

private:
    std::string bytes_;
    std::vector<Reference> refs_;
};

// A root entry of the index header.
struct AdbRoot {
    std::int16_t id = 0;
    BlockRef node = kNoBlock;
    std::int32_t extra = 0;
    BlockRef extraBlock = kNoBlock;  // when set, the extra value is this block's offset
};

// The index header; which fields are written follows the version.
struct AdbHeader {
    std::string date = "01/01/2026";  // month/day/year
    std::string name = "MAIN";        // from "1.6"; at most 7 characters
    BlockRef itTable = kNoBlock;      // from "1.6"
    std::vector<AdbRoot> roots;
    // From "2.0" the table offsets follow the roots; a header may also end after the roots.
    bool tablesAfterRoots = true;
    BlockRef units = kNoBlock;        // from "2.0"
    BlockRef conversions = kNoBlock;  // from "2.0"
    std::string headerText;           // from "2.0", 12 bytes
    BlockRef specTypes = kNoBlock;    // from "2.1"
    BlockRef specImages = kNoBlock;   // from "2.1"
};

struct AdbItRow {
    std::int32_t id = 0;
    std::int32_t value = 0;
    std::int16_t flags = 0;
    std::string name;
};

struct AdbUnitRow {
    std::int32_t id = 0;
    std::string name;
    std::string display;
    std::int32_t extra = 0;  // from "2.1"
};

struct AdbConversionRow {
    std::int32_t values[3] = {};
    double numbers[6] = {};
};

struct AdbSpecTypeRow {
    std::int32_t id = 0;
    std::string name;
    std::int16_t flags = 0;
};

struct AdbSpecImageRow {
    std::string name;
    BlockRef image = kNoBlock;
};

// The children of a node for the vehicles first .. first + count - 1.
struct AdbVehicleRange {
    std::int32_t first = 0;
    std::int16_t count = 0;
    std::vector<BlockRef> children;
};

class AdbWriter {
public:
    // The version text ("1.4" to "2.3") decides the layouts the writer chooses.
    explicit AdbWriter(std::string version);

    const std::string& version() const { return version_; }
    // The version compared with another, byte by byte.
    bool versionBelow(const char* other) const { return version_.compare(other) < 0; }
    bool versionAbove(const char* other) const { return version_.compare(other) > 0; }

    // A block whose data is given later, so that blocks can refer to it before.
    BlockRef reserve(std::uint8_t type);
    void set(BlockRef block, BlockData data);
    BlockRef add(std::uint8_t type, BlockData data);
    std::uint8_t typeOf(BlockRef block) const { return blocks_.at(block).type; }
    // A node id not given before (ids start at 1).
    std::int32_t nextId() { return nextId_++; }

    void setHeader(const AdbHeader& header);
    BlockRef itTable(const std::vector<AdbItRow>& rows);
    BlockRef unitTable(const std::vector<AdbUnitRow>& rows);
    BlockRef conversionTable(const std::vector<AdbConversionRow>& rows);
    BlockRef specTypeTable(const std::vector<AdbSpecTypeRow>& rows);
    BlockRef specImageTable(const std::vector<AdbSpecImageRow>& rows);

    // A Groups block: the type masks of the children, then their offsets (and from "2.0" the
    // mask of types 32 to 63 last).
    BlockRef groups(const std::vector<BlockRef>& children);
    // A Ranges block with one Groups block per range, in the order given.
    BlockRef childList(const std::vector<AdbVehicleRange>& ranges);
    // The same children for the vehicle ids 1 to 32767 (the widest range an entry holds),
    // which include the id of data bases without vehicle data.
    BlockRef childListForAll(const std::vector<BlockRef>& children);
    // A Node Path block: the node blocks from a root to a target.
    BlockRef nodePath(const std::vector<BlockRef>& nodes);

    // Lays the blocks out and patches the references; every reserved block must be set.
    std::string bytes() const;
    // Offset of a block in the bytes laid out.
    std::int32_t offsetOf(BlockRef block) const;
    void write(const std::string& hostPath) const;

private:
    struct Block {
        std::uint8_t type = 0;
        bool set = false;
        BlockData data;
    };

    std::string version_;
    std::vector<Block> blocks_;
    std::int32_t nextId_ = 1;
};

}  // namespace kez::sample
