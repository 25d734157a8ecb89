#include "images/dbimage/PieceBitmap.h"

#include <algorithm>
#include <cstring>

#include "images/library/BilevelCoder.h"
#include "images/library/BrimoltImage.h"
#include "images/library/ImageTypes.h"
#include "platform/os/ByteCodec.h"

namespace kez {

namespace {

// A four-plane piece: the first plane's 32-byte header, big-endian. Only "BRAC" of its name
// is compared; width and height are unsigned and their high bytes at most 32; plane counts
// above 3 read as 4.
constexpr std::size_t kBracHeader = 32;
constexpr char kBracTag[] = "BRAC";
constexpr std::size_t kBracWidth = 14;
constexpr std::size_t kBracHeight = 16;
constexpr std::uint8_t kBracMaxHighByte = 32;
constexpr std::size_t kBracCodedLength = 20;
constexpr std::size_t kBracPlaneCount = 24;
constexpr int kBracMaxPlanes = 4;
constexpr std::size_t kBracPaletteOffset = 28;

PieceBitmap blank(int width, int height, int bitsPerPixel)
{
    PieceBitmap out;
    out.width = width;
    out.height = height;
    out.bitsPerPixel = bitsPerPixel;
    out.bits.assign(static_cast<size_t>(out.stride()) * static_cast<size_t>(height), 0);
    return out;
}

void setPixel(PieceBitmap& b, int x, int y, std::uint32_t value)
{
    std::uint8_t* row = b.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(b.stride());
    switch (b.bitsPerPixel) {
    case 1:
        if (value)
            row[x / 8] = std::uint8_t(row[x / 8] | (0x80 >> (x % 8)));
        else
            row[x / 8] = std::uint8_t(row[x / 8] & ~(0x80 >> (x % 8)));
        break;
    case 4:
        row[x / 2] = x % 2 ? std::uint8_t((row[x / 2] & 0xF0) | (value & 15))
                           : std::uint8_t((row[x / 2] & 0x0F) | ((value & 15) << 4));
        break;
    default:
        std::memcpy(row + 4 * x, &value, 4);
        break;
    }
}

// The library's decoded image as a bitmap: 1 and 4 bits kept with their palettes, deeper
// images as 32-bit colours.
std::optional<PieceBitmap> fromLibrary(BrimoltImage& image)
{
    tagHybridImage& r = *static_cast<tagHybridImage*>(image);
    const int width = static_cast<int>(image.visibleWidth());
    const int height = r.rowCount;
    const int bits = r.header.biBitCount;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    PieceBitmap out = blank(width, height, bits == 1 || bits == 4 ? bits : 32);
    if (bits == 1 || bits == 4) {
        for (int i = 0; i < (1 << bits); ++i)
            out.palette.push_back(RGBQUAD{r.palette[i].rgbBlue, r.palette[i].rgbGreen,
                                          r.palette[i].rgbRed, 0});
        const size_t used = static_cast<size_t>((width * bits + 7) / 8);
        for (int y = 0; y < height; ++y)
            std::memcpy(out.bits.data() + static_cast<size_t>(y) * out.stride(), r.rows[y], used);
        return out;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = r.rows[y];
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour;
            if (bits == 24) {
                colour = (std::uint32_t(p[3 * x]) << 16) | (std::uint32_t(p[3 * x + 1]) << 8) |
                         p[3 * x + 2];
            } else if (bits == 8) {
                const auto& c = r.palette[p[x]];
                colour = (std::uint32_t(c.rgbRed) << 16) | (std::uint32_t(c.rgbGreen) << 8) |
                         c.rgbBlue;
            } else {
                return std::nullopt;
            }
            setPixel(out, x, y, colour);
        }
    }
    return out;
}

std::optional<PieceBitmap> decodeWithLibrary(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes || length == 0 || length > 0x7FFFFFFF)
        return std::nullopt;
    try {
        BrimoltImage image(bytes, static_cast<int>(length));
        return fromLibrary(image);
    } catch (const BrimoltImageError&) {
        return std::nullopt;
    }
}

}  // namespace

std::uint32_t PieceBitmap::pixel(int x, int y) const
{
    const std::uint8_t* row = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(stride());
    switch (bitsPerPixel) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    default: {
        std::uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return value;
    }
    }
}

