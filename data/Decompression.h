#pragma once
// Decoders of one image piece's coded bytes into rows of pixels:
//   types 0, 4, 14     NoDecompression: uncompressed 1-bit rows, copied;
//   types 17, 18, 19   arithmetic-coded bilevel data, decoded by the image library's decoder,
//                      which it registers here (type 18 doubles the rows);
//   types 20, 21, 22   NativeDecompression: a format the image library decodes itself; the
//                      coded bytes are passed through.
// Any other type raises DecompException 2008.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/ImageRecords.h"

namespace kez {

class Decompression {
public:
    using Maker = std::function<std::unique_ptr<Decompression>(std::shared_ptr<const ImagePiece>)>;

    // The decoder for the piece's compression type. DecompException 2008 for a type without
    // one, 2009 for an arithmetic-coded piece while no arithmetic decoder is registered.
    static std::unique_ptr<Decompression> make(std::shared_ptr<const ImagePiece> piece);
    // The image library's decoder of arithmetic-coded pieces; an empty maker removes it.
    static void setArithmeticDecoder(Maker maker);

    // Prepares the output buffer for the piece: native types get the coded bytes and 10000 bytes
    // more, all rows ready; the others rows x (width / 8) zero bytes. DecompException 2007 for
    // a negative size, and for uncompressed data shorter than its rows.
    explicit Decompression(std::shared_ptr<const ImagePiece> piece);
    virtual ~Decompression();
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    // Decodes up to the rows wanted (0: all) and answers the rows ready.
    virtual int decode(int rowsWanted) = 0;

    // Row i of the output; null outside the buffer.
    std::uint8_t* rowPointer(int i);
    int width() const { return piece_->width; }
    // Dots per inch; 200 when the piece stores none.
    int resolution() const;
    std::int32_t dataLength() const { return piece_->dataLength(); }
    int rows() const { return rows_; }
    int rowsReady() const { return rowsReady_; }
    int bytesPerRow() const { return bytesPerRow_; }
    bool done() const { return done_ != 0; }
    const std::shared_ptr<const ImagePiece>& piece() const { return piece_; }

protected:
    std::shared_ptr<const ImagePiece> piece_;
    std::vector<std::int16_t> workRow_;  // one entry per byte of a row
    std::vector<std::uint8_t> buffer_;
    size_t writePosition_ = 0;  // into the buffer
    int done_ = 0;
    int rowsReady_ = 0;
    int bytesPerRow_ = 0;
    int rows_ = 0;
};

// Uncompressed pieces. DecompException 2007 when the data holds fewer bytes than the rows.
class NoDecompression final : public Decompression {
public:
    explicit NoDecompression(std::shared_ptr<const ImagePiece> piece)
        : Decompression(std::move(piece))
    {
    }
    int decode(int rowsWanted) override;
};

// Pieces the image library decodes from the passed-through bytes.
class NativeDecompression final : public Decompression {
public:
    explicit NativeDecompression(std::shared_ptr<const ImagePiece> piece)
        : Decompression(std::move(piece))
    {
    }
    int decode(int rowsWanted) override;

    // For the image library's use; the second starts at 0.
    std::int32_t fields[4] = {};
};

}  // namespace kez
