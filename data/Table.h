#pragma once
// Tables of the repair data. Table data (what follows the title of a table block) is made of
// big-endian 16-bit words and records, its parts separated by the marker 0x01 0xD0:
//
//   0 marker, 2 unused word, 4 heading-row word, 6 unused word, 8 heading-column word; then any
//   bytes up to and including the first marker from offset 8, and markers that follow it
//   directly; cell records up to a marker; then either a second marker (no notes) or note
//   records up to a marker.
//   Cell record: column + 1, row + 1, format word, six note-reference bytes (signed, 0xFF none),
//   the text zero-terminated.
//   Note record: note number, two unused bytes, fourteen zero-terminated lines.
//
// The data is parsed once into a TableData that Table handles share; a malformed table raises
// TableException 2007 "parsing Table data".

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kez {

class TableData;

// One cell record of a table.
class TableCell {
public:
    static constexpr int kNoteReferences = 6;
    static constexpr std::int8_t kNoNote = -1;

    std::int32_t row() const { return row_; }
    std::int32_t column() const { return column_; }
    // The stored format word; its bits are read by the table window.
    std::int32_t format() const { return format_; }
    const std::string& text() const { return text_; }
    // The note references that are set.
    int noteCount() const { return noteCount_; }
    // Note-reference byte j as a signed value; -1 (none) outside 0 to 5.
    int noteNumber(int j) const;
    // The text of the table's note that reference j names; the table's first note when no note
    // has that number (also for a reference that is not set). std::invalid_argument when the
    // table has no notes.
    std::string noteText(int j) const;
    // The format (a printf format whose only conversion is %s, given the cell's text), kept in
    // the cell until the next call.
    const std::string& formatText(const char* format) const;

private:
    friend class TableData;

    const TableData* owner_ = nullptr;
    std::int8_t notes_[kNoteReferences] = {kNoNote, kNoNote, kNoNote, kNoNote, kNoNote, kNoNote};
    int noteCount_ = 0;
    std::int32_t row_ = 0;
    std::int32_t column_ = 0;
    std::string text_;
    mutable std::string formatted_;
    std::int32_t format_ = 0;
};

struct NoteStorage {
    std::int32_t number = 0;
    std::string text;
};

class NoteStorageList {
public:
    void add(std::int32_t number, std::string text) { notes_.push_back({number, std::move(text)}); }
    void clear() { notes_.clear(); }
    size_t size() const { return notes_.size(); }
    bool empty() const { return notes_.empty(); }
    const NoteStorage& operator[](size_t i) const { return notes_[i]; }
    // The first note with the number; null when none has it.
    const NoteStorage* find(std::int32_t number) const;

private:
    std::vector<NoteStorage> notes_;
};

// A parsed table, shared by its handles.
class TableData {
public:
    static constexpr const char* kNoNoteText = "Note information is not available";

    // TableException 2007 "parsing Table data" when the bytes are no complete table data.
    TableData(const std::uint8_t* data, size_t length);
    TableData(const TableData&) = delete;
    TableData& operator=(const TableData&) = delete;

    const std::vector<TableCell>& cells() const { return cells_; }
    const TableCell* cell(std::int32_t row, std::int32_t column) const;
    std::int32_t lastHeaderRow() const { return lastHeaderRow_; }
    std::int32_t headerColumnCount() const { return headerColumnCount_; }
    std::int32_t rowCount() const { return rowCount_; }
    std::int32_t columnCount() const { return columnCount_; }
    const std::vector<std::int32_t>& columnWidths() const { return columnWidths_; }
    const NoteStorageList& notes() const { return notes_; }

private:
    class Parser;

    void indexCells();
    void measureColumns();

    std::vector<TableCell> cells_;
    std::int32_t lastHeaderRow_ = 0;
    std::int32_t headerColumnCount_ = 0;
    std::int32_t rowCount_ = 0;
    std::int32_t columnCount_ = 0;
    std::vector<std::int32_t> columnWidths_;
    NoteStorageList notes_;
    // (row, column) -> index of the first cell there, in data order.
    std::unordered_map<std::int64_t, std::int32_t> cellIndex_;
};

// A handle to a table; copies share the parsed data.
class Table {
public:
    Table() = default;
    // Parses the table data.
    Table(const std::uint8_t* data, size_t length)
        : data_(std::make_shared<const TableData>(data, length))
    {
    }
    explicit Table(const std::vector<std::uint8_t>& data) : Table(data.data(), data.size()) {}

    bool empty() const { return !data_; }
    // Lets go of the data; the last handle frees it.
    void release() { data_.reset(); }

    std::int32_t rowCount() const { return data_->rowCount(); }
    std::int32_t columnCount() const { return data_->columnCount(); }
    // The widest text of column i below row 0, plus 4, in characters; 0 outside the columns.
    std::int32_t columnWidth(std::int32_t i) const;
    std::int32_t lastHeaderRow() const { return data_->lastHeaderRow(); }
    std::int32_t headerColumnCount() const { return data_->headerColumnCount(); }
    // The first cell in data order at the row and column; null when there is none.
    const TableCell* cell(std::int32_t row, std::int32_t column) const
    {
        return data_->cell(row, column);
    }
    const std::vector<TableCell>& cells() const { return data_->cells(); }
    int noteCount() const { return static_cast<int>(data_->notes().size()); }
    // Note i's number and text; std::invalid_argument outside 0 to noteCount() - 1.
    std::int32_t note(int i) const;
    std::string noteText(int i) const;

private:
    std::shared_ptr<const TableData> data_;
};

// The code page 437 codes of one half (171), one quarter (172) and the degree sign (248) become
// their code page 1252 codes (189, 188, 176), in place.
void convertTableCharacters(std::string& text);

}  // namespace kez
