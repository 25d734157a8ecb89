/*
 * Turns bilevel and palette images into coded byte blocks behind a fixed-size header, and back.
 * Readers check the header's lengths against the input before anything is decoded, then unpack
 * rows through decodePlane, which the bilevel formats reach by way of decodeBilevel. Writers leave
 * room for the header, code the rows behind it and fill the header in last, because it holds the
 * coded length that is known only when the encoder finishes. Ad4 repeats this for each bit plane
 * and ends with a palette. CodecHeader carries sizes and side values between caller and codec; -1
 * means refusal, 0 success.
 */
#include "images/library/ArithCodecs.h"

#include <algorithm>
#include <cstring>

#include "images/library/ArithFormats.h"
#include "images/library/BilevelCoder.h"
#include "images/library/PixelBuffer.h"

namespace kez {

namespace {

constexpr std::size_t kHeader = ArithHeader::kSize;
// Limit for both sides where the header stores them as signed 16-bit numbers; a larger side would
// change value in the cast.
constexpr long long kMaxSigned16 = 0x7FFF;

// Checked by the compress methods before any cast to the header's narrow fields. An image of zero
// rows passes, one of zero width does not.
bool fitsHeader(const tagHybridImage& image, int bits, long long maxSide)
{
    return image.header.biBitCount == bits && image.rows && image.header.biWidth > 0 &&
           image.header.biWidth <= maxSide && image.rowCount >= 0 && image.rowCount <= maxSide;
}

}  // namespace

// ---- Arith ----

int Arith::recognize()
{
    // The order matters: the name is read from the input only once the pointer and the length have
    // been checked.
    return input_ && std::size_t(inputLength_) >= kHeader && ArithHeader::nameOf(input_) == name();
}

// Unpacks one bit plane into rows padded to 4 bytes. The decoder carries on from row to row, so
// rows must be taken in order, and one failed row fails the whole plane.
bool Arith::decodePlane(const std::uint8_t* coded, std::size_t length, int width, int height,
                        Bits bits, PixelBuffer& rows)
{
    if (width <= 0 || height <= 0)
        return false;
    // Bytes that carry pixels, before padding: a width of 33 uses 5 bytes and the row is padded to
    // 8.
    const std::size_t used = std::size_t(width + 7) / 8;
    if (!rows.allocateUnfilled(height, paddedTo4((long long)used)))
        return false;
    // Each row is finished while it is in the cache: padded, and inverted when asked.
    const std::uint8_t flip = bits == Bits::Inverted ? 0xFF : 0x00;
    BilevelRowDecoder decoder(coded, length, width);
    for (int r = 0; r < height; ++r) {
        std::uint8_t* row = rows.row(r);
        if (!decoder.decodeRow(row))
            return false;
        // The buffer starts unfilled, so the padding must be written here. It is zeroed before the
        // inversion, which therefore turns it to 0xFF along with the pixels.
        std::memset(row + used, 0, rows.stride() - used);
        if (flip)
            for (std::size_t i = 0; i < rows.stride(); ++i)
                row[i] = std::uint8_t(row[i] ^ flip);
    }
    return true;
}

// Shared by the plain and legacy readers. The caller must already have checked that the input
// holds a whole header, or the subtraction below would wrap round.
int Arith::decodeBilevel(CodecHeader& header, tagHybridImage& image, int width, int height,
                         std::size_t codedLength)
{
    // The coded length bounds the coded data, which must be there whole.
    PixelBuffer rows;
    if (codedLength > std::size_t(inputLength_) - kHeader ||
        !decodePlane(input_ + kHeader, codedLength, width, height, Bits::Inverted, rows))
        return -1;  // in the image a 1 bit is white: the padding becomes white too
    // The image is reported at its padded width, so 33 pixels become 64; the true width survives
    // only through setDecodedSize.
    const long long paddedWidth = (long long)rows.stride() * 8;
    header.width = std::int32_t(paddedWidth);
    header.height = height;
    header.bitsPerPixel = 1;
    setDecodedSize(width, height);
    image.reserved[0] = image.reserved[1] = 0;
    setHeader(image, paddedWidth, 1, 2);
    rows.install(image);
    setBilevelPalette(image);
    return 0;
}

// Leaves kHeader zero bytes at the front of out for the caller to fill and appends the coded rows
// behind them. Of the header's fields only the coded length, width and height are changed, so the
// caller's resolution or legacy values remain for writing.
void Arith::encodeBilevel(CodecHeader& header, const tagHybridImage& image,
                          std::vector<std::uint8_t>& out)
{
    out.assign(kHeader, 0);
    BilevelRowEncoder encoder(image.header.biWidth, out);
    for (int r = 0; r < image.rowCount; ++r)
        encoder.encodeRow(image.rows[r], true);
    header.codedLength = std::int32_t(encoder.finish());
    header.width = image.header.biWidth;
    header.height = image.rowCount;
}

// The text vector is left untouched. The header is reset before it is filled, so anything a
// derived reader adds to it must be set after this call.
int Arith::decompress(CodecHeader& header, tagHybridImage& image, std::vector<TextRecord>&)
{
    if (std::size_t(inputLength_) < kHeader)
        return -1;
    const ArithHeader h = ArithHeader::decodeFrom(input_);
    header = CodecHeader{};
    header.resolution = h.resolution;
    header.width = h.width;
    header.height = h.height;
    header.codedLength = std::int32_t(h.codedLength);
    return decodeBilevel(header, image, h.width, h.height, h.codedLength);
}

int Arith::compress(CodecHeader& header, const tagHybridImage& image,
                    std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>&)
{
    return compressBilevel(header, image, out, nullptr);
}

// A non-null texts pointer, even to an empty list, sets the header's text flag and appends a
// trailer; null gives the plain format. The name written is the object's own name(), the same one
// recognize compares.
int Arith::compressBilevel(CodecHeader& header, const tagHybridImage& image,
                           std::unique_ptr<std::uint8_t[]>& out,
                           const std::vector<TextRecord>* texts)
{
    if (!fitsHeader(image, 1, kMaxSigned16))
        return -1;
    std::vector<std::uint8_t> bytes;
    encodeBilevel(header, image, bytes);
    ArithHeader h{name(), std::int16_t(header.width), std::int16_t(header.height),
                  std::int16_t(header.resolution), std::uint32_t(header.codedLength),
                  texts != nullptr};
    h.encodeTo(bytes.data());
    if (texts) {
        const auto trailer = TextTrailer::encode(*texts);
        bytes.insert(bytes.end(), trailer.begin(), trailer.end());
        // The counts are read back from the encoded trailer, whose first two bytes hold the number
        // of texts and the next four the text length, both big-endian.
        header.textCount = std::int16_t(platform::getBE16(trailer.data()));
        header.textBytes = std::int32_t(platform::getBE32(trailer.data() + 2));
    }
    handOver(bytes.data(), bytes.size(), header, out);
    return 0;
}

// ---- ArithT ----

int ArithT::decompress(CodecHeader& header, tagHybridImage& image, std::vector<TextRecord>& texts)
{
    // Reads the trailer before the image, so a damaged trailer refuses the input before any row is
    // decoded.
    if (std::size_t(inputLength_) < kHeader)
        return -1;
    const std::uint32_t coded = platform::getBE32(input_ + 20);
    const std::size_t afterHeader = std::size_t(inputLength_) - kHeader;
    // Keeps the trailer's start inside the input and its length, afterHeader - coded, from
    // wrapping round.
    if (coded > afterHeader)
        return -1;
    std::vector<TextRecord> read;
    int poolLength = 0;
    if (!TextTrailer::decode(input_ + kHeader + coded, afterHeader - coded, read, poolLength))
        return -1;
    const int result = Arith::decompress(header, image, texts);
    // Set after the base call because that call clears the header.
    header.textCount = std::int32_t(read.size());
    header.textBytes = poolLength;
    // Added behind whatever the caller's list already holds.
    texts.insert(texts.end(), read.begin(), read.end());
    return result;
}

int ArithT::compress(CodecHeader& header, const tagHybridImage& image,
                     std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>& texts)
{
    return compressBilevel(header, image, out, &texts);
}

// ---- LegacyArith ----

int LegacyArith::recognize()
{
    // This format is recognized by its checksum, stored big-endian at byte 4, and not by a name.
    return input_ && std::size_t(inputLength_) >= kHeader &&
           LegacyHeader::checksumOf(input_, std::size_t(inputLength_)) ==
               platform::getBE32(input_ + 4);
}

int LegacyArith::decompress(CodecHeader& header, tagHybridImage& image, std::vector<TextRecord>&)
{
    // Covers null and short input as well as a wrong checksum, so the header can be read below.
    if (!recognize())
        return -1;
    const LegacyHeader h = LegacyHeader::decodeFrom(input_);
    // The coded data must fill the input exactly, with nothing after it. The sum is made in 64
    // bits because a coded length near 0xFFFFFFFF would wrap in 32.
    if (std::uint64_t(h.codedLength) + kHeader != std::uint64_t(inputLength_))
        return -1;
    header = CodecHeader{};
    header.kind = h.kind;
    header.subKind = h.subKind;
    // Kinds outside the table are taken to be at the data base's usual resolution.
    const int resolution = LegacyHeader::resolutionOf(h.kind);
    header.resolution = resolution ? resolution : 200;
    header.width = h.width;
    header.height = h.height;
    // These values, like the kinds and the check word, are not used in decoding; they are kept so
    // that compress can write them back.
    header.legacyA = h.legacyA;
    header.legacyB = h.legacyB;
    header.codedLength = std::int32_t(h.codedLength);
    header.checkWord = std::int32_t(h.checkWord);
    return decodeBilevel(header, image, h.width, h.height, h.codedLength);
}

int LegacyArith::compress(CodecHeader& header, const tagHybridImage& image,
                          std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>&)
{
    // The sides are unsigned 16-bit here, so up to 65535 fits where the other formats stop at
    // 32767.
    if (!fitsHeader(image, 1, 0xFFFF))
        return -1;
    std::vector<std::uint8_t> bytes;
    encodeBilevel(header, image, bytes);
    LegacyHeader h;
    h.checkWord = std::uint32_t(header.checkWord);
    h.kind = std::int8_t(header.kind);
    h.subKind = std::int8_t(header.subKind);
    h.width = std::uint16_t(header.width);
    h.height = std::uint16_t(header.height);
    h.legacyA = std::int8_t(header.legacyA);
    h.legacyB = std::int8_t(header.legacyB);
    h.codedLength = std::uint32_t(header.codedLength);
    h.encodeTo(bytes.data());
    // Comes last, because the checksum is taken over the finished buffer, header and coded rows
    // included.
    platform::putBE32(bytes.data() + 4, LegacyHeader::checksumOf(bytes.data(), bytes.size()));
    handOver(bytes.data(), bytes.size(), header, out);
    return 0;
}

// ---- Ad4 ----

int Ad4::decompress(CodecHeader& header, tagHybridImage& image, std::vector<TextRecord>&)
{
    const std::size_t length = std::size_t(inputLength_);
    if (length < kHeader)
        return -1;
    const BracolorHeader h = BracolorHeader::decodeFrom(input_);
    if (h.planeCount != BracolorHeader::kPlanes || h.width <= 0 || h.height <= 0)
        return -1;
    // Two steps, so that an offset past the end is refused before the subtraction could wrap
    // round.
    if (h.paletteOffset > length || length - h.paletteOffset < BracolorHeader::kPaletteSize)
        return -1;
    paletteOffset_ = std::int32_t(h.paletteOffset);

    // One byte a pixel, with the width rounded to whole 4-byte plane rows: 33 pixels need 5 bytes,
    // padded to 8, giving 64. This matches the stride of the decoded planes, so each of their bits
    // has a byte to go to.
    const long long paddedWidth = paddedTo4((h.width + 7) / 8) * 8;
    PixelBuffer pixels;
    if (!pixels.allocate(h.height, paddedWidth))
        return -1;
    // Start of the current plane's header. The checks in the loop keep it within length, so length
    // - offset does not wrap round.
    std::size_t offset = 0;
    for (int plane = 0; plane < BracolorHeader::kPlanes; ++plane) {
        // Every plane has its own header (the first is the "BRACOLOR" one) and coded length;
        // all are decoded at the first plane's size.
        if (length - offset < kHeader)
            return -1;
        const std::uint32_t coded = platform::getBE32(input_ + offset + 20);
        if (coded > length - offset - kHeader)
            return -1;
        PixelBuffer bits;
        if (!decodePlane(input_ + offset + kHeader, coded, h.width, h.height, Bits::AsCoded, bits))
            return -1;
        // Each plane supplies one bit of the palette index, plane 0 the lowest: a pixel set in
        // planes 0 and 2 only gets 1 + 4 = 5.
        const std::uint8_t value = std::uint8_t(1 << plane);
        for (int r = 0; r < h.height; ++r) {
            const std::uint8_t* in = bits.row(r);
            std::uint8_t* out = pixels.row(r);
            for (std::size_t b = 0; b < bits.stride(); ++b) {
                // A zero byte adds nothing to the eight indexes, so it is skipped.
                if (!in[b])
                    continue;
                for (int k = 0; k < 8; ++k)
                    if (in[b] & (0x80 >> k))
                        out[b * 8 + std::size_t(k)] |= value;
            }
        }
        offset += kHeader + coded;
    }

    header = CodecHeader{};
    setDecodedSize(h.width, h.height);
    header.resolution = h.resolution;
    header.width = std::int32_t(paddedWidth);
    header.height = h.height;
    // The length of the first plane alone, not of all planes together.
    header.codedLength = std::int32_t(h.codedLength);
    header.bitsPerPixel = BracolorHeader::kPlanes;
    image.reserved[0] = image.reserved[1] = 0;
    // The pixels take 8 bits each in memory although the codec header reports only the number of
    // planes as the depth.
    setHeader(image, paddedWidth, 8, 1u << BracolorHeader::kPlanes);
    pixels.install(image);
    clearPalette(image);
    const std::uint8_t* palette = input_ + h.paletteOffset;
    // The file holds red, green, blue and a fourth byte that is ignored here; RGBQUAD begins with
    // blue, hence the reversed indexes.
    for (int i = 0; i < 16; ++i)
        image.palette[i] = RGBQUAD{palette[4 * i + 2], palette[4 * i + 1], palette[4 * i], 0};
    return 0;
}

int Ad4::compress(CodecHeader& header, const tagHybridImage& image,
                  std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>&)
{
    if (!fitsHeader(image, 8, kMaxSigned16))
        return -1;
    const int width = image.header.biWidth;
    // Plane rows are rounded up to 16 bits: a width of 33 gives 6 bytes, coded as 48 pixels.
    const int planeRow = (width + 15) / 16 * 2;
    const int planeWidth = planeRow * 8;
    // The rounding can pass the limit that the width itself met: 32753 becomes 32768.
    if (planeWidth > kMaxSigned16)
        return -1;

    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> plane(std::size_t(planeRow) * std::size_t(image.rowCount));
    std::uint32_t firstCoded = 0;
    for (int bit = 0; bit < BracolorHeader::kPlanes; ++bit) {
        // The buffer is reused and bits are only ORed in, so the previous plane must be cleared.
        std::fill(plane.begin(), plane.end(), 0);
        for (int r = 0; r < image.rowCount; ++r) {
            const std::uint8_t* in = image.rows[r];
            std::uint8_t* row = plane.data() + std::size_t(r) * std::size_t(planeRow);
            // Picks one bit of each index and packs it leftmost pixel first: x = 10 goes to byte
            // 1, mask 0x20. Index bits above the last plane are dropped.
            for (int x = 0; x < width; ++x)
                if (in[x] >> bit & 1)
                    row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
        // Kept as an index, not a pointer, because the encoder makes bytes grow and may move it.
        const std::size_t start = bytes.size();
        bytes.resize(start + kHeader);
        BilevelRowEncoder encoder(planeWidth, bytes);
        for (int r = 0; r < image.rowCount; ++r)
            encoder.encodeRow(plane.data() + std::size_t(r) * std::size_t(planeRow));
        const std::uint32_t coded = std::uint32_t(encoder.finish());
        // Written for the first plane too, whose header is replaced after the loop.
        ArithHeader{"Brimolt Arith", std::int16_t(planeWidth), std::int16_t(image.rowCount),
                    std::int16_t(header.resolution), coded, false}
            .encodeTo(bytes.data() + start);
        if (bit == 0)
            firstCoded = coded;
    }

    BracolorHeader h;
    h.width = std::int16_t(planeWidth);
    h.height = std::int16_t(image.rowCount);
    h.resolution = std::int16_t(header.resolution);
    // Must be the first plane's length, since decompress reads it from this header to find the
    // second plane.
    h.codedLength = firstCoded;
    h.planeCount = BracolorHeader::kPlanes;
    // Taken before the palette is appended, so it points just past the last plane.
    h.paletteOffset = std::uint32_t(bytes.size());
    h.encodeTo(bytes.data());
    for (int i = 0; i < 16; ++i) {
        const RGBQUAD& c = image.palette[i];
        bytes.insert(bytes.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved});
    }

    // The caller gets the rounded width, as stored in the headers, not the image's own.
    header.width = planeWidth;
    header.height = image.rowCount;
    header.codedLength = std::int32_t(firstCoded);
    header.bitsPerPixel = BracolorHeader::kPlanes;
    handOver(bytes.data(), bytes.size(), header, out);
    return 0;
}

}  // namespace kez
