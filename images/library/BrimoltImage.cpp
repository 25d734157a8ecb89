/*
 * Builds, transforms and writes bitmaps by forwarding to an implementation object that holds the
 * record, its texts, codec header and visible rectangle. Each constructor fills a fresh
 * implementation under a guard and takes the pointer over as its last step. Pixel work is done by
 * imageops, which is not given the visible rectangle, so the geometry methods read that rectangle
 * before the call and set it again afterwards. Writing encodes in memory first and goes to disk
 * only when the encoding succeeded.
 */
#include "images/library/BrimoltImage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "images/library/BrimoltImageImpl.h"
#include "images/library/CompressionAlgorithm.h"
#include "images/library/ImageOps.h"
#include "images/library/PixelBuffer.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

// Built on first use, so an error raised while other globals are still being constructed already
// finds the string.
std::string& errorMessage()
{
    static std::string message;
    return message;
}

constexpr const char* kCouldNotRead = "BrimoltImageImpl:  Could not open file for read: ";
constexpr const char* kCouldNotDecode = "BrimoltImageImpl:  Could not decompress image: ";
constexpr const char* kCouldNotDecodeBuffer =
    "BrimoltImageImpl:  Could not decompress from buffer ";
constexpr const char* kCouldNotOpenForWrite = "BrimoltImageImpl:  Could not open file for write: ";
constexpr const char* kCouldNotWrite = "BrimoltImageImpl:  Could not write file: ";

// Frees the implementation when a constructor throws.
struct ImplGuard {
    BrimoltImageImpl* impl;
    // The destructor of an object whose constructor threw does not run, so this one has to free
    // the implementation. After release() the pointer is null and the delete does nothing.
    ~ImplGuard() { delete impl; }
    BrimoltImageImpl* release() { return std::exchange(impl, nullptr); }
};

}  // namespace

BrimoltImageError::BrimoltImageError(const std::string& text)
{
    errorMessage() = "brimoltImage Error:  " + text;
}

// The pointer leads into the shared text: constructing another BrimoltImageError replaces what it
// points to, so copy the text if it must outlast that.
const char* BrimoltImageError::what() const noexcept { return errorMessage().c_str(); }

const std::string& BrimoltImageError::message() { return errorMessage(); }

BrimoltImage::BrimoltImage(const std::string& fileName)
{
    ImplGuard guard{new BrimoltImageImpl};
    const auto path = platform::hostPath(fileName);
    std::string bytes;
    if (!path || !platform::readWholeFile(*path, bytes))
        throw BrimoltImageError(kCouldNotRead + fileName);
    // decode takes an int, so a file of more than 2147483647 bytes is refused before the cast and
    // reported as a decoding failure, not a reading one.
    if (bytes.size() > 0x7FFFFFFF ||
        guard.impl->decode(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), int(bytes.size())) != 0)
        throw BrimoltImageError(kCouldNotDecode + fileName);
    impl_ = guard.release();
}

BrimoltImage::BrimoltImage(const unsigned char* buffer, int length)
{
    ImplGuard guard{new BrimoltImageImpl};
    if (guard.impl->decode(buffer, length) != 0)
        throw BrimoltImageError(kCouldNotDecodeBuffer);
    impl_ = guard.release();
}

BrimoltImage::BrimoltImage(const tagHybridImage& record)
{
    ImplGuard guard{new BrimoltImageImpl};
    guard.impl->copyRecord(record);
    impl_ = guard.release();
}

BrimoltImage::BrimoltImage(int width, int height, int bitsPerPixel)
{
    ImplGuard guard{new BrimoltImageImpl};
    tagHybridImage& image = guard.impl->image;
    const bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 ||
                            bitsPerPixel == 24;
    // Rows of whole 32-bit words; 24-bit rows of whole pixels too (a multiple of 4 pixels).
    const long long stride = bitsPerPixel == 24
                                 ? paddedTo4(std::max(width, 0)) * 3
                                 : ((long long)std::max(width, 0) * bitsPerPixel + 31) / 32 * 4;
    PixelBuffer pixels;
    if (!knownDepth || width < 0 || height < 0 || !pixels.allocate(height, stride))
        throw BrimoltImageError("BrimoltImageImpl:  Could not create image");
    // The stored width is what the stride holds, not what was asked for: for width 10 it is 4 * 8
    // / 1 = 32 at 1 bit and 36 * 8 / 24 = 12 at 24 bits. The depth check above has already kept 0
    // out of this division.
    setHeader(image, stride * 8 / bitsPerPixel, bitsPerPixel, 1u << bitsPerPixel);
    pixels.install(image);
    setPalette332(image);
    if (bitsPerPixel == 1) {
        image.palette[0] = RGBQUAD{0, 0, 0, 0};
        image.palette[1] = RGBQUAD{255, 255, 255, 0};
    }
    // Keeps the size asked for, so that the padding columns counted in biWidth are not taken for
    // picture.
    guard.impl->visible = ImageRect{0, 0, width, height};
    impl_ = guard.release();
}

