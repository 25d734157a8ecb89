#pragma once
// The tags the article converter writes: HTML 3.2-style markup with upper-case names and
// presentation attributes. Every writer appends to the text it is given.

#include <cstdint>
#include <string>
#include <string_view>

namespace kez {

struct HtmlAnchor {
    std::string_view href;
    std::string_view target;  // empty: "_top"
};

struct HtmlTable {
    std::string_view width;  // written unchanged; empty for none
    std::int32_t border = -1;  // -1 for none
    std::int32_t cellpadding = 0;
    std::int32_t cellspacing = 0;
};

inline constexpr std::int32_t kValignTop = 3;
inline constexpr std::int32_t kValignNone = 10;

struct HtmlCell {
    std::int32_t valign = kValignNone;
    std::string_view height;  // empty for none
};

// The number in decimal, with a minus sign when negative.
void appendDecimal(std::string& out, std::int64_t value);

void htmlFontStart(std::string& out, std::int32_t size);
// Attribute values are written between double quotes with "&", "<", ">" and quotes escaped.
void htmlAnchorStart(std::string& out, const HtmlAnchor& anchor);
void htmlNameAnchor(std::string& out, std::string_view name);
void htmlBulletListStart(std::string& out);
// List kinds: 0 "A", 1 "a", 2 "I", 3 "i", 4 "1"; any other kind writes an empty type.
void htmlOrderedListStart(std::string& out, std::int32_t kind, std::int32_t start);
void htmlLineBreak(std::string& out);
void htmlTableStart(std::string& out, const HtmlTable& table);
void htmlCellStart(std::string& out, const HtmlCell& cell);
void htmlRowStart(std::string& out, std::int32_t valign);

// Whether the text at `pos` starts with the upper-case tag text, compared without case.
bool startsWithTag(std::string_view text, size_t pos, std::string_view upperTag);

// Plain text as HTML text or as an attribute value between double quotes: "&", "<", ">" and
// quotes as character references, every other byte as it stands.
void escapeHtmlText(std::string& out, std::string_view text);
std::string escapeHtmlText(std::string_view text);

// Plain text as HTML: "&", "<" and ">" as character references, "%" as "&#37;", and the code
// page's degree sign (0xF8) and fractions one quarter (0xAC) and one half (0xAB) as their
// characters.
void escapeEntities(std::string& out, std::string_view text);
std::string escapeEntities(std::string_view text);

// The fixed tags.
namespace tag {
inline constexpr std::string_view bold = "<B>", boldEnd = "</B>";
inline constexpr std::string_view italic = "<I>", italicEnd = "</I>";
inline constexpr std::string_view underline = "<U>", underlineEnd = "</U>";
inline constexpr std::string_view center = "<CENTER>", centerEnd = "</CENTER>";
inline constexpr std::string_view fontEnd = "</FONT>";
inline constexpr std::string_view anchorEnd = "</A>";
inline constexpr std::string_view paragraph = "<P>", paragraphEnd = "</P>\n";
inline constexpr std::string_view pre = "<PRE>", preEnd = "</PRE>";
inline constexpr std::string_view bulletListEnd = "</UL>", orderedListEnd = "</OL>";
inline constexpr std::string_view listItem = "\n<LI>";
inline constexpr std::string_view tableEnd = "</TABLE>\n\n";
inline constexpr std::string_view rowEnd = "</TR>\n";
inline constexpr std::string_view cellEnd = "</TD>\n\n";
inline constexpr std::string_view caption = "<CAPTION>", captionEnd = "</CAPTION>\n";
inline constexpr std::string_view header = "<TH>", headerEnd = "</TH>\n";
}  // namespace tag

}  // namespace kez
