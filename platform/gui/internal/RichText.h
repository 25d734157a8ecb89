#pragma once
// The rich edit control's text (internal to platform/gui): paragraphs of styled runs, read from
// RTF or plain text, and laid out into lines on a device at a width.
//
// Character positions count as the control reports them: every character of a run is one, a
// paragraph end two ("\r\n"); the last paragraph has no end.
//
// The RTF reader takes the part of RTF that plain documents of word processors use: the font
// and colour tables, paragraphs (\par, \pard, alignment, indents, space before and after, tab
// stops), character formatting (\plain, \b, \i, \ul, \f, \fs, \cf), \tab, \line, special
// characters, \'hh and \u escapes. Other destinations are skipped, unknown control words
// ignored; malformed input (unbalanced braces, cut-off escapes, huge numbers) reads as far as
// it makes sense and never fails. Input that does not start with "{\rtf" is taken as plain text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace platform::gui {

struct CharStyle {
    std::string face = "Times New Roman";
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    COLORREF color = CLR_INVALID;  // the control's text colour

    bool operator==(const CharStyle&) const = default;
};

struct TextRun {
    std::string text;  // CP1252; '\t' a tab, '\v' a line break
    CharStyle style;
};

enum class Alignment { Left, Center, Right, Justify };

struct Paragraph {
    std::vector<TextRun> runs;
    CharStyle endStyle;  // the paragraph mark's style (an empty paragraph's height)
    Alignment alignment = Alignment::Left;
    int leftIndent = 0;  // twips
    int rightIndent = 0;
    int firstIndent = 0;  // added to the left indent on the first line
    int spaceBefore = 0;
    int spaceAfter = 0;
    std::vector<int> tabs;  // twips from the left margin

    int length() const;  // characters, without the paragraph end
};

struct RichDocument {
    std::vector<Paragraph> paragraphs{Paragraph{}};

    // The text as WM_GETTEXT gives it.
    std::string text() const;
    int length() const;
};

// Reads RTF (or plain text, when the input is not RTF).
RichDocument readRtf(std::string_view input);
RichDocument readPlainText(std::string_view input);

// A laid-out line: its characters, its place (device pixels, from the top of the text) and the
// pieces of text drawn on it.
struct LaidOutLine {
    struct Piece {
        int x;
        std::string text;
        const CharStyle* style;
    };
    int cpStart = 0;
    int cpEnd = 0;        // after the line, its paragraph end or line break included
    int breakLength = 0;  // 2 for a paragraph end, 1 for a line break
    int top = 0;
    int height = 0;
    int ascent = 0;
    std::vector<Piece> pieces;
};

// The lines of a document laid out for a device (its LOGPIXELS) at a width in its pixels.
class RichLayout {
public:
    RichLayout(const RichDocument& document, HDC device, int width);
    ~RichLayout();
    RichLayout(const RichLayout&) = delete;
    RichLayout& operator=(const RichLayout&) = delete;

    const std::vector<LaidOutLine>& lines() const { return lines_; }
    int width() const { return width_; }
    int dpi() const { return dpiY_; }
    // The line holding a character position (the last line for positions past the end).
    int lineOf(int cp) const;

    // Draws lines [first, last) with the top of line `first` at `top`, left edge at `left`.
    void draw(HDC hdc, int first, int last, int left, int top, COLORREF defaultColor) const;

private:
    HFONT fontFor(const CharStyle& style) const;
    void layParagraph(const Paragraph& paragraph, int& cp, int& y, HDC hdc);

    int width_;
    int dpiX_;
    int dpiY_;
    std::vector<LaidOutLine> lines_;
    mutable std::vector<std::pair<CharStyle, HFONT>> fonts_;
};

}  // namespace platform::gui