BrimoltImage::BrimoltImage(const BrimoltImage& other)
{
    ImplGuard guard{new BrimoltImageImpl};
    guard.impl->copyRecord(other.impl_->image);
    guard.impl->texts = other.impl_->texts;
    guard.impl->header = other.impl_->header;
    // Has to follow copyRecord, which resets visible to the whole record.
    guard.impl->visible = other.impl_->visible;
    guard.impl->whole = other.impl_->whole;
    impl_ = guard.release();
}

BrimoltImage::BrimoltImage(const BrimoltImage& other, int x0, int y0, int x1, int y1)
{
    ImplGuard guard{new BrimoltImageImpl};
    const tagHybridImage& source = other.impl_->image;
    const int bits = source.header.biBitCount;
    const long long sourceBytes = (long long)rowBytes(source);
    // Whole bytes from the one holding pixel x0; for 24 bits whole pixels, so that the rows
    // keep a whole number of pixels.
    long long first = (long long)std::max(x0, 0) * bits / 8;
    // Index of the last byte taken, inclusive. It can lie one past the byte that holds x1: at 1
    // bit, x0 = 10 and x1 = 20 take bytes 1 to 27 / 8 = 3, though pixel 20 is in byte 2. The
    // visible rectangle set at the end excludes the surplus pixels.
    long long last = bits == 1   ? (x1 + 7LL) / 8
                     : bits == 4 ? (x1 + 1LL) / 2
                     : bits == 24 ? (x1 + 1LL) * 3 - 1
                                  : (long long)x1 * bits / 8;
    last = std::min(last, sourceBytes - 1);
    const int top = std::max(y0, 0);
    const int bottom = std::min(y1, source.rowCount - 1);
    // Zero when the rectangle lies wholly to the right of the source rows or x1 is well below x0;
    // the image then has no columns.
    const long long taken = std::max(last - first + 1, 0LL);
    const int rows = source.pixels ? std::max(bottom - top + 1, 0) : 0;
    long long stride = paddedTo4(taken);
    // Padding to 4 bytes alone could split a pixel. 15 bytes are 5 pixels, rounded up to 8, so the
    // stride is (5 + 3) / 4 * 12 = 24 bytes.
    if (bits == 24)
        stride = (taken / 3 + 3) / 4 * 12;
    PixelBuffer pixels;
    if (!pixels.allocate(rows, stride, 0xFF))
        throw std::bad_alloc();
    for (int r = 0; r < rows; ++r)
        std::memcpy(pixels.row(r), source.rows[top + r] + first, std::size_t(taken));
    tagHybridImage& image = guard.impl->image;
    image.header = source.header;
    std::memcpy(image.palette, source.palette, sizeof image.palette);
    image.reserved[0] = source.reserved[0];
    image.reserved[1] = source.reserved[1];
    // Counts the padding as well: 3 bytes taken at 1 bit become a stride of 4 and a width of 32. A
    // depth of 0 gives width 0 instead of a division by zero.
    image.header.biWidth = bits ? std::int32_t(stride * 8 / bits) : 0;
    pixels.install(image);
    // What the rectangle takes of the picture, from the first byte taken.
    const ImageRect asked{x0, y0, (long long)x1 - x0 + 1, (long long)y1 - y0 + 1};
    // Only what lies inside the source's own picture stays visible, then it is moved to the new
    // origin. With x0 = 10 and x1 = 20 at 1 bit the first byte is 1, so the 11 pixels start at 10
    // - 8 = 2. A rectangle that misses the picture leaves this empty, and visibleRect() then falls
    // back to the whole record.
    const ImageRect shown = asked.intersection(other.impl_->visibleRect());
    guard.impl->visible = ImageRect{shown.x - (bits ? first * 8 / bits : 0), shown.y - top,
                                    shown.width, shown.height};
    impl_ = guard.release();
}

BrimoltImage::~BrimoltImage() { delete impl_; }

BrimoltImage& BrimoltImage::operator=(const BrimoltImage& other)
{
    // If copyRecord cannot get memory, it throws before anything in this image has changed. As in
    // the copy constructor, visible is assigned after it.
    if (this != &other) {
        impl_->copyRecord(other.impl_->image);
        impl_->texts = other.impl_->texts;
        impl_->header = other.impl_->header;
        impl_->visible = other.impl_->visible;
        impl_->whole = other.impl_->whole;
    }
    return *this;
}

// Changes made through this pointer do not update visible; visibleRect() merely clips the old
// rectangle to the record as it then stands.
BrimoltImage::operator tagHybridImage*() { return &impl_->image; }

