/*
 * Turns a table into nested page groups, for a node's plain table and for a specification table.
 * Both writers put the counts on the group they are given, then build each row from the inside
 * out: a filled Data group moves into its Column, the Column into its Row and the Row into the
 * group. A place without a cell or entry still gets its groups, so the grid stays rectangular. The
 * plain writer ends with the notes, whose anchors are the targets of the links in the cells.
 */
#include "shopserver/pages/TableWriter.h"

#include <cstdio>
#include <iterator>

#include "shopserver/convert/HtmlTags.h"

namespace kez {

namespace {

constexpr char kEmptyText[] = "&nbsp;";

// Only spaces count as blank: an empty string or three spaces have no content, but a lone tab
// does.
bool hasContent(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

void writeCell(PageGroup& data, const TableCell& cell, bool heading)
{
    if (hasContent(cell.text())) {
        // Escaped before the bold tags go round it, so that those tags stay markup.
        const std::string text = escapeHtmlText(cell.text());
        data.addMarkup("text", heading ? "<b>" + text + "</b>" : text);
    } else {
        data.addMarkup("text", kEmptyText);
    }
    data.addAttribute("rowIndex", cell.row());
    data.addAttribute("columnIndex", cell.column());
    std::string links;
    // An unused slot is skipped and does not end the loop, so a reference stored after it still
    // gets its link.
    for (int j = 0; j < TableCell::kNoteReferences; ++j) {
        int number = cell.noteNumber(j);
        if (number == TableCell::kNoNote)
            continue;
        // The format has 14 characters of its own and a 32-bit number takes at most 11, so a link
        // needs no more than 36 and the null.
        char link[64];
        std::snprintf(link, sizeof link, "<a href=#%d>%d</a>", number, number);
        links += link;
    }
    data.addMarkup("noteText", links);
}

// The words of a specification table's codes; the last row stands for every other code.
struct CodeWords {
    const char* horizontalAlignment;
    const char* verticalAlignment;
    const char* tableAlignment;
    const char* captionAlignment;
    const char* frameRules;
    const char* version;
    const char* dataType;
};

// Each column is a list of its own, indexed by its own kind of code, so the words of one row are
// unrelated: code 1 is Center as a horizontal alignment but Right as a table alignment. A new
// code's row must go before the last one.
constexpr CodeWords kCodeWords[] = {
    {"Left", "Top", "Left", "Top", "", "2.5", "DWord"},
    {"Center", "Middle", "Right", "Bottom", "BORDER", "2.6", "Word"},
    {"Right", "Bottom", "Center", "Top", "BORDER", "3.0", "UInt"},
    {"Justify", "Baseline", "Middle", "Top", "BORDER", "3.1", "Short"},
    {"Left", "Top", "Bottom", "Top", "BORDER", "?.?", "Long"},
    {"Left", "Top", "Left", "Top", "BORDER", "?.?", "Float"},
    {"Left", "Top", "Left", "Top", "BORDER", "?.?", "Double"},
    {"Left", "Top", "Left", "Top", "BORDER", "?.?", "String"},
};

// Codes 0 to 6 pick their own row; 7, 8 and -1 all pick row 7, so no code reads outside the array.
const CodeWords& wordsOf(std::int32_t code)
{
    constexpr std::int32_t last = static_cast<std::int32_t>(std::size(kCodeWords)) - 1;
    return kCodeWords[code >= 0 && code < last ? code : last];
}

void writeRecord(PageGroup& group, const SpecTable::Record& record)
{
    group.addAttribute("horizontalAlignment", wordsOf(record.horizontalAlignment).horizontalAlignment);
    group.addAttribute("verticalAlignment", wordsOf(record.verticalAlignment).verticalAlignment);
    group.addAttribute("headerCellCount", record.headerCellCount);
    group.addAttribute("footerCellCount", record.footerCellCount);
    group.addAttribute("imageCount", record.imageCount);
    group.addAttribute("noteText", record.noteText);
}

void writeEntry(PageGroup& data, const SpecTable::Entry& entry)
{
    data.addAttribute("horizontalAlignment", wordsOf(entry.horizontalAlignment).horizontalAlignment);
    data.addAttribute("verticalAlignment", wordsOf(entry.verticalAlignment).verticalAlignment);
    data.addAttribute("imageCount", entry.imageCount);
    data.addAttribute("noteText", entry.noteText);
    if (hasContent(entry.text))
        data.addAttribute("text", entry.text);
    else
        data.addMarkup("text", kEmptyText);
    data.addAttribute("dataType", wordsOf(entry.dataType).dataType);
    data.addAttribute("rowSpan", entry.rowSpan);
    data.addAttribute("columnSpan", entry.columnSpan);
    // These are the entry's own numbers, from 1, while the Index of the Column group around it
    // counts from 0.
    data.addAttribute("rowIndex", entry.rowIndex);
    data.addAttribute("columnIndex", entry.columnIndex);
    data.addAttribute("frameRules", wordsOf(entry.frameRules).frameRules);
}

}  // namespace

void writeTableGroups(PageGroup& group, const Table& table)
{
    const std::int32_t rows = table.rowCount();
    const std::int32_t columns = table.columnCount();
    group.addAttribute("rowCount", rows);
    group.addAttribute("columnCount", columns);
    // Counts places, not filled cells: 3 rows by 4 columns give 12 even when some are empty.
    group.addAttribute("dataCellCount", rows * columns);
    for (std::int32_t r = 0; r < rows; ++r) {
        PageGroup row("Row");
        row.addAttribute("Index", r);
        // A lastHeaderRow of 2 makes rows 0 and 1 bold; 0 makes none.
        const bool heading = r < table.lastHeaderRow();
        for (std::int32_t c = 0; c < columns; ++c) {
            PageGroup column("Column");
            column.addAttribute("Index", c);
            PageGroup data("Data");
            // An empty place gets the filler text alone, without place or note attributes.
            if (const TableCell* cell = table.cell(r, c))
                writeCell(data, *cell, heading);
            else
                data.addMarkup("text", kEmptyText);
            column.appendChild(std::move(data));
            row.appendChild(std::move(column));
        }
        group.appendChild(std::move(row));
    }
    std::string notes;
    for (int i = 0; i < table.noteCount(); ++i) {
        std::string text = escapeHtmlText(table.noteText(i));
        // Sized from the escaped text, which is what gets printed. The fixed parts take 22
        // characters and the two numbers at most 11 each, so the 64 extra bytes also hold the
        // null.
        std::vector<char> anchor(text.size() + 64);
        std::snprintf(anchor.data(), anchor.size(), "<a name=%d>[%2d] %s</a><br />", table.note(i),
                      table.note(i), text.c_str());
        notes += anchor.data();
    }
    group.addMarkup("Notes", notes);
}

const SpecTable::Entry* SpecTable::findEntry(std::int32_t row, std::int32_t column) const
{
    // A plain scan, run once for each place of the grid. The result points into entries and holds
    // only until that vector changes.
    for (const auto& entry : entries)
        if (entry.rowIndex == row && entry.columnIndex == column)
            return &entry;
    return nullptr;
}

void writeSpecTableGroups(PageGroup& group, const SpecTable& table)
{
    const auto rows = static_cast<std::int32_t>(table.rows.size());
    const auto columns = static_cast<std::int32_t>(table.columns.size());
    group.addAttribute("version", wordsOf(table.version).version);
    group.addAttribute("horizontalAlignment", wordsOf(table.horizontalAlignment).horizontalAlignment);
    group.addAttribute("verticalAlignment", wordsOf(table.verticalAlignment).verticalAlignment);
    group.addAttribute("frameRules", wordsOf(table.frameRules).frameRules);
    group.addAttribute("tableAlignment", wordsOf(table.tableAlignment).tableAlignment);
    group.addAttribute("rowCount", rows);
    group.addAttribute("columnCount", columns);
    group.addAttribute("caption", table.caption);
    group.addAttribute("captionAlignment", wordsOf(table.captionAlignment).captionAlignment);
    group.addAttribute("headerCellCount", table.headerCellCount);
    group.addAttribute("footerCellCount", table.footerCellCount);
    group.addAttribute("dataCellCount", table.dataCellCount);
    group.addAttribute("imageCount", table.imageCount);
    group.addAttribute("noteText", table.noteText);
    for (std::int32_t r = 0; r < rows; ++r) {
        PageGroup row("Row");
        writeRecord(row, table.rows[static_cast<size_t>(r)]);
        for (std::int32_t c = 0; c < columns; ++c) {
            PageGroup column("Column");
            column.addAttribute("Index", c);
            // Columns are nested in rows, so a column's record is written again under each row.
            writeRecord(column, table.columns[static_cast<size_t>(c)]);
            PageGroup data("Data");
            // The loops count from 0 and entries from 1: r 0 and c 2 look up row 1, column 3. An
            // entry outside the grid, such as one left at index 0, is never asked for.
            if (const SpecTable::Entry* entry = table.findEntry(r + 1, c + 1))
                writeEntry(data, *entry);
            else
                data.addMarkup("text", kEmptyText);
            column.appendChild(std::move(data));
            row.appendChild(std::move(column));
        }
        group.appendChild(std::move(row));
    }
}

}  // namespace kez
