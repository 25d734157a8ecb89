// Flipping, rotation and scaling of image records.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "images/library/ImageOps.h"
#include "images/library/PixelBuffer.h"

namespace kez::imageops {

namespace {

// The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 and shifts it right by 5. The
// caller keeps x inside the row.
inline bool bitAt(const std::uint8_t* row, long long x) { return row[x >> 3] >> (7 - (x & 7)) & 1; }
inline void setBit(std::uint8_t* row, long long x) { row[x >> 3] |= std::uint8_t(0x80 >> (x & 7)); }
inline int nibbleAt(const std::uint8_t* row, long long x)
{
    return x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}
// Even x is the high nibble, odd x the low one. The value is ORed in, so the nibble must still be
// zero; writing twice would mix the two values.
inline void setNibble(std::uint8_t* row, long long x, int v)
{
    row[x >> 1] |= std::uint8_t(x & 1 ? v & 0x0F : v << 4);
}

// Mirrors a byte by exchanging its halves, then pairs of bits, then neighbours: 0x01 becomes 0x10,
// 0x40 and finally 0x80.
std::uint8_t reverseBits(std::uint8_t b)
{
    b = std::uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = std::uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return std::uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Quarter turns of 1-, 4- and 8-bit images: `place` maps an old pixel (x, y) to its new place.
bool turn(tagHybridImage& image, long long newStride, long long newWidth,
          const std::function<std::pair<long long, long long>(long long, long long)>& place)
{
    const long long w = image.header.biWidth;
    const int h = image.rowCount;
    const int bits = image.header.biBitCount;
    PixelBuffer turned;
    if (!turned.allocate(w, newStride))
        return false;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.rows[y];
        for (long long x = 0; x < w; ++x) {
            if (bits == 1) {
                if (!row[x >> 3]) {  // eight black pixels: nothing to set
                    // Moves x to the last pixel of this byte, so that the loop's ++x lands on the
                    // next one: from 8 to 15, then 16.
                    x |= 7;
                    continue;
                }
                if (bitAt(row, x)) {
                    auto [nx, ny] = place(x, y);
                    setBit(turned.row(int(ny)), nx);
                }
            } else if (bits == 4) {
                auto [nx, ny] = place(x, y);
                setNibble(turned.row(int(ny)), nx, nibbleAt(row, x));
            } else {
                auto [nx, ny] = place(x, y);
                turned.row(int(ny))[nx] = row[x];
            }
        }
    }
    image.header.biWidth = std::int32_t(newWidth);
    turned.install(image);
    return true;
}

// Half turn. 1-bit images are reversed in place and cannot fail; 8- and 4-bit ones are built in a
// second buffer and stay unchanged when it cannot be allocated.
bool turnHalf(tagHybridImage& image)
{
    const int bits = image.header.biBitCount;
    const int h = image.rowCount;
    const std::size_t stride = rowBytes(image);
    if (bits == 1) {
        // The whole buffer backwards: padding bits at the right of a row end up at the left.
        std::uint8_t* p = image.pixels;
        // Needs the rows to lie one after another without gaps from image.pixels on. Reversing the
        // bytes swaps top with bottom and left with right in steps of eight pixels; reversing the
        // bits inside each byte finishes the turn.
        std::reverse(p, p + stride * std::size_t(h));
        for (std::size_t i = 0; i < stride * std::size_t(h); ++i)
            p[i] = reverseBits(p[i]);
        return true;
    }
    if (bits == 8) {
        PixelBuffer turned;
        if (!turned.allocate(h, (long long)stride))
            return false;
        for (int y = 0; y < h; ++y)
            std::reverse_copy(image.rows[y], image.rows[y] + stride, turned.row(h - 1 - y));
        turned.install(image);
        return true;
    }
    // 4 bits: each row's bytes backwards with their nibbles exchanged, in rows of
    // (width + 15) / 16 x 8 bytes.
    const long long newStride = (image.header.biWidth + 15LL) / 16 * 8;
    PixelBuffer turned;
    if (!turned.allocate(h, newStride))
        return false;
    // The two strides may differ; the smaller one keeps both the read from the end of the old row
    // and the write into the new one in bounds.
    const std::size_t n = std::min(stride, std::size_t(newStride));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = image.rows[y];
        std::uint8_t* out = turned.row(h - 1 - y);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t b = in[stride - 1 - i];
            out[i] = std::uint8_t(b << 4 | b >> 4);
        }
    }
    image.header.biWidth = std::int32_t(newStride * 2);
    turned.install(image);
    return true;
}

