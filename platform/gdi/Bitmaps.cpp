// Bitmaps and DIBs: creation, DIB sections, reading and writing bits, and the block transfers
// (BitBlt, StretchBlt, SetDIBitsToDevice, StretchDIBits) with raster operations and stretch
// modes.

#include <algorithm>
#include <cstring>

#include "platform/gdi/Dib.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/gdi/Pixels.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

// Copies the surface into a tightly packed array with width pixels per row, whatever the surface
// stride is. Cairo leaves the top byte of RGB24 pixels unused, so it is masked off; the tests
// against 0xFFFFFF elsewhere depend on that.
Image imageOfSurface(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    Image image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y) * image.width + x] = row[x] & 0xFFFFFF;
    }
    return image;
}

// Copies the overlap of image and surface and drops the rest. With firstRow = -2, image rows 0 and
// 1 are skipped and image row 2 lands on surface row 0.
void copyImageToSurface(const Image& image, cairo_surface_t* surface, int firstRow = 0)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Clipping the width only shortens each copy. The source still advances by image.width, so
    // rows stay aligned when the image is wider than the surface.
    int width = std::min(image.width, cairo_image_surface_get_width(surface));
    int height = cairo_image_surface_get_height(surface);
    for (int y = 0; y < image.height && y + firstRow < height; ++y) {
        if (y + firstRow < 0)
            continue;
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y + firstRow) * stride);
        std::memcpy(row, image.pixels.data() + static_cast<size_t>(y) * image.width,
                    static_cast<size_t>(width) * 4);
    }
    // Cairo must be told that the pixels were changed behind its back, or it may keep using what
    // it had cached.
    cairo_surface_mark_dirty(surface);
}

// Source pixels for a transfer, in the source's device coordinates.
struct Source {
    // Points either into a surface's memory, which must outlive the Source, or into `owned` below.
    const std::uint32_t* data = nullptr;
    size_t stride = 0;  // pixels
    int width = 0;
    int height = 0;
    bool monochrome = false;  // monochrome bitmap: colours come from the destination DC
    std::uint32_t background = 0xFFFFFF;  // the source DC's background (colour to monochrome)
    Image owned;
};

// The data pointer refers to the buffer inside `owned`. Moving a Source keeps that buffer in
// place, but a copy would still point at the original's pixels, so pass these by reference or move
// them.
Source sourceOfImage(Image image)
{
    Source s;
    s.owned = std::move(image);
    s.data = s.owned.pixels.data();
    s.stride = static_cast<size_t>(s.owned.width);
    s.width = s.owned.width;
    s.height = s.owned.height;
    return s;
}

// Borrows the DC's surface without copying. The data pointer is advanced to the DC's origin, so
// index (0, 0) is the DC's own top left corner; nullopt means the DC has no surface.
std::optional<Source> sourceOfDc(DeviceContext& dc)
{
    cairo_surface_t* surface = dc.surface();
    if (!surface)
        return std::nullopt;
    // The program may have written straight into a DIB section's bits, so the surface is refreshed
    // before it is read.
    if (dc.state.bitmap && dc.state.bitmap->dibSection)
        dc.state.bitmap->pullBits();
    cairo_surface_flush(surface);
    Source s;
    int stride = cairo_image_surface_get_stride(surface) / 4;
    POINT o = dc.origin();
    // A DC reads up to the edges of what it shows (a window DC: its part of the surface).
    RECT bounds = dc.visible().empty() ? RECT{} : dc.visible().extents();
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    s.data = data + static_cast<size_t>(o.y) * stride + o.x;
    s.stride = static_cast<size_t>(stride);
    // The limit is the nearer of the visible edge and the surface edge. On a surface 800 wide with
    // origin 100, a visible right edge of 900 gives min(900, 700) = 700. An empty visible region
    // gives no positive width, so no pixel can be sampled.
    s.width = std::min<int>(bounds.right, cairo_image_surface_get_width(surface) - o.x);
    s.height = std::min<int>(bounds.bottom, cairo_image_surface_get_height(surface) - o.y);
    s.monochrome = dc.monochrome();
    s.background = dc.pixel(dc.state.bkColor);
    return s;
}

