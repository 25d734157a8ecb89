// Laying out the rich edit control's paragraphs into lines, and drawing them.

#include <algorithm>

#include "platform/gui/internal/RichText.h"

namespace platform::gui {

namespace {

// Half an inch, used when none of the paragraph's own tab stops lies to the right of the text.
constexpr int kDefaultTab = 720;  // twips

// Multiplies in 64 bits to avoid overflow and cuts towards zero: 720 twips at 96 dpi are 48
// pixels.
int toPixels(int twips, int dpi)
{
    return static_cast<int>(static_cast<long long>(twips) * dpi / 1440);
}

struct FontMetrics {
    int ascent = 0;
    int height = 0;
};

// The former font is selected again before returning, because a font can't be deleted properly
// while it is selected into a device context.
FontMetrics metricsOf(HDC hdc, HFONT font)
{
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    return {tm.tmAscent, tm.tmHeight};
}

int widthOf(HDC hdc, HFONT font, std::string_view text)
{
    if (text.empty())
        return 0;
    HGDIOBJ old = SelectObject(hdc, font);
    SIZE size{};
    GetTextExtentPoint32A(hdc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(hdc, old);
    return size.cx;
}

}  // namespace

RichLayout::RichLayout(const RichDocument& document, HDC device, int width)
    : width_(std::max(1, width)), dpiX_(GetDeviceCaps(device, LOGPIXELSX)),
      dpiY_(GetDeviceCaps(device, LOGPIXELSY))
{
    // A device that reports no resolution is treated as 96 dpi, so that fonts and indents don't
    // shrink to nothing.
    if (dpiX_ <= 0)
        dpiX_ = 96;
    if (dpiY_ <= 0)
        dpiY_ = 96;
    int cp = 0;
    int y = 0;
    for (size_t i = 0; i < document.paragraphs.size(); ++i) {
        layParagraph(document.paragraphs[i], cp, y, device);
        if (i + 1 < document.paragraphs.size()) {
            // A paragraph break counts as two characters, as in RichDocument::text, and belongs to
            // the paragraph's last line. Paragraphs "ab" and "cde" give lines covering 0 to 4 and
            // 4 to 7. The last paragraph has no break.
            cp += 2;
            lines_.back().cpEnd = cp;
            lines_.back().breakLength = 2;
        }
    }
}

RichLayout::~RichLayout()
{
    // The layout owns the fonts it made. draw puts the device's own font back, so none of these is
    // left selected there.
    for (auto& [style, font] : fonts_)
        DeleteObject(font);
}

HFONT RichLayout::fontFor(const CharStyle& style) const
{
    // Each distinct style gets one font, made when it is first needed and kept for both measuring
    // and drawing.
    for (const auto& [s, font] : fonts_)
        if (s == style)
            return font;
    // There are 144 half points to the inch, so 24 of them at 96 dpi give 16 pixels. The minus
    // sign asks for that character height instead of a cell height.
    int height = -static_cast<int>(static_cast<long long>(style.halfPoints) * dpiY_ / 144);
    HFONT font =
        CreateFontA(height, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic,
                    style.underline, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, style.face.c_str());
    fonts_.emplace_back(style, font);
    return font;
}

// Appends the paragraph's lines to lines_ and moves cp and y on past them. Lines are filled word
// by word; finish closes one and starts the next.
void RichLayout::layParagraph(const Paragraph& paragraph, int& cp, int& y, HDC hdc)
{
    int left = toPixels(paragraph.leftIndent, dpiX_);
    // Indents wider than the layout still leave one pixel, so the clamp below has a valid range.
    int right = std::max(left + 1, width_ - toPixels(paragraph.rightIndent, dpiX_));
    y += toPixels(paragraph.spaceBefore, dpiY_);

    LaidOutLine line;
    // A negative first indent hangs the first line out to the left, but not beyond the edge. Later
    // lines start at left.
    int x = std::clamp(left + toPixels(paragraph.firstIndent, dpiX_), 0, right - 1);
    int descent = 0;
    int pieceEnd = -1;  // where the last piece ends, to add to it what follows at once
    line.cpStart = cp;
    line.top = y;

    auto fit = [&](const CharStyle& style) {
        FontMetrics m = metricsOf(hdc, fontFor(style));
        line.ascent = std::max(line.ascent, m.ascent);
        descent = std::max(descent, m.height - m.ascent);
    };
    auto place = [&](const CharStyle& style, std::string_view text, int width) {
        fit(style);
        // Text is joined to the last piece only if it comes from the same run and starts where
        // that piece ended. The style is kept as a pointer into the document, which must therefore
        // outlive the layout.
        if (!line.pieces.empty() && line.pieces.back().style == &style && pieceEnd == x)
            line.pieces.back().text.append(text);
        else
            line.pieces.push_back({x, std::string(text), &style});
        x += width;
        pieceEnd = x;
    };
    auto finish = [&](int endCp, const CharStyle& markStyle) {
        // A line with no text or tab takes its height from the given style, so empty lines still
        // take up room.
        if (line.ascent == 0)
            fit(markStyle);
        line.height = line.ascent + descent;
        line.cpEnd = endCp;
        // Alignment moves the whole line; the trailing blanks do not count.
        int used = 0;
        for (const auto& piece : line.pieces) {
            std::string_view shown = piece.text;
            while (!shown.empty() && shown.back() == ' ')
                shown.remove_suffix(1);
            used = std::max(used, piece.x + widthOf(hdc, fontFor(*piece.style), shown));
        }
        // With the right edge at 200 and text up to 120, right alignment moves the line by 80 and
        // centring by 40. Justified text is set like left-aligned text.
        int shift = paragraph.alignment == Alignment::Right    ? right - used
                    : paragraph.alignment == Alignment::Center ? (right - used) / 2
                                                               : 0;
        // A line that is too wide gives a negative shift and stays where it is, instead of losing
        // its start on the left.
        if (shift > 0)
            for (auto& piece : line.pieces)
                piece.x += shift;
        y += line.height;
        lines_.push_back(std::move(line));
        // The old line was moved into lines_, so a new one is set up here, starting where the last
        // ended in both characters and height.
        line = LaidOutLine{};
        line.cpStart = endCp;
        line.top = y;
        descent = 0;
        pieceEnd = -1;
        x = left;
    };

    for (const TextRun& run : paragraph.runs) {
        HFONT font = fontFor(run.style);
        const std::string& text = run.text;
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            // A line break inside the paragraph is one character and counts as part of the line it
            // ends. That line is already in lines_, so its break length is set there.
            if (c == '\v') {
                finish(cp + 1, run.style);
                lines_.back().breakLength = 1;
                ++cp;
                ++i;
                continue;
            }
            if (c == '\t') {
                int stop = 0;
                // The first stop beyond x wins, which relies on the tabs being sorted in ascending
                // order.
                for (int tab : paragraph.tabs)
                    if (toPixels(tab, dpiX_) > x) {
                        stop = toPixels(tab, dpiX_);
                        break;
                    }
                if (stop == 0) {
                    int step = std::max(1, toPixels(kDefaultTab, dpiX_));
                    // The next multiple of the default step: from x = 100 with a step of 48 the
                    // text goes on at 144.
                    stop = (x / step + 1) * step;
                }
                fit(run.style);
                // A tab makes no piece. Since x moves away from pieceEnd, the text after it starts
                // a piece of its own.
                x = stop;
                ++cp;
                ++i;
                continue;
            }
            // A word with the blanks after it; blanks may run past the right edge.
            size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\v')
                ++end;
            size_t wordEnd = end;
            while (end < text.size() && text[end] == ' ')
                ++end;
            std::string_view word(text.data() + i, wordEnd - i);
            std::string_view blanks(text.data() + wordEnd, end - wordEnd);
            int width = widthOf(hdc, font, word);
            // Only the word has to fit, not its blanks. At the start of an empty line it is not
            // wrapped, as the next line would have no more room; the loop below cuts it instead.
            if (x + width > right && (!line.pieces.empty() || x > left)) {
                finish(cp, run.style);
            }
            // A word wider than the whole line is cut where it stops fitting.
            while (!word.empty() && x + width > right) {
                size_t n = word.size();
                // At least one character is taken even if it is too wide, so the loop always gets
                // further. With characters of 10 pixels and room for 45, a word of 10 is cut into
                // 4, 4 and 2.
                while (n > 1 && x + widthOf(hdc, font, word.substr(0, n)) > right)
                    --n;
                place(run.style, word.substr(0, n), widthOf(hdc, font, word.substr(0, n)));
                cp += static_cast<int>(n);
                word.remove_prefix(n);
                width = widthOf(hdc, font, word);
                if (!word.empty())
                    finish(cp, run.style);
            }
            if (!word.empty() || !blanks.empty()) {
                std::string piece(word);
                piece.append(blanks);
                place(run.style, piece, width + widthOf(hdc, font, blanks));
            }
            // The parts cut off above have already been counted; word now holds only what was
            // left.
            cp += static_cast<int>(word.size() + blanks.size());
            i = end;
        }
    }
    // Done even for an empty paragraph, so each paragraph has at least one line and the
    // constructor can use lines_.back().
    finish(cp, paragraph.endStyle);
    y += toPixels(paragraph.spaceAfter, dpiY_);
}

int RichLayout::lineOf(int cp) const
{
    // The end of a line is exclusive: with lines ending at 4 and 7, position 4 is on the second. A
    // position past the end gives the last line.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (cp < lines_[i].cpEnd)
            return static_cast<int>(i);
    return lines_.empty() ? 0 : static_cast<int>(lines_.size()) - 1;
}

void RichLayout::draw(HDC hdc, int first, int last, int left, int top, COLORREF defaultColor) const
{
    if (first < 0 || first >= static_cast<int>(lines_.size()))
        return;
    last = std::min(last, static_cast<int>(lines_.size()));
    // Tops are taken relative to the first line drawn, so that line appears at top wherever it
    // stands in the document.
    int origin = lines_[static_cast<size_t>(first)].top;
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = GetTextColor(hdc);
    HGDIOBJ oldFont = nullptr;
    for (int i = first; i < last; ++i) {
        const LaidOutLine& line = lines_[static_cast<size_t>(i)];
        for (const auto& piece : line.pieces) {
            HFONT font = fontFor(*piece.style);
            HGDIOBJ previous = SelectObject(hdc, font);
            // Only the first selection returns the device's own font; later ones return fonts of
            // this layout.
            if (!oldFont)
                oldFont = previous;
            FontMetrics m = metricsOf(hdc, font);
            SetTextColor(hdc,
                         piece.style->color == CLR_INVALID ? defaultColor : piece.style->color);
            // A piece with a smaller ascent is moved down to the common baseline: 8 pixels for an
            // ascent of 12 in a line with 20.
            TextOutA(hdc, left + piece.x, top + line.top - origin + line.ascent - m.ascent,
                     piece.text.data(), static_cast<int>(piece.text.size()));
        }
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
}

}  // namespace platform::gui
