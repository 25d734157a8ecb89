#include "platform/browser/ImageDecoder.h"

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace platform::browser {

namespace {

// Within the bounds; left out (past the pixels, or no time to decode it): its size alone when
// the limits ask for it; refused.
enum class Fit { Within, LeftOut, Refused };

Fit fitOf(long long width, long long height, const PictureLimits& limits)
{
    if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide)
        return Fit::Refused;
    if (width * height > limits.maxPixels || limits.maxDecodeTime <= std::chrono::milliseconds(0))
        return Fit::LeftOut;
    return Fit::Within;
}

// A picture left out: its size alone when the limits ask for it.
std::shared_ptr<const Picture> leftOutPicture(long long width, long long height,
                                              const PictureLimits& limits)
{
    if (limits.pastThePixels != PastThePixels::SizeOnly ||
        fitOf(width, height, limits) != Fit::LeftOut)
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    picture->leftOut = true;
    return picture;
}

std::shared_ptr<Picture> newPicture(int width, int height)
{
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return picture;
}

std::shared_ptr<const Picture> decodePng(std::string_view bytes, const PictureLimits& limits)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return nullptr;
    if (fitOf(image.width, image.height, limits) != Fit::Within) {
        png_image_free(&image);
        return leftOutPicture(image.width, image.height, limits);
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    auto picture = newPicture(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr))
        return nullptr;
    for (std::uint32_t p : picture->pixels)
        if ((p >> 24) != 0xFF) {
            picture->transparent = true;
            break;
        }
    return picture;
}

struct GifInput {
    std::string_view bytes;
    size_t at = 0;
};

int readGif(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* in = static_cast<GifInput*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(std::max(length, 0)), in->bytes.size() - in->at);
    std::memcpy(buffer, in->bytes.data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

// The first image of a GIF over its logical screen; pixels outside it are transparent.
std::shared_ptr<const Picture> decodeGif(std::string_view bytes, const PictureLimits& limits)
{
    GifInput input{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, readGif, &error);
    if (!gif)
        return nullptr;
    struct Closer {
        GifFileType* gif;
        ~Closer()
        {
            int e = 0;
            DGifCloseFile(gif, &e);
        }
    } closer{gif};
    if (fitOf(gif->SWidth, gif->SHeight, limits) != Fit::Within)
        return leftOutPicture(gif->SWidth, gif->SHeight, limits);
    int transparentIndex = -1;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
                return nullptr;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1))
                transparentIndex = ext[4];
            while (ext)
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
                    return nullptr;
        }
    } while (record != IMAGE_DESC_RECORD_TYPE && record != TERMINATE_RECORD_TYPE);
    if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR)
        return nullptr;
    const GifImageDesc& desc = gif->Image;
    if (fitOf(desc.Width, desc.Height, limits) != Fit::Within)
        return nullptr;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
        return nullptr;
    auto picture = newPicture(gif->SWidth, gif->SHeight);
    picture->transparent = desc.Left > 0 || desc.Top > 0 || desc.Left + desc.Width < gif->SWidth ||
                           desc.Top + desc.Height < gif->SHeight || transparentIndex >= 0;
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    auto putRow = [&](int row) {
        int y = desc.Top + row;
        for (int x = 0; x < desc.Width; ++x) {
            int px = desc.Left + x;
            int index = line[static_cast<size_t>(x)];
            if (y >= gif->SHeight || px >= gif->SWidth || index == transparentIndex ||
                index >= map->ColorCount)
                continue;
            const GifColorType& c = map->Colors[index];
            picture->pixels[static_cast<size_t>(y) * gif->SWidth + px] =
                0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue;
        }
    };
    if (desc.Interlace) {
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < desc.Height; row += kStep[pass]) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                    return picture;  // what was read so far
                putRow(row);
            }
    } else {
        for (int row = 0; row < desc.Height; ++row) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                return picture;
            putRow(row);
        }
    }
    return picture;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Reads the scans of a picture of several (progressive, or a scan a component) into libjpeg's
// buffer of coefficients, up to the end, the scan past the bound or the deadline; false when it
// stopped short. One call of jpeg_consume_input reads a row of blocks.
bool readScans(jpeg_decompress_struct& info, const PictureLimits& limits,
               std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int status = jpeg_consume_input(&info);
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED)
            return true;
        if (status == JPEG_REACHED_SOS && info.input_scan_number > limits.maxScans)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

std::shared_ptr<const Picture> decodeJpeg(std::string_view bytes, const PictureLimits& limits)
{
    const auto started = std::chrono::steady_clock::now();
    // No C++ object with a destructor lives between setjmp and a longjmp to it.
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegQuiet;
    // Set after setjmp and read after a longjmp: volatile.
    Picture* volatile raw = nullptr;
    unsigned char* volatile row = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        delete raw;
        delete[] row;
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    if (fitOf(info.image_width, info.image_height, limits) != Fit::Within) {
        const long long width = info.image_width;
        const long long height = info.image_height;
        jpeg_destroy_decompress(&info);
        return leftOutPicture(width, height, limits);
    }
    info.out_color_space = JCS_RGB;
    // A picture of several scans is shown from the scans read (libjpeg's buffered image): left
    // to itself libjpeg would read them all before the first row.
    const bool scans = jpeg_has_multiple_scans(&info);
    info.buffered_image = scans;
    jpeg_start_decompress(&info);
    bool whole = true;
    if (scans) {
        whole = readScans(info, limits, started + limits.maxDecodeTime);
        // The last scan read whole: asking for rows of one read part way would read the rest.
        int shown = info.input_scan_number;
        if (!whole && !jpeg_input_complete(&info))
            shown = std::max(1, shown - 1);
        jpeg_start_output(&info, shown);
    }
    raw = new Picture;
    raw->width = static_cast<int>(info.output_width);
    raw->height = static_cast<int>(info.output_height);
    raw->pixels.assign(static_cast<size_t>(raw->width) * raw->height, 0xFF000000u);
    row = new unsigned char[static_cast<size_t>(raw->width) * 3];
    // The rows take time in proportion to the pixels, as a PNG's do: they are not timed.
    while (info.output_scanline < info.output_height) {
        unsigned char* rows[1] = {row};
        unsigned y = info.output_scanline;
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        std::uint32_t* out = raw->pixels.data() + static_cast<size_t>(y) * raw->width;
        for (int x = 0; x < raw->width; ++x)
            out[x] = 0xFF000000u | (row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
    }
    raw->partial = !whole;
    // What is left of the input is not read: finishing would read it.
    jpeg_destroy_decompress(&info);
    delete[] row;
    return std::shared_ptr<const Picture>(raw);
}

}  // namespace

std::shared_ptr<const Picture> decodePicture(std::string_view bytes, const PictureLimits& limits)
{
    if (bytes.substr(0, 4) == "GIF8")
        return decodeGif(bytes, limits);
    if (bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n")
        return decodePng(bytes, limits);
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF")
        return decodeJpeg(bytes, limits);
    return nullptr;
}

}  // namespace platform::browser