// Source range of destination pixel i when n destination pixels cover m source pixels.
void sourceSpan(int i, int n, int m, bool mirror, int& from, int& to)
{
    // Mirroring only reverses the order in which destination pixels pick their spans; the spans
    // themselves are unchanged.
    int k = mirror ? n - 1 - i : i;
    // The product is formed in 64 bits so large extents do not overflow. Shrinking 5 source pixels
    // to 2 gives the spans 0..2 and 2..5, which meet without gap or overlap.
    from = static_cast<int>(static_cast<long long>(k) * m / n);
    to = static_cast<int>(static_cast<long long>(k + 1) * m / n);
    // When enlarging, the division can give an empty span. For 2 source pixels over 4, i = 0
    // yields 0..0, widened here to 0..1, so the four pixels read 0, 0, 1, 1.
    if (to <= from)
        to = from + 1;
}

// Transfers `src` (rectangle srcRect in source coordinates; negative extents mirror) onto the
// destination rectangle (device coordinates) under a raster operation.
void transfer(DeviceContext& dst, RECT dstRect, const Source& src, RECT srcRect, DWORD rop)
{
    // The image is flipped only when exactly one rectangle has a negative extent; two negative
    // extents cancel out. This must be worked out before norm() discards the signs.
    bool mirrorX = (rectWidth(dstRect) < 0) != (rectWidth(srcRect) < 0);
    bool mirrorY = (rectHeight(dstRect) < 0) != (rectHeight(srcRect) < 0);
    auto norm = [](RECT r) {
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        return r;
    };
    RECT d = norm(dstRect);
    RECT s = norm(srcRect);
    int dw = rectWidth(d), dh = rectHeight(d), sw = rectWidth(s), sh = rectHeight(s);
    // Returning here also keeps sourceSpan from dividing by a zero extent.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;

    // Spans depend on the column or the row alone, so they are computed once per axis and looked
    // up for each pixel.
    std::vector<int> x0(static_cast<size_t>(dw)), x1(static_cast<size_t>(dw));
    std::vector<int> y0(static_cast<size_t>(dh)), y1(static_cast<size_t>(dh));
    for (int i = 0; i < dw; ++i) {
        sourceSpan(i, dw, sw, mirrorX, x0[i], x1[i]);
        x0[i] += s.left;
        x1[i] += s.left;
    }
    for (int j = 0; j < dh; ++j) {
        sourceSpan(j, dh, sh, mirrorY, y0[j], y1[j]);
        y0[j] += s.top;
        y1[j] += s.top;
    }
    // Shrinking on either axis is enough to turn on the combining modes for both; an axis that is
    // not shrunk simply has spans of one pixel.
    bool shrinking = sw > dw || sh > dh;
    int mode = dst.state.stretchMode;
    // Colour conversions between monochrome and colour, as Windows makes them.
    bool monoToColor = src.monochrome && !dst.monochrome();
    // At most one of the two flags can be set. When both sides are of the same kind, convert()
    // passes values through unchanged.
    bool colorToMono = !src.monochrome && dst.monochrome();
    std::uint32_t fg = dst.pixel(dst.state.textColor);
    std::uint32_t bg = dst.pixel(dst.state.bkColor);
    // From monochrome, white becomes the destination's background colour and anything else its
    // text colour. To monochrome, only pixels equal to the source DC's background turn white and
    // all others black.
    auto convert = [&](std::uint32_t v) {
        if (monoToColor)
            return v == 0xFFFFFF ? bg : fg;
        if (colorToMono)
            return v == src.background ? 0xFFFFFFu : 0u;
        return v;
    };
    // Fetches the source value for the destination pixel at column i, row j of the normalized
    // rectangle. It returns false when the span lies wholly outside the source, and the callers
    // then leave the destination pixel as it was.
    auto sample = [&](int i, int j, std::uint32_t& out) {
        int fx = x0[i], tx = x1[i], fy = y0[j], ty = y1[j];
        // Without shrinking, or with COLORONCOLOR, just the first pixel of the span is used and
        // the others are dropped.
        if (!shrinking || mode == COLORONCOLOR) {
            tx = fx + 1;
            ty = fy + 1;
        }
        fx = std::max(fx, 0);
        fy = std::max(fy, 0);
        // A span that straddles the edge is cut to its part inside the source, so HALFTONE
        // averages real pixels only and n is never zero below.
        tx = std::min(tx, src.width);
        ty = std::min(ty, src.height);
        if (fx >= tx || fy >= ty)
            return false;
        if (tx - fx == 1 && ty - fy == 1) {
            out = src.data[static_cast<size_t>(fy) * src.stride + fx] & 0xFFFFFF;
            return true;
        }
        // The starting value must be neutral for the operation: all ones for AND, zero for OR.
        // With BLACKONWHITE one black pixel makes the result black, and with WHITEONBLACK one
        // white pixel makes it white.
        std::uint32_t acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
        std::uint32_t r = 0, g = 0, b = 0, n = 0;
        for (int y = fy; y < ty; ++y) {
            const std::uint32_t* row = src.data + static_cast<size_t>(y) * src.stride;
            for (int x = fx; x < tx; ++x) {
                std::uint32_t v = row[x] & 0xFFFFFF;
                if (mode == BLACKONWHITE)
                    acc &= v;
                else if (mode == WHITEONBLACK)
                    acc |= v;
                else {
                    r += static_cast<std::uint32_t>(pixelRed(v));
                    g += static_cast<std::uint32_t>(pixelGreen(v));
                    b += static_cast<std::uint32_t>(pixelBlue(v));
                    ++n;
                }
            }
        }
        // Channels are averaged separately, rounding down: red values 255, 255 and 0 sum to 510
        // and give 170.
        out = mode == HALFTONE ? packPixel(r / n, g / n, b / n) : acc;
        return true;
    };

    bool usesPattern = ropUsesPattern(rop);
    BrushPainter brush(dst, *dst.state.brush);
    Canvas canvas(dst);
    if (!canvas.ok())
        return;
    // A plain copy needs neither the pattern nor the old destination value, so it skips the
    // general raster operation.
    if (rop == SRCCOPY && !usesPattern) {
        canvas.forEach(d, [&](int x, int y, std::uint32_t& p) {
            std::uint32_t v;
            if (sample(x - d.left, y - d.top, v))
                p = convert(v);
        });
        return;
    }
    // Coordinates passed to the callback are device positions. Subtracting d's corner turns them
    // into indexes for the span tables, while the brush is asked with the unshifted position.
    canvas.forEach(d, [&](int x, int y, std::uint32_t& p) {
        std::uint32_t v;
        if (!sample(x - d.left, y - d.top, v))
            return;
        std::uint32_t pattern = 0;
        if (usesPattern)
            brush.at(x, y, pattern);
        // Colour conversion comes first, so the raster operation combines three values already in
        // the destination's terms. The destination's unused top byte is masked off before it takes
        // part.
        p = applyRop3(rop, pattern, convert(v), p & 0xFFFFFF);
    });
}


