#include "images/display/AnImage.h"

#include <algorithm>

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

void AnImage::paintBitmap(HDC dc, const RECT& area)
{
    if (!bitmap_)
        return;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[16];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = bitmap_->width;
    info.header.biHeight = -bitmap_->height;  // rows top down
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitmap_->bitsPerPixel);
    info.header.biCompression = BI_RGB;
    for (size_t i = 0; i < bitmap_->palette.size() && i < 16; ++i)
        info.colours[i] = bitmap_->palette[i];
    SetStretchBltMode(dc, bitmap_->bitsPerPixel == 1 ? STRETCH_DELETESCANS : HALFTONE);
    StretchDIBits(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0, 0,
                  bitmap_->width,
                  bitmap_->height, bitmap_->bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, SRCCOPY);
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
