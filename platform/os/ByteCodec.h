#pragma once
// Numbers in byte layouts: little-endian (the layouts of files and resources) and big-endian
// (the image coder's headers and the tables' packed values) loads and stores on raw bytes; a
// bounds-checked cursor over bytes in memory; a writer that appends little-endian values.
//
// The loads and stores check nothing: the caller has checked that the bytes are there. The
// cursor checks every read against the bytes that remain; a read past the end calls its overrun
// handler, which throws the error of the layer that reads (FormatError without a handler).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

inline std::uint16_t getLE16(const void* at)
{
    const auto* p = static_cast<const std::uint8_t*>(at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t getLE32(const void* at)
{
    const auto* p = static_cast<const std::uint8_t*>(at);
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

inline std::int16_t getLEInt16(const void* at) { return static_cast<std::int16_t>(getLE16(at)); }
inline std::int32_t getLEInt32(const void* at) { return static_cast<std::int32_t>(getLE32(at)); }

inline void putLE16(void* at, std::uint16_t v)
{
    auto* p = static_cast<std::uint8_t*>(at);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putLE32(void* at, std::uint32_t v)
{
    auto* p = static_cast<std::uint8_t*>(at);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t getBE16(const void* at)
{
    const auto* p = static_cast<const std::uint8_t*>(at);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t getBE32(const void* at)
{
    const auto* p = static_cast<const std::uint8_t*>(at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

inline void putBE16(void* at, std::uint16_t v)
{
    auto* p = static_cast<std::uint8_t*>(at);
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

inline void putBE32(void* at, std::uint32_t v)
{
    auto* p = static_cast<std::uint8_t*>(at);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Appends to a std::string or a std::vector<std::uint8_t>.
template <class Bytes>
void appendLE16(Bytes& out, std::uint16_t v)
{
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(v & 0xFF));
    out.push_back(static_cast<Byte>(v >> 8));
}

template <class Bytes>
void appendLE32(Bytes& out, std::uint32_t v)
{
    appendLE16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    appendLE16(out, static_cast<std::uint16_t>(v >> 16));
}

// A malformed byte layout: a read past the end, an offset outside the bytes, a field that
// cannot be.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cursor over bytes that stay owned by the caller.
class ByteCursor {
public:
    // Must throw. Gets the position of the read, the bytes wanted and the length of the bytes.
    using OverrunHandler = void (*)(size_t position, size_t wanted, size_t length);

    ByteCursor() = default;
    ByteCursor(const void* bytes, size_t length, OverrunHandler onOverrun = nullptr)
        : bytes_(static_cast<const std::uint8_t*>(bytes)), length_(length), onOverrun_(onOverrun)
    {
    }
    explicit ByteCursor(std::string_view bytes, OverrunHandler onOverrun = nullptr)
        : ByteCursor(bytes.data(), bytes.size(), onOverrun)
    {
    }
    explicit ByteCursor(std::span<const std::uint8_t> bytes, OverrunHandler onOverrun = nullptr)
        : ByteCursor(bytes.data(), bytes.size(), onOverrun)
    {
    }

    void setOverrunHandler(OverrunHandler onOverrun) { onOverrun_ = onOverrun; }

    size_t position() const { return pos_; }
    size_t length() const { return length_; }
    size_t remaining() const { return length_ - pos_; }
    bool atEnd() const { return pos_ >= length_; }
    bool has(size_t n) const { return n <= remaining(); }
    // The bytes from the start; null for an empty cursor.
    const std::uint8_t* data() const { return bytes_; }

    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16() { return getLE16(take(2)); }
    std::uint32_t u32() { return getLE32(take(4)); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // The next n bytes; the cursor moves past them.
    const std::uint8_t* take(size_t n)
    {
        need(n);
        const std::uint8_t* at = bytes_ + pos_;
        pos_ += n;
        return at;
    }
    std::string_view bytes(size_t n)
    {
        return {reinterpret_cast<const char*>(take(n)), n};
    }
    void read(void* out, size_t n)
    {
        const std::uint8_t* at = take(n);
        if (n)
            std::memcpy(out, at, n);
    }
    // A zero-terminated UTF-16 string.
    std::u16string utf16z()
    {
        std::u16string s;
        for (char16_t c = static_cast<char16_t>(u16()); c != 0; c = static_cast<char16_t>(u16()))
            s += c;
        return s;
    }
    void skip(size_t n) { take(n); }
    // To the next multiple of n from the start (padding may be missing at the end).
    void align(size_t n)
    {
        size_t next = (pos_ + n - 1) / n * n;
        pos_ = next <= length_ ? next : length_;
    }
    // To an offset from the start; the end itself is allowed.
    void seek(size_t offset)
    {
        if (offset > length_)
            overrun(offset > pos_ ? offset - pos_ : 0);
        pos_ = offset;
    }

    // Checks that n bytes remain.
    void need(size_t n) const
    {
        if (n > remaining())
            overrun(n);
    }
    [[noreturn]] void overrun(size_t wanted) const
    {
        if (onOverrun_)
            onOverrun_(pos_, wanted, length_);
        throw FormatError("unexpected end of data");
    }

private:
    const std::uint8_t* bytes_ = nullptr;
    size_t length_ = 0;
    size_t pos_ = 0;
    OverrunHandler onOverrun_ = nullptr;
};

// Builds a byte layout in a string.
class ByteWriter {
public:
    void u8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void u16(std::uint16_t v) { appendLE16(out_, v); }
    void u32(std::uint32_t v) { appendLE32(out_, v); }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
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
    // Overwrites a value written earlier (lengths known only afterwards).
    void patch16(size_t at, std::uint16_t v) { putLE16(out_.data() + at, v); }
    const std::string& data() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace platform
