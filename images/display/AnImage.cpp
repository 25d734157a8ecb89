#include "images/display/AnImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "images/display/ColorWarnDlg.h"
#include "platform/framework/GdiWrappers.h"

namespace kez {

namespace {

constexpr int kBracKind = 22;

// A 32-bit top-down bitmap selected into its own memory context.
class Surface {
public:
    Surface(HDC like, int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(like);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<std::uint32_t*>(bits);
        if (dc_ && bitmap_)
            old_ = SelectObject(dc_, bitmap_);
    }
    ~Surface()
    {
        if (old_)
            SelectObject(dc_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    bool ok() const { return old_ && pixels_; }
    HDC dc() const { return dc_; }
    std::uint32_t* pixels() const { return pixels_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
};

constexpr int kTileSize = 512;  // full-size pieces are made in squares of this side

// A 32-bit DIB section holding a part of a piece (x, y, width, height, in the piece's pixels),
// expanded through its palette and shrunk by a whole factor, each pixel the darkest of its
// square so that thin lines stay. The window system paints from these bits as they stand, so
// paints never convert the piece again.
HBITMAP sectionOf(const PieceBitmap& bitmap, int factor, const RECT& part)
{
    const int partWidth = part.right - part.left, partHeight = part.bottom - part.top;
    const int width = (partWidth + factor - 1) / factor;
    const int height = (partHeight + factor - 1) / factor;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section)
            DeleteObject(section);
        return nullptr;
    }
    std::uint32_t colours[16] = {};
    for (size_t i = 0; i < bitmap.palette.size() && i < 16; ++i) {
        const RGBQUAD& c = bitmap.palette[i];
        colours[i] = (static_cast<std::uint32_t>(c.rgbRed) << 16) |
                     (static_cast<std::uint32_t>(c.rgbGreen) << 8) | c.rgbBlue;
    }
    // The part's pixels of one source row, in colours.
    std::vector<std::uint32_t> row(static_cast<size_t>(partWidth));
    const auto expand = [&](int y) {
        const std::uint8_t* from =
            bitmap.bits.data() + static_cast<size_t>(bitmap.stride()) * static_cast<size_t>(y);
        std::uint32_t* to = row.data();
        if (bitmap.bitsPerPixel == 32) {
            std::memcpy(to, from + static_cast<size_t>(part.left) * 4, row.size() * 4);
            return;
        }
        if (bitmap.bitsPerPixel == 4) {
            for (int x = part.left; x < part.right; ++x)
                *to++ = colours[(from[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
            return;
        }
        for (int x = part.left; x < part.right;) {
            const std::uint8_t byte = from[x / 8];
            const int n = std::min(8 - x % 8, part.right - x);
            if (byte == 0 || byte == 0xFF) {
                to = std::fill_n(to, n, colours[byte ? 1 : 0]);
            } else {
                for (int b = x % 8; b < x % 8 + n; ++b)
                    *to++ = colours[(byte >> (7 - b)) & 1];
            }
            x += n;
        }
    };
    const auto darkest = [](std::uint32_t a, std::uint32_t b) {
        return std::min(a & 0xFF0000, b & 0xFF0000) | std::min(a & 0xFF00, b & 0xFF00) |
               std::min(a & 0xFF, b & 0xFF);
    };
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = part.top; y < part.bottom; ++y) {
        expand(y);
        const int outY = (y - part.top) / factor;
        std::uint32_t* to = out + static_cast<size_t>(width) * static_cast<size_t>(outY);
        if (factor == 1) {
            std::memcpy(to, row.data(), row.size() * 4);
            continue;
        }
        const bool first = (y - part.top) % factor == 0;
        for (int x = 0; x < partWidth; ++x) {
            std::uint32_t& pixel = to[x / factor];
            const std::uint32_t c = row[static_cast<size_t>(x)];
            pixel = first && x % factor == 0 ? c : darkest(pixel, c);
        }
    }
    GdiFlush();
    return section;
}

}  // namespace

BEGIN_MESSAGE_MAP(AnImage, GuiControl)
    ON_WM_CREATE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

AnImage::AnImage(const RECT& rect, const std::uint8_t* bytes, std::size_t length, int kind,
                 int rotation)
    : GuiControl(rect, kNoControlId),
      width_(rect.right - rect.left),
      height_(rect.bottom - rect.top),
      rotation_(rotation)
{
    if (kind == 20 || kind == 21 || kind == kBracKind) {
        native_ = true;
        bitmap_ = kind == kBracKind ? decodeBracImage(bytes, length) : nativeBitmap(bytes, length);
    } else {
        bitmap_ = bilevelBitmap(bytes, length, width_, height_);
    }
    if (bitmap_ && kind != kBracKind && (rotation == 90 || rotation == 270)) {
        bitmap_ = turned(*bitmap_, rotation);
        std::swap(width_, height_);
    }
    warnAboutColours(kind);
}

int AnImage::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    layout();
    return 0;
}

void AnImage::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    paintBitmap(dc.m_hDC, client);
}

AnImage::~AnImage()
{
    for (HBITMAP section : sections_)
        if (section)
            DeleteObject(section);
    for (auto& [square, section] : tiles_)
        if (section)
            DeleteObject(section);
}

void AnImage::paintBitmap(HDC dc, const RECT& area)
{
    if (!bitmap_)
        return;
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    if (aw <= 0 || ah <= 0 || bitmap_->width <= 0 || bitmap_->height <= 0)
        return;
    // Drawn at a half or a quarter of its size or less, the piece is painted from a copy shrunk
    // as much; larger, from full-size squares made as they come into view. A fitted page-sized
    // figure thus opens, and a zoom to 100 % shows, without a bitmap of the whole piece.
    const double scale = std::max(static_cast<double>(aw) / bitmap_->width,
                                  static_cast<double>(ah) / bitmap_->height);
    const int level = scale <= 0.25 ? 2 : scale <= 0.5 ? 1 : 0;
    const int factor = 1 << level;
    const int bw = (bitmap_->width + factor - 1) / factor;
    const int bh = (bitmap_->height + factor - 1) / factor;
    // The source rows and columns under the part to paint, and where exactly they land.
    RECT clip{};
    if (GetClipBox(dc, &clip) == NULLREGION || !IntersectRect(&clip, &clip, &area))
        return;
    const auto sourceOf = [](long at, int from, int to) {
        return static_cast<int>(static_cast<long long>(at) * to / from);
    };
    const int sl = sourceOf(clip.left - area.left, aw, bw);
    const int st = sourceOf(clip.top - area.top, ah, bh);
    const int sr = std::min(bw, sourceOf(clip.right - area.left, aw, bw) + 1);
    const int sb = std::min(bh, sourceOf(clip.bottom - area.top, ah, bh) + 1);
    const auto destinationOf = [](int at, int from, int to) {
        return static_cast<int>((static_cast<long long>(at) * to + from - 1) / from);
    };
    HDC memory = CreateCompatibleDC(dc);
    SetStretchBltMode(dc, bitmap_->bitsPerPixel == 1 ? STRETCH_DELETESCANS : HALFTONE);
    // Each square (the whole shrunk copy is one) draws its share of the source rectangle; the
    // squares' edges land on the same pixels as in one stretch of the whole.
    const int tile = level == 0 ? kTileSize : std::max(bw, bh);
    for (int ty = st / tile; ty * tile < sb; ++ty) {
        for (int tx = sl / tile; tx * tile < sr; ++tx) {
            const RECT square{tx * tile, ty * tile, std::min(bw, (tx + 1) * tile),
                              std::min(bh, (ty + 1) * tile)};
            HBITMAP& section = level == 0 ? tiles_[{tx, ty}] : sections_[level];
            if (!section)
                section = sectionOf(*bitmap_, factor,
                                    level == 0 ? square : RECT{0, 0, bitmap_->width, bitmap_->height});
            if (!section)
                continue;
            const int l = std::max<int>(sl, square.left), t = std::max<int>(st, square.top);
            const int r = std::min<int>(sr, square.right), b = std::min<int>(sb, square.bottom);
            const int dl = area.left + destinationOf(l, bw, aw), dt = area.top + destinationOf(t, bh, ah);
            const int dr = area.left + destinationOf(r, bw, aw), db = area.top + destinationOf(b, bh, ah);
            HGDIOBJ old = SelectObject(memory, section);
            StretchBlt(dc, dl, dt, dr - dl, db - dt, memory, l - square.left, t - square.top,
                       r - l, b - t, SRCCOPY);
            SelectObject(memory, old);
        }
    }
    DeleteDC(memory);
}

bool blendTransparent(HDC destination, int x, int y, int width, int height, HDC source,
                      int sourceX, int sourceY, int sourceWidth, int sourceHeight, int alpha,
                      COLORREF key)
{
    if (width <= 0 || height <= 0)
        return false;
    Surface image(destination, width, height), background(destination, width, height);
    if (!image.ok() || !background.ok())
        return false;
    if (!StretchBlt(image.dc(), 0, 0, width, height, source, sourceX, sourceY, sourceWidth,
                    sourceHeight, SRCCOPY) ||
        !BitBlt(background.dc(), 0, 0, width, height, destination, x, y, SRCCOPY))
        return false;
    GdiFlush();
    // Pixels are 0x00RRGGBB; the key is a COLORREF (red in its low byte).
    const std::uint32_t keyPixel = (static_cast<std::uint32_t>(GetRValue(key)) << 16) |
                                   (static_cast<std::uint32_t>(GetGValue(key)) << 8) |
                                   GetBValue(key);
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
    std::uint32_t* over = image.pixels();
    std::uint32_t* under = background.pixels();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        const std::uint32_t top = over[i] & 0xFFFFFF, bottom = under[i] & 0xFFFFFF;
        if (top == keyPixel)
            continue;
        std::uint32_t mixed = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
            mixed |= ((a * t + (255 - a) * b) >> 8) << shift;
        }
        under[i] = mixed;
    }
    return BitBlt(destination, x, y, width, height, background.dc(), 0, 0, SRCCOPY) != FALSE;
}

}  // namespace kez
