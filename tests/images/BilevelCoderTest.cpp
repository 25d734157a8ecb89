#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "images/library/BilevelCoder.h"
#include "tests/images/CoderOracle.h"

namespace {

using namespace kez;
using kez::test::Bitmap;

std::vector<std::uint8_t> encode(const Bitmap& image)
{
    const auto rows = image.packed();
    return encodeBilevelRows(rows.data(), std::size_t((image.width + 7) / 8), image.width,
                             image.height);
}

Bitmap decode(const std::vector<std::uint8_t>& coded, int width, int height)
{
    std::vector<std::uint8_t> rows(std::size_t((width + 7) / 8) * std::size_t(height));
    EXPECT_TRUE(decodeBilevelRows(coded.data(), coded.size(), width, height, rows.data(),
                                  std::size_t((width + 7) / 8)));
    return Bitmap::unpack(rows, width, height);
}

struct Picture {
    std::string name;
    Bitmap image;
};

// Every width class the coder treats apart (one byte, whole 32-bit words, words and a
// half, a row of 8K + 32 pixels), in runs, in line art and in noise of several densities.
std::vector<Picture> pictures()
{
    std::mt19937 random(7);
    std::vector<Picture> list;
    for (int width : {8, 32, 40, 8224}) {
        const int height = width > 1000 ? 6 : 48;
        std::string w = std::to_string(width);
        list.push_back({"white " + w, Bitmap(width, height)});
        Bitmap black(width, height);
        std::fill(black.pixels.begin(), black.pixels.end(), 1);
        list.push_back({"black " + w, black});
        for (double ink : {0.02, 0.3, 0.5, 0.9})
            list.push_back({"noise " + std::to_string(ink) + " " + w,
                            test::noise(width, height, ink, random)});
        list.push_back({"line art " + w, test::lineArt(width, height, random)});
    }
    list.push_back({"line art 400x300", test::lineArt(400, 300, random)});
    Bitmap stripes(64, 64);  // alternating rows of ink and paper: every row changes the context
    for (int y = 0; y < 64; y += 2)
        for (int x = 0; x < 64; ++x)
            stripes.set(x, y, 1);
    list.push_back({"stripes", stripes});
    // Many small pictures, so that carries into a written 0xFF byte occur as well.
    for (int n = 0; n < 60; ++n)
        list.push_back({"small noise " + std::to_string(n),
                        test::noise(8 * (1 + n % 7), 4 + n % 13, 0.05 + 0.015 * n, random)});
    return list;
}

TEST(BilevelCoderTest, EncoderWritesTheExactCodeValueAndRoundTrips)
{
    bool sawCarryAfterFF = false, sawSevenBitsAfterFF = false, sawBorrowedFirstByte = false;
    for (const auto& picture : pictures()) {
        const Bitmap& image = picture.image;
        const auto coded = encode(image);
        ASSERT_EQ(test::codedValue(coded), test::exactCodeValue(image)) << picture.name;
        EXPECT_EQ(decode(coded, image.width, image.height), image) << picture.name;
        sawBorrowedFirstByte = sawBorrowedFirstByte || coded[0] == 0x7F;
        for (std::size_t i = 1; i + 1 < coded.size(); ++i) {
            if (coded[i] != 0xFF)
                continue;
            sawCarryAfterFF = sawCarryAfterFF || (coded[i + 1] & 0x80);
            sawSevenBitsAfterFF = sawSevenBitsAfterFF || !(coded[i + 1] & 0x80);
        }
    }
    // The pictures reach the ways the encoder writes a byte: a borrow into the first byte, a
    // byte after 0xFF that carries into it, and one that holds 7 new bits.
    EXPECT_TRUE(sawBorrowedFirstByte);
    EXPECT_TRUE(sawCarryAfterFF);
    EXPECT_TRUE(sawSevenBitsAfterFF);
}

TEST(BilevelCoderTest, DecoderAgreesWithTheExactArithmetic)
{
    for (const auto& picture : pictures()) {
        const Bitmap& image = picture.image;
        if (image.width > 1000)
            continue;  // the exact decoder is slow on long rows; the round trip covers them
        const auto coded = encode(image);
        const Bitmap exact = test::oracleDecode(coded, image.width, image.height);
        EXPECT_EQ(exact, image) << picture.name;
        EXPECT_EQ(decode(coded, image.width, image.height), exact) << picture.name;
    }
    // Streams that no encoder wrote (without 0xFF bytes, so that V stays a plain concatenation
    // and the code value stays inside the interval) decode the same both ways.
    std::mt19937 random(11);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<std::uint8_t> coded(200);
        for (auto& b : coded)
            b = std::uint8_t(random() % 255);
        const int width = 8 * (1 + int(random() % 12));
        EXPECT_EQ(decode(coded, width, 10), test::oracleDecode(coded, width, 10)) << trial;
    }
}

TEST(BilevelCoderTest, AllWhiteCodesToAFewBytesAfterASkippedFirstByte)
{
    const auto coded = encode(Bitmap(1024, 1024));
    EXPECT_LT(coded.size(), 300u);
    EXPECT_TRUE(coded[0] == 0x7F || coded[0] == 0x80);
}

TEST(BilevelCoderTest, IncrementalDecodingContinuesWhereItStopped)
{
    std::mt19937 random(3);
    const Bitmap image = test::lineArt(200, 120, random);
    const auto coded = encode(image);
    BilevelRowDecoder decoder(coded.data(), coded.size(), image.width);
    BilevelRowDecoder copy = decoder;  // a saved state decodes on independently
    std::vector<std::uint8_t> rows(25 * 120), again(25);
    for (int r = 0; r < 120; ++r)
        ASSERT_TRUE(decoder.decodeRow(rows.data() + 25 * r));
    EXPECT_EQ(Bitmap::unpack(rows, 200, 120), image);
    EXPECT_EQ(decoder.rowsDecoded(), 120);
    ASSERT_TRUE(copy.decodeRow(again.data()));
    EXPECT_TRUE(std::equal(again.begin(), again.end(), rows.begin()));
}

TEST(BilevelCoderTest, TruncatedStreamIsReportedAndNeverReadPast)
{
    std::mt19937 random(5);
    const Bitmap image = test::noise(64, 64, 0.4, random);
    auto coded = encode(image);
    // Only the bytes given are read: the copy ends exactly where the vector ends.
    std::vector<std::uint8_t> half(coded.begin(), coded.begin() + std::ptrdiff_t(coded.size() / 2));
    half.shrink_to_fit();
    std::vector<std::uint8_t> rows(8 * 64, 0xAA);
    EXPECT_FALSE(decodeBilevelRows(half.data(), half.size(), 64, 64, rows.data(), 8));
    EXPECT_EQ(rows.back(), 0);  // rows past the end are left empty
    EXPECT_FALSE(decodeBilevelRows(nullptr, 0, 64, 64, rows.data(), 8));
}

}  // namespace
