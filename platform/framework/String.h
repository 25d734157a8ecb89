#pragma once
// CString: the framework's string, a thin value type over std::string holding narrow CP1252
// text (as the rest of the system does). It converts to `const char*` so that it passes to the
// window-system calls, and to and from std::string for the program's own code. Positions and
// lengths are in bytes.

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/os/WinTypes.h"

class CString {
public:
    CString() = default;
    CString(const char* text) : s_(text ? text : "") {}
    CString(const char* text, int length) : s_(text, static_cast<size_t>(length)) {}
    CString(std::string text) : s_(std::move(text)) {}
    CString(std::string_view text) : s_(text) {}
    CString(char c, int repeat = 1) : s_(static_cast<size_t>(repeat), c) {}

    operator const char*() const { return s_.c_str(); }
    const char* GetString() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    std::string& str() { return s_; }

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    // Throws CInvalidArgException for an index outside the text.
    char GetAt(int index) const;
    void SetAt(int index, char c);
    char operator[](int index) const { return GetAt(index); }

    CString& operator=(const char* text) { s_ = text ? text : ""; return *this; }
    CString& operator=(std::string text) { s_ = std::move(text); return *this; }
    CString& operator=(char c) { s_.assign(1, c); return *this; }
    CString& operator+=(const CString& other) { s_ += other.s_; return *this; }
    CString& operator+=(const char* text) { if (text) s_ += text; return *this; }
    CString& operator+=(char c) { s_ += c; return *this; }

    int Compare(const char* other) const;
    // Case-insensitive for the letters of CP1252.
    int CompareNoCase(const char* other) const;

    // printf-style formatting; the previous text is replaced.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The string resource of an id from the current resource handle; false when there is none.
    bool LoadString(UINT id);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char c);
    CString& TrimLeft(const char* characters);
    CString& TrimRight(const char* characters);

    // Out-of-range arguments are clamped, as the framework does.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* characters) const;
    CString SpanExcluding(const char* characters) const;

    // Positions, or -1.
    int Find(char c, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* characters) const;

    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // A writable buffer of at least `minLength` bytes; ReleaseBuffer takes the text back up to
    // the first NUL (or `newLength` bytes).
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

private:
    std::string s_;
};

namespace fw {
// CP1252 case mapping (ASCII and the accented letters of the code page).
char upperCp1252(char c);
char lowerCp1252(char c);
}  // namespace fw
