#include "data/KezDb.h"

#include <cstring>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "data/NodeFactory.h"
#include "data/RealNode.h"
#include "platform/os/StringTable.h"
#include "resources/data/DataResources.h"

namespace kez {

namespace {


constexpr int kNoBlock = -1;  // the "actual type" of a block that cannot be read

// Index header layout: the date's position by version, then fixed fields after it.
constexpr size_t kDateWidth = 11;
constexpr size_t kNameWidth = 8;
constexpr size_t kHeaderTextWidth = 12;

// Information type 6 on a component of this class is named by a string resource.
constexpr std::int32_t kRenamedInformationType = 6;
constexpr std::int32_t kRenamingComponentClass = 83;
constexpr UINT kRenamedInformationTypeString = IDS_EXPLODED_VIEWS;

[[noreturn]] void headerCutShort(size_t, size_t, size_t) { throw KezDbException(MessageCode::NotADataBase); }

const char* const kBlockTypeNames[] = {
    "Component",                     // 0
    "Table of Contents",             // 1
    "Information Type",              // 2
    "Technical Service Bulletin",    // 3
    "Article",                       // 4
    "Image",                         // 5
    "PROM",                          // 6
    "Table",                         // 7
    "Part",                          // 8
    "Labor",                         // 9
    "Component Link",                // 10
    "Component",                     // 11
    "Information Type",              // 12
    "Article",                       // 13
    "Image",                         // 14
    "Table",                         // 15
    "Ranges",                        // 16
    "Groups",                        // 17
    "Index Header",                  // 18
    "Bitmap",                        // 19
    "Manufacturer Cross Reference",  // 20
    "Part",                          // 21
    "String",                        // 22
    "AM Part Node",                  // 23
    "Node Path",                     // 24
    "IT Table",                      // 25
    "Bit Mask",                      // 26
    "A to Z Names",                  // 27
    "A to Z Cars",                   // 28
    "A to Z Map",                    // 29
    "Hot Spot",                      // 30
    "Specifications",                // 31
    "Service Interval",              // 32
    "Unit of Measure Table",         // 33
    "Conversion Table",              // 34
    "Specifications Type Table",     // 35
    "Specifications Image Table",    // 36
    "Unknown",                       // 37
    "Unknown",                       // 38
    "Unknown",                       // 39
    "Unknown",                       // 40
    "HTML Article",                  // 41
};

std::function<KezDb*()>& currentDbSource()
{
    static std::function<KezDb*()> source;
    return source;
}

}  // namespace

std::string readFixedText(ByteReader& reader, size_t width)
{
    std::string text(width, '\0');
    reader.readBytes(text.data(), width);
    text.resize(std::strlen(text.c_str()));
    return text;
}

KezDb::KezDb() : specTables_(*this) {}

KezDb::~KezDb() = default;

int KezDb::compareVersion(std::string_view other) const
{
    return std::string_view(version_).compare(other);
}

bool KezDb::isBefore(std::string_view version, std::string_view other)
{
    return version.compare(other) < 0;
}

int KezDb::readVersionWidth(std::string_view version)
{
    return version.compare("2.0") > 0 ? 120 : 116;
}

const char* KezDb::blockTypeName(int type)
{
    if (type < 0 || type >= static_cast<int>(std::size(kBlockTypeNames)))
        return "Unknown";
    return kBlockTypeNames[type];
}

void KezDb::readHeader()
{
    auto block = readBlock(0);
    if (!block || block->type != IndexHeaderBlock)
        throw KezDbException(MessageCode::NotADataBase);
    ByteReader header(std::move(block->data));
    header.setOverrunHandler(&headerCutShort);

    header.readString(version_);
    size_t dateAt = compareVersion("2.3") >= 0 ? 16 : compareVersion("2.2") >= 0 ? 12 : 8;
    header.seek(dateAt);
    date_ = readFixedText(header, kDateWidth);
    if (compareVersion("1.6") >= 0) {
        name_ = readFixedText(header, kNameWidth);
        header.readInt(itTableOffset_);
    }

    std::int16_t rootCount = 0;
    header.readShort(rootCount);
    if (rootCount < 0)
        throw KezDbException(MessageCode::NotADataBase);
    bool rootsHaveExtra = compareVersion("1.6") > 0;
    roots_.assign(static_cast<size_t>(rootCount), KezDbRoot{});
    for (auto& root : roots_) {
        std::int16_t id = 0;
        header.readShort(id).readInt(root.offset);
        root.id = id;
        if (rootsHaveExtra)
            header.readInt(root.extra);
    }

    std::int32_t units = 0, conversions = 0, types = 0, images = 0;
    if (compareVersion("2.0") >= 0 && header.remaining() > 0) {
        header.readInt(units).readInt(conversions);
        headerText_ = readFixedText(header, kHeaderTextWidth);
        if (compareVersion("2.1") >= 0 && header.remaining() > 0)
            header.readInt(types).readInt(images);
    }
    specTables_.setOffsets(units, conversions, types, images);

    if (compareVersion("1.6") >= 0)
        readItTable();
}

void KezDb::readItTable()
{
    if (itLoaded_)
        return;
    auto readRow = [](ByteReader& r) {
        ItRow row;
        r.readInt(row.id).readInt(row.value).readShort(row.flags);
        row.name = readFixedText(r, ItRow::kNameWidth);
        return row;
    };
    itRows_ = readTableRows<ItRow>(*this, itTableOffset_, ItTableBlock, ItRow::kWidth, readRow);
    itLoaded_ = true;
}

KezBlock KezDb::readBlockOfType(std::int32_t offset, int type)
{
    auto block = readBlock(offset);
    if (!block)
        throw KezDbException(MessageCode::WrongTypeAtOffset, type, kNoBlock, offset);
    if (block->type != type)
        throw KezDbException(MessageCode::WrongTypeAtOffset, type, block->type, offset);
    return std::move(*block);
}

ByteReader KezDb::readerOfType(std::int32_t offset, int type)
{
    return ByteReader(readBlockOfType(offset, type).data);
}

std::shared_ptr<RealNode> KezDb::nodeAt(std::int32_t offset)
{
    auto block = readBlock(offset);
    if (!block)
        throw KezDbException(MessageCode::NoNodeClass, kNoBlock, offset);
    ByteReader record(std::move(block->data));
    return NodeFactory::instance().make(block->type, *this, record, offset);
}

DbNode KezDb::rootNode(std::int32_t id)
{
    for (const auto& root : roots_) {
        if (root.id != id)
            continue;
        if (root.offset == 0)
            return DbNode();
        auto node = nodeAt(root.offset);
        return node ? DbNode(DbPath::make(std::move(node), nullptr)) : DbNode();
    }
    return DbNode();
}

const ItRow& KezDb::findIt(std::int32_t id) const
{
    if (compareVersion("1.6") < 0)
        throw KezDbException(MessageCode::NotImplemented, "IT Table retrieval", "KEZ Databases",
                             "that are pre 1.6");
    for (const auto& row : itRows_)
        if (row.id == id)
            return row;
    throw KezDbException(MessageCode::BadData, "IT Search", id);
}

std::string KezDb::itName(std::int32_t id, const DbNode* asker) const
{
    const ItRow& row = findIt(id);
    if (id == kRenamedInformationType && asker && asker->type() == ComponentBlock &&
        asker->componentClass() == kRenamingComponentClass)
        return platform::StringTable::text(kRenamedInformationTypeString);
    return row.name;
}

void setCurrentDbSource(std::function<KezDb*()> source) { currentDbSource() = std::move(source); }

KezDb* currentDb()
{
    const auto& source = currentDbSource();
    return source ? source() : nullptr;
}

}  // namespace kez
