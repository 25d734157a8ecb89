#pragma once
// Reference coders for the bilevel images, written from the coder's rules in exact arithmetic and
// with tables of their own, to hold the library's fast register coders to:
// - the decoder reads the coded bytes as one exact binary fraction V (a byte after 0xFF standing
//   7 bits below it, carries added in) and decides each pixel from G = floor(V x 0x1000 x 2^j) - T;
// - the encoder narrows the interval exactly, decision by decision, and gives the value the
//   stream must carry: the bottom of the final interval, where the coder's flush ends.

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

// The exact value, as the bits after the binary point without trailing zeros, that a coded
// stream of the image must carry; and the value a coded stream does carry.
std::vector<std::uint8_t> exactCodeValue(const Bitmap& image);
std::vector<std::uint8_t> codedValue(const std::vector<std::uint8_t>& coded);
// Pixels of `width` x `height` from the coded bytes (reading past their end as zero bits).
Bitmap oracleDecode(const std::vector<std::uint8_t>& coded, int width, int height);

// Test pictures.
Bitmap noise(int width, int height, double ink, std::mt19937& random);
// Rectangles, lines, dots and letter-like strokes on white, as in a scanned drawing.
Bitmap lineArt(int width, int height, std::mt19937& random);

}  // namespace kez::test
