/*
 * Writes one node as plain text for a person to read. printNode puts out the fields common to all
 * nodes, then picks by type code the accessors to read or the helper that prints articles, tables,
 * specifications or images. The helpers share two ways of output: field for a name and its value,
 * block for text of several lines. Text from the data base goes through visible first, so that
 * control bytes show instead of acting on the terminal. Nothing is kept between calls, and apart
 * from decoding failures of image pieces, exceptions pass to the caller after part of the node may
 * have been printed.
 */
#include "tools/adbdump/NodeDump.h"

#include <cinttypes>
#include <string>

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/Decompression.h"
#include "data/ImageNode.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/RealNode.h"
#include "data/SpecificationData.h"
#include "data/Table.h"

namespace kez {

namespace {

// In pixels, compared with the decoder's width: a piece exactly this wide is still drawn, one
// pixel more and it is only decoded.
constexpr int kWidestDrawnPiece = 96;

// The text with line ends kept and every other control byte and byte from 128 up as <XX>; a
// markup sequence thus shows as <9B>, its parameter and its final character.
std::string visible(const std::string& text)
{
    // A zero byte becomes <00>, so the result holds no terminator and the callers can hand its
    // c_str() to %s without losing the rest of the text. Tabs and carriage returns are escaped
    // too, as <09> and <0D>.
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
            out += static_cast<char>(c);
        } else {
            // The loop variable is unsigned, so byte 0x9B formats as <9B>; a negative char would
            // widen to eight hex digits. Four characters and the terminator fit the buffer.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "<%02X>", c);
            out += escaped;
        }
    }
    return out;
}

// The name is padded to 22 columns so that values line up. A line end in the value is kept and its
// next line starts at the margin, which is why long texts go through block instead.
void field(std::FILE* out, const char* name, const std::string& value)
{
    std::fprintf(out, "%-22s %s\n", name, visible(value).c_str());
}

// Integers, flags and single characters all convert to this overload, so a character code prints
// as its number unless the caller wraps it in a string.
void field(std::FILE* out, const char* name, long long value)
{
    std::fprintf(out, "%-22s %lld\n", name, value);
}

// A text of several lines, indented under its name.
void block(std::FILE* out, const char* name, const std::string& text)
{
    std::fprintf(out, "%s:\n", name);
    std::string shown = visible(text);
    size_t start = 0;
    while (start <= shown.size()) {
        size_t end = shown.find('\n', start);
        if (end == std::string::npos)
            end = shown.size();
        // An empty line is printed when a line end closes it, but the empty rest after a final
        // line end is not. "a\n\nb\n" gives three lines: a, an empty one and b. An empty text
        // leaves just the name.
        if (end > start || end < shown.size())
            std::fprintf(out, "  | %s\n", shown.substr(start, end - start).c_str());
        // Steps over the line end. On the last piece end is the size, so start becomes size + 1
        // and the loop stops.
        start = end + 1;
    }
}

void printArticle(std::FILE* out, RealNode& node)
{
    // The cast gives null when the node is of another class; the kind then falls back to ISO text
    // and the flags, which need ArticleNode, are left out.
    auto* article = dynamic_cast<ArticleNode*>(&node);
    field(out, "Kind", article && article->isHtml() ? "HTML" : "ISO article text");
    if (article)
        field(out, "Flags", article->flags());
    field(out, "Time stamp", node.timestamp());
    field(out, "Figures", node.imageCount());
    block(out, "Text", node.text());
}

void printTable(std::FILE* out, const Table& table)
{
    field(out, "Rows", table.rowCount());
    field(out, "Columns", table.columnCount());
    field(out, "Last heading row", table.lastHeaderRow());
    field(out, "Heading columns", table.headerColumnCount());
    std::string widths;
    for (std::int32_t i = 0; i < table.columnCount(); ++i)
        widths += (i ? " " : "") + std::to_string(table.columnWidth(i));
    field(out, "Column widths", widths);
    std::fprintf(out, "Cells (row, column, format, notes, text):\n");
    for (const auto& cell : table.cells()) {
        std::string notes;
        // A cell has a fixed number of note slots; those holding kNoNote are skipped, so slots 3,
        // none, 5 print as "3,5", and a cell with no notes prints "-".
        for (int j = 0; j < TableCell::kNoteReferences; ++j)
            if (cell.noteNumber(j) != TableCell::kNoNote)
                notes += (notes.empty() ? "" : ",") + std::to_string(cell.noteNumber(j));
        // The mask keeps the low 16 bits, so the format stays four hex digits even if a negative
        // value was widened.
        std::fprintf(out, "  %3d %3d  %04X  %-6s %s\n", cell.row(), cell.column(),
                     static_cast<unsigned>(cell.format() & 0xFFFF),
                     notes.empty() ? "-" : notes.c_str(), visible(cell.text()).c_str());
    }
    std::fprintf(out, "Notes:\n");
    for (int i = 0; i < table.noteCount(); ++i)
        std::fprintf(out, "  %d: %s\n", table.note(i), visible(table.noteText(i)).c_str());
}