// Shrinks `rowCount` rows of a bilevel picture `viewWidth` pixels wide by `a` into grey levels:
// each output pixel counts the white pixels of its a x a block. Pixels right of the picture
// count as white, block rows below it as nothing. The output is `outputWidth` / a pixels wide
// (rounded up, then padded to 4 with white).
bool shrinkIntoGrey(tagHybridImage& image, std::uint8_t* const* rows, long long viewWidth,
                    int rowCount, long long outputWidth, int a)
{
    // A block has a x a + 1 possible white counts, from 0 up: a = 4 gives 17 levels. The cap of
    // 255 takes effect from a = 16, where 257 would not fit a byte.
    const int levels = std::min(a * a + 1, 255);
    const long long blocks = (outputWidth + a - 1) / a;
    const long long newWidth = paddedTo4(blocks);
    const int newRows = (rowCount + a - 1) / a;
    PixelBuffer grey;
    if (!grey.allocate(newRows, newWidth, std::uint8_t(levels - 1)))
        return false;
    std::vector<int> counts(static_cast<std::size_t>(blocks));
    for (int by = 0; by < newRows; ++by) {
        std::fill(counts.begin(), counts.end(), 0);
        // The last block row stops at the last source row: with 9 rows and a = 4 it sums row 8
        // alone, so its counts reach at most 4 of 16.
        for (int y = by * a; y < std::min((by + 1) * a, rowCount); ++y) {
            const std::uint8_t* row = rows[y];
            for (long long j = 0; j < blocks; ++j) {
                int white = 0;
                for (long long x = j * a; x < (j + 1) * a; ++x)
                    white += x >= viewWidth || bitAt(row, x);
                counts[std::size_t(j)] += white;
            }
        }
        std::uint8_t* out = grey.row(by);
        for (long long j = 0; j < blocks; ++j) {
            int value = counts[std::size_t(j)];
            // Up to a = 16 the count itself serves as palette index. Larger blocks are scaled
            // first: 200 white of 400 at a = 20 gives 127. The clamp below brings 255 or 256 down
            // to the last index, 254.
            if (a > 16)
                value = value * 255 / (a * a);
            out[j] = std::uint8_t(std::min(value, levels - 1));
        }
    }
    // `rows` may point into the image's own pixels, as in reduceSplitImage, so the image must not
    // change before the counting is done.
    setHeader(image, newWidth, 8, std::uint32_t(levels));
    grey.install(image);
    clearPalette(image);
    for (int i = 0; i < levels; ++i) {
        const std::uint8_t g = std::uint8_t(i * 255 / (levels - 1));
        image.palette[i] = RGBQUAD{g, g, g, 0};
    }
    return true;
}

// Each pixel of a 1- or 8-bit image becomes b x b pixels.
bool enlarge(tagHybridImage& image, int b)
{
    const long long w = image.header.biWidth;
    const int h = image.rowCount;
    const bool bilevel = image.header.biBitCount == 1;
    const long long newWidth = bilevel ? ((b * w + 7) / 8 * 8 + 3) / 4 * 4 : (b * w + 3) / 4 * 4;
    const long long newStride = bilevel ? newWidth / 8 : newWidth;
    // The row count has to fit an int, because y * b + k below is computed as one.
    if ((long long)h * b > 0x7FFFFFFF)
        return false;
    PixelBuffer big;
    if (!big.allocate((long long)h * b, newStride))
        return false;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.rows[y];
        std::uint8_t* first = big.row(y * b);
        for (long long x = 0; x < w; ++x) {
            if (bilevel) {
                if (bitAt(row, x))
                    for (long long k = 0; k < b; ++k)
                        setBit(first, x * b + k);
            } else {
                std::memset(first + x * b, row[x], std::size_t(b));
            }
        }
        for (int k = 1; k < b; ++k)
            std::memcpy(big.row(y * b + k), first, std::size_t(newStride));
    }
    image.header.biWidth = std::int32_t(newWidth);
    big.install(image);
    if (bilevel) {
        image.header.biClrUsed = 2;
        setBilevelPalette(image);
    }
    return true;
}

