#pragma once
// A read-only vector of bits over a copy of a byte array; bit i is bit (i mod 8) of byte i / 8,
// the least significant bit first.

#include <cstdint>
#include <vector>

namespace kez {

class BitVector {
public:
    BitVector(const void* bytes, int length);
    virtual ~BitVector() = default;

    // A bit outside the bytes throws std::invalid_argument.
    bool test(int i) const;
    int bitCount() const { return static_cast<int>(bytes_.size() * 8); }

private:
    std::vector<std::uint8_t> bytes_;
};

// The vector over a Bit Mask block of the data base.
class RBitVector : public BitVector {
public:
    using BitVector::BitVector;
};

}  // namespace kez
