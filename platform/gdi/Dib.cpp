/*
 * Turns the bytes of a DIB into top-down 0x00RRGGBB pixels, and such pixels back into DIB rows.
 * Reading takes two steps: readDibLayout checks the header and works out table size, masks and
 * stride, then decodeDib relies on that layout without measuring the bits. decodePackedDib and
 * decodeBmpFile join the two and compare sizes in between, which a direct caller of decodeDib has
 * to do itself. encodeDib works from the same kind of layout but takes its colour table
 * separately, as RGBQUADs. Nothing is kept between calls.
 */
#include "platform/gdi/Dib.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Pixels.h"
#include "platform/os/ByteCodec.h"

namespace platform::gui {

namespace {

constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kInfoHeaderSize = 40;
// Limits each side, so an image has at most 2^30 pixels, and at 32 bits a pixel stride times
// height is at most 2^32 bytes, which a 64-bit size_t holds.
constexpr int kMaxDimension = 32768;

// Scales a masked channel to eight bits.
std::uint32_t channel(std::uint32_t value, DWORD mask)
{
    // __builtin_ctz is undefined for 0, so an absent mask has to leave here; its channel counts as
    // 0.
    if (!mask)
        return 0;
    int shift = __builtin_ctz(mask);
    std::uint32_t max = mask >> shift;
    std::uint32_t v = (value & mask) >> shift;
    // Adding half of max rounds to the nearest value. With the five-bit mask 0x7C00, max is 31,
    // and a channel of 16 gives (4080 + 15) / 31 = 132.
    return max ? (v * 255 + max / 2) / max : 0;
}

// The colour of one table entry as a pixel value. With DIB_PAL_COLORS the entry is a 16-bit index
// into the palette, otherwise it starts with blue, green and red bytes. An index past the table
// gives black.
std::uint32_t tableColor(const DibLayout& layout, const unsigned char* table, int index,
                         UINT usage, const Palette* palette)
{
    if (index >= layout.colors)
        return 0;
    const unsigned char* e = table + static_cast<size_t>(index) * layout.entrySize;
    if (usage == DIB_PAL_COLORS) {
        WORD paletteIndex = static_cast<WORD>(getLE16(e));
        return toPixel(PALETTEINDEX(paletteIndex), palette);
    }
    return pixelFromBgr(e);
}

}  // namespace

std::optional<DibLayout> readDibLayout(const void* info, size_t available, UINT usage)
{
    const auto* p = static_cast<const unsigned char*>(info);
    // The header starts with its own size in four bytes, which decides how the rest is read.
    if (!p || available < 4)
        return std::nullopt;
    DibLayout layout;
    layout.headerSize = getLE32(p);
    long width;
    long height;
    int planes;
    if (layout.headerSize == kCoreHeaderSize) {
        if (available < kCoreHeaderSize)
            return std::nullopt;
        // The core header has 16-bit fields and no colour count. layout.colors therefore stays 0
        // here, and the switch below turns that into a full table for indexed formats.
        width = static_cast<std::int16_t>(getLE16(p + 4));
        height = static_cast<std::int16_t>(getLE16(p + 6));
        planes = static_cast<int>(getLE16(p + 8));
        layout.bitCount = static_cast<int>(getLE16(p + 10));
        layout.entrySize = 3;
    } else {
        if (layout.headerSize < kInfoHeaderSize || layout.headerSize > 1024 ||
            available < layout.headerSize)
            return std::nullopt;
        width = static_cast<std::int32_t>(getLE32(p + 4));
        height = static_cast<std::int32_t>(getLE32(p + 8));
        planes = static_cast<int>(getLE16(p + 12));
        layout.bitCount = static_cast<int>(getLE16(p + 14));
        layout.compression = getLE32(p + 16);
        // The cap keeps the count positive as an int whatever the header claims; the switch below
        // narrows it to what the bit depth can index.
        layout.colors = static_cast<int>(std::min<std::uint32_t>(getLE32(p + 32), 65536));
    }
    // This has to come before the negation below. The lowest 32-bit height, for one, is refused
    // here instead of being turned round.
    if (planes != 1 || width <= 0 || width > kMaxDimension || height == 0 ||
        height < -kMaxDimension || height > kMaxDimension)
        return std::nullopt;
    layout.width = static_cast<int>(width);
    layout.topDown = height < 0;
    layout.height = static_cast<int>(height < 0 ? -height : height);
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
        if (layout.compression != BI_RGB)
            return std::nullopt;
        // A count of 0 means a full table, and a larger one is cut to what the bits can address: 4
        // bits with a count of 0 or 300 gives 16 entries.
        if (layout.colors == 0 || layout.colors > (1 << layout.bitCount))
            layout.colors = 1 << layout.bitCount;
        break;
    case 16:
    case 32:
        if (layout.compression == BI_BITFIELDS) {
            // The masks follow a 40-byte header, so the table and the bits move on by 12 bytes.
            // With a larger header maskSize stays 0, and the masks are read from the same offset
            // 40.
            if (layout.headerSize == kInfoHeaderSize)
                layout.maskSize = 12;
            if (available < layout.headerSize + layout.maskSize)
                return std::nullopt;
            for (int i = 0; i < 3; ++i)
                layout.masks[i] = getLE32(p + kInfoHeaderSize + 4 * i);
        } else if (layout.compression == BI_RGB) {
            if (layout.bitCount == 16) {
                // Without explicit masks, 16-bit pixels have five bits a channel with the top bit
                // unused, and 32-bit pixels have one byte a channel.
                layout.masks[0] = 0x7C00;
                layout.masks[1] = 0x03E0;
                layout.masks[2] = 0x001F;
            } else {
                layout.masks[0] = 0xFF0000;
                layout.masks[1] = 0x00FF00;
                layout.masks[2] = 0x0000FF;
            }
        } else {
            return std::nullopt;
        }
        layout.colors = 0;
        break;
    case 24:
        if (layout.compression != BI_RGB)
            return std::nullopt;
        layout.colors = 0;
        break;
    default:
        return std::nullopt;
    }
    // Has to follow the switch, which settles the number of entries, and come before bitsOffset(),
    // which multiplies by the entry size.
    if (usage == DIB_PAL_COLORS && layout.colors)
        layout.entrySize = 2;
    if (available < layout.bitsOffset())
        return std::nullopt;
    // Rows are padded to a multiple of four bytes. Five 24-bit pixels are 120 bits: (120 + 31) /
    // 32 = 4 words, so 16 bytes for 15 bytes of data.
    layout.stride = ((static_cast<size_t>(layout.width) * layout.bitCount + 31) / 32) * 4;
    return layout;
}

