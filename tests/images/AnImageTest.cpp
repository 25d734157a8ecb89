// The image control's bitmaps: bilevel rows, four-plane pieces with damaged headers, standard
// image files, turns, and the control painted in a window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "images/display/AnImage.h"
#include "images/dbimage/PieceBitmap.h"
#include "platform/os/ByteCodec.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDrawings.h"
#include "tools/sample/SampleImages.h"
#include "tools/sample/SamplePieces.h"

namespace kez {
namespace {

// Decodes piece bytes built in memory and checks the resulting pixels, palettes and sizes. The
// first tests read the PieceBitmap directly, with damaged pieces made by changing copies of one
// good piece. The AnImageWindowTest cases put the control under a top-level window, let it paint
// and read colours back from its device context; the last one blends one Filled context into
// another without the control. bytesOf gives a view into the string, which must stay alive and
// unchanged while the bytes are read.
const std::uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

std::string bracPiece()
{
    // Drawn and encoded on the first call, then kept; callers get a copy, so each can damage its
    // own.
    static const std::string piece = [] {
        BrimoltImage colour = sample::colourFigure(sample::drawLineArt(48, 32, 4));
        return sample::nativePiece(colour, "BRACOLOR").data;
    }();
    return piece;
}

// Writes v high byte first over four bytes that must already exist in s: the shifts are 24, 16, 8
// and 0, so 0x7FFFFFFF becomes 7F FF FF FF.
void putBig32(std::string& s, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

TEST(AnImageBitmapTest, BilevelInkIsBlackAndShortRowsGiveNoBitmap)
{
    // The explicit lengths keep the zero bytes, at which a plain literal would end.
    const std::string rows = std::string("\x80\x00", 2) + std::string("\x00\x80", 2);  // 9 x 2
    auto bitmap = bilevelBitmap(bytesOf(rows), rows.size(), 9, 2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->palette[0].rgbRed, 0);
    EXPECT_EQ(bitmap->palette[1].rgbRed, 255);
    EXPECT_EQ(bitmap->pixel(0, 0), 0u);  // black
    for (int x = 1; x < 8; ++x)
        EXPECT_EQ(bitmap->pixel(x, 0), 1u) << x;
    // Pixel 8 is the top bit of the row's second byte, the 80 in row 1. It would come out white if
    // rows were read without their padding to whole bytes.
    EXPECT_EQ(bitmap->pixel(8, 1), 0u);
    EXPECT_EQ(bitmap->pixel(0, 1), 1u);
    // (width + 7) / 8 bytes a row: 9 pixels need 2 bytes, 4 rows need 8.
    EXPECT_FALSE(bilevelBitmap(bytesOf(rows), rows.size(), 9, 3));
}

TEST(AnImageBitmapTest, FourPlanePiecesAreCheckedBeforeDecoding)
{
    const std::string good = bracPiece();
    auto decoded = decodeBracImage(bytesOf(good), good.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 48);
    EXPECT_EQ(decoded->height, 32);
    EXPECT_EQ(decoded->bitsPerPixel, 4);

    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    auto changed = [&](size_t at, char value) {
        std::string s = good;
        s[at] = value;
        return s;
    };
    std::string longPlane = good;
    // Bytes 20 to 23 hold the length of plane 0.
    putBig32(longPlane, 20, 0x7FFFFFFF);
    std::string farPalette = good;
    // Bytes 28 to 31 hold the palette's offset. Eight bytes before the end leave room for two
    // colours, while four planes need 16 colours of four bytes, 64 in all.
    putBig32(farPalette, 28, static_cast<std::uint32_t>(good.size() - 8));
    // A high byte of 33 makes the width 33 * 256 + 48 = 8496 and the height 33 * 256 + 32 = 8480,
    // over plane data still made for 48 x 32.
    const Case cases[] = {
        {"width high byte 33", changed(14, 33), false},
        {"height high byte 33", changed(16, 33), false},
        {"not BRAC", changed(0, 'X'), false},
        {"plane 0 longer than the piece", longPlane, false},
        {"palette past the end", farPalette, false},
        {"cut inside the planes", good.substr(0, 40), false},
        {"header only", good.substr(0, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeBracImage(bytesOf(c.bytes), c.bytes.size()).has_value(), c.decodes);
    }
}

// Four-plane pieces of every plane count show: counts 0 to 3 as given, larger ones as 4, the
// palette as many colours as the planes make (each stored red, green, blue), whatever follows
// "BRAC" in the name.
TEST(AnImageBitmapTest, FourPlanePiecesOfEveryPlaneCountShow)
{
    // Row 0 holds 0 to 9, row 1 holds 5 to 14 and row 2 holds 10 to 15, then 0 to 3, so all 16
    // indexes occur and all four planes matter.
    std::vector<std::vector<std::uint8_t>> indexes(3, std::vector<std::uint8_t>(10));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            indexes[size_t(y)][size_t(x)] = std::uint8_t((x + 5 * y) % 16);
    struct Case {
        std::uint8_t count;
        const char* name;
        int planes;
    };
    const Case cases[] = {{0, "BRACOLOR", 0}, {1, "BRAC0001", 1}, {2, "BRACOLOR", 2},
                          {3, "BRAC", 3},     {4, "BRACOLOR", 4}, {7, "BRACXYZ", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" with plane count ") + std::to_string(c.count));
        std::string piece = sample::fourPlanePiece(indexes, c.count, c.name).data;
        // Colours whose red and blue differ: red 17 i, green 255 - 17 i, blue i.
        const std::uint32_t palette = platform::getBE32(piece.data() + 28);
        // Recolours to the end of the piece, four bytes a colour with the fourth left alone. 17 *
        // i just fills a byte at i = 15.
        for (size_t i = 0; palette + 4 * i + 3 < piece.size(); ++i) {
            piece[palette + 4 * i] = static_cast<char>(17 * i);
            piece[palette + 4 * i + 1] = static_cast<char>(255 - 17 * i);
            piece[palette + 4 * i + 2] = static_cast<char>(i);
        }
        // Kind 22 has the bytes read as a four-plane piece, as 0 does for bilevel rows and 21 for
        // standard files; the last argument is the turn in degrees.
        AnImage control(RECT{0, 0, 10, 3}, bytesOf(piece), piece.size(), 22, 0);
        const PieceBitmap* bitmap = control.bitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, 10);
        EXPECT_EQ(bitmap->height, 3);
        ASSERT_EQ(bitmap->palette.size(), size_t(1) << c.planes);
        for (size_t i = 0; i < bitmap->palette.size(); ++i) {
            EXPECT_EQ(bitmap->palette[i].rgbRed, 17 * i) << i;
            EXPECT_EQ(bitmap->palette[i].rgbGreen, 255 - 17 * i) << i;
            EXPECT_EQ(bitmap->palette[i].rgbBlue, i) << i;
        }
        // Planes that are not shown take the index's high bits with them: with 3 planes the mask
        // is 7 and index 14 shows as 6; with none, every pixel is 0.
        const int mask = (1 << c.planes) - 1;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(bitmap->pixel(x, y), std::uint32_t(indexes[size_t(y)][size_t(x)] & mask))
                    << x << "," << y;
    }
}

TEST(AnImageBitmapTest, TurnsMoveEveryPixel)
{
    const std::string rows = std::string("\x80\x00\x00", 3);  // 3 x 3: ink at (0, 0) only
    auto bitmap = bilevelBitmap(bytesOf(rows), rows.size(), 3, 3);
    ASSERT_TRUE(bitmap);
    struct Case {
        int degrees, x, y;
    };
    // The turns run clockwise: ink from the top left corner goes to the top right, the bottom
    // right and the bottom left.
    for (const Case c : {Case{90, 2, 0}, Case{180, 2, 2}, Case{270, 0, 2}}) {
        PieceBitmap t = turned(*bitmap, c.degrees);
        EXPECT_EQ(t.pixel(c.x, c.y), 0u) << c.degrees;
        EXPECT_EQ(t.pixel(1, 1), 1u) << c.degrees;
    }
    const std::string wide(2 * 5, '\0');  // 16 x 5
    AnImage quarter(RECT{0, 0, 16, 5}, bytesOf(wide), wide.size(), 0, 270);
    EXPECT_EQ(quarter.imageWidth(), 5);
    EXPECT_EQ(quarter.imageHeight(), 16);
    const std::string brac = bracPiece();
    AnImage colour(RECT{0, 0, 48, 32}, bytesOf(brac), brac.size(), 22, 90);
    ASSERT_NE(colour.bitmap(), nullptr);
    EXPECT_TRUE(colour.isNative());
    EXPECT_EQ(colour.imageWidth(), 48);  // four-plane pieces are never turned
    EXPECT_EQ(colour.bitmap()->width, 48);
    // The piece's own kind counts: bilevel bytes read as a standard file give no bitmap.
    AnImage wrongKind(RECT{0, 0, 16, 5}, bytesOf(wide), wide.size(), 21, 0);
    EXPECT_EQ(wrongKind.bitmap(), nullptr);
}

class AnImageWindowTest : public test::GuiTest {};

TEST_F(AnImageWindowTest, PaintsTheBitmapScaledToTheWindow)
{
    const std::string piece = [] {
        BrimoltImage photo = sample::photograph(64, 48);
        return sample::nativePiece(photo, "Png").data;
    }();
    HWND parent = topLevel();
    // The 64 x 48 photograph is shown at twice its size, so window pixel (64, 48) comes from
    // bitmap pixel (32, 24).
    AnImage image(RECT{0, 0, 128, 96}, bytesOf(piece), piece.size(), 21, 0);
    ASSERT_NE(image.bitmap(), nullptr);
    CWnd frame;
    // create wants a CWnd as parent, so the bare handle is wrapped; the Detach at the end lets
    // frame go without taking the window along.
    frame.Attach(parent);
    ASSERT_TRUE(image.create(&frame, POINT{0, 0}));
    platform::Robot::pump();
    test::TempDir dir;
    EXPECT_TRUE(platform::Robot::screenshot(image.m_hWnd, dir.file("image.png")));
    if (const char* keep = std::getenv("KEZ_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(dir.file("image.png"), std::string(keep) + "/anImage.png",
                                   std::filesystem::copy_options::overwrite_existing);
    HDC dc = GetDC(image.m_hWnd);
    const COLORREF centre = GetPixel(dc, 64, 48);
    ReleaseDC(image.m_hWnd, dc);
    const std::uint32_t source = image.bitmap()->pixel(32, 24);
    // pixel has red in bits 16 to 23 and blue in the low byte, a COLORREF the other way round, so
    // the channels are compared one by one, with a margin for the scaling.
    EXPECT_NEAR(GetRValue(centre), (source >> 16) & 0xFF, 40);
    EXPECT_NEAR(GetBValue(centre), source & 0xFF, 40);
    frame.Detach();
}

TEST_F(AnImageWindowTest, AThinLineStaysWhenTheImageIsDrawnSmall)
{
    // A 64 x 64 bilevel piece, white but for one black row (row 33) and column (column 9).
    std::vector<std::uint8_t> rows(8 * 64, 0);
    for (int x = 0; x < 8; ++x)
        rows[static_cast<size_t>(33 * 8 + x)] = 0xFF;
    // Column 9 is the second bit of byte 1, mask 0x40. Or-ing it in keeps row 33 solid.
    for (int y = 0; y < 64; ++y)
        rows[static_cast<size_t>(y * 8 + 1)] |= 0x40;
    struct Case {
        int size;  // the window's width and height
    };
    for (const Case c : {Case{64}, Case{30}, Case{16}}) {  // full size, a half, a quarter
        SCOPED_TRACE(c.size);
        HWND parent = topLevel();
        AnImage image(RECT{0, 0, 64, 64}, rows.data(), rows.size(), 0, 0);
        CWnd frame;
        frame.Attach(parent);
        ASSERT_TRUE(image.create(&frame, POINT{0, 0}));
        image.SetWindowPos(nullptr, 0, 0, c.size, c.size, SWP_NOMOVE | SWP_NOZORDER);
        image.Invalidate();
        image.UpdateWindow();
        HDC dc = GetDC(image.m_hWnd);
        // The lines' scaled places, rounded down: 990 / 64 = 15 and 270 / 64 = 4 for size 30, 8
        // and 2 for size 16. At a quarter, four source rows share one, so taking a single row of
        // the four could lose the line.
        const int row = 33 * c.size / 64, column = 9 * c.size / 64;
        EXPECT_EQ(GetPixel(dc, c.size - 2, row), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, column, 2), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, c.size - 2, 2), RGB(255, 255, 255));
        ReleaseDC(image.m_hWnd, dc);
        // The control goes while its parent still exists, and the parent goes last; the next pass
        // makes new ones.
        image.DestroyWindow();
        frame.Detach();
        DestroyWindow(parent);
    }
}

// A memory context holding a bitmap of one colour.
struct Filled {
    Filled(int width, int height, COLORREF colour)
    {
        dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        // Made to match the screen: a new memory context holds a monochrome bitmap, and one
        // compatible with it would be monochrome too.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Filled()
    {
        // A bitmap must not be deleted while selected, so the context first gets its own one back.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST_F(AnImageWindowTest, BlendingDividesBy256AndLeavesTheKeyColourOut)
{
    constexpr COLORREF kKey = RGB(255, 0, 255);
    struct Case {
        COLORREF image;
        int alpha;
        COLORREF expect;  // over a background of (100, 50, 200)
    };
    // Each channel is (image * alpha + background * (255 - alpha)) / 256, rounded down: red at 128
    // is (25600 + 12700) / 256 = 149. The weights add up to 255, so even alpha 0 darkens the
    // background slightly.
    const Case cases[] = {
        {RGB(200, 100, 0), 255, RGB(199, 99, 0)},      // 255/256 of the image
        {RGB(200, 100, 0), 128, RGB(149, 74, 99)},     // about half of each
        {RGB(200, 100, 0), 0, RGB(99, 49, 199)},       // 255/256 of the background
        {kKey, 128, RGB(100, 50, 200)},                // the key: background unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        // Blending changes the destination in place, so each case gets a new one. The source
        // covers (2, 2) to (5, 5), which puts (3, 3) inside.
        Filled destination(8, 8, RGB(100, 50, 200));
        Filled source(4, 4, c.image);
        ASSERT_TRUE(blendTransparent(destination.dc, 2, 2, 4, 4, source.dc, 0, 0, 4, 4, c.alpha,
                                     kKey));
        EXPECT_EQ(GetPixel(destination.dc, 3, 3), c.expect);
        EXPECT_EQ(GetPixel(destination.dc, 0, 0), RGB(100, 50, 200));  // outside: untouched
    }
    Filled destination(8, 8, RGB(1, 2, 3));
    EXPECT_FALSE(blendTransparent(destination.dc, 0, 0, 0, 4, destination.dc, 0, 0, 4, 4, 9, kKey));
}

}  // namespace
}  // namespace kez
