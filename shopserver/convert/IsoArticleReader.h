#pragma once
// Reading ISO article text: lines of 8-bit text separated by line feeds, with control sequences
// in the 8-bit form of ISO 6429 (the introducer 0x9B, a parameter, one final character). Every
// read consumes what it used from the front of the input.

#include <cstdint>
#include <string>
#include <string_view>

#include "shopserver/convert/ConversionContext.h"

namespace kez {

inline constexpr unsigned char kSequenceIntroducer = 0x9B;
// A sequence whose final has not come after this many bytes is unknown.
inline constexpr int kMaxSequenceBytes = 64;

enum class IsoItem : std::int32_t {
    LineMark = 0,  // SGR 30 (line break mark) or SGR 37
    Size = 1,
    Style = 2,
    Column = 3,
    DotBreak = 4,
    Wrap = 5,
    Link = 6,
    LinkEnd = 7,
    Figure = 8,
    Justification = 10,
    SpecialCharacter = 11,
    Text = 12,
    LineEnd = 13,
    Ignored = 14,
    EndOfText = 15,
};

// The next item; for a control sequence `value` is its parameter (parseDecimal). Blanks,
// carriage returns and tabs before the item are consumed; a text item consumes nothing.
IsoItem readIsoItem(std::string_view& input, std::int32_t& value, ConversionContext& context);

// The text before the next introducer or line feed (which stays in the input).
std::string_view takeTextRun(std::string_view& input);

// The value of a parameter: digits only give their number (at most INT32_MAX), an empty
// parameter 0, anything else -1.
std::int32_t parseDecimal(std::string_view parameter);

// A run of article text as HTML: as escapeEntities, except that the anchor and image tags that
// the page builder puts in place of node references ("<A HREF="...">", "</a>",
// "<IMG SRC="..." WIDTH="..." HEIGHT="...">") pass through unchanged.
void appendTextRun(std::string& out, std::string_view run);

// Plain text (a link's label) to stand in article text beside those tags, which the converter
// then shows as it stands: escaped once, by appendTextRun. A "<" that would start such a tag is
// followed by a sequence that reads as nothing, which ends the run there.
std::string plainArticleText(std::string_view text);

// The item just read. The fields without a reset value keep the last value read.
struct IsoToken {
    std::int32_t size = 10;
    std::int32_t specialCharacter = 0;
    std::int32_t style = 1;
    std::int32_t justification = 0;  // 0 left, 1 centred without a tag, 2 centred
    std::int32_t column = 0;
    std::int32_t linkTarget = 0;
    std::int32_t wrap = 1;
    std::int32_t lineBreakMark = 0;
    IsoItem kind = IsoItem::LineEnd;
    std::int32_t figure = 0;

    void reset();
    // Reads the next item into the token.
    void read(std::string_view& input, ConversionContext& context);
};

}  // namespace kez
