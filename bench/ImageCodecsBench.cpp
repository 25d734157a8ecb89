// The image library side by side with the reference libraries, on the same pictures in one run:
// - the bilevel arithmetic decoder against JBIG-KIT's decoder (one resolution layer) on line
//   drawings of 1700 x 2200 and 3400 x 4400 pixels;
// - PNG and JPEG decoding through the library against libpng and libjpeg called directly (the
//   cost of the library's glue);
// - the GIF writer against giflib on the same 8-bit pictures.
// After the runs it prints the ratios. The reference libraries are used here only.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
extern "C" {
#include <jbig.h>  // a C header without its own extern "C"
}
// clang-format on

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/library/BilevelCoder.h"
#include "images/library/BrimoltImage.h"
#include "tools/sample/SampleDrawings.h"
#include "tools/sample/SampleImages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- Pictures and their encodings, made once.

struct LineArtCase {
    // Holds one line drawing with its two codings. lineArt() fills it once per size, so both
    // decoders work from the same rows and the decoded result can be compared with drawing.rows.
    kez::sample::LineDrawing drawing;
    Bytes kez;   // the library's arithmetic coding
    Bytes jbig;  // JBIG-KIT's, one layer
};

// Codes the drawing as a single bit plane and collects the output in memory. The encoder is handed
// a pointer to its input rows, so the bitmap copy has to stay alive until jbg_enc_out has
// returned.
Bytes jbigEncode(const kez::sample::LineDrawing& d)
{
    Bytes out;
    // The encoder's plane pointers are non-const while d is const, hence a copy.
    std::vector<std::uint8_t> bitmap = d.rows;
    unsigned char* planes[1] = {bitmap.data()};
    jbg_enc_state state;
    // The encoder delivers its output in chunks. The address of out comes back as the callback's
    // last argument, and each chunk is appended, so the order of the calls is the order of the
    // coded bytes.
    jbg_enc_init(&state, unsigned(d.width), unsigned(d.height), 1, planes,
                 [](unsigned char* data, size_t length, void* file) {
                     auto* o = static_cast<Bytes*>(file);
                     o->insert(o->end(), data, data + length);
                 },
                 &out);
    // Zero reductions gives one resolution layer, like the library's own coding. This must come
    // after jbg_enc_init and before jbg_enc_out, which codes with the settings it finds.
    jbg_enc_layers(&state, 0);
    jbg_enc_out(&state);
    jbg_enc_free(&state);
    return out;
}

// Makes the case for a size on the first call and returns the same object afterwards. The
// benchmarks call it ahead of their loops, so drawing and encoding are not timed. The reference
// stays valid because the static map keeps each case on the heap and nothing is erased.
const LineArtCase& lineArt(int width, int height)
{
    static std::map<std::pair<int, int>, std::unique_ptr<LineArtCase>> cases;
    auto& slot = cases[{width, height}];
    if (!slot) {
        auto c = std::make_unique<LineArtCase>(
            LineArtCase{kez::sample::drawLineArt(width, height, 11), {}, {}});
        c->kez =
            kez::encodeBilevelRows(c->drawing.rows.data(), std::size_t(width / 8), width, height);
        c->jbig = jbigEncode(c->drawing);
        // The slot is filled last: if drawing or encoding throws, it stays null and the next call
        // starts afresh instead of returning a half-made case.
        slot = std::move(c);
    }
    return *slot;
}

// Encodes through writeImg, which hands back a new[] buffer and its length, and copies that into a
// vector. A nonzero result throws, so the benchmarks don't start with an encoding missing.
Bytes encodeWith(kez::BrimoltImage& image, const char* codec)
{
    unsigned char* buffer = nullptr;
    long length = 0;
    if (image.writeImg(buffer, codec, length) != 0)
        throw std::runtime_error(std::string("cannot encode with ") + codec);
    // Ownership is taken before the copy, so the buffer is released even if allocating the vector
    // throws.
    std::unique_ptr<unsigned char[]> owned(buffer);
    return Bytes(buffer, buffer + length);
}