// Each line of a record is put in brackets, so that empty lines and blanks at the ends can be
// seen.
void printRecords(std::FILE* out, const char* name,
                  const std::vector<SpecificationRecord>& records)
{
    std::fprintf(out, "%s:\n", name);
    for (const auto& r : records) {
        std::string lines;
        for (const auto& line : r.lines)
            lines += " [" + line + "]";
        // A zero character is printed as a space, since %c would write a zero byte into the
        // output.
        std::fprintf(out, "  %d %d %c %d %d %d, text \"%s\", lines%s\n", r.field1, r.field2,
                     r.character ? r.character : ' ', r.field3, r.field4, r.field5,
                     visible(r.text).c_str(), visible(lines).c_str());
    }
}

void printSpecification(std::FILE* out, RealNode& node)
{
    auto data = node.getSpecTable();
    field(out, "Format version", data->version());
    field(out, "First number", data->firstNumber());
    std::string headers;
    // Header values are numbered from 1, not 0.
    for (int n = 1; n <= 11; ++n)
        headers += (n > 1 ? " " : "") + std::to_string(data->header(n));
    field(out, "Header values", headers);
    field(out, "Table text", data->tableText());
    field(out, "Row count", data->rowCount());
    printRecords(out, "Row records", data->rowRecords());
    printRecords(out, "Column records", data->columnRecords());
    // The value and the text are quoted, so an empty one shows as "" and the columns can still be
    // told apart.
    std::fprintf(out, "Entries (row, column, unit, value, convertible, text, lines):\n");
    for (const auto& e : data->cells()) {
        std::string lines;
        for (const auto& line : e.lines)
            lines += " [" + line + "]";
        std::fprintf(out, "  %3d %3d  %3d  \"%s\"%s  \"%s\"%s\n", e.row, e.column, e.unitId,
                     visible(e.value).c_str(), e.convertible ? " convertible" : "",
                     visible(e.text).c_str(), visible(lines).c_str());
    }
    std::fprintf(out, "Note lines:\n");
    for (const auto& line : data->noteLines())
        std::fprintf(out, "  %s\n", visible(line).c_str());
    block(out, "Notes text", data->notesText());
    field(out, "Total lines", data->totalLines());
}

