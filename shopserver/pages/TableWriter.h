#pragma once
// A table node's table as page groups under the node's group: the table's counts and notes as
// attributes of the group, then one "Row" group per row, one "Column" group per column under it
// and one "Data" group under each column, whose attributes are the cell's text (bold in heading
// rows, a non-breaking space for an empty place), its place and its note references. The
// templates "Row", "Column" and "Data" lay it out.
//
// A specification table is written the same way, with its codes (alignments, frame rules,
// version, data type) as words and its entries found by 1-based row and column.

#include <cstdint>
#include <string>
#include <vector>

#include "data/Table.h"
#include "shopserver/pages/PageGroup.h"

namespace kez {

void writeTableGroups(PageGroup& group, const Table& table);

// A specification table by the meaning of its values, as the page writers read it.
struct SpecTable {
    // A row or column record.
    struct Record {
        std::int32_t horizontalAlignment = 0;
        std::int32_t verticalAlignment = 0;
        std::int32_t headerCellCount = 0;
        std::int32_t footerCellCount = 0;
        std::int32_t imageCount = 0;
        std::string noteText;
    };
    struct Entry {
        std::int32_t horizontalAlignment = 0;
        std::int32_t verticalAlignment = 0;
        std::int32_t imageCount = 0;
        std::string noteText;
        std::string text;
        std::int32_t dataType = 0;
        std::int32_t rowSpan = 1;
        std::int32_t columnSpan = 1;
        std::int32_t rowIndex = 0;     // from 1
        std::int32_t columnIndex = 0;  // from 1
        std::int32_t frameRules = 0;
    };

    std::int32_t version = 0;
    std::int32_t horizontalAlignment = 0;
    std::int32_t verticalAlignment = 0;
    std::int32_t frameRules = 0;
    std::int32_t tableAlignment = 0;
    std::string caption;
    std::int32_t captionAlignment = 0;
    std::int32_t headerCellCount = 0;
    std::int32_t footerCellCount = 0;
    std::int32_t dataCellCount = 0;
    std::int32_t imageCount = 0;
    std::string noteText;
    std::vector<Record> rows;     // one a row; their number is the row count
    std::vector<Record> columns;  // one a column; their number is the column count
    std::vector<Entry> entries;

    // The first entry at the row and column (both from 1); null when there is none.
    const Entry* findEntry(std::int32_t row, std::int32_t column) const;
};

void writeSpecTableGroups(PageGroup& group, const SpecTable& table);

}  // namespace kez
