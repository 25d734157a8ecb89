#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/os/CodePage.h"

namespace {

// The allocation: 8 bytes of header whose last 4 hold the byte count, then the characters and a
// 16-bit zero (one more zero byte when the count is odd, so the string always ends in a whole
// zero code unit).
constexpr std::size_t kHeader = 8;
constexpr UINT kMaxBytes = std::numeric_limits<std::int32_t>::max() - 16;

char* headerOf(BSTR text) { return reinterpret_cast<char*>(text) - kHeader; }

BSTR allocateBytes(const void* bytes, UINT byteLength)
{
    if (byteLength > kMaxBytes)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(kHeader + byteLength + 3));
    if (!block)
        return nullptr;
    std::uint32_t count = byteLength;
    std::memcpy(block + kHeader - 4, &count, 4);
    char* data = block + kHeader;
    if (bytes)
        std::memcpy(data, bytes, byteLength);
    else
        std::memset(data, 0, byteLength);
    std::memset(data + byteLength, 0, 3);
    return reinterpret_cast<BSTR>(data);
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    if (length > kMaxBytes / 2)
        return nullptr;
    return allocateBytes(text, length * 2);
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length)
{
    return allocateBytes(bytes, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (!target)
        return FALSE;
    BSTR fresh = SysAllocString(text);
    if (text && !fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (!target)
        return FALSE;
    BSTR fresh = SysAllocStringLen(text, length);
    if (!fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(headerOf(text));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t count;
    std::memcpy(&count, headerOf(text) + kHeader - 4, 4);
    return count;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / 2; }

namespace platform::com {

std::u16string_view bstrView(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

BSTR bstrFromUtf16(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR bstrFromAnsi(std::string_view text) { return bstrFromUtf16(cp1252ToUtf16(text)); }
BSTR bstrFromUtf8(std::string_view text) { return bstrFromUtf16(utf8ToUtf16(text)); }
std::string bstrToAnsi(BSTR text) { return utf16ToCp1252(bstrView(text)); }
std::string bstrToUtf8(BSTR text) { return utf16ToUtf8(bstrView(text)); }

Bstr Bstr::copyOf(BSTR text)
{
    return attach(text ? SysAllocStringByteLen(reinterpret_cast<const char*>(text),
                                               SysStringByteLen(text))
                       : nullptr);
}

Bstr::Bstr(const Bstr& other) : text_(other.copy()) {}

Bstr& Bstr::operator=(const Bstr& other)
{
    if (this != &other) {
        BSTR fresh = other.copy();
        SysFreeString(text_);
        text_ = fresh;
    }
    return *this;
}

Bstr& Bstr::operator=(Bstr&& other) noexcept
{
    if (this != &other) {
        SysFreeString(text_);
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

BSTR* Bstr::out()
{
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
}

BSTR Bstr::copy() const { return copyOf(text_).detach(); }

}  // namespace platform::com
