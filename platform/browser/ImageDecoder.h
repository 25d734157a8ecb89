#pragma once
// Pictures of pages: GIF (the first frame), PNG and JPEG, recognised by their first bytes (a
// server may send no content type), decoded with giflib, libpng and libjpeg into 32-bit pixels.
// A picture larger than the bounds is not decoded: a hostile page could ask for gigabytes. Nor
// does a picture hold the thread that decodes it: a JPEG of many scans costs a pass over its
// whole picture for each, so one is decoded from its first scans alone, and within a time.

#include <chrono>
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
    bool partial = false;  // decoded from its first maxScans scans, or as far as time allowed
};

// What a picture within maxSide but past maxPixels gives: nothing, or its size alone.
enum class PastThePixels { Nothing, SizeOnly };

// Encoders write ten scans or fewer (a progression of a colour picture: its DC, then its bands
// of AC coefficients and their refinements); a hundred leaves room for any hand-made script.
inline constexpr int kMaxJpegScans = 100;

struct PictureLimits {
    int maxSide = 8192;
    long long maxPixels = 16LL << 20;
    PastThePixels pastThePixels = PastThePixels::Nothing;
    // A JPEG of more scans shows what its first ones give.
    int maxScans = kMaxJpegScans;
    // A JPEG still reading its scans then shows what they gave; with no time at all a picture
    // is not decoded, as one past maxPixels is not. The rest takes time in proportion to the
    // pixels (a PNG, a GIF, a JPEG of one scan, the rows of a JPEG from its scans), and is not
    // timed. A progressive picture of maxPixels decodes in under a second.
    std::chrono::milliseconds maxDecodeTime{2000};
};

// Null for bytes that are no picture of these formats, are damaged, or exceed the bounds (but for
// PastThePixels::SizeOnly: a picture past maxPixels, or given no decoding time, is its size).
std::shared_ptr<const Picture> decodePicture(std::string_view bytes,
                                             const PictureLimits& limits = {});

}  // namespace platform::browser
