#include "images/dbimage/ImageDecoders.h"

#include <climits>
#include <memory>

#include "data/ImageNode.h"
#include "data/KezException.h"
#include "images/dbimage/ArithmeticDecompression.h"
#include "images/library/ArithFormats.h"

namespace kez {

namespace {


bool isNative(int type) { return type >= 20 && type <= 22; }

// An image of the library behind the data layer's GIF conversion.
class LibraryPieceImage final : public PieceImage {
public:
    explicit LibraryPieceImage(BrimoltImage image) : image_(std::move(image)) {}

    void rotate(int degrees) override { image_.rotate(degrees); }
    int reduce(int reduction, int factor) override { return image_.reduce(reduction, factor); }
    int width() const override { return static_cast<int>(image_.visibleWidth()); }
    int height() const override { return static_cast<int>(image_.visibleHeight()); }
    int resolution() const override { return static_cast<int>(image_.resolution()); }
    int writeImg(std::vector<std::uint8_t>& out, const char* codec) override
    {
        unsigned char* bytes = nullptr;
        long length = 0;
        if (image_.writeImg(bytes, codec, length) != 0)
            return -1;
        std::unique_ptr<unsigned char[]> owned(bytes);
        out.assign(bytes, bytes + length);
        return 0;
    }

private:
    BrimoltImage image_;
};

// The GIF conversion hands a bilevel piece over as a stored piece: the "Legacy Arith" layout
// with the compression type as its kind. The library's codec reads the arithmetic-coded kinds;
// raw rows (0, 4, 14), and the rows of type 18 that each stand for two, are the piece
// decoders' to read. Null for any other bytes.
std::shared_ptr<ImagePiece> storedRowPiece(const std::uint8_t* bytes, size_t length)
{
    if (length < LegacyHeader::kSize)
        return nullptr;
    const LegacyHeader header = LegacyHeader::decodeFrom(bytes);
    if (header.checksum != LegacyHeader::checksumOf(bytes, length) ||
        header.codedLength != length - LegacyHeader::kSize)
        return nullptr;
    const int type = static_cast<std::uint8_t>(header.kind);
    if (type != 0 && type != 4 && type != 14 && type != 18)
        return nullptr;
    auto piece = std::make_shared<ImagePiece>();
    piece->compression = static_cast<std::uint8_t>(type);
    piece->width = static_cast<std::int16_t>(header.width);
    piece->height = static_cast<std::int16_t>(header.height);
    // The stored piece has no resolution: the codec's, by kind.
    piece->resolution = static_cast<std::int16_t>(LegacyHeader::resolutionOf(type));
    piece->data.assign(bytes + LegacyHeader::kSize, bytes + length);
    return piece;
}

std::unique_ptr<PieceImage> readPieceImage(const std::uint8_t* bytes, size_t length)
{
    try {
        if (auto piece = storedRowPiece(bytes, length))
            return std::make_unique<LibraryPieceImage>(imageOfPiece(*Decompression::make(piece)));
        if (length > INT_MAX)
            throw ImageException(MessageCode::ParsingError, "image piece size");
        BrimoltImage image(bytes, static_cast<int>(length));
        // GIF holds palette images only.
        const tagHybridImage* record = image;
        if (record->header.biBitCount == 24 && image.convertTrueColorTo8Bit() != 0)
            throw ImageException(MessageCode::ParsingError, "image piece colours");
        return std::make_unique<LibraryPieceImage>(std::move(image));
    } catch (const BrimoltImageError& e) {
        throw ImageException(MessageCode::ParsingError, e.what());
    } catch (const DecompException& e) {
        throw ImageException(MessageCode::ParsingError, e.text());
    }
}

}  // namespace

void registerImageDecoders()
{
    Decompression::setArithmeticDecoder([](std::shared_ptr<const ImagePiece> piece) {
        return std::unique_ptr<Decompression>(new ArithmeticDecompression(std::move(piece)));
    });
    setPieceImageReader(readPieceImage);
}

BrimoltImage imageOfPiece(Decompression& decoder)
{
    const ImagePiece& piece = *decoder.piece();
    if (isNative(piece.compression)) {
        if (piece.data.size() > INT_MAX)
            throw BrimoltImageError("image piece too large");
        return BrimoltImage(piece.data.data(), static_cast<int>(piece.data.size()));
    }
    const int rows = decoder.decode(0);
    BrimoltImage image(piece.width, rows, 1);
    tagHybridImage* record = image;
    const size_t stride = static_cast<size_t>(record->header.biWidth) / 8;
    const size_t bytesPerRow = static_cast<size_t>(decoder.bytesPerRow());
    // In the image a 1 bit is white; the pixels past the piece's width are white paper.
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = decoder.rowPointer(y);
        std::uint8_t* out = record->rows[y];
        for (size_t b = 0; b < stride; ++b)
            out[b] = b < bytesPerRow ? static_cast<std::uint8_t>(~in[b]) : 0xFF;
    }
    CodecHeader header;
    header.resolution = decoder.resolution();
    header.width = piece.width;
    header.height = rows;
    header.bitsPerPixel = 1;
    image.codecHeader(header);
    return image;
}

}  // namespace kez
