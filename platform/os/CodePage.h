#pragma once
// Code-page conversions. The system's strings are CP1252 bytes (the data discs are); drawing,
// resources and the display speak UTF-8 or UTF-16.

#include <string>
#include <string_view>

namespace platform {

std::string cp1252ToUtf8(std::string_view text);
// Characters CP1252 cannot hold become '?'; malformed UTF-8 bytes are taken as CP1252 bytes.
std::string utf8ToCp1252(std::string_view text);

std::u16string cp1252ToUtf16(std::string_view text);
std::string utf16ToCp1252(std::u16string_view text);

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace platform
