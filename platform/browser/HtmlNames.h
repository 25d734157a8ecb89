#pragma once
// What the HTML syntax says of element names (lower case): elements without content, elements
// whose content is text, and elements whose end tag a page may leave out.

#include <algorithm>
#include <array>
#include <string_view>

namespace platform::browser {

inline bool isVoidElement(std::string_view tag)
{
    static constexpr std::array<std::string_view, 20> kTags = {
        "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
        "img", "input", "isindex", "keygen", "link", "meta", "param", "source", "track", "wbr"};
    return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// Content up to the end tag is text (script and style unescaped, the others with entities).
inline bool isRawTextElement(std::string_view tag)
{
    static constexpr std::array<std::string_view, 9> kTags = {
        "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
        "plaintext"};
    return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// Text written without entities.
inline bool isUnescapedTextElement(std::string_view tag)
{
    static constexpr std::array<std::string_view, 7> kTags = {
        "script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext"};
    return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

inline bool hasOptionalEndTag(std::string_view tag)
{
    static constexpr std::array<std::string_view, 15> kTags = {
        "p", "li", "dt", "dd", "tr", "td", "th", "thead", "tbody", "tfoot", "option",
        "colgroup", "html", "head", "body"};
    return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

}  // namespace platform::browser
