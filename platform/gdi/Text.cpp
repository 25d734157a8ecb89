// Fonts and text output: CreateFont, metrics and extents, TextOut, ExtTextOut, DrawText and
// tabbed text.

#include <algorithm>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/Pixels.h"
#include "platform/os/LastError.h"

using namespace platform;
using namespace platform::gui;

namespace {


// Realizes the font on first use and keeps the face in the Font object, so each DC that selects
// the same font shares it. The DC must have a font selected. Since the face is not rebuilt, a
// later change to logFont would not show.
const FontFace& faceOf(DeviceContext& dc)
{
    Font& font = *dc.state.font;
    if (!font.face)
        font.face = realizeFont(font.logFont);
    return *font.face;
}

// A negative length means the text runs to its terminating NUL. Null text gives an empty view
// whatever the length. The view points into the caller's buffer, which must outlive it.
std::string_view textOf(const char* text, int length)
{
    if (!text)
        return {};
    return length < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(length));
}

bool antialiased(const DeviceContext& dc)
{
    BYTE quality = dc.state.font->logFont.lfQuality;
    // A monochrome surface has no intermediate shades for smoothed edges, so it gets plain ones
    // whatever quality the font asks for.
    return !dc.monochrome() && quality != NONANTIALIASED_QUALITY;
}

// Draws one run of text with its cell's top-left at a device point, with the opaque background
// when the DC asks for one, inside an optional device clip rectangle.
void paintRun(DeviceContext& dc, POINT topLeft, std::string_view text, const RECT* clip,
              int underlineAt = -1)
{
    const FontFace& face = faceOf(dc);
    int extra = dc.state.charExtra;
    int width = face.width(text, extra);
    int height = face.metrics().tmHeight;
    // Captures the locals by reference, so it has to run before paintRun returns. Both output
    // paths below use it and so draw the same thing.
    auto paint = [&](cairo_t* cr) {
        // The background covers the whole character cell, not just the glyphs, and must come first
        // or it would hide them.
        if (dc.state.bkMode == OPAQUE) {
            std::uint32_t bk = dc.pixel(dc.state.bkColor);
            setSourcePixel(cr, bk);
            cairo_rectangle(cr, topLeft.x, topLeft.y, width, height);
            cairo_fill(cr);
        }
        face.draw(cr, topLeft.x, topLeft.y, text, dc.pixel(dc.state.textColor), extra,
                  antialiased(dc), underlineAt);
    };
    // A DC with a device hands over the drawing together with the clip; otherwise the text goes
    // straight to the DC's own cairo context.
    if (dc.device) {
        dc.device->drawText(dc, clip, paint);
        return;
    }
    cairo_t* cr = dc.begin();
    if (!cr)
        return;
    // The clip has to be set before anything is painted, so that it limits the background as well
    // as the glyphs.
    if (clip) {
        cairo_rectangle(cr, clip->left, clip->top, rectWidth(*clip), rectHeight(*clip));
        cairo_clip(cr);
    }
    paint(cr);
    dc.end();
}

// The cell's top-left corner for a reference point under the DC's text alignment.
POINT alignedTopLeft(const DeviceContext& dc, POINT device, int width, const TEXTMETRICA& tm)
{
    UINT align = dc.state.textAlign;
    POINT p = device;
    // TA_CENTER contains the TA_RIGHT bit, so the whole mask is compared and centring is tested
    // first; a plain bit test would take right-aligned text for centred. A width of 51 moves the
    // corner 25 to the left.
    if ((align & TA_CENTER) == TA_CENTER)
        p.x -= width / 2;
    else if (align & TA_RIGHT)
        p.x -= width;
    // The same holds here: TA_BASELINE contains the TA_BOTTOM bit. With neither, the reference
    // point is already the top of the cell.
    if ((align & TA_BASELINE) == TA_BASELINE)
        p.y -= tm.tmAscent;
    else if (align & TA_BOTTOM)
        p.y -= tm.tmHeight;
    return p;
}

