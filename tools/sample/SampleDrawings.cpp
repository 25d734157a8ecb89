#include "tools/sample/SampleDrawings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace kez::sample {

bool LineDrawing::ink(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    return rows[std::size_t(y) * std::size_t(stride()) + std::size_t(x / 8)] >> (7 - x % 8) & 1;
}

void LineDrawing::plot(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    rows[std::size_t(y) * std::size_t(stride()) + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
}

void LineDrawing::line(int x0, int y0, int x1, int y1, int thickness)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        for (int t = 0; t < thickness; ++t) {
            if (dx >= -dy)
                plot(x0, y0 + t);
            else
                plot(x0 + t, y0);
        }
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * error;
        if (e2 >= dy)
            error += dy, x0 += sx;
        if (e2 <= dx)
            error += dx, y0 += sy;
    }
}

void LineDrawing::box(int x0, int y0, int x1, int y1, int thickness)
{
    line(x0, y0, x1, y0, thickness);
    line(x0, y1, x1, y1, thickness);
    line(x0, y0, x0, y1, thickness);
    line(x1, y0, x1, y1, thickness);
}

void LineDrawing::circle(int cx, int cy, int radius)
{
    const int steps = std::max(8, radius * 8);
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        plot(cx + int(std::lround(radius * std::cos(a))), cy + int(std::lround(radius * std::sin(a))));
    }
}

void LineDrawing::dashedLine(int x0, int y, int x1, int dash, int gap)
{
    for (int x = x0; x < x1; x += dash + gap)
        line(x, y, std::min(x + dash, x1), y, 2);
}

void LineDrawing::fill(int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            plot(x, y);
}

LineDrawing drawLineArt(int width, int height, unsigned seed)
{
    LineDrawing d(width, height);
    std::mt19937 random(seed);
    auto uniform = [&](int lo, int hi) { return lo + int(random() % unsigned(std::max(hi - lo, 1))); };
    // A label: letter-like strokes in cells of 7 x 10 pixels.
    auto label = [&](int x, int y, int letters) {
        for (int n = 0; n < letters; ++n, x += 8)
            for (int s = 0; s < 3; ++s)
                d.line(x + uniform(0, 6), y + uniform(0, 9), x + uniform(0, 6), y + uniform(0, 9), 1);
    };
    const int scale = std::max(1, std::min(width, height) / 400);
    d.box(4, 4, width - 5, height - 5, 2 * scale);

    struct Part {
        int x0, y0, x1, y1;
    };
    std::vector<Part> parts;
    const int count = std::max(4, width * height / 120000);
    for (int n = 0; n < count; ++n) {
        const int w = uniform(60, 240) * scale, h = uniform(40, 140) * scale;
        const int x = uniform(20, std::max(21, width - w - 20)), y = uniform(20, std::max(21, height - h - 20));
        parts.push_back({x, y, x + w, y + h});
        d.box(x, y, x + w, y + h, scale + uniform(0, 2));
        for (int row = y + 8; row + 12 < y + h && row < y + 8 + 3 * 14; row += 14)
            label(x + 8, row, std::max(1, (w - 16) / 8 - uniform(0, 6)));
        for (int pin = 0; pin < 4; ++pin)  // connectors on the box's edge
            d.circle(x + w * (pin + 1) / 5, y + h, 4 * scale);
    }
    for (std::size_t n = 1; n < parts.size(); ++n) {  // wires between parts, at right angles
        const Part& a = parts[n - 1];
        const Part& b = parts[n];
        const int ax = (a.x0 + a.x1) / 2, ay = a.y1, bx = (b.x0 + b.x1) / 2, by = b.y0;
        const int mid = (ay + by) / 2;
        d.line(ax, ay, ax, mid, scale);
        d.line(ax, mid, bx, mid, scale);
        d.line(bx, mid, bx, by, scale);
        label(std::min(ax, bx) + 12, mid - 14, uniform(3, 8));
    }
    for (int n = 0; n < count; ++n) {  // leader lines to callout numbers
        const int x = uniform(20, width - 60), y = uniform(20, height - 30);
        d.line(x, y, x + uniform(-200, 200) * scale, y + uniform(-120, 120) * scale, 1);
        d.circle(x, y, 9 * scale);
        label(x - 6, y - 5, 2);
    }
    const int outline = uniform(height / 4, height * 3 / 4);
    d.dashedLine(30, outline, width - 30, 12 * scale, 6 * scale);
    d.fill(width - 80 * scale, height - 40 * scale, width - 20 * scale, height - 20 * scale);
    label(width - 200 * scale, height - 34 * scale, 12);
    return d;
}

}  // namespace kez::sample
