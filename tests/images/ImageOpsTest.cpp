#include <gtest/gtest.h>

#include <cstring>

#include "images/library/BrimoltImage.h"
#include "images/library/PixelBuffer.h"
#include "tests/images/ImageFixtures.h"

namespace {

using namespace kez;
using namespace kez::test;

int bit(const tagHybridImage* r, int x, int y) { return r->rows[y][x / 8] >> (7 - x % 8) & 1; }
void setWhite(tagHybridImage* r, int x, int y)
{
    r->rows[y][x / 8] |= std::uint8_t(0x80 >> (x % 8));
}
void setBlack(tagHybridImage* r, int x, int y)
{
    r->rows[y][x / 8] &= std::uint8_t(~(0x80 >> (x % 8)));
}
int nibble(const tagHybridImage* r, int x, int y)
{
    return x % 2 ? r->rows[y][x / 2] & 15 : r->rows[y][x / 2] >> 4;
}

// A bilevel image, all white (or all black), of the given stored width.
BrimoltImage paper(int width, int height, bool white = true)
{
    BrimoltImage image(width, height, 1);
    tagHybridImage* r = image;
    std::memset(r->pixels, white ? 0xFF : 0, rowBytes(*r) * std::size_t(height));
    return image;
}

TEST(GeometryTest, QuarterTurnsOfBilevelImages)
{
    // 100 x 50 pixels turned by 90 degrees: 64 x 100, the 14 leftmost columns black.
    BrimoltImage image = paper(128, 50);
    static_cast<tagHybridImage*>(image)->header.biWidth = 100;
    image.rotate(90);
    const tagHybridImage* r = image;
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 100);
    EXPECT_EQ(r->header.biHeight, -100);
    for (int y : {0, 99}) {
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(bit(r, x, y), x >= 14) << x;
    }

    // One white pixel at (3, 1) of a black 40 x 10 image (stored width 64).
    for (int degrees : {90, 270}) {
        BrimoltImage dot = paper(64, 10, false);
        setWhite(dot, 3, 1);
        dot.rotate(degrees);
        const tagHybridImage* d = dot;
        EXPECT_EQ(dot.width(), 32);
        EXPECT_EQ(dot.height(), 64);
        if (degrees == 90)
            EXPECT_EQ(bit(d, 32 - 1 - 1, 3), 1);  // (W' - 1 - y, x)
        else
            EXPECT_EQ(bit(d, 32 - 10 + 1, 64 - 1 - 3), 1);  // (W' - H + y, W - 1 - x)
    }
    BrimoltImage half = bilevelImage(64, 9, 3);
    const Bytes before = pixelBytes(half);
    half.rotate(180);
    EXPECT_NE(pixelBytes(half), before);
    EXPECT_EQ(
        bit(half, 63 - 5, 8 - 2), bit(static_cast<tagHybridImage*>(bilevelImage(64, 9, 3)), 5, 2));
    half.rotate(180);
    EXPECT_EQ(pixelBytes(half), before);
}

TEST(GeometryTest, QuarterTurnsOfIndexedImages)
{
    BrimoltImage image(10, 6, 8);  // stored width 12
    static_cast<tagHybridImage*>(image)->rows[1][3] = 42;
    BrimoltImage turned(image);
    turned.rotate(90);
    const tagHybridImage* t = turned;
    EXPECT_EQ(turned.width(), 8);
    EXPECT_EQ(turned.height(), 12);
    EXPECT_EQ(t->rows[3][6 - 1 - 1], 42);  // (H - 1 - y, x)
    turned = image;
    turned.rotate(270);
    EXPECT_EQ(static_cast<tagHybridImage*>(turned)->rows[12 - 1 - 3][1], 42);  // (y, W - 1 - x)
    turned = image;
    turned.rotate(180);
    EXPECT_EQ(static_cast<tagHybridImage*>(turned)->rows[6 - 1 - 1][12 - 1 - 3], 42);

    BrimoltImage four(32, 5, 4);
    static_cast<tagHybridImage*>(four)->rows[2][2] = 0x9A;  // pixels 4 and 5: 9 and 10
    BrimoltImage fourTurned(four);
    fourTurned.rotate(90);
    EXPECT_EQ(fourTurned.width(), 16);
    EXPECT_EQ(nibble(fourTurned, 16 - 1 - 2, 5), 10);
    fourTurned = four;
    fourTurned.rotate(270);
    EXPECT_EQ(nibble(fourTurned, 2, 32 - 1 - 4), 9);
    fourTurned = four;
    fourTurned.rotate(180);
    EXPECT_EQ(nibble(fourTurned, 32 - 1 - 4, 5 - 1 - 2), 9);

    // Other angles and depths change nothing.
    BrimoltImage colour = trueColourImage(8, 8);
    const Bytes colourBefore = pixelBytes(colour);
    colour.rotate(90);
    EXPECT_EQ(pixelBytes(colour), colourBefore);
    const Bytes indexedBefore = pixelBytes(image);
    image.rotate(45);
    EXPECT_EQ(pixelBytes(image), indexedBefore);
}

