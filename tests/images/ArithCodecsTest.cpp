#include <gtest/gtest.h>

#include <cstring>

#include "images/library/ArithFormats.h"
#include "images/library/BrimoltImage.h"
#include "platform/os/ByteCodec.h"
#include "tests/images/ImageFixtures.h"

namespace {

using namespace kez;
using namespace kez::test;

TEST(ArithCodecsTest, BilevelFormatsRoundTripBitForBit)
{
    for (const char* codec : {"Brimolt Arith", "Brimolt ArithT", "Legacy Arith"}) {
        BrimoltImage image = bilevelImage(96, 70, 1);
        const Bytes coded = encode(image, codec);
        ASSERT_FALSE(coded.empty()) << codec;
        BrimoltImage back = decode(coded);
        EXPECT_EQ(pixelBytes(back), pixelBytes(image)) << codec;
        const tagHybridImage* r = back;
        EXPECT_EQ(r->header.biBitCount, 1);
        EXPECT_EQ(r->header.biClrUsed, 2u);
        EXPECT_EQ(r->header.biHeight, -70);
        EXPECT_EQ(r->palette[0].rgbRed, 0);
        EXPECT_EQ(r->palette[1].rgbRed, 255);
        EXPECT_EQ(back.codecHeader().bitsPerPixel, 1);
        EXPECT_EQ(back.codecHeader().codedLength,
            int(coded.size()) - 32 - (std::string(codec) == "Brimolt ArithT" ? 6 : 0));
    }
}

TEST(ArithCodecsTest, HeaderFieldsOfEachFormat)
{
    BrimoltImage image = bilevelImage(64, 20, 2);
    const Bytes arith = encode(image, "Brimolt Arith");
    EXPECT_EQ(ArithHeader::nameOf(arith.data()), "Brimolt Arith");
    EXPECT_EQ(platform::getBE16(arith.data() + 14), 64);
    EXPECT_EQ(platform::getBE16(arith.data() + 16), 20);
    EXPECT_EQ(platform::getBE32(arith.data() + 20), arith.size() - 32);
    EXPECT_TRUE(std::all_of(arith.begin() + 24, arith.begin() + 32, [](auto b) { return b == 0; }));

    const Bytes withTexts = encode(image, "Brimolt ArithT");
    EXPECT_EQ(std::memcmp(withTexts.data(), "Brimolt ArithT", 14), 0);
    EXPECT_EQ(std::memcmp(withTexts.data() + 24, "BRIMOLT", 8), 0);
    // No text rectangles: the trailer is six zero bytes.
    EXPECT_TRUE(std::all_of(withTexts.end() - 6, withTexts.end(), [](auto b) { return b == 0; }));

    const Bytes legacy = encode(image, "Legacy Arith");
    EXPECT_EQ(
        LegacyHeader::checksumOf(legacy.data(), legacy.size()), platform::getBE32(legacy.data() + 4));
}

TEST(ArithCodecsTest, NamesAreRecognizedExactly)
{
    BrimoltImage image = bilevelImage(32, 8, 3);
    Bytes arith = encode(image, "Brimolt Arith");
    Bytes withTexts = encode(image, "Brimolt ArithT");
    // The same coded image under the other name is read by the other codec: ArithT then
    // looks for a trailer that a plain "Brimolt Arith" image lacks.
    std::memcpy(withTexts.data(), "Brimolt Arith\0", 14);
    EXPECT_NO_THROW(decode(withTexts));
    std::memcpy(arith.data(), "Brimolt ArithT", 14);
    EXPECT_THROW(decode(arith), BrimoltImageError);
}

TEST(ArithCodecsTest, NarrowStoredWidthDecodesPaddedWithWhite)
{
    // A stored width of 100: rows of 13 coded bytes, padded to 16 (biWidth 128); the bits
    // past the coded ones are white.
    BrimoltImage image = bilevelImage(128, 10, 4);
    tagHybridImage* r = image;
    r->header.biWidth = 104;  // code 13 bytes of each row
    Bytes coded = encode(image, "Brimolt Arith");
    platform::putBE16(coded.data() + 14, 100);
    BrimoltImage back = decode(coded);
    const tagHybridImage* b = back;
    EXPECT_EQ(b->header.biWidth, 128);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(std::memcmp(b->rows[y], r->rows[y], 13), 0);
        EXPECT_EQ(b->rows[y][13], 0xFF);
        EXPECT_EQ(b->rows[y][15], 0xFF);
    }
}

TEST(ArithCodecsTest, LegacyDescriptorAndResolutionByKind)
{
    struct Case {
        int kind;
        int resolution;
    };
    for (const Case c : {Case{19, 300}, Case{16, 200}, Case{9, 300}, Case{0, 200}}) {
        BrimoltImage image = bilevelImage(32, 4, 5);
        Bytes coded = encode(image, "Legacy Arith");
        coded[8] = std::uint8_t(c.kind);
        coded[9] = 7;
        coded[18] = 0x12;
        platform::putBE32(coded.data(), 0xCAFEF00D);
        platform::putBE32(coded.data() + 4, LegacyHeader::checksumOf(coded.data(), coded.size()));
        BrimoltImage back = decode(coded);
        EXPECT_EQ(back.resolution(), c.resolution) << c.kind;
        EXPECT_EQ(back.codecHeader().kind, c.kind);
        EXPECT_EQ(back.codecHeader().subKind, 7);
        EXPECT_EQ(back.codecHeader().legacyA, 0x12);
        // Written back, the descriptor and check word are kept.
        const Bytes again = encode(back, "Legacy Arith");
        EXPECT_EQ(again, coded);
    }
}

