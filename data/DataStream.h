#pragma once
// Tagged values: the record format of estimates, the estimates index and annotations. A value is
// written as three little-endian 32-bit words (type, id, length) and its data; a value of length
// 0 carries four more bytes ("0000" when written). A reader stops at a value of type 0, which a
// type above 250 or the end of the stream also reads as.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace kez {

class DataStreamValue {
public:
    enum Type : std::int32_t {
        None = 0,
        Byte = 2,
        Short = 4,
        Int = 6,
        String = 8,
    };

    DataStreamValue() = default;

    void clear();
    void init(std::int32_t type, std::int16_t id);
    void setByte(std::int16_t id, std::uint8_t value);
    void setShort(std::int16_t id, std::int16_t value);
    void setInt(std::int16_t id, std::int32_t value);
    void setString(std::int16_t id, const std::string& value);

    // The value when the type is exactly Byte, Short, Int or String; otherwise
    // DataStreamException 2011 with the expected and the actual type.
    std::uint8_t getByte() const;
    std::int16_t getShort() const;
    std::int32_t getInt() const;
    std::string getString() const;

    std::int32_t type() const { return type_; }
    std::int32_t id() const { return id_; }
    std::int32_t length() const { return static_cast<std::int32_t>(data_.size()); }
    const std::vector<std::uint8_t>& data() const { return data_; }

    // Writes the value (type, id, length, data or "0000").
    friend std::ostream& operator<<(std::ostream& out, const DataStreamValue& value);
    // Reads one value. A stream that ends where a type is expected reads as type 0; a stream that
    // ends inside a value, or a length larger than the bytes that follow, raises
    // DataStreamException 2011.
    friend std::istream& operator>>(std::istream& in, DataStreamValue& value);

    // The same over an in-memory buffer; `pos` advances past the value.
    void readFrom(const std::uint8_t* bytes, size_t size, size_t& pos);
    void appendTo(std::string& out) const;

private:
    std::int32_t type_ = None;
    std::int32_t id_ = 0;
    std::vector<std::uint8_t> data_;
};

}  // namespace kez
