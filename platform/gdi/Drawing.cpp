// Lines, shapes, rectangle fills, 3-D edges and frame controls.

#include <algorithm>
#include <cmath>

#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/internal/Canvas.h"

using namespace platform;
using namespace platform::gui;

namespace {


// The pen's colour as a pixel value for this DC. A pen marked dcPen has no fixed colour: it
// follows dcPenColor, so a later change of that shows without selecting a pen again.
std::uint32_t penColor(const DeviceContext& dc)
{
    const Pen& pen = *dc.state.pen;
    return dc.pixel(pen.dcPen ? dc.state.dcPenColor : pen.color);
}

bool penIsNull(const DeviceContext& dc) { return dc.state.pen->style == PS_NULL; }

// A solid painter of the pen's colour, for strokes.
BrushPainter penPainter(const DeviceContext& dc)
{
    Brush brush;
    // penColor gives a pixel value, so it goes through fromPixel to become a brush colour;
    // drawThinLine takes the pixel value as it is.
    brush.color = fromPixel(penColor(dc));
    return BrushPainter(dc, brush);
}

// Converts a copy, leaving the caller's array alone. The count must not be negative; Polyline and
// Polygon refuse anything below 2 first.
std::vector<POINT> devicePoints(const DeviceContext& dc, const POINT* points, int count)
{
    std::vector<POINT> device(points, points + count);
    for (auto& p : device)
        p = dc.toDevice(p);
    return device;
}

// Puts the edges in order, so that a rectangle given from any corner works: {10, 5, 2, 20} becomes
// {2, 5, 10, 20}.
RECT normalized(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// The box around the points, grown by margin + 1 on each side. It reads points[0], so there must
// be at least one point. (0, 0) and (10, 4) with margin 3 give {-4, -4, 14, 8}.
RECT boundsOf(const POINT* points, int count, int margin)
{
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    InflateRect(&r, margin + 1, margin + 1);
    return r;
}

// Strokes a polyline with the selected pen (device points).
void strokePolyline(DeviceContext& dc, Canvas& canvas, const std::vector<POINT>& points,
                    bool closed)
{
    if (penIsNull(dc) || points.size() < 2)
        return;
    const Pen& pen = *dc.state.pen;
    std::uint32_t color = penColor(dc);
    // Thin lines go segment by segment to drawThinLine, which gets the pen style. A wider pen is
    // stroked below as one path without its style, as GDI draws such CreatePen pens solid.
    if (pen.width <= 1) {
        for (size_t i = 0; i + 1 < points.size(); ++i)
            drawThinLine(canvas, points[i], points[i + 1], color, pen.style, dc.state.rop2);
        if (closed)
            drawThinLine(canvas, points.back(), points.front(), color, pen.style,
                         dc.state.rop2);
        return;
    }
    RECT box = boundsOf(points.data(), static_cast<int>(points.size()), pen.width);
    canvas.strokePath(box, penPainter(dc), dc.state.rop2, pen.width, [&](cairo_t* cr) {
        // Whole cairo coordinates lie on the corners between pixels, so half a pixel is added to
        // run the stroke through pixel centres: point 3 becomes 3.5.
        cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
        if (closed)
            cairo_close_path(cr);
    });
}

// Fills a device rectangle with its own Canvas, so callers need none open. A hollow brush or a DC
// with nothing to draw on leaves the pixels as they are.
void fillDeviceRect(DeviceContext& dc, const RECT& device, const BrushPainter& brush, int rop2)
{
    Canvas canvas(dc);
    if (!canvas.ok() || brush.null())
        return;
    // A solid colour that simply replaces the pixel depends on neither the position nor the old
    // value, so the loop over single pixels can be skipped.
    if (brush.solid() && rop2 == R2_COPYPEN) {
        canvas.fill(device, brush.color());
        return;
    }
    canvas.forEach(device, [&](int x, int y, std::uint32_t& p) {
        std::uint32_t color;
        // Where the brush gives no colour the pixel stays. Otherwise the old value is cut to its
        // 24 colour bits before the raster operation combines the two.
        if (brush.at(x, y, color))
            p = applyRop2(rop2, color, p & 0xFFFFFF);
    });
}

// A shape: interior with the brush, outline with the pen, both under the ROP2.
template <typename Build>
BOOL drawShape(HDC hdc, RECT logical, Build&& build)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    RECT r = normalized(dc->toDevice(logical));
    Canvas canvas(*dc);
    // Having nothing to draw on, as when all is clipped away, is no error for the caller; only a
    // bad handle is.
    if (!canvas.ok())
        return TRUE;
    const Pen& pen = *dc->state.pen;
    int inset = penIsNull(*dc) ? 0 : pen.width;
    // A shape is drawn inside its rectangle less the right and bottom edges.
    double x0 = r.left, y0 = r.top, x1 = r.right - 1, y1 = r.bottom - 1;
    RECT box = r;
    InflateRect(&box, 1, 1);
    BrushPainter brush(*dc, *dc->state.brush);
    if (!brush.null())
        canvas.fillPath(box, brush, dc->state.rop2, [&](cairo_t* cr) {
            double d = inset / 2.0;
            build(cr, x0 + d, y0 + d, x1 - d + (inset ? 0 : 1), y1 - d + (inset ? 0 : 1));
        });
    // Stroked after the fill, so that the outline lies on top of the interior.
    if (inset)
        canvas.strokePath(box, penPainter(*dc), dc->state.rop2, pen.width, [&](cairo_t* cr) {
            double d = pen.width / 2.0;
            // The path is moved in by half the pen, so the stroke stays inside the rectangle. For
            // 0 to 10 and a pen of 3, x1 is 9 and the path runs from 1.5 to 8.5; the stroke then
            // covers 0 to 10.
            build(cr, x0 + d, y0 + d, x1 - d + 1, y1 - d + 1);
        });
    return TRUE;
}

// Goes through FillRect, so the rectangle is in logical coordinates. The brush belongs to the
// system and must not be deleted.
void fillSys(HDC hdc, const RECT& r, int colorIndex)
{
    FillRect(hdc, &r, GetSysColorBrush(colorIndex));
}

// One ring of an edge: top-left and bottom-right in their colours.
void edgeRing(HDC hdc, RECT& r, UINT flags, int topLeft, int bottomRight)
{
    if (flags & BF_TOP)
        fillSys(hdc, {r.left, r.top, r.right, r.top + 1}, topLeft);
    if (flags & BF_LEFT)
        fillSys(hdc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
    // Bottom and right are painted after top and left and so own the shared corners: in {0, 0, 10,
    // 10} the pixels (9, 0) and (0, 9) get the bottom-right colour.
    if (flags & BF_BOTTOM)
        fillSys(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    if (flags & BF_RIGHT)
        fillSys(hdc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    // The rectangle shrinks only once all sides are painted, because they are measured from the
    // same r, and only on the sides drawn. The next ring then falls just inside this one.
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_RIGHT)
        --r.right;
    if (flags & BF_BOTTOM)
        --r.bottom;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    // The old position has to be handed out before it is overwritten. It is kept in logical
    // coordinates, where the next LineTo starts.
    if (old)
        *old = dc->state.currentPos;
    dc->state.currentPos = {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    // The start is converted now, not when it was set, so a change of origin since then moves it
    // too.
    POINT from = dc->toDevice(dc->state.currentPos);
    POINT to = dc->toDevice(POINT{x, y});
    // The position advances even when nothing can be drawn, so a chain of LineTo calls stays right
    // once drawing is possible again.
    dc->state.currentPos = {x, y};
    Canvas canvas(*dc);
    if (canvas.ok())
        strokePolyline(*dc, canvas, {from, to}, false);
    return TRUE;
}

// Draws through the given points only; unlike LineTo it neither reads nor moves the current
// position.
BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    std::vector<POINT> device = devicePoints(*dc, points, count);
    Canvas canvas(*dc);
    if (canvas.ok())
        strokePolyline(*dc, canvas, device, false);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    std::vector<POINT> device = devicePoints(*dc, points, count);
    Canvas canvas(*dc);
    if (!canvas.ok())
        return TRUE;
    BrushPainter brush(*dc, *dc->state.brush);
    RECT box = boundsOf(device.data(), count, 0);
    // The rule matters where the outline crosses itself: the middle of a five-pointed star is
    // filled with WINDING and left open with the even-odd rule.
    auto rule = dc->state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING
                                                  : CAIRO_FILL_RULE_EVEN_ODD;
    if (!brush.null())
        canvas.fillPath(box, brush, dc->state.rop2, [&](cairo_t* cr) {
            // The interior uses the bare points, without the half pixel that strokePolyline adds
            // for a wide pen.
            cairo_move_to(cr, device[0].x, device[0].y);
            for (size_t i = 1; i < device.size(); ++i)
                cairo_line_to(cr, device[i].x, device[i].y);
            cairo_close_path(cr);
        }, rule);
    // Comes after the fill, so that the outline covers the edge of the interior. It returns at
    // once for a null pen.
    strokePolyline(*dc, canvas, device, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    RECT r = normalized(dc->toDevice(RECT{left, top, right, bottom}));
    BrushPainter brush(*dc, *dc->state.brush);
    int rop2 = dc->state.rop2;
    if (penIsNull(*dc)) {
        // Without a pen the interior also loses the right and bottom edges.
        fillDeviceRect(*dc, {r.left, r.top, r.right - 1, r.bottom - 1}, brush, rop2);
        return TRUE;
    }
    int w = dc->state.pen->width;
    // When the borders meet there is no interior, so the pen's colour fills the whole rectangle.
    // With a pen of 1 this holds for a width or height up to 2.
    if (rectWidth(r) <= 2 * w || rectHeight(r) <= 2 * w) {
        fillDeviceRect(*dc, r, penPainter(*dc), rop2);
        return TRUE;
    }
    fillDeviceRect(*dc, {r.left + w, r.top + w, r.right - w, r.bottom - w}, brush, rop2);
    // Broken styles need drawThinLine to make their gaps, so a one-pixel outline of that kind is
    // drawn as a closed polyline. Its corners are the last pixels inside, hence right - 1 and
    // bottom - 1.
    if (dc->state.pen->style != PS_SOLID && dc->state.pen->style != PS_INSIDEFRAME && w == 1) {
        Canvas canvas(*dc);
        if (canvas.ok())
            strokePolyline(*dc, canvas,
                           {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                            {r.left, r.bottom - 1}},
                           true);
        return TRUE;
    }
    BrushPainter pen = penPainter(*dc);
    // The side bars run only between the top and bottom bars, so no border pixel is drawn twice;
    // under an XOR operation a second pass would undo the first. For {0, 0, 10, 6} and a pen of 2,
    // the top takes rows 0-1, the bottom 4-5 and the sides 2-3.
    fillDeviceRect(*dc, {r.left, r.top, r.right, r.top + w}, pen, rop2);
    fillDeviceRect(*dc, {r.left, r.bottom - w, r.right, r.bottom}, pen, rop2);
    fillDeviceRect(*dc, {r.left, r.top + w, r.left + w, r.bottom - w}, pen, rop2);
    fillDeviceRect(*dc, {r.right - w, r.top + w, r.right, r.bottom - w}, pen, rop2);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return drawShape(hdc, {left, top, right, bottom},
                     [](cairo_t* cr, double x0, double y0, double x1, double y1) {
                         // The scale serves only to shape the unit circle. It is restored before
                         // the canvas strokes the path, since the pen width would otherwise be
                         // stretched as well.
                         cairo_save(cr);
                         cairo_translate(cr, (x0 + x1) / 2, (y0 + y1) / 2);
                         // The lower limit keeps a very flat shape from giving a scale of zero,
                         // which cairo treats as an error.
                         cairo_scale(cr, std::max(0.5, (x1 - x0) / 2), std::max(0.5, (y1 - y0) / 2));
                         cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                         cairo_restore(cr);
                     });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    // The arguments are the full width and height of the corner ellipse, so the radii are half of
    // them; negative sizes count as square corners.
    double rx = std::max(0, width) / 2.0;
    double ry = std::max(0, height) / 2.0;
    return drawShape(hdc, {left, top, right, bottom},
                     [rx, ry](cairo_t* cr, double x0, double y0, double x1, double y1) {
                         // A radius is held to half the side, so that opposite corners meet at
                         // most: a width of 40 on a shape 20 wide gives 10, not 20.
                         double a = std::min(rx, (x1 - x0) / 2);
                         double b = std::min(ry, (y1 - y0) / 2);
                         auto corner = [&](double cx, double cy, double from) {
                             cairo_save(cr);
                             cairo_translate(cr, cx, cy);
                             cairo_scale(cr, std::max(a, 0.01), std::max(b, 0.01));
                             cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
                             cairo_restore(cr);
                         };
                         // Starts afresh, so the first arc is not joined by a line to whatever
                         // point the context had before.
                         cairo_new_sub_path(cr);
                         // The corners go clockwise from the top right. cairo_arc draws a line
                         // from the current point to its start, which makes the right, bottom and
                         // left sides; closing the path adds the top.
                         corner(x1 - a, y0 + b, -M_PI / 2);
                         corner(x1 - a, y1 - b, 0);
                         corner(x0 + a, y1 - b, M_PI / 2);
                         corner(x0 + a, y0 + b, M_PI);
                         cairo_close_path(cr);
                     });
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !rect)
        return 0;
    std::shared_ptr<Brush> brush;
    // A system colour index plus one stands for that colour's brush, as in window classes.
    auto value = reinterpret_cast<std::uintptr_t>(brushHandle);
    // Values this small are taken as colours before any handle lookup: COLOR_WINDOW + 1 is 6 and
    // gives the brush of index 5. Null falls through to findBrush.
    if (value > 0 && value <= COLOR_GRADIENTINACTIVECAPTION + 1)
        brush = findBrush(GetSysColorBrush(static_cast<int>(value) - 1));
    else
        brush = findBrush(brushHandle);
    if (!brush)
        return 0;
    BrushPainter painter(*dc, *brush);
    // Copies the brush whatever ROP2 the DC has selected.
    fillDeviceRect(*dc, normalized(dc->toDevice(*rect)), painter, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brushHandle)
{
    auto dc = findDcOrError(hdc);
    auto brush = findBrush(brushHandle);
    if (!dc || !rect || !brush)
        return 0;
    RECT r = normalized(dc->toDevice(*rect));
    // An empty rectangle counts as success. Going on would draw a stray line, since the bars below
    // are one pixel thick even when the rectangle is not.
    if (IsRectEmpty(&r))
        return 1;
    BrushPainter painter(*dc, *brush);
    fillDeviceRect(*dc, {r.left, r.top, r.right, r.top + 1}, painter, R2_COPYPEN);
    fillDeviceRect(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, painter, R2_COPYPEN);
    fillDeviceRect(*dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, painter, R2_COPYPEN);
    fillDeviceRect(*dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, painter, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !rect)
        return FALSE;
    Canvas canvas(*dc);
    // Flipping the 24 colour bits is its own inverse, so a second call restores the pixels:
    // 0x00FF80 becomes 0xFF007F and then 0x00FF80 again.
    if (canvas.ok())
        canvas.forEach(normalized(dc->toDevice(*rect)),
                       [](int, int, std::uint32_t& p) { p = ~p & 0xFFFFFF; });
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = normalized(dc->toDevice(*rect));
    Canvas canvas(*dc);
    if (!canvas.ok())
        return TRUE;
    // A dotted frame drawn with XOR, so that drawing it twice removes it.
    auto dot = [&](int x, int y) {
        // Takes every second pixel by its device position, not by its place along the edge, so the
        // same rectangle hits the same dots the second time. The pixel pointer is tested because
        // it can be null.
        if (((x + y) & 1) == 0)
            if (std::uint32_t* p = canvas.pixel(x, y))
                *p = ~*p & 0xFFFFFF;
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
        // leave nothing. The test for the right column below does the same for width, and the
        // columns skip the corners already done.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    // There is no source DC here, so an operation that needs source pixels is refused.
    if (ropUsesSource(rop))
        return FALSE;
    // A negative width or height reaches back from the start: x = 10 with width -4 covers 6 to 10.
    RECT r = normalized(dc->toDevice(RECT{x, y, x + width, y + height}));
    BrushPainter brush(*dc, *dc->state.brush);
    Canvas canvas(*dc);
    if (!canvas.ok())
        return TRUE;
    canvas.forEach(r, [&](int px, int py, std::uint32_t& p) {
        std::uint32_t pattern = 0;
        // Where the brush gives no colour, an operation that uses the pattern leaves the pixel
        // alone. One that ignores it, such as BLACKNESS or DSTINVERT, still applies.
        if (!brush.at(px, py, pattern) && ropUsesPattern(rop))
            return;
        p = applyRop3(rop, pattern, 0, p & 0xFFFFFF);
    });
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN regionHandle, HBRUSH brushHandle)
{
    auto dc = findDcOrError(hdc);
    auto region = findRegion(regionHandle);
    auto brush = findBrush(brushHandle);
    if (!dc || !region || !brush)
        return FALSE;
    BrushPainter painter(*dc, *brush);
    // The loop works on a copy of each rectangle, so converting it to device coordinates leaves
    // the region object unchanged.
    for (RECT r : region->region.rects()) {
        r = dc->toDevice(r);
        fillDeviceRect(*dc, r, painter, R2_COPYPEN);
    }
    return TRUE;
}

// ---- 3-D edges and frame controls ----

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    if (!rect || !findDc(hdc))
        return FALSE;
    // The rings eat into this copy. For a raised edge with BF_RECT on {0, 0, 10, 10}, the inner
    // ring is drawn on {1, 1, 9, 9} and {2, 2, 8, 8} is left for the middle.
    RECT r = *rect;
    bool mono = flags & BF_MONO;
    bool flat = flags & BF_FLAT;
    // Outer ring, then inner ring.
    if (edge & BDR_OUTER) {
        if (mono || flat)
            edgeRing(hdc, r, flags, mono ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW,
                     mono ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
        else if (edge & BDR_RAISEDOUTER)
            edgeRing(hdc, r, flags, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else
            edgeRing(hdc, r, flags, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    }
    if (edge & BDR_INNER) {
        // Mono is chosen before flat when both flags are set, as in the outer ring.
        if (mono || flat)
            edgeRing(hdc, r, flags, mono ? COLOR_WINDOW : COLOR_BTNFACE,
                     mono ? COLOR_WINDOW : COLOR_BTNFACE);
        else if (edge & BDR_RAISEDINNER)
            edgeRing(hdc, r, flags, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        else
            edgeRing(hdc, r, flags, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (flags & BF_MIDDLE)
        fillSys(hdc, r, mono ? COLOR_WINDOW : COLOR_BTNFACE);
    // The caller's rectangle changes only on request; it then gets the space inside the edge,
    // which DrawFrameControl uses for a check box's interior.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    auto mark = [&](const std::vector<POINT>& points, int colorIndex) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colorIndex));
        HGDIOBJ old = SelectObject(hdc, pen);
        Polyline(hdc, points.data(), static_cast<int>(points.size()));
        // The old pen has to be back in the DC before the temporary one is deleted, since a
        // selected pen must not be deleted.
        SelectObject(hdc, old);
        DeleteObject(pen);
    };
    int cx = (r.left + r.right) / 2;
    int cy = (r.top + r.bottom) / 2;
    // Half the size of the mark, a quarter of the shorter side but at least 2, so a tiny control
    // still shows something: 16 by 16 gives 4, 6 by 6 gives 2.
    int s = std::max<int>(2, std::min(rectWidth(r), rectHeight(r)) / 4);
    int ink = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
    switch (type) {
    case DFC_BUTTON:
        if (state & (DFCS_BUTTONRADIO)) {
            HBRUSH face = GetSysColorBrush(COLOR_WINDOW);
            HGDIOBJ oldBrush = SelectObject(hdc, face);
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
            Ellipse(hdc, r.left, r.top, r.right, r.bottom);
            // Only the previous selection is put back; the system brush and the stock pen are
            // shared and not deleted.
            SelectObject(hdc, oldPen);
            SelectObject(hdc, oldBrush);
            if (state & DFCS_CHECKED) {
                RECT dot{cx - 2, cy - 2, cx + 2, cy + 2};
                FillRect(hdc, &dot, GetSysColorBrush(ink));
            }
        } else if (state & DFCS_BUTTONPUSH) {
            DrawEdge(hdc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
                     BF_RECT | BF_MIDDLE);
        } else {
            // Pushed, disabled and indeterminate boxes show the button face inside.
            bool indeterminate = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
            // BF_ADJUST shrinks r to the inside of the edge, so the fill that follows does not
            // paint over it. The centre and s still come from the full rectangle.
            DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            fillSys(hdc, r, (state & (DFCS_INACTIVE | DFCS_PUSHED)) || indeterminate
                                ? COLOR_BTNFACE : COLOR_WINDOW);
            // Three ticks, each a pixel lower, make one thick tick. With cx = cy = 8 and s = 4 the
            // first goes (4, 7), (7, 10), (13, 5).
            if (state & DFCS_CHECKED)
                for (int i = 0; i < 3; ++i)
                    mark({{cx - s, cy - 1 + i}, {cx - 1, cy + 2 + i}, {cx + s + 1, cy - 3 + i}},
                         indeterminate ? COLOR_BTNSHADOW : ink);
        }
        return TRUE;
    case DFC_CAPTION:
        DrawEdge(hdc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE | BF_ADJUST);
        // Each diagonal is drawn twice, a pixel apart, to make it thicker. With cx = 8 and s = 4
        // the first starts at x = 4 and 5, the second at 11 and 12.
        for (int i = 0; i < 2; ++i) {
            mark({{cx - s + i, cy - s}, {cx + s + i, cy + s}}, ink);
            mark({{cx + s - 1 + i, cy - s}, {cx - s - 1 + i, cy + s}}, ink);
        }
        return TRUE;
    case DFC_SCROLL:
        // Masking to the low byte drops flags such as DFCS_PUSHED. The grip returns early, so it
        // gets no edge and no background.
        if ((state & 0xFF) == DFCS_SCROLLSIZEGRIP) {
            for (int i = 0; i < 3; ++i) {
                // The offsets 2, 6 and 10 give three ridges running out from the bottom-right
                // corner, each a highlight line with two shadow lines on the side nearer the
                // corner.
                int o = 4 * i + 2;
                mark({{r.right - 1, r.bottom - 1 - o}, {r.right - 1 - o, r.bottom - 1}},
                     COLOR_BTNHIGHLIGHT);
                mark({{r.right - 1, r.bottom - o}, {r.right - o, r.bottom - 1}},
                     COLOR_BTNSHADOW);
                mark({{r.right - 1, r.bottom + 1 - o}, {r.right + 1 - o, r.bottom - 1}},
                     COLOR_BTNSHADOW);
            }
            return TRUE;
        }
        DrawEdge(hdc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE | BF_ADJUST);
        {
            // A small filled triangle pointing the scroll direction.
            int d = s;
            std::vector<POINT> tri;
            switch (state & 0xF) {
            // The base lies on one side of the centre and the tip on the other. With cx = cy = 8
            // and d = 4 the up arrow is (4, 10), (12, 10), (8, 5).
            case DFCS_SCROLLUP: tri = {{cx - d, cy + d / 2}, {cx + d, cy + d / 2}, {cx, cy - d / 2 - 1}}; break;
            case DFCS_SCROLLDOWN: tri = {{cx - d, cy - d / 2}, {cx + d, cy - d / 2}, {cx, cy + d / 2 + 1}}; break;
            case DFCS_SCROLLLEFT: tri = {{cx + d / 2, cy - d}, {cx + d / 2, cy + d}, {cx - d / 2 - 1, cy}}; break;
            default: tri = {{cx - d / 2, cy - d}, {cx - d / 2, cy + d}, {cx + d / 2 + 1, cy}}; break;
            }
            HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(ink));
            // With the null pen Polygon fills the triangle and skips the outline, which would make
            // the arrow larger.
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
            Polygon(hdc, tri.data(), 3);
            SelectObject(hdc, oldPen);
            SelectObject(hdc, oldBrush);
        }
        return TRUE;
    case DFC_MENU:
        if ((state & 0xFF) == DFCS_MENUCHECK)
            for (int i = 0; i < 3; ++i)
                mark({{cx - s, cy - 1 + i}, {cx - 1, cy + 2 + i}, {cx + s + 1, cy - 3 + i}},
                     ink);
        return TRUE;
    default:
        // An unknown control type is reported as a failure, with nothing drawn.
        return FALSE;
    }
}
