/*
 * Allocates pixel memory with a table of row pointers, moves both into an image record, and fills
 * in the header and palettes that describe them. A caller allocates a buffer, writes its rows
 * while the record still holds the old ones, then installs it, which frees the old rows. Width and
 * bit count come from setHeader, height from install, so an operation that changes the format
 * needs both.
 */
#include "images/library/PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace kez {

namespace {

// Buffers of a page's size and more start on a huge-page boundary and are asked to be backed by
// huge pages, so that filling a page of a picture costs one page fault instead of hundreds.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kLargeBuffer = std::size_t(1) << 20;

std::uint8_t* allocatePixels(std::size_t bytes)
{
    const bool large = bytes >= kLargeBuffer;
    // Whole huge pages are taken so that the advice below covers only this buffer: 3,000,000 bytes
    // become 4 MiB.
    const std::size_t size = large ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    void* pixels = nullptr;
    // At least one byte is requested, so a null result means failure even for an empty image.
    if (::posix_memalign(&pixels, large ? kHugePage : alignof(std::max_align_t), size ? size : 1))
        return nullptr;
    // This is only a hint: the result is ignored because the buffer works without huge pages.
    if (large)
        ::madvise(pixels, size, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(pixels);
}

}  // namespace

void PixelBuffer::FreePixels::operator()(std::uint8_t* pixels) const { std::free(pixels); }

bool PixelBuffer::allocate(long long rows, long long stride, std::uint8_t fill)
{
    if (!allocateUnfilled(rows, stride))
        return false;
    std::memset(pixels_.get(), fill, std::size_t(rows) * std::size_t(stride));
    return true;
}

bool PixelBuffer::allocateUnfilled(long long rows, long long stride)
{
    // Dividing the limit avoids an overflow in rows * stride. The first test also bounds the
    // pointer table and lets the row count fit an int.
    if (rows < 0 || stride < 0 || std::size_t(rows) > kMaxBytes / sizeof(std::uint8_t*) ||
        (stride > 0 && std::size_t(rows) > kMaxBytes / std::size_t(stride)))
        return false;
    const std::size_t bytes = std::size_t(rows) * std::size_t(stride);
    std::unique_ptr<std::uint8_t[], FreePixels> pixels(allocatePixels(bytes));
    std::unique_ptr<std::uint8_t*[]> pointers(
        new (std::nothrow) std::uint8_t*[std::size_t(rows) + 1]);
    if (!pixels || !pointers)
        return false;
    for (long long r = 0; r < rows; ++r)
        pointers[std::size_t(r)] = pixels.get() + std::size_t(r) * std::size_t(stride);
    // The members change only after both allocations succeeded, so a failed call keeps what the
    // buffer held before.
    pixels_ = std::move(pixels);
    rows_ = std::move(pointers);
    stride_ = std::size_t(stride);
    rowCount_ = int(rows);
    return true;
}

// Ownership passes to the record, and row pointers taken from the old image dangle afterwards. The
// negative biHeight marks the rows as stored top to bottom.
void PixelBuffer::install(tagHybridImage& image)
{
    releasePixels(image);
    image.pixels = pixels_.release();
    image.rows = rows_.release();
    image.rowCount = rowCount_;
    image.header.biHeight = -rowCount_;
}

// The deallocators match allocateUnfilled: free for the pixels, delete[] for the pointers.
// rowCount stays, but hasPixels is false once rows is null.
void releasePixels(tagHybridImage& image)
{
    std::free(image.pixels);
    delete[] image.rows;
    image.pixels = nullptr;
    image.rows = nullptr;
}

std::size_t rowBytes(long long width, int bitsPerPixel)
{
    if (width <= 0 || bitsPerPixel <= 0)
        return 0;
    return std::size_t((width * bitsPerPixel + 7) / 8);
}

std::size_t rowBytes(const tagHybridImage& image)
{
    return rowBytes(image.header.biWidth, image.header.biBitCount);
}

void setHeader(tagHybridImage& image, long long width, int bitsPerPixel, std::uint32_t colours)
{
    BITMAPINFOHEADER& h = image.header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = std::int32_t(width);
    h.biPlanes = 1;
    h.biBitCount = std::uint16_t(bitsPerPixel);
    h.biCompression = 0;
    h.biSizeImage = 0;
    h.biXPelsPerMeter = 0;
    h.biYPelsPerMeter = 0;
    h.biClrUsed = colours;
    h.biClrImportant = 0;
}

void clearPalette(tagHybridImage& image) { std::memset(image.palette, 0, sizeof image.palette); }

void setBilevelPalette(tagHybridImage& image)
{
    clearPalette(image);
    image.palette[1] = RGBQUAD{255, 255, 255, 0};
}

void setPalette332(tagHybridImage& image)
{
    for (int i = 0; i < 256; ++i)
        image.palette[i] = colour332(i);
}

void setGreyRamp(tagHybridImage& image)
{
    for (int i = 0; i < 256; ++i)
        image.palette[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
}

// Bits 7-5 of the index are red, 4-2 green and 1-0 blue. A channel whose top bit is set has its
// low bits filled, so 0xFF gives pure white.
RGBQUAD colour332(int i)
{
    int red = i;
    if (i & 0x80)
        red |= 0x1F;
    int green = (i * 8) % 256;
    if (i & 0x10)
        green |= 0x1F;
    int blue = (i * 64) % 256;
    if (i & 0x02)
        blue |= 0x3F;
    return RGBQUAD{std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red & 0xFF), 0};
}

// Keeps the top 3, 3 and 2 bits: (255, 128, 64) gives 0xF1, which colour332 turns into (255, 159,
// 64).
std::uint8_t index332(int red, int green, int blue)
{
    return std::uint8_t((red & 0xE0) | ((green >> 5) << 2) | (blue >> 6));
}

}  // namespace kez
