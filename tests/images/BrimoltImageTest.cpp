#include <gtest/gtest.h>

#include <cstring>

#include "images/library/BrimoltImage.h"
#include "images/library/CompressionAlgorithm.h"
#include "images/library/PixelBuffer.h"
#include "tests/images/ImageFixtures.h"
#include "tests/support/TempDir.h"

namespace {

using namespace kez;
using namespace kez::test;

TEST(BrimoltImageTest, RegistryOrderAndExactNames)
{
    const std::vector<std::string> expected = {"Brimolt Arith", "Brimolt ArithT", "BRACOLOR",
                                               "Legacy Arith", "Gif", "Png", "Jpeg"};
    EXPECT_EQ(BrimoltImage::compAlgorithmNames(), expected);
    EXPECT_EQ(CompressionAlgorithms::count(), 7);
    EXPECT_EQ(CompressionAlgorithms::at(7), nullptr);
    EXPECT_EQ(CompressionAlgorithms::at(-1), nullptr);
    EXPECT_EQ(CompressionAlgorithms::find("Gif"), CompressionAlgorithms::at(4));

    BrimoltImage image = bilevelImage(32, 4, 1);
    for (const char* name : {"Brimolt Arith ", "brimolt arith", "GIF", ""}) {
        unsigned char* buffer = nullptr;
        long length = 99;
        EXPECT_EQ(image.writeImg(buffer, name, length), -1) << name;
        EXPECT_EQ(length, 0);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(BrimoltImageTest, ReadingFilesAndTheirErrors)
{
    TempDir dir;
    dir.write("empty.img", "");
    EXPECT_THROW(BrimoltImage(dir.file("empty.img")), BrimoltImageError);
    EXPECT_EQ(BrimoltImageError::message(),
        "brimoltImage Error:  BrimoltImageImpl:  Could not decompress image: " +
            dir.file("empty.img"));
    try {
        BrimoltImage missing(dir.file("missing.img"));
        FAIL();
    } catch (const BrimoltImageError& e) {
        EXPECT_EQ(
            std::string(e.what()), "brimoltImage Error:  BrimoltImageImpl:  Could not open file "
                                   "for read: " +
                                       dir.file("missing.img"));
    }

    BrimoltImage image = bilevelImage(64, 9, 2);
    ASSERT_EQ(image.writeImg(dir.file("figure.arith"), "Brimolt Arith"), 0);
    BrimoltImage back(dir.file("figure.arith"));
    EXPECT_EQ(pixelBytes(back), pixelBytes(image));
}

TEST(BrimoltImageTest, WritingAFileNeverDestroysTheOldOne)
{
    TempDir dir;
    BrimoltImage image = bilevelImage(32, 4, 3);
    // An unknown codec: no file is made, an existing one is untouched.
    EXPECT_EQ(image.writeImg(dir.file("new.gif"), "Bmp"), -1);
    EXPECT_FALSE(dir.exists("new.gif"));
    dir.write("old.gif", "previous picture");
    EXPECT_EQ(image.writeImg(dir.file("old.gif"), "Gif"), -1);  // a 1-bit image is no GIF
    EXPECT_EQ(dir.read("old.gif"), "previous picture");

    EXPECT_THROW(
        image.writeImg(dir.file("no/such/folder/x.arith"), "Brimolt Arith"), BrimoltImageError);
    EXPECT_EQ(
        BrimoltImageError::message(), "brimoltImage Error:  BrimoltImageImpl:  Could not open file "
                                      "for write: " +
                                          dir.file("no/such/folder/x.arith"));

    EXPECT_EQ(image.writeImg(dir.file("old.gif"), "Brimolt Arith"), 0);
    EXPECT_EQ(BrimoltImage(dir.file("old.gif")).codecHeader().width, 32);
}

TEST(BrimoltImageTest, BlankImages)
{
    struct Case {
        int width, bits;
        long storedWidth;
        std::uint32_t colours;
    };
    for (const Case c : {Case{10, 1, 32, 2}, Case{10, 4, 16, 16}, Case{10, 8, 12, 256},
                         Case{10, 24, 12, 16777216}}) {
        BrimoltImage image(c.width, 3, c.bits);
        const tagHybridImage* r = image;
        EXPECT_EQ(image.width(), c.storedWidth) << c.bits;
        EXPECT_EQ(image.height(), 3);
        EXPECT_EQ(r->header.biHeight, -3);
        EXPECT_EQ(r->header.biClrUsed, c.colours);
        EXPECT_TRUE(
            std::all_of(r->pixels, r->pixels + 3 * rowBytes(*r), [](auto b) { return b == 0; }));
    }
    BrimoltImage bilevel(8, 1, 1), indexed(8, 1, 8);
    const tagHybridImage* b = bilevel;
    const tagHybridImage* i = indexed;
    EXPECT_EQ(b->palette[0].rgbRed, 0);
    EXPECT_EQ(b->palette[1].rgbBlue, 255);
    EXPECT_EQ(std::memcmp(&i->palette[0x9A], &b->palette[0x9A], 4), 0);  // 3-3-2 past entry 1
    const RGBQUAD c =
        i->palette[0x9A];  // 100 110 10: red 0x9A | 0x1F, green 0xD0 | 0x1F, blue 0x80 | 0x3F
    EXPECT_EQ(c.rgbRed, 0x9F);
    EXPECT_EQ(c.rgbGreen, 0xDF);
    EXPECT_EQ(c.rgbBlue, 0xBF);
    EXPECT_EQ(index332(0x9F, 0xDF, 0xBF), 0x9A);
}

TEST(BrimoltImageTest, CopiesCarryTextsAndHeaderButSubImagesDoNot)
{
    BrimoltImage image = bilevelImage(64, 20, 4);
    image.textRecs({TextRect{1, 1, 5, 5, 0, 0, "A"}});
    BrimoltImage decoded = decode(encode(image, "Brimolt ArithT"));
    ASSERT_EQ(decoded.resolution(), 0);
    tagHybridImage* r = decoded;
    BrimoltImage copy(decoded);
    EXPECT_EQ(copy.textRecs().size(), 1u);
    EXPECT_EQ(pixelBytes(copy), pixelBytes(decoded));
    EXPECT_NE(static_cast<tagHybridImage*>(copy)->pixels, r->pixels);
    BrimoltImage assigned(8, 8, 8);
    assigned = decoded;
    EXPECT_EQ(assigned.textRecs().size(), 1u);
    EXPECT_EQ(assigned.codecHeader().textCount, 1);

    BrimoltImage fromRecord(*r);
    EXPECT_EQ(pixelBytes(fromRecord), pixelBytes(decoded));
    EXPECT_TRUE(fromRecord.textRecs().empty());

    // Pixels 9 to 20 of rows 2 to 4: bytes 1 to (20 + 7) / 8 = 3, padded with 255.
    BrimoltImage part(decoded, 9, 2, 20, 4);
    const tagHybridImage* p = part;
    EXPECT_TRUE(part.textRecs().empty());
    EXPECT_EQ(part.height(), 3);
    EXPECT_EQ(part.width(), 32);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(std::memcmp(p->rows[y], r->rows[y + 2] + 1, 3), 0);
        EXPECT_EQ(p->rows[y][3], 0xFF);
    }
    // Clipped to the source.
    BrimoltImage clipped(decoded, 40, 15, 9999, 9999);
    EXPECT_EQ(clipped.height(), 5);
    EXPECT_EQ(clipped.width(), 32);
    BrimoltImage colour = trueColourImage(10, 4);
    BrimoltImage colourPart(colour, 2, 0, 4, 1);  // three whole pixels, padded to four
    EXPECT_EQ(colourPart.width(), 4);
    EXPECT_EQ(std::memcmp(static_cast<tagHybridImage*>(colourPart)->rows[1],
                          static_cast<tagHybridImage*>(colour)->rows[1] + 6, 9), 0);
}

TEST(BrimoltImageTest, DecodingTriesTheCodecsInOrder)
{
    // A buffer in no format, and one that the first codec takes.
    const Bytes nothing = {'x', 'y', 'z'};
    EXPECT_THROW(decode(nothing), BrimoltImageError);
    BrimoltImage image = bilevelImage(32, 8, 5);
    Bytes arith = encode(image, "Brimolt Arith");
    EXPECT_EQ(decode(arith).codecHeader().codedLength, int(arith.size()) - 32);
}

}  // namespace
