#pragma once
// The GIF codec: reads the first image of a GIF87a or GIF89a file into an 8-bit image and writes
// 8-bit images as GIF87a, both with the library's own LZW coder.

#include "images/library/CompressionAlgorithm.h"

namespace kez {

class Gif : public CompressionAlgorithm {
public:
    const char* name() const override { return "Gif"; }
    int recognize() override;
    int decompress(CodecHeader& header, tagHybridImage& image,
                   std::vector<TextRecord>& texts) override;
    // 8-bit images only.
    int compress(CodecHeader& header, const tagHybridImage& image,
                 std::unique_ptr<std::uint8_t[]>& out,
                 const std::vector<TextRecord>& texts) override;
    int headerSize() const override { return 0; }
    bool storesExactSize() const override { return true; }
};

namespace imageops {

// The GIF87a file of an 8-bit image (biWidth x row count pixels); identical palette colours
// are merged. Empty when the image is not 8-bit, has no pixels or is wider or taller than a
// GIF can say.
std::vector<std::uint8_t> compressGifToBuff(const tagHybridImage& image);

}  // namespace imageops

}  // namespace kez
