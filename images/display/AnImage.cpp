#include "images/display/AnImage.h"

#include "platform/framework/GdiWrappers.h"

namespace kez {

namespace {

constexpr int kBracKind = 22;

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

}  // namespace kez
