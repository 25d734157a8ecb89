/*
 * Makes sample figures in memory and encodes each into the "images" folder with a codec chosen by
 * name. Line drawings become bilevel or 16-colour images, and the photograph is computed from
 * pixel positions. Pixels are set through the tagHybridImage pointer an image converts to; codec
 * headers and text records are attached afterwards, but before writeImageFile, which encodes the
 * image as it then stands.
 */
#include "tools/sample/SampleImages.h"

#include <cmath>
#include <stdexcept>

namespace kez::sample {

BrimoltImage bilevelImageOf(const LineDrawing& drawing, int resolution)
{
    BrimoltImage image(drawing.width, drawing.height, 1);
    tagHybridImage* record = image;
    // Inverts whole bytes, so a drawing byte 0xF0 becomes 0x0F. Row y of the drawing starts at y *
    // stride().
    for (int y = 0; y < drawing.height; ++y)
        for (int b = 0; b < drawing.stride(); ++b)
            record->rows[y][b] = std::uint8_t(~drawing.rows[std::size_t(y * drawing.stride() + b)]);
    CodecHeader header;
    header.resolution = resolution;
    image.codecHeader(header);
    return image;
}

void writeImageFile(BrimoltImage& image, const std::string& codec, const std::string& hostPath)
{
    // A nonzero result means failure; the exception keeps a figure from being left out unnoticed.
    if (image.writeImg(hostPath, codec) != 0)
        throw std::runtime_error("cannot encode " + hostPath + " as " + codec);
}

BrimoltImage colourFigure(const LineDrawing& drawing)
{
    BrimoltImage image(drawing.width, drawing.height, 8);
    tagHybridImage* record = image;
    const RGBQUAD palette[16] = {
        {255, 255, 255, 0}, {128, 0, 0, 0},   {0, 128, 0, 0},     {0, 0, 192, 0},
        {0, 200, 255, 0},   {255, 200, 0, 0}, {200, 200, 200, 0}, {64, 64, 64, 0},
        {0, 0, 0, 0},       {255, 0, 255, 0}, {0, 255, 0, 0},     {255, 128, 128, 0},
        {128, 255, 255, 0}, {0, 128, 255, 0}, {255, 0, 0, 0},     {32, 32, 32, 0}};
    for (int i = 0; i < 16; ++i)
        record->palette[i] = palette[i];
    record->header.biClrUsed = 16;
    for (int y = 0; y < drawing.height; ++y)
        for (int x = 0; x < drawing.width; ++x) {
            std::uint8_t colour = drawing.ink(x, y) ? 1 : 0;
            // Ink wins over the coloured areas. Blank paper is cut into cells of 64 x 48 pixels,
            // and a cell is coloured when its column plus row is a multiple of 5. In a 480 x 320
            // drawing the sums run from 0 to 13, so 0, 5 and 10 are coloured, with indices 2, 7
            // and 12.
            if (!colour && (x / 64 + y / 48) % 5 == 0)
                colour = std::uint8_t(2 + (x / 64 + y / 48) % 13);
            record->rows[y][x] = colour;
        }
    CodecHeader header;
    header.resolution = 200;
    // The image keeps a byte per pixel, but 4 bits are enough because the highest index written
    // above is 14.
    header.bitsPerPixel = 4;
    image.codecHeader(header);
    return image;
}

BrimoltImage photograph(int width, int height)
{
    BrimoltImage image(width, height, 24);
    tagHybridImage* record = image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - width * 0.35, y - height * 0.4) / width;
            std::uint8_t* p = record->rows[y] + 3 * x;
            // Falls with the distance from the highlight and is clamped, since converting a
            // negative double to an unsigned byte is undefined. At 160 x 120 the far corner has d
            // of about 0.78, which would give -4.6. The other two bytes stay below 256 by their
            // formulas.
            p[0] = std::uint8_t(std::max(0.0, 230 - 300 * d));
            p[1] = std::uint8_t(60 + 120 * y / height);
            p[2] = std::uint8_t(90 + 100 * x / width);
        }
    return image;
}

void writeSampleImages(const SampleInstallation& installation)
{
    const std::string folder = installation.file("images");
    makeFolders(folder);
    auto path = [&](const char* name) { return folder + "/" + name; };

    BrimoltImage wiring = bilevelImageOf(drawLineArt(800, 600, 1), 200);
    writeImageFile(wiring, "Brimolt Arith", path("wiring.arith"));

    BrimoltImage callouts = bilevelImageOf(drawLineArt(640, 480, 2), 300);
    callouts.textRecs({TextRect{40, 30, 120, 44, 1, 0, "FUEL PUMP RELAY"},
                       TextRect{300, 200, 360, 214, 2, 0, "C201"},
                       TextRect{300, 220, 400, 234, 2, 1, "BLK/WHT 0.8"}});
    writeImageFile(callouts, "Brimolt ArithT", path("callouts.aritht"));

    BrimoltImage legacy = bilevelImageOf(drawLineArt(512, 384, 3), 200);
    CodecHeader descriptor;
    descriptor.kind = 16;  // a 200 dots-per-inch figure
    descriptor.checkWord = 0x42524D54;
    legacy.codecHeader(descriptor);
    writeImageFile(legacy, "Legacy Arith", path("connector.legacy"));

    BrimoltImage colour = colourFigure(drawLineArt(480, 320, 4));
    writeImageFile(colour, "BRACOLOR", path("harness.brac"));

    // The GIF and PNG figures as the programs make them from a stored piece: turned and
    // shrunk into grey levels.
    BrimoltImage piece = bilevelImageOf(drawLineArt(640, 480, 5), 200);
    // Both calls change `piece` itself, so the GIF and the PNG are encoded from the same turned
    // and shrunk picture.
    piece.rotate(90);
    piece.reduce(2, 1);
    writeImageFile(piece, "Gif", path("figure.gif"));
    writeImageFile(piece, "Png", path("figure.png"));

    BrimoltImage photo = photograph(160, 120);
    writeImageFile(photo, "Png", path("photo.png"));
    writeImageFile(photo, "Jpeg", path("photo.jpg"));
}

}  // namespace kez::sample
