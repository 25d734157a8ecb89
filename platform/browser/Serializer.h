#pragma once
// Markup of document trees, as the control's innerHTML and its document saving give it: what
// came from the page is written as the page wrote it (tags, attributes, text and entities);
// what was created or changed is written in plain form, and every element that the source did
// not close where it may not be left open gets its end tag, so parsing the markup again gives
// the same tree.

#include <string>

#include "platform/browser/Dom.h"

namespace platform::browser {

std::string innerHtml(const Node& node);
std::string outerHtml(const Node& node);
// The whole document with its DOCTYPE line.
std::string documentHtml(const Document& document);

// Text and attribute values with the characters markup reserves written as entities.
std::string escapeText(std::string_view text);
std::string escapeAttribute(std::string_view value);

}  // namespace platform::browser
