#include "tests/images/ImageFixtures.h"

#include <cstring>
#include <memory>

namespace kez::test {

BrimoltImage bilevelImage(int width, int height, unsigned seed)
{
    BrimoltImage image(width, height, 1);
    tagHybridImage* r = image;
    std::mt19937 random(seed);
    const int stride = width / 8;
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < stride; ++b) {
            std::uint8_t v = 0xFF;
            if (y == 0 || y == height - 1)
                v = 0;
            for (int k = 0; k < 8; ++k)
                if (random() % 23 == 0)
                    v = std::uint8_t(v & ~(0x80 >> k));
            r->rows[y][b] = v;
        }
    for (int y = 0; y < height; ++y) {
        r->rows[y][0] &= 0x7F;
        r->rows[y][stride - 1] &= 0xFE;
    }
    return image;
}

BrimoltImage indexedImage(int width, int height, int colours)
{
    BrimoltImage image(width, height, 8);
    tagHybridImage* r = image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < r->header.biWidth; ++x)
            r->rows[y][x] = std::uint8_t((x + 3 * y) % colours);
    for (int i = 0; i < 256; ++i)
        r->palette[i] = RGBQUAD{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i), 0};
    r->header.biClrUsed = std::uint32_t(colours);
    return image;
}

BrimoltImage trueColourImage(int width, int height)
{
    BrimoltImage image(width, height, 24);
    tagHybridImage* r = image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = r->rows[y] + 3 * x;
            p[0] = std::uint8_t(x * 255 / std::max(width - 1, 1));
            p[1] = std::uint8_t(y * 255 / std::max(height - 1, 1));
            p[2] = 128;
        }
    return image;
}

Bytes pixelBytes(BrimoltImage& image)
{
    tagHybridImage* r = image;
    const std::size_t stride = std::size_t(r->header.biWidth) * r->header.biBitCount / 8;
    return Bytes(r->pixels, r->pixels + stride * std::size_t(r->rowCount));
}

Bytes encode(BrimoltImage& image, const std::string& codec)
{
    unsigned char* buffer = nullptr;
    long length = 0;
    if (image.writeImg(buffer, codec, length) != 0)
        return {};
    std::unique_ptr<unsigned char[]> owned(buffer);
    return Bytes(buffer, buffer + length);
}

BrimoltImage decode(const Bytes& bytes) { return BrimoltImage(bytes.data(), int(bytes.size())); }

}  // namespace kez::test
