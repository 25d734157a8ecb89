#pragma once
// Table nodes. A table record (block type 7: id, offset of a table block) keeps the table
// block's bytes and parses them on first use; read this way the table block holds an int32 id
// (which replaces the record's), the name and the table data. A table block reached directly
// (block type 15) holds only the name and the table data, and is parsed at once.

#include <cstdint>
#include <string>
#include <vector>

#include "data/RealNode.h"
#include "data/Table.h"

namespace kez {

class TableNode : public RealNode {
public:
    // From a table record: KezDbException 2010 when the block it names is no table block.
    TableNode(KezDb& db, ByteReader& record, std::int32_t offset);
    // From a table block reached directly (the flag only selects this form): id 0.
    TableNode(KezDb& db, ByteReader& block, int fromBlock, std::int32_t offset);

    // The qualified name of the parent; empty without one.
    std::string displayName(bool qualified) override;
    // Parses on the first call; a table that fails to parse is tried again on the next call.
    Table table() override;

private:
    Table table_;
    std::vector<std::uint8_t> block_;  // kept until parsed
};

}  // namespace kez
