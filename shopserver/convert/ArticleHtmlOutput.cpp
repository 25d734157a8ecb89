// Output kind 1: the content items of the layout recognition as HTML.

#include "shopserver/convert/HtmlTags.h"
#include "shopserver/convert/IsoArticleConverter.h"

namespace kez {

void IsoArticleConverter::writeHtml(std::string& output) const
{
    for (const ContentItem& item : items_) {
        switch (item.type) {
        case ContentType::Paragraphs: writeParagraphs(item, output); break;
        case ContentType::Table: writeTable(item, output); break;
        case ContentType::NumberedList: writeNumberedList(item, output); break;
        }
    }
}

// Each text line ends with a line break, and a run of blank lines adds one more. Every segment
// of a line is written, one blank apart.
void IsoArticleConverter::writeParagraphs(const ContentItem& item, std::string& output) const
{
    size_t i = 0;
    while (i < item.lines.size() && document_[item.lines[i]].is(LineKind::Blank))
        ++i;
    if (i == item.lines.size())
        return;
    output += tag::paragraph;
    int blanks = 0;
    for (; i < item.lines.size(); ++i) {
        const TextLine& line = document_[item.lines[i]];
        if (!line.is(LineKind::Blank) && !line.segments.empty()) {
            bool first = true;
            for (const TextSegment& segment : line.segments) {
                if (segment.text.empty())
                    continue;
                if (!first)
                    output += ' ';
                output += segment.text;
                first = false;
            }
            htmlLineBreak(output);
            blanks = 1;
        } else if (blanks < 2) {
            htmlLineBreak(output);
            ++blanks;
        }
    }
    output += tag::paragraphEnd;
}

void IsoArticleConverter::writeTable(const ContentItem& item, std::string& output) const
{
    const auto& lines = item.lines;
    if (document_[lines.front()].isDotDrawn())
        htmlTableStart(output, {"100%", 0, 1, 1});
    else
        htmlTableStart(output, {{}, 0, 1, 10});
    // A spacer row follows a row when the next dot-drawn line after it starts a new row.
    std::vector<bool> spacerAfter(lines.size(), false);
    bool spacer = false;
    for (size_t i = lines.size(); i-- > 0;) {
        spacerAfter[i] = spacer;
        const TextLine& line = document_[lines[i]];
        if (line.isDotDrawn())
            spacer = line.is(LineKind::DotDrawRow);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = document_[lines[i]];
        if (line.is(LineKind::TableGap))
            continue;
        htmlRowStart(output, kValignNone);
        const HtmlCell cell{kValignTop, line.isDotDrawn() ? "1" : ""};
        for (const TextSegment& segment : line.segments) {
            htmlCellStart(output, cell);
            output += segment.text;
            output += tag::cellEnd;
        }
        output += tag::rowEnd;
        if (spacerAfter[i]) {
            htmlRowStart(output, kValignNone);
            htmlCellStart(output, {kValignNone, "8"});
            output += tag::cellEnd;
            output += tag::rowEnd;
        }
    }
    output += tag::tableEnd;
}

// The first segment of each line is the marker, which the list's own numbering replaces.
void IsoArticleConverter::writeNumberedList(const ContentItem& item, std::string& output) const
{
    for (std::int32_t i = 0; i < item.listDepth; ++i)
        htmlBulletListStart(output);
    htmlOrderedListStart(output, item.listKind, item.listStart + 1);
    for (size_t index : item.lines) {
        output += tag::listItem;
        const auto& segments = document_[index].segments;
        if (segments.size() > 1)
            output += segments[1].text;
    }
    output += tag::orderedListEnd;
    for (std::int32_t i = 0; i < item.listDepth; ++i)
        output += tag::bulletListEnd;
}

}  // namespace kez