// An 8-bit grey figure, as the programs turn a stored piece into a picture.
kez::BrimoltImage greyFigure()
{
    kez::BrimoltImage figure =
        kez::sample::bilevelImageOf(kez::sample::drawLineArt(1700, 2200, 12), 200);
    // The summary counts this figure as 850 x 1100 pixels, half of 1700 x 2200 each way. A change
    // to the drawing size or the reduction needs the same change in printSummary().
    figure.reduce(2, 1);
    return figure;
}

// A colour photograph-like picture with fine detail.
kez::BrimoltImage colourPhoto()
{
    kez::BrimoltImage photo(1024, 768, 24);
    // The pointer refers to photo's own data, so writing through it fills the picture that is
    // returned.
    kez::tagHybridImage* r = photo;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            std::uint8_t* p = r->rows[y] + 3 * x;
            // The product of sine and cosine stays within -1 to 1, so the value stays within 28 to
            // 228 and fits a byte.
            p[0] = std::uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
            // The mask makes the ramp wrap, which gives sharp edges: on row 64 the value equals x,
            // so it climbs to 255 at x = 255 and falls back to 0 at x = 256.
            p[1] = std::uint8_t((x * y / 64) & 0xFF);
            // A smooth ramp down the picture: 0 on row 0, 127 on row 383 and 255 on row 767.
            p[2] = std::uint8_t(y * 255 / 767);
        }
    return photo;
}

// The inputs of the PNG, JPEG and GIF runs. Members are initialised in the order they are
// declared, so the three images must stay above the encodings made from them, and photo above
// photoIndexed.
struct Pictures {
    kez::BrimoltImage figure = greyFigure();
    kez::BrimoltImage photo = colourPhoto();
    // Converts a copy, since photo itself must stay at 24 bits for photoPng and photoJpeg below.
    kez::BrimoltImage photoIndexed = [this] {
        kez::BrimoltImage p(photo);
        p.convertTrueColorTo8Bit();
        return p;
    }();
    Bytes figurePng = encodeWith(figure, "Png");
    Bytes photoPng = encodeWith(photo, "Png");
    Bytes photoJpeg = encodeWith(photo, "Jpeg");
    Bytes figureJpeg = encodeWith(figure, "Jpeg");
};

// Built on the first call and kept until the program ends, so registerAll() can hold pointers into
// it.
const Pictures& pictures()
{
    static const Pictures p;
    return p;
}

// ---- Bilevel decoding

