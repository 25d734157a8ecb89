/*
 * Turns drawings, finished images and grids of palette indexes into bitmap pieces of the data
 * base. The three builders work independently: one copies or codes the rows of a bilevel drawing,
 * one lets the image's own codec produce a complete file, and one lays out headers, coded planes
 * and palette itself. Each ends by copying its bytes into the piece's string, so a piece owns its
 * data. Width and height are narrowed to 16 bits signed, so neither side may exceed 32767 pixels.
 */
#include "tools/sample/SamplePieces.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "images/library/BilevelCoder.h"
#include "platform/os/ByteCodec.h"

namespace kez::sample {

namespace {

constexpr std::uint8_t kDoubledRows = 18;

bool isRaw(std::uint8_t type) { return type == 0 || type == 4 || type == 14; }

std::string bytesOf(const std::uint8_t* bytes, std::size_t length)
{
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace

AdbBitmap bilevelPiece(const LineDrawing& drawing, std::uint8_t compression,
                       std::uint8_t orientation)
{
    AdbBitmap piece;
    piece.compression = compression;
    piece.orientation = orientation;
    piece.width = static_cast<std::int16_t>(drawing.width);
    piece.resolution = compression == 14 || compression == 19 ? 300 : 200;
    const std::size_t stride = std::size_t(drawing.stride());
    if (isRaw(compression)) {
        piece.height = static_cast<std::int16_t>(drawing.height);
        piece.data = bytesOf(drawing.rows.data(), drawing.rows.size());
        return piece;
    }
    // Passing twice the stride makes the coder step over every second row. A height of 2064 gives
    // 1032 coded rows; an odd height loses its last row, so 5 rows keep rows 0 and 2.
    const int step = compression == kDoubledRows ? 2 : 1;
    const int coded = drawing.height / step;
    piece.height = static_cast<std::int16_t>(coded);
    const auto bytes =
        encodeBilevelRows(drawing.rows.data(), stride * std::size_t(step), drawing.width, coded);
    piece.data = bytesOf(bytes.data(), bytes.size());
    return piece;
}

AdbBitmap nativePiece(BrimoltImage& image, const std::string& codec)
{
    unsigned char* bytes = nullptr;
    long length = 0;
    if (image.writeImg(bytes, codec, length) != 0)
        throw std::runtime_error("cannot encode a figure as " + codec);
    // Takes over the buffer the codec allocated, so that it is freed even if filling the piece
    // throws.
    std::unique_ptr<unsigned char[]> owned(bytes);
    AdbBitmap piece;
    piece.compression = codec == "Gif" ? 20 : codec == "BRACOLOR" ? 22 : 21;
    piece.width = static_cast<std::int16_t>(image.width());
    piece.height = static_cast<std::int16_t>(image.height());
    piece.resolution = static_cast<std::int16_t>(image.resolution() > 0 ? image.resolution() : 200);
    piece.data = bytesOf(bytes, std::size_t(length));
    return piece;
}

AdbBitmap fourPlanePiece(const std::vector<std::vector<std::uint8_t>>& indexes,
                         std::uint8_t planeCount, const std::string& name)
{
    constexpr std::size_t kHeader = 32;
    const int height = static_cast<int>(indexes.size());
    // The first row sets the width, so no later row may be shorter; an empty grid gives 0 by 0.
    const int width = height ? static_cast<int>(indexes[0].size()) : 0;
    // A count of 8 still stands in the header as 8, but 4 planes and 16 palette entries follow.
    const int planes = planeCount > 3 ? 4 : planeCount;
    const std::size_t stride = std::size_t(width + 7) / 8;
    std::vector<std::uint8_t> out(kHeader, 0);
    // The name may fill 14 bytes at most, because the width starts at offset 14.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 14), out.begin());
    platform::putBE16(out.data() + 14, static_cast<std::uint16_t>(width));
    platform::putBE16(out.data() + 16, static_cast<std::uint16_t>(height));
    platform::putBE16(out.data() + 18, 200);
    out[24] = planeCount;
    std::size_t header = 0;
    for (int k = 0; k < planes; ++k) {
        std::vector<std::uint8_t> rows(stride * std::size_t(height), 0);
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (indexes[std::size_t(y)][std::size_t(x)] & (1 << k))
                    rows[std::size_t(y) * stride + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        const auto coded = encodeBilevelRows(rows.data(), stride, width, height);
        // Plane 0 uses the header already at the front; each later plane gets a header of its own
        // right before its data.
        if (k > 0) {
            header = out.size();
            out.resize(out.size() + kHeader, 0);
        }
        platform::putBE32(out.data() + header + 20, static_cast<std::uint32_t>(coded.size()));
        out.insert(out.end(), coded.begin(), coded.end());
    }
    // Must run before the palette is appended, while the size of the output is still the palette's
    // offset.
    platform::putBE32(out.data() + 28, static_cast<std::uint32_t>(out.size()));
    for (int i = 0; i < (1 << planes); ++i) {
        const std::uint8_t grey = std::uint8_t(17 * i);
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    AdbBitmap piece;
    piece.compression = 22;
    piece.width = static_cast<std::int16_t>(width);
    piece.height = static_cast<std::int16_t>(height);
    piece.data = bytesOf(out.data(), out.size());
    return piece;
}

}  // namespace kez::sample
