/*
 * Draws the brake, pad and engine figures as line drawings of scanned pages. Each drawing function
 * takes its main positions from a layout function that depends only on its arguments, so a caller
 * can find the drawn parts again by asking for the layout with the same values. Large shapes scale
 * with the page, while stroke widths, callouts and many offsets are fixed pixel counts, so a much
 * smaller page would crowd them. The callouts and the page's border and title block come after the
 * parts.
 */
#include "tools/sample/SamplePartFigures.h"

#include <algorithm>
#include <cmath>

namespace kez::sample {

namespace {

// Rounds instead of truncating, so a product that falls just below a whole number does not lose a
// pixel.
int scaled(int size, double fraction) { return int(std::lround(size * fraction)); }

// Thickness grows inwards and the outer radius stays exact: radius 90 with thickness 6 draws
// circles of 90 down to 85.
void ring(LineDrawing& d, int cx, int cy, int radius, int thickness)
{
    for (int t = 0; t < thickness; ++t)
        d.circle(cx, cy, radius - t);
}

void box(LineDrawing& d, const DrawnArea& a, int thickness)
{
    d.box(a.left, a.top, a.right, a.bottom, thickness);
}

// A number in seven strokes, `height` pixels high, its top left corner at (x, y).
void number(LineDrawing& d, int value, int x, int y, int height)
{
    // Segments a to g of the digits 0 to 9, a bit each.
    constexpr unsigned kSegments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // `h` is the height of one half of the digit. A digit 40 high is 20 wide with strokes 4 thick;
    // small digits keep at least 2.
    const int w = height / 2, h = height / 2, weight = std::max(2, height / 10);
    // Only the last digit is drawn, so 12 would show as 2; the value must not be negative.
    const unsigned s = kSegments[value % 10];
    if (s & 0x01) d.line(x, y, x + w, y, weight);
    if (s & 0x02) d.line(x + w, y, x + w, y + h, weight);
    if (s & 0x04) d.line(x + w, y + h, x + w, y + 2 * h, weight);
    if (s & 0x08) d.line(x, y + 2 * h, x + w, y + 2 * h, weight);
    if (s & 0x10) d.line(x, y + h, x, y + 2 * h, weight);
    if (s & 0x20) d.line(x, y, x, y + h, weight);
    if (s & 0x40) d.line(x, y + h, x + w, y + h, weight);
}

// A leader line from a part to a numbered callout in a circle.
void callout(LineDrawing& d, int fromX, int fromY, int x, int y, int value)
{
    constexpr int kRadius = 34;
    const double length = std::hypot(double(x - fromX), double(y - fromY));
    // The share of the line that lies outside the circle: for a length of 340 it is 306 / 340 =
    // 0.9, so the leader ends at the rim. A part closer than the radius gets 0, which also avoids
    // dividing by a zero length.
    const double stop = length > kRadius ? (length - kRadius) / length : 0;
    d.line(fromX, fromY, fromX + int((x - fromX) * stop), fromY + int((y - fromY) * stop), 2);
    ring(d, x, y, kRadius, 3);
    // The digit is 20 wide and 40 high, so these offsets centre it in the circle to within a
    // pixel.
    number(d, value, x - 11, y - 20, 40);
}

// The page's border and title block, as on every scanned figure.
void pageFurniture(LineDrawing& d)
{
    const int w = d.width, h = d.height;
    d.box(12, 12, w - 13, h - 13, 5);
    // The title block shares its right and bottom sides with the border, so both use w - 13 and h
    // - 13.
    const DrawnArea title{scaled(w, 0.62), h - scaled(h, 0.09), w - 13, h - 13};
    box(d, title, 4);
    for (int row = 1; row <= 2; ++row) {
        // Rules at one and two thirds: on a page 1000 high the block runs from 910 to 987 and the
        // rules lie at 935 and 961.
        const int y = title.top + (title.bottom - title.top) * row / 3;
        d.line(title.left, y, title.right, y, 2);
    }
    d.fill(title.right - 120, title.bottom - 50, title.right - 30, title.bottom - 30);
}

}  // namespace

BrakeFigureLayout brakeFigureLayout(int width, int height)
{
    BrakeFigureLayout l;
    l.rotorX = scaled(width, 0.42);
    l.rotorY = scaled(height, 0.42);
    l.rotorRadius = scaled(width, 0.32);
    const int r = l.rotorRadius;
    // The caliper is measured in rotor radii, from 0.62 to 1.12 to the right of the centre, so it
    // always straddles the rim. For a width of 1000 the centre is at 420, the radius 320 and the
    // rim at 740; the caliper runs from 618 to 778, with its guide pins at 698.
    l.caliper = {l.rotorX + scaled(r, 0.62), l.rotorY - scaled(r, 0.5), l.rotorX + scaled(r, 1.12),
                 l.rotorY + scaled(r, 0.5)};
    l.guidePinX = (l.caliper.left + l.caliper.right) / 2;
    l.upperPinY = l.caliper.top + scaled(r, 0.12);
    l.lowerPinY = l.caliper.bottom - scaled(r, 0.12);
    return l;
}

LineDrawing drawBrakeFigure(int width, int height)
{
    LineDrawing d(width, height);
    const BrakeFigureLayout l = brakeFigureLayout(width, height);
    const int cx = l.rotorX, cy = l.rotorY, r = l.rotorRadius;
    ring(d, cx, cy, r, 7);
    ring(d, cx, cy, scaled(r, 0.6), 3);
    ring(d, cx, cy, scaled(r, 0.3), 5);
    ring(d, cx, cy, scaled(r, 0.1), 4);
    // Cooling vanes between the friction ring and the rim, and five wheel studs on the hub.
    for (int vane = 0; vane < 24; ++vane) {
        const double a = 2 * M_PI * vane / 24;
        d.line(cx + int(r * 0.64 * std::cos(a)), cy + int(r * 0.64 * std::sin(a)),
               cx + int(r * 0.94 * std::cos(a)), cy + int(r * 0.94 * std::sin(a)), 2);
    }
    for (int stud = 0; stud < 5; ++stud) {
        // The first stud sits straight above the centre, since y grows downwards; the others
        // follow every 72 degrees.
        const double a = 2 * M_PI * stud / 5 - M_PI / 2;
        ring(d, cx + int(r * 0.2 * std::cos(a)), cy + int(r * 0.2 * std::sin(a)), scaled(r, 0.035), 4);
    }
    // The caliper over the rim, its pads against the rotor and its guide pins.
    box(d, l.caliper, 7);
    // The two pads stand 14 pixels to either side of the rim.
    for (int side : {-1, 1})
        d.line(cx + r + side * 14, l.caliper.top + 40, cx + r + side * 14, l.caliper.bottom - 40, 5);
    for (int pinY : {l.upperPinY, l.lowerPinY}) {
        ring(d, l.guidePinX, pinY, 24, 5);
        ring(d, l.guidePinX, pinY, 9, 3);
    }
    // The brake hose from the caliper up to its bracket.
    const int hoseX = l.caliper.right - 40;
    // The hose and its bracket reach 370 pixels above the caliper, so the page needs that much
    // room there.
    d.line(hoseX, l.caliper.top, hoseX + 60, l.caliper.top - 160, 6);
    d.line(hoseX + 60, l.caliper.top - 160, hoseX + 40, l.caliper.top - 330, 6);
    ring(d, hoseX + 40, l.caliper.top - 350, 20, 5);

    // Callouts 1 and 2 stand at the left margin and 3 to 5 at the right. The first leader starts
    // about 0.92 radii from the centre, among the vanes; the second at about 0.28, just inside the
    // hub ring of 0.3.
    callout(d, cx - scaled(r, 0.8), cy + scaled(r, 0.45), 110, cy + scaled(r, 0.9), 1);
    callout(d, cx - scaled(r, 0.2), cy - scaled(r, 0.2), 110, cy - scaled(r, 0.8), 2);
    callout(d, l.caliper.right, (l.caliper.top + l.caliper.bottom) / 2, width - 110,
            (l.caliper.top + l.caliper.bottom) / 2, 3);
    callout(d, l.guidePinX + 24, l.lowerPinY, width - 110, l.caliper.bottom + 160, 4);
    // Starts near the middle of the hose's upper stretch, which runs from hoseX + 60 to hoseX +
    // 40.
    callout(d, hoseX + 50, l.caliper.top - 240, width - 110, l.caliper.top - 240, 5);
    pageFurniture(d);
    return d;
}

PadFigureLayout padFigureLayout(int width, int height)
{
    PadFigureLayout l;
    // The pad's height comes from the page's width, so its shape stays 0.36 to 0.2 whatever the
    // page's height.
    const int top = scaled(height, 0.32), bottom = top + scaled(width, 0.2);
    l.inner = {scaled(width, 0.1), top, scaled(width, 0.46), bottom};
    l.outer = {scaled(width, 0.54), top, scaled(width, 0.9), bottom};
    l.indicatorX = l.inner.left + (l.inner.right - l.inner.left) / 4;
    l.indicatorY = top - 110;
    return l;
}

LineDrawing drawPadFigure(int width, int height)
{
    LineDrawing d(width, height);
    const PadFigureLayout l = padFigureLayout(width, height);
    for (const DrawnArea& pad : {l.inner, l.outer}) {
        box(d, pad, 7);  // the backing plate
        const DrawnArea lining{pad.left + 30, pad.top + 40, pad.right - 30, pad.bottom - 24};
        box(d, lining, 3);
        d.line(lining.left, lining.top + 40, lining.left + 40, lining.top, 3);  // chamfers
        d.line(lining.right - 40, lining.top, lining.right, lining.top + 40, 3);
        const int slot = (lining.left + lining.right) / 2;
        d.line(slot, lining.top + 20, slot, lining.bottom - 20, 3);
        // Each abutment is 48 wide and centred on the plate's end, so half of it stands out beyond
        // the plate.
        for (int ear : {pad.left, pad.right})  // the abutments at the plate's ends
            d.box(ear - 24, pad.top + 60, ear + 24, pad.top + 120, 3);
    }
    // The wear indicator: a spring tab riveted to the inner plate, bent towards the rotor.
    d.line(l.indicatorX, l.inner.top, l.indicatorX, l.indicatorY + 30, 5);
    d.line(l.indicatorX, l.indicatorY + 30, l.indicatorX + 40, l.indicatorY, 5);
    ring(d, l.indicatorX, l.inner.top + 20, 10, 4);

    callout(d, l.inner.left + 60, l.inner.bottom, 160, l.inner.bottom + 260, 1);
    callout(d, l.outer.right - 60, l.outer.bottom, width - 160, l.outer.bottom + 260, 2);
    callout(d, l.indicatorX + 40, l.indicatorY, l.indicatorX + 300, l.indicatorY - 200, 3);
    pageFurniture(d);
    return d;
}

EngineFigureLayout engineFigureLayout(int width, int height, int cylinders, bool vee)
{
    EngineFigureLayout l;
    l.block = vee ? DrawnArea{scaled(width, 0.16), scaled(height, 0.2), scaled(width, 0.84), scaled(height, 0.8)}
                  : DrawnArea{scaled(width, 0.28), scaled(height, 0.2), scaled(width, 0.72), scaled(height, 0.8)};
    // Rounds up, so an odd count puts the extra cylinder in the left bank: 5 gives rows of 3 and
    // 2.
    const int perRow = vee ? (cylinders + 1) / 2 : cylinders;
    // Leaves 80 pixels free at each end of the block; max() keeps a count of zero from dividing by
    // zero. A block 600 high with rows of 4 gives a pitch of 110 and, unless the width limits it,
    // a radius of 44, which leaves a gap between neighbours.
    const int pitch = (l.block.bottom - l.block.top - 160) / std::max(1, perRow);
    l.cylinderRadius = std::min(pitch * 2 / 5, scaled(width, 0.12));
    l.firstCylinderX = vee ? l.block.left + (l.block.right - l.block.left) / 4
                           : (l.block.left + l.block.right) / 2;
    l.firstCylinderY = l.block.top + 80 + pitch / 2;
    return l;
}

LineDrawing drawEngineFigure(int width, int height, int cylinders, bool vee)
{
    LineDrawing d(width, height);
    const EngineFigureLayout l = engineFigureLayout(width, height, cylinders, vee);
    box(d, l.block, 8);
    const int perRow = vee ? (cylinders + 1) / 2 : cylinders;
    // The row count and pitch must be computed exactly as in engineFigureLayout, or the drawn
    // cylinders no longer match the layout's radius and first position.
    const int pitch = (l.block.bottom - l.block.top - 160) / std::max(1, perRow);
    const int banks = vee ? 2 : 1;
    for (int bank = 0; bank < banks; ++bank) {
        // The banks stand at one and three quarters of the block's width; the first equals the
        // layout's firstCylinderX.
        const int x = vee ? l.block.left + (l.block.right - l.block.left) * (1 + 2 * bank) / 4
                          : l.firstCylinderX;
        const int offset = bank * pitch / 2;  // the right bank sits half a pitch back
        // The bank's valve cover around its cylinders.
        d.box(x - l.cylinderRadius - 40, l.block.top + 40 + offset, x + l.cylinderRadius + 40,
              l.block.top + 120 + perRow * pitch + offset - 40, 4);
        // Cylinders are counted from 0, alternating between the banks: 0, 2, 4 on the left and 1,
        // 3 on the right. With 5 cylinders the right row stops there, since the next would be
        // number 5.
        for (int n = 0; n < perRow && bank + n * banks < cylinders; ++n) {
            const int y = l.firstCylinderY + n * pitch + offset;
            ring(d, x, y, l.cylinderRadius, 5);
            ring(d, x, y, l.cylinderRadius / 4, 3);  // the spark plug
        }
    }
    // The crankshaft pulley at the front, its belt to the generator.
    const int pulleyX = (l.block.left + l.block.right) / 2, pulleyY = l.block.top - 130;
    ring(d, pulleyX, pulleyY, 90, 6);
    ring(d, l.block.right - 60, pulleyY - 40, 60, 5);
    // The belt joins the tops and the bottoms of the two circles: the generator's centre is 40
    // higher with radius 60, so it spans pulleyY - 100 to pulleyY + 20.
    d.line(pulleyX + 10, pulleyY - 90, l.block.right - 60, pulleyY - 100, 3);
    d.line(pulleyX + 10, pulleyY + 90, l.block.right - 60, pulleyY + 20, 3);

    callout(d, l.firstCylinderX - l.cylinderRadius, l.firstCylinderY, 120, l.firstCylinderY - 120, 1);
    callout(d, pulleyX - 90, pulleyY, 120, pulleyY - 60, 2);
    callout(d, l.block.right, l.block.bottom - 200, width - 120, l.block.bottom - 100, 3);
    pageFurniture(d);
    return d;
}

}  // namespace kez::sample
