#include "data/Decompression.h"

#include <algorithm>
#include <string>

#include "data/KezException.h"

namespace kez {

namespace {

constexpr size_t kNativeSlack = 10000;

bool isNative(int type) { return type >= 20 && type <= 22; }
bool isArithmetic(int type) { return type >= 17 && type <= 19; }
bool isUncompressed(int type) { return type == 0 || type == 4 || type == 14; }

Decompression::Maker& arithmeticDecoder()
{
    static Decompression::Maker maker;
    return maker;
}

}  // namespace

std::unique_ptr<Decompression> Decompression::make(std::shared_ptr<const ImagePiece> piece)
{
    int type = piece->compression;
    if (isUncompressed(type))
        return std::make_unique<NoDecompression>(std::move(piece));
    if (isNative(type))
        return std::make_unique<NativeDecompression>(std::move(piece));
    if (isArithmetic(type)) {
        if (!arithmeticDecoder())
            throw DecompException(MessageCode::NotImplemented, "Decompression of type " + std::to_string(type),
                                  "image", "pieces");
        return arithmeticDecoder()(std::move(piece));
    }
    throw DecompException(MessageCode::InvalidCommand, "Image decompression", type);
}

void Decompression::setArithmeticDecoder(Maker maker) { arithmeticDecoder() = std::move(maker); }

Decompression::Decompression(std::shared_ptr<const ImagePiece> piece) : piece_(std::move(piece))
{
    if (piece_->width < 0 || piece_->height < 0)
        throw DecompException(MessageCode::ParsingError, "image piece size");
    rows_ = piece_->height;
    if (isNative(piece_->compression)) {
        bytesPerRow_ = piece_->width;
        buffer_.assign(piece_->data.size() + kNativeSlack, 0);
        std::copy(piece_->data.begin(), piece_->data.end(), buffer_.begin());
        rowsReady_ = rows_;
    } else {
        bytesPerRow_ = piece_->width / 8;
        if (piece_->compression == 18)
            rows_ *= 2;
        size_t size = static_cast<size_t>(rows_) * static_cast<size_t>(bytesPerRow_);
        // Uncompressed rows are copied from the data, which must hold them all.
        if (isUncompressed(piece_->compression) && size > piece_->data.size())
            throw DecompException(MessageCode::ParsingError, "image piece data");
        buffer_.assign(size, 0);
    }
    workRow_.assign(static_cast<size_t>(bytesPerRow_), 0);
}

Decompression::~Decompression() = default;

std::uint8_t* Decompression::rowPointer(int i)
{
    size_t start = static_cast<size_t>(i) * static_cast<size_t>(bytesPerRow_);
    if (i < 0 || start + static_cast<size_t>(bytesPerRow_) > buffer_.size())
        return nullptr;
    return buffer_.data() + start;
}

int Decompression::resolution() const
{
    return piece_->resolution > 0 ? piece_->resolution : ImagePiece::kDefaultResolution;
}

int NoDecompression::decode(int)
{
    if (rowsReady_ == 0 && !buffer_.empty()) {
        std::copy_n(piece_->data.begin(), buffer_.size(), buffer_.begin());
        writePosition_ = buffer_.size();
    }
    rowsReady_ = rows_;
    done_ = 1;
    return rowsReady_;
}

int NativeDecompression::decode(int)
{
    done_ = 1;
    return 1;
}

}  // namespace kez
