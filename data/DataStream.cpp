#include "data/DataStream.h"

#include <algorithm>
#include <cstring>

#include "data/KezException.h"
#include "platform/os/ByteCodec.h"

namespace kez {

namespace {

constexpr std::int32_t kLastType = 250;
constexpr size_t kChunk = 64 * 1024;

// Data length of a short-form value (length word 0) by its type.
size_t shortFormLength(std::int32_t type)
{
    switch (type) {
    case 2:
    case 3: return 1;
    case 4:
    case 5: return 2;
    case 6:
    case 7: return 4;
    default: return 0;
    }
}

// Byte source shared by the stream and the buffer reader.
template <class ReadFn>
void readValue(std::int32_t& type, std::int32_t& id, std::vector<std::uint8_t>& data, ReadFn&& read)
{
    data.clear();
    std::uint8_t word[4];
    if (!read(word, 4)) {
        type = 0;
        return;
    }
    type = platform::getLEInt32(word);
    if (type > kLastType) {
        type = 0;
        return;
    }
    std::uint8_t header[8];
    if (!read(header, 8))
        throw DataStreamException(MessageCode::WrongType, type, 0);
    id = platform::getLEInt32(header);
    std::int32_t length = platform::getLEInt32(header + 4);
    if (length < 0)
        throw DataStreamException(MessageCode::WrongType, type, 0);
    if (length > 0) {
        // Read in pieces, so a corrupt length costs no more memory than the data that is there.
        size_t left = static_cast<size_t>(length);
        while (left > 0) {
            size_t n = std::min(left, kChunk);
            size_t at = data.size();
            data.resize(at + n);
            if (!read(data.data() + at, n)) {
                data.clear();
                throw DataStreamException(MessageCode::WrongType, type, 0);
            }
            left -= n;
        }
        return;
    }
    if (!read(word, 4))
        throw DataStreamException(MessageCode::WrongType, type, 0);
    data.assign(word, word + shortFormLength(type));
}

}  // namespace

void DataStreamValue::clear()
{
    type_ = None;
    id_ = 0;
    data_.clear();
}

void DataStreamValue::init(std::int32_t type, std::int16_t id)
{
    type_ = type;
    id_ = id;
    data_.clear();
}

void DataStreamValue::setByte(std::int16_t id, std::uint8_t value)
{
    init(Byte, id);
    data_ = {value};
}

void DataStreamValue::setShort(std::int16_t id, std::int16_t value)
{
    init(Short, id);
    data_.resize(2);
    platform::putLE16(data_.data(), static_cast<std::uint16_t>(value));
}

void DataStreamValue::setInt(std::int16_t id, std::int32_t value)
{
    init(Int, id);
    data_.resize(4);
    platform::putLE32(data_.data(), static_cast<std::uint32_t>(value));
}

void DataStreamValue::setString(std::int16_t id, const std::string& value)
{
    init(String, id);
    data_.assign(value.begin(), value.end());
    data_.push_back(0);
}

std::uint8_t DataStreamValue::getByte() const
{
    if (type_ != Byte || data_.size() < 1)
        throw DataStreamException(MessageCode::WrongType, static_cast<int>(Byte), type_);
    return data_[0];
}

std::int16_t DataStreamValue::getShort() const
{
    if (type_ != Short || data_.size() < 2)
        throw DataStreamException(MessageCode::WrongType, static_cast<int>(Short), type_);
    return platform::getLEInt16(data_.data());
}

std::int32_t DataStreamValue::getInt() const
{
    if (type_ != Int || data_.size() < 4)
        throw DataStreamException(MessageCode::WrongType, static_cast<int>(Int), type_);
    return platform::getLEInt32(data_.data());
}

std::string DataStreamValue::getString() const
{
    if (type_ != String)
        throw DataStreamException(MessageCode::WrongType, static_cast<int>(String), type_);
    // The text ends at its terminator, or at the end of a value written without one.
    auto end = std::find(data_.begin(), data_.end(), std::uint8_t{0});
    return std::string(data_.begin(), end);
}

void DataStreamValue::appendTo(std::string& out) const
{
    platform::appendLE32(out, static_cast<std::uint32_t>(type_));
    platform::appendLE32(out, static_cast<std::uint32_t>(id_));
    platform::appendLE32(out, static_cast<std::uint32_t>(data_.size()));
    if (data_.empty())
        out += "0000";
    else
        out.append(reinterpret_cast<const char*>(data_.data()), data_.size());
}

std::ostream& operator<<(std::ostream& out, const DataStreamValue& value)
{
    std::string bytes;
    value.appendTo(bytes);
    return out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::istream& operator>>(std::istream& in, DataStreamValue& value)
{
    readValue(value.type_, value.id_, value.data_, [&](std::uint8_t* to, size_t n) {
        in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
        return static_cast<size_t>(in.gcount()) == n;
    });
    if (value.type_ == 0)
        in.clear(in.rdstate() & ~std::ios::failbit);
    return in;
}

void DataStreamValue::readFrom(const std::uint8_t* bytes, size_t size, size_t& pos)
{
    readValue(type_, id_, data_, [&](std::uint8_t* to, size_t n) {
        if (pos > size || n > size - pos)
            return false;
        std::memcpy(to, bytes + pos, n);
        pos += n;
        return true;
    });
}

}  // namespace kez