TEST(GeometryTest, FlipAndNegate)
{
    BrimoltImage image = bilevelImage(32, 7, 4);
    const Bytes before = pixelBytes(image);
    image.flip();
    EXPECT_EQ(
        std::memcmp(static_cast<tagHybridImage*>(image)->rows[0], before.data() + 6 * 4, 4), 0);
    image.flip();
    EXPECT_EQ(pixelBytes(image), before);
    BrimoltImage row = bilevelImage(32, 1, 5);
    const Bytes one = pixelBytes(row);
    row.flip();
    EXPECT_EQ(pixelBytes(row), one);
    row.negate();
    EXPECT_EQ(pixelBytes(row)[1], std::uint8_t(~one[1]));
}

TEST(GeometryTest, ReduceIntoGreyLevelsAndEnlarge)
{
    BrimoltImage image = paper(32, 6);
    setBlack(image, 0, 0);
    setBlack(image, 1, 1);
    static_cast<tagHybridImage*>(image)->header.biWidth = 31;  // the last block holds one pixel
    BrimoltImage reduced(image);
    ASSERT_EQ(reduced.reduce(3, 1), 0);
    const tagHybridImage* r = reduced;
    EXPECT_EQ(r->header.biBitCount, 8);
    EXPECT_EQ(r->header.biClrUsed, 10u);
    EXPECT_EQ(reduced.width(), 12);
    EXPECT_EQ(reduced.height(), 2);
    EXPECT_EQ(r->rows[0][0], 7);   // two of nine black
    EXPECT_EQ(r->rows[0][1], 9);
    EXPECT_EQ(r->rows[0][10], 9);  // one pixel, the rest of the block outside: white
    EXPECT_EQ(r->rows[0][11], 9);  // padding
    EXPECT_EQ(r->palette[9].rgbRed, 255);
    EXPECT_EQ(r->palette[3].rgbGreen, 3 * 255 / 9);
    BrimoltImage tooFar(image);
    EXPECT_EQ(tooFar.reduce(32, 1), -1);  // a bilevel image shrinks by at most 31

    BrimoltImage big(image);
    ASSERT_EQ(big.reduce(1, 2), 0);
    const tagHybridImage* b = big;
    EXPECT_EQ(big.width(), 64);
    EXPECT_EQ(big.height(), 12);
    EXPECT_EQ(b->header.biBitCount, 1);
    EXPECT_EQ(bit(b, 2, 2) + bit(b, 3, 3) + bit(b, 2, 3) + bit(b, 3, 2), 0);
    EXPECT_EQ(bit(b, 4, 2), 1);
}

TEST(GeometryTest, ReduceChangesTheResolutionAndScaleDoesNot)
{
    BrimoltImage image = decode([] {
        BrimoltImage source = bilevelImage(64, 16, 6);
        static_cast<tagHybridImage*>(source)->rows[0][0] = 0;
        static_cast<tagHybridImage*>(source)->rows[1][0] = 0;
        return encode(source, "Legacy Arith");
    }());
    ASSERT_EQ(image.resolution(), 200);
    BrimoltImage scaled(image);
    ASSERT_EQ(scaled.scaleImage(0.5), 0);
    EXPECT_EQ(scaled.resolution(), 200);
    EXPECT_EQ(scaled.width(), 32);
    EXPECT_EQ(static_cast<tagHybridImage*>(scaled)->rows[0][0], 0);  // four black pixels
    ASSERT_EQ(image.reduce(2, 1), 0);
    EXPECT_EQ(image.resolution(), 100);
    EXPECT_EQ(image.codecHeader().height, 8);
}

