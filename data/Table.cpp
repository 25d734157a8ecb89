#include "data/Table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "data/KezException.h"
#include "platform/os/ByteCodec.h"

namespace kez {

namespace {

constexpr std::uint8_t kMarker[2] = {0x01, 0xD0};
constexpr size_t kHeadingRowAt = 4;
constexpr size_t kHeadingColumnAt = 8;
constexpr size_t kNoteLines = 14;
constexpr size_t kNoteUnusedBytes = 2;
constexpr size_t kCellHeaderSize = 12;  // three words and six note references
constexpr int kColumnPadding = 4;

std::int64_t cellKey(std::int32_t row, std::int32_t column)
{
    return (static_cast<std::int64_t>(row) << 32) | static_cast<std::uint32_t>(column);
}

[[noreturn]] void parsingError() { throw TableException(MessageCode::ParsingError, "parsing Table data"); }

const NoteStorage& noteAt(const NoteStorageList& notes, int i)
{
    if (i < 0 || static_cast<size_t>(i) >= notes.size())
        throw std::invalid_argument("no table note " + std::to_string(i));
    return notes[static_cast<size_t>(i)];
}

}  // namespace

// A cursor over the table data; every read past the end is a parsing error.
class TableData::Parser {
public:
    Parser(const std::uint8_t* data, size_t length) : data_(data), length_(length) {}

    bool atMarker() const
    {
        return at_ + 2 <= length_ && data_[at_] == kMarker[0] && data_[at_ + 1] == kMarker[1];
    }
    void expectMarker()
    {
        if (!atMarker())
            parsingError();
        at_ += 2;
    }
    std::int16_t word()
    {
        need(2);
        auto value = static_cast<std::int16_t>(platform::getBE16(data_ + at_));
        at_ += 2;
        return value;
    }
    std::uint8_t byte()
    {
        need(1);
        return data_[at_++];
    }
    std::int16_t wordAt(size_t at)
    {
        at_ = at;
        return word();
    }
    void skip(size_t n)
    {
        need(n);
        at_ += n;
    }
    std::string text()
    {
        const void* zero = std::memchr(data_ + at_, 0, length_ - at_);
        if (!zero)
            parsingError();
        size_t end = static_cast<size_t>(static_cast<const std::uint8_t*>(zero) - data_);
        std::string value(reinterpret_cast<const char*>(data_ + at_), end - at_);
        at_ = end + 1;
        return value;
    }
    // The cell records from the position up to a marker (fewer when the data ends early); the
    // position stays.
    size_t countRecords() const
    {
        size_t count = 0;
        for (size_t at = at_; at + 2 <= length_ && !(data_[at] == kMarker[0] &&
                                                     data_[at + 1] == kMarker[1]);
             ++count) {
            at += kCellHeaderSize;
            if (at >= length_)
                break;
            const void* zero = std::memchr(data_ + at, 0, length_ - at);
            if (!zero)
                break;
            at = static_cast<size_t>(static_cast<const std::uint8_t*>(zero) - data_) + 1;
        }
        return count;
    }
    // Stands after the first marker from the offset on, and after any markers that follow it.
    void passMarkersFrom(size_t from)
    {
        for (at_ = from; !atMarker(); ++at_)
            if (at_ + 2 > length_)
                parsingError();
        while (atMarker())
            at_ += 2;
    }

private:
    void need(size_t n) const
    {
        if (n > length_ - at_)
            parsingError();
    }

