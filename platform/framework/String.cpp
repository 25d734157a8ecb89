#include "platform/framework/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/framework/Object.h"
#include "platform/framework/WinApp.h"

namespace fw {

char upperCp1252(char ch)
{
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    if (c >= 0xE0 && c != 0xF7 && c != 0xFF)
        return static_cast<char>(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E)  // s, oe, z with caron/ligature
        return static_cast<char>(c - 16);
    if (c == 0xFF)
        return static_cast<char>(0x9F);
    return ch;
}

char lowerCp1252(char ch)
{
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<char>(c + 16);
    if (c == 0x9F)
        return static_cast<char>(0xFF);
    return ch;
}

}  // namespace fw

namespace {

size_t clampIndex(int index, size_t size)
{
    if (index < 0)
        return 0;
    return std::min(static_cast<size_t>(index), size);
}

}  // namespace

char CString::GetAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= s_.size())
        AfxThrowInvalidArgException();
    return s_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char c)
{
    if (index < 0 || static_cast<size_t>(index) >= s_.size())
        AfxThrowInvalidArgException();
    s_[static_cast<size_t>(index)] = c;
}

int CString::Compare(const char* other) const
{
    int r = s_.compare(other ? other : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* other) const
{
    std::string_view b(other ? other : "");
    size_t n = std::min(s_.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(fw::lowerCp1252(s_[i]));
        auto y = static_cast<unsigned char>(fw::lowerCp1252(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return s_.size() == b.size() ? 0 : (s_.size() < b.size() ? -1 : 1);
}

void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
        return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    s_ = std::move(out);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    s_ += more.s_;
}

bool CString::LoadString(UINT id)
{
    s_ = fw::loadResourceString(id);
    return !s_.empty();
}

CString& CString::MakeUpper()
{
    for (char& c : s_)
        c = fw::upperCp1252(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : s_)
        c = fw::lowerCp1252(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(s_.begin(), s_.end());
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::TrimLeft() { return TrimLeft(" \t\r\n\v\f"); }
CString& CString::TrimRight() { return TrimRight(" \t\r\n\v\f"); }

CString& CString::Trim(char c)
{
    char set[2] = {c, 0};
    TrimRight(set);
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* characters)
{
    size_t first = s_.find_first_not_of(characters ? characters : "");
    s_.erase(0, first == std::string::npos ? s_.size() : first);
    return *this;
}

CString& CString::TrimRight(const char* characters)
{
    size_t last = s_.find_last_not_of(characters ? characters : "");
    s_.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    size_t start = clampIndex(first, s_.size());
    size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    return CString(s_.substr(start, std::min(n, s_.size() - start)));
}

CString CString::Left(int count) const { return CString(s_.substr(0, clampIndex(count, s_.size()))); }

CString CString::Right(int count) const
{
    size_t n = clampIndex(count, s_.size());
    return CString(s_.substr(s_.size() - n));
}

CString CString::SpanIncluding(const char* characters) const
{
    size_t n = s_.find_first_not_of(characters ? characters : "");
    return CString(s_.substr(0, n == std::string::npos ? s_.size() : n));
}

CString CString::SpanExcluding(const char* characters) const
{
    size_t n = s_.find_first_of(characters ? characters : "");
    return CString(s_.substr(0, n == std::string::npos ? s_.size() : n));
}

int CString::Find(char c, int start) const
{
    if (start < 0 || static_cast<size_t>(start) > s_.size())
        return -1;
    size_t at = s_.find(c, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const
{
    if (!text || start < 0 || static_cast<size_t>(start) > s_.size())
        return -1;
    size_t at = s_.find(text, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const
{
    size_t at = s_.rfind(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* characters) const
{
    size_t at = s_.find_first_of(characters ? characters : "");
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    std::string_view f(from), t(to ? to : "");
    int n = 0;
    for (size_t at = s_.find(f); at != std::string::npos; at = s_.find(f, at + t.size())) {
        s_.replace(at, f.size(), t);
        ++n;
    }
    return n;
}

int CString::Remove(char c)
{
    size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char c)
{
    s_.insert(clampIndex(index, s_.size()), 1, c);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    s_.insert(clampIndex(index, s_.size()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    size_t at = clampIndex(index, s_.size());
    if (count > 0)
        s_.erase(at, static_cast<size_t>(count));
    return GetLength();
}

char* CString::GetBuffer(int minLength)
{
    if (minLength > 0 && s_.size() < static_cast<size_t>(minLength))
        s_.resize(static_cast<size_t>(minLength));
    return s_.data();
}

char* CString::GetBufferSetLength(int length)
{
    s_.resize(static_cast<size_t>(std::max(0, length)));
    return s_.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        s_.resize(std::strlen(s_.c_str()));
    else
        s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
}
