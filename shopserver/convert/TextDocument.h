#pragma once
// An article as the line parser leaves it: lines of runs whose text is already HTML.

#include <cstdint>
#include <string>
#include <vector>

namespace kez {

enum class LineKind : std::int32_t {
    Blank = 0,
    Marked = 1,  // marked by SGR 37
    Text = 2,
    Columns = 3,
    Preformatted = 5,  // only when converting through the block tree
    TableGap = 6,      // a blank line inside a table
    TableRow = 7,
    DotDrawRow = 8,
    DotDrawContinuation = 9,
};

// Segment styles; Normal is the default, Plain follows an SGR 0 that closed no tag.
enum SegmentStyle : std::int32_t { Plain = 0, Normal = 1, Bold = 2, Italic = 3, Underline = 4 };

// One run of a line.
struct TextSegment {
    std::string text;          // HTML
    std::int32_t column = 0;   // from the column sequence; -1 after a dot-drawn break
    bool fontOpen = false;     // a FONT tag written by a size sequence is open
    std::int32_t style = Normal;

    void reset()
    {
        text.clear();
        column = 0;
        fontOpen = false;
        style = Normal;
    }
};

struct TextLine {
    LineKind kind = LineKind::Blank;
    std::vector<TextSegment> segments;

    bool is(LineKind k) const { return kind == k; }
    bool isDotDrawn() const { return is(LineKind::DotDrawRow) || is(LineKind::DotDrawContinuation); }
};

// The lines in the order of the text; the layout recognition refers to them by index.
using TextDocument = std::vector<TextLine>;

}  // namespace kez
