#include "pages/MapLocationOffset.h"

#include <algorithm>
#include <limits>

namespace kez {

void MapLocationOffset::add(std::int32_t y, std::int32_t offset)
{
    if (!entries_.empty() && entries_.back().offset == offset) {
        entries_.back().y = y;
        return;
    }
    if (!entries_.empty() && entries_.back().offset > offset) {
        long long sum = static_cast<long long>(entries_.back().offset) + offset;
        offset = static_cast<std::int32_t>(
            std::min<long long>(sum, std::numeric_limits<std::int32_t>::max()));
    }
    entries_.push_back({y, offset});
}

std::int32_t MapLocationOffset::offsetAtLine(std::int32_t y) const
{
    auto beyond = std::find_if(entries_.begin(), entries_.end(),
                               [y](const LocationOffset& e) { return e.y > y; });
    if (beyond == entries_.end())
        return entries_.empty() ? 0 : entries_.back().offset;
    return beyond == entries_.begin() ? 0 : std::prev(beyond)->offset;
}

std::int32_t MapLocationOffset::lineOfOffset(std::int32_t offset) const
{
    auto beyond = std::find_if(entries_.begin(), entries_.end(),
                               [offset](const LocationOffset& e) { return e.offset > offset; });
    if (beyond == entries_.end())
        return entries_.empty() ? 0 : entries_.back().y;
    return beyond == entries_.begin() ? 0 : std::prev(beyond)->y;
}

}  // namespace kez
