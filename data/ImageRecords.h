#pragma once
// The records an image node hands out: its hot spots (links drawn over the figure) and its
// pieces (the coded bitmaps the figure is laid out from).

#include <cstdint>
#include <vector>

namespace kez {

// On disk 13 bytes: uint8 kind, int16 left, top, right, bottom, int32 target.
struct ImageHotSpot {
    static constexpr size_t kSize = 13;

    std::uint8_t kind = 0;
    std::int32_t target = 0;  // data offset of the link's target
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

// A bitmap block (type 19): uint8 compression type, uint8 orientation, int16 width in pixels,
// int16 height in rows, int16 resolution in dots per inch (above "1.9"; else 200), then the coded
// data. Held by shared pointers: the image node and every decoder made for it share one piece,
// and the last holder frees it.
struct ImagePiece {
    static constexpr std::int16_t kDefaultResolution = 200;

    std::uint8_t compression = 0;
    std::uint8_t orientation = 0;  // 1 and 3: the piece is turned by 90 or 270 degrees for GIF
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t resolution = 0;  // dots per inch
    std::vector<std::uint8_t> data;

    std::int32_t dataLength() const { return static_cast<std::int32_t>(data.size()); }
};

}  // namespace kez