// The x offset of the tab stop after `pos` (relative to the text origin).
int nextTabStop(int pos, int count, const int* stops, int origin, int defaultWidth)
{
    // A position exactly on a stop moves on to the next one: with a width of 48, both 48 and 50
    // give 96. The default width must not be 0, which the caller sees to.
    if (count <= 0 || !stops)
        return (pos / defaultWidth + 1) * defaultWidth;
    // A single stop repeats at multiples of itself. A stop of 0 or less leaves the position where
    // it is.
    if (count == 1)
        return stops[0] > 0 ? (pos / stops[0] + 1) * stops[0] : pos;
    // Stops are expected in ascending order; the first one beyond the position wins. With stops
    // 100 and 200, origin 20 and position 90, the first lies at 80 and is passed, so the result is
    // 180. Beyond the last stop the default width takes over.
    for (int i = 0; i < count; ++i)
        if (stops[i] - origin > pos)
            return stops[i] - origin;
    return (pos / defaultWidth + 1) * defaultWidth;
}

// Walks the text piece by piece between tabs, for both drawing and measuring, so the two agree on
// the positions. Returns the width in the low word and the cell height in the high word, or 0
// without a DC.
LONG tabbedText(HDC hdc, int x, int y, std::string_view text, int count, const int* stops,
                int origin, bool draw)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return 0;
    const FontFace& face = faceOf(*dc);
    int defaultWidth = std::max<LONG>(1, face.metrics().tmAveCharWidth * 8);
    int pos = 0;
    size_t start = 0;
    // The start may equal the text size: after a trailing tab one more empty piece is handled,
    // which ends the loop.
    while (start <= text.size()) {
        size_t tab = text.find('\t', start);
        std::string_view piece = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (draw && !piece.empty())
            TextOutA(hdc, x + pos, y, piece.data(), static_cast<int>(piece.size()));
        pos += face.width(piece, dc->state.charExtra);
        if (tab == std::string_view::npos)
            break;
        // Stops are measured from the tab origin but pos from the text's x, so the difference of
        // the two is passed on.
        pos = nextTabStop(pos, count, stops, origin - x, defaultWidth);
        start = tab + 1;
    }
    return MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(face.metrics().tmHeight));
}

struct TextLine {
    std::string text;
    // Index into text of the character to underline, or -1 for none.
    int underlineAt = -1;
    int width = 0;
};

