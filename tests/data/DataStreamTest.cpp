/*
 * Writes and reads typed values as records of three 4-byte words, namely type, id and length,
 * followed by the data. The tests build such records by hand and compare them with what
 * DataStreamValue writes, or feed them to its stream and buffer readers. Both readers report the
 * end of input as a value of type 0 and a damaged record as an exception.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "data/DataStream.h"
#include "data/KezException.h"

namespace {

using namespace kez;

std::string bytesOf(const DataStreamValue& v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

DataStreamValue readOne(const std::string& bytes)
{
    std::istringstream in(bytes);
    DataStreamValue v;
    in >> v;
    return v;
}

// The bytes are in the order of the host; the expected values, such as 34 12 for 0x1234, assume a
// little-endian one.
std::string word(std::uint32_t w) { return std::string(reinterpret_cast<char*>(&w), 4); }

TEST(DataStreamTest, WrittenForms)
{
    DataStreamValue empty;
    empty.setString(1, "");
    // An empty string is stored with its closing zero, giving length 1. A length of 0 would
    // announce the short form instead.
    EXPECT_EQ(bytesOf(empty), word(8) + word(1) + word(1) + std::string(1, '\0'));

    DataStreamValue bare;
    bare.init(6, 3);
    // A value without data is written with length 0 and four '0' characters as filler. Read back
    // as type 6, it takes those four characters as its data, so its length becomes 4.
    EXPECT_EQ(bytesOf(bare), word(6) + word(3) + word(0) + "0000");
    DataStreamValue back = readOne(bytesOf(bare));
    EXPECT_EQ(back.type(), 6);
    EXPECT_EQ(back.length(), 4);
    EXPECT_EQ(std::string(back.data().begin(), back.data().end()), "0000");

    DataStreamValue id;
    id.setInt(static_cast<std::int16_t>(0xFFFF), 7);
    // The id is sign-extended to its 4-byte word: 0xFFFF is -1 and is written as 0xFFFFFFFF.
    EXPECT_EQ(bytesOf(id).substr(4, 4), word(0xFFFFFFFFu));
}

TEST(DataStreamTest, RoundTripOfEveryType)
{
    std::ostringstream out;
    DataStreamValue v;
    v.setByte(1, 0xAB);
    out << v;
    v.setShort(2, -300);
    out << v;
    v.setInt(3, -70000);
    out << v;
    v.setString(4, "Brake pads");
    out << v;
    std::istringstream in(out.str());
    in >> v;
    EXPECT_EQ(v.getByte(), 0xAB);
    in >> v;
    EXPECT_EQ(v.getShort(), -300);
    in >> v;
    EXPECT_EQ(v.getInt(), -70000);
    EXPECT_EQ(v.id(), 3);
    in >> v;
    EXPECT_EQ(v.getString(), "Brake pads");
    in >> v;
    EXPECT_EQ(v.type(), 0);  // the end of the stream reads as type 0
}

TEST(DataStreamTest, ShortFormTakesDataFromTheFourExtraBytes)
{
    // With length 0 the type decides how many of the four extra bytes count: two for type 4, one
    // for type 3, none for type 8. The explicit size 4 keeps the zeros in the literal.
    DataStreamValue v = readOne(word(4) + word(9) + word(0) + std::string("\x34\x12\x00\x00", 4));
    EXPECT_EQ(v.getShort(), 0x1234);
    v = readOne(word(3) + word(9) + word(0) + "\x7f\x01\x02\x03");
    EXPECT_EQ(v.length(), 1);
    v = readOne(word(8) + word(9) + word(0) + "0000");
    EXPECT_EQ(v.type(), 8);
    EXPECT_EQ(v.length(), 0);
}

TEST(DataStreamTest, EndRulesAndCorruptLengths)
{
    // Type 251 already reads as the end, while 250 is still a value with its data.
    EXPECT_EQ(readOne(word(251) + word(1) + word(4) + "abcd").type(), 0);
    DataStreamValue v = readOne(word(250) + word(1) + word(2) + "xy");
    EXPECT_EQ(v.type(), 250);
    EXPECT_EQ(v.length(), 2);
    EXPECT_EQ(readOne("\x06\x00").type(), 0);  // the type itself is cut off

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case corrupt[] = {
        {"length beyond the data", word(8) + word(1) + word(0x7FFFFFF0) + "abc"},
        {"negative length", word(8) + word(1) + word(0xFFFFFFFFu) + "abc"},
        {"negative length before four bytes", word(8) + word(1) + word(0xFFFFFFFFu) + "abcd"},
        {"cut inside the header", word(6) + word(1)},
        {"cut inside the short form", word(6) + word(1) + word(0) + "00"},
        {"one byte short of its length", word(8) + word(1) + word(4) + "abc"},
    };
    for (const auto& c : corrupt) {
        size_t pos = 0;
        DataStreamValue fromBuffer;
        EXPECT_THROW(fromBuffer.readFrom(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                         c.bytes.size(), pos),
                     DataStreamException)
            << c.name;
        try {
            readOne(c.bytes);
            // Unlike FAIL, this lets the remaining cases run.
            ADD_FAILURE() << c.name;
        } catch (const DataStreamException& e) {
            EXPECT_EQ(e.code(), MessageCode::WrongType) << c.name;
        }
    }
}

TEST(DataStreamTest, WrongGetterRaises2011)
{
    DataStreamValue v;
    v.setShort(1, 5);
    try {
        v.getInt();
        FAIL();
    } catch (const DataStreamException& e) {
        EXPECT_EQ(e.code(), MessageCode::WrongType);
        EXPECT_NE(e.text().find("Expected data of type 6, but received data of type 4."),
                  std::string::npos);
    }
    // The refused getter leaves the value intact.
    EXPECT_EQ(v.getShort(), 5);
    DataStreamValue empty;
    empty.init(DataStreamValue::Byte, 1);  // the right type without its data
    EXPECT_THROW(empty.getByte(), DataStreamException);
}

TEST(DataStreamTest, BufferReaderAdvances)
{
    DataStreamValue a, b;
    a.setString(1, "x");
    b.setInt(2, 9);
    std::string bytes;
    a.appendTo(bytes);
    b.appendTo(bytes);
    // Each read moves the position past one record, so the next call starts at the following one.
    size_t pos = 0;
    DataStreamValue v;
    v.readFrom(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pos);
    EXPECT_EQ(v.getString(), "x");
    v.readFrom(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pos);
    EXPECT_EQ(v.getInt(), 9);
    EXPECT_EQ(pos, bytes.size());
    v.readFrom(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pos);
    EXPECT_EQ(v.type(), 0);
}

}  // namespace
