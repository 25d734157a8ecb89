#include "data/ByteReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "data/KezException.h"

namespace kez {

namespace {
[[noreturn]] void throwBadData(size_t, size_t, size_t) { throw KezDbException(MessageCode::BadData); }
}  // namespace

void ByteReader::rebind(size_t position)
{
    cursor_ = platform::ByteCursor(bytes_.data(), bytes_.size(), overrun_ ? overrun_ : throwBadData);
    cursor_.seek(position);
}

void ByteReader::setOverrunHandler(OverrunHandler handler)
{
    overrun_ = handler;
    rebind(cursor_.position());
}

ByteReader& ByteReader::operator=(const ByteReader& other)
{
    if (this != &other)
        copy(other);
    return *this;
}

ByteReader& ByteReader::operator=(ByteReader&& other) noexcept
{
    size_t position = other.cursor_.position();
    bytes_ = std::move(other.bytes_);
    overrun_ = other.overrun_;
    rebind(position);
    other.rebind(0);
    return *this;
}

void ByteReader::init(std::vector<std::uint8_t> bytes)
{
    bytes_ = std::move(bytes);
    rebind(0);
}

void ByteReader::init(const void* bytes, size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    bytes_.assign(p, p + length);
    rebind(0);
}

void ByteReader::copy(const ByteReader& other)
{
    bytes_ = other.bytes_;
    overrun_ = other.overrun_;
    rebind(other.cursor_.position());
}

void ByteReader::attach(const std::string& text)
{
    bytes_.assign(text.begin(), text.end());
    bytes_.push_back(0);
    rebind(0);
}

ByteReader& ByteReader::readByte(std::uint8_t& value)
{
    value = cursor_.u8();
    return *this;
}

ByteReader& ByteReader::readShort(std::int16_t& value)
{
    value = cursor_.i16();
    return *this;
}

ByteReader& ByteReader::readUInt(std::uint32_t& value)
{
    value = cursor_.u32();
    return *this;
}

ByteReader& ByteReader::readInt(std::int32_t& value)
{
    value = cursor_.i32();
    return *this;
}

ByteReader& ByteReader::readBytes(void* buffer, size_t n)
{
    cursor_.read(buffer, n);
    return *this;
}

size_t ByteReader::find(std::uint8_t byte, size_t from, size_t to) const
{
    // std::find, not memchr: an empty block has no data pointer to search from.
    auto at = std::find(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                        bytes_.begin() + static_cast<std::ptrdiff_t>(to), byte);
    return static_cast<size_t>(at - bytes_.begin());
}

ByteReader& ByteReader::readString(std::string& value)
{
    size_t at = cursor_.position();
    size_t zero = find(0, at, bytes_.size());
    if (zero == bytes_.size())
        overrun(bytes_.size() - at + 1);
    value.assign(reinterpret_cast<const char*>(cursor_.take(zero + 1 - at)), zero - at);
    return *this;
}

ByteReader& ByteReader::skip(size_t n)
{
    cursor_.skip(n);
    return *this;
}

size_t TextReader::textEnd() const { return find(0, position(), bytes_.size()); }

size_t TextReader::nextLineFeed() const
{
    size_t end = textEnd();
    size_t lf = find('\n', position(), end);
    return lf < end ? lf : std::string::npos;
}

bool TextReader::readLineChar(char& value)
{
    size_t lf = nextLineFeed();
    if (lf == std::string::npos)
        return false;
    value = lf > position() ? static_cast<char>(bytes_[lf - 1]) : '\0';
    seek(lf + 1);
    return true;
}

bool TextReader::readNumber(std::int32_t& value)
{
    size_t lf = nextLineFeed();
    if (lf == std::string::npos)
        return false;
    size_t n = std::min<size_t>(lf - position(), 23);
    std::uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = static_cast<char>(bytes_[position() + i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix_ == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (radix_ == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (i == 0 && (c == ' ' || c == '\t'))
            continue;
        else
            break;
        v = v * static_cast<std::uint32_t>(radix_) + static_cast<std::uint32_t>(digit);
    }
    value = static_cast<std::int32_t>(v);
    seek(lf + 1);
    return true;
}

bool TextReader::readText(std::string& value, size_t n)
{
    if (n == 0) {
        size_t lf = nextLineFeed();
        if (lf == std::string::npos)
            return false;
        value.assign(reinterpret_cast<const char*>(bytes_.data() + position()), lf - position());
        seek(lf + 1);
        return true;
    }
    if (n > textEnd() - position())
        overrun(n);
    value.assign(reinterpret_cast<const char*>(cursor_.take(n)), n);
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return true;
}

std::string format20(const char* format, ...)
{
    char buffer[20];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace kez
