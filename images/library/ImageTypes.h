#pragma once
// The records that travel with BrimoltImage across the library's public interface. Their layout
// is part of that interface: callers receive a pointer to the image record and may build one.

#include <cstdint>
#include <string>

#include "platform/os/WinTypes.h"

#if defined(__GNUC__)
#define KEZ_IMAGE_API __attribute__((visibility("default")))
#else
#define KEZ_IMAGE_API
#endif

namespace kez {

// The bitmap records of the platform, under the names the library's callers use.
using ::BITMAPINFOHEADER;
using ::RGBQUAD;

// The in-memory image. Rows lie back to back in `pixels`, top row first, each
// biWidth x biBitCount / 8 bytes long; biWidth is the stored width, widened by producers to the
// stride they need. 1 bit per pixel: most significant bit first, 0 black and 1 white with the
// bilevel palette; 4 bits: high nibble first; 8 bits: one palette index a byte; 24 bits: red,
// green, blue (not GDI's blue-first order) and an all-zero palette. biHeight is minus the row
// count (top-down); header and palette together form a 256-colour BITMAPINFO.
struct tagHybridImage {
    std::uint8_t* pixels;
    std::uint8_t** rows;
    std::int32_t reserved[2];  // written as 0, read by nobody
    std::int32_t rowCount;
    BITMAPINFOHEADER header;
    RGBQUAD palette[256];
};

// A text rectangle of an image, edges included; kept sorted by orderKey, then orderSubKey.
struct TextRect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::int16_t orderKey = 0;
    std::int16_t orderSubKey = 0;  // formats store it as a signed byte
    std::string text;
};

// Two opposite corners, either one first.
struct hotSpotRect {
    std::int32_t x0;
    std::int32_t y0;
    std::int32_t x1;
    std::int32_t y1;
};

// What a codec read from the image it decoded, or wrote when it last encoded it.
struct CodecHeader {
    std::int32_t kind = 0;         // "Legacy Arith" descriptor kind
    std::int32_t checkWord = 0;    // first word of a "Legacy Arith" image
    std::int32_t subKind = 0;      // "Legacy Arith" descriptor sub-kind
    std::int32_t resolution = 0;   // dots per inch
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t legacyA = 0;
    std::int32_t legacyB = 0;
    std::int32_t codedLength = 0;  // arithmetic-coded bytes (per plane for "BRACOLOR")
    std::int32_t textCount = 0;    // "Brimolt ArithT" text records
    std::int32_t textBytes = 0;    // "Brimolt ArithT" text pool length
    std::int32_t totalLength = 0;  // length of the last encoding
    std::int32_t bitsPerPixel = 0; // of the decoded image; the plane count for "BRACOLOR"
};

}  // namespace kez
