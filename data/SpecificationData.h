#pragma once
// The table of a specification node, parsed from its line-oriented text. Numbers are lines of
// digits in the reader's radix (10, or 16 where marked), characters the last character of their
// line, texts whole lines; a counted text is exactly n characters. V is the format version named
// by an optional "VERSION<n>" line (0 without one).
//
//   first number; ["VERSION..." line]; h1; h2 (character); h3; h4 (hex); h5; h6; h7 (hex);
//   h8 (V >= 1); R and R row records; K and K column records; the table text; h9, h10, h11 and
//   the cell count N; N cells; M and M note lines; (V >= 2) the notes text's length T and, when
//   T is not 0, the counted notes text.
//   Row or column record: two numbers, a character, three numbers, a line count and its lines,
//   (V >= 2) a length and a counted text (its leading white space removed).
//   Cell: number, character, number, value, number, second text, (V <= 2) number, number, unit
//   id, four numbers, row, column, text length T, (T > 0) the counted cell text, a line count
//   and its lines.
//
// Records with content (lines or a text) become cells of their own: column headings in row 1
// (the cells read move one row down to make room) and row headings in column 1. A count that the
// remaining text cannot hold, or a counted text past its end, raises KezDbException 2007.

#include <cstdint>
#include <string>
#include <vector>

#include "data/ByteReader.h"

namespace kez {

class KezDb;

// A row or column record.
struct SpecificationRecord {
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    char character = ' ';
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
    std::int32_t lineCount = 0;
    std::vector<std::string> lines;
    std::int32_t textLength = 0;
    std::string text;

    bool hasContent() const { return lineCount > 0 || !text.empty(); }
};

// A cell.
struct SpecificationEntry {
    std::int32_t field1 = 0;
    char character = ' ';
    std::int32_t field2 = 0;
    std::string value;        // the value text with its unit appended
    std::string storedValue;  // the value text as read
    bool convertible = false;
    std::int32_t field3 = 0;
    std::string secondText;
    std::int32_t field4 = 0;  // read up to version 2 only
    std::int32_t field5 = 0;
    std::int32_t unitId = 0;  // 0: no unit
    std::int32_t currentUnitId = 0;  // changed by unit conversion
    std::int32_t extra[4] = {};
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::int32_t textLength = 0;
    std::string text;
    std::int32_t lineCount = 0;
    std::vector<std::string> lines;
};

class SpecificationData {
public:
    // The data base answers unit questions; null: values keep no unit.
    explicit SpecificationData(KezDb* db) : db_(db) {}

    void parse(TextReader& reader);

    // The first cell in array order at the row and column; null when none.
    const SpecificationEntry* findEntry(std::int32_t row, std::int32_t column) const;
    SpecificationEntry* findEntry(std::int32_t row, std::int32_t column);
    std::string notesText() const { return notesText_; }

    KezDb* db() const { return db_; }
    std::int32_t firstNumber() const { return firstNumber_; }
    int version() const { return version_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // h1 to h11 (h2 is a character, kept as its code).
    std::int32_t header(int n) const { return headers_[n - 1]; }
    std::int32_t rowCount() const { return rowCount_; }
    std::int32_t columnRecordCount() const { return static_cast<std::int32_t>(columns_.size()); }
    std::int32_t rowsWithContent() const { return rowsWithContent_; }
    std::int32_t twiceRowCount() const { return twiceRowCount_; }
    const std::vector<SpecificationRecord>& rowRecords() const { return rows_; }
    const std::vector<SpecificationRecord>& columnRecords() const { return columns_; }
    const std::string& tableText() const { return tableText_; }
    std::int32_t cellCount() const { return static_cast<std::int32_t>(cells_.size()); }
    std::vector<SpecificationEntry>& cells() { return cells_; }
    const std::vector<SpecificationEntry>& cells() const { return cells_; }
    const std::vector<std::string>& noteLines() const { return noteLines_; }
    // The line counts of every record and cell read, plus the note lines.
    std::int32_t totalLines() const { return totalLines_; }

    // Filled by the layout: the unit conversions applied and the column texts.
    std::vector<std::int32_t> unitConversions;
    std::vector<std::string> columnTexts;

private:
    void readRecord(TextReader& in, SpecificationRecord& record);
    void readEntry(TextReader& in, SpecificationEntry& entry);
    // Reads a line count and its lines.
    void readLines(TextReader& in, std::int32_t& count, std::vector<std::string>& lines);
    // Reads a length and, when it is not 0, a counted text of that length.
    void readCountedText(TextReader& in, std::int32_t& length, std::string& text);
    // A cell made of a record with content.
    void appendRecordCell(SpecificationRecord& record, std::int32_t row, std::int32_t column);

    KezDb* db_;
    std::int32_t firstNumber_ = 0;
    int version_ = 0;
    std::string name_;
    std::int32_t headers_[11] = {};
    std::int32_t rowCount_ = 0;
    std::int32_t rowsWithContent_ = 0;
    std::int32_t twiceRowCount_ = 0;
    std::vector<SpecificationRecord> rows_;
    std::vector<SpecificationRecord> columns_;
    std::string tableText_;
    std::vector<SpecificationEntry> cells_;
    std::vector<std::string> noteLines_;
    std::int32_t totalLines_ = 0;
    std::int32_t notesTextLength_ = 0;
    std::string notesText_;
};

// The value with the unit's display text: "<value> <unit>", or, for a unit text holding '@' and
// a value holding "at", the two parts of each put together ("20 N.m@ at 1500 rpm" style). The
// value unchanged without a data base or for an unknown unit.
std::string appendUnitText(const std::string& value, std::int32_t unitId, KezDb* db);
// Whether a value of the unit can be converted: data bases above "2.0" with a conversion from
// the unit, and values without a plain fraction.
bool isConvertible(KezDb* db, const std::string& value, std::int32_t unitId);
// The lines of a line-feed separated text (a final line feed ends the last line).
int countTextLines(const std::string& text);
// The text with each line feed replaced by a blank.
std::string joinTextLines(std::string text);

}  // namespace kez
