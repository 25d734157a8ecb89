#include "data/TableNode.h"

#include "data/BlockType.h"
#include "data/KezDb.h"

namespace kez {

namespace {

// The table data that follows the reader's position.
Table tableAfter(const ByteReader& reader)
{
    return Table(reader.data() + reader.position(), reader.remaining());
}

}  // namespace

TableNode::TableNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, TableRecordBlock, record, offset)
{
    std::int32_t tableOffset = 0;
    record.readInt(tableOffset);
    block_ = db.readBlockOfType(tableOffset, TableDataBlock).data;
}

TableNode::TableNode(KezDb& db, ByteReader& block, int, std::int32_t offset)
    : RealNode(db, TableRecordBlock, offset)
{
    recordLength_ = static_cast<std::int32_t>(block.length());
    block.readString(name_);
    table_ = tableAfter(block);
}

std::string TableNode::displayName(bool) { return parentQualifiedName(); }

Table TableNode::table()
{
    if (table_.empty()) {
        ByteReader reader(block_);
        std::int32_t id = 0;
        std::string name;
        reader.readInt(id).readString(name);
        table_ = tableAfter(reader);
        id_ = id;
        name_ = std::move(name);
        recordLength_ = static_cast<std::int32_t>(reader.length());
        block_.clear();
        block_.shrink_to_fit();
    }
    return table_;
}

}  // namespace kez