// Gives the reader an upper bound made from the header's own biSize plus room for 256 four-byte
// table entries; a 40-byte header yields 40 + 12 + 1024 = 1076.
std::optional<DibLayout> layoutOf(const BITMAPINFO* info, UINT usage)
{
    if (!info)
        return std::nullopt;
    // A caller's BITMAPINFO is as long as its header says, with the colour table after it.
    size_t size = info->bmiHeader.biSize + 12 + 256 * 4;
    return readDibLayout(info, size, usage);
}

// Decodes a caller's DIB for the transfers.
std::optional<Image> decodeCallerDib(HDC hdc, const BITMAPINFO* info, const void* bits,
                                     UINT usage, DibLayout& layout, int rows = -1)
{
    auto l = layoutOf(info, usage);
    if (!l || !bits)
        return std::nullopt;
    // The caller's layout is written only once the header has been accepted, so it should be used
    // only when an image comes back.
    layout = *l;
    // An unknown or null DC is no error here; decoding then goes on without a palette.
    auto dc = findDc(hdc);
    Image image;
    if (!decodeDib(layout, info, bits, usage, dc ? dc->state.palette.get() : nullptr, image,
                   rows))
        return std::nullopt;
    return image;
}

}  // namespace

// Brings the surface up to date with bits the program may have written. It does nothing for
// ordinary bitmaps. Code that edits a section's surface should call this first and pushBits()
// afterwards.
void Bitmap::pullBits()
{
    if (!dibSection)
        return;
    // The surface already lies on the program's bits, so there is nothing to convert; cairo only
    // has to learn that they may have changed.
    if (sharedBits) {
        cairo_surface_mark_dirty(surface);
        return;
    }
    auto layout = readDibLayout(dibInfo.data(), dibInfo.size(), DIB_RGB_COLORS);
    Image image;
    if (layout && decodeDib(*layout, dibInfo.data(), dibBits.data(), DIB_RGB_COLORS, nullptr,
                            image))
        copyImageToSurface(image, surface);
}

