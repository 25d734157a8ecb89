#include "data/SpecificationData.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "data/KezDb.h"
#include "data/KezException.h"

namespace kez {

namespace {

constexpr const char* kVersionLine = "VERSION";
// The fewest lines (each at least its line feed) a record and a cell take.
constexpr size_t kSmallestRecord = 7;
constexpr size_t kSmallestEntry = 17;
// A value is split at "at" into at most this many pieces; the last holds the rest.
constexpr size_t kMostValuePieces = 3;

[[noreturn]] void parsingError() { throw KezDbException(MessageCode::ParsingError, "Specification data"); }

[[noreturn]] void overrun(size_t, size_t, size_t) { parsingError(); }

// A count read from the text, which must leave room for that many items of the size.
size_t checkedCount(const TextReader& in, std::int32_t count, size_t smallestItem)
{
    if (count < 0 || static_cast<size_t>(count) > in.remaining() / smallestItem)
        parsingError();
    return static_cast<size_t>(count);
}

std::int32_t number(TextReader& in)
{
    std::int32_t value = 0;
    in.readNumber(value);
    return value;
}

std::int32_t hexNumber(TextReader& in)
{
    in.setRadix(16);
    std::int32_t value = number(in);
    in.setRadix(10);
    return value;
}

char character(TextReader& in)
{
    char value = ' ';
    in.readLineChar(value);
    return value;
}

std::string line(TextReader& in)
{
    std::string value;
    in.readLine(value);
    return value;
}

void trimLeadingSpace(std::string& text)
{
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    text.erase(0, start);
}

}  // namespace

void SpecificationData::readLines(TextReader& in, std::int32_t& count,
                                  std::vector<std::string>& lines)
{
    count = number(in);
    lines.resize(checkedCount(in, count, 1));
    for (auto& text : lines)
        text = line(in);
    totalLines_ += count;
}

void SpecificationData::readCountedText(TextReader& in, std::int32_t& length, std::string& text)
{
    length = number(in);
    if (length < 0)
        parsingError();
    if (length != 0)
        in.readText(text, static_cast<size_t>(length));
}

void SpecificationData::readRecord(TextReader& in, SpecificationRecord& record)
{
    record.field1 = number(in);
    record.field2 = number(in);
    record.character = character(in);
    record.field3 = number(in);
    record.field4 = number(in);
    record.field5 = number(in);
    readLines(in, record.lineCount, record.lines);
    if (version_ >= 2) {
        readCountedText(in, record.textLength, record.text);
        trimLeadingSpace(record.text);
    }
}

void SpecificationData::readEntry(TextReader& in, SpecificationEntry& entry)
{
    entry.field1 = number(in);
    entry.character = character(in);
    entry.field2 = number(in);
    entry.storedValue = line(in);
    entry.field3 = number(in);
    entry.secondText = line(in);
    if (version_ <= 2)
        entry.field4 = number(in);
    entry.field5 = number(in);
    entry.unitId = number(in);
    for (auto& value : entry.extra)
        value = number(in);
    entry.row = number(in);
    entry.column = number(in);
    readCountedText(in, entry.textLength, entry.text);
    readLines(in, entry.lineCount, entry.lines);

    entry.value = entry.storedValue;
    entry.currentUnitId = entry.unitId;
    if (entry.unitId > 0) {
        entry.value = appendUnitText(entry.storedValue, entry.unitId, db_);
        entry.convertible = isConvertible(db_, entry.storedValue, entry.unitId);
    }
}

void SpecificationData::appendRecordCell(SpecificationRecord& record, std::int32_t row,
                                         std::int32_t column)
{
    SpecificationEntry cell;
    cell.row = row;
    cell.column = column;
    cell.lineCount = record.lineCount;
    cell.lines = std::move(record.lines);
    cell.text = record.text;
    cell.textLength = static_cast<std::int32_t>(cell.text.size());
    cells_.push_back(std::move(cell));
}

void SpecificationData::parse(TextReader& in)
{
    in.setOverrunHandler(&overrun);
    in.setRadix(10);
    totalLines_ = 0;
    firstNumber_ = number(in);
    const size_t versionLength = std::strlen(kVersionLine);
    if (in.remaining() >= versionLength &&
        std::memcmp(in.data() + in.position(), kVersionLine, versionLength) == 0) {
        std::string versionText = line(in);
        char last = versionText.empty() ? '0' : versionText.back();
        version_ = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 0;
    }

    headers_[0] = number(in);
    headers_[1] = character(in);
    headers_[2] = number(in);
    headers_[3] = hexNumber(in);
    headers_[4] = number(in);
    headers_[5] = number(in);
    headers_[6] = hexNumber(in);
    if (version_ >= 1)
        headers_[7] = number(in);

    rows_.resize(checkedCount(in, number(in), kSmallestRecord));
    for (auto& record : rows_) {
        readRecord(in, record);
        rowsWithContent_ += record.hasContent();
    }
    columns_.resize(checkedCount(in, number(in), kSmallestRecord));
    std::int32_t columnsWithContent = 0;
    for (auto& record : columns_) {
        readRecord(in, record);
        columnsWithContent += record.hasContent();
    }
    rowCount_ = static_cast<std::int32_t>(rows_.size()) + (columnsWithContent > 0 ? 1 : 0);
    twiceRowCount_ = 2 * rowCount_;

    tableText_ = line(in);
    headers_[8] = number(in);
    headers_[9] = number(in);
    headers_[10] = number(in);
    size_t cellsRead = checkedCount(in, number(in), kSmallestEntry);
    cells_.resize(cellsRead);
    cells_.reserve(cellsRead + static_cast<size_t>(rowsWithContent_ + columnsWithContent));
    for (auto& entry : cells_)
        readEntry(in, entry);
    if (columnsWithContent > 0) {
        for (auto& entry : cells_)
            ++entry.row;
        for (size_t j = 0; j < columns_.size(); ++j)
            if (columns_[j].hasContent())
                appendRecordCell(columns_[j], 1, static_cast<std::int32_t>(j) + 1);
    }
    if (rowsWithContent_ > 0) {
        std::int32_t firstRow = rowCount_ + 1 + (columnsWithContent > 0 ? 1 : 0);
        for (size_t j = 0; j < rows_.size(); ++j)
            if (rows_[j].hasContent())
                appendRecordCell(rows_[j], firstRow + static_cast<std::int32_t>(j), 1);
    }

    std::int32_t noteLineCount = 0;
    readLines(in, noteLineCount, noteLines_);
    if (version_ >= 2)
        readCountedText(in, notesTextLength_, notesText_);
}

const SpecificationEntry* SpecificationData::findEntry(std::int32_t row, std::int32_t column) const
{
    for (const auto& entry : cells_)
        if (entry.row == row && entry.column == column)
            return &entry;
    return nullptr;
}

SpecificationEntry* SpecificationData::findEntry(std::int32_t row, std::int32_t column)
{
    return const_cast<SpecificationEntry*>(std::as_const(*this).findEntry(row, column));
}

std::string appendUnitText(const std::string& value, std::int32_t unitId, KezDb* db)
{
    const UnitRow* unit = db ? db->specTables().findUnit(unitId) : nullptr;
    if (!unit)
        return value;
    const std::string& unitText = unit->display;
    size_t at = value.find("at");
    size_t mark = unitText.find('@');
    if (mark != std::string::npos && at != std::string::npos)
        return value.substr(0, at) + unitText.substr(0, mark) + "at" + value.substr(at + 2) +
               unitText.substr(mark + 1);
    return value + " " + unitText;
}

bool isConvertible(KezDb* db, const std::string& value, std::int32_t unitId)
{
    if (!db || db->compareVersion("2.0") <= 0)
        return false;
    SpecTables& tables = db->specTables();
    if (tables.conversions().offset == 0)
        return false;
    if (!tables.conversions().loaded)
        tables.readConversions();
    bool hasConversion = false;
    for (const auto& row : tables.conversions().rows)
        hasConversion = hasConversion || row.values[1] == unitId;
    if (!hasConversion)
        return false;

    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = value.find("at"); at != std::string::npos && pieces.size() + 1 <
                                                                    kMostValuePieces;
         at = value.find("at", start)) {
        pieces.push_back(value.substr(start, at - start));
        start = at + 2;
    }
    pieces.push_back(value.substr(start));
    trimLeadingSpace(pieces.back());
    if (pieces.back().empty())
        return true;
    for (const auto& piece : pieces) {
        std::string afterFirst = piece.empty() ? std::string() : piece.substr(1);
        if (afterFirst.find("+/-") == std::string::npos && piece.find('/') != std::string::npos)
            return false;
    }
    return true;
}

int countTextLines(const std::string& text)
{
    if (text.empty())
        return 0;
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines + (text.back() != '\n');
}

std::string joinTextLines(std::string text)
{
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

}  // namespace kez
