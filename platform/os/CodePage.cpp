#include "platform/os/CodePage.h"

namespace platform {

namespace {

// Unicode values of CP1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes, which map to the
// C1 control of the same value as Windows does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t toUnicode(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0 && kHighControls[c - 0x80] != 0)
        return kHighControls[c - 0x80];
    return c;
}

char fromUnicode(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u < 0x100))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == u || (kHighControls[i] == 0 && u == char32_t(0x80 + i)))
            return static_cast<char>(0x80 + i);
    return '?';
}

void appendUtf8(std::string& out, char32_t u)
{
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t u)
{
    if (u < 0x10000) {
        out += static_cast<char16_t>(u);
    } else {
        u -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (u >> 10));
        out += static_cast<char16_t>(0xDC00 | (u & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at `pos` and moves past it; -1 (pos unchanged) when the bytes
// there are not well-formed.
long decodeUtf8(std::string_view text, size_t& pos)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(pos);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || pos + extra >= text.size() + (extra == 0))
        return -1;
    char32_t u = extra == 0 ? c : c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return -1;
        u = (u << 6) | (byte(pos + i) & 0x3F);
    }
    static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (u < kMinimum[extra] || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000))
        return -1;
    pos += extra + 1;
    return static_cast<long>(u);
}

}  // namespace

std::string cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        long u = decodeUtf8(text, pos);
        if (u < 0)
            out += text[pos++];
        else
            out += fromUnicode(static_cast<char32_t>(u));
    }
    return out;
}

std::u16string cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += toUnicode(static_cast<unsigned char>(c));
    return out;
}

std::string utf16ToCp1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            ++i;  // a pair lies outside CP1252
            out += '?';
        } else {
            out += fromUnicode(c);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        long u = decodeUtf8(text, pos);
        if (u < 0)
            out += toUnicode(static_cast<unsigned char>(text[pos++]));
        else
            appendUtf16(out, static_cast<char32_t>(u));
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, u);
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();)
        if (decodeUtf8(text, pos) < 0)
            return false;
    return true;
}

}  // namespace platform
