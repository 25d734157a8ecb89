// kezimage INPUT OUTPUT.gif|.png|.pbm: converts an image in any format the image library reads
// (recognized by the library's codecs in their order) into GIF, PNG or a portable bitmap.
// kezimage --adb FILE --node OFFSET --piece N OUTPUT.gif|.png|.pbm: writes piece N (from 0) of
// the image record at OFFSET of a data base, decoded as the program decodes it.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "images/dbimage/DbImage.h"
#include "images/dbimage/ImageDecoders.h"
#include "images/library/BrimoltImage.h"
#include "platform/os/AtomicFile.h"
#include "tools/ToolArguments.h"

namespace {

using kez::BrimoltImage;
using kez::tagHybridImage;

std::string extensionOf(const std::string& name)
{
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// GIF holds 8-bit images only.
bool toIndexed(BrimoltImage& image)
{
    const tagHybridImage* r = image;
    switch (r->header.biBitCount) {
    case 1:
        return image.reduce(1, 1) == 0;  // two grey levels
    case 4:
        return image.scaleImage(1.0) == 0;  // the 3-3-2 colours
    case 24:
        return image.convertTrueColorTo8Bit() == 0;
    default:
        return true;
    }
}

// Whether a palette colour or an RGB pixel prints black in a bitmap: darker than middle grey.
bool isDark(int red, int green, int blue) { return (red + green + blue) / 3 < 128; }

// The bits of one row of a deeper image, 1 for dark pixels.
void packDarkPixels(const tagHybridImage& r, int y, int width, std::uint8_t* out)
{
    const std::uint8_t* p = r.rows[y];
    const int bits = r.header.biBitCount;
    for (int x = 0; x < width; ++x) {
        bool dark;
        if (bits == 24) {
            dark = isDark(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
        } else {
            const int index = bits == 4 ? (x % 2 ? p[x / 2] & 15 : p[x / 2] >> 4) : p[x];
            const kez::RGBQUAD& c = r.palette[index];
            dark = isDark(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
        if (dark)
            out[x / 8] = std::uint8_t(out[x / 8] | (0x80 >> (x % 8)));
    }
}

// A bilevel row's output bytes: (in & keep) ^ flip, where keep and flip are 0x00 or 0xFF; eight
// bytes at a time.
void convertBilevelRow(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes,
                       std::uint8_t keep, std::uint8_t flip)
{
    constexpr std::uint64_t kEveryByte = 0x0101010101010101;
    const std::uint64_t keepWord = keep * kEveryByte, flipWord = flip * kEveryByte;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        word = (word & keepWord) ^ flipWord;
        std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < bytes; ++i)
        out[i] = std::uint8_t((in[i] & keep) ^ flip);
}

// Binary PBM: 1 is black. Bilevel rows are taken a byte at a time, inverted or not by their
// palette; pixels of deeper images are black when darker than middle grey.
bool writePbm(BrimoltImage& image, const std::string& path)
{
    // A picture at the record's origin (a decoded page) is read in place; one moved inside its
    // record (turned or flipped) from a copy of its visible part.
    std::optional<BrimoltImage> copy;
    if (!image.visibleFromOrigin())
        copy.emplace(image.visiblePart());
    BrimoltImage& visible = copy ? *copy : image;
    const tagHybridImage& r = *static_cast<const tagHybridImage*>(visible);
    const int width = int(visible.visibleWidth()), height = int(visible.visibleHeight());
    const std::size_t stride = std::size_t(width + 7) / 8;
    // The copy can be made again from its input: no wait for the disk.
    platform::AtomicFile file(path, platform::AtomicFile::Durability::Replaceable);
    file.write("P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n");
    // The bits past the width in a row's last byte stay 0.
    const std::uint8_t lastMask = std::uint8_t(0xFF << ((8 - width % 8) % 8));
    std::string row(stride, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(row.data());
    const bool dark0 = isDark(r.palette[0].rgbRed, r.palette[0].rgbGreen, r.palette[0].rgbBlue);
    const bool dark1 = isDark(r.palette[1].rgbRed, r.palette[1].rgbGreen, r.palette[1].rgbBlue);
    // A bilevel pixel's output bit is its own bit, its inverse, or a constant.
    const std::uint8_t keep = dark0 == dark1 ? 0x00 : 0xFF;
    const std::uint8_t flip = dark0 ? 0xFF : 0x00;
    for (int y = 0; y < height && file.ok() && stride > 0; ++y) {
        if (r.header.biBitCount == 1) {
            convertBilevelRow(r.rows[y], out, stride, keep, flip);
        } else {
            std::fill(row.begin(), row.end(), '\0');
            packDarkPixels(r, y, width, out);
        }
        out[stride - 1] &= lastMask;
        file.write(row);
    }
    return file.commit();
}

struct Options {
    std::string input;  // an image file, or with a node offset a data base
    std::optional<std::int32_t> node;
    std::int32_t piece = 0;
    std::string output;
};

bool parseOptions(int argc, char** argv, Options& options)
{
    if (argc == 3) {
        options.input = argv[1];
        options.output = argv[2];
        return !kez::tools::isOption(options.input) && !kez::tools::isOption(options.output);
    }
    if (argc != 8)
        return false;
    std::int32_t node = 0;
    for (int i = 1; i < 7; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        bool understood = true;
        if (flag == "--adb")
            options.input = value;
        else if (flag == "--node")
            understood = kez::tools::parseNumber(value, node);
        else if (flag == "--piece")
            understood = kez::tools::parseNumber(value, options.piece, 0, INT32_MAX);
        else
            understood = false;
        if (!understood)
            return false;
    }
    options.node = node;
    options.output = argv[7];
    return !options.input.empty() && node != 0;
}

// The piece as the image library holds it.
BrimoltImage readPiece(const Options& options)
{
    kez::KezDbFile db(options.input);
    kez::DbImage figure(kez::DbImage::imageNodeAt(db, *options.node));
    kez::DbImagePiece& piece = figure.piece(options.piece);
    const kez::ImagePiece& stored = piece.descriptor();
    std::printf("%s: node %d piece %d of %d, compression %d, orientation %d, %d x %d, %d bytes\n",
                options.input.c_str(), *options.node, options.piece, figure.pieceCount(),
                stored.compression, stored.orientation, piece.width(), piece.height(),
                piece.dataLength());
    return kez::imageOfPiece(piece.decompression());
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: kezimage INPUT OUTPUT.gif|.png|.pbm\n"
        "       kezimage --adb FILE --node OFFSET --piece N OUTPUT.gif|.png|.pbm\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    Options options;
    if (!parseOptions(argc, argv, options))
        return kez::tools::usageError(kUsage);
    // Host paths, relative ones taken from the current folder.
    const std::string input = std::filesystem::absolute(options.input).string();
    const std::string output = std::filesystem::absolute(options.output).string();
    const std::string format = extensionOf(output);
    if (format != "gif" && format != "png" && format != "pbm") {
        std::fprintf(stderr, "kezimage: the output must end in .gif, .png or .pbm\n");
        return 2;
    }
    kez::registerImageDecoders();
    try {
        BrimoltImage image = options.node ? readPiece(options) : BrimoltImage(input);
        const tagHybridImage* r = image;
        std::printf("%s: %ld x %ld pixels, %d bits per pixel, %ld dots per inch\n", input.c_str(),
                    image.visibleWidth(), image.visibleHeight(), r->header.biBitCount,
                    image.resolution());
        if (!image.whole()) {
            std::fprintf(stderr, "kezimage: %s is damaged: its image data ends early\n",
                         input.c_str());
            return 1;
        }
        bool written = false;
        if (format == "pbm")
            written = writePbm(image, output);
        else if (format == "gif")
            written = toIndexed(image) && image.writeImg(output, "Gif") == 0;
        else
            written = image.writeImg(output, "Png") == 0;
        if (!written) {
            std::fprintf(stderr, "kezimage: cannot write %s\n", output.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kezimage: %s\n", e.what());
        return 1;
    }
    std::printf("%s written\n", output.c_str());
    return 0;
}
