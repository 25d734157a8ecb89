#pragma once
// A figure of the repair data as the image window, the image page, article figures and printing
// reach it: the image node it shows, its caption, and one decoder per piece, made when the piece
// is first asked for. Pieces come out as rows of packed bilevel pixels (1 = black ink), or as the
// stored bytes of a standard or four-plane image (compression types 20 to 22).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "data/Decompression.h"
#include "data/ImageNode.h"

namespace kez {

class KezDb;

// One piece of an image with its decoder.
class DbImagePiece {
public:
    // DecompException 2008 for a compression type without a decoder.
    explicit DbImagePiece(std::shared_ptr<const ImagePiece> descriptor);

    // Makes the first n output rows available (0: all) and answers the rows decoded.
    int decode(int n) { return decoder_->decode(n); }
    // Output row i; null outside the rows.
    std::uint8_t* rowPointer(int i) { return decoder_->rowPointer(i); }
    int width() const { return decoder_->width(); }
    // The output rows: twice the stored rows for type 18.
    int height() const { return decoder_->rows(); }
    int resolution() const { return decoder_->resolution(); }
    std::int32_t dataLength() const { return decoder_->dataLength(); }
    const ImagePiece& descriptor() const { return *decoder_->piece(); }
    Decompression& decompression() { return *decoder_; }

private:
    std::unique_ptr<Decompression> decoder_;
};

class DbImage {
public:
    // The image record at an offset of the owner's data base. ImageException 2003 when no image
    // node is there, 2010 (5, type, offset) when the offset names an image block itself.
    DbImage(const DbNode& owner, std::int32_t offset);
    // The image node a handle holds (ImageException 2003 when it holds none).
    explicit DbImage(const DbNode& handle);
    explicit DbImage(std::shared_ptr<ImageNode> node);
    ~DbImage();
    DbImage(const DbImage&) = delete;
    DbImage& operator=(const DbImage&) = delete;

    // The image record at an offset of a data base, with the checks of the first constructor.
    static std::shared_ptr<ImageNode> imageNodeAt(KezDb& db, std::int32_t offset);

    // The node shown: the one found by offset or handed in, else the handle's.
    std::shared_ptr<ImageNode> node() const { return referencedNode_ ? referencedNode_ : ownNode_; }
    std::string caption() const { return caption_; }
    int pieceCount() const { return node()->splitPieces(); }

    // Piece n, made on first use. KezDbException 2005 outside 0 to pieceCount() - 1.
    DbImagePiece& piece(int n);
    // Destroys a piece of this image with its decoder; asking for it again starts a new decoder
    // at the first row. Any other pointer changes nothing.
    void releasePiece(const DbImagePiece* piece);

private:
    std::shared_ptr<ImageNode> ownNode_;
    std::shared_ptr<ImageNode> referencedNode_;
    DbNode handle_;
    std::string caption_;
    // Empty until a piece is asked for; destroyed before the nodes.
    std::vector<std::unique_ptr<DbImagePiece>> pieces_;
};

}  // namespace kez
