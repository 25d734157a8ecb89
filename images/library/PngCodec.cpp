/*
 * Converts between PNG data in memory and image records through libpng. For reading, decompress
 * fills a job and readPng calls back prepareRows once the size is known, so libpng writes straight
 * into a PixelBuffer that is installed only after the whole picture was read. For writing,
 * compress checks the image, writePng sends its rows through pngWrite into a growing buffer, and
 * the result is handed over. A libpng error jumps back into readPng or writePng, which clean up
 * and return false.
 */
#include "images/library/PngCodec.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "images/library/PixelBuffer.h"

namespace kez {

namespace {

// libpng reports errors by longjmp. The functions between the setjmp and libpng (readPng,
// writePng and the callbacks) are plain C: they hold no object with a destructor, and whatever
// they allocate is reached through the job record, which the C++ caller owns and cleans up.

struct PngReadJob {
    const std::uint8_t* data;
    std::size_t size;
    // Never exceeds size: pngRead checks before it advances, so size - position cannot wrap.
    std::size_t position;
    // Called once the picture's size is known: sets `rows` to `height` rows of at least
    // `rowBytes` bytes. Must not throw; false ends the read.
    bool (*prepare)(PngReadJob* job);
    // The PixelBuffer that prepareRows allocates; decompress owns it.
    void* context;
    std::uint32_t width;
    std::uint32_t height;
    int colour;  // 3 channels, else 1
    // Row length after the transformations, not as stored in the PNG.
    std::size_t rowBytes;
    std::uint8_t** rows;
    png_color palette[256];
    // 0 when the PNG has no palette.
    int paletteSize;
};

struct PngWriteJob {
    const tagHybridImage* image;
    std::uint8_t* buffer;  // malloc'ed; the caller frees it
    std::size_t capacity;
    std::size_t length;
};

// libpng requires that an error handler does not return; the message is dropped.
[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Replaces libpng's default handler, which prints to stderr.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t n)
{
    auto* job = static_cast<PngReadJob*>(png_get_io_ptr(png));
    if (n > job->size - job->position)
        png_error(png, "read past the end of the PNG");
    std::memcpy(out, job->data + job->position, n);
    job->position += n;
}

void pngWrite(png_structp png, png_bytep in, png_size_t n)
{
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    if (n > job->capacity - job->length) {
        // Doubling keeps the number of reallocations low, and adding n makes the block fit even
        // from zero: 8 bytes into an empty buffer give capacity 8, and 8 more give 24.
        std::size_t capacity = job->capacity * 2 + n;
        auto* grown = static_cast<std::uint8_t*>(std::realloc(job->buffer, capacity));
        // A failed realloc leaves the old block valid and still in the job, so compress can free
        // it.
        if (!grown)
            png_error(png, "out of memory");
        job->buffer = grown;
        job->capacity = capacity;
    }
    std::memcpy(job->buffer + job->length, in, n);
    job->length += n;
}

// Nothing is buffered here, but without a function libpng would use its default, which treats the
// job pointer as a stdio file.
void pngFlush(png_structp) {}

bool readPng(PngReadJob* job)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // png and info are assigned before setjmp and stay unchanged until the cleanup, so their
    // values are still defined after a longjmp.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, job, pngRead);
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (depth == 16)
        png_set_strip_16(png);
    // Gives each pixel its own byte, as an 8-bit image needs.
    if (depth < 8)
        png_set_packing(png);
    if (type & PNG_COLOR_MASK_ALPHA)  // grey and colour alike: alpha is not kept
        png_set_strip_alpha(png);
    // Scales grey samples to the full range, so a 1-bit 1 becomes 255. Palette indices are
    // excluded, since scaling would make them point at other entries.
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    png_set_interlace_handling(png);
    // Must follow the transformations and precede png_get_rowbytes, which otherwise reports the
    // row length of the untransformed data.
    png_read_update_info(png, info);

    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    // The palette type also carries the colour bit but has one index per pixel, so it counts as
    // one channel.
    job->colour = (type & PNG_COLOR_MASK_COLOR) && type != PNG_COLOR_TYPE_PALETTE;
    job->rowBytes = png_get_rowbytes(png, info);
    png_colorp palette = nullptr;
    job->paletteSize = 0;
    if (png_get_PLTE(png, info, &palette, &job->paletteSize) && palette) {
        if (job->paletteSize > 256)
            job->paletteSize = 256;
        // The palette belongs to info and is gone after the destroy call, so the job keeps a copy.
        std::memcpy(job->palette, palette, sizeof(png_color) * std::size_t(job->paletteSize));
    }
    if (!job->prepare(job)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Handles all interlace passes itself. Chunks after the picture data are not read.
    png_read_image(png, job->rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool writePng(PngWriteJob* job)
{
    const tagHybridImage& image = *job->image;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, job, pngWrite, pngFlush);
    const int bits = image.header.biBitCount;
    if (bits == 24) {
        png_set_IHDR(png, info, std::uint32_t(image.header.biWidth), std::uint32_t(image.rowCount),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
    } else {
        // Grey images also take this path, with their ramp as the palette.
        png_set_IHDR(png, info, std::uint32_t(image.header.biWidth), std::uint32_t(image.rowCount),
                     bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[256];
        const int entries = 1 << bits;
        const std::uint32_t used = image.header.biClrUsed;
        // The palette is written at full size so that any pixel value has an entry: an 8-bit image
        // with 16 colours gets 240 black ones. A biClrUsed of 0 means all entries are set.
        for (int i = 0; i < entries; ++i) {
            const bool set = used == 0 || std::uint32_t(i) < used;
            const RGBQUAD& c = image.palette[i];
            palette[i] = set ? png_color{c.rgbRed, c.rgbGreen, c.rgbBlue} : png_color{0, 0, 0};
        }
        png_set_PLTE(png, info, palette, entries);
    }
    png_write_info(png, info);
    png_write_image(png, image.rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool prepareRows(PngReadJob* job)
{
    auto* rows = static_cast<PixelBuffer*>(job->context);
    const long long width = paddedTo4(job->width);
    const long long stride = width * (job->colour ? 3 : 1);
    // The rowBytes test makes sure that libpng's rows fit: a colour picture 10 pixels wide needs
    // 30 bytes and gets 36. The 0xFF fill makes the padding white in colour and grey images.
    if (job->width == 0 || job->rowBytes > std::size_t(stride) ||
        !rows->allocate(paddedTo4(job->height), stride, 0xFF))
        return false;
    job->rows = rows->rowPointers();
    return true;
}

}  // namespace

// Compares the first six of the signature's eight bytes.
int Png::recognize()
{
    return input_ && inputLength_ >= 6 && png_sig_cmp(input_, 0, 6) == 0;
}

int Png::decompress(CodecHeader& header, tagHybridImage& image, std::vector<TextRecord>&)
{
    if (!input_)
        return -1;
    PixelBuffer rows;
    PngReadJob job{};
    job.data = input_;
    job.size = std::size_t(inputLength_);
    job.context = &rows;
    job.prepare = prepareRows;
    // The image has not been touched yet, so a failed read leaves it as it was.
    if (!readPng(&job))
        return -1;
    // Must round as prepareRows does, or the header would not match the rows.
    const long long width = paddedTo4(job.width);
    image.reserved[0] = image.reserved[1] = 0;
    setHeader(image, width, job.colour ? 24 : 8, std::uint32_t(job.paletteSize));
    rows.install(image);
    clearPalette(image);
    // libpng stores red first, RGBQUAD blue first.
    for (int i = 0; i < job.paletteSize; ++i)
        image.palette[i] =
            RGBQUAD{job.palette[i].blue, job.palette[i].green, job.palette[i].red, 0};
    // A palette PNG must carry a palette, so a one-channel picture without one is grey.
    if (!job.colour && job.paletteSize == 0) {  // grey levels
        setGreyRamp(image);
        image.header.biClrUsed = 256;
    }
    header = standardHeader(image, image.header.biBitCount);
    // Records the size before padding: a 10 x 7 picture sits in a 12 x 8 image.
    setDecodedSize(job.width, job.height);
    return 0;
}

int Png::compress(CodecHeader& header, const tagHybridImage& image,
                  std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>&)
{
    const int bits = image.header.biBitCount;
    // writePng relies on these checks: it shifts by the bit count and converts the sizes to
    // unsigned.
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || !image.rows ||
        image.header.biWidth <= 0 || image.rowCount <= 0)
        return -1;
    PngWriteJob job{};
    job.image = &image;
    const bool written = writePng(&job);
    if (written) {
        handOver(job.buffer, job.length, header, out);
        header.width = image.header.biWidth;
        header.height = image.rowCount;
    }
    // Runs after success and failure alike, since a failed write can leave a partly filled buffer;
    // free accepts null if nothing was written.
    std::free(job.buffer);
    return written ? 0 : -1;
}

}  // namespace kez
