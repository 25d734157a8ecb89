#pragma once
// Reading and writing the value records of estimate storage: a begin marker (type 1) carrying
// the record id, values by id, nested records, an end marker (type 10) with the same id. A file
// is outside input: every value a reader takes must have its type and exact size, and records
// nest no deeper than kMaxRecordDepth; a record that breaks a rule raises DataStreamException.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "data/DataStream.h"

namespace kez {

inline constexpr std::int32_t kBeginMarker = 1;
inline constexpr std::int32_t kEndMarker = 10;
// Far deeper than any estimate's line tree (root, data-base groups, lines, custom-item lines).
inline constexpr int kMaxRecordDepth = 64;

// The values of one record, read after its begin marker.
class RecordReader {
public:
    // Where the values end: a record's at its end marker, a whole file's where the stream ends.
    // A record whose stream ends first ends there too, keeping the values read, and the stream
    // is marked as cut short (recordCutShort).
    enum class Ends { AtEndMarker, AtStreamEnd };

    RecordReader(std::istream& in, int depth, Ends ends = Ends::AtEndMarker);

    // The next value of the record; false at the end marker or where the stream ends.
    bool next();
    const DataStreamValue& value() const { return value_; }
    std::int32_t id() const;  // the low 16 bits of the value's id
    bool isBeginOf(std::int32_t recordId) const;

    std::int32_t intValue() const;
    std::int16_t shortValue() const;
    std::uint8_t byteValue() const;
    std::string textValue() const;

    std::istream& stream() const { return in_; }
    // The depth a record nested here is read at; DataStreamException beyond kMaxRecordDepth.
    int nestedDepth() const;

private:
    void requireSize(DataStreamValue::Type type, size_t size) const;

    std::istream& in_;
    int depth_;
    Ends ends_;
    DataStreamValue value_;
};

// Whether a record read from the stream ended with the stream rather than its end marker.
bool recordCutShort(std::ios_base& stream);

class RecordWriter {
public:
    explicit RecordWriter(std::ostream& out) : out_(out) {}

    void begin(std::int16_t recordId) { marker(kBeginMarker, recordId); }
    void end(std::int16_t recordId) { marker(kEndMarker, recordId); }
    void putInt(std::int16_t id, std::int32_t value);
    void putShort(std::int16_t id, std::int16_t value);
    void putByte(std::int16_t id, std::uint8_t value);
    void putText(std::int16_t id, const std::string& value);

private:
    void marker(std::int32_t type, std::int16_t recordId);

    std::ostream& out_;
    DataStreamValue value_;
};

}  // namespace kez
