#pragma once
// Pictures of pages: GIF (the first frame), PNG and JPEG, recognised by their first bytes (a
// server may send no content type), decoded with giflib, libpng and libjpeg into 32-bit pixels.
// A picture larger than the bounds is not decoded: a hostile page could ask for gigabytes.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::browser {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top down, alpha not premultiplied
    bool transparent = false;           // some pixels are not opaque
    bool leftOut = false;               // not decoded (past maxPixels): its size, no pixels
};

// What a picture within maxSide but past maxPixels gives: nothing, or its size alone.
enum class PastThePixels { Nothing, SizeOnly };

struct PictureLimits {
    int maxSide = 8192;
    long long maxPixels = 16LL << 20;
    PastThePixels pastThePixels = PastThePixels::Nothing;
};

// Null for bytes that are no picture of these formats, are damaged, or exceed the bounds (but for
// PastThePixels::SizeOnly).
std::shared_ptr<const Picture> decodePicture(std::string_view bytes,
                                             const PictureLimits& limits = {});

}  // namespace platform::browser
