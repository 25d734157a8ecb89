// Fonts: the Windows face names mapped to installed families, metrics that follow the LOGFONT,
// and text drawn where the measurements say.

#include <cstring>

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"

using namespace platform;

namespace {

// A negative height is a character height and a positive one a cell height; width 0 keeps the
// face's natural proportions. The caller owns the font and deletes it once it is no longer
// selected.
HFONT font(int height, const char* face, LONG weight = FW_NORMAL, BYTE pitchAndFamily = 0,
           int width = 0)
{
    return CreateFontA(height, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                       pitchAndFamily, face);
}

// Draws into a 300 x 200 bitmap in memory, so the tests can read pixels back without a window.
// Every test starts from a white surface and selects its fonts through use().
class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc_ = CreateCompatibleDC(nullptr);
        // A new memory device context holds only a 1 x 1 monochrome bitmap, so nothing could be
        // drawn or read back until this one is selected.
        bitmap_ = CreateBitmap(300, 200, 1, 32, nullptr);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        PatBlt(dc_, 0, 0, 300, 200, WHITENESS);
    }
    void TearDown() override
    {
        // The bitmap has to leave the device context before it can be deleted, hence this order.
        // Tests do the same with their fonts.
        SelectObject(dc_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    void use(HFONT f)
    {
        HGDIOBJ old = SelectObject(dc_, f);
        // Only the first call keeps what was selected before. Later calls would otherwise store
        // one of the test's own fonts, and restoring that would leave a deleted font selected.
        if (!oldFont_)
            oldFont_ = old;
    }
    // Whether any pixel of the rectangle is darker than mid grey.
    bool inked(RECT r)
    {
        // Right and bottom are exclusive, as in GDI, so {x, y, x + 1, y + 1} tests a single pixel.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = GetPixel(dc_, x, y);
                // 384 is 3 x 128, the sum for mid grey. Coloured pixels count too: pure blue sums
                // to 255 and passes as ink, so the tests with a coloured background read those
                // pixels with GetPixel instead.
                if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 384)
                    return true;
            }
        return false;
    }
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
};

TEST_F(TextTest, WindowsFaceNamesMapToInstalledFamiliesOfSimilarMetrics)
{
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        const char* family;
    };
    // Known Windows names go to a substitute whatever the pitch. An unknown or empty name is
    // decided by the pitch and family bits alone, and the name of an installed family stays as it
    // is.
    const Case cases[] = {
        {"MS Sans Serif", 0, "Liberation Sans"},
        {"Arial", 0, "Liberation Sans"},
        {"Verdana", 0, "DejaVu Sans"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"Courier New", 0, "Liberation Mono"},
        {"System", 0, "Liberation Sans"},
        {"No Such Face", FF_ROMAN | VARIABLE_PITCH, "Liberation Serif"},
        {"", FIXED_PITCH | FF_DONTCARE, "Liberation Mono"},
        {"DejaVu Sans Mono", 0, "DejaVu Sans Mono"},
    };
    for (const auto& c : cases) {
        HFONT f = font(-11, c.face, FW_NORMAL, c.pitchAndFamily);
        EXPECT_EQ(fontFamilyOf(f), c.family) << c.face;
        DeleteObject(f);
    }
    HFONT f = font(-11, "MS Sans Serif");
    use(f);
    char face[LF_FACESIZE];
    GetTextFaceA(dc_, sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");  // the program sees the name it asked for
    // oldFont_ is the font the device context started with, so after this nothing refers to f and
    // it can be deleted.
    SelectObject(dc_, oldFont_);
    DeleteObject(f);
}

TEST_F(TextTest, HeightsFollowTheLogfontSign)
{
    // For -11 the cell may be taller than 11, but taking off the internal leading must leave
    // exactly 11.
    for (int em : {11, 13, 16, 24}) {
        HFONT f = font(-em, "Arial");
        use(f);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc_, &tm));
        // A negative height is the character height: the cell less its internal leading.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, em);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        SelectObject(dc_, oldFont_);
        DeleteObject(f);
    }
    // The same face with the other sign: 16 now limits ascent and descent together, so the letters
    // come out smaller than with -16.
    for (int cell : {12, 16, 20}) {
        HFONT f = font(cell, "Arial");
        use(f);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc_, &tm);
        EXPECT_EQ(tm.tmHeight, cell);  // a positive height is the cell height
        SelectObject(dc_, oldFont_);
        DeleteObject(f);
    }
}

