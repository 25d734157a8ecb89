#include "shopserver/pages/TableWriter.h"

#include <cstdio>

namespace kez {

namespace {

constexpr char kEmptyText[] = "&nbsp;";

bool hasContent(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

void writeCell(PageGroup& data, const TableCell& cell, bool heading)
{
    if (hasContent(cell.text()))
        data.addAttribute("text", heading ? "<b>" + cell.text() + "</b>" : cell.text());
    else
        data.addAttribute("text", kEmptyText);
    data.addAttribute("rowIndex", cell.row());
    data.addAttribute("columnIndex", cell.column());
    std::string links;
    for (int j = 0; j < TableCell::kNoteReferences; ++j) {
        int number = cell.noteNumber(j);
        if (number == TableCell::kNoNote)
            continue;
        char link[64];
        std::snprintf(link, sizeof link, "<a href=#%d>%d</a>", number, number);
        links += link;
    }
    data.addAttribute("noteText", links);
}

}  // namespace

void writeTableGroups(PageGroup& group, const Table& table)
{
    const std::int32_t rows = table.rowCount();
    const std::int32_t columns = table.columnCount();
    group.addAttribute("rowCount", rows);
    group.addAttribute("columnCount", columns);
    group.addAttribute("dataCellCount", rows * columns);
    for (std::int32_t r = 0; r < rows; ++r) {
        PageGroup row("Row");
        row.addAttribute("Index", r);
        const bool heading = r < table.lastHeaderRow();
        for (std::int32_t c = 0; c < columns; ++c) {
            PageGroup column("Column");
            column.addAttribute("Index", c);
            PageGroup data("Data");
            if (const TableCell* cell = table.cell(r, c))
                writeCell(data, *cell, heading);
            else
                data.addAttribute("text", kEmptyText);
            column.appendChild(std::move(data));
            row.appendChild(std::move(column));
        }
        group.appendChild(std::move(row));
    }
    std::string notes;
    for (int i = 0; i < table.noteCount(); ++i) {
        std::string text = table.noteText(i);
        std::vector<char> anchor(text.size() + 64);
        std::snprintf(anchor.data(), anchor.size(), "<a name=%d>[%2d] %s</a><br />", table.note(i),
                      table.note(i), text.c_str());
        notes += anchor.data();
    }
    group.addAttribute("Notes", notes);
}

}  // namespace kez
