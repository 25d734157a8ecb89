#pragma once
// The PNG codec, over libpng with memory read and write callbacks. libpng's errors end the
// operation with -1: they never end the process or unwind through C++ frames.

#include "images/library/CompressionAlgorithm.h"

namespace kez {

class Png : public CompressionAlgorithm {
public:
    const char* name() const override { return "Png"; }
    int recognize() override;
    // 24-bit images from colour PNGs, 8-bit ones from grey (grey ramp) and palette PNGs; alpha
    // is dropped and 16-bit samples cut to 8 bits. Width and rows are padded to multiples of 4,
    // the rows below the picture white.
    int decompress(CodecHeader& header, tagHybridImage& image,
                   std::vector<TextRecord>& texts) override;
    // RGB for 24-bit images, a palette PNG of the image's bit depth for 1, 4 and 8 bits.
    int compress(CodecHeader& header, const tagHybridImage& image,
                 std::unique_ptr<std::uint8_t[]>& out,
                 const std::vector<TextRecord>& texts) override;
    int headerSize() const override { return 0; }
    bool storesExactSize() const override { return true; }
};

}  // namespace kez
