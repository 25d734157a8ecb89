#pragma once
// A table node's table as page groups under the node's group: the table's counts and notes as
// attributes of the group, then one "Row" group per row, one "Column" group per column under it
// and one "Data" group under each column, whose attributes are the cell's text (bold in heading
// rows, a non-breaking space for an empty place), its place and its note references. The
// templates "Row", "Column" and "Data" lay it out.

#include "data/Table.h"
#include "shopserver/pages/PageGroup.h"

namespace kez {

void writeTableGroups(PageGroup& group, const Table& table);

}  // namespace kez
