#include "data/ImageNode.h"

#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "platform/os/ByteCodec.h"

namespace kez {

namespace {

constexpr double kScreenDpi = 96;

// The stored piece the image library reads: header fields (big-endian) at these offsets.
constexpr size_t kStoredHeaderSize = 32;
constexpr size_t kChecksumAt = 4;
constexpr size_t kCompressionAt = 8;
constexpr size_t kOrientationAt = 9;
constexpr size_t kWidthAt = 14;
constexpr size_t kHeightAt = 16;
constexpr size_t kLengthAt = 20;

PieceImageReader& pieceImageReader()
{
    static PieceImageReader reader;
    return reader;
}

// The 32-bit sum of the big-endian words, and of the 1 to 3 bytes after the last whole word as
// signed bytes.
std::uint32_t storedChecksum(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t sum = 0;
    size_t whole = bytes.size() / 4 * 4;
    for (size_t i = 0; i < whole; i += 4)
        sum += platform::getBE32(bytes.data() + i);
    for (size_t i = whole; i < bytes.size(); ++i)
        sum += static_cast<std::uint32_t>(static_cast<std::int8_t>(bytes[i]));
    return sum;
}

bool isNativePiece(const ImagePiece& piece)
{
    return piece.compression >= 20 && piece.compression <= 22;
}

}  // namespace

void setPieceImageReader(PieceImageReader reader) { pieceImageReader() = std::move(reader); }

ImageNode::ImageNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, ImageRecordBlock, record, offset)
{
    std::int32_t imageOffset = 0;
    record.readInt(imageOffset);
    ByteReader block = db.readerOfType(imageOffset, ImageBlock);
    parse(block);
}

ImageNode::ImageNode(KezDb& db, ByteReader& block, int, std::int32_t offset)
    : RealNode(db, ImageRecordBlock, offset)
{
    parse(block);
}

void ImageNode::parse(ByteReader& block)
{
    recordLength_ = static_cast<std::int32_t>(block.length());
    block.readString(name_);
    if (db().compareVersion("1.7") > 0)
        block.readInt(timestamp_);
    std::uint8_t hotSpots = 0;
    block.readByte(hotSpots);
    hotSpots_.resize(hotSpots);
    for (auto& spot : hotSpots_) {
        block.readByte(spot.kind).readShort(spot.left).readShort(spot.top);
        block.readShort(spot.right).readShort(spot.bottom).readInt(spot.target);
    }
    std::uint8_t rows = 0, pieces = 0;
    block.readByte(rows).readByte(pieces);
    if (rows == 0 || pieces == 0)
        throw KezDbException(MessageCode::ParsingError, "Missing image data");
    rows_ = rows;
    pieceOffsets_.resize(pieces);
    for (auto& pieceOffset : pieceOffsets_)
        block.readInt(pieceOffset);
    pieces_.resize(pieces);
    block.readString(caption_);
}

std::string ImageNode::displayName(bool)
{
    return parent() ? parentQualifiedName() : name_;
}

const ImageHotSpot& ImageNode::hyperlink(std::int16_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= hotSpots_.size())
        throw KezDbException(MessageCode::BadData);
    return hotSpots_[static_cast<size_t>(index)];
}

const ImageHotSpot& ImageNode::label(std::int16_t) { throw KezDbException(MessageCode::BadData); }

std::shared_ptr<const ImagePiece> ImageNode::piece(std::int16_t index)
{
    if (index < 0 || index >= pieceCount())
        throw KezDbException(MessageCode::BadData);
    auto& loaded = pieces_[static_cast<size_t>(index)];
    if (loaded)
        return loaded;
    ByteReader block = db().readerOfType(pieceOffsets_[static_cast<size_t>(index)], BitmapBlock);
    auto piece = std::make_shared<ImagePiece>();
    block.readByte(piece->compression).readByte(piece->orientation);
    block.readShort(piece->width).readShort(piece->height);
    piece->resolution = ImagePiece::kDefaultResolution;
    if (db().compareVersion("1.9") > 0)
        block.readShort(piece->resolution);
    piece->data.assign(block.data() + block.position(), block.data() + block.length());
    loaded = std::move(piece);
    return loaded;
}

std::vector<std::uint8_t> ImageNode::pieceImageBytes(const ImagePiece& piece)
{
    if (isNativePiece(piece))
        return piece.data;
    std::vector<std::uint8_t> bytes(kStoredHeaderSize, 0);
    bytes[kCompressionAt] = piece.compression;
    bytes[kOrientationAt] = piece.orientation;
    platform::putBE16(bytes.data() + kWidthAt, static_cast<std::uint16_t>(piece.width));
    platform::putBE16(bytes.data() + kHeightAt, static_cast<std::uint16_t>(piece.height));
    platform::putBE32(bytes.data() + kLengthAt, static_cast<std::uint32_t>(piece.dataLength()));
    bytes.insert(bytes.end(), piece.data.begin(), piece.data.end());
    platform::putBE32(bytes.data() + kChecksumAt, storedChecksum(bytes));
    return bytes;
}

int ImageNode::pieceToGif(std::vector<std::uint8_t>& gif, const std::shared_ptr<RealNode>& node,
                          int size[2], std::int16_t index, bool turn, int reduction)
{
    gif.clear();
    if (!pieceImageReader())
        throw ImageException(MessageCode::NotImplemented, "GIF conversion", "image", "pieces");
    auto piece = node->piece(index);
    std::vector<std::uint8_t> bytes = pieceImageBytes(*piece);
    try {
        auto image = pieceImageReader()(bytes.data(), bytes.size());
        if (turn && piece->orientation == 3)
            image->rotate(270);
        else if (turn && piece->orientation == 1)
            image->rotate(90);
        image->reduce(reduction, 1);
        if (image->writeImg(gif, "Gif") == -1) {
            gif.clear();
            return 0;
        }
        double resolution = image->resolution() > 0 ? image->resolution()
                                                     : ImagePiece::kDefaultResolution;
        size[0] = static_cast<int>(image->width() / resolution * kScreenDpi);
        size[1] = static_cast<int>(image->height() / resolution * kScreenDpi);
    } catch (const ImageException&) {
        gif.clear();
        return 0;
    }
    return static_cast<int>(gif.size());
}

int ImageNode::saveAsGif(std::vector<std::uint8_t>& gif, const std::shared_ptr<RealNode>& node,
                         int size[2], std::int16_t index, bool turn, int reduction)
{
    auto fresh = node->db().nodeAt(node->offset());
    if (!fresh) {
        gif.clear();
        return 0;
    }
    return pieceToGif(gif, fresh, size, index, turn, reduction);
}

}  // namespace kez
