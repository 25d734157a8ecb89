#pragma once
// The adaptive binary arithmetic coder of the maker's bilevel images: a Q-Coder with a 30-state
// probability estimator, 12-bit estimates, an interval renormalised below 0x1000 and bit
// stuffing after 0xFF bytes. This layer codes one binary decision in a context and knows nothing
// of images; the context models sit on top of it (BilevelCoder.h).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kez {

// The 60 probability states: 0-29 are the normal states with the Q-Coder estimates, 30-59 the
// run states, whose estimates are powers of two so that a run of decisions costs one subtraction.
// Built at compile time: no start-up code, nothing to share between shared objects.
struct ProbabilityStates {
    static constexpr int kRunHalf = 30;
    static constexpr int kCount = 60;

    std::uint16_t estimate[kCount];
    std::uint8_t nextLps[kCount];  // after a less probable symbol
    std::uint8_t nextMps[kCount];  // after a more probable symbol that renormalised
    std::uint8_t runShift[kCount];  // log2 of the estimate (run states only)

    static constexpr ProbabilityStates build();
};

constexpr ProbabilityStates ProbabilityStates::build()
{
    constexpr std::uint16_t kQe[30] = {
        0x0AC1, 0x0A81, 0x0A01, 0x0901, 0x0701, 0x0681, 0x0601, 0x0501, 0x0481, 0x0441,
        0x0381, 0x0301, 0x02C1, 0x0281, 0x0241, 0x0181, 0x0121, 0x00E1, 0x00A1, 0x0071,
        0x0059, 0x0053, 0x0027, 0x0017, 0x0013, 0x000B, 0x0007, 0x0005, 0x0003, 0x0001};
    constexpr std::uint8_t kLpsDrop[30] = {0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                           2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 3, 2, 3, 2};
    constexpr std::uint8_t kRunShift[30] = {11, 11, 11, 11, 11, 11, 10, 10, 10, 10,
                                            10, 10, 9,  9,  9,  9,  8,  8,  7,  7,
                                            6,  6,  5,  4,  4,  3,  3,  2,  1,  0};
    ProbabilityStates states{};
    for (int half : {0, kRunHalf}) {
        for (int s = 0; s < 30; ++s) {
            int state = half + s;
            states.estimate[state] = half ? std::uint16_t(1u << kRunShift[s]) : kQe[s];
            states.runShift[state] = half ? kRunShift[s] : 0;
            states.nextLps[state] = std::uint8_t(half + s - kLpsDrop[s]);
            states.nextMps[state] = std::uint8_t(half + (s < 29 ? s + 1 : 29));
        }
    }
    return states;
}

inline constexpr ProbabilityStates kProbabilityStates = ProbabilityStates::build();

// One context of a context model: its probability state (which fixes the half) and its more
// probable symbol. Only normal state 0 flips the MPS after a less probable symbol.
struct ContextState {
    std::uint8_t state = 0;
    std::uint8_t mps = 0;
};

// Appends the coded bytes to a vector, which grows as needed: an encoder never writes past its
// output, whatever the image.
class QCoderEncoder {
public:
    explicit QCoderEncoder(std::vector<std::uint8_t>& out) : out_(out), start_(out.size()) {}

    void encode(ContextState& cx, int bit);
    // n decisions equal to the context's MPS; the context must be in the run half.
    void encodeMpsRun(ContextState& cx, std::size_t n);
    // Flushes the registers; returns the number of bytes written since the start.
    std::size_t finish();

private:
    void renormalize();

    std::vector<std::uint8_t>& out_;
    std::size_t start_;
    std::int32_t a_ = 0x1000;
    std::uint32_t k_ = 0x180000;  // counts down: a less probable symbol subtracts from it
    std::uint8_t b_ = 0x80;       // the byte held back for borrow correction
};

// Decodes decisions from coded bytes. Reads never go past the given length: past it the decoder
// is fed zero bytes, and once it has been fed more of them than a complete stream ever needs it
// reports itself exhausted. The state is a plain value, so a decoder can be saved between
// requests and copied into locals for speed.
class QCoderDecoder {
public:
    QCoderDecoder() = default;
    // The first byte of the stream carries no information and is skipped.
    QCoderDecoder(const std::uint8_t* data, std::size_t length);

    int decode(ContextState& cx);
    // Decodes up to n decisions in a run-half context while they equal its MPS; returns how many
    // did. When that is below n, the next decision was the less probable symbol and is consumed.
    std::size_t decodeMpsRun(ContextState& cx, std::size_t n);

    // The coded bytes ran out: what is decoded from now on is not in the stream.
    bool exhausted() const { return position_ > length_ + kZeroBytesAllowed; }

private:
    // A complete stream is decoded before its decoder has read this far past its end.
    static constexpr std::size_t kZeroBytesAllowed = 4;

    void renormalize();
    void byteIn();
    std::uint8_t nextByte() { return position_ < length_ ? data_[position_++] : (++position_, 0); }

    const std::uint8_t* data_ = nullptr;
    std::size_t length_ = 0;
    std::size_t position_ = 0;
    std::uint32_t a_ = 0x1000;
    // The code value within the interval (offset above its bottom) in bits 16 and up, and the
    // next bits of the stream below them.
    std::uint32_t c_ = 0;
    int bitsLeft_ = 0;  // stream bits still below bit 16 of c_
    std::uint8_t last_ = 0;
};

inline int QCoderDecoder::decode(ContextState& cx)
{
    const std::uint32_t q = kProbabilityStates.estimate[cx.state];
    a_ -= q;
    if (c_ >= (q << 16)) {
        c_ -= q << 16;
        if (a_ < 0x1000) {
            renormalize();
            cx.state = kProbabilityStates.nextMps[cx.state];
        }
        return cx.mps;
    }
    const int bit = cx.mps ^ 1;
    a_ = q;
    if (cx.state == 0)
        cx.mps ^= 1;
    cx.state = kProbabilityStates.nextLps[cx.state];
    renormalize();
    return bit;
}

inline std::size_t QCoderDecoder::decodeMpsRun(ContextState& cx, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        // Decisions that are MPS and leave the interval at least 0x1000: one subtraction for all.
        const unsigned shift = kProbabilityStates.runShift[cx.state];
        std::uint32_t plain = (a_ - 0x1000) >> shift;
        const std::uint32_t beforeLps = (c_ >> 16) >> shift;
        if (beforeLps < plain)
            plain = beforeLps;
        if (plain > n - done)
            plain = std::uint32_t(n - done);
        a_ -= plain << shift;
        c_ -= (plain << shift) << 16;
        done += plain;
        if (done == n)
            break;
        if (decode(cx) != cx.mps)
            return done;
        ++done;
    }
    return done;
}

}  // namespace kez
