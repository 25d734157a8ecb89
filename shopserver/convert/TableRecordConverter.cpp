/*
 * Turns a binary table record into an HTML table with its footnotes. A bounds-checked cursor feeds
 * the parser, which gathers cells into rows by row number and then collects the notes. Parsing
 * must come before writing, since the writer works from the stored rows, notes and largest column
 * number. The writer classifies each row from the attribute codes of its cells, then sends runs of
 * caption or header rows and single data rows to their own methods. Cells are consumed through a
 * per-row cursor as the columns are walked from left to right.
 */
#include "shopserver/convert/TableRecordConverter.h"

#include <algorithm>
#include <cstdio>

#include "shopserver/convert/HtmlTags.h"

namespace kez {

namespace {

constexpr size_t kHeaderWords = 4;
// Each cell carries this many note bytes whether used or not. A slot holding 255 is empty, while 0
// counts as a real note number.
constexpr size_t kNoteBytes = 6;
constexpr std::uint8_t kNoNote = 255;
// There is no terminating zero, so every use passes the length 2. The cast is needed because 0xD0
// does not fit a signed char and would be a narrowing error in the braces.
constexpr char kMarkerBytes[] = {0x01, static_cast<char>(0xD0)};

// A cursor over the stream; every read checks that the bytes are there.
class RecordStream {
public:
    explicit RecordStream(std::string_view bytes) : bytes_(bytes) {}

