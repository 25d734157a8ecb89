#pragma once
// Little-endian reading and writing of resource layouts. The reader checks every read against
// the bytes that remain and throws FormatError, which the readers of each layout turn into an
// empty answer at their boundary.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)[0]); }
    std::uint16_t u16()
    {
        auto b = take(2);
        return static_cast<std::uint16_t>(byte(b, 0) | (byte(b, 1) << 8));
    }
    std::uint32_t u32()
    {
        auto b = take(4);
        return byte(b, 0) | (byte(b, 1) << 8) | (byte(b, 2) << 16) | (std::uint32_t{byte(b, 3)} << 24);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::string_view bytes(size_t n) { return take(n); }
    // A zero-terminated UTF-16 string.
    std::u16string utf16z()
    {
        std::u16string s;
        for (char16_t c = static_cast<char16_t>(u16()); c != 0; c = static_cast<char16_t>(u16()))
            s += c;
        return s;
    }
    void skip(size_t n) { take(n); }
    // Skips to the next multiple of `n` from the start (padding may be missing at the end).
    void align(size_t n)
    {
        size_t next = (pos_ + n - 1) / n * n;
        pos_ = next <= bytes_.size() ? next : bytes_.size();
    }
    void seek(size_t pos)
    {
        if (pos > bytes_.size())
            throw FormatError("offset beyond the end");
        pos_ = pos;
    }

private:
    static std::uint32_t byte(std::string_view b, size_t i)
    {
        return static_cast<std::uint8_t>(b[i]);
    }
    std::string_view take(size_t n)
    {
        if (n > remaining())
            throw FormatError("unexpected end of data");
        auto out = bytes_.substr(pos_, n);
        pos_ += n;
        return out;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void u16(std::uint16_t v)
    {
        out_ += static_cast<char>(v & 0xFF);
        out_ += static_cast<char>(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void bytes(std::string_view b) { out_ += b; }
    void utf16z(std::u16string_view s)
    {
        for (char16_t c : s)
            u16(c);
        u16(0);
    }
    void align(size_t n)
    {
        while (out_.size() % n)
            out_ += '\0';
    }
    size_t size() const { return out_.size(); }
    // Overwrites a 16-bit value written earlier (lengths known only afterwards).
    void patch16(size_t at, std::uint16_t v)
    {
        out_[at] = static_cast<char>(v & 0xFF);
        out_[at + 1] = static_cast<char>(v >> 8);
    }
    const std::string& data() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace platform
