#pragma once
// Small images for the image library's tests, and shortcuts to encode and decode them.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "images/library/BrimoltImage.h"

namespace kez::test {

using Bytes = std::vector<std::uint8_t>;

// A 1-bit image of the given stored width (a multiple of 32), white with random black dots
// and a black frame.
BrimoltImage bilevelImage(int width, int height, unsigned seed);
// An 8-bit image whose pixels are (x + 3y) mod `colours`, with a palette of distinct colours.
BrimoltImage indexedImage(int width, int height, int colours);
// A 24-bit image with a colour gradient.
BrimoltImage trueColourImage(int width, int height);

// The image's pixel rows, back to back.
Bytes pixelBytes(BrimoltImage& image);
Bytes encode(BrimoltImage& image, const std::string& codec);  // empty on failure
BrimoltImage decode(const Bytes& bytes);

}  // namespace kez::test
