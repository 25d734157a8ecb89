#include "tools/sample/SamplePieces.h"

#include <memory>
#include <stdexcept>

#include "images/library/BilevelCoder.h"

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
    std::unique_ptr<unsigned char[]> owned(bytes);
    AdbBitmap piece;
    piece.compression = codec == "Gif" ? 20 : codec == "BRACOLOR" ? 22 : 21;
    piece.width = static_cast<std::int16_t>(image.width());
    piece.height = static_cast<std::int16_t>(image.height());
    piece.resolution = static_cast<std::int16_t>(image.resolution() > 0 ? image.resolution() : 200);
    piece.data = bytesOf(bytes, std::size_t(length));
    return piece;
}

}  // namespace kez::sample
