#pragma once
// The map between lines and text offsets of a layout: at every line end the engine records the
// top of the new line and the byte offset in the laid-out text at which it starts, so that a
// note stored with a text offset can be drawn beside its line and a click on a line gives the
// offset back.
//
// A y or offset equal to an entry's counts as reaching that entry: the top pixel row of a line
// gives the line's own start offset, and a line's start offset gives the top of that line.

#include <cstdint>
#include <vector>

namespace kez {

struct LocationOffset {
    std::int32_t y = 0;
    std::int32_t offset = 0;

    bool operator==(const LocationOffset&) const = default;
};

class MapLocationOffset {
public:
    // A line starting at the offset of the last entry moves that entry to y. An offset below the
    // last entry's (appended text, page headers and link texts count from their own start) is
    // recorded as the sum of the two.
    void add(std::int32_t y, std::int32_t offset);

    // The offset at which the line holding y starts (0 above the second entry).
    std::int32_t offsetAtLine(std::int32_t y) const;
    // The top of the line whose text holds the offset (0 before the second entry).
    std::int32_t lineOfOffset(std::int32_t offset) const;

    const std::vector<LocationOffset>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<LocationOffset> entries_;
};

}  // namespace kez
