// Palette, pixel-format and marking operations on image records.

#include <algorithm>
#include <cstring>

#include "images/library/ImageOps.h"
#include "images/library/PixelBuffer.h"

namespace kez::imageops {

namespace {

// Palette levels that reducing a bilevel image by 1, 2, 3, 4 and 6 produces, entry 0 first.
struct SoftenTable {
    // levels is the key softenPalette compares with its count of used entries. Each list ends in
    // 1, not 0, so with a channel selected the darkest entry is not black and a later count does
    // not stop at it.
    int levels;
    std::uint8_t values[37];
};
constexpr SoftenTable kSoftenTables[] = {
    {2, {255, 1}},
    {5, {255, 220, 190, 128, 1}},
    {10, {255, 240, 230, 220, 210, 190, 160, 130, 110, 1}},
    {17, {255, 239, 223, 207, 191, 175, 159, 143, 127, 111, 95, 79, 63, 47, 31, 15, 1}},
    {37, {255, 247, 240, 233, 226, 219, 212, 205, 198, 191, 184, 177, 170, 162, 155, 148, 141, 134,
          127, 120, 113, 106, 99, 92, 85, 77, 70, 63, 56, 49, 42, 35, 28, 21, 14, 7, 1}}};

// Each 8-bit pixel becomes its red, green and blue.
int toTrueColour(tagHybridImage& image, bool ownPalette)
{
    const long long w = image.header.biWidth;
    PixelBuffer colour;
    if (!colour.allocate(image.rowCount, w * 3))
        return -1;
    for (int y = 0; y < image.rowCount; ++y) {
        const std::uint8_t* in = image.rows[y];
        std::uint8_t* out = colour.row(y);
        for (long long x = 0; x < w; ++x) {
            const RGBQUAD c = ownPalette ? image.palette[in[x]] : colour332(in[x]);
            out[3 * x] = c.rgbRed;
            out[3 * x + 1] = c.rgbGreen;
            out[3 * x + 2] = c.rgbBlue;
        }
    }
    setHeader(image, w, 24, 16777216);
    // install releases the old rows and clearPalette wipes the table the loop reads, so both must
    // follow the loop.
    colour.install(image);
    clearPalette(image);
    return 0;
}

// No bounds check: addHotSpots clips its rectangles to the image first.
void paint(tagHybridImage& image, int x, int y, std::uint8_t colour) { image.rows[y][x] = colour; }

}  // namespace

// Rewrites the used palette entries and leaves the pixels alone. With high at or above low the
// values come from the table whose level count equals the used count, and a count without a table
// changes nothing. With high below low they form a linear grey ramp.
void softenPalette(tagHybridImage& image, int low, int high, int channelBits)
{
    const int bits = image.header.biBitCount;
    int used = bits >= 8 ? 256 : 1 << bits;
    // Entry 0 is not tested because it may itself be black; the first black entry after it ends
    // the used part.
    for (int i = 1; i < used; ++i) {
        const RGBQUAD& c = image.palette[i];
        if (c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0) {
            used = i;
            break;
        }
    }
    if (high >= low) {
        for (const SoftenTable& table : kSoftenTables) {
            if (table.levels != used)
                continue;
            for (int j = 0; j < used; ++j) {
                const std::uint8_t v = table.values[j];
                image.palette[j].rgbRed = channelBits & 4 ? v : 0;
                image.palette[j].rgbGreen = channelBits & 2 ? v : 0;
                image.palette[j].rgbBlue = channelBits & 1 ? v : 0;
            }
        }
        return;
    }
    // A ramp from high to low; a single entry gets high.
    for (int k = 0; k < used; ++k) {
        // With high 0, low 255 and five entries the greys are 0, 63, 127, 191 and 255; a single
        // entry would divide by zero.
        const int grey = used > 1 ? high + k * (low - high) / (used - 1) : high;
        const std::uint8_t g = std::uint8_t(std::clamp(grey, 0, 255));
        image.palette[k] = RGBQUAD{g, g, g, image.palette[k].rgbReserved};
    }
}

// Only bit 0 of each pixel counts. With inverted nonzero a 0 pixel sets its bit, which is the
// reverse of unPackRaster.
void packRaster(tagHybridImage& image, int inverted)
{
    if (image.header.biBitCount != 8 || !hasPixels(image))
        return;
    const long long w = image.header.biWidth;
    const long long stride = (w + 7) / 8;
    PixelBuffer packed;
    if (!packed.allocate(image.rowCount, stride))
        return;
    const int ink = inverted ? 0 : 1;  // the bit-0 value that sets a bit
    for (int y = 0; y < image.rowCount; ++y) {
        const std::uint8_t* in = image.rows[y];
        std::uint8_t* out = packed.row(y);
        for (long long x = 0; x < w; ++x)
            if ((in[x] & 1) == ink)
                out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
    // The width grows to fill whole bytes: 10 pixels take 2 bytes and become 16. The added bits
    // stay clear from the zero fill.
    image.header.biWidth = std::int32_t(stride * 8);
    image.header.biBitCount = 1;
    packed.install(image);
}

void unPackRaster(tagHybridImage& image)
{
    if (image.header.biBitCount != 1 || !hasPixels(image))
        return;
    const long long w = image.header.biWidth;
    PixelBuffer bytes;
    if (!bytes.allocate(image.rowCount, w))
        return;
    for (int y = 0; y < image.rowCount; ++y) {
        const std::uint8_t* in = image.rows[y];
        std::uint8_t* out = bytes.row(y);
        // The leftmost pixel is the top bit of its byte; a set bit becomes 0 and a clear one 1.
        for (long long x = 0; x < w; ++x)
            out[x] = (in[x >> 3] >> (7 - (x & 7)) & 1) ? 0 : 1;
    }
    image.header.biBitCount = 8;
    bytes.install(image);
}

// Spreads the indices 0 to biClrUsed - 1 over 0 to 255 in place, taking the index itself as the
// grey level; the old palette's colours play no part.
int convertTo256Gray(tagHybridImage& image)
{
    const std::uint32_t colours = image.header.biClrUsed;
    if (image.header.biBitCount != 8 || colours == 0 || colours > 256 || !hasPixels(image))
        return -1;
    const int top = int(colours) - 1;
    const int step = top > 0 ? 255 / top : 255;
    const std::size_t stride = rowBytes(image);
    for (int y = 0; y < image.rowCount; ++y)
        for (std::size_t x = 0; x < stride; ++x) {
            std::uint8_t& v = image.rows[y][x];
            // The integer step rounds down, so the top index is set to 255 directly: with 100
            // colours the step is 2, index 98 gives 196 and 99 gives 255.
            v = v == top ? 255 : std::uint8_t(v * step);
        }
    setGreyRamp(image);
    image.header.biClrUsed = 256;
    return 0;
}

// A 256-colour image is read through the fixed 3-3-2 table, whatever its own palette holds.
int convert8BitToTrueColor(tagHybridImage& image)
{
    if (image.header.biBitCount != 8 || image.header.biClrUsed != 256 || !hasPixels(image))
        return -1;
    return toTrueColour(image, false);
}

// Uses the image's own palette; a biClrUsed of 0 also comes here.
int convertColorToTrueColor(tagHybridImage& image)
{
    if (image.header.biBitCount != 8 || image.header.biClrUsed >= 256 || !hasPixels(image))
        return -1;
    return toTrueColour(image, true);
}

int convertTrueColorTo8Bit(tagHybridImage& image)
{
    if (image.header.biBitCount != 24 || !hasPixels(image))
        return -1;
    const long long w = image.header.biWidth;
    PixelBuffer indexed;
    if (!indexed.allocate(image.rowCount, paddedTo4(w)))
        return -1;
    for (int y = 0; y < image.rowCount; ++y) {
        const std::uint8_t* in = image.rows[y];
        for (long long x = 0; x < w; ++x)
            indexed.row(y)[x] = index332(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
    // The padding columns become part of the width and keep index 0, which is black in the 3-3-2
    // table.
    setHeader(image, paddedTo4(w), 8, 256);
    indexed.install(image);
    setPalette332(image);
    return 0;
}

int convert8BitTo4Bit(tagHybridImage& image)
{
    if (image.header.biBitCount != 8 || image.header.biClrUsed != 16 || !hasPixels(image))
        return -1;
    const long long w = image.header.biWidth;
    // Two pixels share a byte and rows are padded to 4 bytes: width 10 needs 5 bytes, gets 8, and
    // the new width is 16.
    const long long stride = (w / 2 + 3) / 4 * 4;
    PixelBuffer nibbles;
    if (!nibbles.allocate(image.rowCount, stride))
        return -1;
    for (int y = 0; y < image.rowCount; ++y) {
        const std::uint8_t* in = image.rows[y];
        for (long long x = 0; x + 1 < w; x += 2)
            nibbles.row(y)[x / 2] = std::uint8_t((in[x] & 0x0F) << 4 | (in[x + 1] & 0x0F));
    }
    setHeader(image, stride * 2, 4, 16);
    nibbles.install(image);
    return 0;
}

int addHotSpots(tagHybridImage& image, CodecHeader& header, hotSpotRect** rects)
{
    // Marking needs a byte per pixel, so a bilevel image goes through reduce first and its error
    // code is passed on.
    if (image.header.biBitCount == 1) {
        const int reduced = reduce(image, header, 1, 1);
        if (reduced != 0)
            return reduced;
    }
    if (image.header.biBitCount != 8 || !hasPixels(image))
        return -1;
    // A full palette gives up entry 255 to the marks; a smaller one gains an entry, so 16 colours
    // put the marks at index 16 and the count becomes 17.
    std::uint8_t colour = 255;
    if (image.header.biClrUsed == 256 || image.header.biClrUsed == 0) {
        image.header.biClrUsed = 256;
    } else {
        colour = std::uint8_t(image.header.biClrUsed);
        ++image.header.biClrUsed;
    }
    // RGBQUAD lists blue first, so the marks are pure blue.
    image.palette[colour] = RGBQUAD{255, 0, 0, 0};

    const int w = image.header.biWidth, h = image.rowCount;
    for (hotSpotRect** r = rects; r && *r; ++r) {
        int x0 = std::min((*r)->x0, (*r)->x1), x1 = std::max((*r)->x0, (*r)->x1);
        int y0 = std::min((*r)->y0, (*r)->y1), y1 = std::max((*r)->y0, (*r)->y1);
        // A far edge equal to the width or height is accepted and pulled back to the last pixel
        // below; anything further out skips the whole rectangle.
        if (y0 < 0 || y1 > h || x0 < 0 || x1 > w)
            continue;
        y1 = std::min(y1, h - 1);
        x1 = std::min(x1, w - 1);
        // A frame two pixels wide: the outline and the outline just inside it.
        for (int inset = 0; inset < 2; ++inset) {
            const int left = x0 + inset, right = x1 - inset, top = y0 + inset, bottom = y1 - inset;
            // A rectangle one or two pixels wide or high has no inner outline.
            if (left > right || top > bottom)
                break;
            for (int x = left; x <= right; ++x) {
                paint(image, x, top, colour);
                paint(image, x, bottom, colour);
            }
            for (int y = top; y <= bottom; ++y) {
                paint(image, left, y, colour);
                paint(image, right, y, colour);
            }
        }
    }
    return 0;
}

// Coordinates are divided by 8 to find bytes, so the image must have one bit per pixel.
int removeRectangles(tagHybridImage& image, const std::vector<TextRect>& rects)
{
    if (!hasPixels(image))
        return 0;
    const long long stride = (long long)rowBytes(image);
    for (const TextRect& t : rects) {
        if (t.bottom < t.top)
            continue;
        // Whole bytes from the one holding pixel left to the one holding pixel right, inside
        // the image.
        const long long first = std::max(t.left / 8, 0);
        // Left 10 and right 20 give bytes 1 to 2, so pixels 8 to 23 are set.
        const long long last = std::min<long long>(t.right / 8, stride - 1);
        const int top = std::max<int>(t.top, 0),
                  bottom = std::min<int>(t.bottom, image.rowCount - 1);
        if (first > last)
            continue;
        for (int y = top; y <= bottom; ++y)
            std::memset(image.rows[y] + first, 0xFF, std::size_t(last - first + 1));
    }
    return 0;
}

}  // namespace kez::imageops