// The palette colours of each a x a block of an 8-bit image, averaged into the 3-3-2 colours.
// Block parts right of the image, and the padding columns, count as white.
bool shrinkIntoColour(tagHybridImage& image, int a)
{
    const long long w = image.header.biWidth;
    const int h = image.rowCount;
    const long long blocks = (w + a - 1) / a;
    const long long newWidth = paddedTo4(blocks);
    const int newRows = (h + a - 1) / a;
    PixelBuffer colour;
    if (!colour.allocate(newRows, newWidth, index332(255, 255, 255)))
        return false;
    const long long area = (long long)a * a;
    std::vector<long long> sums(std::size_t(blocks) * 3);
    for (int by = 0; by < newRows; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = by * a; y < std::min((by + 1) * a, h); ++y) {
            const std::uint8_t* row = image.rows[y];
            for (long long x = 0; x < blocks * a; ++x) {
                long long* s = &sums[std::size_t(x / a) * 3];
                if (x >= w) {
                    s[0] += 255, s[1] += 255, s[2] += 255;
                    continue;
                }
                // Reads the image's own palette, so setPalette332 may replace it only after the
                // last block has been averaged.
                const RGBQUAD& c = image.palette[row[x]];
                s[0] += c.rgbRed, s[1] += c.rgbGreen, s[2] += c.rgbBlue;
            }
        }
        for (long long j = 0; j < blocks; ++j) {
            const long long* s = &sums[std::size_t(j) * 3];
            colour.row(by)[j] = index332(int(s[0] / area), int(s[1] / area), int(s[2] / area));
        }
    }
    setHeader(image, newWidth, 8, 256);
    colour.install(image);
    setPalette332(image);
    return true;
}

// Exact area weights of one axis: output pixel i covers source [i x n / m, (i + 1) x n / m).
struct AxisWeights {
    std::vector<long long> first;  // first source pixel of each output pixel
    std::vector<std::vector<double>> weights;

    // Weights are overlap lengths in source pixels. For n = 5 and m = 2 the step is 2.5: output 0
    // takes pixels 0 to 2 with 1, 1, 0.5 and output 1 takes pixels 2 to 4 with 0.5, 1, 1. Each
    // list adds up to the step, not to 1, so resample divides by the area.
    AxisWeights(long long n, long long m)
    {
        const double step = double(n) / double(m);
        for (long long i = 0; i < m; ++i) {
            const double s0 = double(i) * step, s1 = std::min(double(i + 1) * step, double(n));
            const long long k0 = std::min((long long)s0, n - 1);
            first.push_back(k0);
            std::vector<double> w;
            for (long long k = k0; k < n && double(k) < s1; ++k)
                w.push_back(std::min(s1, double(k + 1)) - std::max(s0, double(k)));
            weights.push_back(std::move(w));
        }
    }
};

// Resamples to newW x newH by area averaging; `sample` gives a source pixel's channels and
// `emit` receives each output pixel's averaged channels.
void resample(long long w, int h, long long newW, long long newH, int channels,
              const std::function<void(long long x, int y, double* out)>& sample,
              const std::function<void(long long x, int y, const double* values)>& emit)
{
    const AxisWeights across(w, newW), down(h, newH);
    const double area = (double(w) / double(newW)) * (double(h) / double(newH));
    std::vector<double> line(std::size_t(newW * channels)), total(std::size_t(newW * channels));
    // One scratch pixel serves both callbacks. `sample` must write each channel, or the previous
    // pixel's value stays in; `emit` has to use the values before it returns.
    std::vector<double> pixel(static_cast<std::size_t>(channels));
    for (long long j = 0; j < newH; ++j) {
        std::fill(total.begin(), total.end(), 0.0);
        for (std::size_t l = 0; l < down.weights[std::size_t(j)].size(); ++l) {
            const int y = int(down.first[std::size_t(j)] + (long long)l);
            const double wy = down.weights[std::size_t(j)][l];
            // Each source row is first weighted across into `line` and then added to `total` with
            // its vertical weight. A source row that straddles two output rows is sampled for
            // both.
            std::fill(line.begin(), line.end(), 0.0);
            for (long long i = 0; i < newW; ++i) {
                const auto& wx = across.weights[std::size_t(i)];
                for (std::size_t k = 0; k < wx.size(); ++k) {
                    sample(across.first[std::size_t(i)] + (long long)k, y, pixel.data());
                    for (int c = 0; c < channels; ++c)
                        line[std::size_t(i * channels + c)] += wx[k] * pixel[std::size_t(c)];
                }
            }
            for (std::size_t t = 0; t < total.size(); ++t)
                total[t] += wy * line[t];
        }
        for (long long i = 0; i < newW; ++i) {
            for (int c = 0; c < channels; ++c)
                pixel[std::size_t(c)] = total[std::size_t(i * channels + c)] / area;
            emit(i, int(j), pixel.data());
        }
    }
}

