#include "images/library/QCoder.h"

namespace kez {

void QCoderEncoder::encode(ContextState& cx, int bit)
{
    const std::int32_t q = kProbabilityStates.estimate[cx.state];
    const std::int32_t x = a_ - q;
    if (bit == cx.mps) {
        a_ = x;
        if (x >= 0x1000)
            return;
        renormalize();
        cx.state = kProbabilityStates.nextMps[cx.state];
        return;
    }
    k_ -= std::uint32_t(x);
    a_ = q;
    renormalize();
    if (cx.state == 0)
        cx.mps ^= 1;
    cx.state = kProbabilityStates.nextLps[cx.state];
}

void QCoderEncoder::encodeMpsRun(ContextState& cx, std::size_t n)
{
    while (n > 0) {
        const unsigned shift = kProbabilityStates.runShift[cx.state];
        std::size_t plain = std::size_t(a_ - 0x1000) >> shift;
        if (plain > n)
            plain = n;
        a_ -= std::int32_t(plain << shift);
        n -= plain;
        if (n == 0)
            break;
        encode(cx, cx.mps);
        --n;
    }
}

void QCoderEncoder::renormalize()
{
    // The marker bits ORed into K bring the sign bit round every 8 shifts (7 after an 0xFF
    // byte), which is when a byte is due.
    while (a_ < 0x1000) {
        a_ *= 2;
        if (std::int32_t(k_) >= 0) {
            k_ *= 2;
            continue;
        }
        k_ *= 2;
        if (std::int32_t(k_) > 0) {  // a borrow reached the held byte
            out_.push_back(std::uint8_t(b_ - 1));
            b_ = std::uint8_t(k_ >> 16);
            k_ = (k_ & 0xFFFF) | 0x1800000;
            continue;
        }
        k_ &= 0x1FFFFFF;
        if (a_ > std::int32_t(k_)) {
            out_.push_back(std::uint8_t(b_ - 1));
            b_ = 0xFF;
            k_ |= 0x1810000;
        } else if (b_ != 0xFF) {
            out_.push_back(b_);
            b_ = std::uint8_t(k_ >> 16);
            k_ = (k_ & 0xFFFF) | 0x1800000;
        } else {
            out_.push_back(0xFF);
            b_ = std::uint8_t(k_ >> 17);
            k_ = (k_ & 0x1FFFF) | 0x3000000;
        }
    }
}

std::size_t QCoderEncoder::finish()
{
    k_ -= std::uint32_t(a_);
    int n = 23;
    // K always holds a marker bit here, so the shifts end within one word.
    for (int shifts = 0; std::int32_t(k_) >= 0 && shifts < 32; ++shifts) {
        k_ *= 2;
        --n;
    }
    k_ *= 2;
    if (std::int32_t(k_) > 0)
        --b_;
    do {
        if (b_ == 0xFF) {
            out_.push_back(0xFF);
            b_ = std::uint8_t(k_ >> 17);
            k_ = (k_ & 0x1FFFF) << 7;
            n -= 7;
        } else {
            out_.push_back(b_);
            b_ = std::uint8_t(k_ >> 16);
            k_ = (k_ & 0xFFFF) << 8;
            n -= 8;
        }
    } while (n > 0);
    out_.push_back(b_);
    return out_.size() - start_;
}

QCoderDecoder::QCoderDecoder(const std::uint8_t* data, std::size_t length)
    : data_(data), length_(data ? length : 0), position_(1)
{
    // The top 12 bits of the code value, and below them the next 4 bits (3 when the first byte
    // is 0xFF, after which the second stands only 7 bits lower).
    const std::uint8_t first = nextByte();
    last_ = nextByte();
    c_ = (std::uint32_t(first) << 20) + (std::uint32_t(last_) << (first == 0xFF ? 13 : 12));
    bitsLeft_ = first == 0xFF ? 3 : 4;
}

void QCoderDecoder::byteIn()
{
    const std::uint8_t b = nextByte();
    // A byte after 0xFF stands only 7 bits below it: its top bit adds into the 0xFF's last bit.
    if (last_ == 0xFF) {
        c_ += std::uint32_t(b) << 9;
        bitsLeft_ = 7;
    } else {
        c_ += std::uint32_t(b) << 8;
        bitsLeft_ = 8;
    }
    last_ = b;
}

void QCoderDecoder::renormalize()
{
    do {
        if (bitsLeft_ == 0)
            byteIn();
        a_ <<= 1;
        c_ <<= 1;
        --bitsLeft_;
    } while (a_ < 0x1000);
}

}  // namespace kez
