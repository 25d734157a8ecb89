#pragma once
// On-disk structures of the maker's arithmetic image formats. All numbers are big-endian. Each
// structure decodes from and encodes to its bytes; callers check that the bytes are there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "images/library/CompressionAlgorithm.h"
#include "platform/os/ByteCodec.h"

namespace kez {

// The 32-byte header of "Brimolt Arith" and "Brimolt ArithT" images and of the planes of a
// "BRACOLOR" image: name (14 bytes, zero-padded), width, height, resolution (16-bit signed),
// coded length (32-bit), then 8 bytes: zero, or "BRIMOLT" and a zero.
struct ArithHeader {
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kNameSize = 14;
    static constexpr char kTag[8] = "BRIMOLT";

    std::string name;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t resolution = 0;
    std::uint32_t codedLength = 0;
    bool tagged = false;  // "BRIMOLT" at 24

    static ArithHeader decodeFrom(const std::uint8_t* in);
    void encodeTo(std::uint8_t* out) const;
    // The name field up to its first zero byte.
    static std::string nameOf(const std::uint8_t* in);
};

// "BRACOLOR": the first plane's header with the plane count at 24 and the palette offset (from
// the start of the image) at 28; the palette holds 16 entries of red, green, blue, reserved.
struct BracolorHeader {
    static constexpr std::size_t kSize = 32;
    static constexpr const char* kName = "BRACOLOR";
    static constexpr int kPlanes = 4;
    static constexpr std::size_t kPaletteSize = 16 * 4;

    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t resolution = 0;
    std::uint32_t codedLength = 0;  // of plane 0
    std::int8_t planeCount = 0;
    std::uint32_t paletteOffset = 0;

    static BracolorHeader decodeFrom(const std::uint8_t* in);
    void encodeTo(std::uint8_t* out) const;
};

// "Legacy Arith": check word, checksum of everything from offset 8, a descriptor (kind,
// sub-kind, width and height unsigned, two legacy bytes, coded length) and "BRIMOLT". The image
// is exactly 32 + coded length bytes.
struct LegacyHeader {
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kChecksumFrom = 8;

    std::uint32_t checkWord = 0;
    std::uint32_t checksum = 0;
    std::int8_t kind = 0;
    std::int8_t subKind = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int8_t legacyA = 0;
    std::int8_t legacyB = 0;
    std::uint32_t codedLength = 0;

    static LegacyHeader decodeFrom(const std::uint8_t* in);
    // Writes everything but the checksum, which covers the coded data too.
    void encodeTo(std::uint8_t* out) const;
    // Dots per inch by kind, 0 for kinds outside the table.
    static int resolutionOf(int kind);
    // The sum of the big-endian words from offset 8 and of the bytes left over as signed bytes.
    static std::uint32_t checksumOf(const std::uint8_t* image, std::size_t length);
};

// The text trailer of "Brimolt ArithT", after the coded data: record count (16-bit signed),
// pool length (32-bit), records of 14 bytes (left, top, right, bottom, orderKey; orderSubKey
// as a signed byte, text length as an unsigned byte, text offset in the pool 16-bit signed),
// then the pool: the texts back to back without terminators.
struct TextTrailer {
    static constexpr std::size_t kHeadSize = 6;
    static constexpr std::size_t kRecordSize = 14;
    static constexpr std::size_t kMaxText = 255;

    // Texts longer than 255 bytes keep their first 255; records whose text would start past
    // the reach of the 16-bit offset are left out.
    static std::vector<std::uint8_t> encode(const std::vector<TextRecord>& texts);
    // False when the trailer does not fit the bytes or a text lies outside its pool.
    static bool decode(const std::uint8_t* in, std::size_t length, std::vector<TextRecord>& texts,
                       int& poolLength);
};

}  // namespace kez