void kezBilevel(benchmark::State& state, int width, int height)
{
    // Fetched before the loop, so making the case on first use costs no measured time.
    const LineArtCase& c = lineArt(width, height);
    for (auto _ : state) {
        Bytes rows(c.drawing.rows.size());
        kez::decodeBilevelRows(
            c.kez.data(), c.kez.size(), width, height, rows.data(), std::size_t(width / 8));
        benchmark::DoNotOptimize(rows.data());
        // The count is tested first, so the comparison of all rows is skipped whenever it doesn't
        // read 1 and doesn't weigh on long runs.
        if (state.iterations() == 1 && rows != c.drawing.rows)
            state.SkipWithError("decoded rows differ");
    }
    // The value is the megapixels of one pass; the flag multiplies it by the iterations and
    // divides by the time. For 1700 x 2200 it is 3.74, so 100 passes in one second show 374 MP/s.
    state.counters["MP/s"] = benchmark::Counter(
        double(width) * height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(c.kez.size());
}

// Decodes the same drawing with a new decoder each pass. Setting up and freeing the decoder, and
// copying the coded bytes, are part of the measured time.
void jbigBilevel(benchmark::State& state, int width, int height)
{
    const LineArtCase& c = lineArt(width, height);
    for (auto _ : state) {
        Bytes coded = c.jbig;  // the decoder takes non-const bytes
        jbg_dec_state decoder;
        jbg_dec_init(&decoder);
        size_t used = 0;
        const int result = jbg_dec_in(&decoder, coded.data(), coded.size(), &used);
        // The result is tested first, so the image is fetched for comparison only after a complete
        // decode.
        if (result != JBG_EOK ||
            (state.iterations() == 1 && std::memcmp(jbg_dec_getimage(&decoder, 0),
                                            c.drawing.rows.data(), c.drawing.rows.size()) != 0))
            state.SkipWithError("JBIG-KIT decoding failed");
        // The image belongs to the decoder, so it has to be used before jbg_dec_free.
        benchmark::DoNotOptimize(jbg_dec_getimage(&decoder, 0));
        jbg_dec_free(&decoder);
    }
    state.counters["MP/s"] = benchmark::Counter(
        double(width) * height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(c.jbig.size());
}

// ---- PNG and JPEG decoding

void libraryDecode(benchmark::State& state, const Bytes& bytes)
{
    for (auto _ : state) {
        // No format is named here, so the same function serves the PNG and the JPEG runs.
        // Constructing and destroying the image are both timed, as the direct versions also
        // allocate and free their pixels in the loop.
        kez::BrimoltImage image(bytes.data(), int(bytes.size()));
        benchmark::DoNotOptimize(static_cast<kez::tagHybridImage*>(image)->pixels);
    }
}

// Decodes with plain libpng calls from memory into one contiguous block. The result is the
// baseline that overhead() sets against libraryDecode.
void libpngDirect(benchmark::State& state, const Bytes& bytes)
{
    // The read position for libpng's callback. A new one is made each pass, so every decode starts
    // at byte 0.
    struct Reader {
        const Bytes* bytes;
        std::size_t at;
    };
    for (auto _ : state) {
        Reader reader{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng asks for exactly n bytes at a time and expects them all. The callback copies them
        // and moves the position on, so the next request continues where this one ended.
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(p));
            std::memcpy(out, r->bytes->data() + r->at, n);
            r->at += n;
        });
        png_read_info(png, info);
        // These transforms bring samples to 8 bits and drop alpha. They must be set after
        // png_read_info and before png_read_update_info, which works out the row layout they lead
        // to.
        png_set_strip_16(png);
        png_set_packing(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        // Read after the update, so it is the size of a transformed row: 1024 RGB pixels take 3072
        // bytes.
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        const std::uint32_t height = png_get_image_height(png, info);
        Bytes pixels(rowBytes * height);
        // png_read_image wants a pointer for each row; these point into the one pixel block,
        // rowBytes apart.
        std::vector<png_bytep> rows(height);
        for (std::uint32_t y = 0; y < height; ++y)
            rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Decodes with plain libjpeg calls, one scanline at a time into one block, as the baseline for the
// library's JPEG decoding.
void libjpegDirect(benchmark::State& state, const Bytes& bytes)
{
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr errors;
        // The error manager must be in place before jpeg_create_decompress, which already reports
        // its errors through it.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        // The output colour space can be chosen only between reading the header and starting the
        // decompression. A grey picture skips this and keeps its one component per pixel.
        if (cinfo.jpeg_color_space == JCS_YCbCr)
            cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        // The output sizes are read after jpeg_start_decompress, which settles them.
        const std::size_t rowBytes =
            std::size_t(cinfo.output_width) * std::size_t(cinfo.output_components);
        Bytes pixels(rowBytes * cinfo.output_height);
        // jpeg_read_scanlines advances output_scanline, which both places the next row and ends
        // the loop.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + cinfo.output_scanline * rowBytes;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// ---- GIF writing

void kezGif(benchmark::State& state, const kez::BrimoltImage& picture)
{
    // writeImg is called on a private copy, because the picture arrives const.
    kez::BrimoltImage image(picture);
    for (auto _ : state) {
        unsigned char* buffer = nullptr;
        long length = 0;
        image.writeImg(buffer, "Gif", length);
        // writeImg hands over a new buffer each pass; without the release, memory would grow with
        // the iterations.
        delete[] buffer;
    }
    const kez::tagHybridImage* r = image;
    state.counters["MP/s"] = benchmark::Counter(double(r->header.biWidth) * r->rowCount / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Writes the same indexed picture through giflib into memory. The colour map, headers, rows and
// closing are timed together, as writeImg also produces a whole file in one call.
void giflibGif(benchmark::State& state, const kez::BrimoltImage& picture)
{
    kez::BrimoltImage image(picture);
    const kez::tagHybridImage* r = image;
    for (auto _ : state) {
        Bytes out;
        int error = 0;
        // giflib keeps the address of out as UserData. The callback must return the number of
        // bytes it took, since a smaller number counts as a write error.
        GifFileType* gif = EGifOpen(&out, [](GifFileType* f, const GifByteType* data, int n) {
            auto* o = static_cast<Bytes*>(f->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        }, &error);
        GifColorType colours[256];
        // Copied field by field, as the palette entries and giflib's colours order their
        // components differently.
        for (int i = 0; i < 256; ++i)
            colours[i] =
                GifColorType{r->palette[i].rgbRed, r->palette[i].rgbGreen, r->palette[i].rgbBlue};
        ColorMapObject* map = GifMakeMapObject(256, colours);
        // The map goes in as the global one, so the image descriptor below passes none of its own.
        // The order is fixed: screen, image, then exactly rowCount lines from the top.
        EGifPutScreenDesc(gif, r->header.biWidth, r->rowCount, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, r->header.biWidth, r->rowCount, false, nullptr);
        for (int y = 0; y < r->rowCount; ++y)
            EGifPutLine(gif, r->rows[y], r->header.biWidth);
        // Closing writes the end of the file and frees gif, so out is complete only after this.
        // The map made above is still the caller's and is freed separately.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(r->header.biWidth) * r->rowCount / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// ---- The comparison table printed after the runs.

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Notes each run's time on its way to the normal console output. Failed runs and aggregates
    // such as means are left out; with repetitions, the last one replaces those before it.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                milliseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Looks the runs up by name, so these strings must match the names built in registerAll(). A
    // pair lacking either time, for instance because of a filter, prints no line.
    void printSummary() const
    {
        std::printf("\nSide by side (same pictures, same run):\n");
        for (const char* size : {"1700x2200", "3400x4400"}) {
            const std::string ours = std::string("BilevelDecode/Kez/") + size;
            const std::string theirs = std::string("BilevelDecode/JBIG-KIT/") + size;
            speed("bilevel decode " + std::string(size), ours, theirs, "Kez", "JBIG-KIT",
                pixels(size));
        }
        overhead("PNG decode, 8-bit figure", "PngDecode/Library/figure", "PngDecode/libpng/figure");
        overhead("PNG decode, colour photo", "PngDecode/Library/photo", "PngDecode/libpng/photo");
        overhead(
            "JPEG decode, colour photo", "JpegDecode/Library/photo", "JpegDecode/libjpeg/photo");
        overhead(
            "JPEG decode, grey figure", "JpegDecode/Library/figure", "JpegDecode/libjpeg/figure");
        speed("GIF write, 8-bit figure", "GifWrite/Kez/figure", "GifWrite/giflib/figure", "Kez",
            "giflib", 850.0 * 1100);
        speed("GIF write, 8-bit photo", "GifWrite/Kez/photo", "GifWrite/giflib/photo", "Kez",
            "giflib", 1024.0 * 768);
    }

private:
    // Turns the size part of a name into a pixel count: "1700x2200" gives 3740000.
    static double pixels(const std::string& size)
    {
        int w = 0, h = 0;
        std::sscanf(size.c_str(), "%dx%d", &w, &h);
        return double(w) * h;
    }
    // Must be checked before the lookups below, as at() throws for a name that did not run.
    bool have(const std::string& a, const std::string& b) const
    {
        return milliseconds_.count(a) && milliseconds_.count(b);
    }
    // Pixels / 1000 / milliseconds is megapixels per second. With 3740000 pixels, 10 ms against 15
    // ms prints 374.0 and 249.3 MP/s and a ratio of 1.50x; above 1 means the first is faster.
    void speed(const std::string& what, const std::string& ours, const std::string& theirs,
               const char* ourName, const char* theirName, double pixelCount) const
    {
        if (!have(ours, theirs))
            return;
        const double a = milliseconds_.at(ours), b = milliseconds_.at(theirs);
        std::printf("  %-28s %s %8.1f MP/s   %s %8.1f MP/s   ratio %.2fx\n", what.c_str(), ourName,
                    pixelCount / 1e3 / a, theirName, pixelCount / 1e3 / b, b / a);
    }
    // Gives the library's extra time as a share of the direct time: 11 ms against 10 ms prints
    // +10.0%. A negative figure means the library was faster.
    void overhead(
        const std::string& what, const std::string& library, const std::string& direct) const
    {
        if (!have(library, direct))
            return;
        const double a = milliseconds_.at(library), b = milliseconds_.at(direct);
        std::printf("  %-28s library %7.2f ms   direct %7.2f ms   glue %+5.1f%%\n", what.c_str(), a,
            b, (a / b - 1) * 100);
    }

    // Time of one iteration by full benchmark name. It is in milliseconds only because every
    // registration asks for that unit, which the formulas above rely on.
    std::map<std::string, double> milliseconds_;
};

// Registers each library run next to its reference. The names are the keys of the summary, so a
// renamed run must be renamed in printSummary() too.
void registerAll()
{
    for (auto [w, h] : {std::pair{1700, 2200}, std::pair{3400, 4400}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("BilevelDecode/Kez/" + size).c_str(), kezBilevel, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BilevelDecode/JBIG-KIT/" + size).c_str(), jbigBilevel, w, h)
            ->Unit(benchmark::kMillisecond);
    }
    // Encodes all the pictures now, before anything is timed. The line drawings wait for their
    // first benchmark.
    const Pictures& p = pictures();
    struct Coded {
        const char* name;
        const Bytes* png;
        const Bytes* jpeg;
        const kez::BrimoltImage* indexed;
    };
    // The figure is 8-bit already and goes to the GIF writers as it is; the photo needs its
    // converted copy.
    for (const Coded& c : {Coded{"figure", &p.figurePng, &p.figureJpeg, &p.figure},
                           Coded{"photo", &p.photoPng, &p.photoJpeg, &p.photoIndexed}}) {
        const std::string n = c.name;
        benchmark::RegisterBenchmark(("PngDecode/Library/" + n).c_str(), libraryDecode, *c.png)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PngDecode/libpng/" + n).c_str(), libpngDirect, *c.png)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("JpegDecode/Library/" + n).c_str(), libraryDecode, *c.jpeg)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("JpegDecode/libjpeg/" + n).c_str(), libjpegDirect, *c.jpeg)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("GifWrite/Kez/" + n).c_str(), kezGif, *c.indexed)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("GifWrite/giflib/" + n).c_str(), giflibGif, *c.indexed)
            ->Unit(benchmark::kMillisecond);
    }
}

// --write-page FOLDER: the 3400 x 4400 line-art page of the bilevel runs as FOLDER/page.arith
// ("Brimolt Arith") and FOLDER/page.jbg (JBIG-KIT), for the whole-program comparison of
// bench/image-codecs-compare.sh.
int writePage(const std::string& folder)
{
    const LineArtCase& page = lineArt(3400, 4400);
    kez::BrimoltImage image = kez::sample::bilevelImageOf(page.drawing, 400);
    kez::sample::writeImageFile(image, "Brimolt Arith", folder + "/page.arith");
    std::FILE* file = std::fopen((folder + "/page.jbg").c_str(), "wb");
    const bool written = file && std::fwrite(page.jbig.data(), 1, page.jbig.size(), file) ==
                                     page.jbig.size();
    // The null test keeps fclose from a file that did not open. fclose comes before the written
    // test, so the file is closed after a short write too, and its result counts because buffered
    // bytes may fail only then.
    if (!file || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "bench_image_codecs: cannot write %s/page.jbg\n", folder.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Handled before registerAll(), so writing the page doesn't make the PNG, JPEG and GIF
    // pictures.
    if (argc == 3 && std::string(argv[1]) == "--write-page")
        return writePage(argv[2]);
    registerAll();
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the runs, which fill the reporter's times.
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
