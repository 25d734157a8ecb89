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

namespace {

// The `answer` field of the entry before the first whose `key` field lies beyond the value: 0
// when that is the first entry, the last entry's answer when none lies beyond.
std::int32_t lookup(const std::vector<LocationOffset>& entries, std::int32_t value,
                    std::int32_t LocationOffset::*key, std::int32_t LocationOffset::*answer)
{
    auto beyond = std::find_if(entries.begin(), entries.end(),
                               [&](const LocationOffset& e) { return e.*key > value; });
    if (beyond == entries.end())
        return entries.empty() ? 0 : entries.back().*answer;
    return beyond == entries.begin() ? 0 : (*std::prev(beyond)).*answer;
}

}  // namespace

std::int32_t MapLocationOffset::offsetAtLine(std::int32_t y) const
{
    return lookup(entries_, y, &LocationOffset::y, &LocationOffset::offset);
}

std::int32_t MapLocationOffset::lineOfOffset(std::int32_t offset) const
{
    return lookup(entries_, offset, &LocationOffset::offset, &LocationOffset::y);
}

}  // namespace kez