std::optional<PieceBitmap> bilevelBitmap(const std::uint8_t* rows, std::size_t length, int width,
                                         int height)
{
    if (width <= 0 || height <= 0 || !rows)
        return std::nullopt;
    const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    if (length / rowBytes < static_cast<size_t>(height))
        return std::nullopt;
    PieceBitmap out = blank(width, height, 1);
    out.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    // A 1 in the piece is ink: palette index 0.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = rows + static_cast<size_t>(y) * rowBytes;
        std::uint8_t* row = out.bits.data() + static_cast<size_t>(y) * out.stride();
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = std::uint8_t(~in[i]);
    }
    return out;
}

std::optional<PieceBitmap> decodeBracImage(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes || length < kBracHeader || std::memcmp(bytes, kBracTag, 4) != 0 ||
        bytes[kBracWidth] > kBracMaxHighByte || bytes[kBracHeight] > kBracMaxHighByte)
        return std::nullopt;
    const int width = platform::getBE16(bytes + kBracWidth);
    const int height = platform::getBE16(bytes + kBracHeight);
    const int planes = std::min<int>(bytes[kBracPlaneCount], kBracMaxPlanes);
    const std::uint32_t paletteAt = platform::getBE32(bytes + kBracPaletteOffset);
    const std::size_t entries = std::size_t(1) << planes;
    if (width <= 0 || height <= 0 || paletteAt > length || (length - paletteAt) / 4 < entries)
        return std::nullopt;

    PieceBitmap out = blank(width, height, 4);
    const std::size_t planeRow = static_cast<std::size_t>(width + 7) / 8;
    std::vector<std::uint8_t> row(planeRow);
    std::size_t header = 0;
    for (int k = 0; k < planes; ++k) {
        // Each plane: a 32-byte header with its coded length at 20, then the coded rows.
        if (length - header < kBracHeader)
            return std::nullopt;
        const std::uint32_t coded = platform::getBE32(bytes + header + kBracCodedLength);
        if (coded > length - header - kBracHeader)
            return std::nullopt;
        BilevelRowDecoder decoder(bytes + header + kBracHeader, coded, width);
        const std::uint8_t bit = std::uint8_t(1u << k);
        for (int y = 0; y < height; ++y) {
            if (!decoder.decodeRow(row.data()))
                return std::nullopt;
            std::uint8_t* pixels = out.bits.data() + static_cast<size_t>(y) * out.stride();
            for (std::size_t b = 0; b < planeRow; ++b) {
                const std::uint8_t ink = row[b];
                if (ink == 0)
                    continue;
                // Eight pixels, two to a byte, the left one in the high half.
                for (int i = 0; i < 8; ++i) {
                    const std::size_t x = b * 8 + std::size_t(i);
                    if (x < std::size_t(width) && (ink & (0x80 >> i)))
                        pixels[x / 2] |= std::uint8_t(x % 2 ? bit : bit << 4);
                }
            }
        }
        header += kBracHeader + coded;
    }
    // Red, green, blue and an unread fourth byte a colour; every colour opaque.
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* c = bytes + paletteAt + 4 * i;
        out.palette.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    }
    return out;
}

std::optional<PieceBitmap> nativeBitmap(const std::uint8_t* bytes, std::size_t length)
{
    return decodeWithLibrary(bytes, length);
}

PieceBitmap turned(const PieceBitmap& bitmap, int degrees)
{
    const bool swap = degrees == 90 || degrees == 270;
    if (degrees != 90 && degrees != 180 && degrees != 270)
        return bitmap;
    PieceBitmap out = blank(swap ? bitmap.height : bitmap.width,
                            swap ? bitmap.width : bitmap.height, bitmap.bitsPerPixel);
    out.palette = bitmap.palette;
    const int w = bitmap.width, h = bitmap.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t value = bitmap.pixel(x, y);
            if (degrees == 90)
                setPixel(out, h - 1 - y, x, value);
            else if (degrees == 270)
                setPixel(out, y, w - 1 - x, value);
            else
                setPixel(out, w - 1 - x, h - 1 - y, value);
        }
    return out;
}

}  // namespace kez
