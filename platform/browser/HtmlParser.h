#pragma once
// Pages into document trees, with gumbo's HTML parser (which accepts any markup) and bounds
// for what a hostile page could ask of it and of the layout: the page's length, the nesting
// depth (gumbo's time grows with the square of it, so deeper start tags are dropped before
// parsing), the number and length of an element's attributes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browser/Dom.h"

namespace platform::browser {

struct ParseLimits {
    size_t maxPageBytes = 4u << 20;        // the rest of a longer page is left out
    int maxDepth = 200;                    // elements nested deeper are not opened
    size_t maxAttributes = 64;             // per element; later ones are left out
    size_t maxAttributeBytes = 16u << 10;  // longer attributes are left out
};

// A page's text in UTF-8 (see decodePage) as a document with html, head and body elements.
std::shared_ptr<Document> parseDocument(std::string_view html, const ParseLimits& limits = {});

// The nodes of markup parsed as the content of `context` (how innerHTML is set).
std::vector<std::shared_ptr<Node>> parseFragment(std::string_view html, const Element& context,
                                                 const ParseLimits& limits = {});

// Replaces an element's children by the parsed markup.
void setInnerHtml(Element& element, std::string_view html, const ParseLimits& limits = {});

// A page's bytes as UTF-8: by a byte-order mark, else the charset the server named, else the
// page's own <meta> charset, else UTF-8 when the bytes are well-formed UTF-8, else CP1252 (the
// system's pages are written in it).
std::string decodePage(std::string_view bytes, std::string_view charset = {});

// How many start tags the markup holds (a '<' followed by a letter): about the number of
// elements a parse makes of it, found without parsing.
std::size_t countStartTags(std::string_view html);

// The markup with every start tag that would open an element deeper than `maxDepth` removed.
// A quick pass that knows void elements, raw-text elements, comments and the tags that close
// an open paragraph, list item, cell or row; used before parsing.
std::string limitNesting(std::string_view html, int maxDepth);

}  // namespace platform::browser