TEST(GeometryTest, ShrinkingAndScalingIndexedImages)
{
    BrimoltImage image(4, 2, 8);
    tagHybridImage* r = image;
    r->palette[1] = RGBQUAD{0, 0, 255, 0};    // red
    r->palette[2] = RGBQUAD{255, 0, 0, 0};    // blue
    std::memcpy(r->rows[0], "\x01\x01\x02\x02", 4);
    std::memcpy(r->rows[1], "\x01\x01\x02\x02", 4);
    BrimoltImage shrunk(image);
    ASSERT_EQ(shrunk.reduce(2, 1), 0);
    const tagHybridImage* s = shrunk;
    EXPECT_EQ(s->header.biClrUsed, 256u);
    EXPECT_EQ(s->rows[0][0], index332(255, 0, 0));
    EXPECT_EQ(s->rows[0][1], index332(0, 0, 255));
    EXPECT_EQ(s->rows[0][2], index332(255, 255, 255));  // padding
    BrimoltImage oneColour = indexedImage(8, 4, 1);
    EXPECT_EQ(oneColour.reduce(2, 1), 0);
    EXPECT_EQ(BrimoltImage(image).reduce(0, 1), -1);
    BrimoltImage zero(image);
    EXPECT_EQ(zero.reduce(1, 0), -1);

    BrimoltImage scaled(image);
    ASSERT_EQ(scaled.scaleImage(0.5), 0);
    const tagHybridImage* c = scaled;
    EXPECT_EQ(c->header.biBitCount, 24);
    EXPECT_EQ(c->header.biClrUsed, 16777216u);
    EXPECT_EQ(scaled.width(), 4);
    EXPECT_EQ(std::memcmp(c->rows[0], "\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 9), 0);
    EXPECT_EQ(BrimoltImage(image).scaleImage(0), -1);
    EXPECT_EQ(BrimoltImage(image).scaleImage(-2), -1);

    BrimoltImage four(8, 2, 4);
    tagHybridImage* f = four;
    f->palette[5] = RGBQUAD{0, 255, 0, 0};
    std::memset(f->pixels, 0x55, 8);
    ASSERT_EQ(four.scaleImage(2.0), 0);
    EXPECT_EQ(static_cast<tagHybridImage*>(four)->rows[3][15], index332(0, 255, 0));
}

TEST(GeometryTest, ReduceSplitImageShrinksARectangle)
{
    BrimoltImage image = paper(64, 20);
    for (int y = 4; y < 8; ++y)
        for (int x = 16; x < 20; ++x)
            setBlack(image, x, y);
    ASSERT_EQ(image.reduceSplitImage(2, 0, 16, 4, 16, 8), 0);
    const tagHybridImage* r = image;
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.height(), 4);
    EXPECT_EQ(r->rows[0][0], 0);
    EXPECT_EQ(r->rows[0][2], 4);
    EXPECT_EQ(r->rows[3][7], 4);
    BrimoltImage indexed(8, 8, 8);
    EXPECT_EQ(indexed.reduceSplitImage(2, 0, 0, 0, 4, 4), -1);
}

TEST(PaletteOpsTest, SoftenPalette)
{
    BrimoltImage five = paper(64, 8);
    ASSERT_EQ(five.reduce(2, 1), 0);  // 5 levels
    five.softenPalette(0, 0, 4);
    const tagHybridImage* f = five;
    const int red[5] = {255, 220, 190, 128, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f->palette[i].rgbRed, red[i]);
        EXPECT_EQ(f->palette[i].rgbGreen + f->palette[i].rgbBlue, 0);
    }
    BrimoltImage three(8, 1, 8);
    tagHybridImage* t = three;
    for (int i = 0; i < 256; ++i)
        t->palette[i] = RGBQUAD{0, 0, 0, 0};
    t->palette[1] = t->palette[2] = RGBQUAD{9, 9, 9, 0};
    three.softenPalette(0, 10, 7);
    EXPECT_EQ(t->palette[1].rgbRed, 9);  // 3 levels: no table
    three.softenPalette(200, 100, 7);
    EXPECT_EQ(t->palette[0].rgbRed, 100);
    EXPECT_EQ(t->palette[1].rgbGreen, 150);
    EXPECT_EQ(t->palette[2].rgbBlue, 200);
    BrimoltImage single(8, 1, 8);
    tagHybridImage* s = single;
    s->palette[1] = RGBQUAD{0, 0, 0, 0};  // one entry in use
    single.softenPalette(200, 100, 7);
    EXPECT_EQ(s->palette[0].rgbRed, 100);
}

