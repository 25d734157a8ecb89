#pragma once
// Helpers of the converter tests: article text written with "^" for the introducer 0x9B, and the
// parsed document in a compact form.

#include <string>
#include <string_view>

#include "shopserver/convert/Convert.h"
#include "shopserver/convert/TextDocument.h"

namespace kez::test {

// The text with every "^" replaced by the introducer 0x9B.
inline std::string iso(std::string_view text)
{
    std::string bytes(text);
    for (char& c : bytes)
        if (c == '^')
            c = static_cast<char>(0x9B);
    return bytes;
}

// One line per document line: its kind, then each segment as {column:text}.
inline std::string describe(const TextDocument& document)
{
    std::string out;
    for (const TextLine& line : document) {
        out += std::to_string(static_cast<int>(line.kind));
        for (const TextSegment& segment : line.segments)
            out += "{" + std::to_string(segment.column) + ":" + segment.text + "}";
        out += "\n";
    }
    return out;
}

// A conversion with a context of its own whose diagnostics are collected.
struct Conversion {
    ConversionContext context;
    std::string diagnostics;

    Conversion(const Conversion&) = delete;
    Conversion()
    {
        context.diagnostics = [this](DiagnosticStream, std::string_view text) {
            diagnostics += text;
        };
    }
    std::string html(std::string_view isoText, Convert::Type type = Convert::Article)
    {
        return convertArticle(iso(isoText), type, context).text;
    }
};

}  // namespace kez::test
