/*
 * Round-trips images through the GIF, PNG and JPEG encoders and decoders, and feeds the decoders
 * files built here byte by byte or with libpng to reach format variants and damage. Decoded images
 * are padded, widths to a multiple of 4, PNG heights to 4 and JPEG heights to 32, so the tests
 * compare the picture's own pixels and check padding separately. Damage has two outcomes: a GIF
 * that breaks off in its pixel data keeps what arrived, while a truncated PNG or JPEG throws
 * BrimoltImageError.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>

#include "images/library/BrimoltImage.h"
#include "images/library/PixelBuffer.h"
#include "platform/os/ByteCodec.h"
#include "tests/images/ImageFixtures.h"

namespace {

using namespace kez;
using namespace kez::test;

// ---- GIF fixtures: every pixel its own LZW code, with a clear code before the table would
// widen the codes, so the file can be written without a string table.

struct GifSpec {
    int width = 4;
    int height = 4;
    // Each value becomes a code of its own, so it has to lie below 2^codeSize: 0 to 3 for the
    // default size of 2.
    std::vector<std::uint8_t> pixels;  // in file order
    int globalBits = 2;                // colour table of 2^bits entries; 0: none
    int localBits = 0;
    bool interlaced = false;
    const char* version = "GIF89a";
    std::uint8_t aspect = 0;
    // Sets the clear code, 2^codeSize, and the end code after it: 4 and 5 for size 2. It is
    // independent of the colour table bits, so a test can store pixel values that the table has no
    // entry for.
    int codeSize = 2;
};

// Appends the parts in the order the format fixes: header, global table, extension, image
// descriptor, local table, code size, data blocks, trailer. Tests that cut or overwrite the result
// count on these offsets.
Bytes literalGif(const GifSpec& s)
{
    Bytes out(s.version, s.version + 6);
    auto word = [&](int v) { platform::appendLE16(out, std::uint16_t(v)); };
    // Entry i is red seed + i, green 10 * i and blue 255 - i. The seed tells the tables apart:
    // entry 1 is red 1 in the global table and red 101 in the local one.
    auto table = [&](int bits, int seed) {
        for (int i = 0; i < 1 << bits; ++i)
            out.insert(
                out.end(), {std::uint8_t(seed + i), std::uint8_t(10 * i), std::uint8_t(255 - i)});
    };
    word(s.width);
    word(s.height);
    // The high bit announces a table and the low three bits hold its size as bits - 1, so 2 bits
    // give 0x81, a table of 4 entries.
    out.push_back(std::uint8_t(s.globalBits ? 0x80 | (s.globalBits - 1) : 0));
    out.insert(out.end(), {0, s.aspect});
    if (s.globalBits)
        table(s.globalBits, 0);
    out.insert(out.end(), {'!', 0xF9, 4, 0, 0, 0, 0, 0});  // a graphic control extension
    out.push_back(',');
    word(0), word(0), word(s.width), word(s.height);
    out.push_back(
        std::uint8_t((s.localBits ? 0x80 | (s.localBits - 1) : 0) | (s.interlaced ? 0x40 : 0)));
    if (s.localBits)
        table(s.localBits, 100);
    out.push_back(std::uint8_t(s.codeSize));

    // Codes stay one bit wider than codeSize throughout, which holds only while the reader's table
    // has fewer than 2^bits entries.
    const int clear = 1 << s.codeSize, bits = s.codeSize + 1;
    std::vector<int> codes{clear};
    // A reader adds an entry for each code after the first that follows a clear. With codeSize 2
    // two pixels bring the next free code to 7; a third would bring it to 8 and widen the codes to
    // 4 bits. Hence a clear after every clear - 2 pixels.
    for (std::size_t i = 0; i < s.pixels.size(); ++i) {
        if (i % std::size_t(clear - 2) == 0 && i)
            codes.push_back(clear);
        codes.push_back(s.pixels[i]);
    }
    codes.push_back(clear + 1);
    Bytes data;
    std::uint32_t acc = 0;
    int n = 0;
    // Codes are packed from the low bit up, and at most 7 bits wait in acc between codes. The
    // 3-bit codes 4, 0, 1 give 4 + (0 << 3) + (1 << 6) = 0x44, with one bit left over for the next
    // byte.
    for (int c : codes) {
        acc |= std::uint32_t(c) << n;
        for (n += bits; n >= 8; n -= 8, acc >>= 8)
            data.push_back(std::uint8_t(acc));
    }
    if (n > 0)
        data.push_back(std::uint8_t(acc));
    // A data block's length is a single byte, so the stream is split at 255 bytes; the zero length
    // written afterwards ends the blocks.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t len = std::min<std::size_t>(255, data.size() - at);
        out.push_back(std::uint8_t(len));
        out.insert(
            out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + len));
    }
    out.insert(out.end(), {0, ';'});
    return out;
}

// Counts up and wraps at modulo: sequence(20, 4) is 0, 1, 2, 3, 0 and so on. The modulo must not
// exceed 256, as the values are stored in bytes.
std::vector<std::uint8_t> sequence(int n, int modulo)
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = std::uint8_t(i % modulo);
    return v;
}

TEST(GifCodecTest, WriterAndReaderRoundTrip)
{
    // The sizes cover a padded width (10), rows longer than one 255-byte block (300) and the
    // smallest picture with the smallest table.
    for (auto [width, height, colours] :
        {std::tuple{10, 7, 16}, std::tuple{300, 200, 256}, std::tuple{1, 1, 2}}) {
        BrimoltImage image = indexedImage(width, height, colours);
        tagHybridImage* r = image;
        // Noise in the larger image, so the string table fills and is cleared.
        for (int y = 0; y < height && colours == 256; ++y)
            for (int x = 0; x < r->header.biWidth; ++x)
                r->rows[y][x] = std::uint8_t((x * 7919 + y * 104729) % 251);
        const Bytes gif = encode(image, "Gif");
        ASSERT_FALSE(gif.empty());
        EXPECT_EQ(std::memcmp(gif.data(), "GIF87a", 6), 0);
        BrimoltImage back = decode(gif);
        const tagHybridImage* b = back;
        EXPECT_EQ(b->header.biBitCount, 8);
        EXPECT_EQ(b->header.biWidth, r->header.biWidth);
        EXPECT_EQ(back.resolution(), 300);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Colours are compared instead of indices, because the writer may build a table of
                // its own. Three bytes take in blue, green and red and leave out the reserved one.
                const RGBQUAD& want = r->palette[r->rows[y][x]];
                const RGBQUAD& got = b->palette[b->rows[y][x]];
                ASSERT_EQ(std::memcmp(&want, &got, 3), 0) << x << "," << y;
            }
    }
}

TEST(GifCodecTest, RepeatedPaletteColoursMakeASmallerTable)
{
    BrimoltImage image = indexedImage(16, 16, 4);
    tagHybridImage* r = image;
    for (int i = 4; i < 256; ++i)
        r->palette[i] = r->palette[i % 4];
    const Bytes gif = encode(image, "Gif");
    // The low three bits are 1, and 2^(1 + 1) is 4 entries. They fill 12 bytes after the 13-byte
    // header, so the image separator must follow directly at offset 25.
    EXPECT_EQ(gif[10], 0xF1);  // a table of 4 entries
    EXPECT_EQ(gif[13 + 12], ',');
    // 256 distinct colours fit even a 16 x 16 image.
    BrimoltImage rich = indexedImage(16, 16, 256);
    EXPECT_FALSE(encode(rich, "Gif").empty());
}

TEST(GifCodecTest, ReaderHandlesTheGifVariants)
{
    {  // a 2-colour global table masks pixel values to 0 and 1; width 10 is stored as 12
        GifSpec s;
        // The codes still carry 0 to 3 while the table has two entries, so 2 must read as 0 and 3
        // as 1. That makes the first row alternate as x % 2.
        s.width = 10, s.height = 2, s.globalBits = 1, s.pixels = sequence(20, 4);
        BrimoltImage image = decode(literalGif(s));
        const tagHybridImage* r = image;
        EXPECT_EQ(image.width(), 12);
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(r->rows[0][x], x % 2);
        EXPECT_EQ(r->rows[0][10], 0);
    }
    {  // interlaced: file rows go to 0, 8, 4, 2, 6, 1, 3, 5, 7, 9
        GifSpec s;
        // Row values reach 9, so both the table and the code size need 4 bits; with 2 bits the
        // values would be masked or clash with the clear code.
        s.width = 1, s.height = 10, s.globalBits = 4, s.codeSize = 4, s.interlaced = true;
        s.pixels = sequence(10, 16);
        BrimoltImage image = decode(literalGif(s));
        const tagHybridImage* r = image;
        const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(r->rows[order[i]][0], i);
    }
    {  // a local table replaces the global one; no global table gives the default palette
        GifSpec s;
        s.globalBits = 0, s.localBits = 2, s.pixels = sequence(16, 4);
        BrimoltImage image = decode(literalGif(s));
        const tagHybridImage* r = image;
        // The local table fills only its own 4 entries; from entry 4 on the default palette stays
        // visible.
        EXPECT_EQ(r->palette[1].rgbRed, 101);
        EXPECT_EQ(r->palette[7].rgbRed, 200);  // default colour 7
        EXPECT_EQ(r->palette[16 + 9].rgbBlue, 255);  // the default palette repeats
    }
    {  // an aspect byte ends a GIF87a but not a GIF89a
        GifSpec s;
        s.pixels = sequence(16, 4), s.aspect = 49;
        EXPECT_NO_THROW(decode(literalGif(s)));
        s.version = "GIF87a";
        EXPECT_THROW(decode(literalGif(s)), BrimoltImageError);
    }
}

TEST(GifCodecTest, DamagedGifsNeverReadPastTheirEnd)
{
    GifSpec s;
    s.width = 8, s.height = 8, s.pixels = sequence(64, 4);
    // Layout with the 4-entry table: header to 12, table to 24, extension to 32, descriptor to 42,
    // code size at 43, block length at 44, then 37 bytes of codes, the zero length and the
    // trailer.
    const Bytes gif = literalGif(s);
    // Cut in the image data: what arrived is decoded, the rest stays 0.
    BrimoltImage partial = decode(Bytes(gif.begin(), gif.end() - 12));
    // The cut leaves 27 code bytes, 72 codes of 3 bits, of which every third is a clear: 48
    // pixels, or six rows. The pixel checked was 63 % 4 = 3 in the full file, so a 0 shows that it
    // was never decoded.
    EXPECT_EQ(static_cast<tagHybridImage*>(partial)->rows[7][7], 0);
    // Cut in the header or the colour table: nothing to decode.
    for (std::size_t cut : {std::size_t(8), std::size_t(15), std::size_t(28)})
        EXPECT_THROW(
            decode(Bytes(gif.begin(), gif.begin() + std::ptrdiff_t(cut))), BrimoltImageError)
            << cut;
    // Codes that are not in the table, and a code size past 11, end decoding quietly.
    Bytes garbage = gif;
    // The block length, the first data byte with its opening clear code, and the closing two bytes
    // stay as written, so the block structure is intact and the codes alone are bad.
    for (std::size_t i = 46; i < garbage.size() - 2; ++i)  // the LZW data only
        garbage[i] = std::uint8_t(i * 37);
    EXPECT_NO_THROW(decode(garbage));
    EXPECT_THROW(
        decode(literalGif(GifSpec{8, 1, {}, 2, 0, false, "GIF89a", 0, 12})), BrimoltImageError);
}

// ---- PNG fixtures, written with libpng.

Bytes pngFile(int width, int height, int colourType, int depth, bool interlaced,
              const std::function<int(int x, int y, int channel)>& sample)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    // libpng hands over the file in pieces; the callback appends each to out, which it gets back
    // as the I/O pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, std::uint32_t(width), std::uint32_t(height), depth, colourType,
        interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Red is i * 16, so entry 3 has 48. With 256 entries red wraps at entry 16, while green
        // still tells entries apart.
        std::vector<png_color> palette(std::size_t(1) << depth);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = png_color{std::uint8_t(i * 16), std::uint8_t(i), 7};
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // The row size is asked of libpng after the header is set, since it depends on depth and
    // channels. Rows start at zero because samples below 8 bits are OR-ed in.
    std::vector<Bytes> rows(std::size_t(height), Bytes(png_get_rowbytes(png, info), 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = sample(x, y, c);
                Bytes& row = rows[std::size_t(y)];
                // PNG stores 16-bit samples with the high byte first.
                if (depth == 16) {
                    row[std::size_t((x * channels + c) * 2)] = std::uint8_t(v >> 8);
                    row[std::size_t((x * channels + c) * 2 + 1)] = std::uint8_t(v);
                } else if (depth == 8) {
                    row[std::size_t(x * channels + c)] = std::uint8_t(v);
                } else {
                    // Small samples fill a byte from its high end: at depth 4, x = 0 is shifted by
                    // 4 and x = 1 by 0. The value must fit the depth or it would spill into its
                    // neighbour, and one channel is assumed.
                    const int bit = x * depth;
                    row[std::size_t(bit / 8)] |= std::uint8_t(v << (8 - depth - bit % 8));
                }
            }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    // The whole image goes in one call, so libpng runs the Adam7 passes itself when interlacing is
    // set.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngCodecTest, DecodesEveryColourTypeAndDepth)
{
    struct Case {
        const char* name;
        int type, depth;
        bool interlaced;
        int bits;             // of the decoded image
        std::uint8_t first;   // decoded first channel of pixel (3, 1)
    };
    // Pixel (3, 1) gives 3 * 40 + 1 * 3 = 123 in channel 0 and 141 in channel 2.
    auto sample = [](int x, int y, int c) { return (x * 40 + y * 3 + c * 9) % 256; };
    const Case cases[] = {
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, 24, 123},
        {"RGB 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true, 24, 123},
        {"RGB alpha 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 24, 123},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, 8, 123},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 8, 123},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, 8, 123 % 16},
    };
    for (const Case& c : cases) {
        // Palette samples have 4 bits, so 123 becomes 11, the index expected in the table above.
        const int mask = c.depth == 4 ? 15 : 255;
        BrimoltImage image = decode(pngFile(10, 10, c.type, c.depth, c.interlaced,
            [&](int x, int y, int ch) { return sample(x, y, ch) & mask; }));
        const tagHybridImage* r = image;
        EXPECT_EQ(r->header.biBitCount, c.bits) << c.name;
        EXPECT_EQ(image.width(), 12) << c.name;
        EXPECT_EQ(image.height(), 12) << c.name;
        // pngFile writes no resolution, and such an image reports 300.
        EXPECT_EQ(image.resolution(), 300);
        // Taken from the decoded depth, so alpha, which is dropped, does not count in the offset.
        const int channels = c.bits / 8;
        EXPECT_EQ(r->rows[1][3 * channels], c.first) << c.name;
        EXPECT_EQ(r->rows[11][0], 255) << c.name;  // rows past the picture are white
        if (channels == 3) {
            EXPECT_EQ(r->rows[1][3 * 3 + 2], sample(3, 1, 2)) << c.name;
        }
    }
    // 16-bit samples keep their high byte; 1-bit grey becomes 0 and 255.
    BrimoltImage deep = decode(
        pngFile(4, 1, PNG_COLOR_TYPE_GRAY, 16, false, [](int x, int, int) { return x * 0x4321; }));
    // 2 * 0x4321 is 0x8642, whose high byte is 0x86.
    EXPECT_EQ(static_cast<tagHybridImage*>(deep)->rows[0][2], 0x86);
    BrimoltImage bits =
        decode(pngFile(4, 1, PNG_COLOR_TYPE_GRAY, 1, false, [](int x, int, int) { return x & 1; }));
    const tagHybridImage* b = bits;
    EXPECT_EQ(b->rows[0][0], 0);
    EXPECT_EQ(b->rows[0][1], 255);
    EXPECT_EQ(b->palette[200].rgbGreen, 200);  // grey levels get a grey ramp
    BrimoltImage indexed =
        decode(pngFile(4, 1, PNG_COLOR_TYPE_PALETTE, 8, false, [](int x, int, int) { return x; }));
    EXPECT_EQ(static_cast<tagHybridImage*>(indexed)->header.biClrUsed, 256u);
    EXPECT_EQ(static_cast<tagHybridImage*>(indexed)->palette[3].rgbRed, 48);
}

TEST(PngCodecTest, EncodesAndDecodesEveryDepth)
{
    BrimoltImage colour = trueColourImage(13, 5);
    BrimoltImage indexed = indexedImage(9, 4, 200);
    BrimoltImage bilevel = bilevelImage(64, 6, 9);
    BrimoltImage back = decode(encode(colour, "Png"));
    // 13 x 5 pixels are padded to 16 x 8, at 3 bytes each.
    EXPECT_EQ(pixelBytes(back).size(), 16u * 3 * 8);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(static_cast<tagHybridImage*>(back)->rows[y],
                              static_cast<tagHybridImage*>(colour)->rows[y], 13 * 3), 0);
    BrimoltImage backIndexed = decode(encode(indexed, "Png"));
    const tagHybridImage* i = backIndexed;
    EXPECT_EQ(i->header.biClrUsed, 256u);
    EXPECT_EQ(i->rows[3][5], (5 + 9) % 200);
    EXPECT_EQ(i->palette[(5 + 9) % 200].rgbBlue,
        static_cast<tagHybridImage*>(indexed)->palette[14].rgbBlue);
    // A bilevel image is written at 1 bit per pixel and read back as indices 0 and 1.
    const Bytes png = encode(bilevel, "Png");
    // The signature takes 8 bytes, the chunk length and type 8 more, and width and height another
    // 8, which puts the depth at offset 24.
    EXPECT_EQ(png[24], 1);  // IHDR bit depth
    BrimoltImage backBilevel = decode(png);
    const tagHybridImage* b = backBilevel;
    const tagHybridImage* src = bilevel;
    // The source packs eight pixels to a byte, leftmost in the high bit, while the decoded image
    // has a byte for each: x = 10 is compared with bit 5 of source byte 1.
    for (int x = 0; x < 64; ++x)
        ASSERT_EQ(b->rows[2][x], src->rows[2][x / 8] >> (7 - x % 8) & 1) << x;
}

TEST(PngCodecTest, DamagedPngsRaiseTheImageError)
{
    const Bytes png = pngFile(
        30, 30, PNG_COLOR_TYPE_RGB, 8, false, [](int x, int y, int c) { return x ^ y ^ c; });
    EXPECT_THROW(decode(Bytes(png.begin(), png.begin() + 60)), BrimoltImageError);
    // Takes off the 12-byte end chunk and 18 bytes before it, so the image data is cut too.
    EXPECT_THROW(decode(Bytes(png.begin(), png.end() - 30)), BrimoltImageError);
    Bytes badCrc = png;
    // The signature and IHDR fill 33 bytes, so offset 40 is the last letter of the next chunk's
    // type, which the checksum covers along with the data.
    badCrc[40] ^= 0x55;
    EXPECT_THROW(decode(badCrc), BrimoltImageError);
    EXPECT_THROW(decode(Bytes(png.begin(), png.begin() + 5)), BrimoltImageError);
}

// ---- JPEG

TEST(JpegCodecTest, GreyAndColourRoundTrips)
{
    BrimoltImage grey(10, 10, 8);
    tagHybridImage* g = grey;
    // Each row is one grey level, 20 apart, and the fill covers the 12 stored bytes of a row so
    // that padding does not disturb the compression near the edge.
    for (int y = 0; y < 10; ++y)
        std::memset(g->rows[y], y * 20, 12);
    const Bytes jpeg = encode(grey, "Jpeg");
    ASSERT_FALSE(jpeg.empty());
    BrimoltImage back = decode(jpeg);
    const tagHybridImage* b = back;
    EXPECT_EQ(b->header.biBitCount, 8);  // a grayscale JPEG of the index values
    EXPECT_EQ(back.width(), 12);
    EXPECT_EQ(back.height(), 32);
    EXPECT_EQ(b->header.biClrUsed, 256u);
    EXPECT_EQ(b->palette[77].rgbRed, 77);
    // JPEG is lossy, so row 5 is only close to its 5 * 20.
    EXPECT_NEAR(b->rows[5][4], 100, 4);

    BrimoltImage colour = trueColourImage(40, 24);
    BrimoltImage backColour = decode(encode(colour, "Jpeg"));
    const tagHybridImage* c = backColour;
    EXPECT_EQ(c->header.biBitCount, 24);
    EXPECT_EQ(c->header.biClrUsed, 0u);
    EXPECT_EQ(backColour.height(), 32);
    // Sums differences over the 24 rows of the picture, leaving out the 8 padding rows, and
    // requires a mean below 4 levels per sample.
    long long error = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40 * 3; ++x)
            error += std::abs(c->rows[y][x] - static_cast<tagHybridImage*>(colour)->rows[y][x]);
    EXPECT_LT(error / (24 * 40 * 3), 4);
    BrimoltImage bilevel = bilevelImage(32, 4, 1);
    // An unsupported depth gives an empty result, not an exception.
    EXPECT_EQ(encode(bilevel, "Jpeg"), Bytes());  // 1-bit images cannot be written
}

TEST(JpegCodecTest, OnlyJfifIsRecognizedAndDamageIsAnError)
{
    BrimoltImage colour = trueColourImage(64, 64);
    const Bytes jpeg = encode(colour, "Jpeg");
    Bytes exif = jpeg;
    exif[3] = 0xE1;  // APP1 right after the start marker
    EXPECT_THROW(decode(exif), BrimoltImageError);
    EXPECT_THROW(decode(Bytes(jpeg.begin(), jpeg.begin() + 10)), BrimoltImageError);
    // Unlike a GIF, a JPEG cut halfway yields no partial image.
    EXPECT_THROW(decode(Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2))),
        BrimoltImageError);
    Bytes corrupt = jpeg;
    // The start marker and a JFIF segment without a thumbnail take the first 20 bytes. They stay,
    // so the file is still recognized and the damage is met in the segments after them.
    for (std::size_t i = 20; i < 200; ++i)
        corrupt[i] = std::uint8_t(i * 13);
    EXPECT_THROW(decode(corrupt), BrimoltImageError);
}

}  // namespace