    const std::uint8_t* data_;
    size_t length_;
    size_t at_ = 0;
};

TableData::TableData(const std::uint8_t* data, size_t length)
{
    Parser in(data, length);
    in.expectMarker();
    lastHeaderRow_ = std::max(in.wordAt(kHeadingRowAt) - 1, 0);
    headerColumnCount_ = std::max(in.wordAt(kHeadingColumnAt) - 1, 0);
    in.passMarkersFrom(kHeadingColumnAt);

    cells_.reserve(in.countRecords());
    while (!in.atMarker()) {
        TableCell cell;
        cell.column_ = in.word() - 1;
        cell.row_ = in.word() - 1;
        cell.format_ = in.word();
        for (auto& note : cell.notes_)
            note = static_cast<std::int8_t>(in.byte());
        cell.text_ = in.text();
        convertTableCharacters(cell.text_);
        rowCount_ = std::max(rowCount_, cell.row_);
        columnCount_ = std::max(columnCount_, cell.column_);
        cells_.push_back(std::move(cell));
    }
    in.expectMarker();
    ++rowCount_;
    ++columnCount_;

    if (in.atMarker())
        in.expectMarker();
    else {
        while (!in.atMarker()) {
            std::int32_t number = in.word();
            in.skip(kNoteUnusedBytes);
            std::string text;
            for (size_t line = 0; line < kNoteLines; ++line) {
                std::string part = in.text();
                if (!part.empty())
                    text += part + ' ';
            }
            if (text.empty())
                text = kNoNoteText;
            convertTableCharacters(text);
            notes_.add(number, std::move(text));
        }
        in.expectMarker();
    }

    for (auto& cell : cells_) {
        cell.owner_ = this;
        cell.noteCount_ = static_cast<int>(
            std::count_if(std::begin(cell.notes_), std::end(cell.notes_),
                          [](std::int8_t note) { return note != TableCell::kNoNote; }));
    }
    indexCells();
    measureColumns();
}

void TableData::indexCells()
{
    cellIndex_.reserve(cells_.size());
    for (size_t i = 0; i < cells_.size(); ++i)
        cellIndex_.emplace(cellKey(cells_[i].row_, cells_[i].column_),
                           static_cast<std::int32_t>(i));
}

const TableCell* TableData::cell(std::int32_t row, std::int32_t column) const
{
    auto it = cellIndex_.find(cellKey(row, column));
    return it == cellIndex_.end() ? nullptr : &cells_[static_cast<size_t>(it->second)];
}

// Row 0 is not measured; where cells share a place, the first one in data order counts.
void TableData::measureColumns()
{
    columnWidths_.assign(static_cast<size_t>(columnCount_), 0);
    for (const auto& cell : cells_) {
        if (cell.row_ < 1 || cell.column_ < 0 || this->cell(cell.row_, cell.column_) != &cell)
            continue;
        auto& width = columnWidths_[static_cast<size_t>(cell.column_)];
        width = std::max(width, static_cast<std::int32_t>(cell.text_.size()) + kColumnPadding);
    }
}

const NoteStorage* NoteStorageList::find(std::int32_t number) const
{
    for (const auto& note : notes_)
        if (note.number == number)
            return &note;
    return nullptr;
}

int TableCell::noteNumber(int j) const
{
    return j >= 0 && j < kNoteReferences ? notes_[j] : kNoNote;
}

std::string TableCell::noteText(int j) const
{
    const NoteStorageList& notes = owner_->notes();
    if (notes.empty())
        throw std::invalid_argument("the table has no notes");
    const NoteStorage* note = notes.find(noteNumber(j));
    return note ? note->text : notes[0].text;
}

const std::string& TableCell::formatText(const char* format) const
{
    formatted_ = formatMessage(format, {text_});
    return formatted_;
}

std::int32_t Table::columnWidth(std::int32_t i) const
{
    const auto& widths = data_->columnWidths();
    return i >= 0 && static_cast<size_t>(i) < widths.size() ? widths[static_cast<size_t>(i)] : 0;
}

std::int32_t Table::note(int i) const { return noteAt(data_->notes(), i).number; }

std::string Table::noteText(int i) const { return noteAt(data_->notes(), i).text; }

void convertTableCharacters(std::string& text)
{
    for (char& c : text) {
        switch (static_cast<std::uint8_t>(c)) {
        case 171: c = static_cast<char>(189); break;
        case 172: c = static_cast<char>(188); break;
        case 248: c = static_cast<char>(176); break;
        default: break;
        }
    }
}

}  // namespace kez
