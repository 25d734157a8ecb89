/*
 * Passes typed values one at a time between a standard stream and the code that knows a record's
 * layout. A reader holds just the value last read, so a caller loops on next() and takes the id
 * and the typed value before calling it again. For a nested record the caller makes another reader
 * on the same stream() at nestedDepth(). A writer likewise refills one value and streams it at
 * once.
 */
#include "estimates/RecordStream.h"

#include "data/KezException.h"

namespace kez {

RecordReader::RecordReader(std::istream& in, int depth, Ends ends)
    : in_(in), depth_(depth), ends_(ends)
{
}

namespace {

// The stream's word that records a record cut short.
int cutShortWord()
{
    // Being static, the index is reserved once and is the same for every stream; a stream's word
    // starts at 0, which means not cut short.
    static const int index = std::ios_base::xalloc();
    return index;
}

}  // namespace

bool recordCutShort(std::ios_base& stream) { return stream.iword(cutShortWord()) != 0; }

bool RecordReader::next()
{
    in_ >> value_;
    // Running out of values is the normal end for AtStreamEnd, so only an AtEndMarker reader sets
    // the mark.
    if (value_.type() == DataStreamValue::None && ends_ == Ends::AtEndMarker)
        in_.iword(cutShortWord()) = 1;
    return value_.type() != DataStreamValue::None && value_.type() != kEndMarker;
}

// The result is 0 to 65535: an id of 0x10005 reads as 5.
std::int32_t RecordReader::id() const { return value_.id() & 0xFFFF; }

bool RecordReader::isBeginOf(std::int32_t recordId) const
{
    return value_.type() == kBeginMarker && id() == recordId;
}

int RecordReader::nestedDepth() const
{
    // A reader at depth 63 may still open one at 64; the reader at 64 throws, which bounds
    // recursion on nested input.
    if (depth_ >= kMaxRecordDepth)
        throw DataStreamException(MessageCode::WrongType, kEndMarker, kBeginMarker);
    return depth_ + 1;
}

void RecordReader::requireSize(DataStreamValue::Type type, size_t size) const
{
    // Checked before the typed getters run, so a four-byte read never meets a shorter value.
    if (value_.type() != type || value_.data().size() != size)
        throw DataStreamException(MessageCode::WrongType, static_cast<int>(type), value_.type());
}

std::int32_t RecordReader::intValue() const
{
    requireSize(DataStreamValue::Int, 4);
    return value_.getInt();
}

std::int16_t RecordReader::shortValue() const
{
    requireSize(DataStreamValue::Short, 2);
    return value_.getShort();
}

std::uint8_t RecordReader::byteValue() const
{
    requireSize(DataStreamValue::Byte, 1);
    return value_.getByte();
}

std::string RecordReader::textValue() const { return value_.getString(); }

void RecordWriter::marker(std::int32_t type, std::int16_t recordId)
{
    value_.init(type, recordId);
    out_ << value_;
}

void RecordWriter::putInt(std::int16_t id, std::int32_t value)
{
    value_.setInt(id, value);
    out_ << value_;
}

void RecordWriter::putShort(std::int16_t id, std::int16_t value)
{
    value_.setShort(id, value);
    out_ << value_;
}

void RecordWriter::putByte(std::int16_t id, std::uint8_t value)
{
    value_.setByte(id, value);
    out_ << value_;
}

void RecordWriter::putText(std::int16_t id, const std::string& value)
{
    value_.setString(id, value);
    out_ << value_;
}

}  // namespace kez
