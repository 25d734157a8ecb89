/*
 * Mixes colours pixel by pixel in a device context's surface, for GDI raster operations that need
 * the old destination value. A Canvas opens the pixels when constructed, hands out pointers to
 * those inside the clip, and reports the change through the device context's end() when destroyed.
 * BrushPainter gives the brush colour at a device position, and applyRop2 combines it with the
 * pixel already there. Colours are handled as 24-bit values in 32-bit words, so results are masked
 * with kMask.
 */
#include "platform/gdi/internal/Canvas.h"

#include <cstdlib>

namespace platform::gui {

namespace {

constexpr std::uint32_t kMask = 0xFFFFFF;

// Rows of the six hatch styles, eight pixels square (bit 7 is the leftmost pixel).
constexpr unsigned char kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// The % operator takes the sign of the dividend, so -3 % 8 is -3 and adding 8 gives 5. Patterns
// therefore repeat evenly left of and above the brush origin. m must be positive.
int positiveModulo(int a, int m)
{
    int r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

// Complements also set the top eight bits, which the final mask clears again. A code outside the
// listed ones acts as R2_COPYPEN.
std::uint32_t applyRop2(int rop2, std::uint32_t p, std::uint32_t d)
{
    std::uint32_t r;
    switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = kMask; break;
    default: r = p; break;  // R2_COPYPEN
    }
    return r & kMask;
}

// Bits 16 to 23 of the code are its truth table. Common tables are answered directly; the loop
// gives the same result for them, only more slowly.
std::uint32_t applyRop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    unsigned table = (rop >> 16) & 0xFF;
    switch (table) {
    case 0xCC: return s & kMask;
    case 0x88: return s & d & kMask;
    case 0xEE: return (s | d) & kMask;
    case 0x66: return (s ^ d) & kMask;
    case 0x33: return ~s & kMask;
    case 0xF0: return p & kMask;
    case 0x55: return ~d & kMask;
    default: break;
    }
    // Bit i of the table is the result for pattern, source and destination bits (i >> 2,
    // (i >> 1) & 1, i & 1).
    std::uint32_t r = 0;
    // Each set bit adds the pixels' bit positions where that combination holds. Table 0xC0 has
    // bits 6 and 7 set, giving (p & s & ~d) | (p & s & d), which is p & s.
    for (unsigned i = 0; i < 8; ++i)
        if (table & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & kMask;
}

// The source matters if flipping its bit, which moves the table index by 2, changes any result.
// For 0xF0 both sides are 0x30, so it is unused; for 0xCC they are 0x33 and 0.
bool ropUsesSource(DWORD rop)
{
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

// The same test for the pattern, whose bit moves the index by 4: the two halves of the table are
// compared. 0x5A differs (5 and A), 0xCC does not.
bool ropUsesPattern(DWORD rop)
{
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

// Colours are converted once here, for this device context, so later changes to its attributes do
// not reach the painter. The pattern is borrowed from the brush, which must outlive the painter.
BrushPainter::BrushPainter(const DeviceContext& dc, const Brush& brush)
{
    const auto& s = dc.state;
    origin_ = s.brushOrg;
    background_ = dc.pixel(s.bkColor);
    opaque_ = s.bkMode == OPAQUE;
    text_ = dc.pixel(s.textColor);
    switch (brush.style) {
    case BS_NULL: null_ = true; break;
    case BS_HATCHED:
        solid_ = false;
        hatch_ = brush.hatch;
        color_ = dc.pixel(brush.color);
        break;
    case BS_PATTERN:
        solid_ = false;
        pattern_ = brush.pattern.get();
        monoPattern_ = pattern_ && pattern_->monochrome();
        null_ = pattern_ == nullptr;
        break;
    default:
        color_ = dc.pixel(brush.dcBrush ? s.dcBrushColor : brush.color);
        break;
    }
}

// Answers false where the brush leaves the destination alone: everywhere for a null brush, and
// between the lines of a hatch in transparent mode.
bool BrushPainter::at(int x, int y, std::uint32_t& out) const
{
    if (null_)
        return false;
    if (solid_) {
        out = color_;
        return true;
    }
    if (hatch_ >= 0) {
        int row = positiveModulo(y - origin_.y, 8);
        int col = positiveModulo(x - origin_.x, 8);
        if (kHatches[hatch_][row] & (0x80 >> col)) {
            out = color_;
            return true;
        }
        out = background_;
        return opaque_;
    }
    int px = positiveModulo(x - origin_.x, pattern_->width);
    int py = positiveModulo(y - origin_.y, pattern_->height);
    const unsigned char* row = cairo_image_surface_get_data(pattern_->surface) +
                               static_cast<size_t>(py) *
                                   cairo_image_surface_get_stride(pattern_->surface);
    std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[px] & kMask;
    // A monochrome pattern carries no colours of its own: white pixels take the background colour
    // and the others the text colour.
    if (monoPattern_)
        value = value == kMask ? background_ : text_;
    out = value;
    return true;
}

Canvas::Canvas(DeviceContext& dc) : dc_(dc)
{
    if (!dc.beginPixels())
        return;
    cairo_surface_t* s = dc.surface();
    // Pending cairo drawing must reach the image memory before it is accessed directly.
    cairo_surface_flush(s);
    data_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    // The stride is kept in pixels, not bytes, to suit the 32-bit pointer.
    stride_ = static_cast<size_t>(cairo_image_surface_get_stride(s)) / 4;
    origin_ = dc.origin();
    // The clip, in device coordinates, also held inside the surface.
    Region clip = dc.effectiveClip();
    // Surface position is device position plus origin. With origin (10, 20) and a 100 by 80
    // surface, device x runs from -10 to 90 and y from -20 to 60.
    clip.intersect(RECT{-origin_.x, -origin_.y,
                        cairo_image_surface_get_width(s) - origin_.x,
                        cairo_image_surface_get_height(s) - origin_.y});
    clip_ = clip.rects();
    bounds_ = clip.empty() ? RECT{} : clip.extents();
    // With nothing to draw on, a null data_ makes pixel() refuse every position.
    if (clip_.empty())
        data_ = nullptr;
}

Canvas::~Canvas()
{
    // Cairo has to be told of direct writes before end() flushes the surface and passes the pixels
    // on.
    if (data_)
        cairo_surface_mark_dirty(dc_.surface());
    dc_.end();
}

// Takes device coordinates and answers null outside the clip, so callers must test the result. The
// bounds check rejects distant points before the rectangles are searched.
std::uint32_t* Canvas::pixel(int x, int y)
{
    if (!data_ || x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom)
        return nullptr;
    for (const RECT& c : clip_)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return rowAt(y) + x + origin_.x;
    return nullptr;
}

// The mask's first entry belongs to the top left corner of the box. With a width of 4 and a box at
// (10, 5), pixel (12, 6) reads entry 1 * 4 + 2 = 6.
void Canvas::applyMask(const RECT& box, const Mask& mask, const BrushPainter& brush, int rop2)
{
    if (mask.bits.empty() || brush.null())
        return;
    forEach(box, [&](int x, int y, std::uint32_t& pixel) {
        if (!mask.bits[static_cast<size_t>(y - box.top) * mask.width + (x - box.left)])
            return;
        std::uint32_t color;
        if (brush.at(x, y, color))
            pixel = applyRop2(rop2, color, pixel & kMask);
    });
}

// Steps from a to b with Bresenham's integer method. The end point b is not drawn, so a line of
// zero length draws nothing and joined lines do not touch a shared corner twice.
void drawThinLine(Canvas& canvas, POINT a, POINT b, std::uint32_t color, int style, int rop2)
{
    // Dash patterns in pixels: on, off, on, off...
    static const std::vector<int> kStyles[] = {
        {}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    const std::vector<int>& dashes = (style >= PS_DASH && style <= PS_DASHDOTDOT)
                                         ? kStyles[style]
                                         : kStyles[0];
    size_t dash = 0;
    int left = dashes.empty() ? 0 : dashes[0];
    int dx = std::abs(b.x - a.x);
    int dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1;
    int sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x;
    int y = a.y;
    while (x != b.x || y != b.y) {
        bool on = dashes.empty() || dash % 2 == 0;
        if (on)
            if (std::uint32_t* p = canvas.pixel(x, y))
                *p = applyRop2(rop2, color, *p & kMask);
        // Gaps are counted in steps along the line, and even entries are drawn. For {18, 6}, 18
        // pixels are drawn, 6 skipped, and the pattern starts again.
        if (!dashes.empty() && --left == 0) {
            dash = (dash + 1) % dashes.size();
            left = dashes[dash];
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace platform::gui
