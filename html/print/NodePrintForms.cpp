/*
 * Turns data-base nodes into the markup, figures and page breaks of a print job. printNodeByType
 * picks a form by the node's type; the forms of containers go through printChildren, which comes
 * back to printNodeByType for each child, so a tree is printed by recursion. Everything is written
 * to the one PrintJobText handed down, in the order it is to appear. The printer is passed along
 * for its font set and layout and to build figures. A type without a form raises an exception that
 * ends the walk.
 */
#include "html/print/NodePrintForms.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/SpecificationNode.h"
#include "html/print/PrintJobText.h"
#include "html/print/PrinterBase.h"
#include "html/print/PrinterElements.h"
#include "pages/PrintMarkup.h"

namespace kez {

namespace {

// Table cells start this many columns into the line.
constexpr int kTableIndent = 10;
// Format-word bits of a table cell's alignment.
constexpr std::int32_t kCellLeft = 0x1400;
constexpr std::int32_t kCellRight = 0x2000;

std::string code(char letter, int value)
{
    std::string out;
    appendCommandStringCode(out, letter, value);
    return out;
}

// The hanging-value sequence, which has no parameter.
const std::string kHanging = std::string(1, kCommandStringByte) + "H";

// The children as they are now: a print form may walk the same child list again (the position
// of a node's child list is kept in the node).
std::vector<DbNode> childrenOf(const DbNode& node)
{
    std::vector<DbNode> children;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        children.push_back(child);
    return children;
}

// Prints the children in order; the first specification table prints its whole group, so the
// others of the group are not printed again.
void printChildren(PrinterBase& printer, const DbNode& node, PrintJobText& job)
{
    bool specificationsPrinted = false;
    // The copied list matters here: printSpecificationNodes walks the children of the child's
    // parent, which is this same list when that parent is this node.
    for (const DbNode& child : childrenOf(node)) {
        if (child.type() == SpecificationsBlock) {
            if (specificationsPrinted)
                continue;
            specificationsPrinted = true;
        }
        printNodeByType(printer, child, job, false, 0);
    }
}

}  // namespace

void printNodeByType(PrinterBase& printer, const DbNode& node, PrintJobText& job, bool top,
                     std::int32_t tableOffset)
{
    // tableOffset reaches only a table record, and printChildren passes 0, so a table stored
    // elsewhere can be asked for only by the caller's own node.
    switch (node.type()) {
    case TableOfContentsBlock:
    case InformationTypeBlock: printChildNodes(printer, node, job, top); break;
    case BulletinBlock: printBulletinNode(printer, node, job); break;
    case ArticleBlock: printArticleNode(node, job, top); break;
    case ImageRecordBlock: printImageNode(printer, node, job); break;
    case TableRecordBlock: printTableNode(printer, node, job, tableOffset); break;
    case PartBlock: printPartNode(node, job); break;
    case LaborBlock: printLaborNode(node, job); break;
    case SpecificationsBlock: printSpecificationNodes(printer, node, job, top); break;
    default:
        throw PrinterException(MessageCode::NotImplemented, "Printing", "a node of type",
                               node.typeName());
    }
}

void printChildNodes(PrinterBase& printer, const DbNode& node, PrintJobText& job, bool top)
{
    if (top)
        job.setHeading(node.heading());
    printChildren(printer, node, job);
}

void printBulletinNode(PrinterBase& printer, const DbNode& node, PrintJobText& job)
{
    job.append(code('C', 12) + "Technical Service Bulletin # " + code('m', 1) + node.number() +
               code('F', 7) + code('m', 0) + "Date: " + code('m', 1) + node.date() +
               code('m', 0) + code('C', 10) + "\n");
    const std::string synopsis = node.synopsis();
    if (!synopsis.empty())
        job.append(code('m', 1) + "Synopsis: " + code('m', 0) + synopsis);
    printChildren(printer, node, job);
}

void printArticleNode(const DbNode& node, PrintJobText& job, bool top)
{
    job.setHeading(top ? node.heading() : node.qualifiedName());
    job.append(code('C', 10) + node.text());
}

void printImageNode(PrinterBase& printer, const DbNode& node, PrintJobText& job)
{
    auto image = std::make_shared<DbImage>(node);
    const int pieces = image->pieceCount();
    for (int i = 0; i < pieces; ++i) {
        auto figure = std::make_unique<PrinterFigureClass>(printer, image, i);
        // With three pieces only index 2 gets the caption, so it is printed once, after the whole
        // image.
        if (i == pieces - 1)
            figure->caption = image->caption();
        job.addFigure(std::move(figure));
    }
}

void printTableNode(PrinterBase& printer, const DbNode& node, PrintJobText& job,
                    std::int32_t tableOffset)
{
    printTable(printer, node, job, tableOffset);
    job.newPage();
}

void printTable(PrinterBase& printer, const DbNode& node, PrintJobText& job,
                std::int32_t tableOffset)
{
    if (tableOffset == 0)
        job.setHeading(node.heading());
    job.append(code('C', 10) + "\n" + code('m', 21));
    Table table = tableOffset == 0 ? node.table() : node.tableAt(tableOffset);

    // Characters per line in the fixed-pitch face; the layout's own font stays current.
    KezFont& fonts = printer.fontSet();
    const int current = fonts.currentFont();
    fonts.selectFont(10, kFixedFamily, kPlain);
    // At least 1, because the width is the divisor below.
    const int zeroWidth = std::max(1, fonts.textWidth("0"));
    fonts.setCurrentFont(current);
    const int perLine = printer.layoutContext().width() / zeroWidth;

    // Slices of the columns that fit a line, each slice at least one column.
    const int columns = table.columnCount();
    // With 80 characters to a line and widths 30, 30, 30 and 100, the slices are columns 0 to 1,
    // 2, and 3: the third column would make 90, and the last is taken alone though it does not
    // fit. Without the end == first test such a column would never be passed and the loop would
    // not end.
    for (int first = 0; first < columns;) {
        int end = first;
        for (int used = 0; end < columns && (end == first || used + table.columnWidth(end) <= perLine);
             ++end)
            used += table.columnWidth(end);
        job.append(code('m', 21) + formatTableRows(table, first, end) + code('m', 20));
        first = end;
        if (first < columns)
            job.newPage();
    }
    job.append(code('w', 1));

    if (table.noteCount() > 0) {
        std::string notes = "\n" + code('m', 1) + "Notes: \n" + code('m', 0);
        for (int i = 0; i < table.noteCount(); ++i) {
            char number[16];
            // Padded to two places, "[ 3] " and "[12] ", so that one-digit and two-digit numbers
            // take the same number of characters.
            std::snprintf(number, sizeof number, "[%2d] ", table.note(i));
            notes += number + table.noteText(i) + "\n";
        }
        job.append(notes);
    }
    job.append(code('m', 20));
    table.release();
}

std::string formatTableRows(const Table& table, int firstColumn, int endColumn)
{
    std::string text;
    for (int row = 0; row < table.rowCount(); ++row) {
        int c = kTableIndent;
        for (int i = firstColumn; i < endColumn; ++i) {
            // Widths of 8 and 12 give cells from 10 to 18 and from 18 to 30. c moves on even where
            // the row has no cell, which keeps the later columns in place.
            const int d = c + table.columnWidth(i);
            if (const TableCell* cell = table.cell(row, i)) {
                appendCommandStringCode(text, 'G', c);
                appendCommandStringCode(text, 'R', d);
                appendCommandStringCode(text, 'w', 0);
                int alignment = AlignCentre;
                // Either bit of kCellLeft is enough, and left is tested first, so it wins over
                // kCellRight; a cell with neither stays centred.
                if (cell->format() & kCellLeft)
                    alignment = AlignLeft;
                else if (cell->format() & kCellRight)
                    alignment = AlignRight;
                // A text longer than its column, such as 9 characters in a width of 8, is set left
                // whatever its format says. The note numbers added below are not counted.
                if (static_cast<int>(cell->text().size()) > d - c)
                    alignment = AlignLeft;
                appendCommandStringCode(text, 'F', alignment);
                text += cell->text();
                if (cell->noteCount() > 0) {
                    text += " [";
                    for (int j = 0; j < cell->noteCount(); ++j)
                        text += (j ? "," : "") + std::to_string(cell->noteNumber(j));
                    text += "]";
                }
            }
            c = d;
        }
        text += "\n";
    }
    return text;
}

void printPartNode(const DbNode& node, PrintJobText& job)
{
    job.append("\n" + code('C', 10) + node.manufacturer() + " - " + node.number() + kHanging +
               node.price() + "\n" + code('G', 10) + node.description());
}

void printLaborNode(const DbNode& node, PrintJobText& job)
{
    std::string text = "\n" + code('C', 10) + node.name(false);
    // A skill level of 0 prints nothing; otherwise the byte is printed as a character, so 66 gives
    // " - B".
    if (const std::uint8_t skill = node.skillLevel())
        text += " - " + std::string(1, static_cast<char>(skill));
    text += kHanging;
    const std::string warranty = node.warrantyTime();
    // atof gives 0 for an empty or non-numeric text as well as for "0.0", so these all leave the
    // brackets out; "0.5" is printed as "(0.5)  ".
    if (std::atof(warranty.c_str()) != 0)
        text += "(" + warranty + ")  ";
    text += node.regularTime() + "\n" + code('G', 10) + node.description() + "\n";
    job.append(text);
}

void printSpecificationNodes(PrinterBase& printer, const DbNode& node, PrintJobText& job, bool top)
{
    job.setHeading(top ? node.heading() : node.qualifiedName());
    job.append(code('C', 10));
    // The group is the child list of the node's parent, so the node is printed in its place among
    // its siblings, and siblings that are not specification tables are skipped.
    for (const DbNode& table : childrenOf(node.parent())) {
        auto specification = std::dynamic_pointer_cast<SpecificationNode>(table.getReal());
        if (!specification)
            continue;
        specificationPrintText(*specification, printer.layoutContext());
        job.append(table.text());
    }
}

}  // namespace kez
