#pragma once
// Colours as the drawing surfaces hold them. A pixel is 0x00RRGGBB (cairo's RGB24); a COLORREF
// is 0x00BBGGRR; a DIB's colour table and 24- and 32-bit rows hold blue, green, red. These
// pack and unpack the three, measure and grey a pixel, and make one cairo's source colour.

#include <cairo.h>

#include <cstdint>

#include "platform/gdi/GuiTypes.h"

namespace platform::gui {

constexpr std::uint32_t packPixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (red << 16) | (green << 8) | blue;
}

constexpr int pixelRed(std::uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
constexpr int pixelGreen(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
constexpr int pixelBlue(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// The pixel of a plain COLORREF (no palette index).
constexpr std::uint32_t pixelOf(COLORREF color)
{
    return packPixel(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The pixel of three bytes in a DIB's order: blue, green, red.
inline std::uint32_t pixelFromBgr(const unsigned char* bgr)
{
    return packPixel(bgr[2], bgr[1], bgr[0]);
}

// The brightness of a pixel, 0 to 255, weighted as the eye sees the three.
constexpr int pixelLuminance(std::uint32_t pixel)
{
    return (pixelRed(pixel) * 30 + pixelGreen(pixel) * 59 + pixelBlue(pixel) * 11) / 100;
}

// The squared distance between a pixel and a colour given by its parts.
constexpr int pixelDistance(std::uint32_t pixel, int red, int green, int blue)
{
    int dr = red - pixelRed(pixel);
    int dg = green - pixelGreen(pixel);
    int db = blue - pixelBlue(pixel);
    return dr * dr + dg * dg + db * db;
}

inline void setSourcePixel(cairo_t* cr, std::uint32_t pixel)
{
    cairo_set_source_rgb(cr, pixelRed(pixel) / 255.0, pixelGreen(pixel) / 255.0,
                         pixelBlue(pixel) / 255.0);
}

}  // namespace platform::gui