long BrimoltImage::width() const { return impl_->image.header.biWidth; }
long BrimoltImage::height() const { return impl_->image.rowCount; }
long BrimoltImage::visibleWidth() const { return long(impl_->visibleRect().width); }
long BrimoltImage::visibleHeight() const { return long(impl_->visibleRect().height); }
bool BrimoltImage::whole() const { return impl_->whole; }

// The private constructor takes ownership of the pointer. Until release() the guard frees the new
// implementation, should copyVisible run out of memory.
BrimoltImage BrimoltImage::visiblePart() const
{
    ImplGuard guard{new BrimoltImageImpl};
    impl_->copyVisible(*guard.impl);
    return BrimoltImage(guard.release());
}

bool BrimoltImage::visibleFromOrigin() const
{
    const ImageRect shown = impl_->visibleRect();
    return shown.x == 0 && shown.y == 0;
}

long BrimoltImage::resolution() const { return impl_->header.resolution; }
const CodecHeader& BrimoltImage::codecHeader() const { return impl_->header; }
void BrimoltImage::codecHeader(const CodecHeader& header) { impl_->header = header; }

std::vector<std::string> BrimoltImage::compAlgorithmNames()
{
    return CompressionAlgorithms::names();
}

std::vector<TextRect> BrimoltImage::textRecs() const { return impl_->texts; }
void BrimoltImage::textRecs(const std::vector<TextRect>& rects) { impl_->texts = rects; }

int BrimoltImage::writeImg(unsigned char*& buffer, std::string algorithm, long& length)
{
    std::unique_ptr<std::uint8_t[]> out;
    long written = 0;
    if (impl_->encode(out, algorithm, written) != 0) {
        length = 0;
        return -1;
    }
    buffer = out.release();
    length = written;
    return 0;
}

int BrimoltImage::writeImg(const std::string& fileName, std::string algorithm)
{
    // Resolved before encoding, so an unusable path throws even when the algorithm name is unknown
    // too.
    const auto path = platform::hostPath(fileName);
    if (!path)
        throw BrimoltImageError(kCouldNotOpenForWrite + fileName);
    std::unique_ptr<std::uint8_t[]> out;
    long length = 0;
    // Nothing to write: the file is left as it was.
    if (impl_->encode(out, algorithm, length) != 0)
        return -1;
    // The old file is replaced only once the new one is whole on disk.
    if (!platform::writeFileAtomically(*path,
            std::string_view(reinterpret_cast<const char*>(out.get()), std::size_t(length)))) {
        // errno is read before the message is built, because the string operations could change
        // it. A full disk, an exceeded quota or size limit and an I/O error count as write
        // failures; every other cause is reported as a failure to open.
        const bool full = errno == ENOSPC || errno == EFBIG || errno == EIO || errno == EDQUOT;
        throw BrimoltImageError((full ? kCouldNotWrite : kCouldNotOpenForWrite) + fileName);
    }
    return 0;
}

void BrimoltImage::negate() { imageops::negate(impl_->image); }
void BrimoltImage::flip()
{
    const ImageRect r = impl_->visibleRect();
    imageops::flip(impl_->image);
    // Rows added below the picture end up above it: with 100 rows and a picture of 90 starting at
    // row 0, it now starts at 100 - 0 - 90 = 10. Columns do not move.
    impl_->visible = ImageRect{r.x, impl_->image.rowCount - r.y - r.height, r.width, r.height};
}

void BrimoltImage::rotate(int degrees)
{
    // The geometry turns the record, padding and all; the picture moves with it.
    const tagHybridImage& image = impl_->image;
    // The old rectangle, sizes and pixel pointer must be taken before the turn, which overwrites
    // the record they come from.
    const ImageRect r = impl_->visibleRect();
    const int bits = image.header.biBitCount;
    const long long oldWidth = image.header.biWidth, oldRows = image.rowCount;
    // Pixels in a full stored row, which can exceed biWidth: a 1-bit row of 4 bytes counts as 32.
    const long long oldStrideWidth = bits ? (long long)rowBytes(image) * 8 / bits : 0;
    const std::uint8_t* oldPixels = image.pixels;
    imageops::rotate(impl_->image, degrees);
    // imageops::rotate reports no result here, so a changed pixel pointer is the sign that it
    // turned the image. A half turn at 1 bit is the exception: it counts as done with the pointer
    // unchanged, provided there are pixels.
    if (image.pixels == oldPixels && !(degrees == 180 && bits == 1 && oldPixels))
        return;  // not turned
    const long long newWidth = image.header.biWidth;
    // The half turn mirrors whole stored rows, so padding on the right moves to the left: a
    // picture 30 wide at x = 0 in a row of 32 pixels now starts at 32 - 0 - 30 = 2.
    if (degrees == 180) {
        impl_->visible = ImageRect{oldStrideWidth - r.x - r.width, oldRows - r.y - r.height,
                                   r.width, r.height};
    } else if (degrees == 90) {
        // Pixel (x, y) goes to (shift - 1 - y, x).
        const long long shift = bits == 8 ? oldRows : newWidth;
        impl_->visible = ImageRect{shift - r.y - r.height, r.x, r.height, r.width};
    } else {
        // Pixel (x, y) goes to (left + y, old width - 1 - x).
        const long long left = bits == 1 ? newWidth - oldRows : 0;
        impl_->visible = ImageRect{left + r.y, oldWidth - r.x - r.width, r.height, r.width};
    }
}