TEST_F(TextTest, ExtentsAreTheSumOfCharacterWidthsAndBoldIsWider)
{
    HFONT normal = font(-13, "Arial");
    use(normal);
    const char* text = "Vehicle 1990";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, text, static_cast<int>(std::strlen(text)), &size));
    // One entry for each byte value; GetCharWidth32A takes an inclusive range, so 0 to 255 fills
    // the array exactly.
    int widths[256];
    GetCharWidth32A(dc_, 0, 255, widths);
    int sum = 0;
    // The cast in the loop keeps a character above 127 from becoming a negative index where char
    // is signed.
    for (const char* p = text; *p; ++p)
        sum += widths[static_cast<unsigned char>(*p)];
    // Holds only without kerning: a layout that drew "V" and "e" closer together would make the
    // text narrower than the sum of its characters.
    EXPECT_EQ(size.cx, sum);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    EXPECT_EQ(size.cy, tm.tmHeight);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, widths['W']);

    int fit = 0;
    int dx[32];
    // The limit is exactly the width of "Ve", so the test also settles the edge: a character that
    // ends right on the limit still fits, and "h" does not.
    GetTextExtentExPointA(dc_, text, static_cast<int>(std::strlen(text)), widths['V'] + widths['e'],
                          &fit, dx, &size);
    EXPECT_EQ(fit, 2);
    // The array holds running totals from the start of the text, not single widths, so its second
    // entry is both characters together.
    EXPECT_EQ(dx[1], widths['V'] + widths['e']);

    HFONT bold = font(-13, "Arial", FW_BOLD);
    SelectObject(dc_, bold);
    SIZE boldSize{};
    GetTextExtentPoint32A(dc_, text, static_cast<int>(std::strlen(text)), &boldSize);
    // Equal widths would mean that the weight had been dropped on the way to the installed font.
    EXPECT_GT(boldSize.cx, sum);
    // A fixed-pitch face gives every character one width.
    HFONT mono = font(-13, "Courier New");
    SelectObject(dc_, mono);
    // The first two entries are overwritten here; the sum taken from the table above is already
    // stored.
    GetCharWidth32A(dc_, 'i', 'i', &widths[0]);
    GetCharWidth32A(dc_, 'W', 'W', &widths[1]);
    EXPECT_EQ(widths[0], widths[1]);
    SelectObject(dc_, oldFont_);
    DeleteObject(normal);
    DeleteObject(bold);
    DeleteObject(mono);
}

TEST_F(TextTest, TextOutDrawsInsideItsCellWithTheAlignmentAsked)
{
    HFONT f = font(-16, "Arial");
    use(f);
    SetBkMode(dc_, TRANSPARENT);
    SIZE size;
    GetTextExtentPoint32A(dc_, "HHHH", 4, &size);
    TextOutA(dc_, 10, 10, "HHHH", 4);
    // The cell starts at the given point with the default alignment. The checks around it leave
    // one pixel of room to the right for a smoothed edge.
    EXPECT_TRUE(inked({10, 10, 10 + size.cx, 10 + size.cy}));
    EXPECT_FALSE(inked({0, 0, 300, 9}));
    EXPECT_FALSE(inked({10 + size.cx + 1, 0, 300, 60}));

    // The point (200, 100) is now the right end of the baseline, so the text lies to its left and
    // reaches up by the ascent. The rectangles checked below keep clear of the first text near the
    // top.
    SetTextAlign(dc_, TA_RIGHT | TA_BASELINE);
    TextOutA(dc_, 200, 100, "HHHH", 4);
    TEXTMETRICA tm;
    GetTextMetricsA(dc_, &tm);
    EXPECT_TRUE(inked({200 - size.cx, 100 - tm.tmAscent, 200, 100}));
    EXPECT_FALSE(inked({201, 80, 300, 120}));
    EXPECT_FALSE(inked({150, 101, 300, 120}));  // H has no descender

    // An opaque background covers the whole cell.
    SetTextAlign(dc_, TA_LEFT | TA_TOP);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(0, 0, 255));
    TextOutA(dc_, 10, 150, "i", 1);
    // The cell's corner is not touched by the strokes of the "i", so blue there can only come from
    // the background.
    EXPECT_EQ(GetPixel(dc_, 10, 150), RGB(0, 0, 255));
    SelectObject(dc_, oldFont_);
    DeleteObject(f);
}

