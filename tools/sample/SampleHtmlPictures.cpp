/*
 * Draws the small GIF pictures pixel by pixel and writes them, with the articles' style sheet,
 * into the "pictures" folder. A table gives each picture's name, size and colour function;
 * picture() asks that function for the colour of each pixel, builds an 8-bit image record over
 * local buffers and has the library's GIF encoder turn it into bytes. The enumerators serve
 * directly as palette indices, so the enum and the palette must keep the same order.
 */
#include "tools/sample/SampleHtmlPictures.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "images/library/GifCodec.h"
#include "images/library/ImageTypes.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleHtmlArticles.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

// Yellow is 4, for instance, and entry 4 of the palette in picture() is {96, 230, 255}: an RGBQUAD
// lists blue, green, red.
enum Colour : std::uint8_t { White, Black, Grey, Dark, Yellow, Blue };

// An 8-bit picture whose pixel (x, y) is the colour the function gives.
std::string picture(int width, int height, const std::function<Colour(int, int)>& colourAt)
{
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height));
    std::vector<std::uint8_t*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<size_t>(y)] = pixels.data() + y * width;
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y * width + x)] = colourAt(x, y);
    }
    // The record only points into `pixels` and `rows`, so both vectors must stay alive and
    // unresized until the encoder has returned.
    tagHybridImage image{};
    image.pixels = pixels.data();
    image.rows = rows.data();
    image.rowCount = height;
    image.header.biSize = sizeof(BITMAPINFOHEADER);
    image.header.biWidth = width;
    image.header.biHeight = height;
    image.header.biPlanes = 1;
    image.header.biBitCount = 8;
    // A seventh colour needs this count, the palette and the loop bound below changed together.
    image.header.biClrUsed = 6;
    const RGBQUAD palette[] = {{255, 255, 255, 0}, {0, 0, 0, 0},     {192, 192, 192, 0},
                               {96, 96, 96, 0},    {96, 230, 255, 0}, {200, 80, 40, 0}};
    for (int i = 0; i < 6; ++i)
        image.palette[i] = palette[i];
    std::vector<std::uint8_t> gif = imageops::compressGifToBuff(image);
    return std::string(gif.begin(), gif.end());
}

// True within `thickness` pixels of the border: for a 12 x 12 picture and thickness 2, columns and
// rows 0, 1, 10 and 11.
bool edge(int x, int y, int width, int height, int thickness = 1)
{
    return x < thickness || y < thickness || x >= width - thickness || y >= height - thickness;
}

// A raised button with a small framed picture on it; pressed, it is dark and sunken.
Colour button(int x, int y, bool pressed)
{
    // The same size as the button entries in the table below. The tests run from the outside
    // inwards and the first that matches decides, so their order matters.
    const int w = 40, h = 20;
    if (edge(x, y, w, h))
        return Black;
    if (x == 1 || y == 1)
        return pressed ? Dark : White;
    bool glyph = x >= 13 && x <= 26 && y >= 5 && y <= 14;
    bool frame = glyph && (x == 13 || x == 26 || y == 5 || y == 14);
    bool hill = glyph && y >= 10 && (x - 13) + (14 - y) >= 4 && (26 - x) + (14 - y) >= 4;
    if (frame)
        return pressed ? White : Black;
    if (hill)
        return Blue;
    return pressed ? Dark : Grey;
}

}  // namespace

void writeSampleHtmlPictures(const SampleInstallation& installation)
{
    const std::string folder = installation.file("pictures");
    std::filesystem::create_directories(folder);
    // A constant set from a literal can be read in the lambdas without a capture; a value known
    // only at run time would have to be captured.
    const int n = 12;
    const struct {
        const char* name;
        int width, height;
        std::function<Colour(int, int)> colourAt;
    } pictures[] = {
        {"image_btn.gif", 40, 20, [](int x, int y) { return button(x, y, false); }},
        {"image_btn_dn.gif", 40, 20, [](int x, int y) { return button(x, y, true); }},
        // A note: a yellow sheet with lines.
        {"anno.gif", n, n, [](int x, int y) {
             // Inside the black edge the lines fall on rows 3, 6 and 9, from column 3 to column 8.
             return edge(x, y, n, n) ? Black : (y % 3 == 0 && x > 2 && x < n - 3) ? Dark : Yellow;
         }},
        {"no_anno.gif", n, n, [](int x, int y) { return edge(x, y, n, n) ? Grey : White; }},
        {"no_anno_bold.gif", n, n, [](int x, int y) { return edge(x, y, n, n, 2) ? Black : White; }},
        // Placing: a plus to add a note, a pencil stroke to edit one.
        {"click_to_add.gif", n, n, [](int x, int y) {
             return (x == n / 2 || y == n / 2) && !edge(x, y, n, n) ? Blue : White;
         }},
        {"click_to_edit.gif", n, n, [](int x, int y) {
             // Two neighbouring diagonals, x + y = 11 and 12, make a stroke rising to the right.
             return (x + y == n - 1 || x + y == n) && !edge(x, y, n, n) ? Blue : White;
         }},
    };
    for (const auto& p : pictures)
        writeFile(folder + "/" + p.name, picture(p.width, p.height, p.colourAt));
    // The articles' style sheet.
    const std::string css = "body { font-family: Arial, sans-serif; font-size: 10pt; }\n"
                            "h1 { font-size: 14pt; color: #1f3f7f; }\n"
                            "table b { font-size: 9pt; }\n";
    // The name comes from the constant the articles use, so the two cannot drift apart. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(folder + "/" + kSampleStyleSheet + ".css", std::ios::binary) << css;
}

}  // namespace kez::sample
