/*
 * Reads and writes GIF pictures as 8-bit palette images. For reading, Gif::decompress runs a
 * GifReader over the block structure; at the first image it joins the data sub-blocks, and
 * LzwDecoder expands the codes through a RowCursor into a pixel buffer that is then installed in
 * the image. Later images are only skipped. For writing, Gif::compress calls compressGifToBuff,
 * which merges equal palette colours, writes the headers and lets WriteGIF append the packed
 * codes. Reader and writer must change the code width at the same points, or the bit stream falls
 * out of step.
 */
#include "images/library/GifCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "images/library/PixelBuffer.h"
#include "platform/os/ByteCodec.h"

namespace kez {

namespace {

constexpr int kMaxCodes = 4096;  // 12-bit codes
constexpr int kMaxCodeBits = 12;

// Fills all 256 entries when a GIF has no global colour table, repeating every 16.
constexpr std::uint8_t kDefaultPalette[16][3] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
    {128, 0, 0},     {128, 0, 128},   {128, 128, 0},   {200, 200, 200},
    {100, 100, 100}, {100, 100, 255}, {100, 255, 100}, {100, 255, 255},
    {255, 100, 100}, {255, 100, 255}, {255, 255, 100}, {255, 255, 255}};

// Reads the block structure of a GIF; every read is checked against the end of the input.
class GifReader {
public:
    GifReader(const std::uint8_t* data, std::size_t size) : in_(data, size) {}

    // Decodes the first image into `image`; false when there is none.
    bool read(tagHybridImage& image);
    // The first image's own size, and whether its codes reached its last pixel.
    int width() const { return width_; }
    int height() const { return height_; }
    bool whole() const { return whole_; }

private:
    bool byte(std::uint8_t& v)
    {
        if (!in_.has(1))
            return false;
        v = in_.u8();
        return true;
    }
    bool word(std::uint16_t& v)
    {
        if (!in_.has(2))
            return false;
        v = in_.u16();
        return true;
    }
    bool skip(std::size_t n)
    {
        if (!in_.has(n))
            return false;
        in_.skip(n);
        return true;
    }
    bool colourTable(int bits, tagHybridImage& image);
    // Skips data sub-blocks up to the zero-length one; false at the end of the input.
    bool skipSubBlocks();
    // Collects data sub-blocks up to the zero-length one or the end of the input.
    std::vector<std::uint8_t> gatherSubBlocks();
    bool decodeImage(tagHybridImage& image);
    bool skipImage();

    platform::ByteCursor in_;
    int pixelMask_ = 0xFF;
    // The size from the image descriptor; the installed image is padded to a multiple of 4
    // columns.
    int width_ = 0;
    int height_ = 0;
    bool whole_ = false;
};

// LZW codes, least significant bit first, into the pixel rows (in the four GIF passes when
// interlaced).
class LzwDecoder {
public:
    LzwDecoder(const std::vector<std::uint8_t>& codes, int minimumCodeSize, int pixelMask)
        : codes_(codes), minimumCodeSize_(minimumCodeSize), pixelMask_(pixelMask)
    {
    }
    // False when the codes end (or go wrong) before the last pixel.
    bool decode(PixelBuffer& rows, int width, int height, bool interlaced);

private:
    int nextCode(int bits);

