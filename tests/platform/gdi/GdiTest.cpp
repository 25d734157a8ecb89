// GDI drawing read back from off-screen bitmaps: exact pixels of shapes, raster operations,
// DIB formats, stretching, clipping and device-context state.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

using namespace platform;

namespace {

// A memory DC with a colour bitmap, white to start with.
class Surface {
public:
    // The bitmap is created without initial bits, so its content is undefined until PatBlt whitens
    // it.
    Surface(int width, int height, bool monochrome = false)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(width, height, 1, monochrome ? 1 : 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        PatBlt(dc_, 0, 0, width, height, WHITENESS);
    }
    ~Surface()
    {
        // The first bitmap goes back before the deletes, because a bitmap still selected into a DC
        // cannot be deleted.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // Reads through the DC, so the coordinates are logical and a moved viewport origin shifts
    // them.
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(Gdi, APictureIsSavedWholeOrNotAtAll)
{
    kez::test::TempDir dir;
    Surface surface(64, 48);
    // Known text in the old file lets the later read tell an untouched file from a replaced or cut
    // one.
    dir.write("old.png", "the picture before");
    // A disk that fills up keeps the old file and leaves no part of the new one.
    EXPECT_TRUE(kez::test::inChildWithFileSizeLimit(
        40, [&] { return !saveDcAsPng(surface.dc(), dir.file("old.png")) &&
                          !saveDcAsPng(surface.dc(), dir.file("new.png")); }));
    EXPECT_EQ(dir.read("old.png"), "the picture before");
    EXPECT_FALSE(dir.exists("new.png"));
    // The same call on the same path without the limit, which shows that the limit caused the
    // failures above.
    ASSERT_TRUE(saveDcAsPng(surface.dc(), dir.file("old.png")));
    // A PNG file starts with the byte 0x89 and then the letters, hence the offset of 1.
    EXPECT_EQ(dir.read("old.png").substr(1, 3), "PNG");
}

TEST(Gdi, RectanglesFillsAndLinesLeaveOutTheirRightAndBottomEdges)
{
    Surface s(40, 40);
    // Right and bottom are exclusive: the fill covers x 5 to 14 and y 5 to 9.
    RECT r{5, 5, 15, 10};
    FillRect(s.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.at(5, 5), kBlack);
    EXPECT_EQ(s.at(14, 9), kBlack);
    EXPECT_EQ(s.at(15, 9), kWhite);
    EXPECT_EQ(s.at(14, 10), kWhite);

    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen = SelectObject(s.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(s.dc(), brush);
    // The pen's border lies at x 20 and 29 and y 20 and 25; the brush fills what is between, x 21
    // to 28 and y 21 to 24.
    Rectangle(s.dc(), 20, 20, 30, 26);
    EXPECT_EQ(s.at(20, 20), kRed);
    EXPECT_EQ(s.at(29, 25), kRed);
    EXPECT_EQ(s.at(30, 25), kWhite);
    EXPECT_EQ(s.at(21, 21), kBlue);
    EXPECT_EQ(s.at(28, 24), kBlue);

    MoveToEx(s.dc(), 0, 35, nullptr);
    LineTo(s.dc(), 10, 35);
    EXPECT_EQ(s.at(0, 35), kRed);
    EXPECT_EQ(s.at(9, 35), kRed);
    EXPECT_EQ(s.at(10, 35), kWhite);  // the end point is not drawn
    POINT pos;
    // The current position moves to the end point even though that pixel stays undrawn, so a
    // following LineTo would start there.
    GetCurrentPositionEx(s.dc(), &pos);
    EXPECT_EQ(pos, (POINT{10, 35}));
    // The old pen and brush go back before the deletes, since a selected object must not be
    // deleted.
    SelectObject(s.dc(), oldPen);
    SelectObject(s.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Gdi, FrameInvertAndEdgesDrawWhereTheirRectanglesSay)
{
    Surface s(30, 30);
    RECT r{2, 2, 12, 12};
    FrameRect(s.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.at(2, 2), kBlack);
    EXPECT_EQ(s.at(11, 11), kBlack);
    EXPECT_EQ(s.at(5, 5), kWhite);
    // Inverts the frame drawn above together with its inside, so the black border turns white and
    // the white middle black.
    InvertRect(s.dc(), &r);
    EXPECT_EQ(s.at(2, 2), kWhite);
    EXPECT_EQ(s.at(5, 5), kBlack);

    RECT e{15, 15, 25, 25};
    // A sunken edge is two lines thick, an outer and an inner one. BF_ADJUST then moves each side
    // of e in by 2: 15 becomes 17 and 25 becomes 23.
    DrawEdge(s.dc(), &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(s.at(15, 15), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(s.at(24, 24), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(s.at(16, 16), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(e, (RECT{17, 17, 23, 23}));
}

// One row of the table: the operation, the three colours that go in and the colour that must come
// out.
struct RopCase {
    DWORD rop;
    COLORREF dest;
    COLORREF source;
    COLORREF brush;
    COLORREF expected;
};

TEST(Gdi, RasterOperationsCombineSourcePatternAndDestination)
{
    const COLORREF d = RGB(0xF0, 0x0F, 0x55);
    const COLORREF src = RGB(0xCC, 0xAA, 0x0F);
    const COLORREF pat = RGB(0x12, 0x34, 0x56);
    // The operations work bit by bit on each channel. For red, SRCAND gives 0xF0 & 0xCC = 0xC0 and
    // SRCINVERT 0xF0 ^ 0xCC = 0x3C; MERGECOPY joins source and pattern, so its green is 0xAA &
    // 0x34 = 0x20.
    const RopCase cases[] = {
        {SRCCOPY, d, src, pat, src},
        {SRCAND, d, src, pat, RGB(0xC0, 0x0A, 0x05)},
        {SRCPAINT, d, src, pat, RGB(0xFC, 0xAF, 0x5F)},
        {SRCINVERT, d, src, pat, RGB(0x3C, 0xA5, 0x5A)},
        {NOTSRCCOPY, d, src, pat, RGB(0x33, 0x55, 0xF0)},
        {PATCOPY, d, src, pat, pat},
        {DSTINVERT, d, src, pat, RGB(0x0F, 0xF0, 0xAA)},
        {PATINVERT, d, src, pat, RGB(0xE2, 0x3B, 0x03)},
        {MERGECOPY, d, src, pat, RGB(0x00, 0x20, 0x06)},
        {BLACKNESS, d, src, pat, kBlack},
        {WHITENESS, d, src, pat, kWhite},
    };
    for (const auto& c : cases) {
        // Both surfaces are made anew for each case, as the blit changes the destination that the
        // next case starts from.
        Surface dst(4, 4);
        Surface source(4, 4);
        RECT all{0, 0, 4, 4};
        HBRUSH db = CreateSolidBrush(c.dest);
        FillRect(dst.dc(), &all, db);
        DeleteObject(db);
        HBRUSH sb = CreateSolidBrush(c.source);
        FillRect(source.dc(), &all, sb);
        DeleteObject(sb);
        HBRUSH pb = CreateSolidBrush(c.brush);
        // The pattern of a raster operation is the brush selected into the destination DC, not one
        // passed to BitBlt.
        HGDIOBJ old = SelectObject(dst.dc(), pb);
        // Touches x and y 1 to 2 of the 4 by 4 surface, so the pixel at (0, 0) has to keep its
        // first colour.
        BitBlt(dst.dc(), 1, 1, 2, 2, source.dc(), 0, 0, c.rop);
        SelectObject(dst.dc(), old);
        DeleteObject(pb);
        EXPECT_EQ(dst.at(1, 1), c.expected) << std::hex << c.rop;
        EXPECT_EQ(dst.at(0, 0), c.dest) << std::hex << c.rop;
    }
}

TEST(Gdi, MonochromeBitmapsTakeTheirColoursFromTheDestination)
{
    // A monochrome bitmap: 1 bits are white, and draw in the destination's background colour.
    const unsigned char bits[] = {0xA0, 0x00};  // x = 0 and x = 2 set
    // CreateBitmap takes rows padded to 16 bits, so this one row uses both bytes. 0xA0 is 1010
    // 0000 with the leftmost pixel in the high bit.
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Surface dst(4, 1);
    // The text colour is for the 0 bits, x = 1 and x = 3 here.
    SetTextColor(dst.dc(), kRed);
    SetBkColor(dst.dc(), kBlue);
    BitBlt(dst.dc(), 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), kBlue);
    EXPECT_EQ(dst.at(1, 0), kRed);
    EXPECT_EQ(dst.at(2, 0), kBlue);

    // Colour to monochrome: the source's background colour becomes white, all else black.
    SetBkColor(dst.dc(), kBlue);
    // dst holds blue, red, blue, red from the first blit, so the copy back yields the bits the
    // bitmap began with.
    BitBlt(monoDc, 0, 0, 4, 1, dst.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

// A DIB of the given depth, 4 pixels wide and 2 high, bottom-up, whose pixels are, row by row
// from the top: red, green, blue, white / black, red, green, blue.
struct TestDib {
    std::vector<unsigned char> info;
    std::vector<unsigned char> bits;
};

TestDib makeDib(int bitCount)
{
    const COLORREF top[4] = {kRed, RGB(0, 255, 0), kBlue, kWhite};
    const COLORREF bottom[4] = {kBlack, kRed, RGB(0, 255, 0), kBlue};
    const COLORREF palette[5] = {kBlack, kRed, RGB(0, 255, 0), kBlue, kWhite};
    // Gives a colour's place in the palette; the indexed depths store it as the pixel value.
    auto index = [&](COLORREF c) {
        for (int i = 0; i < 5; ++i)
            if (palette[i] == c)
                return i;
        return 0;
    };
    TestDib dib;
    // The size of a full table: 2, 16 or 256 entries for 1, 4 or 8 bits, and none for direct
    // colour.
    int colors = bitCount <= 8 ? (1 << bitCount) : 0;
    // Header and table share one block, as GDI expects the table right after the header. The zero
    // fill also sets biCompression to BI_RGB and biClrUsed to 0, which means a full table.
    dib.info.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.info.data());
    h->biSize = sizeof *h;
    h->biWidth = 4;
    h->biHeight = 2;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bitCount);
    auto* table = reinterpret_cast<RGBQUAD*>(dib.info.data() + sizeof *h);
    // Both bounds matter: at 1 bit the table has room for two of the five colours, and at 8 bits
    // there are five colours for 256 entries.
    for (int i = 0; i < colors && i < 5; ++i)
        table[i] = {GetBValue(palette[i]), GetGValue(palette[i]), GetRValue(palette[i]), 0};
    // Rows are padded to 4 bytes. At 24 bits (96 + 31) / 32 = 3 gives 12 bytes, at 4 bits (16 +
    // 31) / 32 = 1 gives 4.
    size_t stride = ((4 * bitCount + 31) / 32) * 4;
    dib.bits.assign(stride * 2, 0);
    const COLORREF* rows[2] = {bottom, top};  // bottom-up
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = dib.bits.data() + row * stride;
            COLORREF c = rows[row][x];
            switch (bitCount) {
            case 1:
                // Only black and red fit two colours: everything else becomes red.
                if (index(c) != 0)
                    p[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                break;
            // The even pixel takes the high half of the byte: the top row's indices 1, 2, 3, 4
            // become 0x12 0x34.
            case 4: p[x / 2] |= static_cast<unsigned char>(index(c) << (x % 2 ? 0 : 4)); break;
            case 8: p[x] = static_cast<unsigned char>(index(c)); break;
            case 24:
                // DIB pixels are stored blue first, the reverse of a COLORREF's byte order.
                p[3 * x] = GetBValue(c);
                p[3 * x + 1] = GetGValue(c);
                p[3 * x + 2] = GetRValue(c);
                break;
            default:
                p[4 * x] = GetBValue(c);
                p[4 * x + 1] = GetGValue(c);
                p[4 * x + 2] = GetRValue(c);
                break;
            }
        }
    return dib;
}

TEST(Gdi, DibsOfEveryDepthDrawTheirColoursTopDown)
{
    for (int depth : {4, 8, 24, 32}) {
        TestDib dib = makeDib(depth);
        Surface s(4, 2);
        auto* info = reinterpret_cast<BITMAPINFO*>(dib.info.data());
        // The result is the number of scan lines set, 2 for the whole image.
        EXPECT_EQ(SetDIBitsToDevice(s.dc(), 0, 0, 4, 2, 0, 0, 0, 2, dib.bits.data(), info,
                                    DIB_RGB_COLORS),
                  2);
        // The first row on the surface comes from the second row in memory.
        EXPECT_EQ(s.at(0, 0), kRed) << depth;
        EXPECT_EQ(s.at(1, 0), RGB(0, 255, 0)) << depth;
        EXPECT_EQ(s.at(3, 0), kWhite) << depth;
        EXPECT_EQ(s.at(0, 1), kBlack) << depth;
        EXPECT_EQ(s.at(3, 1), kBlue) << depth;
    }
    // At 1 bit the bottom row black, red, green, blue is stored as 0111, so its first pixel uses
    // index 0 and the next index 1.
    TestDib mono = makeDib(1);
    Surface s(4, 2);
    SetDIBitsToDevice(s.dc(), 0, 0, 4, 2, 0, 0, 0, 2, mono.bits.data(),
                      reinterpret_cast<BITMAPINFO*>(mono.info.data()), DIB_RGB_COLORS);
    EXPECT_EQ(s.at(0, 1), kBlack);  // index 0 of its table
    EXPECT_EQ(s.at(1, 1), kRed);    // index 1
    // A table shorter than the depth allows: the missing colours are black.
    reinterpret_cast<BITMAPINFOHEADER*>(mono.info.data())->biClrUsed = 1;
    SetDIBitsToDevice(s.dc(), 0, 0, 4, 2, 0, 0, 0, 2, mono.bits.data(),
                      reinterpret_cast<BITMAPINFO*>(mono.info.data()), DIB_RGB_COLORS);
    EXPECT_EQ(s.at(1, 1), kBlack);
}

TEST(Gdi, DibSectionsShowWhatTheProgramWritesAndGetWhatGdiDraws)
{
    // 32 bits top-down (shared with the surface) and 8 bits bottom-up (converted both ways).
    struct {
        // The header with 256 entries behind it has the layout of a BITMAPINFO large enough for 8
        // bits; at 32 bits the table goes unused.
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.colors[1] = {0, 0, 255, 0};      // red
    info.colors[2] = {255, 255, 255, 0};  // white
    for (int depth : {32, 8}) {
        // A negative height makes the DIB top-down, a positive one bottom-up.
        info.header = {sizeof(BITMAPINFOHEADER), 8, depth == 32 ? -4 : 4, 1,
                       static_cast<WORD>(depth), BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        // GDI allocates the pixel memory and returns it in bits. It belongs to the section and
        // goes with it, so bits must not be used after the DeleteObject below.
        HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                                           DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(section);
        ASSERT_TRUE(bits);
        // The top-left pixel: the first row, or the last one of a bottom-up DIB.
        auto* topRow = static_cast<unsigned char*>(bits) + (depth == 32 ? 0 : 3 * 8);
        // A row is 8 * 4 = 32 bytes at 32 bits and 8 bytes at 8 bits, so the last row in memory
        // starts three rows on.
        auto* bottomRow = static_cast<unsigned char*>(bits) + (depth == 32 ? 3 * 32 : 0);
        if (depth == 32)
            *reinterpret_cast<std::uint32_t*>(topRow) = 0x00FF0000;
        else
            topRow[0] = 1;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        // The pixel was written straight to memory before the section was selected, and has to
        // show up through the DC.
        EXPECT_EQ(GetPixel(dc, 0, 0), kRed) << depth;
        RECT r{7, 3, 8, 4};  // the bottom-right pixel
        // At 8 bits the white must be turned into an index of the section's own table, which is 2.
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The mask leaves out the fourth byte, which carries no colour in this format.
        if (depth == 32)
            EXPECT_EQ(reinterpret_cast<std::uint32_t*>(bottomRow)[7] & 0xFFFFFF, 0xFFFFFFu);
        else
            EXPECT_EQ(bottomRow[7], 2);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
    }
}

TEST(Gdi, ShrinkingKeepsThinBlackLinesAndStretchingRepeatsPixels)
{
    // A one-bit image 8 pixels wide with a black vertical line in column 3 on white.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    info.colors[0] = {0, 0, 0, 0};
    info.colors[1] = {255, 255, 255, 0};
    // One row is 8 bits, padded to 4 bytes, for 8 rows. The rows are all alike, so the bottom-up
    // order makes no difference here.
    std::vector<unsigned char> bits(8 * 4, 0);
    for (int row = 0; row < 8; ++row)
        bits[row * 4] = static_cast<unsigned char>(~0x10);  // column 3 is 0 (black)
    auto* bi = reinterpret_cast<BITMAPINFO*>(&info);

    Surface halfDefault(4, 4);
    // Each target column takes two source columns. Column 1 takes 2 and 3, and ANDing white with
    // black leaves black; column 0 takes 0 and 1, both white.
    StretchDIBits(halfDefault.dc(), 0, 0, 4, 4, 0, 0, 8, 8, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(halfDefault.at(1, 2), kBlack);  // BLACKONWHITE: the line survives halving
    EXPECT_EQ(halfDefault.at(0, 2), kWhite);

    Surface halfDeleting(4, 4);
    // This mode keeps one column of each pair and drops the other instead of combining them.
    SetStretchBltMode(halfDeleting.dc(), COLORONCOLOR);
    StretchDIBits(halfDeleting.dc(), 0, 0, 4, 4, 0, 0, 8, 8, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(halfDeleting.at(1, 2), kWhite);  // column 3 is dropped

    Surface doubled(16, 16);
    // Each source pixel becomes 2 by 2: column 3 fills columns 6 and 7, and column 8 comes from
    // the white column 4.
    StretchDIBits(doubled.dc(), 0, 0, 16, 16, 0, 0, 8, 8, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(doubled.at(6, 0), kBlack);
    EXPECT_EQ(doubled.at(7, 15), kBlack);
    EXPECT_EQ(doubled.at(8, 5), kWhite);

    // A negative destination width mirrors.
    Surface mirrored(8, 8);
    // Starting at 8 and running left, source column x lands on 7 - x, so the line at 3 moves to 4.
    StretchDIBits(mirrored.dc(), 8, 0, -8, 8, 0, 0, 8, 8, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(mirrored.at(4, 0), kBlack);
    EXPECT_EQ(mirrored.at(3, 0), kWhite);
}

// A clip region of several rectangles (a frame around an excluded hole) is filled band by band:
// every pixel inside it and none outside, to the last column of each band.
TEST(Gdi, SolidFillsCoverAClipRegionOfManyRectangles)
{
    Surface s(20, 20);
    IntersectClipRect(s.dc(), 2, 2, 18, 18);
    // The hole splits the clip area into several rectangles around it, which a single rectangle
    // could not describe.
    ExcludeClipRect(s.dc(), 6, 6, 12, 12);
    RECT all{0, 0, 20, 20};
    // The fill asks for the whole surface, so the clip region alone decides which pixels turn
    // black.
    FillRect(s.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inFrame = x >= 2 && x < 18 && y >= 2 && y < 18;
            const bool inHole = x >= 6 && x < 12 && y >= 6 && y < 12;
            // Checks all 400 pixels; 16 * 16 - 6 * 6 = 220 of them must be black.
            EXPECT_EQ(s.at(x, y), inFrame && !inHole ? kBlack : kWhite) << x << "," << y;
        }
}

TEST(Gdi, ClippingSaveAndRestore)
{
    Surface s(20, 20);
    int saved = SaveDC(s.dc());
    // Clipped while the origin is still at 0, so this is the device area 5 to 9, and moving the
    // origin later does not move it.
    IntersectClipRect(s.dc(), 5, 5, 10, 10);
    SetTextColor(s.dc(), kRed);
    // Logical (x, y) now means device (x + 1, y + 1), which is why the fill below starts at -1 to
    // reach the device's first pixel.
    SetViewportOrgEx(s.dc(), 1, 1, nullptr);
    RECT all{-1, -1, 20, 20};
    FillRect(s.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.at(4, 4), kBlack);  // GetPixel is logical: the device pixel (5, 5)
    EXPECT_EQ(s.at(3, 3), kWhite);
    RECT box;
    EXPECT_EQ(GetClipBox(s.dc(), &box), SIMPLEREGION);
    // The clip box comes back in logical units: device 5 to 10 less the origin of 1.
    EXPECT_EQ(box, (RECT{4, 4, 9, 9}));
    // Brings back clip region, text colour and origin together, so the coordinates below are
    // device pixels again.
    ASSERT_TRUE(RestoreDC(s.dc(), saved));
    EXPECT_EQ(GetTextColor(s.dc()), kBlack);
    EXPECT_EQ(s.at(5, 5), kBlack);
    EXPECT_EQ(s.at(10, 10), kWhite);
    EXPECT_EQ(s.at(15, 15), kWhite);
    GetClipBox(s.dc(), &box);
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    // No state with that number is saved, so the call has to fail.
    EXPECT_FALSE(RestoreDC(s.dc(), 5));

    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn needs an existing region to write into; the empty one made here is overwritten by
    // each call.
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    // The two shifted squares do not join into a rectangle. (12, 12) lies in b, while (12, 2) is
    // inside the bounding box but in neither square.
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(both, 12, 12));
    EXPECT_FALSE(PtInRegion(both, 12, 2));
    EXPECT_EQ(CombineRgn(both, a, b, RGN_AND), SIMPLEREGION);
    RECT inter;
    GetRgnBox(both, &inter);
    EXPECT_EQ(inter, (RECT{5, 5, 10, 10}));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(both);
}

TEST(Gdi, ObjectsAndPalettes)
{
    HPEN pen = CreatePen(PS_DASH, 1, kRed);
    LOGPEN lp{};
    // The result is the number of bytes written, here the full LOGPEN.
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);

    // LOGPALETTE already holds one entry, so adding three more leaves room to spare for the three
    // used.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lpal = reinterpret_cast<LOGPALETTE*>(storage.data());
    lpal->palVersion = 0x300;
    lpal->palNumEntries = 3;
    lpal->palPalEntry[0] = {0, 0, 0, 0};
    lpal->palPalEntry[1] = {200, 10, 10, 0};
    lpal->palPalEntry[2] = {10, 10, 200, 0};
    HPALETTE palette = CreatePalette(lpal);
    // Entry 1 is nearest: its squared distance is 50 * 50 + 10 * 10 + 10 * 10 = 2700, against
    // 62500 for black.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(250, 0, 0)), 1u);
    Surface s(2, 2);
    // The palette has to be selected before PALETTEINDEX can refer to its entries; realizing it
    // reports how many were mapped, here all three.
    SelectPalette(s.dc(), palette, FALSE);
    EXPECT_EQ(RealizePalette(s.dc()), 3u);
    SetPixel(s.dc(), 0, 0, PALETTEINDEX(2));
    EXPECT_EQ(s.at(0, 0), RGB(10, 10, 200));
    // The stock palette takes its place so that the palette is no longer in use when it is
    // deleted.
    SelectPalette(s.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette);
}

TEST(Gdi, StandardIconsHaveTransparentCorners)
{
    Surface s(40, 40);
    RECT all{0, 0, 40, 40};
    // A green ground, unlike the red expected inside the icon, lets an undrawn corner be told from
    // a painted one.
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(s.dc(), &all, green);
    DeleteObject(green);
    // Drawn at (4, 4), so the surface pixels (5, 5) and (20, 10) are the icon's own (1, 1) and
    // (16, 6).
    ASSERT_TRUE(DrawIcon(s.dc(), 4, 4, LoadIconA(nullptr, IDI_HAND)));
    EXPECT_EQ(s.at(5, 5), RGB(0, 128, 0));       // corner: transparent
    EXPECT_EQ(s.at(20, 10), RGB(255, 0, 0));     // the red disc
    EXPECT_TRUE(LoadCursorA(nullptr, IDC_ARROW));
    // Maps the handle back to its predefined number; IDC_IBEAM is 32513.
    EXPECT_EQ(standardCursorId(LoadCursorA(nullptr, IDC_IBEAM)), 32513);
}

}  // namespace
