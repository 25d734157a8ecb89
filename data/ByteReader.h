#pragma once
// Cursors over one block of bytes already in memory that they own: little-endian numbers,
// zero-terminated texts and text lines, read through platform's ByteCursor. Every read is checked
// against the bytes that remain; a read past the end calls the reader's overrun handler, which
// throws the exception of the layer that reads (KezDbException 2005 unless the reader's user
// chooses another).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/ByteCodec.h"

namespace kez {

class ByteReader {
public:
    // Must throw. Gets the position of the read, the bytes wanted and the block length.
    using OverrunHandler = platform::ByteCursor::OverrunHandler;

    ByteReader() { rebind(0); }
    explicit ByteReader(std::vector<std::uint8_t> bytes) { init(std::move(bytes)); }
    ByteReader(const ByteReader& other) { copy(other); }
    ByteReader(ByteReader&& other) noexcept { *this = std::move(other); }
    ByteReader& operator=(const ByteReader& other);
    ByteReader& operator=(ByteReader&& other) noexcept;
    virtual ~ByteReader() = default;

    // Adopts the bytes; the cursor goes to the start.
    void init(std::vector<std::uint8_t> bytes);
    void init(const void* bytes, size_t length);
    // A deep copy with the cursor at the same distance from the start.
    void copy(const ByteReader& other);
    // Adopts a text (kept with its terminating zero).
    void attach(const std::string& text);

    ByteReader& readByte(std::uint8_t& value);
    ByteReader& readShort(std::int16_t& value);
    ByteReader& readInt(std::int32_t& value);
    ByteReader& readUInt(std::uint32_t& value);
    ByteReader& readBytes(void* buffer, size_t n);
    // The zero-terminated text at the cursor; the cursor moves past the terminator. A text
    // without a terminator inside the block is an overrun.
    ByteReader& readString(std::string& value);
    ByteReader& skip(size_t n);

    size_t position() const { return cursor_.position(); }
    void seek(size_t offset) { cursor_.seek(offset); }
    size_t length() const { return bytes_.size(); }
    size_t remaining() const { return cursor_.remaining(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    void setOverrunHandler(OverrunHandler handler);

protected:
    [[noreturn]] void overrun(size_t wanted) const { cursor_.overrun(wanted); }
    // The index of the first such byte from `from` up to `to`; `to` when there is none.
    size_t find(std::uint8_t byte, size_t from, size_t to) const;

    std::vector<std::uint8_t> bytes_;
    platform::ByteCursor cursor_;

private:
    // A cursor over the bytes, at the position.
    void rebind(size_t position);

    OverrunHandler overrun_ = nullptr;
};

// Lines of a zero-terminated text; numbers in the reader's radix (10 or 16).
class TextReader : public ByteReader {
public:
    TextReader() = default;
    explicit TextReader(const std::string& text, int radix = 10) : radix_(radix) { attach(text); }

    void setRadix(int radix) { radix_ = radix; }
    int radix() const { return radix_; }

    // The character before the next line feed; the cursor moves past the line feed. Without a
    // line feed nothing changes and false is answered.
    bool readLineChar(char& value);
    // The line up to the next line feed as an unsigned number in the radix (at most 23
    // characters are converted). Without a line feed nothing changes and false is answered.
    bool readNumber(std::int32_t& value);
    // n characters (n = 0: up to and including the next line feed); a final line feed is dropped.
    // n larger than what remains is an overrun.
    bool readText(std::string& value, size_t n);
    bool readLine(std::string& value) { return readText(value, 0); }

private:
    // Index of the next line feed inside the text, or npos.
    size_t nextLineFeed() const;
    size_t textEnd() const;

    int radix_ = 10;
};

// printf-style formatting of a short number text: the result is cut to 19 characters.
std::string format20(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kez
