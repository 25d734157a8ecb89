#include <gtest/gtest.h>

#include <stdexcept>

#include "data/BitVector.h"

namespace {

TEST(BitVectorTest, BitsLeastSignificantFirst)
{
    const unsigned char byte = 0x05;
    kez::RBitVector bits(&byte, 1);
    EXPECT_EQ(bits.bitCount(), 8);
    EXPECT_TRUE(bits.test(0));
    EXPECT_FALSE(bits.test(1));
    EXPECT_TRUE(bits.test(2));
    EXPECT_THROW(bits.test(8), std::invalid_argument);
    EXPECT_THROW(bits.test(-1), std::invalid_argument);

    kez::BitVector empty(nullptr, 0);
    EXPECT_EQ(empty.bitCount(), 0);
    EXPECT_THROW(empty.test(0), std::invalid_argument);
}

}  // namespace