bool decodeDib(const DibLayout& layout, const void* info, const void* bits, UINT usage,
               const Palette* palette, Image& out, int rows)
{
    if (!info || !bits)
        return false;
    // A negative count means all rows. With a smaller count the image gets just that many rows, so
    // its height can be less than the layout's.
    int height = rows < 0 ? layout.height : std::min(rows, layout.height);
    const auto* table = static_cast<const unsigned char*>(info) + layout.tableOffset();
    const auto* data = static_cast<const unsigned char*>(bits);
    out.width = layout.width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(layout.width) * height, 0);
    // Indexes the table lacks (a short table) give black.
    std::vector<std::uint32_t> colors(std::max<size_t>(static_cast<size_t>(layout.colors), 2), 0);
    // The table is converted once, so that the pixel loops below only look colours up.
    for (int i = 0; i < layout.colors; ++i)
        colors[static_cast<size_t>(i)] = tableColor(layout, table, i, usage, palette);
    for (int row = 0; row < height; ++row) {
        const unsigned char* src = data + static_cast<size_t>(row) * layout.stride;
        // A bottom-up DIB stores its lowest row first: with three rows, stored row 0 becomes y =
        // 2.
        int y = layout.topDown ? row : height - 1 - row;
        std::uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * layout.width;
        switch (layout.bitCount) {
        case 1:
            // Eight pixels a byte: the common case of line drawings.
            for (int x = 0; x < layout.width; x += 8) {
                unsigned bits = src[x / 8];
                // The last byte may be only partly used: at width 10 the second byte gives two
                // pixels. The leftmost pixel is the highest bit. Any bit value is a valid index,
                // since colors has at least two elements.
                int n = std::min(8, layout.width - x);
                for (int b = 0; b < n; ++b)
                    dst[x + b] = colors[(bits >> (7 - b)) & 1];
            }
            break;
        case 8:
            for (int x = 0; x < layout.width; ++x)
                dst[x] = src[x] < layout.colors ? colors[src[x]] : 0;
            break;
        case 4: {
            int perByte = 8 / layout.bitCount;
            int mask = (1 << layout.bitCount) - 1;
            for (int x = 0; x < layout.width; ++x) {
                // The left pixel sits in the high half of the byte: x = 0 shifts by 4, x = 1 by 0.
                int shift = 8 - layout.bitCount * (x % perByte + 1);
                int index = (src[x / perByte] >> shift) & mask;
                dst[x] = index < layout.colors ? colors[static_cast<size_t>(index)] : 0;
            }
            break;
        }
        case 16:
            for (int x = 0; x < layout.width; ++x) {
                std::uint32_t v = getLE16(src + 2 * x);
                dst[x] = (channel(v, layout.masks[0]) << 16) | (channel(v, layout.masks[1]) << 8) |
                         channel(v, layout.masks[2]);
            }
            break;
        case 24:
            for (int x = 0; x < layout.width; ++x) {
                const unsigned char* px = src + 3 * x;
                dst[x] = (std::uint32_t{px[2]} << 16) | (std::uint32_t{px[1]} << 8) | px[0];
            }
            break;
        case 32:
            // With the usual masks a channel is already a whole byte in place, so dropping the top
            // byte is enough and the scaling can be skipped.
            if (layout.masks[0] == 0xFF0000 && layout.masks[1] == 0xFF00 && layout.masks[2] == 0xFF) {
                for (int x = 0; x < layout.width; ++x)
                    dst[x] = getLE32(src + 4 * x) & 0xFFFFFF;
            } else {
                for (int x = 0; x < layout.width; ++x) {
                    std::uint32_t v = getLE32(src + 4 * x);
                    dst[x] = (channel(v, layout.masks[0]) << 16) |
                             (channel(v, layout.masks[1]) << 8) | channel(v, layout.masks[2]);
                }
            }
            break;
        default: return false;
        }
    }
    return true;
}

