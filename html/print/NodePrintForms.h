#pragma once
// The print forms of data-base nodes: what a printed node writes into its job's text.
//
//   1 table of contents, 2 information type   every node below, depth first in child order
//   3 bulletin     a header line (number, right-aligned date), the synopsis, the children
//   4 article      its markup text
//   5 image        its pieces as figures
//   7 table        the cells in slices of columns that fit a line, each slice on a new page, the
//                  notes at the end; then a new page
//   8 part, 9 labor   one line each, the description indented below
//   31 specifications the print text of every specification table of the node's group
//
// Any other type raises PrinterException 2009 naming the type. Data-base errors go on to the
// caller.

#include <cstdint>
#include <string>

#include "data/DbNode.h"
#include "data/Table.h"

namespace kez {

class PrinterBase;
class PrintJobText;

// The node's print form by its type. `top` is set only for the node a request names;
// `tableOffset` names a table stored elsewhere than the node's own (0: the node's).
void printNodeByType(PrinterBase& printer, const DbNode& node, PrintJobText& job, bool top,
                     std::int32_t tableOffset);

void printChildNodes(PrinterBase& printer, const DbNode& node, PrintJobText& job, bool top);
void printBulletinNode(PrinterBase& printer, const DbNode& node, PrintJobText& job);
void printArticleNode(const DbNode& node, PrintJobText& job, bool top);
void printImageNode(PrinterBase& printer, const DbNode& node, PrintJobText& job);
// The table, then a new page.
void printTableNode(PrinterBase& printer, const DbNode& node, PrintJobText& job,
                    std::int32_t tableOffset);
void printTable(PrinterBase& printer, const DbNode& node, PrintJobText& job,
                std::int32_t tableOffset);
// The rows of columns first .. end - 1 in fixed-pitch markup, from column 10 of the line.
std::string formatTableRows(const Table& table, int firstColumn, int endColumn);
void printPartNode(const DbNode& node, PrintJobText& job);
void printLaborNode(const DbNode& node, PrintJobText& job);
void printSpecificationNodes(PrinterBase& printer, const DbNode& node, PrintJobText& job,
                             bool top);

}  // namespace kez
