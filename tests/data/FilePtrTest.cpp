#include <gtest/gtest.h>

#include <numeric>

#include "data/FilePtr.h"
#include "data/FilePtr.h"
#include "data/KezException.h"
#include "tests/support/TempDir.h"

namespace {

using namespace kez;

// A file of `size` bytes where byte i is i mod 251.
std::string patternBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

class BlockCacheTest : public ::testing::Test {
protected:
    void SetUp() override { dir_.write("data.adb", patternBytes(kSize)); }

    static constexpr size_t kSize = 10000;  // not a multiple of the block size
    kez::test::TempDir dir_;
};

TEST_F(BlockCacheTest, ReadAcrossABlockEdgeComesFromTwoBlocks)
{
    BuffFilePtr file(dir_.file("data.adb"), 4096, 32, 4096);
    file.seek(4090);
    unsigned char buffer[12];
    file.read(buffer, sizeof buffer);
    for (size_t i = 0; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], (4090 + i) % 251);
    EXPECT_EQ(file.tell(), 4102);
    EXPECT_EQ(file.cache().loads(), 2u);
}

TEST_F(BlockCacheTest, ShortLastBlockAndEndOfFile)
{
    BuffFilePtr file(dir_.file("data.adb"), 4096, 32, 4096);
    unsigned char buffer[8];
    file.seek(kSize - 8);
    file.read(buffer, 8);
    EXPECT_EQ(buffer[7], (kSize - 1) % 251);

    file.seek(kSize);
    try {
        file.read(buffer, 4);
        FAIL() << "a read at the end of the file succeeded";
    } catch (const FileException& e) {
        EXPECT_EQ(e.code(), MessageCode::FileError);
        EXPECT_NE(e.text().find("reading bytes"), std::string::npos);
    }
    file.seek(kSize - 2);
    EXPECT_THROW(file.read(buffer, 4), FileException);  // runs past the end inside the block
    file.read(buffer, 0);                                 // nothing to copy
}

TEST_F(BlockCacheTest, LeastRecentlyUsedBlockIsReplaced)
{
    dir_.write("big.adb", patternBytes(33 * 256));
    BuffFilePtr file(dir_.file("big.adb"), 256, 32, 256);
    unsigned char byte;
    for (int block = 0; block < 33; ++block) {
        file.seek(block * 256);
        file.read(&byte, 1);
    }
    EXPECT_EQ(file.cache().loads(), 33u);
    file.seek(32 * 256 + 5);  // still cached
    file.read(&byte, 1);
    EXPECT_EQ(file.cache().loads(), 33u);
    file.seek(0);  // the first block was the least recently used one
    file.read(&byte, 1);
    EXPECT_EQ(file.cache().loads(), 34u);
}

TEST_F(BlockCacheTest, LongReadsBypassTheCache)
{
    BuffFilePtr file(dir_.file("data.adb"), 4096, 32, 4096);
    std::string buffer(5000, '\0');
    file.seek(10);
    file.read(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, patternBytes(kSize).substr(10, 5000));
    EXPECT_EQ(file.cache().loads(), 0u);
}

TEST(FilePtrTest, FailuresNameTheStepAndThePath)
{
    kez::test::TempDir dir;
    try {
        FilePtr missing(dir.file("missing.adb"), "rb");
        FAIL();
    } catch (const FileException& e) {
        EXPECT_NE(e.text().find("opening"), std::string::npos);
        EXPECT_NE(e.text().find("missing.adb"), std::string::npos);
    }
    dir.write("three.bin", "\x01\x02\x03");
    FilePtr file(dir.file("three.bin"), "rb");
    char byte;
    EXPECT_THROW(file.read(&byte, 0), FileException);
    std::int32_t value = 0;
    file.readInt(value);  // the fourth byte is past the end and reads as 0xFF
    EXPECT_EQ(static_cast<std::uint32_t>(value), 0xFF030201u);
    EXPECT_EQ(file.size(), 3);
}

TEST(CarFilePtrTest, ThrowsFileErrAndRoundTripsNumbers)
{
    kez::test::TempDir dir;
    CarFilePtr out(dir.file("car.dat"), "wb");
    out.writeInt(-2);
    out.writeInt(0x01020304);
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.close());

    CarFilePtr in(dir.file("car.dat"), "rb");
    std::int32_t a = 0, b = 0;
    std::int16_t c = 0;
    in.readInt(a);
    in.readInt(b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x01020304);
    in.readShort(c);
    EXPECT_EQ(c, -1);  // both bytes past the end read as 0xFF
    try {
        CarFilePtr missing(dir.file("none.car"), "rb");
        FAIL();
    } catch (const FileErr& e) {
        EXPECT_EQ(e.text(), "Error opening " + dir.file("none.car"));
    }
}

}  // namespace
