#include "images/dbimage/ArithmeticDecompression.h"

#include <cstring>

#include "data/KezException.h"

namespace kez {

namespace {

constexpr int kDoubledRows = 18;

}  // namespace

ArithmeticDecompression::ArithmeticDecompression(std::shared_ptr<const ImagePiece> piece)
    : Decompression(std::move(piece)),
      decoder_(piece_->data.data(), piece_->data.size(), piece_->width),
      scratch_(static_cast<size_t>(decoder_.bytesPerRow())),
      copies_(piece_->compression == kDoubledRows ? 2 : 1)
{
    bytesPerRow_ = decoder_.bytesPerRow();
    buffer_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(bytesPerRow_), 0);
}

int ArithmeticDecompression::decode(int rowsWanted)
{
    const int target = rowsWanted <= 0 || rowsWanted > rows_ ? rows_ : rowsWanted;
    const size_t stride = static_cast<size_t>(bytesPerRow_);
    while (rowsReady_ < target) {
        if (truncated_ || !decoder_.decodeRow(scratch_.data())) {
            truncated_ = true;
            throw DecompException(MessageCode::ParsingError, "image piece data");
        }
        for (int copy = 0; copy < copies_; ++copy) {
            if (stride > 0)
                std::memcpy(buffer_.data() + writePosition_, scratch_.data(), stride);
            writePosition_ += stride;
            ++rowsReady_;
        }
    }
    done_ = rowsReady_ == rows_;
    return rowsReady_;
}

}  // namespace kez
