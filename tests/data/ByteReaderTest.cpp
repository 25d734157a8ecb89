#include <gtest/gtest.h>

#include "data/ByteReader.h"
#include "data/KezException.h"

namespace {

using namespace kez;

TEST(ByteReaderTest, ChainedLittleEndianReads)
{
    ByteReader reader({0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 'a', 'b', 0, 9});
    std::int32_t i = 0;
    std::int16_t s = 0;
    std::string text;
    reader.readInt(i).readShort(s).readString(text);
    EXPECT_EQ(i, 0x12345678);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(reader.position(), 9u);
    EXPECT_EQ(reader.remaining(), 1u);
}

TEST(ByteReaderTest, EveryReadPastTheEndThrows)
{
    struct Case {
        const char* name;
        std::function<void(ByteReader&)> read;
    };
    const Case cases[] = {
        {"int", [](ByteReader& r) { std::int32_t v; r.readInt(v); }},
        {"short", [](ByteReader& r) { r.skip(2); std::int16_t v; r.readShort(v); }},
        {"bytes", [](ByteReader& r) { char b[4]; r.readBytes(b, 4); }},
        {"unterminated text", [](ByteReader& r) { std::string s; r.readString(s); }},
        {"seek", [](ByteReader& r) { r.seek(4); }},
    };
    for (const auto& c : cases) {
        ByteReader reader({'x', 'y', 'z'});
        EXPECT_THROW(c.read(reader), KezDbException) << c.name;
    }
    ByteReader empty;
    std::string text;
    EXPECT_THROW(empty.readString(text), KezDbException);
}

[[noreturn]] void throwTableError(size_t, size_t, size_t) { throw TableException(MessageCode::BadData); }

TEST(ByteReaderTest, ReaderChoosesItsException)
{
    ByteReader reader({1});
    reader.setOverrunHandler(&throwTableError);
    std::int32_t v;
    EXPECT_THROW(reader.readInt(v), TableException);
}

TEST(ByteReaderTest, CopyOfAnAttachedTextIncludesItsTerminator)
{
    ByteReader text;
    text.attach("abc");
    ByteReader copy;
    copy.copy(text);
    EXPECT_EQ(copy.length(), 4u);
    EXPECT_EQ(copy.data()[3], 0);
}

TEST(TextReaderTest, LinesNumbersAndTexts)
{
    TextReader reader("12\nff\nword\nAB\nrest", 10);
    std::int32_t n = 0;
    ASSERT_TRUE(reader.readNumber(n));
    EXPECT_EQ(n, 12);
    reader.setRadix(16);
    ASSERT_TRUE(reader.readNumber(n));
    EXPECT_EQ(n, 255);
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "word");
    char last = 0;
    ASSERT_TRUE(reader.readLineChar(last));
    EXPECT_EQ(last, 'B');
    EXPECT_FALSE(reader.readLine(line));  // no line feed left: nothing changes
    ASSERT_TRUE(reader.readText(line, 4));
    EXPECT_EQ(line, "rest");
    EXPECT_THROW(reader.readText(line, 1), KezDbException);
}

TEST(Format20Test, CutsToNineteenCharacters)
{
    EXPECT_EQ(format20("%d", 42), "42");
    EXPECT_EQ(format20("%s", "123456789012345678901234"), "1234567890123456789");
}

}  // namespace
