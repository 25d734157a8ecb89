#pragma once
// Output kind 0 of the converter: a table record stream to one HTML table with its notes.
//
// The stream (16-bit numbers big-endian; the marker is the number 0x01D0): any bytes up to the
// first marker; four header numbers; any bytes up to the next marker and any further markers;
// cell records until a marker follows a cell's text; the marker; note records until a marker.
// Cell record: column, row number, attribute code, six note numbers (bytes, 255 for none), a
// zero-terminated text. Note record: number, two unused bytes, up to 14 zero-terminated texts,
// ending early at a marker. A stream that ends early keeps the records it holds completely.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shopserver/convert/ConversionContext.h"

namespace kez {

struct TableRecordCell {
    std::int32_t column = 0;
    std::int32_t attribute = 0xFFFF;
    std::vector<std::int32_t> notes;
    std::string text;
};

enum TableRowType : std::int32_t { Unclassified = 0, Caption = 1, Header = 2, Data = 3, Skipped = 4 };

struct TableRecordRow {
    std::int32_t type = Unclassified;
    std::int32_t number = 0;
    std::vector<TableRecordCell> cells;
    std::int32_t cursor = -1;  // the cell last written; -1 before the first
    bool pending = true;       // not yet written

    // The cell after the cursor when it stands in the column; the cursor then moves onto it.
    const TableRecordCell* takeCell(std::int32_t column);
};

struct TableRecordNote {
    std::int32_t number = 0;
    std::string text;
};

class TableRecordConverter {
public:
    static constexpr std::uint16_t kMarker = 0x01D0;
    static constexpr size_t kMaxCells = 100;  // per row
    static constexpr size_t kMaxNotes = 500;
    // Every row is written with a place for each column up to the largest: rows times the
    // largest column bound the table written, which a column number of 65535 in a few hundred
    // bytes of cells could otherwise make hundreds of megabytes.
    static constexpr long long kMaxPlaces = 1'000'000;
    static constexpr size_t kNoteTexts = 14;

    explicit TableRecordConverter(ConversionContext& context) : context_(context) {}

    // False when a row would get a cell beyond kMaxCells, or when kMaxNotes notes have been
    // read. A stream that ends early keeps what was read before.
    bool parse(std::string_view stream);
    // False once parse met the end of the stream inside the table or its notes.
    bool complete() const { return complete_; }
    // Appends the table; false (appending nothing) when the stream held no cells, or when the
    // rows and the largest column make more than kMaxPlaces places.
    bool writeHtml(std::string& output);

    // The row's type, classified from its attribute codes and its neighbours on first use.
    std::int32_t rowType(size_t row);
    // The attribute code that classifies the row.
    std::int32_t rowAttribute(const TableRecordRow& row) const;

    const std::vector<TableRecordRow>& rows() const { return rows_; }
    const std::vector<TableRecordNote>& notes() const { return notes_; }

private:
    size_t writeCaptionRows(size_t first, std::string& html);
    size_t writeHeaderRows(size_t first, std::string& html);
    void writeDataRow(TableRecordRow& row, std::string& html);
    void writeNotes(std::string& html) const;
    bool endedEarly()
    {
        complete_ = false;
        return true;
    }

    ConversionContext& context_;
    bool complete_ = true;
    std::int32_t largestColumn_ = 0;
    std::vector<TableRecordRow> rows_;
    std::vector<TableRecordNote> notes_;
};

}  // namespace kez
