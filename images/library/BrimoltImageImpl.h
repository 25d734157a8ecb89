#pragma once
// What a BrimoltImage owns: the image record (its pixels and row pointers), the text rectangles
// and the codec header, and the decoding and encoding through the codec registry.

#include <memory>
#include <string>
#include <vector>

#include "images/library/ImageTypes.h"

namespace kez {

// A rectangle of an image record, in pixels: left, top, width, height.
struct ImageRect {
    long long x = 0;
    long long y = 0;
    long long width = 0;
    long long height = 0;

    bool operator==(const ImageRect&) const = default;
    // The part of this rectangle inside `other`; empty (width or height 0) when none.
    ImageRect intersection(const ImageRect& other) const;
    // Each edge times num / den: left and top rounded down, right and bottom up.
    ImageRect scaled(long long numX, long long denX, long long numY, long long denY) const;
};

class BrimoltImageImpl {
public:
    BrimoltImageImpl();
    ~BrimoltImageImpl();
    BrimoltImageImpl(const BrimoltImageImpl&) = delete;
    BrimoltImageImpl& operator=(const BrimoltImageImpl&) = delete;

    // Replaces the pixels by a copy of row count x row length bytes from the record's pixel
    // pointer, and takes over its reserved words, row count, header and palette.
    void copyRecord(const tagHybridImage& record);
    // Decodes with the first registered codec that recognizes the bytes. 0, or -1.
    int decode(const std::uint8_t* data, int length);
    // Encodes with the codec of exactly that name; `length` gets the encoded length. 0, or -1.
    // A codec that stores exact sizes is given the visible part only.
    int encode(std::unique_ptr<std::uint8_t[]>& out, const std::string& algorithm, long& length);

    // The whole record.
    ImageRect recordRect() const;
    // The picture inside the record's padding: `visible` clipped to the record, or the whole
    // record when nothing of it is left (a caller replaced the pixels).
    ImageRect visibleRect() const;
    // Makes `part` an image of the visible pixels only, rows unpadded; palette, header fields,
    // text rectangles and codec header are taken over.
    void copyVisible(BrimoltImageImpl& part) const;

    tagHybridImage image;
    std::vector<TextRect> texts;
    CodecHeader header;
    // Where the picture lies in the record: producers pad rows and add rows, and the geometry
    // moves the padding about.
    ImageRect visible;
    // False when the decoded data ended before the picture's last pixel.
    bool whole = true;
};

}  // namespace kez