TEST(ArithCodecsTest, LegacyImageOneByteLongerIsRecognizedButNotDecoded)
{
    BrimoltImage image = bilevelImage(32, 4, 6);
    Bytes coded = encode(image, "Legacy Arith");
    coded.push_back(0);  // a zero byte leaves the checksum as it was
    EXPECT_THROW(decode(coded), BrimoltImageError);
    EXPECT_EQ(BrimoltImageError::message(),
              "brimoltImage Error:  BrimoltImageImpl:  Could not decompress from buffer ");
}

TEST(ArithCodecsTest, TextRectanglesTravelWithArithTSorted)
{
    BrimoltImage image = bilevelImage(64, 16, 7);
    const std::string longText(300, 'x');
    image.textRecs({TextRect{1, 2, 30, 12, 5, 2, "later"}, TextRect{0, 0, 9, 9, 5, -1, "first"},
        TextRect{3, 4, 5, 6, 1, 0, "lowest key"}, TextRect{0, 0, 1, 1, 9, 0, longText}});
    BrimoltImage back = decode(encode(image, "Brimolt ArithT"));
    const auto texts = back.textRecs();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "lowest key");
    EXPECT_EQ(texts[1].text, "first");
    EXPECT_EQ(texts[1].orderSubKey, -1);
    EXPECT_EQ(texts[2].text, "later");
    EXPECT_EQ(texts[2].right, 30);
    EXPECT_EQ(texts[3].text, longText.substr(0, 255));
    EXPECT_EQ(back.codecHeader().textCount, 4);
    EXPECT_EQ(back.codecHeader().textBytes, 5 + 5 + 10 + 255);
}

TEST(ArithCodecsTest, BracolorRoundTripsSixteenColours)
{
    BrimoltImage image = indexedImage(40, 17, 16);
    BrimoltImage back = decode(encode(image, "BRACOLOR"));
    const tagHybridImage* b = back;
    const tagHybridImage* r = image;
    EXPECT_EQ(b->header.biBitCount, 8);
    EXPECT_EQ(b->header.biClrUsed, 16u);
    EXPECT_EQ(b->header.biWidth, 64);  // planes of 48 pixels, rows padded to 8 bytes
    EXPECT_EQ(back.codecHeader().bitsPerPixel, 4);
    for (int y = 0; y < 17; ++y)
        EXPECT_EQ(std::memcmp(b->rows[y], r->rows[y], 40), 0) << y;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(std::memcmp(&b->palette[i], &r->palette[i], 3), 0) << i;
    EXPECT_EQ(b->palette[16].rgbRed, 0);
}

TEST(ArithCodecsTest, EncodersSizeTheirOutputForTinyAndNoisyImages)
{
    // A tiny image of pure noise codes to more bytes than rows x row bytes x 2.
    BrimoltImage image(32, 1, 1);
    tagHybridImage* r = image;
    std::memcpy(r->rows[0], "\x5A\xA5\x3C\xC3", 4);
    for (const char* codec : {"Brimolt Arith", "Brimolt ArithT", "Legacy Arith"}) {
        BrimoltImage back = decode(encode(image, codec));
        EXPECT_EQ(pixelBytes(back), pixelBytes(image)) << codec;
    }
}

TEST(ArithCodecsTest, MalformedInputsFailCleanly)
{
    BrimoltImage image = bilevelImage(64, 30, 8);
    image.textRecs({TextRect{0, 0, 4, 4, 0, 0, "note"}});
    const Bytes arith = encode(image, "Brimolt Arith");
    const Bytes withTexts = encode(image, "Brimolt ArithT");
    BrimoltImage colours = indexedImage(32, 8, 16);
    const Bytes bracolor = encode(colours, "BRACOLOR");
    const std::size_t trailer = 32 + platform::getBE32(withTexts.data() + 20);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    auto patched = [](Bytes b, std::size_t at, std::uint32_t v, int size) {
        size == 2 ? platform::putBE16(b.data() + at, std::uint16_t(v)) : platform::putBE32(b.data() + at, v);
        return b;
    };
    cases.push_back({"coded data cut short", Bytes(arith.begin(), arith.end() - 20)});
    cases.push_back({"coded length past the end", patched(arith, 20, 0x7FFFFFF0, 4)});
    cases.push_back({"zero width", patched(arith, 14, 0, 2)});
    cases.push_back({"negative height", patched(arith, 16, 0x8000, 2)});
    cases.push_back({"trailer count past the end", patched(withTexts, trailer, 500, 2)});
    cases.push_back({"text offset outside the pool", patched(withTexts, trailer + 6 + 12, 3, 2)});
    cases.push_back({"text pool past the end", patched(withTexts, trailer + 2, 99, 4)});
    cases.push_back({"plane count 3", [&] { Bytes b = bracolor; b[24] = 3; return b; }()});
    cases.push_back({"palette offset past the end",
        patched(bracolor, 28, std::uint32_t(bracolor.size() - 10), 4)});
    cases.push_back(
        {"plane length past the end", patched(bracolor, 20, std::uint32_t(bracolor.size()), 4)});
    cases.push_back({"header only", Bytes(arith.begin(), arith.begin() + 32)});
    for (const Case& c : cases)
        EXPECT_THROW(decode(c.bytes), BrimoltImageError) << c.name;
}

}  // namespace
