#pragma once
// The codecs of the maker's arithmetic image formats (ArithFormats.h), over the bilevel coder:
// "Brimolt Arith" (one bilevel image), "Brimolt ArithT" (the same with text rectangles),
// "BRACOLOR" (16 colours as four bilevel planes and a palette) and "Legacy Arith" (an older
// bilevel format with a checksum). Decoded bilevel images have rows padded to 4 bytes and the
// palette black, white; a coded 1 is black ink, so rows are inverted on the way in and out.

#include "images/library/CompressionAlgorithm.h"

namespace kez {

class PixelBuffer;

class Arith : public CompressionAlgorithm {
public:
    const char* name() const override { return "Brimolt Arith"; }
    int recognize() override;
    int decompress(CodecHeader& header, tagHybridImage& image,
                   std::vector<TextRecord>& texts) override;
    int compress(CodecHeader& header, const tagHybridImage& image,
                 std::unique_ptr<std::uint8_t[]>& out,
                 const std::vector<TextRecord>& texts) override;
    int headerSize() const override { return 32; }

protected:
    // How a plane's rows hold its pixels: as coded (1 is ink), or inverted (1 is paper, as in a
    // bilevel image).
    enum class Bits { AsCoded, Inverted };
    // Decodes `height` rows of `width` pixels from `coded` into rows of (width + 7) / 8 bytes
    // padded with zeros (ones when inverted) to whole 32-bit words. False when the image is
    // empty or too large, or the coded bytes end early.
    static bool decodePlane(const std::uint8_t* coded, std::size_t length, int width, int height,
                            Bits bits, PixelBuffer& rows);
    // Decodes the bilevel image whose `codedLength` bytes of coded data start at offset 32 (-1
    // when the input is shorter); sets the header's width to the padded width and its
    // bitsPerPixel to 1.
    int decodeBilevel(CodecHeader& header, tagHybridImage& image, int width, int height,
                      std::size_t codedLength);
    // The image's rows, inverted, coded from offset 32 of `out`; the header gets the image's
    // width and height and the coded length.
    static void encodeBilevel(CodecHeader& header, const tagHybridImage& image,
                              std::vector<std::uint8_t>& out);
    // "Brimolt Arith", or with texts (none is an empty list) "Brimolt ArithT".
    int compressBilevel(CodecHeader& header, const tagHybridImage& image,
                        std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>* texts);
};

class ArithT : public Arith {
public:
    const char* name() const override { return "Brimolt ArithT"; }
    int decompress(CodecHeader& header, tagHybridImage& image,
                   std::vector<TextRecord>& texts) override;
    int compress(CodecHeader& header, const tagHybridImage& image,
                 std::unique_ptr<std::uint8_t[]>& out,
                 const std::vector<TextRecord>& texts) override;
};

class LegacyArith : public Arith {
public:
    const char* name() const override { return "Legacy Arith"; }
    int recognize() override;
    int decompress(CodecHeader& header, tagHybridImage& image,
                   std::vector<TextRecord>& texts) override;
    int compress(CodecHeader& header, const tagHybridImage& image,
                 std::unique_ptr<std::uint8_t[]>& out,
                 const std::vector<TextRecord>& texts) override;
};

class Ad4 : public ArithT {
public:
    const char* name() const override { return "BRACOLOR"; }
    int decompress(CodecHeader& header, tagHybridImage& image,
                   std::vector<TextRecord>& texts) override;
    int compress(CodecHeader& header, const tagHybridImage& image,
                 std::unique_ptr<std::uint8_t[]>& out,
                 const std::vector<TextRecord>& texts) override;

private:
    std::int32_t paletteOffset_ = 0;  // of the image last decoded
};

}  // namespace kez