// The reverse of pullBits(): encodes the surface back into the section's own format, using its
// stored colour table. It overwrites all the bits, so program writes not pulled beforehand would
// be lost.
void Bitmap::pushBits()
{
    if (!dibSection || sharedBits)
        return;
    auto layout = readDibLayout(dibInfo.data(), dibInfo.size(), DIB_RGB_COLORS);
    if (!layout)
        return;
    Image image = imageOfSurface(surface);
    encodeDib(*layout, reinterpret_cast<const RGBQUAD*>(dibInfo.data() + layout->tableOffset()),
              image, dibBits.data());
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

// Accepts one plane at 1, 24 or 32 bits per pixel and sides up to and including 32768. Rows in
// `bits` run top-down. With null bits nothing is written to the new bitmap here.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width < 0 || height < 0 || planes != 1 || width > 32768 || height > 32768) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool mono = bitsPerPixel == 1;
    if (!mono && bitsPerPixel != 24 && bitsPerPixel != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = makeBitmap(width, height, mono);
    if (!bitmap)
        return nullptr;
    if (bits) {
        // Device-dependent rows are padded to 16 bits.
        size_t stride = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        const auto* data = static_cast<const unsigned char*>(bits);
        Image image;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            // Rows start on 16-bit boundaries: a monochrome row 17 pixels wide takes (17 + 15) /
            // 16 * 2 = 4 bytes. The leftmost pixel is the high bit, so x = 10 is tested in byte 1
            // with mask 0x20.
            const unsigned char* row = data + y * stride;
            for (int x = 0; x < width; ++x) {
                std::uint32_t v;
                if (mono)
                    v = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
                else if (bitsPerPixel == 24)
                    v = pixelFromBgr(row + 3 * x);
                else
                    v = pixelFromBgr(row + 4 * x);
                image.pixels[static_cast<size_t>(y) * width + x] = v;
            }
        }
        copyImageToSurface(image, bitmap->surface);
    }
    return static_cast<HBITMAP>(addGdiObject(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return nullptr;
    // Only the monochrome or colour nature of the DC carries over; every colour DC gets a 32-bit
    // bitmap.
    return CreateBitmap(width, height, 1, dc->monochrome() ? 1 : 32, nullptr);
}

// Builds a bitmap whose bits the program can write directly. A top-down, uncompressed 32-bit
// section shares one buffer with its surface; other formats keep separate bits that pullBits() and
// pushBits() convert. A null DC is accepted and means no palette.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD)
{
    auto dc = hdc ? findDc(hdc) : nullptr;
    auto layout = layoutOf(info, usage);
    if (!layout) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A section whose rows are the surface's own gets its surface on its bits below: no
    // surface of its size is made first.
    const bool shared = layout->bitCount == 32 && layout->topDown && layout->compression == BI_RGB;
    auto bitmap = makeBitmap(shared ? 1 : layout->width, shared ? 1 : layout->height, false);
    if (!bitmap)
        return nullptr;
    // Needed because a shared section was made with a 1 by 1 placeholder surface, whose size is
    // not the bitmap's.
    bitmap->width = layout->width;
    bitmap->height = layout->height;
    bitmap->dibSection = true;
    bitmap->bitsPerPixel = layout->bitCount;
    // The section keeps a header with an RGB colour table (palette indexes resolved now).
    DibLayout own = *layout;
    // With DIB_PAL_COLORS the caller's entries are 16-bit palette indexes, while the kept table
    // holds RGBQUADs. The changed entry size also moves bitsOffset(), so it must be set before the
    // header buffer is sized.
    own.entrySize = own.colors ? 4 : own.entrySize;
    bitmap->dibInfo.assign(own.bitsOffset(), 0);
    // Copies the header and masks but stops before the colour table, which is written entry by
    // entry below.
    std::memcpy(bitmap->dibInfo.data(), info, std::min<size_t>(layout->headerSize + layout->maskSize,
                                                               own.tableOffset()));
    auto* table = reinterpret_cast<RGBQUAD*>(bitmap->dibInfo.data() + own.tableOffset());
    const auto* source = reinterpret_cast<const unsigned char*>(info) + layout->tableOffset();
    for (int i = 0; i < layout->colors; ++i) {
        std::uint32_t c;
        if (usage == DIB_PAL_COLORS) {
            c = toPixel(PALETTEINDEX(getLE16(source + 2 * i)), dc ? dc->state.palette.get() : nullptr);
        } else {
            c = pixelFromBgr(source + 4 * i);
        }
        // A pixel holds blue in its low byte, which matches RGBQUAD's order: 0xFF8000 is stored as
        // blue 0x00, green 0x80, red 0xFF.
        table[i] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
    }
    // From here on this buffer must not be resized: its address is handed to the program and, for
    // a shared section, to cairo as well.
    bitmap->dibBits.assign(layout->imageSize(), 0);
    if (shared) {
        // Rows in the surface's own layout: GDI and the program share the one copy.
        cairo_surface_destroy(bitmap->surface);
        bitmap->surface = cairo_image_surface_create_for_data(
            bitmap->dibBits.data(), CAIRO_FORMAT_RGB24, layout->width, layout->height,
            static_cast<int>(layout->stride));
        bitmap->sharedBits = true;
    }
    if (bits)
        *bits = bitmap->dibBits.data();
    // Zeroed bits of an indexed format mean table entry 0, which need not be black, so the surface
    // is decoded once to match them.
    bitmap->pullBits();
    return static_cast<HBITMAP>(addGdiObject(bitmap));
}

// The new bitmap is 32-bit whatever depth the header names. Pixels are filled in only when
// CBM_INIT, bits and info are all given, and the handle is returned even if that filling fails.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A negative height marks top-down rows; the bitmap itself needs the magnitude, so -480
    // becomes 480.
    int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP handle = CreateBitmap(header->biWidth, height, 1, 32, nullptr);
    if (handle && (init & CBM_INIT) && bits && info)
        SetDIBits(hdc, handle, 0, static_cast<UINT>(height), bits, info, usage);
    return handle;
}

// Decodes the given scan lines, places them on the surface and returns how many were decoded, or 0
// on failure.
int SetDIBits(HDC hdc, HBITMAP handle, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage)
{
    auto bitmap = findBitmap(handle);
    auto layout = layoutOf(info, usage);
    if (!bitmap || !layout || !bits)
        return 0;
    auto dc = hdc ? findDc(hdc) : nullptr;
    Image image;
    int rows = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(layout->height)));
    // The caller's buffer holds just the lines being set, so decoding uses a layout cut to that
    // height while *layout keeps the full height for placing them.
    DibLayout part = *layout;
    part.height = rows;
    if (!decodeDib(part, info, bits, usage, dc ? dc->state.palette.get() : nullptr, image))
        return 0;
    // Scan line `start` of a bottom-up DIB is its bottom row.
    int firstRow = layout->topDown ? static_cast<int>(start)
                                   : layout->height - static_cast<int>(start) - rows;
    // Pull, change, push: without the pull, the push would overwrite the program's own writes
    // outside these lines with stale surface contents.
    bitmap->pullBits();
    copyImageToSurface(image, bitmap->surface, firstRow);
    bitmap->pushBits();
    return rows;
}

