#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "images/library/BrimoltImage.h"
#include "platform/os/ByteCodec.h"
#include "tests/images/ImageFixtures.h"
#include "tests/support/TempDir.h"

namespace {

using namespace kez;
using namespace kez::test;

int pixelAt(BrimoltImage& image, long x, long y)
{
    tagHybridImage* r = image;
    const std::uint8_t* row = r->rows[y];
    switch (r->header.biBitCount) {
    case 1:
        return row[x / 8] >> (7 - x % 8) & 1;
    case 4:
        return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    default:
        return row[x];
    }
}

void setPixel(BrimoltImage& image, long x, long y, int value)
{
    tagHybridImage* r = image;
    std::uint8_t* row = r->rows[y];
    switch (r->header.biBitCount) {
    case 1:
        row[x / 8] = std::uint8_t(value ? row[x / 8] | 0x80 >> (x % 8) : row[x / 8] & ~(0x80 >> (x % 8)));
        break;
    case 4:
        row[x / 2] = std::uint8_t(x % 2 ? (row[x / 2] & 0xF0) | value : (row[x / 2] & 0x0F) | value << 4);
        break;
    default:
        row[x] = std::uint8_t(value);
    }
}

// A picture whose pixels tell their place, inside a record whose padding is all 1s.
BrimoltImage oddPicture(int width, int height, int bits)
{
    BrimoltImage image(width, height, bits);
    tagHybridImage* r = image;
    std::memset(r->pixels, 0xFF, std::size_t(r->header.biWidth) * std::size_t(bits) / 8 * std::size_t(height));
    const int values = bits == 1 ? 2 : bits == 4 ? 16 : 256;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setPixel(image, x, y, (x * 5 + y * 3 + x * y) % (values - 1));
    return image;
}

TEST(VisibleSizeTest, TurnsFlipsAndShrinksFollowThePicture)
{
    struct Row {
        int bits;
        int degrees;  // 0: a flip
    };
    for (const Row& row : {Row{1, 90}, Row{1, 180}, Row{1, 270}, Row{1, 0}, Row{4, 90},
                           Row{4, 180}, Row{4, 270}, Row{8, 90}, Row{8, 180}, Row{8, 270},
                           Row{8, 0}}) {
        SCOPED_TRACE(std::to_string(row.bits) + " bits, " + std::to_string(row.degrees));
        const int w = 17, h = 9;
        BrimoltImage source = oddPicture(w, h, row.bits);
        BrimoltImage turned(source);
        if (row.degrees)
            turned.rotate(row.degrees);
        else
            turned.flip();
        const bool quarter = row.degrees == 90 || row.degrees == 270;
        ASSERT_EQ(turned.visibleWidth(), quarter ? h : w);
        ASSERT_EQ(turned.visibleHeight(), quarter ? w : h);
        BrimoltImage part = turned.visiblePart();
        EXPECT_EQ(part.width(), turned.visibleWidth());
        EXPECT_TRUE(source.visibleFromOrigin());
        EXPECT_TRUE(part.visibleFromOrigin());
        if (row.degrees == 180) {  // the rows' padding now comes before the picture
            EXPECT_FALSE(turned.visibleFromOrigin());
        }
        for (long y = 0; y < part.visibleHeight(); ++y)
            for (long x = 0; x < part.visibleWidth(); ++x) {
                long sx = x, sy = h - 1 - y;  // a flip
                if (row.degrees == 90)
                    sx = y, sy = h - 1 - x;
                else if (row.degrees == 180)
                    sx = w - 1 - x, sy = h - 1 - y;
                else if (row.degrees == 270)
                    sx = w - 1 - y, sy = x;
                ASSERT_EQ(pixelAt(part, x, y), pixelAt(source, sx, sy)) << x << "," << y;
            }
    }

    BrimoltImage page = oddPicture(3400, 5, 1);
    EXPECT_EQ(page.width(), 3424);
    ASSERT_EQ(page.reduce(4, 1), 0);
    EXPECT_EQ(page.visibleWidth(), 850);
    EXPECT_EQ(page.visibleHeight(), 2);
    BrimoltImage scaled = oddPicture(17, 9, 8);
    ASSERT_EQ(scaled.scaleImage(2.0), 0);
    EXPECT_EQ(scaled.visibleWidth(), 34);
    EXPECT_EQ(scaled.visibleHeight(), 18);
    BrimoltImage cut(oddPicture(17, 9, 1), 3, 2, 40, 4);
    EXPECT_EQ(cut.visibleWidth(), 14);  // pixels 3 to 16
    EXPECT_EQ(cut.visibleHeight(), 3);
}

// The width and height a written file declares.
std::pair<long, long> declaredSize(const Bytes& file, const std::string& codec)
{
    if (codec == "Gif")
        return {platform::getLE16(file.data() + 6), platform::getLE16(file.data() + 8)};
    return {long(platform::getBE32(file.data() + 16)), long(platform::getBE32(file.data() + 20))};
}

TEST(VisibleSizeTest, DecodedPicturesAreWrittenAtTheirOwnSize)
{
    struct Row {
        const char* name;
        BrimoltImage (*make)();
        const char* codec;
        long width, height;  // the picture's
    };
    const Row rows[] = {
        {"JPEG 160x120", [] { auto i = trueColourImage(160, 120); return decode(encode(i, "Jpeg")); },
         "Png", 160, 120},
        {"GIF 17x9", [] { auto i = indexedImage(17, 9, 16); return decode(encode(i, "Gif")); },
         "Gif", 17, 9},
        {"PNG 13x7", [] { auto i = indexedImage(13, 7, 16); return decode(encode(i, "Png")); },
         "Png", 13, 7},
        {"GIF 65535 wide", [] { auto i = indexedImage(65535, 1, 4); return decode(encode(i, "Gif")); },
         "Gif", 65535, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BrimoltImage image = row.make();
        EXPECT_EQ(image.visibleWidth(), row.width);
        EXPECT_EQ(image.visibleHeight(), row.height);
        EXPECT_TRUE(image.whole());
        const Bytes written = encode(image, row.codec);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(declaredSize(written, row.codec), std::pair(row.width, row.height));
    }
    // The padding of the record is not part of what is written.
    BrimoltImage source = indexedImage(17, 9, 16);
    BrimoltImage gif = decode(encode(source, "Gif"));
    EXPECT_EQ(gif.width(), 20);
    EXPECT_EQ(declaredSize(encode(gif, "Png"), "Png"), std::pair(17L, 9L));
}

TEST(VisibleSizeTest, AGifCutShortIsMarkedIncomplete)
{
    BrimoltImage source = indexedImage(200, 150, 16);
    Bytes gif = encode(source, "Gif");
    EXPECT_TRUE(decode(gif).whole());
    gif.resize(gif.size() * 2 / 3);
    BrimoltImage cut = decode(gif);
    EXPECT_FALSE(cut.whole());
    EXPECT_FALSE(BrimoltImage(cut).whole());
}

}  // namespace