    // With fewer than two bytes left the comparison is simply false, so a loop waiting for a
    // marker has to end through a failing read.
    bool atMarker() const { return bytes_.substr(pos_, 2) == std::string_view(kMarkerBytes, 2); }
    bool skip(size_t n)
    {
        // Every method keeps pos_ at or below the size, so this subtraction cannot wrap and substr
        // cannot throw. A failed read leaves the position where it was.
        if (bytes_.size() - pos_ < n)
            return false;
        pos_ += n;
        return true;
    }
    bool readWord(std::int32_t& value)
    {
        if (bytes_.size() - pos_ < 2)
            return false;
        // The high byte comes first: bytes 14 02 give 0x1402. The result is always between 0 and
        // 65535.
        value = static_cast<unsigned char>(bytes_[pos_]) << 8 |
                static_cast<unsigned char>(bytes_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool readByte(std::uint8_t& value)
    {
        if (pos_ == bytes_.size())
            return false;
        value = static_cast<unsigned char>(bytes_[pos_++]);
        return true;
    }
    // The text up to the next zero byte, which is consumed with it.
    bool readZeroText(std::string_view& text)
    {
        size_t zero = bytes_.find('\0', pos_);
        if (zero == std::string_view::npos)
            return false;
        // The view points into the stream's own bytes and is valid only as long as they are.
        text = bytes_.substr(pos_, zero - pos_);
        pos_ = zero + 1;
        return true;
    }
    // Moves past the next marker, found at any byte.
    bool skipPastMarker()
    {
        size_t marker = bytes_.find(std::string_view(kMarkerBytes, 2), pos_);
        if (marker == std::string_view::npos)
            return false;
        pos_ = marker + 2;
        return true;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

std::int32_t typeOfCode(std::int32_t code)
{
    switch (code) {
    case 0x0000:
    case 0x0400:
    case 0x5400: return Data;
    case 0x0C02:
    case 0x1C02: return Caption;
    case 0x1400:
    case 0x1402:
    case 0x4000:
    case 0x4400:
    case 0x5000:
    case 0x5008: return Header;
    case 0x0008:
    case 0x0808:
    case 0x1000:
    case 0x1008:
    case 0x1808:
    case 0x180A:
    case 0x4008:
    case 0x4408:
    case 0x4808: return Skipped;
    default: return Unclassified;
    }
}

bool lowByteIs08(std::int32_t code) { return (code & 0xFF) == 0x08; }

void writeCellText(std::string& html, const TableRecordCell& cell, bool blankAfterText)
{
    escapeEntities(html, cell.text);
    if (blankAfterText)
        html += ' ';
    for (std::int32_t note : cell.notes) {
        std::string href = "#";
        appendDecimal(href, note);
        htmlAnchorStart(html, {href, {}});
        html += '[';
        appendDecimal(html, note);
        html += ']';
        html += tag::anchorEnd;
    }
}

}  // namespace

// Hands out cells strictly in stored order, and only when the next one is in the wanted column.
// Callers must therefore ask for columns in ascending order; a null result leaves the cursor
// alone, so the cell is still there for a later column.
const TableRecordCell* TableRecordRow::takeCell(std::int32_t column)
{
    auto next = static_cast<size_t>(cursor + 1);
    if (next >= cells.size() || cells[next].column != column)
        return nullptr;
    ++cursor;
    return &cells[next];
}

// Returns false when the stream ends too soon or a limit is reached; rows and notes are added as
// they are read, not at the end.
bool TableRecordConverter::parse(std::string_view stream)
{
    // The header words are skipped by length before the second search, so a marker pair inside
    // them is not mistaken for the one that follows.
    RecordStream in(stream);
    if (!in.skipPastMarker() || !in.skip(2 * kHeaderWords) || !in.skipPastMarker())
        return endedEarly();
    while (in.atMarker())
        in.skip(2);

    TableRecordCell cell;
    std::int32_t rowNumber = 0;
    // Column and row number come before the marker test, so even a table without cells has these
    // two words ahead of its closing marker.
    if (!in.readWord(cell.column) || !in.readWord(rowNumber))
        return endedEarly();
    if (!in.atMarker()) {
        for (;;) {
            if (!in.readWord(cell.attribute))
                return endedEarly();
            for (size_t i = 0; i < kNoteBytes; ++i) {
                std::uint8_t note = 0;
                if (!in.readByte(note))
                    return endedEarly();
                if (note != kNoNote)
                    cell.notes.push_back(note);
            }
            std::string_view text;
            if (!in.readZeroText(text))
                return endedEarly();
            cell.text = text;
            // Only neighbouring cells share a row: row numbers 1, 1, 2, 1 make three rows, not
            // two.
            if (rows_.empty() || rows_.back().number != rowNumber)
                rows_.push_back({Unclassified, rowNumber, {}});
            auto& cells = rows_.back().cells;
            if (cells.size() == kMaxCells)
                return false;
            largestColumn_ = std::max(largestColumn_, cell.column);
            cells.push_back(std::move(cell));
            // Markers are looked for only between cells, so the same byte pair inside a text does
            // not end the list.
            if (in.atMarker())
                break;
            // Clears the notes and text of the previous cell, which would otherwise carry over
            // into this one.
            cell = {};
            if (!in.readWord(cell.column) || !in.readWord(rowNumber))
                return endedEarly();
        }
    }
    in.skip(2);

    while (!in.atMarker()) {
        TableRecordNote note;
        if (!in.readWord(note.number) || !in.skip(2))
            return endedEarly();
        // A note may have fewer texts than the maximum; a marker after any of them ends both this
        // note and the list.
        for (size_t i = 0; i < kNoteTexts && !in.atMarker(); ++i) {
            std::string_view text;
            if (!in.readZeroText(text))
                return endedEarly();
            note.text += text;
        }
        notes_.push_back(std::move(note));
        if (notes_.size() == kMaxNotes)
            return false;
    }
    return true;
}

// Finds the code that stands for the whole row. Codes 0x1000, 0x0008, 0x0400 give 0x0400: the
// second cell replaces the first, and the loop then passes over the 08 code. Once a cell has been
// taken the answer is that cell's code instead, so rows are classified before their cells are
// written.
std::int32_t TableRecordConverter::rowAttribute(const TableRecordRow& row) const
{
    const auto& cells = row.cells;
    if (row.cursor >= 0 && static_cast<size_t>(row.cursor) < cells.size())
        return cells[static_cast<size_t>(row.cursor)].attribute;
    if (cells.empty())
        return 9999;
    std::int32_t code = cells[0].attribute;
    std::int32_t second = 1;
    if (cells.size() > 1 && (code == 0x1000 || code == 0x5000 || code == 0x5400))
        code = second = cells[1].attribute;
    // Cells of codes ending in 08 say nothing about the row; the first other code does.
    for (size_t i = 1; lowByteIs08(code) && i < cells.size(); ++i)
        code = cells[i].attribute;
    // Codes 0x1000, 0x0008, 0x1008 leave only 08 codes, so the row falls back to 0x0008 from its
    // second cell. The initial 1 means that no second cell was consulted.
    if (lowByteIs08(code) && second != 1)
        code = second;
    return code;
}

// Settles a row's type once and stores it; an unclassified row is worked out again on each call.
// The result can depend on the row before and can fix the type of the row after, so rows should be
// visited in ascending order.
std::int32_t TableRecordConverter::rowType(size_t index)
{
    TableRecordRow& row = rows_[index];
    if (row.type != Unclassified)
        return row.type;
    const std::int32_t code = rowAttribute(row);
    std::int32_t type = typeOfCode(code);
    TableRecordRow* next = index + 1 < rows_.size() ? &rows_[index + 1] : nullptr;
    auto nextContinuesData = [&] {
        if (next && rowAttribute(*next) == 0x1400)
            next->type = Data;
    };
    if (code == 0x1400) {
        // Code 0x1400 is ambiguous: it is a header by default, but data when it follows a data
        // row.
        if (row.number != 1 && index > 0 && rowType(index - 1) == Data)
            type = Data;
        // Of two neighbouring 0x1400 rows at the top, the first becomes a header and the second is
        // preset to data.
        nextContinuesData();
    } else if (type == Unclassified && (code | 0xF000) == 0xFC00) {
        nextContinuesData();
        type = Header;
    }
    row.type = type;
    return type;
}

bool TableRecordConverter::writeHtml(std::string& output)
{
    // The product is taken in long long because every row is padded to the largest column, and a
    // few cells with huge column numbers could otherwise demand enormous output. On this failure
    // the output is untouched.
    if (rows_.empty() ||
        static_cast<long long>(rows_.size()) * largestColumn_ > kMaxPlaces)
        return false;
    std::string html;
    htmlTableStart(html, {{}, 0, 5, 5});
    // This happens before later rows are classified, so a 0x1400 row right after the title sees a
    // caption above it and stays a header.
    if (rowType(0) == Data)
        rows_[0].type = Caption;  // the first data row is the table's title
    for (size_t i = 0; i < rows_.size();) {
        TableRecordRow& row = rows_[i];
        if (!row.pending) {
            ++i;
            continue;
        }
        switch (rowType(i)) {
        case Caption: i = writeCaptionRows(i, html); break;
        case Header: i = writeHeaderRows(i, html); break;
        case Data:
            writeDataRow(row, html);
            ++i;
            break;
        case Skipped: ++i; break;
        default: {
            auto next = static_cast<size_t>(row.cursor + 1);
            // The fixed text takes 41 characters and three numbers at most 11 each, so the message
            // fits.
            char message[96];
            std::snprintf(message, sizeof message, "Unknown Attribute = %d at Row %d and Column %d\n",
                          rowAttribute(row), row.number,
                          next < row.cells.size() ? row.cells[next].column : 0);
            context_.diagnose(DiagnosticStream::Error, message);
            ++i;
        }
        }
    }
    html += tag::tableEnd;
    writeNotes(html);
    output += html;
    return true;
}

size_t TableRecordConverter::writeCaptionRows(size_t first, std::string& html)
{
    html += tag::caption;
    html += tag::bold;
    size_t i = first;
    for (; i < rows_.size(); ++i) {
        std::int32_t type = rowType(i);
        // Skipped rows do not interrupt a caption; they add a line break but no text.
        if (type != Caption && type != Skipped)
            break;
        htmlLineBreak(html);
        if (type == Caption)
            for (const auto& cell : rows_[i].cells)
                escapeEntities(html, cell.text);
        rows_[i].pending = false;
    }
    html += tag::boldEnd;
    html += tag::captionEnd;
    return i;
}

// The header rows of a run become one row whose cells hold the texts of all of them.
size_t TableRecordConverter::writeHeaderRows(size_t first, std::string& html)
{
    // The run is measured before any cell is taken, because taking cells changes what rowAttribute
    // reports.
    size_t end = first;
    while (end < rows_.size() && rowType(end) == Header)
        ++end;
    htmlRowStart(html, kValignNone);
    for (std::int32_t column = 1; column <= largestColumn_; ++column) {
        html += tag::header;
        bool empty = true;
        for (size_t i = first; i < end; ++i)
            if (const TableRecordCell* cell = rows_[i].takeCell(column)) {
                // The blank keeps stacked texts apart: "Unit" above "price" becomes "Unit price ".
                writeCellText(html, *cell, true);
                empty = false;
            }
        if (empty)
            html += ' ';
        html += tag::headerEnd;
    }
    html += tag::rowEnd;
    for (size_t i = first; i < end; ++i)
        rows_[i].pending = false;
    return end;
}

void TableRecordConverter::writeDataRow(TableRecordRow& row, std::string& html)
{
    htmlRowStart(html, kValignNone);
    for (std::int32_t column = 1; column <= largestColumn_; ++column) {
        htmlCellStart(html, {});
        size_t before = html.size();
        if (const TableRecordCell* cell = row.takeCell(column))
            writeCellText(html, *cell, false);
        // Comparing sizes covers both a missing cell and one with neither text nor notes; either
        // way the cell gets a blank.
        if (html.size() == before)
            html += ' ';
        html += tag::cellEnd;
    }
    html += tag::rowEnd;
    row.pending = false;
}

void TableRecordConverter::writeNotes(std::string& html) const
{
    if (notes_.empty())
        return;
    htmlLineBreak(html);
    html += "NOTES :\n";
    for (const auto& note : notes_) {
        std::string name;
        appendDecimal(name, note.number);
        html += tag::paragraph;
        // The anchor name is the bare number, matching the "#" links that writeCellText puts in
        // the cells.
        htmlNameAnchor(html, name);
        html += '[';
        html += name;
        html += "] ";
        html += tag::anchorEnd;
        if (note.text.empty())
            html += "Note information is not available";
        else
            escapeEntities(html, note.text);
        html += tag::paragraphEnd;
    }
}

}  // namespace kez
