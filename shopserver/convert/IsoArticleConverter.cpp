/*
 * Turns ISO article text into HTML in two stages. parse reads token after token and lets handle
 * append to the open run, segment_, which moves into the open line, line_, at column changes and
 * line ends; finished lines gather in document_. run then writes them through the layout
 * recognition or, in block mode, through a block tree. Runs already hold HTML, so later stages
 * must not escape them again. The open style and the centring live in the context, so they outlast
 * both a line and a conversion.
 */
#include "shopserver/convert/IsoArticleConverter.h"

#include <algorithm>

#include "shopserver/convert/BlockTree.h"
#include "shopserver/convert/HtmlTags.h"
#include "shopserver/convert/IsoArticleReader.h"

namespace kez {

namespace {

// Texts of the special characters 1 to 11.
constexpr std::string_view kSpecialCharacters[] = {
    "&#176;", ">=", "<=", "&nbsp;", "&#183;", "&#177;", "&#165;", "&#169;", "&#164;", "&#247;",
    "&#161;",
};

std::string_view styleStartTag(std::int32_t style)
{
    switch (style) {
    case Bold: return tag::bold;
    case Italic: return tag::italic;
    case Underline: return tag::underline;
    default: return {};
    }
}

std::string_view styleEndTag(std::int32_t style)
{
    switch (style) {
    case Bold: return tag::boldEnd;
    case Italic: return tag::italicEnd;
    case Underline: return tag::underlineEnd;
    default: return {};
    }
}

void appendAnchor(std::string& out, std::string_view href, std::string_view text)
{
    htmlAnchorStart(out, {href, {}});
    out += text;
    out += tag::anchorEnd;
}

}  // namespace

IsoArticleConverter::IsoArticleConverter(ConversionContext& context, bool blockMode)
    : context_(context), blockMode_(blockMode)
{
}

void IsoArticleConverter::run(std::string_view input, std::string& output)
{
    if (input.empty() || input.front() == '\0')
        return;
    parse(input);
    if (!blockMode_) {
        recogniseLayout();
        writeHtml(output);
        return;
    }
    markPreformatted(document_);
    buildBlockTree(document_)->writeHtml(output);
}

void IsoArticleConverter::parse(std::string_view input)
{
    input = input.substr(0, input.find('\0'));
    document_.clear();
    document_.reserve(static_cast<size_t>(std::count(input.begin(), input.end(), '\n')) + 1);
    items_.clear();
    segment_.reset();
    line_ = {};
    wrapping_ = true;
    IsoToken token;
    // The end of text is handled too, so that a last line without a line feed is stored: "a\n"
    // gives two lines, the second one empty.
    do {
        token.reset();
        token.read(input, context_);
        handle(token, input);
    } while (token.kind != IsoItem::EndOfText);
}

void IsoArticleConverter::handle(const IsoToken& token, std::string_view& input)
{
    std::string& text = segment_.text;
    switch (token.kind) {
    case IsoItem::LineMark:
        if (token.lineBreakMark) {
            flushSegment();
            line_.kind = LineKind::Text;
            document_.push_back(std::move(line_));
            line_ = {};
        } else {
            line_.kind = LineKind::Marked;
        }
        break;
    case IsoItem::Size:
        // Size 10 is the base and 5 one step: 20 gives +2, 5 gives -1. The division drops the
        // remainder, so 12 gives 0 and writes no tag.
        if (std::int32_t steps = (token.size - 10) / 5; steps != 0) {
            segment_.fontOpen = true;
            htmlFontStart(text, steps);
        }
        break;
    case IsoItem::Style:
        segment_.style = token.style;
        applyStyle();
        break;
    case IsoItem::Column:
        if (!text.empty())
            closeFontAndFlush();
        segment_.column = token.column;
        break;
    case IsoItem::DotBreak: {
        // Saved before the flush resets the segment, so that the style can be opened again in the
        // next run.
        std::int32_t style = segment_.style;
        line_.kind = LineKind::DotDrawRow;
        closeFontAndFlush();
        if (style != Normal) {
            segment_.text += styleStartTag(style);
            segment_.style = style;
        }
        segment_.column = -1;
        break;
    }
    case IsoItem::Wrap:
        if (blockMode_) {
            // The wrap state holds for the lines that follow, where endLine applies it. Turning
            // wrapping on again leaves the current line's kind as it is.
            wrapping_ = token.wrap != 0;
            if (!wrapping_)
                line_.kind = LineKind::Preformatted;
        } else if (line_.is(LineKind::Blank)) {
            // Provisional: endLine turns the line into Text or Blank when it ends up with fewer
            // than two runs.
            line_.kind = LineKind::Columns;
        }
        break;
    // The whole anchor is written at once with a fixed label, so the text up to LinkEnd stands
    // behind it as ordinary text.
    case IsoItem::Link: {
        std::string href;
        appendDecimal(href, token.linkTarget);
        appendAnchor(text, href, "Hyper Link");
        break;
    }
    case IsoItem::LinkEnd: line_.kind = LineKind::Text; break;
    case IsoItem::Figure: {
        line_.kind = LineKind::Text;
        // The text behind the sequence becomes the address and is not shown; the parameter serves
        // only when there is no such text.
        std::string href(takeTextRun(input));
        if (href.empty())
            appendDecimal(href, token.figure);
        appendAnchor(text, href, "Figure");
        break;
    }
    case IsoItem::Justification: applyJustification(token.justification); break;
    case IsoItem::SpecialCharacter:
        if (token.specialCharacter >= 1 && token.specialCharacter <= 11)
            text += kSpecialCharacters[token.specialCharacter - 1];
        break;
    case IsoItem::Text: appendTextRun(text, takeTextRun(input)); break;
    case IsoItem::LineEnd:
    case IsoItem::EndOfText: endLine(); break;
    case IsoItem::Ignored: break;
    }
}

void IsoArticleConverter::flushSegment()
{
    line_.segments.push_back(std::move(segment_));
    segment_.reset();
}

void IsoArticleConverter::closeFontAndFlush()
{
    if (segment_.fontOpen)
        segment_.text += tag::fontEnd;
    flushSegment();
}

void IsoArticleConverter::endLine()
{
    if (!segment_.text.empty())
        closeFontAndFlush();
    auto& segments = line_.segments;
    // Settles the kind by the number of runs. A Columns line with one filled run becomes Text,
    // while a Blank line with two runs, as a column move between texts leaves it, becomes Columns.
    // Marked, Text and Preformatted lines stay as they are.
    if (line_.is(LineKind::Columns) || line_.is(LineKind::DotDrawRow)) {
        if (segments.size() == 1)
            line_.kind = segments.front().text.empty() ? LineKind::Blank : LineKind::Text;
        else if (segments.empty())
            line_.kind = LineKind::Blank;
    }
    if (line_.is(LineKind::Blank)) {
        if (segments.size() == 1 && !segments.front().text.empty())
            line_.kind = LineKind::Text;
        else if (segments.size() >= 2)
            line_.kind = LineKind::Columns;
    }
    document_.push_back(std::move(line_));
    line_ = {};
    if (blockMode_ && !wrapping_)
        line_.kind = LineKind::Preformatted;
}

// The open style outlives the conversion: an article that leaves bold open has it closed by the
// next article's first closing sequence.
void IsoArticleConverter::applyStyle()
{
    std::int32_t& open = context_.openStyle;
    if (segment_.style != Plain) {
        if (std::string_view start = styleStartTag(segment_.style); !start.empty()) {
            segment_.text += start;
            open = segment_.style;
        }
        return;
    }
    // The end tag follows the context's open style, not the segment's, because a flush resets the
    // segment while the tag is still open.
    if (std::string_view end = styleEndTag(open); !end.empty()) {
        segment_.text += end;
        segment_.style = Normal;
    }
    open = Normal;
}

void IsoArticleConverter::applyJustification(std::int32_t justification)
{
    // Works as a switch: justification 2 opens "<CENTER>" and the next justification, whatever its
    // value, closes it. Justification 1 writes no tag, yet the next one is likewise used up in
    // returning to 0.
    std::int32_t& centring = context_.centring;
    if (centring == 0 && justification == 1) {
        centring = 1;
    } else if (centring == 0 && justification == 2) {
        centring = 2;
        segment_.text += tag::center;
    } else {
        // Only the centring ends here: a size stays open to the column or line end, so the
        // text after the centred part keeps it. A size set before the centring thus encloses
        // it; one set inside it is ended by a browser with the centring and taken up again
        // for the text after it, up to its own end tag.
        if (centring == 2)
            segment_.text += tag::centerEnd;
        centring = 0;
    }
}

}  // namespace kez