TEST_F(TextTest, DrawTextMeasuresWrapsAlignsAndDrawsWhereItMeasured)
{
    HFONT f = font(-13, "MS Sans Serif");
    use(f);
    SetBkMode(dc_, TRANSPARENT);
    TEXTMETRICA tm;
    GetTextMetricsA(dc_, &tm);
    const char* line = "Cars marked with this icon";
    SIZE extent;
    GetTextExtentPoint32A(dc_, line, static_cast<int>(std::strlen(line)), &extent);

    // An empty rectangle away from the origin: measuring must keep its left and top and move only
    // right and bottom.
    RECT calc{5, 5, 5, 5};
    int height = DrawTextA(dc_, line, -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(height, tm.tmHeight);
    EXPECT_EQ(calc, (RECT{5, 5, 5 + extent.cx, 5 + tm.tmHeight}));

    // Word breaks: the lines fit the width, and the rectangle grows downwards.
    RECT wrapped{0, 0, extent.cx / 2, 0};
    // Half the width of the line forces at least one break. The bottom of 0 does not limit
    // anything, as it is replaced by the measured height.
    height = DrawTextA(dc_, line, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(height, 2 * tm.tmHeight);
    EXPECT_LE(wrapped.right, extent.cx / 2);
    EXPECT_EQ(wrapped.bottom, height);
    RECT twoLines{0, 0, 0, 0};
    // "\r\n" counts as one break and a lone "\n" as another, which makes three lines. Without
    // DT_WORDBREAK the zero width causes no further breaks.
    EXPECT_EQ(DrawTextA(dc_, "one\r\ntwo\nthree", -1, &twoLines, DT_CALCRECT), 3 * tm.tmHeight);

    // Drawn where measured: centred in a box, vertically centred.
    RECT box{0, 40, 300, 100};
    DrawTextA(dc_, line, -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The same whole-number halving is expected of DrawTextA. With a cell of 16 pixels, top would
    // be 40 + (60 - 16) / 2 = 62.
    int left = (300 - extent.cx) / 2;
    int top = 40 + (60 - tm.tmHeight) / 2;
    EXPECT_TRUE(inked({left, top, left + extent.cx, top + tm.tmHeight}));
    // The box is searched to the left, to the right and above the expected place, with a pixel to
    // spare at the sides and top for rounding and smoothing.
    EXPECT_FALSE(inked({0, 40, left - 1, 100}));
    EXPECT_FALSE(inked({left + extent.cx + 1, 40, 300, 100}));
    EXPECT_FALSE(inked({0, 40, 300, top - 1}));

    RECT right{0, 120, 300, 140};
    DrawTextA(dc_, "End", -1, &right, DT_SINGLELINE | DT_RIGHT);
    SIZE end;
    GetTextExtentPoint32A(dc_, "End", 3, &end);
    EXPECT_TRUE(inked({300 - end.cx, 120, 300, 140}));
    EXPECT_FALSE(inked({0, 120, 300 - end.cx - 1, 140}));
    SelectObject(dc_, oldFont_);
    DeleteObject(f);
}

TEST_F(TextTest, EllipsisAndPrefixes)
{
    HFONT f = font(-13, "Arial");
    use(f);
    SetBkMode(dc_, TRANSPARENT);
    const char* longText = "A text much longer than its box can hold";
    RECT box{0, 0, 80, 20};
    // Measuring rewrites its rectangle, so it works on a copy and the drawing below still gets the
    // full box.
    RECT calc = box;
    DrawTextA(dc_, longText, -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(calc.right, 80);
    // DT_NOCLIP turns clipping off, so blank pixels beyond the box prove that the text itself was
    // shortened and not merely cut at the edge.
    DrawTextA(dc_, longText, -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_FALSE(inked({81, 0, 300, 20}));

    // "&&" is one ampersand, "&x" marks x and takes no room.
    RECT a{0, 0, 0, 0};
    RECT b{0, 0, 0, 0};
    DrawTextA(dc_, "Save &As", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawTextA(dc_, "Save As", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(a.right, b.right);
    RECT c{0, 0, 0, 0};
    RECT d{0, 0, 0, 0};
    DrawTextA(dc_, "R&&D", -1, &c, DT_CALCRECT | DT_SINGLELINE);
    // DT_NOPREFIX makes the single ampersand an ordinary character. Without it "&D" would mark the
    // D and the width would be that of "RD".
    DrawTextA(dc_, "R&D", -1, &d, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(c.right, d.right);
    SelectObject(dc_, oldFont_);
    DeleteObject(f);
}

TEST_F(TextTest, AWidthInTheLogfontStretchesTheText)
{
    HFONT natural = font(12, "MS Sans Serif", FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    // Differs from the natural font only in the width of 10, which asks for that average character
    // width.
    HFONT wide = font(12, "MS Sans Serif", FW_NORMAL, VARIABLE_PITCH | FF_SWISS, 10);
    use(natural);
    TEXTMETRICA tm;
    GetTextMetricsA(dc_, &tm);
    SIZE a;
    GetTextExtentPoint32A(dc_, "Engine", 6, &a);
    SelectObject(dc_, wide);
    TEXTMETRICA wideMetrics;
    GetTextMetricsA(dc_, &wideMetrics);
    SIZE b;
    GetTextExtentPoint32A(dc_, "Engine", 6, &b);
    EXPECT_EQ(wideMetrics.tmAveCharWidth, 10);
    // The stretch is horizontal only, so the height must not follow the width.
    EXPECT_EQ(wideMetrics.tmHeight, tm.tmHeight);
    // Comparing the drawn extent as well shows that the characters themselves grew, not just the
    // reported average.
    EXPECT_GT(b.cx, a.cx * 3 / 2);
    SelectObject(dc_, oldFont_);
    DeleteObject(natural);
    DeleteObject(wide);
}

TEST_F(TextTest, ExtTextOutFillsItsRectangleAndPlacesCharactersWhereTold)
{
    HFONT f = font(-13, "Arial");
    use(f);
    SetBkColor(dc_, RGB(0, 128, 0));
    RECT r{10, 10, 60, 30};
    // With no text and a count of 0 the call only fills the rectangle, using the background colour
    // and not a brush.
    ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    EXPECT_EQ(GetPixel(dc_, 10, 10), RGB(0, 128, 0));
    // The last pixel inside: the right edge 60 and the bottom edge 30 are exclusive, so (60, 29)
    // is still white.
    EXPECT_EQ(GetPixel(dc_, 59, 29), RGB(0, 128, 0));
    EXPECT_EQ(GetPixel(dc_, 60, 29), RGB(255, 255, 255));

    // Characters 40 pixels apart; clipped to a rectangle that holds the first two only.
    SetBkMode(dc_, TRANSPARENT);
    // Each entry is the distance to the next character's origin, replacing the font's own width.
    // The three start at 100, 140 and 180, and the last falls on the clip's exclusive right edge,
    // so none of it may show.
    const int dx[3] = {40, 40, 40};
    RECT clip{100, 100, 180, 140};
    ExtTextOutA(dc_, 100, 100, ETO_CLIPPED, &clip, "III", 3, dx);
    EXPECT_TRUE(inked({100, 100, 110, 120}));
    EXPECT_TRUE(inked({140, 100, 150, 120}));
    EXPECT_FALSE(inked({110, 100, 139, 120}));
    EXPECT_FALSE(inked({180, 100, 200, 120}));
    SelectObject(dc_, oldFont_);
    DeleteObject(f);
}

TEST_F(TextTest, UnderlinesAndStrikeOutsOfSmallFontsAreWholeLines)
{
    for (bool strikeOut : {false, true}) {
        // Both passes draw at the same place, so the underline of the first would otherwise still
        // be there for the second to find.
        PatBlt(dc_, 0, 0, 300, 200, WHITENESS);
        // At this size a line scaled from the font can be thinner than a pixel and would be
        // smoothed to a light grey, which inked() does not count.
        HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, !strikeOut, strikeOut, ANSI_CHARSET, 0, 0, 0,
                              0, "Times New Roman");
        use(f);
        SetBkMode(dc_, TRANSPARENT);
        TextOutA(dc_, 10, 10, "mmmmmmmm", 8);
        SIZE size;
        GetTextExtentPoint32A(dc_, "mmmmmmmm", 8, &size);
        // Some row under (or through) the text is dark all along it.
        bool whole = false;
        // Each row starts as whole and the first light pixel ends it, so the search stops at the
        // first row that is dark from end to end. Two rows below the cell are included for an
        // underline that sits low.
        for (int y = 10; y < 10 + size.cy + 2 && !whole; ++y) {
            whole = true;
            for (int x = 10; x < 10 + size.cx && whole; ++x)
                whole = inked({x, y, x + 1, y + 1});
        }
        EXPECT_TRUE(whole) << (strikeOut ? "strike-out" : "underline");
        SelectObject(dc_, oldFont_);
        DeleteObject(f);
    }
}

}  // namespace
