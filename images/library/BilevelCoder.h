#pragma once
// The seven-pixel context model of the maker's bilevel images over the arithmetic coder
// (QCoder.h). Rows are packed 8 pixels a byte, most significant bit first, and a 1 is black
// ink. A row of `width` pixels is coded as whole bytes: (width + 7) / 8 bytes, every pixel of
// them coded.
//
// The context of pixel i is, bit 6 first: y(i-2) y(i-1) y(i) y(i+1) y(i+2) x(i-2) x(i-1), where
// y is the row above and x the current row; pixels outside the row and the row above the first
// count as 0. Contexts 0, 3, 124 and 127 use the run half of the probability states, and there
// a stretch in which neither row changes colour is coded with one subtraction.
//
// Both coders work a row at a time and keep their whole state between rows, so a decoder can be
// driven incrementally (a few rows per request) as well as over a whole image.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/library/QCoder.h"

namespace kez {

class BilevelContexts {
public:
    static constexpr int kCount = 128;

    // Every context at its trained initial state and MPS.
    void reset();
    ContextState& operator[](unsigned context) { return states_[context]; }
    static constexpr bool isRunContext(unsigned c)
    {
        return c == 0 || c == 3 || c == 124 || c == 127;
    }

private:
    ContextState states_[kCount];
};

// A row and the one above it, each with zero guard bytes on both sides so that the coders can
// look two pixels beyond either end and scan whole 64-bit words.
class BilevelRowPair {
public:
    explicit BilevelRowPair(int bytesPerRow);
    BilevelRowPair(const BilevelRowPair& other);
    BilevelRowPair& operator=(const BilevelRowPair& other);

    std::uint8_t* current() { return current_; }
    const std::uint8_t* above() const { return above_; }
    void advance();  // the current row becomes the row above

private:
    static constexpr int kFrontGuard = 8;
    static constexpr int kBackGuard = 16;

    void point(std::size_t currentOffset, std::size_t aboveOffset);

    int bytesPerRow_;
    std::vector<std::uint8_t> lines_;
    std::uint8_t* current_;
    std::uint8_t* above_;
};

class BilevelRowEncoder {
public:
    // Appends the coded bytes to `out`.
    BilevelRowEncoder(int width, std::vector<std::uint8_t>& out);

    // Codes bytesPerRow bytes of `row`; with `invert`, every bit is coded inverted.
    void encodeRow(const std::uint8_t* row, bool invert = false);
    // Flushes the coder; returns the coded length.
    std::size_t finish() { return coder_.finish(); }

    int bytesPerRow() const { return bytesPerRow_; }

private:
    QCoderEncoder coder_;
    BilevelContexts contexts_;
    int bytesPerRow_;
    BilevelRowPair rows_;
};

class BilevelRowDecoder {
public:
    // The coded bytes stay the caller's and must outlive the decoder.
    BilevelRowDecoder(const std::uint8_t* coded, std::size_t length, int width);

    // Decodes the next row into bytesPerRow bytes of `row`. False once the coded bytes have run
    // out: that row and the ones after it are not in the stream (they are still written).
    bool decodeRow(std::uint8_t* row);

    int bytesPerRow() const { return bytesPerRow_; }
    int rowsDecoded() const { return rowsDecoded_; }

private:
    QCoderDecoder coder_;
    BilevelContexts contexts_;
    int bytesPerRow_;
    int rowsDecoded_ = 0;
    BilevelRowPair rows_;
};

// Whole images: `rowCount` rows of `width` pixels, `stride` bytes apart.
std::vector<std::uint8_t> encodeBilevelRows(const std::uint8_t* rows, std::size_t stride,
                                            int width, int rowCount, bool invert = false);
// False when the coded bytes end before the last row; the rows from there on are left 0.
bool decodeBilevelRows(const std::uint8_t* coded, std::size_t length, int width, int rowCount,
                       std::uint8_t* rows, std::size_t stride);

}  // namespace kez
