#pragma once
// The style every page starts from: how HTML elements look when a page says nothing of them
// (margins of paragraphs and headings, sizes of headings, lists, tables, links in blue and
// underlined, preformatted text in a fixed font), in the manner of the classic browsers whose
// pages the system shows.

namespace platform::browser {

// Rules that name element types only (no "*", no context, attributes or pseudo-classes), so
// that an element's share of them follows from its name alone.
extern const char* const kDefaultStyleSheet;
// Rules that depend on where an element stands or on its attributes; they come after the
// first sheet, and each is more specific than any rule of it.
extern const char* const kDefaultContextStyleSheet;

// Colours of links before a page sets them: not visited, and visited.
inline constexpr const char* kLinkColour = "#0000ff";
inline constexpr const char* kVisitedLinkColour = "#800080";

}  // namespace platform::browser
