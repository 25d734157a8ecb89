#pragma once
// Pixel-level drawing on a device context's surface: raster operations, brush colours at a
// pixel, and a canvas that visits the pixels of a rectangle inside the DC's clip region. GDI's
// exact-pixel rules (lines without their last point, rectangles without their right and bottom
// edges, ROP2 and ROP3 combinations) are done here rather than through cairo's rasterizer.

#include <algorithm>
#include <cairo.h>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace platform::gui {

// pen (or brush) P and destination D under a binary raster operation R2_*.
std::uint32_t applyRop2(int rop2, std::uint32_t p, std::uint32_t d);
// pattern P, source S and destination D under a ternary raster operation (its high word).
std::uint32_t applyRop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d);
bool ropUsesSource(DWORD rop);
bool ropUsesPattern(DWORD rop);

// The colour a brush gives at a device pixel; false where a hatch brush in transparent mode
// leaves the pixel alone, or for the null brush.
class BrushPainter {
public:
    BrushPainter(const DeviceContext& dc, const Brush& brush);
    bool null() const { return null_; }
    bool solid() const { return solid_; }
    std::uint32_t color() const { return color_; }
    bool at(int x, int y, std::uint32_t& out) const;

private:
    bool null_ = false;
    bool solid_ = true;
    std::uint32_t color_ = 0;
    std::uint32_t background_ = 0;
    bool opaque_ = true;
    int hatch_ = -1;
    const Bitmap* pattern_ = nullptr;
    bool monoPattern_ = false;
    std::uint32_t text_ = 0;
    POINT origin_{};
};

class Canvas {
public:
    explicit Canvas(DeviceContext& dc);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return data_ != nullptr; }

    // Calls f(x, y, pixel&) for every pixel of the device rectangle inside the clip region.
    template <typename F>
    void forEach(const RECT& device, F&& f)
    {
        for (const RECT& c : clip_) {
            RECT r;
            if (!IntersectRect(&r, &c, &device))
                continue;
            for (int y = r.top; y < r.bottom; ++y) {
                std::uint32_t* row = rowAt(y);
                for (int x = r.left; x < r.right; ++x)
                    f(x, y, row[x + origin_.x]);
            }
        }
    }

    // Sets every pixel of the device rectangle inside the clip region to one value.
    void fill(const RECT& device, std::uint32_t value)
    {
        for (const RECT& c : clip_) {
            RECT r;
            if (!IntersectRect(&r, &c, &device))
                continue;
            // wchar_t is 32 bits here, and libc's wide fill stores many pixels at a time.
            static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
            for (int y = r.top; y < r.bottom; ++y)
                std::wmemset(reinterpret_cast<wchar_t*>(rowAt(y) + r.left + origin_.x),
                             static_cast<wchar_t>(value), static_cast<size_t>(r.right - r.left));
        }
    }

    // A single device pixel, when it lies in the clip region.
    std::uint32_t* pixel(int x, int y);
    std::uint32_t* rowAt(int y) { return data_ + static_cast<size_t>(y + origin_.y) * stride_; }
    const std::vector<RECT>& clip() const { return clip_; }
    RECT bounds() const { return bounds_; }

    // Fills the device pixels covered by a path built on a cairo context (device coordinates,
    // no antialiasing) with a brush under the DC's ROP2.
    template <typename Build>
    void fillPath(const RECT& box, const BrushPainter& brush, int rop2, Build&& build,
                  cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING)
    {
        auto mask = renderMask(box, [&](cairo_t* cr) {
            build(cr);
            cairo_set_fill_rule(cr, rule);
            cairo_fill(cr);
        });
        applyMask(box, mask, brush, rop2);
    }

    template <typename Build>
    void strokePath(const RECT& box, const BrushPainter& color, int rop2, double width,
                    Build&& build)
    {
        auto mask = renderMask(box, [&](cairo_t* cr) {
            build(cr);
            cairo_set_line_width(cr, width);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        });
        applyMask(box, mask, color, rop2);
    }

private:
    struct Mask {
        std::vector<unsigned char> bits;
        int width = 0;
        int height = 0;
    };
    template <typename Paint>
    Mask renderMask(const RECT& box, Paint&& paint)
    {
        Mask mask;
        mask.width = std::max<LONG>(0, rectWidth(box));
        mask.height = std::max<LONG>(0, rectHeight(box));
        if (mask.width == 0 || mask.height == 0)
            return mask;
        int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask.width);
        mask.bits.assign(static_cast<size_t>(stride) * mask.height, 0);
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            mask.bits.data(), CAIRO_FORMAT_A8, mask.width, mask.height, stride);
        cairo_t* cr = cairo_create(s);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_translate(cr, -box.left, -box.top);
        paint(cr);
        cairo_destroy(cr);
        cairo_surface_finish(s);
        cairo_surface_destroy(s);
        mask.width = stride;  // rows are addressed by stride
        return mask;
    }
    void applyMask(const RECT& box, const Mask& mask, const BrushPainter& brush, int rop2);

    DeviceContext& dc_;
    std::uint32_t* data_ = nullptr;
    size_t stride_ = 0;  // in pixels
    POINT origin_{};
    std::vector<RECT> clip_;
    RECT bounds_{};
};

// Draws a cosmetic (one pixel wide) line from a to b without its last point, in the pen style.
void drawThinLine(Canvas& canvas, POINT a, POINT b, std::uint32_t color, int style, int rop2);

}  // namespace platform::gui
