#pragma once
// The codec framework: every image format is a CompressionAlgorithm that recognizes its bytes,
// decodes them into an image record and encodes a record into a new buffer. One instance of each
// lives in the registry, CompressionAlgorithms, in a fixed order: reading tries them in that
// order, writing picks one by its exact name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "images/library/ImageTypes.h"

namespace kez {

// A text rectangle as codecs read and write it: orderSubKey is a signed byte.
struct TextRecord {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::int16_t orderKey = 0;
    std::int8_t orderSubKey = 0;
    std::string text;
};

class CompressionAlgorithm {
public:
    virtual ~CompressionAlgorithm() = default;

    virtual const char* name() const = 0;
    // Remembers the caller's bytes (not copied) for recognize and decompress.
    void setInput(const std::uint8_t* data, int length);
    // Nonzero when the remembered input is in this format.
    virtual int recognize() = 0;
    // Decodes the remembered input into `image` (whose pixels it replaces) and fills `header`;
    // text rectangles found are appended to `texts`. 0, or -1 on failure.
    virtual int decompress(CodecHeader& header, tagHybridImage& image,
                           std::vector<TextRecord>& texts) = 0;
    // Encodes `image` into a new buffer of header.totalLength bytes. 0, or -1 on failure.
    virtual int compress(CodecHeader& header, const tagHybridImage& image,
                         std::unique_ptr<std::uint8_t[]>& out,
                         const std::vector<TextRecord>& texts) = 0;
    // Bytes of the format's fixed header.
    virtual int headerSize() const = 0;
    // Whether the format stores a picture's exact width and height: such a codec is given only
    // the visible part of an image, since padding would be written as pixels.
    virtual bool storesExactSize() const { return false; }

    // What the last decompress found: the picture's own size, which the record's rows may
    // exceed (rows widened to their stride, rows added below; 0 when unknown), and whether the
    // coded data ended before the last pixel (the rows missing are left as allocated).
    int decodedWidth() const { return decodedWidth_; }
    int decodedHeight() const { return decodedHeight_; }
    bool decodedWhole() const { return decodedWhole_; }

protected:
    // Copies an encoding into a new buffer for the caller and sets the header's totalLength.
    static void handOver(const std::uint8_t* bytes, std::size_t length, CodecHeader& header,
                         std::unique_ptr<std::uint8_t[]>& out);
    // The header of an image decoded from a standard file format (taken to be at 300 dpi).
    static CodecHeader standardHeader(const tagHybridImage& image, int bitsPerPixel);

    void setDecodedSize(long long width, long long height, bool whole = true);

    const std::uint8_t* input_ = nullptr;
    int inputLength_ = 0;

private:
    int decodedWidth_ = 0;
    int decodedHeight_ = 0;
    bool decodedWhole_ = true;
};

class CompressionAlgorithms {
public:
    static int count();
    // Null when the index is out of range.
    static CompressionAlgorithm* at(int index);
    // The first codec whose name equals `name` exactly, or null.
    static CompressionAlgorithm* find(const std::string& name);
    static std::vector<std::string> names();

private:
    // Built on first use (in a shared library as in a program) and kept until the process ends.
    static const std::vector<std::unique_ptr<CompressionAlgorithm>>& registry();
};

}  // namespace kez
