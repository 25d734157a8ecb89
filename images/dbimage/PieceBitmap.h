#pragma once
// A piece of a data-base image as a device-independent bitmap, and the readers that make one:
// bilevel rows, four-plane colour pieces ("BRAC") and complete image files (through the image
// library's codecs). The image control and the printer share them; no windows, so the fuzz
// target links these alone.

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
// A four-plane piece, 4 bits a pixel: plane k of the piece is bit k of a pixel's palette index.
// Only "BRAC" of the name is compared; the plane count byte (24) is taken as it is up to 3,
// larger as 4, and the palette holds 2 to the power of the count colours. Nothing unless the
// high bytes of width and height (14 and 16) are at most 32, neither is 0, and every plane
// decodes whole and the palette lies inside the bytes.
std::optional<PieceBitmap> decodeBracImage(const std::uint8_t* bytes, std::size_t length);
// A complete image file in a format of the image library's codecs; nothing when none reads it.
std::optional<PieceBitmap> nativeBitmap(const std::uint8_t* bytes, std::size_t length);
// The bitmap turned clockwise by 90, 180 or 270 degrees.
PieceBitmap turned(const PieceBitmap& bitmap, int degrees);

}  // namespace kez
