/*
 * Turns decimal text into numbers without overflow: findNumber picks a line and passes what
 * follows its colon to leadingNumber, then clamps the 64-bit result to 32 bits.
 */
#include "shopserver/http/StringArrayAccess.h"

#include <limits>
#include <string_view>

namespace kez {

std::int64_t leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // The test comes before the multiplication, so signed overflow cannot happen; once value
        // is at the limit, each further digit leaves it there.
        value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
    }
    // The negated limit is one above the 64-bit minimum, so this cannot overflow.
    return negative ? -value : value;
}

std::int32_t StringArrayAccess::findNumber(const std::string& key) const
{
    for (const auto& line : lines_) {
        if (line.find(key) == std::string::npos)
            continue;
        size_t colon = line.find(':');
        // A matching line without a colon ends the search with 0, not -1.
        if (colon == std::string::npos)
            return 0;
        std::int64_t value = leadingNumber(std::string_view(line).substr(colon + 1));
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        if (value < std::numeric_limits<std::int32_t>::min())
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(value);
    }
    return -1;
}

}  // namespace kez
