#pragma once
// The records an image node hands out: its hot spots (links drawn over the figure) and its
// pieces (the coded bitmaps the figure is laid out from).

#include <cstdint>
#include <vector>

namespace kez {

struct ImageHotSpot {
    std::uint8_t kind = 0;
    std::int32_t target = 0;  // data offset of the link's target
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

// Shared by the image node and every decoder made for it.
struct ImagePiece {
    std::uint8_t compression = 0;
    std::uint8_t orientation = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t resolution = 0;  // dots per inch
    std::vector<std::uint8_t> data;
};

}  // namespace kez
