// brutillogo: draws the maintenance utility's logo, an 8-bit bottom-up bitmap of 1000 x 667
// pixels with a 256-colour table, for the resource compiler.
//
// Usage: brutillogo FILE
// The picture is white; a wrench-blue band of shades sweeps across its lower right, where the
// utility's window shows it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/ByteCodec.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 667;
constexpr int kColours = 256;

// Colour i: white (0) through blue shades to a dark navy (255).
void appendColourTable(std::string& out)
{
    for (int i = 0; i < kColours; ++i) {
        double t = i / 255.0;
        out.push_back(static_cast<char>(255 - 175 * t));  // blue
        out.push_back(static_cast<char>(255 - 215 * t));  // green
        out.push_back(static_cast<char>(255 - 235 * t));  // red
        out.push_back(0);
    }
}

// The colour index of a pixel (x from the left, y from the top).
std::uint8_t shadeAt(int x, int y)
{
    double cx = kWidth * 0.78, cy = kHeight * 0.72;
    double r = std::hypot(x - cx, (y - cy) * 1.2);
    if (r > 150 && r < 190)  // a ring
        return static_cast<std::uint8_t>(200 + 40 * std::sin(x * 0.02));
    if (r < 110)  // its hub
        return static_cast<std::uint8_t>(120 + r);
    double band = (x - 0.9 * y) - 380;  // a sweep towards the lower right
    if (band > 0 && band < 90 && y > kHeight / 3)
        return static_cast<std::uint8_t>(60 + band);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: brutillogo FILE\n");
        return 2;
    }
    const int rowBytes = (kWidth + 3) & ~3;
    const int headerBytes = 14 + 40 + kColours * 4;
    std::string out;
    out += "BM";
    platform::appendLE32(out, static_cast<std::uint32_t>(headerBytes + rowBytes * kHeight));
    platform::appendLE32(out, 0);
    platform::appendLE32(out, headerBytes);
    platform::appendLE32(out, 40);
    platform::appendLE32(out, kWidth);
    platform::appendLE32(out, kHeight);  // bottom-up
    platform::appendLE16(out, 1);
    platform::appendLE16(out, 8);
    platform::appendLE32(out, 0);  // no compression
    platform::appendLE32(out, static_cast<std::uint32_t>(rowBytes * kHeight));
    platform::appendLE32(out, 2835);
    platform::appendLE32(out, 2835);
    platform::appendLE32(out, 0);  // colours used: all of the depth
    platform::appendLE32(out, 0);
    appendColourTable(out);
    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x)
            out.push_back(static_cast<char>(shadeAt(x, y)));
        out.append(static_cast<size_t>(rowBytes - kWidth), '\0');
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "brutillogo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
