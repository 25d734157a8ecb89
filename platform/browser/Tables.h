#pragma once
// Table operations of the control's table, section and row interfaces: rows and cells, the
// header and footer sections, inserting and deleting rows and cells. Indexes follow the
// interfaces: -1 stands for the end (insert) or the last one (delete); an index outside the
// collection fails (null, or false).

#include <vector>

#include "platform/browser/Dom.h"

namespace platform::browser {

// All rows of a table: its header section's, then those of its bodies (and rows directly in
// the table) in document order, then its footer section's.
std::vector<Element*> tableRows(const Element& table);
// The rows of a section (thead, tbody, tfoot) or, for a table, tableRows.
std::vector<Element*> sectionRows(const Element& section);
std::vector<Element*> tableBodies(const Element& table);
Element* tableHead(const Element& table);
Element* tableFoot(const Element& table);

// The existing section, or a new one (the header first in the table, the footer last).
Element* createTableHead(Element& table);
Element* createTableFoot(Element& table);
void deleteTableHead(Element& table);
void deleteTableFoot(Element& table);

// A new empty row at `index` of the table's (or the section's) rows; at the end of the last
// body (made when there is none) for -1 or the row count.
Element* insertRow(Element& tableOrSection, int index);
bool deleteRow(Element& tableOrSection, int index);
// The row's index among its table's rows; -1 outside a table.
int rowIndex(const Element& row);

std::vector<Element*> rowCells(const Element& row);
Element* insertCell(Element& row, int index);
bool deleteCell(Element& row, int index);

// The table, section or row an element belongs to (itself included); null when none.
Element* enclosingElement(const Element& element, std::string_view tag);

}  // namespace platform::browser
