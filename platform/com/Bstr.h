#pragma once
// BSTR, the COM string: UTF-16 code units preceded by a 32-bit byte count and followed by a
// 16-bit zero. The count makes embedded zeros and odd byte lengths part of the string; a null
// BSTR is a string of its own, distinct from the empty one, though both have length 0. The
// receiver of a BSTR frees it.

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Bytes as they stand (no conversion); the byte length may be odd.
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace platform::com {

// The characters of a BSTR; empty for a null one.
std::u16string_view bstrView(BSTR text);

BSTR bstrFromUtf16(std::u16string_view text);
// The system's byte strings are CP1252 ("ANSI"); both directions use it.
BSTR bstrFromAnsi(std::string_view text);
BSTR bstrFromUtf8(std::string_view text);
std::string bstrToAnsi(BSTR text);
std::string bstrToUtf8(BSTR text);

// An owned BSTR: freed when dropped, copied by value. Null stays distinct from empty.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : text_(bstrFromUtf16(text)) {}
    Bstr(const char16_t* text) : text_(SysAllocString(text)) {}
    static Bstr fromAnsi(std::string_view text) { return attach(bstrFromAnsi(text)); }
    static Bstr fromUtf8(std::string_view text) { return attach(bstrFromUtf8(text)); }
    // Takes ownership of a BSTR.
    static Bstr attach(BSTR text)
    {
        Bstr b;
        b.text_ = text;
        return b;
    }
    // A copy of a BSTR that stays with its owner.
    static Bstr copyOf(BSTR text);

    Bstr(const Bstr& other);
    Bstr(Bstr&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    Bstr& operator=(const Bstr& other);
    Bstr& operator=(Bstr&& other) noexcept;
    ~Bstr() { SysFreeString(text_); }

    BSTR get() const { return text_; }
    operator BSTR() const { return text_; }
    bool isNull() const { return text_ == nullptr; }
    UINT length() const { return SysStringLen(text_); }
    std::u16string_view view() const { return bstrView(text_); }
    std::string ansi() const { return bstrToAnsi(text_); }
    std::string utf8() const { return bstrToUtf8(text_); }

    // Gives up ownership.
    BSTR detach()
    {
        BSTR t = text_;
        text_ = nullptr;
        return t;
    }
    // Frees the string and answers its address, for an [out] BSTR argument.
    BSTR* out();
    // A new BSTR with the same contents for the caller to own (null stays null).
    BSTR copy() const;

    friend bool operator==(const Bstr& a, const Bstr& b)
    {
        return a.isNull() == b.isNull() && a.view() == b.view();
    }

private:
    BSTR text_ = nullptr;
};

}  // namespace platform::com
