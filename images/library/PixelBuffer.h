#pragma once
// Pixel storage of image records and the palettes the library builds. Every pixel buffer and
// row-pointer array of a record is allocated here and released here (releasePixels).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "images/library/ImageTypes.h"

namespace kez {

// A new pixel buffer and its row pointers, built apart from any record and installed into one
// only when complete, so that an operation that cannot allocate leaves its image as it was.
class PixelBuffer {
public:
    // The most bytes one image may hold: decoders meet sizes from outside data.
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 28;

    // False, with nothing allocated, when rows x stride is negative, above the limit or cannot
    // be allocated.
    bool allocate(long long rows, long long stride, std::uint8_t fill = 0);
    // The same without filling: for a producer that writes every byte of every row.
    bool allocateUnfilled(long long rows, long long stride);

    std::uint8_t* data() { return pixels_.get(); }
    std::uint8_t* row(int r) { return rows_[std::size_t(r)]; }
    std::uint8_t** rowPointers() { return rows_.get(); }
    std::size_t stride() const { return stride_; }
    int rowCount() const { return rowCount_; }

    // Replaces the record's pixels and row pointers (the old ones are released) and sets its
    // row count and biHeight.
    void install(tagHybridImage& image);

private:
    struct FreePixels {
        void operator()(std::uint8_t* pixels) const;
    };
    std::unique_ptr<std::uint8_t[], FreePixels> pixels_;
    std::unique_ptr<std::uint8_t*[]> rows_;
    std::size_t stride_ = 0;
    int rowCount_ = 0;
};

// Releases a record's pixels and row pointers and empties them.
void releasePixels(tagHybridImage& image);

// Whether the record has at least one pixel.
inline bool hasPixels(const tagHybridImage& image)
{
    return image.rows && image.rowCount > 0 && image.header.biWidth > 0;
}

// Bytes of one row: biWidth x biBitCount / 8, rounded up.
std::size_t rowBytes(const tagHybridImage& image);
std::size_t rowBytes(long long width, int bitsPerPixel);
// Rounds a row length up to whole 32-bit words.
constexpr long long paddedTo4(long long bytes) { return (bytes + 3) / 4 * 4; }

// Sets biSize, biWidth, biPlanes, biBitCount and biClrUsed; biCompression to biClrImportant 0.
void setHeader(tagHybridImage& image, long long width, int bitsPerPixel, std::uint32_t colours);

// Palettes: all 256 entries are written.
void setBilevelPalette(tagHybridImage& image);  // black, white, then zeros
void setPalette332(tagHybridImage& image);
void setGreyRamp(tagHybridImage& image);  // entry i = i, i, i
void clearPalette(tagHybridImage& image);

// The fixed 3-3-2 colour table and its reverse rule.
RGBQUAD colour332(int index);
std::uint8_t index332(int red, int green, int blue);

}  // namespace kez