void printPiece(std::FILE* out, int index, const std::shared_ptr<const ImagePiece>& piece)
{
    // Printed before decoding, so a corrupt piece still shows its stated size and compression
    // above the error.
    std::fprintf(out, "  piece %d: compression %d, orientation %d, %d x %d at %d dpi, %d bytes\n",
                 index, piece->compression, piece->orientation, piece->width, piece->height,
                 piece->resolution, piece->dataLength());
    // Native pieces (20 to 22) hold a whole image file. Every bilevel piece is decoded, so that a
    // corrupt one shows; the narrow ones are drawn.
    if (piece->compression >= 20 && piece->compression <= 22)
        return;
    // Caught here for each piece, so that one that cannot be decoded gets a note and printImage
    // goes on to the next.
    try {
        auto decoder = Decompression::make(piece);
        decoder->decode(0);
        // Tested after decode, because wide pieces must be decoded too for their errors to show.
        if (decoder->width() > kWidestDrawnPiece)
            return;
        for (int y = 0; y < decoder->rows(); ++y) {
            const std::uint8_t* bytes = decoder->rowPointer(y);
            std::string row;
            // Runs over whole bytes, so bits that pad a row beyond the width are drawn as well.
            // The highest bit is the leftmost pixel: x = 10 reads byte 1 with mask 0x80 >> 2 =
            // 0x20.
            for (int x = 0; x < decoder->bytesPerRow() * 8; ++x)
                row += (bytes[x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
            std::fprintf(out, "    %s\n", row.c_str());
        }
    } catch (const DecompException& e) {
        std::fprintf(out, "    (not decoded: %s)\n", e.text().c_str());
    }
}

void printImage(std::FILE* out, RealNode& node)
{
    field(out, "Title", node.title());
    field(out, "Caption", node.caption());
    field(out, "Time stamp", node.timestamp());
    std::fprintf(out, "Hot spots (kind, left, top, right, bottom, target):\n");
    for (std::int16_t i = 0; i < node.nHyperlinks(); ++i) {
        const ImageHotSpot& s = node.hyperlink(i);
        std::fprintf(out, "  %d %d %d %d %d -> %d\n", s.kind, s.left, s.top, s.right, s.bottom,
                     s.target);
    }
    // The pieces are numbered from 0 in one run over the whole grid; the row and column counts are
    // printed for reference and do not steer the loop.
    std::fprintf(out, "Pieces: %d in %d rows of %d\n", node.splitPieces(), node.splitRows(),
                 node.splitColumns());
    for (std::int16_t i = 0; i < node.splitPieces(); ++i)
        printPiece(out, i, node.piece(i));
}

}  // namespace

// The node must be of the class its type code stands for, as the accessors called below are chosen
// by that code alone.
void printNode(std::FILE* out, RealNode& node)
{
    field(out, "Type", std::to_string(node.typeCode()) + " " + node.typeName());
    field(out, "Id", node.id());
    field(out, "Offset", node.offset());
    field(out, "Record length", node.recordLength());
    field(out, "Name", node.name());
    // A type without a case prints the common fields and its child count only. A new type that has
    // fields of its own needs a case here.
    switch (node.typeCode()) {
    case ComponentBlock:
        // The code is made a string of one character to reach the text overload of field: 'A'
        // prints as A, not 65, and a zero code as <00>.
        field(out, "Component class", std::string(1, static_cast<char>(node.componentClass())));
        field(out, "Component id", node.compId());
        field(out, "Manufacturer name", node.displayName(true));
        break;
    case InformationTypeBlock:
        field(out, "IT id", node.IT_ID());
        field(out, "Display name", node.displayName(false));
        break;
    case BulletinBlock:
        field(out, "Number", node.number());
        field(out, "Date", node.date());
        field(out, "Synopsis", node.synopsis());
        field(out, "Customer interest", node.customerInterest());
        break;
    case ArticleBlock:
        printArticle(out, node);
        break;
    case ImageRecordBlock:
        printImage(out, node);
        break;
    case PromBlock:
        field(out, "Number", node.number());
        field(out, "Scan id", node.scanId());
        field(out, "Ext id", node.extId());
        field(out, "BCC", node.bcc());
        field(out, "Note", node.note());
        field(out, "Superseding number", node.superPartNum());
        field(out, "Superseding scan id", node.superScanId());
        // One line for each bulletin, its make and number joined by a space; with none, no line
        // appears.
        for (std::int16_t i = 0; i < node.nTSB(); ++i)
            field(out, "Bulletin", node.PROMtsbMake(i) + " " + node.PROMtsbNumber(i));
        break;
    case TableRecordBlock:
        printTable(out, node.table());
        break;
    case PartBlock:
        field(out, "Manufacturer", node.manufacturer());
        field(out, "Number", node.number());
        field(out, "Price", node.price());
        field(out, "Description", node.description());
        field(out, "Spot", node.spot());
        break;
    case LaborBlock:
        field(out, "Labor type", std::string(1, static_cast<char>(node.laborType())));
        field(out, "Skill level", std::string(1, static_cast<char>(node.skillLevel())));
        field(out, "Regular time", node.regularTime());
        field(out, "Warranty time", node.warrantyTime());
        field(out, "Description", node.description());
        break;
    case AmPartBlock:
        field(out, "Low price", node.loPrice());
        field(out, "High price", node.hiPrice());
        field(out, "Unit of measure", node.uom());
        field(out, "Ambiguous", node.ambiguous());
        break;
    case SpecificationsBlock:
        printSpecification(out, node);
        break;
    case ServiceIntervalBlock:
        field(out, "Mileage", node.getMileage());
        field(out, "IT id", node.getItId());
        field(out, "Component id", node.getCompId());
        field(out, "Component name", node.getCompName());
        field(out, "Severe", node.getSevere());
        field(out, "Warranty", node.getWarranty());
        field(out, "Qualifier", node.getQualifier());
        field(out, "Lube note", node.getLubeNote());
        field(out, "Notes", node.getNotes());
        break;
    default:
        break;
    }
    if (node.hasChildren())
        field(out, "Children", node.childCount());
}

}  // namespace kez
