#pragma once
// Reference coders for the bilevel images, written pixel by pixel from the coder's rules and with
// tables of their own, to hold the library's fast coders to:
// - the decoder reads the coded bytes as one exact binary fraction V (a byte after 0xFF standing
//   7 bits below it, carries added in) and decides each pixel from G = floor(V x 0x1000 x 2^j) - T;
// - the encoder runs the registers one decision at a time and counts which of its byte-output
//   branches ran, so that tests can show they reached the borrow and 0xFF cases.

#include <cstdint>
#include <random>
#include <vector>

namespace kez::test {

// A bilevel picture, one byte per pixel: 1 is ink.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0) {}
    std::uint8_t at(int x, int y) const;  // 0 outside
    void set(int x, int y, int v)
    {
        pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(v);
    }

    // Rows packed 8 pixels a byte, most significant bit first.
    std::vector<std::uint8_t> packed() const;
    static Bitmap unpack(const std::vector<std::uint8_t>& rows, int width, int height);
    bool operator==(const Bitmap&) const = default;
};

struct EncoderBranches {
    int borrowIntoHeldByte = 0;  // K turned positive: B - 1 written
    int heldByteBorrowed = 0;    // A > K: B - 1 written, 0xFF held
    int plainByte = 0;
    int stuffedAfterFF = 0;      // 0xFF written, 7 bits follow
};

std::vector<std::uint8_t> oracleEncode(const Bitmap& image, EncoderBranches* branches = nullptr);
// Pixels of `width` x `height` from the coded bytes (reading past their end as zero bits).
Bitmap oracleDecode(const std::vector<std::uint8_t>& coded, int width, int height);

// Test pictures.
Bitmap noise(int width, int height, double ink, std::mt19937& random);
// Rectangles, lines, dots and letter-like strokes on white, as in a scanned drawing.
Bitmap lineArt(int width, int height, std::mt19937& random);

}  // namespace kez::test
