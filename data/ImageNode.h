#pragma once
// Figures. An image record (block type 5: id, offset of an image block) or an image block reached
// directly (type 14, id 0). Image block:
//
//   title (text), time stamp (int32, above "1.7"; else 0), hot-spot count (uint8) and the hot
//   spots (13 bytes each), rows (uint8), piece count (uint8), one int32 bitmap-block offset per
//   piece, caption (text).
//
// Rows and pieces must not be 0. The pieces are laid out in rows of piece count / rows columns;
// each is read from its bitmap block on first use and kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/ImageRecords.h"
#include "data/RealNode.h"

namespace kez {

// An image of the image library, as the GIF conversion uses it. Failures while reading, turning
// or reducing throw ImageException.
class PieceImage {
public:
    virtual ~PieceImage() = default;
    // By 90, 180 or 270 degrees.
    virtual void rotate(int degrees) = 0;
    virtual int reduce(int reduction, int factor) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int resolution() const = 0;  // dots per inch
    // Encodes the image with the named codec; -1 when that fails (out stays empty).
    virtual int writeImg(std::vector<std::uint8_t>& out, const char* codec) = 0;
};

// Makes an image of encoded bytes (among them a stored piece: a 32-byte header and the coded
// data); the image library registers it.
using PieceImageReader =
    std::function<std::unique_ptr<PieceImage>(const std::uint8_t* bytes, size_t length)>;
void setPieceImageReader(PieceImageReader reader);

class ImageNode : public RealNode {
public:
    // From an image record: KezDbException 2010 when the block it names is no image block.
    ImageNode(KezDb& db, ByteReader& record, std::int32_t offset);
    // From an image block reached directly (the flag only selects this form).
    ImageNode(KezDb& db, ByteReader& block, int fromBlock, std::int32_t offset);

    // The parent's qualified name; the title without a parent.
    std::string displayName(bool qualified) override;
    std::int32_t timestamp() override { return timestamp_; }
    std::string caption() override { return caption_; }
    std::int16_t nHyperlinks() override { return static_cast<std::int16_t>(hotSpots_.size()); }
    // Hot spot i; KezDbException 2005 outside 0 to nHyperlinks() - 1.
    const ImageHotSpot& hyperlink(std::int16_t index) override;
    std::int16_t splitRows() override { return rows_; }
    std::int16_t splitColumns() override { return static_cast<std::int16_t>(pieceCount() / rows_); }
    std::int16_t splitPieces() override { return pieceCount(); }
    // Piece i, read on first use: KezDbException 2010 when its block is no bitmap block, 2005
    // outside 0 to splitPieces() - 1.
    std::shared_ptr<const ImagePiece> piece(std::int16_t index) override;
    std::string title() override { return name_; }
    // Labelled hot spots: no block holds any.
    std::int16_t labelCount() const { return 0; }
    // KezDbException 2005: there is no label.
    const ImageHotSpot& label(std::int16_t index);

    // Piece i as GIF bytes with its size in pixels at 96 dots per inch: turned for its
    // orientation when asked, reduced, and encoded by the image library. The GIF's length, or 0
    // (with no bytes) when the image library fails; ImageException while no image library is
    // registered.
    static int pieceToGif(std::vector<std::uint8_t>& gif, const std::shared_ptr<RealNode>& node,
                          int size[2], std::int16_t index, bool turn, int reduction);
    // The same for a fresh node read again from the node's data base.
    static int saveAsGif(std::vector<std::uint8_t>& gif, const std::shared_ptr<RealNode>& node,
                         int size[2], std::int16_t index, bool turn, int reduction);
    // The bytes the image library reads a piece from: a copy of native data, else a stored
    // piece (a 32-byte big-endian header with a check sum, then the coded data).
    static std::vector<std::uint8_t> pieceImageBytes(const ImagePiece& piece);

private:
    void parse(ByteReader& block);
    std::int16_t pieceCount() const { return static_cast<std::int16_t>(pieceOffsets_.size()); }

    std::int32_t timestamp_ = 0;
    std::string caption_;
    std::vector<ImageHotSpot> hotSpots_;
    std::int16_t rows_ = 0;
    std::vector<std::shared_ptr<const ImagePiece>> pieces_;  // null until read
    std::vector<std::int32_t> pieceOffsets_;
};

}  // namespace kez