TEST(PaletteOpsTest, PackingAndConversions)
{
    BrimoltImage image = bilevelImage(64, 5, 7);
    const Bytes before = pixelBytes(image);
    image.unPackRaster();
    const tagHybridImage* u = image;
    EXPECT_EQ(u->header.biBitCount, 8);
    EXPECT_EQ(u->rows[0][0], 1);  // black ink becomes 1
    image.packRaster(1);
    EXPECT_EQ(pixelBytes(image), before);

    BrimoltImage grey = indexedImage(16, 2, 16);
    ASSERT_EQ(grey.convertTo256Gray(), 0);
    const tagHybridImage* g = grey;
    EXPECT_EQ(g->rows[0][3], 3 * 17);
    EXPECT_EQ(g->rows[0][15], 255);
    EXPECT_EQ(g->header.biClrUsed, 256u);
    BrimoltImage one = indexedImage(8, 1, 1);
    ASSERT_EQ(one.convertTo256Gray(), 0);  // one colour: no division by zero
    EXPECT_EQ(static_cast<tagHybridImage*>(one)->rows[0][0], 255);

    BrimoltImage fixed(4, 1, 8);
    static_cast<tagHybridImage*>(fixed)->rows[0][0] = 0x9A;
    ASSERT_EQ(fixed.convert8BitToTrueColor(), 0);
    EXPECT_EQ(std::memcmp(static_cast<tagHybridImage*>(fixed)->rows[0], "\x9F\xDF\xBF", 3), 0);
    ASSERT_EQ(fixed.convertTrueColorTo8Bit(), 0);
    EXPECT_EQ(static_cast<tagHybridImage*>(fixed)->rows[0][0], 0x9A);
    EXPECT_EQ(fixed.convertColorToTrueColor(), -1);  // 256 colours

    BrimoltImage own = indexedImage(4, 1, 16);
    ASSERT_EQ(own.convertColorToTrueColor(), 0);
    EXPECT_EQ(static_cast<tagHybridImage*>(own)->rows[0][3 * 2], 2 * 7 % 256 == 0 ? 0 : 2);

    BrimoltImage sixteen = indexedImage(8, 2, 16);
    ASSERT_EQ(sixteen.convert8BitTo4Bit(), 0);
    const tagHybridImage* n = sixteen;
    EXPECT_EQ(n->header.biBitCount, 4);
    EXPECT_EQ(n->rows[1][0], 0x34);
    EXPECT_EQ(sixteen.convert8BitTo4Bit(), -1);
}

TEST(PaletteOpsTest, HotSpotsAndRectangles)
{
    BrimoltImage image = indexedImage(20, 12, 10);
    hotSpotRect spot{15, 10, 2, 1};  // corners either way round
    hotSpotRect outside{-1, 0, 4, 4};
    hotSpotRect* spots[] = {&spot, &outside, nullptr};
    ASSERT_EQ(image.addHotSpots(spots), 0);
    const tagHybridImage* r = image;
    EXPECT_EQ(r->header.biClrUsed, 11u);
    EXPECT_EQ(r->palette[10].rgbBlue, 255);
    EXPECT_EQ(r->rows[1][2], 10);
    EXPECT_EQ(r->rows[2][3], 10);   // the inner outline
    EXPECT_EQ(r->rows[10][15], 10);
    EXPECT_NE(r->rows[3][4], 10);   // inside the frame

    BrimoltImage bilevel = paper(32, 8);
    hotSpotRect edge{0, 0, 32, 8};
    hotSpotRect* edges[] = {&edge, nullptr};
    ASSERT_EQ(bilevel.addHotSpots(edges), 0);
    const tagHybridImage* b = bilevel;
    EXPECT_EQ(b->header.biBitCount, 8);
    EXPECT_EQ(b->header.biClrUsed, 3u);
    EXPECT_EQ(b->rows[7][31], 2);

    BrimoltImage black = paper(32, 4, false);
    black.removeRectangles({TextRect{3, 1, 9, 2, 0, 0, ""}, TextRect{0, 3, 500, 1, 0, 0, ""},
                            TextRect{-5, 3, 900, 900, 0, 0, ""}});
    const tagHybridImage* k = black;
    EXPECT_EQ(k->rows[1][0], 0xFF);
    EXPECT_EQ(k->rows[1][1], 0xFF);
    EXPECT_EQ(k->rows[1][2], 0);
    EXPECT_EQ(k->rows[0][0], 0);
    EXPECT_EQ(k->rows[3][3], 0xFF);
}

