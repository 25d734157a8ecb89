#include "data/BitVector.h"

#include <stdexcept>

namespace kez {

BitVector::BitVector(const void* bytes, int length)
{
    if (length > 0) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        bytes_.assign(p, p + length);
    }
}

bool BitVector::test(int i) const
{
    if (i < 0 || static_cast<size_t>(i / 8) >= bytes_.size())
        throw std::invalid_argument("bit index outside the vector");
    return (bytes_[static_cast<size_t>(i / 8)] >> (i % 8)) & 1;
}

}  // namespace kez