// Works in stages: a zero biBitCount has the header filled in, null bits then stop before any
// pixels are copied, and otherwise the requested lines are encoded in the format the header
// describes.
int GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT)
{
    auto bitmap = findBitmap(handle);
    if (!bitmap || !info)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // The caller must still have set biSize, since it is read below and not filled in here. With
    // null bits this query returns before the colour table is touched.
    if (h.biBitCount == 0) {
        h.biWidth = bitmap->width;
        h.biHeight = bitmap->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitmap->monochrome() ? 1 : 32);
        h.biCompression = BI_RGB;
        // DIB rows are padded to 32 bits: 33 monochrome pixels take (33 + 31) / 32 * 4 = 8 bytes.
        h.biSizeImage = static_cast<DWORD>(((bitmap->width * h.biBitCount + 31) / 32) * 4 *
                                           bitmap->height);
        if (!bits)
            return bitmap->height;
    }
    auto layout = readDibLayout(info, h.biSize + 12 + 256 * 4, DIB_RGB_COLORS);
    if (!layout)
        return 0;
    // Indexed formats get a colour table: black and white, or the default palette.
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<unsigned char*>(info) +
                                             layout->tableOffset());
    if (layout->colors) {
        const Palette& palette = defaultPalette();
        for (int i = 0; i < layout->colors; ++i) {
            if (layout->bitCount == 1) {
                BYTE v = i ? 255 : 0;
                table[i] = {v, v, v, 0};
            } else {
                // The index wraps, so a palette with fewer entries than the format has colours
                // repeats from its start.
                const auto& e = palette.entries[static_cast<size_t>(i) % palette.entries.size()];
                table[i] = {e.peBlue, e.peGreen, e.peRed, 0};
            }
        }
    }
    h.biSizeImage = static_cast<DWORD>(layout->imageSize());
    if (!bits)
        return layout->height;
    bitmap->pullBits();
    Image whole = imageOfSurface(bitmap->surface);
    int rows = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(layout->height)));
    int first = layout->topDown ? static_cast<int>(start)
                                : layout->height - static_cast<int>(start) - rows;
    Image part;
    part.width = whole.width;
    part.height = rows;
    part.pixels.assign(static_cast<size_t>(whole.width) * rows, 0);
    for (int y = 0; y < rows; ++y)
        if (y + first >= 0 && y + first < whole.height)
            std::copy_n(whole.pixels.begin() + static_cast<size_t>(y + first) * whole.width,
                        whole.width, part.pixels.begin() + static_cast<size_t>(y) * whole.width);
    DibLayout partLayout = *layout;
    partLayout.height = rows;
    encodeDib(partLayout, table, part, bits);
    return rows;
}

