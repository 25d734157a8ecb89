#pragma once
// The pieces of layout recognition that stand on their own: list markers and the alignment of
// table cells. IsoArticleConverter::recogniseLayout puts them together.

#include <cstdint>
#include <optional>
#include <string_view>

#include "shopserver/convert/TextDocument.h"

namespace kez {

// Nested lists deeper than this are written at this depth.
inline constexpr std::int32_t kMaxListDepth = 16;

// Log messages of the recognisers.
namespace recognition {
inline constexpr std::string_view kListOverhang =
    "Overhanging data in Numbered list(decremented confidence level by 5)\n";
inline constexpr std::string_view kTableOverhang =
    "Overhanging data in Table (decremented confidence level by 5)\n";
inline constexpr std::string_view kDotDrawOverhang =
    "Overhanging data in DotDraw Table (decremented confidence level by 5)\n";
inline constexpr std::string_view kColumnJustification =
    "Column Justification in the table (decremented confidence level by 1)\n";
}  // namespace recognition

// A step marker: its list kind (0 "A.", 1 "a.", 2 "I.", 3 "i.", 4 "1.") and 0-based index.
struct ListMarker {
    std::int32_t kind = 4;
    std::int32_t index = 0;
};

// The marker that the text is: "12." (an empty number counts as 0), "c.", "IV.", "xii."; a
// number, letter or Roman numeral up to 26, followed by at most one character that is no digit.
std::optional<ListMarker> isListMarker(std::string_view text);
// The marker of a line of exactly two segments whose first is a marker.
std::optional<ListMarker> isNumberedItem(const TextLine& line);
// When the first word of the line's first segment is a marker, moves it into a segment of its
// own at column 0 and makes the line a column line.
bool splitMarkerWord(TextLine& line);
// Whether a cell lines up with the cell above it: left-aligned, centred or right-aligned within
// a few columns.
bool alignCells(const TextSegment& cell, const TextSegment& above);

}  // namespace kez
