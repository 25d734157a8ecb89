#pragma once
// Reading the command lines of the tools.

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace kez::tools {

// A decimal int32 that is the whole text.
inline bool parseNumber(std::string_view text, std::int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace kez::tools
