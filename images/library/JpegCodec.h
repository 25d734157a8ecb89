#pragma once
// The JPEG (JFIF) codec, over libjpeg (API 62) with memory source and destination managers.
// libjpeg's errors end the operation with -1: they never end the process or unwind through C++
// frames.

#include "images/library/CompressionAlgorithm.h"

namespace kez {

class Jpeg : public CompressionAlgorithm {
public:
    const char* name() const override { return "Jpeg"; }
    // A JFIF file: start of image, an APP0 marker and "JFIF" with its zero at offset 6.
    int recognize() override;
    // Grey JPEGs to 8-bit images with a grey ramp, YCbCr and RGB ones to 24-bit; width padded
    // to a multiple of 4 and rows to a multiple of 32, the rows below the picture white.
    int decompress(CodecHeader& header, tagHybridImage& image,
                   std::vector<TextRecord>& texts) override;
    // 8-bit images as grey levels (their pixel values, not their palette), 24-bit ones as RGB.
    int compress(CodecHeader& header, const tagHybridImage& image,
                 std::unique_ptr<std::uint8_t[]>& out,
                 const std::vector<TextRecord>& texts) override;
    int headerSize() const override { return 0; }
    bool storesExactSize() const override { return true; }
};

}  // namespace kez
