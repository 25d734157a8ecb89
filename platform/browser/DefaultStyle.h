#pragma once
// The style every page starts from: how HTML elements look when a page says nothing of them
// (margins of paragraphs and headings, sizes of headings, lists, tables, links in blue and
// underlined, preformatted text in a fixed font), in the manner of the classic browsers whose
// pages the system shows.

namespace platform::browser {

extern const char* const kDefaultStyleSheet;

// Colours of links before a page sets them: not visited, and visited.
inline constexpr const char* kLinkColour = "#0000ff";
inline constexpr const char* kVisitedLinkColour = "#800080";

}  // namespace platform::browser