TEST(LineFiltersTest, RemoveLinesErasesShapesWithLongRuns)
{
    BrimoltImage image = paper(256, 100);
    for (int x = 10; x < 110; ++x)
        setBlack(image, x, 10);  // a rule of 100 pixels...
    setBlack(image, 50, 11);     // ...with a tick touching it
    for (int x = 10; x < 89; ++x)
        setBlack(image, x, 30);  // 79 pixels: too short
    for (int y = 50; y < 70; ++y)
        setBlack(image, 200, y);  // a vertical line of 20
    ASSERT_EQ(image.removeLines(0), 0);
    const tagHybridImage* r = image;
    EXPECT_EQ(r->header.biBitCount, 1);
    EXPECT_EQ(bit(r, 60, 10), 1);
    EXPECT_EQ(bit(r, 50, 11), 1);
    EXPECT_EQ(bit(r, 60, 30), 0);
    EXPECT_EQ(bit(r, 200, 60), 0);
    BrimoltImage colour(8, 8, 8);
    EXPECT_EQ(colour.removeLines(0), -1);
}

// The least run down is the program's: a minimum named once stays for the calls that name none.
TEST(LineFiltersTest, ANamedVerticalMinimumStaysForLaterCalls)
{
    struct BackTo35 {
        ~BackTo35() { paper(8, 8).removeLines(35); }
    } backTo35;
    paper(8, 8).removeLines(20);
    const struct {
        int length;
        int left;  // 1: erased (white), 0: kept
    } cases[] = {{19, 0}, {20, 1}, {21, 1}};
    for (const auto& c : cases) {
        BrimoltImage image = paper(64, 40);
        for (int y = 5; y < 5 + c.length; ++y)
            setBlack(image, 30, y);
        ASSERT_EQ(image.removeLines(0), 0);
        EXPECT_EQ(bit(static_cast<tagHybridImage*>(image), 30, 10), c.left) << c.length;
    }
}

TEST(LineFiltersTest, DashedLinesAreFoundAndMarked)
{
    BrimoltImage image = paper(256, 60);
    for (int dash = 0; dash < 8; ++dash)  // a dashed line: 12 x 2 dashes, 6 pixels apart
        for (int x = 10 + dash * 18; x < 22 + dash * 18; ++x)
            for (int y = 20; y < 22; ++y)
                setBlack(image, x, y);
    for (int x = 30; x < 42; ++x)  // a lone dash of the same shape
        setBlack(image, x, 50);
    ASSERT_EQ(image.removeDashedLines(5, 3.0, 1.0, 3, 0.3, 0.3, 0, 0, 0), 0);
    const tagHybridImage* r = image;
    EXPECT_EQ(r->header.biBitCount, 8);
    EXPECT_EQ(r->rows[20][12], 6);  // member of a dashed line: ink cleared, marks kept
    EXPECT_EQ(r->rows[50][35], 7);  // a candidate, visited, still ink
    EXPECT_EQ(r->rows[5][5], 0);

    // A mostly black image is inverted first: its white dashes are the ink.
    BrimoltImage night = paper(128, 30, false);
    for (int dash = 0; dash < 5; ++dash)
        for (int x = 5 + dash * 20; x < 17 + dash * 20; ++x)
            setWhite(night, x, 10);
    ASSERT_EQ(night.removeDashedLines(5, 3.0, 1.0, 3, 0.3, 0.3, 0, 1, 0), 0);
    const tagHybridImage* n = night;
    EXPECT_EQ(n->rows[10][6], 0);  // erased, marks cleared
    EXPECT_EQ(n->rows[20][20], 0);  // paper (the black) after inversion
}

}  // namespace