    const std::vector<std::uint8_t>& codes_;
    std::size_t bitPosition_ = 0;
    int minimumCodeSize_;
    int pixelMask_;
};

// Places pixels row by row, or in the interlace passes.
class RowCursor {
public:
    RowCursor(PixelBuffer& rows, int width, int height, bool interlaced)
        : rows_(rows), width_(width), height_(height), interlaced_(interlaced)
    {
    }
    bool done() const { return y_ >= height_; }
    // The caller checks done() before each call, since the row is not tested here.
    void put(std::uint8_t pixel)
    {
        rows_.row(y_)[x_] = pixel;
        if (++x_ < width_)
            return;
        x_ = 0;
        if (!interlaced_) {
            ++y_;
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        // Past the bottom, the next pass whose first row exists is taken. With height 3 the rows
        // come as 0, 2, 1: the second pass would start at row 4 and is passed over. After the last
        // pass y_ stays at or beyond the height, which ends the picture.
        y_ += kStep[pass_];
        while (y_ >= height_ && ++pass_ < 4)
            y_ = kStart[pass_];
    }

private:
    PixelBuffer& rows_;
    int width_;
    int height_;
    bool interlaced_;
    int x_ = 0;
    int y_ = 0;
    int pass_ = 0;
};

// Reads 2^bits colours, 8 for bits = 3. The whole table is checked first, so a short input changes
// no entry; entries beyond the table keep their earlier colours.
bool GifReader::colourTable(int bits, tagHybridImage& image)
{
    const int entries = 1 << bits;
    if (!in_.has(std::size_t(entries) * 3))
        return false;
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t* rgb = in_.take(3);
        image.palette[i] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
    }
    return true;
}

bool GifReader::skipSubBlocks()
{
    std::uint8_t length = 0;
    do {
        if (!byte(length) || !skip(length))
            return false;
    } while (length != 0);
    return true;
}

std::vector<std::uint8_t> GifReader::gatherSubBlocks()
{
    std::vector<std::uint8_t> gathered;
    std::uint8_t length = 0;
    while (byte(length) && length != 0) {
        // A block cut off by the end of the input gives what is left of it, so a truncated file
        // can still yield its first pixels.
        const std::size_t n = std::min<std::size_t>(length, in_.remaining());
        const std::uint8_t* block = in_.take(n);
        gathered.insert(gathered.end(), block, block + n);
    }
    return gathered;
}

bool GifReader::read(tagHybridImage& image)
{
    const std::uint8_t* data = in_.data();
    if (in_.length() < 13 ||
        (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return false;
    const bool gif87 = data[4] == '7';
    in_.seek(10);  // past the logical screen's width and height
    std::uint8_t packed = 0, background = 0, aspect = 0;
    byte(packed);
    byte(background);
    byte(aspect);
    if (aspect != 0 && gif87)
        return false;
    const int bits = (packed & 7) + 1;
    pixelMask_ = (1 << bits) - 1;
    clearPalette(image);
    if (packed & 0x80) {
        if (!colourTable(bits, image))
            return false;
    } else {
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* c = kDefaultPalette[i % 16];
            image.palette[i] = RGBQUAD{c[2], c[1], c[0], 0};
        }
    }

    bool decoded = false;
    std::uint8_t block = 0;
    while (byte(block)) {
        if (block == '!') {
            std::uint8_t label = 0;
            // Every extension (plain text, graphic control, comment, application...) is a run
            // of sub-blocks; none of them changes the picture.
            if (!byte(label) || !skipSubBlocks())
                break;
        } else if (block == ',') {
            // Only the first image is decoded; later ones are stepped over. A failed first image
            // ends the loop with `decoded` false, while a broken later one leaves it true and the
            // first picture counts.
            if (decoded ? !skipImage() : !(decoded = decodeImage(image)))
                break;
        } else {
            break;  // the trailer, or a block this reader does not know
        }
    }
    return decoded;
}

bool GifReader::skipImage()
{
    std::uint8_t packed = 0, codeSize = 0;
    if (!skip(8) || !byte(packed))
        return false;
    if ((packed & 0x80) && !skip(std::size_t(3) << ((packed & 7) + 1)))
        return false;
    return byte(codeSize) && skipSubBlocks();
}

bool GifReader::decodeImage(tagHybridImage& image)
{
    // left and top are read only to get past them: the picture is stored from its own corner, not
    // placed on the logical screen.
    std::uint16_t left, top, width, height;
    std::uint8_t packed = 0, codeSize = 0;
    if (!word(left) || !word(top) || !word(width) || !word(height) || !byte(packed))
        return false;
    if ((packed & 0x80) && !colourTable((packed & 7) + 1, image))
        return false;
    // Codes start one bit wider than codeSize, so 11 is the largest size that fits 12-bit codes.
    if (!byte(codeSize) || codeSize < 1 || codeSize >= kMaxCodeBits || width == 0 || height == 0)
        return false;
    const std::vector<std::uint8_t> codes = gatherSubBlocks();

    PixelBuffer rows;
    if (!rows.allocate(height, paddedTo4(width)))
        return false;
    // A false result is kept in whole_ and not treated as failure, so a picture whose codes end
    // early is still returned.
    whole_ = LzwDecoder(codes, codeSize, pixelMask_).decode(rows, width, height, (packed & 0x40) != 0);
    width_ = width;
    height_ = height;
    image.reserved[0] = image.reserved[1] = 0;
    setHeader(image, paddedTo4(width), 8, 0);
    rows.install(image);
    return true;
}

// Collects the bits from the lowest up: 0x8C read in threes gives 4, then 1. Returns -1 when fewer
// than `bits` bits are left, without moving on.
int LzwDecoder::nextCode(int bits)
{
    if (bitPosition_ + std::size_t(bits) > codes_.size() * 8)
        return -1;
    int code = 0;
    for (int i = 0; i < bits; ++i, ++bitPosition_)
        code |= (codes_[bitPosition_ >> 3] >> (bitPosition_ & 7) & 1) << i;
    return code;
}

bool LzwDecoder::decode(PixelBuffer& rows, int width, int height, bool interlaced)
{
    // Codes below clear are single pixels. With a minimum size of 2, clear is 4, end is 5 and the
    // first free code is 6.
    const int clear = 1 << minimumCodeSize_;
    const int end = clear + 1;
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    std::array<std::uint8_t, kMaxCodes + 2> stack{};  // a string and one more character

    RowCursor cursor(rows, width, height, interlaced);
    int codeBits = minimumCodeSize_ + 1;
    int next = clear + 2;
    int previous = -1;
    std::uint8_t first = 0;
    while (!cursor.done()) {
        int code = nextCode(codeBits);
        if (code < 0 || code == end)
            return false;
        if (code == clear) {
            codeBits = minimumCodeSize_ + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {  // the first code after a clear stands for one pixel
            if (code > clear)
                return false;
            first = std::uint8_t(code & pixelMask_);
            cursor.put(first);
            previous = code;
            continue;
        }
        // A full table is kept until the encoder clears it (a deferred clear).
        if (code > next || (code == next && next >= kMaxCodes))
            return false;
        const int in = code;
        int depth = 0;
        // This code is not in the table yet. For three equal pixels A the codes are A and 6: the
        // second stands for the previous string A plus its first character, so AA.
        if (code == next) {  // the previous string plus its own first character
            stack[std::size_t(depth++)] = first;
            code = previous;
        }
        // The chain gives the string from its last character back, so it goes through the stack.
        // An entry's prefix is an earlier code, hence the walk ends at a single pixel.
        while (code > clear) {
            stack[std::size_t(depth++)] = suffix[std::size_t(code)];
            code = prefix[std::size_t(code)];
        }
        first = std::uint8_t(code & pixelMask_);
        stack[std::size_t(depth++)] = first;
        // Each code after the first adds the previous string plus this string's first character.
        // The width grows as soon as the next free code needs another bit: 3 bits last until next
        // is 8. At 12 bits it stays.
        if (next < kMaxCodes) {
            prefix[std::size_t(next)] = std::uint16_t(previous);
            suffix[std::size_t(next)] = first;
            if (++next == 1 << codeBits && codeBits < kMaxCodeBits)
                ++codeBits;
        }
        previous = in;
        while (depth > 0 && !cursor.done())
            cursor.put(stack[std::size_t(--depth)]);
    }
    return true;
}

// The classic GIF compressor: strings found in a hash table of 5003 entries, codes of 3 to 12
// bits packed least significant bit first into sub-blocks of 254 bytes.
class WriteGIF {
public:
    explicit WriteGIF(std::vector<std::uint8_t>& out) : out_(out) {}
    void compress(const tagHybridImage& image, const std::uint8_t* colourIndex, int initialBits);

private:
    static constexpr int kHashSize = 5003;
    static constexpr int kHashShift = 4;
    static constexpr int kPacketSize = 254;

    void clearHash() { std::fill(std::begin(hashCodes_), std::end(hashCodes_), -1); }
    void output(int code);
    void flushPacket();

    std::vector<std::uint8_t>& out_;
    std::int32_t hashCodes_[kHashSize];  // (character << 12) + prefix, or -1
    std::uint16_t codes_[kHashSize];
    int initialBits_ = 0;
    int bits_ = 0;
    int maxCode_ = 0;
    int freeCode_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    // Set before a clear code goes out, so that output() still writes it in the old width and
    // resets the width afterwards.
    bool clearing_ = false;
    std::uint32_t accumulator_ = 0;
    int accumulatedBits_ = 0;
    std::uint8_t packet_[kPacketSize];
    int packetLength_ = 0;
};

void WriteGIF::compress(const tagHybridImage& image, const std::uint8_t* colourIndex,
                        int initialBits)
{
    initialBits_ = initialBits;
    bits_ = initialBits;
    maxCode_ = (1 << bits_) - 1;
    clearCode_ = 1 << (initialBits - 1);
    endCode_ = clearCode_ + 1;
    freeCode_ = clearCode_ + 2;
    clearHash();
    output(clearCode_);

    const int width = image.header.biWidth;
    int prefix = -1;
    for (int y = 0; y < image.rowCount; ++y) {
        const std::uint8_t* row = image.rows[y];
        for (int x = 0; x < width; ++x) {
            const int c = colourIndex[row[x]];
            if (prefix < 0) {
                prefix = c;
                continue;
            }
            // Unique for each pair, since a prefix is below 4096 and takes the low 12 bits. The
            // slot index is below 4096 too, as c << 4 is at most 4080, so it lies inside the
            // table.
            const std::int32_t key = (std::int32_t(c) << kMaxCodeBits) + prefix;
            int i = (c << kHashShift) ^ prefix;
            bool found = false;
            if (hashCodes_[i] >= 0) {
                // 5003 is prime, so the probe can reach every slot, and fewer than 4096 are in
                // use, so it meets a free one. Starting from i = 100 the step is 4903 and the
                // slots are 100, 200, 300.
                const int step = i == 0 ? 1 : kHashSize - i;
                while (hashCodes_[i] >= 0 && hashCodes_[i] != key) {
                    i -= step;
                    if (i < 0)
                        i += kHashSize;
                }
                found = hashCodes_[i] == key;
            }
            if (found) {
                prefix = codes_[i];
                continue;
            }
            // output() looks at freeCode_ to choose the next width, so the prefix must go out
            // before the new code is counted.
            output(prefix);
            prefix = c;
            if (freeCode_ < kMaxCodes) {
                codes_[i] = std::uint16_t(freeCode_++);
                hashCodes_[i] = key;
            } else {
                // With the table full the new string is not stored; table and codes start over,
                // and the clear code tells the decoder to do the same.
                clearHash();
                freeCode_ = clearCode_ + 2;
                clearing_ = true;
                output(clearCode_);
            }
        }
    }
    output(prefix);
    output(endCode_);
}

void WriteGIF::output(int code)
{
    accumulator_ |= std::uint32_t(code) << accumulatedBits_;
    accumulatedBits_ += bits_;
    while (accumulatedBits_ >= 8) {
        packet_[packetLength_++] = std::uint8_t(accumulator_);
        if (packetLength_ == kPacketSize)
            flushPacket();
        accumulator_ >>= 8;
        accumulatedBits_ -= 8;
    }
    // The code width grows once the next free code no longer fits.
    if (clearing_) {
        bits_ = initialBits_;
        maxCode_ = (1 << bits_) - 1;
        clearing_ = false;
    } else if (freeCode_ > maxCode_) {
        // With 3 bits the free codes start at 6. The third string after a clear sees freeCode_ = 8
        // > 7, goes out in 3 bits and switches to 4, just as LzwDecoder does when its next reaches
        // 8.
        ++bits_;
        // freeCode_ stops at 4096, so this limit keeps the width from growing to 13.
        maxCode_ = bits_ == kMaxCodeBits ? kMaxCodes : (1 << bits_) - 1;
    }
    if (code == endCode_) {
        while (accumulatedBits_ > 0) {
            packet_[packetLength_++] = std::uint8_t(accumulator_);
            if (packetLength_ == kPacketSize)
                flushPacket();
            accumulator_ >>= 8;
            accumulatedBits_ -= 8;
        }
        flushPacket();
    }
}

// An empty packet is not written, because a zero length byte would end the image data early.
void WriteGIF::flushPacket()
{
    if (packetLength_ == 0)
        return;
    out_.push_back(std::uint8_t(packetLength_));
    out_.insert(out_.end(), packet_, packet_ + packetLength_);
    packetLength_ = 0;
}

}  // namespace

namespace imageops {

// Returns an empty vector for images it cannot write: not 8-bit, without rows, or with a side that
// is not positive or is above 65535, the largest value of the 16-bit size fields.
std::vector<std::uint8_t> compressGifToBuff(const tagHybridImage& image)
{
    const int width = image.header.biWidth;
    const int height = image.rowCount;
    if (image.header.biBitCount != 8 || !image.rows || width <= 0 || height <= 0 ||
        width > 0xFFFF || height > 0xFFFF)
        return {};

    // The colour map: palette entries in order, a colour seen before taking its first index.
    std::uint8_t colourIndex[256];
    std::vector<RGBQUAD> colours;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = image.palette[i];
        auto same = std::find_if(colours.begin(), colours.end(), [&](const RGBQUAD& d) {
            return d.rgbRed == c.rgbRed && d.rgbGreen == c.rgbGreen && d.rgbBlue == c.rgbBlue;
        });
        // Taken before push_back, which can invalidate `same`. A new colour gets the next index,
        // at most 255.
        colourIndex[i] = std::uint8_t(same - colours.begin());
        if (same == colours.end())
            colours.push_back(c);
    }
    // Finds the smallest table that holds the colours: 5 need 3 bits, so 8 entries, the last three
    // black. The LZW code size is at least 2, even for a two-colour table.
    int bits = 1;
    while ((1u << bits) < colours.size())
        ++bits;
    const int codeSize = std::max(2, bits);

    std::vector<std::uint8_t> out;
    out.reserve(800 + std::size_t(width) * std::size_t(height) / 2);
    const char* signature = "GIF87a";
    out.insert(out.end(), signature, signature + 6);
    platform::appendLE16(out, std::uint16_t(width));
    platform::appendLE16(out, std::uint16_t(height));
    out.insert(out.end(), {std::uint8_t((bits - 1) | 0xF0), 0, 0});
    for (int i = 0; i < 1 << bits; ++i) {
        const bool used = std::size_t(i) < colours.size();
        out.insert(out.end(), {used ? colours[std::size_t(i)].rgbRed : std::uint8_t(0),
                               used ? colours[std::size_t(i)].rgbGreen : std::uint8_t(0),
                               used ? colours[std::size_t(i)].rgbBlue : std::uint8_t(0)});
    }
    out.push_back(',');
    platform::appendLE16(out, std::uint16_t(0));
    platform::appendLE16(out, std::uint16_t(0));
    platform::appendLE16(out, std::uint16_t(width));
    platform::appendLE16(out, std::uint16_t(height));
    out.push_back(0);
    out.push_back(std::uint8_t(codeSize));
    auto writer = std::make_unique<WriteGIF>(out);
    writer->compress(image, colourIndex, codeSize + 1);
    // WriteGIF writes no closing empty sub-block; this zero is it, and the semicolon ends the
    // file.
    out.push_back(0);
    out.push_back(';');
    return out;
}

}  // namespace imageops

int Gif::recognize()
{
    return input_ && inputLength_ >= 6 &&
           (std::memcmp(input_, "GIF87a", 6) == 0 || std::memcmp(input_, "GIF89a", 6) == 0);
}

int Gif::decompress(CodecHeader& header, tagHybridImage& image, std::vector<TextRecord>&)
{
    if (!input_)
        return -1;
    GifReader reader(input_, std::size_t(inputLength_));
    if (!reader.read(image))
        return -1;
    header = standardHeader(image, 8);
    // A picture whose codes ended early also counts as success; the flag passes that on, together
    // with the size before padding.
    setDecodedSize(reader.width(), reader.height(), reader.whole());
    return 0;
}

int Gif::compress(CodecHeader& header, const tagHybridImage& image,
                  std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>&)
{
    const std::vector<std::uint8_t> bytes = imageops::compressGifToBuff(image);
    if (bytes.empty())
        return -1;
    handOver(bytes.data(), bytes.size(), header, out);
    header.width = image.header.biWidth;
    header.height = image.rowCount;
    return 0;
}

}  // namespace kez
