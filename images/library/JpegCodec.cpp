#include "images/library/JpegCodec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "images/library/PixelBuffer.h"

namespace kez {

namespace {

// libjpeg's fatal errors leave through longjmp. The functions between the setjmp and libjpeg
// (readJpeg, writeJpeg, the managers' callbacks) are plain C: they hold no object with a
// destructor, and what they allocate is reached through the job record, which the C++ caller
// owns and cleans up.

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void silent(j_common_ptr) {}

// libjpeg's standard error manager, with fatal errors jumping back and warnings kept quiet.
jpeg_error_mgr* jumpingErrors(ErrorManager& errors)
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.output_message = silent;
    return &errors.pub;
}

// The memory source: the whole file is the one buffer.
void initSource(j_decompress_ptr) {}
boolean fillInput(j_decompress_ptr cinfo)
{
    std::fputs("Error:  fill_input_buffer called, brimoltSrc\n", stderr);
    ERREXIT(cinfo, JERR_INPUT_EOF);  // a truncated file: stop instead of waiting for more
    return FALSE;
}
void skipInput(j_decompress_ptr cinfo, long n)
{
    if (n <= 0)
        return;
    if (std::size_t(n) > cinfo->src->bytes_in_buffer)
        fillInput(cinfo);
    cinfo->src->next_input_byte += n;
    cinfo->src->bytes_in_buffer -= std::size_t(n);
}
void termSource(j_decompress_ptr) {}

struct JpegReadJob {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t maxBytes;
    // Called once the picture's size is known: sets `rows` to `height` rows of at least
    // width x components bytes. Must not throw; false ends the read.
    bool (*prepare)(JpegReadJob* job);
    void* context;
    unsigned width;
    unsigned height;
    int components;
    std::uint8_t** rows;
};

bool readJpeg(JpegReadJob* job)
{
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_source_mgr source;
    cinfo.err = jumpingErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    source.init_source = initSource;
    source.fill_input_buffer = fillInput;
    source.skip_input_data = skipInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
    source.next_input_byte = job->data;
    source.bytes_in_buffer = job->size;
    cinfo.src = &source;

    jpeg_read_header(&cinfo, TRUE);
    // Refuse pictures larger than an image may be before libjpeg allocates for them.
    if (std::uint64_t(cinfo.image_width) * cinfo.image_height *
            std::uint64_t(cinfo.num_components) >
        job->maxBytes) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_RGB;
        break;
    default:
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    job->width = cinfo.output_width;
    job->height = cinfo.output_height;
    job->components = cinfo.output_components;
    if (!job->prepare(job)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = job->rows[cinfo.output_scanline];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The memory destination grows its buffer (malloc'ed; the caller frees it) as needed.
struct JpegWriteJob {
    jpeg_destination_mgr pub;  // first: the callbacks get it back as the job
    const tagHybridImage* image;
    std::uint8_t* buffer;
    std::size_t capacity;
    std::size_t length;
};

void initDestination(j_compress_ptr cinfo)
{
    auto* job = reinterpret_cast<JpegWriteJob*>(cinfo->dest);
    job->pub.next_output_byte = job->buffer;
    job->pub.free_in_buffer = job->capacity;
}
boolean emptyOutput(j_compress_ptr cinfo)
{
    auto* job = reinterpret_cast<JpegWriteJob*>(cinfo->dest);
    const std::size_t capacity = job->capacity * 2;
    auto* grown = static_cast<std::uint8_t*>(std::realloc(job->buffer, capacity));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    job->pub.next_output_byte = grown + job->capacity;
    job->pub.free_in_buffer = capacity - job->capacity;
    job->buffer = grown;
    job->capacity = capacity;
    return TRUE;
}
void termDestination(j_compress_ptr cinfo)
{
    auto* job = reinterpret_cast<JpegWriteJob*>(cinfo->dest);
    job->length = job->capacity - job->pub.free_in_buffer;
}

bool writeJpeg(JpegWriteJob* job)
{
    const tagHybridImage& image = *job->image;
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jumpingErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    job->pub.init_destination = initDestination;
    job->pub.empty_output_buffer = emptyOutput;
    job->pub.term_destination = termDestination;
    cinfo.dest = &job->pub;
    cinfo.image_width = JDIMENSION(image.header.biWidth);
    cinfo.image_height = JDIMENSION(image.rowCount);
    const bool colour = image.header.biBitCount == 24;
    cinfo.input_components = colour ? 3 : 1;
    cinfo.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = image.rows[cinfo.next_scanline];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool prepareRows(JpegReadJob* job)
{
    auto* rows = static_cast<PixelBuffer*>(job->context);
    const long long stride = paddedTo4(job->width) * (job->components == 3 ? 3 : 1);
    if ((job->components != 1 && job->components != 3) ||
        !rows->allocate((job->height + 31) / 32 * 32, stride, 0xFF))
        return false;
    job->rows = rows->rowPointers();
    return true;
}

}  // namespace

int Jpeg::recognize()
{
    static const std::uint8_t kStart[4] = {0xFF, 0xD8, 0xFF, 0xE0};
    return input_ && inputLength_ >= 11 && std::memcmp(input_, kStart, 4) == 0 &&
           std::memcmp(input_ + 6, "JFIF", 5) == 0;
}

int Jpeg::decompress(CodecHeader& header, tagHybridImage& image, std::vector<TextRecord>&)
{
    if (!input_)
        return -1;
    PixelBuffer rows;
    JpegReadJob job{};
    job.data = input_;
    job.size = std::size_t(inputLength_);
    job.maxBytes = PixelBuffer::kMaxBytes;
    job.context = &rows;
    job.prepare = prepareRows;
    if (!readJpeg(&job))
        return -1;
    const bool colour = job.components == 3;
    image.reserved[0] = image.reserved[1] = 0;
    setHeader(image, paddedTo4(job.width), colour ? 24 : 8, colour ? 0 : 256);
    rows.install(image);
    if (colour)
        clearPalette(image);
    else
        setGreyRamp(image);
    header = standardHeader(image, image.header.biBitCount);
    setDecodedSize(job.width, job.height);
    return 0;
}

int Jpeg::compress(CodecHeader& header, const tagHybridImage& image,
                   std::unique_ptr<std::uint8_t[]>& out, const std::vector<TextRecord>&)
{
    const int bits = image.header.biBitCount;
    if ((bits != 8 && bits != 24) || !image.rows || image.header.biWidth <= 0 ||
        image.rowCount <= 0)
        return -1;
    JpegWriteJob job{};
    job.image = &image;
    job.capacity = rowBytes(image) * std::size_t(image.rowCount) / 4 + 4096;
    job.buffer = static_cast<std::uint8_t*>(std::malloc(job.capacity));
    const bool written = job.buffer && writeJpeg(&job);
    if (written) {
        handOver(job.buffer, job.length, header, out);
        header.width = image.header.biWidth;
        header.height = image.rowCount;
    }
    std::free(job.buffer);
    return written ? 0 : -1;
}

}  // namespace kez
