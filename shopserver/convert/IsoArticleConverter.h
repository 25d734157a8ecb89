#pragma once
// Output kinds 1 and 2 of the converter: ISO article text to HTML. The text is parsed into lines
// of runs whose text is already HTML; kind 1 then recognises numbered lists and tables in the
// lines and writes them, kind 2 writes them through a tree of blocks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shopserver/convert/ConversionContext.h"
#include "shopserver/convert/TextDocument.h"

namespace kez {

struct IsoToken;

enum class ContentType : std::int32_t { Paragraphs = 0, Table = 1, NumberedList = 2 };

// A piece of the article the layout recognition cut out: its lines (indices into the document)
// and, for a numbered list, its kind (as ListNumbering), 0-based start index and nesting depth.
struct ContentItem {
    ContentType type = ContentType::Paragraphs;
    std::vector<size_t> lines;
    std::int32_t listKind = 4;
    std::int32_t listStart = 0;
    std::int32_t listDepth = 0;
};

class IsoArticleConverter {
public:
    // Block mode: output kind 2.
    IsoArticleConverter(ConversionContext& context, bool blockMode);

    // Converts the text (up to its first zero byte) and appends the HTML to `output`.
    void run(std::string_view input, std::string& output);

    void parse(std::string_view input);
    void recogniseLayout();
    void writeHtml(std::string& output) const;

    const TextDocument& document() const { return document_; }

private:
    void handle(const IsoToken& token, std::string_view& input);
    void flushSegment();
    void closeFontAndFlush();
    void endLine();
    void applyStyle();
    void applyJustification(std::int32_t justification);

    void writeParagraphs(const ContentItem& item, std::string& output) const;
    void writeTable(const ContentItem& item, std::string& output) const;
    void writeNumberedList(const ContentItem& item, std::string& output) const;

    ConversionContext& context_;
    bool blockMode_;
    TextDocument document_;
    std::vector<ContentItem> items_;
    // Parser state.
    TextSegment segment_;
    TextLine line_;
    bool wrapping_ = true;
};

}  // namespace kez
