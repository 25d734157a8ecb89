#pragma once
// A piece of a data-base image as a device-independent bitmap, and the readers that make one:
// bilevel rows, four-plane colour pieces ("BRAC") and complete image files, through the image
// library's codecs. No windows: the fuzz target links these alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/os/WinTypes.h"

namespace kez {

// A device-independent bitmap: rows top down, each padded to 4 bytes; 1 or 4 bits a pixel with
// a palette, or 32 (blue, green, red, unused).
struct PieceBitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<RGBQUAD> palette;
    std::vector<std::uint8_t> bits;

    int stride() const { return ((width * bitsPerPixel + 31) / 32) * 4; }
    // The palette index (1 and 4 bits) or the colour (32 bits, 0x00RRGGBB) of a pixel.
    std::uint32_t pixel(int x, int y) const;
};

// Bilevel rows of (width + 7) / 8 bytes, a 1 bit black; nothing when the bytes are fewer than
// the rows need.
std::optional<PieceBitmap> bilevelBitmap(const std::uint8_t* rows, std::size_t length, int width,
                                         int height);
// A four-plane piece: nothing unless it begins with "BRAC", its width and height bytes 14 and
// 16 are at most 32 and every plane and the palette lie inside the bytes.
std::optional<PieceBitmap> decodeBracImage(const std::uint8_t* bytes, std::size_t length);
// A complete image file in a format of the image library's codecs; nothing when none reads it.
std::optional<PieceBitmap> nativeBitmap(const std::uint8_t* bytes, std::size_t length);
// The bitmap turned clockwise by 90, 180 or 270 degrees.
PieceBitmap turned(const PieceBitmap& bitmap, int degrees);

}  // namespace kez
