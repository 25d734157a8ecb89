/*
 * Keeps an image record together with its texts, codec header and visible rectangle, and converts
 * between these and encoded bytes. Decoding lets the registered codecs look at the input in turn,
 * while encoding finds one by name and, for formats with exact sizes, works on a temporary cut-out
 * of the visible pixels. The stored rectangle may reach outside the record, so it is read through
 * visibleRect(). Copies are built in a PixelBuffer and installed only when complete, so a failed
 * allocation leaves the target record as it was.
 */
#include "images/library/BrimoltImageImpl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "images/library/CompressionAlgorithm.h"
#include "images/library/PixelBuffer.h"

namespace kez {

namespace {

// Rounds towards minus infinity, where plain division cuts towards zero: floorDiv(-7, 2) is -((7 +
// 1) / 2) = -4. The divisor must be positive.
long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
long long ceilDiv(long long a, long long b) { return -floorDiv(-a, b); }

// The leftmost pixel is the highest bit: i = 10 reads byte 1, shifted right by 7 - 2 = 5.
bool bitAt(const std::uint8_t* row, long long i) { return row[i >> 3] >> (7 - (i & 7)) & 1; }

}  // namespace

ImageRect ImageRect::intersection(const ImageRect& other) const
{
    const long long left = std::max(x, other.x), top = std::max(y, other.y);
    const long long right = std::min(x + width, other.x + other.width);
    const long long bottom = std::min(y + height, other.y + other.height);
    if (right <= left || bottom <= top)
        return ImageRect{left, top, 0, 0};
    return ImageRect{left, top, right - left, bottom - top};
}

ImageRect ImageRect::scaled(long long numX, long long denX, long long numY, long long denY) const
{
    // A source without columns or rows has a zero denominator; its rectangle stays as it is.
    if (denX <= 0 || denY <= 0)
        return *this;
    // Scales the edges, not the width, so that no partly covered pixel is lost: x = 1 and width =
    // 2 at 1/2 run from 0 to 2, two pixels, where halving the width would leave one.
    const long long left = floorDiv(x * numX, denX), top = floorDiv(y * numY, denY);
    return ImageRect{left, top, ceilDiv((x + width) * numX, denX) - left,
                     ceilDiv((y + height) * numY, denY) - top};
}

// Null row and pixel pointers stand for an image without rows, which recordRect() relies on.
BrimoltImageImpl::BrimoltImageImpl() { std::memset(&image, 0, sizeof image); }

BrimoltImageImpl::~BrimoltImageImpl() { releasePixels(image); }

void BrimoltImageImpl::copyRecord(const tagHybridImage& record)
{
    const std::size_t stride = rowBytes(record);
    const int rows = record.pixels ? std::max(record.rowCount, 0) : 0;
    PixelBuffer copy;
    if (!copy.allocate(rows, (long long)stride))
        throw std::bad_alloc();
    if (rows > 0)
        std::memcpy(copy.data(), record.pixels, stride * std::size_t(rows));
    // Saved before install and written back after it, so that nothing install does to the image
    // can alter them.
    const std::int32_t reserved[2] = {record.reserved[0], record.reserved[1]};
    image.header = record.header;
    std::memcpy(image.palette, record.palette, sizeof image.palette);
    copy.install(image);
    image.reserved[0] = reserved[0];
    image.reserved[1] = reserved[1];
    if (rows == record.rowCount)  // else a record without pixels: an image without rows
        image.header.biHeight = record.header.biHeight;
    visible = recordRect();
}

ImageRect BrimoltImageImpl::recordRect() const
{
    return ImageRect{0, 0, image.rows ? image.header.biWidth : 0, image.rows ? image.rowCount : 0};
}

ImageRect BrimoltImageImpl::visibleRect() const
{
    const ImageRect whole = recordRect();
    const ImageRect inside = visible.intersection(whole);
    return inside.width > 0 && inside.height > 0 ? inside : whole;
}

void BrimoltImageImpl::copyVisible(BrimoltImageImpl& part) const
{
    const ImageRect r = visibleRect();
    const int bits = image.header.biBitCount;
    PixelBuffer pixels;
    if (!pixels.allocate(r.height, (long long)rowBytes(r.width, bits)))
        throw std::bad_alloc();
    const long long firstBit = r.x * bits;
    const long long bitCount = r.width * bits;
    for (long long y = 0; y < r.height; ++y) {
        const std::uint8_t* in = image.rows[r.y + y];
        std::uint8_t* out = pixels.row(int(y));
        // On a byte boundary whole rows can be copied; the last byte may then carry bits from
        // beyond the visible width.
        if (firstBit % 8 == 0) {
            std::memcpy(out, in + firstBit / 8, pixels.stride());
            continue;
        }
        // Otherwise the row is shifted bit by bit: with x = 2 at 1 bit, source bit 2 becomes
        // output bit 0. Only ones are written, so the new rows must start out as zeros.
        for (long long i = 0; i < bitCount; ++i)
            if (bitAt(in, firstBit + i))
                out[i >> 3] = std::uint8_t(out[i >> 3] | 0x80 >> (i & 7));
    }
    part.image.header = image.header;
    part.image.header.biWidth = std::int32_t(r.width);
    std::memcpy(part.image.palette, image.palette, sizeof image.palette);
    pixels.install(part.image);
    part.image.reserved[0] = image.reserved[0];
    part.image.reserved[1] = image.reserved[1];
    part.texts = texts;
    part.header = header;
    // Must come after install, because recordRect() is empty while there are no row pointers.
    part.visible = part.recordRect();
    part.whole = whole;
}

int BrimoltImageImpl::decode(const std::uint8_t* data, int length)
{
    CompressionAlgorithm* codec = nullptr;
    // The first codec to accept the bytes wins, so registry order decides between formats that
    // both recognize them. setInput also clears the size left by the codec's previous image.
    for (int i = 0; (codec = CompressionAlgorithms::at(i)) != nullptr; ++i) {
        codec->setInput(data, length);
        if (codec->recognize())
            break;
    }
    if (!codec)
        return -1;
    std::vector<TextRecord> records;
    // A failure is returned only at the end, after the members have been set; the constructors
    // then discard the whole implementation.
    const int result = codec->decompress(header, image, records);
    visible = recordRect();
    // A decoded size of 0 means unknown, and the whole record stays visible.
    if (codec->decodedWidth() > 0 && codec->decodedHeight() > 0)
        visible = ImageRect{0, 0, codec->decodedWidth(), codec->decodedHeight()};
    whole = codec->decodedWhole();
    for (const TextRecord& r : records)
        texts.push_back(
            TextRect{r.left, r.top, r.right, r.bottom, r.orderKey, r.orderSubKey, r.text});
    // Rectangles with equal keys keep the order in which the codec delivered them.
    std::stable_sort(texts.begin(), texts.end(), [](const TextRect& a, const TextRect& b) {
        return a.orderKey != b.orderKey ? a.orderKey < b.orderKey : a.orderSubKey < b.orderSubKey;
    });
    return result;
}

int BrimoltImageImpl::encode(std::unique_ptr<std::uint8_t[]>& out, const std::string& algorithm,
                             long& length)
{
    CompressionAlgorithm* codec = CompressionAlgorithms::find(algorithm);
    if (!codec)
        return -1;
    // The nested call cannot recurse again, since copyVisible makes the part's visible rectangle
    // equal to its record.
    if (codec->storesExactSize() && visibleRect() != recordRect()) {
        BrimoltImageImpl part;
        copyVisible(part);
        const int result = part.encode(out, algorithm, length);
        // Brings back what the codec wrote into the part's header, as the caller reads it from
        // this object.
        header = part.header;
        return result;
    }
    std::vector<TextRecord> records;
    // Codecs take the sub key as a signed byte, so only its low 8 bits survive: 200 becomes -56.
    for (const TextRect& t : texts)
        records.push_back(TextRecord{t.left, t.top, t.right, t.bottom, t.orderKey,
                                     std::int8_t(t.orderSubKey & 0xFF), t.text});
    const int result = codec->compress(header, image, out, records);
    if (result != -1)
        length = header.totalLength;
    return result;
}

}  // namespace kez