// Returns rows top-down with 16-bit padding, the same arrangement that CreateBitmap reads. A
// bitmap is always converted in full first, and then at most `size` bytes are copied out.
LONG GetBitmapBits(HBITMAP handle, LONG size, void* bits)
{
    auto bitmap = findBitmap(handle);
    if (!bitmap || !bits || size <= 0)
        return 0;
    bitmap->pullBits();
    Image image = imageOfSurface(bitmap->surface);
    int bpp = bitmap->monochrome() ? 1 : 32;
    size_t stride = ((static_cast<size_t>(bitmap->width) * bpp + 15) / 16) * 2;
    std::vector<unsigned char> out(stride * bitmap->height, 0);
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x) {
            std::uint32_t v = image.at(x, y);
            if (bpp == 1) {
                // Only exact white sets a bit; the buffer starts at zero, so black needs no write.
                if (v == 0xFFFFFF)
                    out[y * stride + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            } else {
                std::memcpy(&out[y * stride + 4 * x], &v, 4);
            }
        }
    LONG n = std::min<LONG>(size, static_cast<LONG>(out.size()));
    std::memcpy(bits, out.data(), static_cast<size_t>(n));
    return n;
}

BOOL GetBitmapDimensionEx(HBITMAP handle, SIZE* size)
{
    auto bitmap = findBitmap(handle);
    if (!bitmap || !size)
        return FALSE;
    *size = bitmap->dimension;
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop)
{
    auto d = findDcOrError(dst);
    if (!d)
        return FALSE;
    // Operations that ignore the source go to PatBlt before `src` is looked up, so a null source
    // DC is fine for them.
    if (!ropUsesSource(rop))
        return PatBlt(dst, x, y, width, height, rop);
    auto s = findDcOrError(src);
    if (!s)
        return FALSE;
    auto source = sourceOfDc(*s);
    if (!source)
        return FALSE;
    RECT dstRect = d->toDevice(RECT{x, y, x + width, y + height});
    POINT from = s->toDevice(POINT{srcX, srcY});
    RECT srcRect{from.x, from.y, from.x + srcWidth, from.y + srcHeight};
    // transfer() writes while it reads, so on a single DC a pixel could be overwritten before it
    // is sampled. The snapshot starts at the same origin as the source, which keeps srcRect valid
    // for it.
    if (s == d) {
        // Overlapping copies within one surface read a snapshot.
        Image snapshot;
        snapshot.width = source->width;
        snapshot.height = source->height;
        snapshot.pixels.resize(static_cast<size_t>(std::max(0, snapshot.width)) *
                               std::max(0, snapshot.height));
        for (int row = 0; row < snapshot.height; ++row)
            std::copy_n(source->data + row * source->stride, snapshot.width,
                        snapshot.pixels.begin() + static_cast<size_t>(row) * snapshot.width);
        Source copy = sourceOfImage(std::move(snapshot));
        // sourceOfImage() leaves the colour defaults in place, so the DC's monochrome flag and
        // background must be carried over for the conversions to work.
        copy.monochrome = source->monochrome;
        copy.background = source->background;
        transfer(*d, dstRect, copy, srcRect, rop);
        return TRUE;
    }
    transfer(*d, dstRect, *source, srcRect, rop);
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

// Copies pixels one to one with no scaling or raster operation. The caller may supply a DIB in
// bands: rows outside the given scans leave the destination alone, so each call paints only its
// own band.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage)
{
    auto dc = findDcOrError(hdc);
    DibLayout layout;
    auto image = dc ? decodeCallerDib(hdc, info, bits, usage, layout, static_cast<int>(scanLines))
                    : std::nullopt;
    if (!image)
        return 0;
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    int lines = image->height;
    // The given lines are scans startScan.. of the whole DIB; rows of `image` run top-down.
    Image part;
    part.width = w;
    part.height = h;
    part.pixels.assign(static_cast<size_t>(std::max(0, w)) * std::max(0, h), 0);
    // Zero is also the value of black, so a separate flag records which pixels really came from
    // the DIB.
    std::vector<bool> present(part.pixels.size(), false);
    for (int dy = 0; dy < h; ++dy) {
        // Bottom-up scans count from the bottom. With h = 4, srcY = 0, startScan = 2 and 2 lines,
        // dy = 0 is scan 3 and image row 2 + 2 - 1 - 3 = 0, while dy = 2 is scan 1 and row 2,
        // outside the band and skipped.
        int scan = layout.topDown ? srcY + dy : srcY + h - 1 - dy;
        int row = layout.topDown ? scan - static_cast<int>(startScan)
                                 : static_cast<int>(startScan) + lines - 1 - scan;
        if (row < 0 || row >= lines)
            continue;
        for (int dx = 0; dx < w; ++dx) {
            int sx = srcX + dx;
            if (sx < 0 || sx >= image->width)
                continue;
            part.pixels[static_cast<size_t>(dy) * w + dx] = image->at(sx, row);
            present[static_cast<size_t>(dy) * w + dx] = true;
        }
    }
    // Only the corner goes through the DC's mapping; width and height are taken as device pixels.
    POINT at = dc->toDevice(POINT{x, y});
    Canvas canvas(*dc);
    if (canvas.ok())
        canvas.forEach(RECT{at.x, at.y, at.x + w, at.y + h}, [&](int px, int py, std::uint32_t& p) {
            size_t i = static_cast<size_t>(py - at.y) * w + (px - at.x);
            if (present[i])
                p = part.pixels[i];
        });
    return lines;
}

// Decodes the whole DIB and scales it through transfer(). The source is not flagged monochrome, so
// a 1-bit DIB shows the colours of its own table rather than the DC's text and background colours.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    auto dc = findDcOrError(hdc);
    DibLayout layout;
    auto image = dc ? decodeCallerDib(hdc, info, bits, usage, layout) : std::nullopt;
    if (!image)
        return 0;
    // The source rectangle of a bottom-up DIB is measured from its bottom row.
    int top = layout.topDown ? srcY : image->height - srcY - srcHeight;
    // For a bottom-up DIB 10 rows high, srcY = 2 and srcHeight = 3 give top = 10 - 2 - 3 = 5, so
    // rows 5 to 7 are read.
    RECT srcRect{srcX, top, srcX + srcWidth, top + srcHeight};
    RECT dstRect = dc->toDevice(RECT{x, y, x + width, y + height});
    // The image is moved from here, so anything needed from it, such as its height, must be read
    // earlier.
    Source source = sourceOfImage(std::move(*image));
    transfer(*dc, dstRect, source, srcRect, rop);
    return layout.height;
}