std::uint8_t toByte(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// Inverts the pixel bits and leaves the palette alone. Whole bytes are inverted, so padding bits
// change too. Images of other depths are left as they are.
void negate(tagHybridImage& image)
{
    if (image.header.biBitCount != 1 || !hasPixels(image))
        return;
    const std::size_t stride = rowBytes(image);
    for (int y = 0; y < image.rowCount; ++y)
        for (std::size_t b = 0; b < stride; ++b)
            image.rows[y][b] = std::uint8_t(~image.rows[y][b]);
}

// Swaps rows from the outside inwards; the middle row of an odd count stays. The bytes move rather
// than the row pointers, since turnHalf and reduce use image.pixels as one run of rows.
void flip(tagHybridImage& image)
{
    if (!hasPixels(image) || image.rowCount < 2)
        return;
    const std::size_t stride = rowBytes(image);
    for (int i = 0, j = image.rowCount - 1; i < j; ++i, --j)
        std::swap_ranges(image.rows[i], image.rows[i] + stride, image.rows[j]);
}

// Only 90, 180 and 270 have an effect; other angles, 0 and negative ones included, leave the image
// alone. So does a failed allocation, which is not reported.
void rotate(tagHybridImage& image, int degrees)
{
    const int bits = image.header.biBitCount;
    if ((bits != 1 && bits != 4 && bits != 8) || !hasPixels(image))
        return;
    if (degrees == 180) {
        turnHalf(image);
        return;
    }
    if (degrees != 90 && degrees != 270)
        return;
    const long long w = image.header.biWidth, h = image.rowCount;
    long long stride = 0, newWidth = 0;
    if (bits == 1) {
        // Old rows become columns, padded to the row size: 100 rows give 16 bytes or 128 columns
        // at 1 bit, 56 bytes or 112 columns at 4 bits, and 100 of both at 8 bits.
        stride = (h + 31) / 32 * 4;
        newWidth = stride * 8;
    } else if (bits == 4) {
        stride = (h + 15) / 16 * 8;
        newWidth = stride * 2;
    } else {
        stride = (h + 3) / 4 * 4;
        newWidth = stride;
    }
    // 1-bit images keep the new columns at the right edge (the left ones stay black); 4- and
    // 8-bit images keep them at the left.
    const long long shift = bits == 8 ? h : newWidth;
    if (degrees == 90) {
        // Old column 0 becomes row 0 and old row 0 the last used column. In an 8-bit image of 100
        // rows, pixel (0, 0) goes to column 99 of row 0.
        turn(image, stride, newWidth, [&](long long x, long long y) {
            return std::pair{shift - 1 - y, x};
        });
    } else {
        const long long left = bits == 1 ? newWidth - h : 0;
        turn(image, stride, newWidth, [&](long long x, long long y) {
            return std::pair{left + y, w - 1 - x};
        });
    }
}

// Scales by b / a: first up by b, then down by a. Returns 0, or -1 with image and header
// unchanged.
int reduce(tagHybridImage& image, CodecHeader& header, int a, int b)
{
    const int bits = image.header.biBitCount;
    if (!hasPixels(image) || a < 1 || b < 1 || (bits != 1 && bits != 8))
        return -1;
    if (bits == 1 && a > 31)
        return -1;
    // Both steps on a copy, so that a failure leaves the image as it was.
    tagHybridImage work = image;
    PixelBuffer copy;
    if (!copy.allocate(image.rowCount, (long long)rowBytes(image)))
        return -1;
    std::memcpy(copy.data(), image.pixels, rowBytes(image) * std::size_t(image.rowCount));
    // `work` was copied with the original's pointers. They are cleared before install so that the
    // two records no longer share a buffer.
    work.pixels = nullptr;
    work.rows = nullptr;
    copy.install(work);
    bool done = b == 1 || enlarge(work, b);
    // With b = 1 the shrinking step runs even for a = 1, so a 1-bit image still becomes 8-bit grey
    // and an 8-bit one moves to the 3-3-2 palette. With b > 1 and a = 1 the enlarged image is the
    // result.
    if (done && (a > 1 || b == 1)) {
        done = bits == 1 ? shrinkIntoGrey(work, work.rows, work.header.biWidth, work.rowCount,
                                           work.header.biWidth, a)
                         : shrinkIntoColour(work, a);
    }
    if (!done) {
        releasePixels(work);
        return -1;
    }
    // The old buffer is released before the assignment overwrites its pointers. Afterwards `image`
    // owns what `work` held, so `work` must not be released.
    releasePixels(image);
    image = work;
    // Multiplied before dividing, in 64 bits: 300 with b = 2 and a = 3 becomes 200. Width and
    // height scale the header's own values, not the padded image width.
    header.resolution = std::int32_t((long long)header.resolution * b / a);
    header.width = std::int32_t((long long)header.width * b / a);
    header.height = std::int32_t((long long)header.height * b / a);
    return 0;
}

// Replaces the 1-bit image by its rectangle, shrunk by f into grey levels. Returns -1 when no row
// of the rectangle lies in the image.
int reduceSplitImage(tagHybridImage& image, int f, int x, int y, int width, int height)
{
    if (image.header.biBitCount != 1 || !hasPixels(image) || f < 1 || width <= 0 || height <= 0)
        return -1;
    // The rectangle, cut at bytes and clipped to the image.
    const long long stride = (long long)rowBytes(image);
    // x = 10 and width = 20 give bytes 1 and 2, that is pixels 8 to 23. The output is still 20
    // wide, so with f = 4 the fifth block lies beyond these 16 pixels and comes out white.
    const long long firstByte = std::clamp<long long>(x / 8, 0, stride);
    const long long endByte = std::clamp<long long>(((long long)x + width) / 8, firstByte, stride);
    const int top = std::max(y, 0);
    const int bottom = std::min<long long>((long long)y + height, image.rowCount);
    if (bottom <= top)
        return -1;
    std::vector<std::uint8_t*> rows;
    for (int r = top; r < bottom; ++r)
        rows.push_back(image.rows[r] + firstByte);
    return shrinkIntoGrey(image, rows.data(), (endByte - firstByte) * 8, bottom - top, width, f)
               ? 0
               : -1;
}

// Scales by averaging areas, and changes the depth: 1-bit becomes 8-bit grey, 4-bit becomes 8-bit
// in the 3-3-2 palette, and 8-bit becomes 24-bit. Returns -1 with the image unchanged.
int scaleImage(tagHybridImage& image, double factor)
{
    const int bits = image.header.biBitCount;
    // Written as !(factor > 0) so that NaN is rejected as well as zero and negative factors.
    if (!hasPixels(image) || (bits != 1 && bits != 4 && bits != 8) || !(factor > 0))
        return -1;
    const long long w = image.header.biWidth;
    const int h = image.rowCount;
    const double newW = std::floor(factor * double(w)), newH = std::floor(factor * double(h));
    if (newW < 1 || newH < 1 || newW > 0x7FFFFFFF || newH > 0x7FFFFFFF)
        return -1;
    const long long outW = (long long)newW, outH = (long long)newH;
    const bool trueColour = bits == 8;
    const long long stride = paddedTo4(outW) * (trueColour ? 3 : 1);
    const std::uint8_t padding = bits == 4 ? index332(255, 255, 255) : 0xFF;
    PixelBuffer scaled;
    if (!scaled.allocate(outH, stride, padding))
        return -1;
    const tagHybridImage& source = image;
    auto colourOf = [&](int index, double* out) {
        const RGBQUAD& c = source.palette[index];
        out[0] = c.rgbRed, out[1] = c.rgbGreen, out[2] = c.rgbBlue;
    };
    if (bits == 1) {
        resample(
            w, h, outW, outH, 1,
            [&](long long x, int y, double* out) { out[0] = bitAt(source.rows[y], x) ? 255 : 0; },
            [&](long long x, int y, const double* v) { scaled.row(y)[x] = toByte(v[0]); });
    } else if (bits == 8) {
        resample(w, h, outW, outH, 3,
                 [&](long long x, int y, double* out) { colourOf(source.rows[y][x], out); },
                 [&](long long x, int y, const double* v) {
                     for (int c = 0; c < 3; ++c)
                         scaled.row(y)[x * 3 + c] = toByte(v[c]);
                 });
    } else {
        resample(
            w, h, outW, outH, 3,
            [&](long long x, int y, double* out) { colourOf(nibbleAt(source.rows[y], x), out); },
            [&](long long x, int y, const double* v) {
                scaled.row(y)[x] = index332(toByte(v[0]), toByte(v[1]), toByte(v[2]));
            });
    }
    // The header and palette may change only now, because the sampling functions above read the
    // image through `source`.
    if (bits == 8) {
        setHeader(image, paddedTo4(outW), 24, 16777216);
        scaled.install(image);
        clearPalette(image);
    } else {
        setHeader(image, paddedTo4(outW), 8, 256);
        scaled.install(image);
        if (bits == 1)
            setGreyRamp(image);
        else
            setPalette332(image);
    }
    return 0;
}

}  // namespace kez::imageops
