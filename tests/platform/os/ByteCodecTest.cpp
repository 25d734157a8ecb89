/*
 * Checks the helpers that turn integers into bytes and back, against byte sequences written out by
 * hand. The free functions come first, then the cursor that reads a buffer in order, then the
 * writer, whose output is read back through the cursor. A cursor read that does not fit must
 * throw: FormatError by default, or whatever a handler given to the constructor throws.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/ByteCodec.h"

namespace {

using namespace platform;

TEST(ByteCodecTest, LoadsAndStoresKeepTheirByteOrder)
{
    const std::uint8_t bytes[] = {0x01, 0x82, 0x03, 0xF4};
    EXPECT_EQ(getLE16(bytes), 0x8201u);
    EXPECT_EQ(getLE32(bytes), 0xF4038201u);
    EXPECT_EQ(getBE16(bytes), 0x0182u);
    EXPECT_EQ(getBE32(bytes), 0x018203F4u);
    // Starts at the odd offset 1, so the load must cope with an unaligned address: 0x82 then 0x03
    // gives 0x0382.
    EXPECT_EQ(getLEInt16(bytes + 1), static_cast<std::int16_t>(0x0382));
    EXPECT_EQ(getLEInt32(bytes), static_cast<std::int32_t>(0xF4038201u));  // negative

    struct Case {
        const char* name;
        std::function<void(std::uint8_t*)> store;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"putLE16", [](std::uint8_t* p) { putLE16(p, 0xA1B2); }, {0xB2, 0xA1, 0, 0}},
        {"putLE32", [](std::uint8_t* p) { putLE32(p, 0xA1B2C3D4); }, {0xD4, 0xC3, 0xB2, 0xA1}},
        {"putBE16", [](std::uint8_t* p) { putBE16(p, 0xA1B2); }, {0xA1, 0xB2, 0, 0}},
        {"putBE32", [](std::uint8_t* p) { putBE32(p, 0xA1B2C3D4); }, {0xA1, 0xB2, 0xC3, 0xD4}},
    };
    for (const auto& c : cases) {
        // Four zero bytes are offered even to the 16-bit stores; the two zeros expected after them
        // show that they write two bytes and no more.
        std::vector<std::uint8_t> out(4, 0);
        c.store(out.data());
        EXPECT_EQ(out, c.expected) << c.name;
    }

    std::string appended;
    appendLE16(appended, 0x0102);
    appendLE32(appended, 0xFFFFFFFE);
    EXPECT_EQ(appended, std::string("\x02\x01\xFE\xFF\xFF\xFF", 6));
}

TEST(ByteCodecTest, CursorReadsInOrderAndRefusesToReadPastTheEnd)
{
    // The length is given because the text holds zero bytes. Two bytes for u16, four for i32 and
    // four for "A" with its 16-bit terminator make 10.
    const std::string bytes("\x34\x12\xFE\xFF\xFF\xFF\x41\x00\x00\x00", 10);
    ByteCursor in(bytes);
    EXPECT_EQ(in.u16(), 0x1234u);
    EXPECT_EQ(in.i32(), -2);
    EXPECT_EQ(in.utf16z(), u"A");
    EXPECT_EQ(in.position(), 10u);
    EXPECT_TRUE(in.atEnd());

    struct Case {
        const char* name;
        std::function<void(ByteCursor&)> read;
    };
    // With 10 bytes, skip(7) leaves three where u32 needs four; 11 is the first count and the
    // first position that are out of range.
    const Case cases[] = {
        {"u32 with three bytes left", [](ByteCursor& c) { c.skip(7); c.u32(); }},
        {"bytes one past the end", [](ByteCursor& c) { c.bytes(11); }},
        {"seek past the end", [](ByteCursor& c) { c.seek(11); }},
    };
    for (const auto& c : cases) {
        ByteCursor cursor(bytes);
        EXPECT_THROW(c.read(cursor), FormatError) << c.name;
    }
    ByteCursor cursor(bytes);
    cursor.seek(10);  // the end itself is a position
    EXPECT_EQ(cursor.remaining(), 0u);
    EXPECT_THROW(ByteCursor().u8(), FormatError);
    // After the whole unit 0x0041 one byte is left, which is neither a unit nor a terminator, so
    // the string has no end.
    EXPECT_THROW(ByteCursor(std::string_view("\x41\x00\x42", 3)).utf16z(), FormatError);
}

// A type unrelated to FormatError, so catching it proves that the handler was called in place of
// the default error.
struct Overrun {
    size_t position, wanted, length;
};

[[noreturn]] void throwOverrun(size_t position, size_t wanted, size_t length)
{
    throw Overrun{position, wanted, length};
}

TEST(ByteCodecTest, TheOverrunHandlerChoosesTheErrorAndLearnsWhere)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    ByteCursor in(bytes, sizeof bytes, &throwOverrun);
    in.u16();
    try {
        // One byte is left at position 2, and two are wanted of a length of 3.
        in.u16();
        FAIL();
    } catch (const Overrun& o) {
        EXPECT_EQ(o.position, 2u);
        EXPECT_EQ(o.wanted, 2u);
        EXPECT_EQ(o.length, 3u);
    }
    EXPECT_EQ(in.position(), 2u);  // a failed read moves nothing
}

TEST(ByteCodecTest, WriterPatchesWhatItWroteBefore)
{
    ByteWriter out;
    out.u16(0);
    out.u8(7);
    out.align(4);
    out.i32(-1);
    // The first two bytes were held back for the total size: 2 + 1 is 3, align(4) pads to 4, and
    // the 32-bit value ends at 8.
    out.patch16(0, static_cast<std::uint16_t>(out.size()));
    ByteCursor in(out.data());
    EXPECT_EQ(in.u16(), 8u);
    EXPECT_EQ(in.u8(), 7u);
    in.align(4);
    EXPECT_EQ(in.u32(), 0xFFFFFFFFu);
}

}  // namespace