int BrimoltImage::reduce(int shrinkFactor, int enlargeFactor)
{
    const ImageRect r = impl_->visibleRect();
    const int result =
        imageops::reduce(impl_->image, impl_->header, shrinkFactor, enlargeFactor);
    // On failure the rectangle must stay, since the image did not change. With shrinkFactor 3 and
    // enlargeFactor 2, a visible width of 100 becomes 200 / 3, rounded up to 67.
    if (result == 0)
        impl_->visible = r.scaled(enlargeFactor, shrinkFactor, enlargeFactor, shrinkFactor);
    return result;
}

int BrimoltImage::scaleImage(double factor)
{
    const ImageRect r = impl_->visibleRect();
    const long long oldWidth = impl_->image.header.biWidth, oldRows = impl_->image.rowCount;
    const int result = imageops::scaleImage(impl_->image, factor);
    if (result == 0) {
        // The new size is the old one times the factor, rounded down.
        const long long newWidth = (long long)std::floor(factor * double(oldWidth));
        const long long newRows = impl_->image.rowCount;
        // Scales by the ratio of whole sizes instead of the raw factor. Factor 0.5 on width 101
        // gives 50, and a visible width of 100 becomes 100 * 50 / 101, rounded up to 50.
        impl_->visible = r.scaled(newWidth, oldWidth, newRows, oldRows);
    }
    return result;
}

int BrimoltImage::reduceSplitImage(int factor, int, int x, int y, int width, int height)
{
    const ImageRect r = impl_->visibleRect();
    const int result = imageops::reduceSplitImage(impl_->image, factor, x, y, width, height);
    if (result == 0) {
        // The part shrunk starts at the byte that holds x and at row y, and is `width` wide.
        const long long left = std::max(x, 0) / 8 * 8, top = std::max(y, 0);
        const ImageRect shown = r.intersection(ImageRect{left, top, x + (long long)width - left,
                                                         (long long)y + height - top});
        impl_->visible = ImageRect{shown.x - left, shown.y - top, shown.width, shown.height}
                             .scaled(1, factor, 1, factor);
    }
    return result;
}

// From here on the operations leave visible as it is, which holds only as long as they keep each
// pixel in its place.
void BrimoltImage::softenPalette(int low, int high, int channelBits)
{
    imageops::softenPalette(impl_->image, low, high, channelBits);
}

void BrimoltImage::packRaster(int inverted) { imageops::packRaster(impl_->image, inverted); }
void BrimoltImage::unPackRaster() { imageops::unPackRaster(impl_->image); }
int BrimoltImage::convertTo256Gray() { return imageops::convertTo256Gray(impl_->image); }
int BrimoltImage::convert8BitToTrueColor()
{
    return imageops::convert8BitToTrueColor(impl_->image);
}
int BrimoltImage::convert8BitTo4Bit() { return imageops::convert8BitTo4Bit(impl_->image); }
int BrimoltImage::convertTrueColorTo8Bit()
{
    return imageops::convertTrueColorTo8Bit(impl_->image);
}
int BrimoltImage::convertColorToTrueColor()
{
    return imageops::convertColorToTrueColor(impl_->image);
}

int BrimoltImage::addHotSpots(hotSpotRect** rects)
{
    return imageops::addHotSpots(impl_->image, impl_->header, rects);
}

int BrimoltImage::removeRectangles(const std::vector<TextRect>& rects)
{
    return imageops::removeRectangles(impl_->image, rects);
}

int BrimoltImage::removeLines(int minimumLength)
{
    return imageops::removeLines(impl_->image, minimumLength);
}

int BrimoltImage::removeDashedLines(long minCandidateParameter, double candidateRatio,
                                    double gapFactor, long runCount, double columnTolerance,
                                    double rowTolerance, unsigned char lineFilterLength,
                                    char clearMarks, char verbose)
{
    // The braces pass the settings by position, so their order has to match the options type of
    // imageops. The two char flags become true for any nonzero value.
    return imageops::removeDashedLines(
        impl_->image, {minCandidateParameter, candidateRatio, gapFactor, runCount, columnTolerance,
                       rowTolerance, lineFilterLength, clearMarks != 0, verbose != 0});
}

}  // namespace kez
