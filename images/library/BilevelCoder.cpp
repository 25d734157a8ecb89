#include "images/library/BilevelCoder.h"

#include <algorithm>
#include <cstring>

namespace kez {

namespace {

// Initial state (within its half) and MPS of each context, trained on the maker's drawings.
constexpr std::uint8_t kInitialState[BilevelContexts::kCount] = {
    29, 17, 29, 18, 29, 15, 22, 15, 20, 12, 22, 1,  22, 22, 22, 18,
    5,  16, 15, 4,  7,  13, 17, 8,  9,  18, 7,  12, 16, 29, 7,  22,
    22, 10, 12, 18, 22, 6,  3,  7,  17, 4,  15, 4,  9,  7,  4,  4,
    15, 22, 20, 15, 18, 18, 13, 8,  3,  29, 4,  22, 7,  29, 4,  29,
    22, 12, 29, 10, 22, 11, 29, 3,  15, 18, 22, 5,  20, 17, 22, 10,
    4,  3,  10, 4,  15, 9,  4,  9,  4,  4,  3,  7,  12, 18, 14, 22,
    29, 3,  29, 18, 22, 3,  20, 11, 18, 16, 16, 7,  14, 14, 10, 4,
    22, 22, 29, 22, 18, 16, 11, 22, 16, 22, 17, 29, 18, 29, 17, 29};
constexpr std::uint8_t kInitialMps[BilevelContexts::kCount] = {
    0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1,
    0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1,
    0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};

// y(i-2) .. y(i+2) of the row above, y(i-2) in bit 4.
inline unsigned aboveWindow(const std::uint8_t* above, int i)
{
    const int b = i >> 3;
    const unsigned w = unsigned(above[b - 1]) << 16 | unsigned(above[b]) << 8 | above[b + 1];
    return (w >> (13 - (i & 7))) & 31;
}

inline int pixel(const std::uint8_t* row, int i) { return row[i >> 3] >> (7 - (i & 7)) & 1; }

// The context of pixel i + 1 from that of pixel i and the pixel's value: the window over the
// row above moves one pixel on, y(i + 3) comes in, and the pixel joins the two on its left.
inline unsigned nextContext(unsigned c, const std::uint8_t* above, int i, int bit)
{
    return (c & 0x3C) << 1 | unsigned(pixel(above, i + 3)) << 2 | (c & 1) << 1 | unsigned(bit);
}

inline std::uint64_t loadBigEndian64(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return __builtin_bswap64(w);
}

// The first pixel at or after `from` and before `limit` whose colour is not `colour`, else
// `limit`. Reads whole words up to 8 bytes past the byte of `limit`.
inline int firstChange(const std::uint8_t* row, int from, int colour, int limit)
{
    const std::uint64_t flip = colour ? ~std::uint64_t(0) : 0;
    for (int p = from; p < limit; p = (p & ~7) + 64) {
        const std::uint64_t w = (loadBigEndian64(row + (p >> 3)) ^ flip) << (p & 7);
        if (w)
            return std::min(p + __builtin_clzll(w), limit);
    }
    return limit;
}

inline void setPixels(std::uint8_t* row, int i, int n)
{
    for (; n > 0 && (i & 7); ++i, --n)
        row[i >> 3] |= 0x80 >> (i & 7);
    std::memset(row + (i >> 3), 0xFF, std::size_t(n >> 3));
    i += n & ~7;
    for (n &= 7; n > 0; ++i, --n)
        row[i >> 3] |= 0x80 >> (i & 7);
}

// Pixels from i on that keep the run context whose row above is all `colour` at i: up to the
// first change of the row above that enters the window y(k-2) .. y(k+2).
inline int runStretch(const std::uint8_t* above, int i, int colour, int width)
{
    const int change = firstChange(above, i + 3, colour, width + 2);
    return std::min(change - 2, width) - i;
}

// The last two pixels after a run of n pixels of `colour` that followed `last`.
inline unsigned afterRun(unsigned last, int colour, int n)
{
    return n >= 2 ? (colour ? 3u : 0u) : (last << 1 | unsigned(colour)) & 3;
}

}  // namespace

void BilevelContexts::reset()
{
    for (int c = 0; c < kCount; ++c) {
        const int half = isRunContext(unsigned(c)) ? ProbabilityStates::kRunHalf : 0;
        states_[c] = ContextState{std::uint8_t(half + kInitialState[c]), kInitialMps[c]};
    }
}

BilevelRowPair::BilevelRowPair(int bytesPerRow)
    : bytesPerRow_(bytesPerRow),
      lines_(2 * std::size_t(kFrontGuard + bytesPerRow + kBackGuard), 0)
{
    point(kFrontGuard, kFrontGuard + bytesPerRow + kBackGuard + kFrontGuard);
}

BilevelRowPair::BilevelRowPair(const BilevelRowPair& other)
    : bytesPerRow_(other.bytesPerRow_), lines_(other.lines_)
{
    point(std::size_t(other.current_ - other.lines_.data()),
          std::size_t(other.above_ - other.lines_.data()));
}

BilevelRowPair& BilevelRowPair::operator=(const BilevelRowPair& other)
{
    if (this != &other) {
        bytesPerRow_ = other.bytesPerRow_;
        lines_ = other.lines_;
        point(std::size_t(other.current_ - other.lines_.data()),
              std::size_t(other.above_ - other.lines_.data()));
    }
    return *this;
}

void BilevelRowPair::point(std::size_t currentOffset, std::size_t aboveOffset)
{
    current_ = lines_.data() + currentOffset;
    above_ = lines_.data() + aboveOffset;
}

void BilevelRowPair::advance() { std::swap(current_, above_); }

BilevelRowEncoder::BilevelRowEncoder(int width, std::vector<std::uint8_t>& out)
    : coder_(out), bytesPerRow_((std::max(width, 0) + 7) / 8), rows_(bytesPerRow_)
{
    contexts_.reset();
}

void BilevelRowEncoder::encodeRow(const std::uint8_t* row, bool invert)
{
    std::uint8_t* cur = rows_.current();
    const std::uint8_t* above = rows_.above();
    const std::uint8_t mask = invert ? 0xFF : 0;
    for (int b = 0; b < bytesPerRow_; ++b)
        cur[b] = row[b] ^ mask;

    const int width = bytesPerRow_ * 8;
    unsigned c = aboveWindow(above, 0) << 2;
    for (int i = 0; i < width;) {
        ContextState& cx = contexts_[c];
        if (BilevelContexts::isRunContext(c)) {
            const int n = runStretch(above, i, c >= 124, width);
            const int mps = cx.mps;
            const int same = firstChange(cur, i, mps, i + n) - i;
            coder_.encodeMpsRun(cx, std::size_t(same));
            unsigned last = afterRun(c & 3, mps, same);
            i += same;
            if (same < n) {
                coder_.encode(cx, mps ^ 1);
                last = (last << 1 | unsigned(mps ^ 1)) & 3;
                ++i;
            }
            c = aboveWindow(above, i) << 2 | last;
            continue;
        }
        const int bit = pixel(cur, i);
        coder_.encode(cx, bit);
        c = nextContext(c, above, i, bit);
        ++i;
    }
    rows_.advance();
}

BilevelRowDecoder::BilevelRowDecoder(const std::uint8_t* coded, std::size_t length, int width)
    : coder_(coded, length), bytesPerRow_((std::max(width, 0) + 7) / 8), rows_(bytesPerRow_)
{
    contexts_.reset();
}

bool BilevelRowDecoder::decodeRow(std::uint8_t* row)
{
    // The registers live in a local for the row: stores into the row cannot alias them.
    QCoderDecoder coder = coder_;
    std::uint8_t* cur = rows_.current();
    const std::uint8_t* above = rows_.above();
    std::memset(cur, 0, std::size_t(bytesPerRow_));

    const int width = bytesPerRow_ * 8;
    unsigned c = aboveWindow(above, 0) << 2;
    for (int i = 0; i < width;) {
        ContextState& cx = contexts_[c];
        if (BilevelContexts::isRunContext(c)) {
            const int n = runStretch(above, i, c >= 124, width);
            const int mps = cx.mps;
            const int same = int(coder.decodeMpsRun(cx, std::size_t(n)));
            if (mps)
                setPixels(cur, i, same);
            unsigned last = afterRun(c & 3, mps, same);
            i += same;
            if (same < n) {
                // The less probable symbol, already decoded; run contexts never flip their MPS.
                if (!mps)
                    cur[i >> 3] |= 0x80 >> (i & 7);
                last = (last << 1 | unsigned(mps ^ 1)) & 3;
                ++i;
            }
            c = aboveWindow(above, i) << 2 | last;
            continue;
        }
        const int bit = coder.decode(cx);
        if (bit)
            cur[i >> 3] |= 0x80 >> (i & 7);
        c = nextContext(c, above, i, bit);
        ++i;
    }
    std::memcpy(row, cur, std::size_t(bytesPerRow_));
    rows_.advance();
    coder_ = coder;
    ++rowsDecoded_;
    return !coder.exhausted();
}

std::vector<std::uint8_t> encodeBilevelRows(const std::uint8_t* rows, std::size_t stride,
                                            int width, int rowCount, bool invert)
{
    std::vector<std::uint8_t> coded;
    BilevelRowEncoder encoder(width, coded);
    for (int r = 0; r < rowCount; ++r)
        encoder.encodeRow(rows + std::size_t(r) * stride, invert);
    encoder.finish();
    return coded;
}

bool decodeBilevelRows(const std::uint8_t* coded, std::size_t length, int width, int rowCount,
                       std::uint8_t* rows, std::size_t stride)
{
    BilevelRowDecoder decoder(coded, length, width);
    for (int r = 0; r < rowCount; ++r) {
        if (!decoder.decodeRow(rows + std::size_t(r) * stride)) {
            // Rows past the end of the stream are not decoded at all.
            for (++r; r < rowCount; ++r)
                std::memset(rows + std::size_t(r) * stride, 0, std::size_t(decoder.bytesPerRow()));
            return false;
        }
    }
    return true;
}

}  // namespace kez
