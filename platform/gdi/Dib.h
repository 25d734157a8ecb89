#pragma once
// Device-independent bitmaps: the layout of a DIB (header, colour table, rows) checked against
// the bytes that hold it, decoding into 0x00RRGGBB pixels and encoding back. Resource bitmaps
// and .bmp files come from outside, so every size and offset is checked before use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace platform::gui {

struct Palette;

// Pixels top-down, 0x00RRGGBB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct DibLayout {
    int width = 0;
    int height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    size_t headerSize = 0;  // BITMAPINFOHEADER or larger, or 12 for BITMAPCOREHEADER
    size_t maskSize = 0;    // BI_BITFIELDS masks after a 40-byte header
    int colors = 0;         // entries in the colour table
    size_t entrySize = 4;   // RGBQUAD, or 3 (core), or 2 (DIB_PAL_COLORS indexes)
    size_t stride = 0;      // bytes per row
    DWORD masks[3] = {};    // red, green, blue for 16 and 32 bits

    size_t tableOffset() const { return headerSize + maskSize; }
    size_t bitsOffset() const { return tableOffset() + static_cast<size_t>(colors) * entrySize; }
    size_t imageSize() const { return stride * static_cast<size_t>(height); }
};

// The layout of a DIB header, with its masks and colour table within `available` bytes (the
// header and what follows it); nullopt when the header is malformed or unsupported.
std::optional<DibLayout> readDibLayout(const void* info, size_t available, UINT usage);

// Decodes rows of a DIB. `bits` must hold layout.imageSize() bytes; rows beyond `rows` (when
// fewer lines are given) are not read. DIB_PAL_COLORS tables index into `palette`.
bool decodeDib(const DibLayout& layout, const void* info, const void* bits, UINT usage,
               const Palette* palette, Image& out, int rows = -1);

// A packed DIB (header, table, bits in one block, as in resources and after a file header).
std::optional<Image> decodePackedDib(std::string_view bytes);
// A .bmp file.
std::optional<Image> decodeBmpFile(std::string_view bytes);

// Encodes pixels into DIB rows of the layout (indexed formats take the nearest table colour).
void encodeDib(const DibLayout& layout, const RGBQUAD* table, const Image& image, void* bits);

// A device-dependent bitmap (colour, or monochrome with white and black pixels) of pixels.
HBITMAP bitmapFromImage(const Image& image, bool monochrome);

// A BITMAPINFO for 32-bit top-down pixels of a size.
BITMAPINFOHEADER topDownHeader(int width, int height, int bitCount = 32);

}  // namespace platform::gui