std::optional<Image> decodePackedDib(std::string_view bytes)
{
    auto layout = readDibLayout(bytes.data(), bytes.size(), DIB_RGB_COLORS);
    if (!layout)
        return std::nullopt;
    size_t offset = layout->bitsOffset();
    // The offset is compared first because the subtraction is unsigned and would wrap. The second
    // test gives decodeDib the full block of rows it reads without checking.
    if (bytes.size() < offset || bytes.size() - offset < layout->imageSize())
        return std::nullopt;
    Image image;
    if (!decodeDib(*layout, bytes.data(), bytes.data() + offset, DIB_RGB_COLORS, nullptr, image))
        return std::nullopt;
    return image;
}

std::optional<Image> decodeBmpFile(std::string_view bytes)
{
    if (bytes.size() < sizeof(BITMAPFILEHEADER) || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    auto info = bytes.substr(sizeof(BITMAPFILEHEADER));
    auto layout = readDibLayout(info.data(), info.size(), DIB_RGB_COLORS);
    if (!layout)
        return std::nullopt;
    // The file header's offset of the bits wins over the computed one when it is plausible.
    size_t offset = getLE32(reinterpret_cast<const unsigned char*>(bytes.data()) + 10);
    // An offset that points into the headers or the table, or past the end, is replaced by the
    // computed one. readDibLayout has found that one to lie within the bytes, so the subtraction
    // below cannot wrap.
    if (offset < sizeof(BITMAPFILEHEADER) + layout->bitsOffset() || offset > bytes.size())
        offset = sizeof(BITMAPFILEHEADER) + layout->bitsOffset();
    if (bytes.size() - offset < layout->imageSize())
        return std::nullopt;
    Image image;
    if (!decodeDib(*layout, info.data(), bytes.data() + offset, DIB_RGB_COLORS, nullptr, image))
        return std::nullopt;
    return image;
}

void encodeDib(const DibLayout& layout, const RGBQUAD* table, const Image& image, void* bits)
{
    auto* data = static_cast<unsigned char*>(bits);
    // Remembers the index found for a colour, so the table is searched once per distinct colour
    // and not once per pixel.
    std::unordered_map<std::uint32_t, int> nearest;
    auto indexOf = [&](std::uint32_t color) {
        auto it = nearest.find(color);
        if (it != nearest.end())
            return it->second;
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < layout.colors; ++i) {
            int d = pixelDistance(color, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
            // The strict comparison lets the lowest index win when two entries are equally near.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest[color] = best;
        return best;
    };
    // Only the area common to layout and image is encoded. Rows of the layout beyond it are left
    // as they were in `bits`.
    int height = std::min(layout.height, image.height);
    int width = std::min(layout.width, image.width);
    for (int row = 0; row < height; ++row) {
        unsigned char* dst = data + static_cast<size_t>(row) * layout.stride;
        int y = layout.topDown ? row : height - 1 - row;
        // Clearing is needed because indexed pixels are ORed into their byte; it also zeroes the
        // padding and any columns the image lacks.
        std::memset(dst, 0, layout.stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = image.at(x, y);
            switch (layout.bitCount) {
            case 1:
            case 4:
            case 8: {
                int perByte = 8 / layout.bitCount;
                int shift = 8 - layout.bitCount * (x % perByte + 1);
                dst[x / perByte] |= static_cast<unsigned char>(indexOf(c) << shift);
                break;
            }
            case 16: {
                auto v = static_cast<std::uint16_t>((((c >> 19) & 0x1F) << 10) |
                                                    (((c >> 11) & 0x1F) << 5) | ((c >> 3) & 0x1F));
                dst[2 * x] = static_cast<unsigned char>(v);
                dst[2 * x + 1] = static_cast<unsigned char>(v >> 8);
                break;
            }
            case 24:
                dst[3 * x] = static_cast<unsigned char>(c);
                dst[3 * x + 1] = static_cast<unsigned char>(c >> 8);
                dst[3 * x + 2] = static_cast<unsigned char>(c >> 16);
                break;
            default:
                std::memcpy(dst + 4 * x, &c, 4);
                break;
            }
        }
    }
}

BITMAPINFOHEADER topDownHeader(int width, int height, int bitCount)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    // The negative height is what marks the rows as top-down, the order Image uses, so they need
    // no flipping.
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biCompression = BI_RGB;
    return h;
}

}  // namespace platform::gui
