#include "data/ByteReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "data/KezException.h"

namespace kez {

namespace {
constexpr int kBadData = 2005;
}

void ByteReader::init(std::vector<std::uint8_t> bytes)
{
    bytes_ = std::move(bytes);
    cursor_ = 0;
}

void ByteReader::init(const void* bytes, size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    bytes_.assign(p, p + length);
    cursor_ = 0;
}

void ByteReader::copy(const ByteReader& other)
{
    bytes_ = other.bytes_;
    cursor_ = other.cursor_;
    overrun_ = other.overrun_;
}

void ByteReader::attach(const std::string& text)
{
    bytes_.assign(text.begin(), text.end());
    bytes_.push_back(0);
    cursor_ = 0;
}

void ByteReader::overrun(size_t wanted) const
{
    if (overrun_)
        overrun_(cursor_, wanted, bytes_.size());
    throw KezDbException(kBadData);
}

void ByteReader::need(size_t n) const
{
    if (n > bytes_.size() - cursor_)
        overrun(n);
}

ByteReader& ByteReader::readByte(std::uint8_t& value)
{
    need(1);
    value = bytes_[cursor_++];
    return *this;
}

ByteReader& ByteReader::readUShort(std::uint16_t& value)
{
    need(2);
    value = static_cast<std::uint16_t>(bytes_[cursor_] | (bytes_[cursor_ + 1] << 8));
    cursor_ += 2;
    return *this;
}

ByteReader& ByteReader::readShort(std::int16_t& value)
{
    std::uint16_t v;
    readUShort(v);
    value = static_cast<std::int16_t>(v);
    return *this;
}

ByteReader& ByteReader::readUInt(std::uint32_t& value)
{
    need(4);
    value = static_cast<std::uint32_t>(bytes_[cursor_]) |
            (static_cast<std::uint32_t>(bytes_[cursor_ + 1]) << 8) |
            (static_cast<std::uint32_t>(bytes_[cursor_ + 2]) << 16) |
            (static_cast<std::uint32_t>(bytes_[cursor_ + 3]) << 24);
    cursor_ += 4;
    return *this;
}

ByteReader& ByteReader::readInt(std::int32_t& value)
{
    std::uint32_t v;
    readUInt(v);
    value = static_cast<std::int32_t>(v);
    return *this;
}

ByteReader& ByteReader::readBytes(void* buffer, size_t n)
{
    need(n);
    if (n)
        std::memcpy(buffer, bytes_.data() + cursor_, n);
    cursor_ += n;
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
    size_t zero = find(0, cursor_, bytes_.size());
    if (zero == bytes_.size())
        overrun(bytes_.size() - cursor_ + 1);
    value.assign(reinterpret_cast<const char*>(bytes_.data() + cursor_), zero - cursor_);
    cursor_ = zero + 1;
    return *this;
}

ByteReader& ByteReader::skip(size_t n)
{
    need(n);
    cursor_ += n;
    return *this;
}

void ByteReader::seek(size_t offset)
{
    if (offset > bytes_.size())
        overrun(offset - cursor_);
    cursor_ = offset;
}

size_t TextReader::textEnd() const { return find(0, cursor_, bytes_.size()); }

size_t TextReader::nextLineFeed() const
{
    size_t end = textEnd();
    size_t lf = find('\n', cursor_, end);
    return lf < end ? lf : std::string::npos;
}

bool TextReader::readLineChar(char& value)
{
    size_t lf = nextLineFeed();
    if (lf == std::string::npos)
        return false;
    value = lf > cursor_ ? static_cast<char>(bytes_[lf - 1]) : '\0';
    cursor_ = lf + 1;
    return true;
}

bool TextReader::readNumber(std::int32_t& value)
{
    size_t lf = nextLineFeed();
    if (lf == std::string::npos)
        return false;
    size_t n = std::min<size_t>(lf - cursor_, 23);
    std::uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = static_cast<char>(bytes_[cursor_ + i]);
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
    cursor_ = lf + 1;
    return true;
}

bool TextReader::readText(std::string& value, size_t n)
{
    if (n == 0) {
        size_t lf = nextLineFeed();
        if (lf == std::string::npos)
            return false;
        value.assign(reinterpret_cast<const char*>(bytes_.data() + cursor_), lf - cursor_);
        cursor_ = lf + 1;
        return true;
    }
    if (n > textEnd() - cursor_)
        overrun(n);
    value.assign(reinterpret_cast<const char*>(bytes_.data() + cursor_), n);
    cursor_ += n;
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
