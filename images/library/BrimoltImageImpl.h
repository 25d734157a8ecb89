#pragma once
// What a BrimoltImage owns: the image record (its pixels and row pointers), the text rectangles
// and the codec header, and the decoding and encoding through the codec registry.

#include <memory>
#include <string>
#include <vector>

#include "images/library/ImageTypes.h"

namespace kez {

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
    int encode(std::unique_ptr<std::uint8_t[]>& out, const std::string& algorithm, long& length);

    tagHybridImage image;
    std::vector<TextRect> texts;
    CodecHeader header;
};

}  // namespace kez