// Removes mnemonic ampersands: "&x" marks x, "&&" is one ampersand.
std::string stripPrefixes(std::string_view text, int& underlineAt)
{
    // "Save &As" becomes "Save As" with the mark at 5, and "A && B" becomes "A & B" with no mark.
    // With several marks the last one counts, and a lone ampersand at the end is dropped.
    std::string out;
    underlineAt = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (i + 1 < text.size()) {
                // The marked character is appended in the next round, so its index is the present
                // length of the output.
                underlineAt = static_cast<int>(out.size());
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string expandTabs(std::string_view text, const FontFace& face, int tabWidth)
{
    std::string out;
    int pos = 0;
    // At least 1, because the loop below would not end if a space had no width.
    int space = std::max(1, face.advance(' '));
    for (char c : text) {
        if (c == '\t') {
            int next = (pos / tabWidth + 1) * tabWidth;
            // Whole spaces can overshoot the stop: from 20 to a stop at 48 with spaces of 5 it
            // takes six, which ends at 50. The next tab counts from there.
            while (pos < next) {
                out += ' ';
                pos += space;
            }
        } else {
            out += c;
            pos += face.advance(static_cast<unsigned char>(c));
        }
    }
    return out;
}

// Splits a paragraph into lines no wider than `width`, breaking between words.
std::vector<std::string> wrap(std::string_view paragraph, const FontFace& face, int extra,
                              int width)
{
    // Fills lines greedily, one word and the spaces after it at a time. There is always at least
    // one line in the result, so an empty paragraph keeps its height as a blank line.
    std::vector<std::string> lines;
    std::string line;
    int lineWidth = 0;
    size_t i = 0;
    while (i < paragraph.size()) {
        size_t wordEnd = i;
        while (wordEnd < paragraph.size() && paragraph[wordEnd] != ' ')
            ++wordEnd;
        std::string_view word = paragraph.substr(i, wordEnd - i);
        size_t spaceEnd = wordEnd;
        while (spaceEnd < paragraph.size() && paragraph[spaceEnd] == ' ')
            ++spaceEnd;
        int wordWidth = face.width(word, extra);
        // A word wider than the box goes on a line of its own and is not split, since an empty
        // line is never broken. A line that fills the width exactly still fits.
        if (!line.empty() && lineWidth + wordWidth > width) {
            // Spaces at the break are dropped, so they do not shift centred or right-aligned
            // lines. DrawTextA relies on this when it works out where the next piece starts.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            lines.push_back(line);
            line.clear();
            lineWidth = 0;
        }
        line += word;
        lineWidth += wordWidth;
        std::string_view spaces = paragraph.substr(wordEnd, spaceEnd - wordEnd);
        line += spaces;
        lineWidth += face.width(spaces, extra);
        i = spaceEnd;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    lines.push_back(line);
    return lines;
}

std::string ellipsize(const std::string& text, const FontFace& face, int extra, int width)
{
    if (face.width(text, extra) <= width)
        return text;
    const std::string dots = "...";
    int dotsWidth = face.width(dots, extra);
    std::string out;
    int used = 0;
    for (char c : text) {
        int w = face.advance(static_cast<unsigned char>(c)) + extra;
        // Room for the dots is kept from the start. With characters of 7, dots of 9 and a width of
        // 40, four characters fit (28 + 9 = 37) and a fifth would need 44. If not even one fits,
        // the dots stand alone and may exceed the width.
        if (used + w + dotsWidth > width)
            break;
        out += c;
        used += w;
    }
    return out + dots;
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (!logFont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->logFont = *logFont;
    // The caller may have filled the whole array without a terminator. The face itself is looked
    // up later, when the font is first used.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(addGdiObject(font));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  const char* face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Any nonzero flag becomes 1; a bare cast to BYTE would turn 256 into 0.
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // The structure starts zeroed and the last byte is not written, so a long name is cut but
    // stays terminated. A null face leaves the name empty.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !metrics)
        return FALSE;
    *metrics = faceOf(*dc).metrics();
    return TRUE;
}

int GetTextFaceA(HDC hdc, int size, char* face)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return 0;
    // The face asked for: the program sees the Windows name, whichever font stands in for it.
    std::string name(dc->state.font->logFont.lfFaceName,
                     strnlen(dc->state.font->logFont.lfFaceName, LF_FACESIZE));
    // A font created without a name reports the family that was found for it.
    if (name.empty())
        name = faceOf(*dc).family();
    // Without a buffer the result is the size needed, terminator included: 6 for "Arial".
    if (!face)
        return static_cast<int>(name.size()) + 1;
    if (size <= 0)
        return 0;
    // A short buffer gets a cut but terminated name: "Arial" in 4 bytes becomes "Ari". The count
    // returned here leaves out the terminator.
    int n = std::min<int>(size - 1, static_cast<int>(name.size()));
    std::memcpy(face, name.data(), static_cast<size_t>(n));
    face[n] = '\0';
    return n;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size)
{
    auto dc = findDcOrError(hdc);
    // A negative length is refused here, although textOf would accept it. A null text is fine when
    // the length is 0.
    if (!dc || !size || length < 0 || (!text && length))
        return FALSE;
    const FontFace& face = faceOf(*dc);
    size->cx = face.width(textOf(text, length), dc->state.charExtra);
    size->cy = face.metrics().tmHeight;
    return TRUE;
}

BOOL GetTextExtentExPointA(HDC hdc, const char* text, int length, int maxExtent, int* fit,
                           int* dx, SIZE* size)
{
    auto dc = findDcOrError(hdc);
    if (!dc || length < 0 || (!text && length))
        return FALSE;
    const FontFace& face = faceOf(*dc);
    int total = 0;
    int fitting = 0;
    // The sum goes on past maxExtent, so dx and size cover the whole text. Three characters of 7
    // with a limit of 15 give dx 7, 14, 21, a fit of 2 and a width of 21.
    for (int i = 0; i < length; ++i) {
        total += face.advance(static_cast<unsigned char>(text[i])) + dc->state.charExtra;
        if (dx)
            dx[i] = total;
        if (total <= maxExtent)
            fitting = i + 1;
    }
    if (fit)
        *fit = fitting;
    if (size)
        *size = {total, face.metrics().tmHeight};
    return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int* widths)
{
    auto dc = findDcOrError(hdc);
    // The range includes both ends, so widths needs last - first + 1 entries. Codes stop at 0xFF
    // because characters are single bytes.
    if (!dc || !widths || first > last || last > 0xFF)
        return FALSE;
    const FontFace& face = faceOf(*dc);
    // These are bare advances, without the DC's extra spacing that the extent functions add.
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = face.advance(static_cast<unsigned char>(c));
    return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, int* widths)
{
    return GetCharWidth32A(hdc, first, last, widths);
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length)
{
    // A negative length draws nothing. Without the max, -1 would survive the casts and reach
    // textOf as "up to the terminator".
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(0, length)),
                       nullptr);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text,
                 UINT length, const int* dx)
{
    auto dc = findDcOrError(hdc);
    if (!dc || (!text && length))
        return FALSE;
    std::string_view s = textOf(text, static_cast<int>(length));
    const FontFace& face = faceOf(*dc);
    RECT deviceRect{};
    if (rect)
        deviceRect = dc->toDevice(*rect);
    // ETO_OPAQUE fills the rectangle whatever the background mode and even without text, so a call
    // with length 0 serves as a plain fill. It has to come before the text.
    if (rect && (options & ETO_OPAQUE)) {
        if (cairo_t* cr = dc->begin()) {
            std::uint32_t bk = dc->pixel(dc->state.bkColor);
            setSourcePixel(cr, bk);
            cairo_rectangle(cr, deviceRect.left, deviceRect.top, rectWidth(deviceRect),
                            rectHeight(deviceRect));
            cairo_fill(cr);
            dc->end();
        }
    }
    if (s.empty())
        return TRUE;
    bool updateCp = dc->state.textAlign & TA_UPDATECP;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
    // position.
    POINT reference = updateCp ? dc->state.currentPos : POINT{x, y};
    int width = 0;
    // With caller spacing the width is the sum of the dx values, and the DC's extra spacing plays
    // no part in it.
    if (dx)
        for (size_t i = 0; i < s.size(); ++i)
            width += dx[i];
    else
        width = face.width(s, dc->state.charExtra);
    // The reference point is mapped to device pixels first, because the width and the font metrics
    // are in device pixels too.
    POINT topLeft = alignedTopLeft(*dc, dc->toDevice(reference), width, face.metrics());
    const RECT* clip = (rect && (options & ETO_CLIPPED)) ? &deviceRect : nullptr;
    if (dx) {
        // Each character at the position the caller gives; the background behind all of them.
        int savedMode = dc->state.bkMode;
        // The background is painted once for the full width and the mode then switched to
        // transparent. Otherwise each character's cell would paint over any part of the previous
        // glyph that reaches into it.
        if (savedMode == OPAQUE) {
            if (cairo_t* cr = dc->begin()) {
                std::uint32_t c = dc->pixel(dc->state.bkColor);
                setSourcePixel(cr, c);
                cairo_rectangle(cr, topLeft.x, topLeft.y, width, face.metrics().tmHeight);
                cairo_fill(cr);
                dc->end();
            }
            dc->state.bkMode = TRANSPARENT;
        }
        int pen = topLeft.x;
        for (size_t i = 0; i < s.size(); ++i) {
            paintRun(*dc, {pen, topLeft.y}, s.substr(i, 1), clip);
            pen += dx[i];
        }
        // Puts back the caller's mode, which was changed only for the loop.
        dc->state.bkMode = savedMode;
    } else {
        paintRun(*dc, topLeft, s, clip);
    }
    if (updateCp) {
        UINT align = dc->state.textAlign;
        // Left-aligned text moves the position on, right-aligned text moves it back and centred
        // text leaves it: from 100 with a width of 30 that is 130, 70 or 100.
        if (!(align & TA_RIGHT) || (align & TA_CENTER) == TA_CENTER)
            dc->state.currentPos.x += (align & TA_CENTER) == TA_CENTER ? 0 : width;
        else
            dc->state.currentPos.x -= width;
    }
    return TRUE;
}

// ---- tabbed text ----

LONG TabbedTextOutA(HDC hdc, int x, int y, const char* text, int length, int tabCount,
                    const int* tabStops, int tabOrigin)
{
    return tabbedText(hdc, x, y, textOf(text, length), tabCount, tabStops, tabOrigin, true);
}

DWORD GetTabbedTextExtentA(HDC hdc, const char* text, int length, int tabCount,
                           const int* tabStops)
{
    // Measures as if the text stood at x 0 with its tab origin there, and draws nothing.
    return static_cast<DWORD>(tabbedText(hdc, 0, 0, textOf(text, length), tabCount, tabStops, 0,
                                         false));
}

// ---- DrawText ----

int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !rect || (!text && length))
        return 0;
    std::string_view all = textOf(text, length);
    const FontFace& face = faceOf(*dc);
    const TEXTMETRICA& tm = face.metrics();
    int extra = dc->state.charExtra;
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int boxWidth = rectWidth(*rect);
    // With DT_TABSTOP, bits 8 to 15 of the format give the tab width in characters: 4 at an
    // average width of 6 makes 24. The lower limit of 1 keeps expandTabs from dividing by zero
    // when the count is 0.
    int tabWidth = std::max<LONG>(1, tm.tmAveCharWidth *
                                         ((format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8));

    std::vector<std::string_view> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(all);
    } else {
        size_t start = 0;
        // Runs one step past the end so that the last paragraph is closed like the others. Text
        // ending in a newline therefore gets an empty last line, and empty text one line.
        for (size_t i = 0; i <= all.size(); ++i) {
            if (i == all.size() || all[i] == '\n' || all[i] == '\r') {
                paragraphs.push_back(all.substr(start, i - start));
                // A CR followed by LF counts as one break, not two.
                if (i + 1 < all.size() && all[i] == '\r' && all[i + 1] == '\n')
                    ++i;
                start = i + 1;
            }
        }
    }

    std::vector<TextLine> lines;
    for (std::string_view paragraph : paragraphs) {
        std::string source(paragraph);
        if (format & DT_SINGLELINE)
            std::replace_if(source.begin(), source.end(),
                            [](char c) { return c == '\r' || c == '\n'; }, ' ');
        if (format & DT_EXPANDTABS)
            source = expandTabs(source, face, tabWidth);
        int underlineAt = -1;
        if (!(format & DT_NOPREFIX))
            source = stripPrefixes(source, underlineAt);
        // The ampersands are still removed; only the underline goes.
        if (format & DT_HIDEPREFIX)
            underlineAt = -1;
        std::vector<std::string> pieces;
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            pieces = wrap(source, face, extra, boxWidth);
        else
            pieces.push_back(source);
        // Position in source where the current piece begins; it turns the mark, which counts from
        // the start of the paragraph, into an index within one line.
        int offset = 0;
        for (auto& piece : pieces) {
            TextLine line;
            line.text = piece;
            if (underlineAt >= offset && underlineAt < offset + static_cast<int>(piece.size()))
                line.underlineAt = underlineAt - offset;
            offset += static_cast<int>(piece.size());
            // Skips the spaces wrap dropped at the break. For "Save &All" on two lines the mark is
            // at 5; the first piece ends at 4, the space is skipped, and "All" begins at 5 with
            // its mark at 0.
            while (offset < static_cast<int>(source.size()) && source[static_cast<size_t>(offset)] == ' ')
                ++offset;
            if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
                line.text = ellipsize(line.text, face, extra, boxWidth);
            // Measured after any shortening, so that alignment goes by the text actually drawn.
            line.width = face.width(line.text, extra);
            lines.push_back(std::move(line));
        }
    }

    int maxWidth = 0;
    for (const auto& line : lines)
        maxWidth = std::max(maxWidth, line.width);
    int height = static_cast<int>(lines.size()) * lineHeight;
    // Only measures: left and top stay, right and bottom are fitted to the text. Wrapping has
    // already used the width the rectangle came in with.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + height;
        return height;
    }

    int y = rect->top;
    // Vertical placement applies to single-line text only. A line of 16 in a box of 40 starts 12
    // below the top; other text starts at the top edge.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rectHeight(*rect) - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    RECT clip = dc->toDevice(*rect);
    // Placement comes from the format flags alone, so the DC's own alignment is set aside during
    // the loop and restored after it.
    UINT savedAlign = dc->state.textAlign;
    dc->state.textAlign = TA_LEFT | TA_TOP;
    for (const auto& line : lines) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - line.width;
        paintRun(*dc, dc->toDevice(POINT{x, y}), line.text, (format & DT_NOCLIP) ? nullptr : &clip,
                 line.underlineAt);
        y += lineHeight;
    }
    dc->state.textAlign = savedAlign;
    // By now y is the bottom of the last line, so the result reaches from the top of the box to
    // the end of the text: 28 for the line of 16 in a box of 40.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return y - rect->top;
    return height;
}

namespace platform {

std::string fontFamilyOf(HFONT font)
{
    // Needs no DC: the face is realized through the handle and cached in the same field faceOf
    // uses. An unknown handle gives an empty string.
    auto object = findFont(font);
    if (!object)
        return {};
    if (!object->face)
        object->face = realizeFont(object->logFont);
    return object->face->family();
}

}  // namespace platform
