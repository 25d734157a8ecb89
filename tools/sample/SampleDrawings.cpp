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
    rows[std::size_t(y) * std::size_t(stride()) + std::size_t(x / 8)] |=
        std::uint8_t(0x80 >> (x % 8));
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
        plot(cx + int(std::lround(radius * std::cos(a))),
            cy + int(std::lround(radius * std::sin(a))));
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
    // Laid out in units of a page about 850 units wide, so that a larger drawing shows the same
    // kind of page at a higher resolution.
    LineDrawing d(width, height);
    std::mt19937 random(seed);
    auto uniform = [&](int lo, int hi) {
        return lo + int(random() % unsigned(std::max(hi - lo, 1)));
    };
    const int scale = std::max(1, width / 850);
    const int pageW = width / scale, pageH = height / scale;
    auto line = [&](int x0, int y0, int x1, int y1, int weight) {
        d.line(x0 * scale, y0 * scale, x1 * scale, y1 * scale, weight * scale);
    };
    // A label: letter-like strokes in cells of 7 x 10 units.
    auto label = [&](int x, int y, int letters) {
        for (int n = 0; n < letters; ++n, x += 8)
            for (int s = 0; s < 3; ++s)
                line(x + uniform(0, 6), y + uniform(0, 9), x + uniform(0, 6), y + uniform(0, 9), 1);
    };
    line(4, 4, pageW - 5, 4, 2);
    line(4, pageH - 5, pageW - 5, pageH - 5, 2);
    line(4, 4, 4, pageH - 5, 2);
    line(pageW - 5, 4, pageW - 5, pageH - 5, 2);

    // Components in a grid of cells, each with a label and connectors on its lower edge.
    struct Part {
        int x0, y0, x1, y1;
    };
    const int cellW = 200, cellH = 130;
    const int columns = std::max(1, (pageW - 40) / cellW),
              rows = std::max(1, (pageH - 120) / cellH);
    std::vector<std::vector<Part>> grid(
        std::size_t(rows), std::vector<Part>(std::size_t(columns), Part{0, 0, 0, 0}));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (uniform(0, 10) < 2)
                continue;
            const int x = 20 + c * cellW + uniform(10, 30), y = 20 + r * cellH + uniform(8, 20);
            const int w = uniform(110, cellW - 50), h = uniform(60, cellH - 40);
            grid[std::size_t(r)][std::size_t(c)] = {x, y, x + w, y + h};
            line(x, y, x + w, y, 2);
            line(x, y + h, x + w, y + h, 2);
            line(x, y, x, y + h, 2);
            line(x + w, y, x + w, y + h, 2);
            for (int row = y + 8; row + 12 < y + h && row < y + 8 + 4 * 14; row += 14)
                label(x + 8, row, uniform(3, std::max(4, (w - 16) / 8)));
            for (int pin = 1; pin <= 3; ++pin)
                d.circle((x + w * pin / 4) * scale, (y + h) * scale, 3 * scale);
        }
    // Wires to the neighbours on the right and below, at right angles through the gaps.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const Part& a = grid[std::size_t(r)][std::size_t(c)];
            if (a.x1 == 0)
                continue;
            if (c + 1 < columns && grid[std::size_t(r)][std::size_t(c + 1)].x1) {
                const Part& b = grid[std::size_t(r)][std::size_t(c + 1)];
                const int ya = (a.y0 + a.y1) / 2, yb = (b.y0 + b.y1) / 2, xm = (a.x1 + b.x0) / 2;
                line(a.x1, ya, xm, ya, 1);
                line(xm, ya, xm, yb, 1);
                line(xm, yb, b.x0, yb, 1);
                label(a.x1 + 4, ya - 12, 2);
            }
            if (r + 1 < rows && grid[std::size_t(r + 1)][std::size_t(c)].x1) {
                const Part& b = grid[std::size_t(r + 1)][std::size_t(c)];
                const int xa = (a.x0 + a.x1) / 2 + 6, xb = (b.x0 + b.x1) / 2 + 6,
                          ym = (a.y1 + b.y0) / 2;
                line(xa, a.y1, xa, ym, 1);
                line(xa, ym, xb, ym, 1);
                line(xb, ym, xb, b.y0, 1);
            }
            if (r + 1 < rows && c + 1 < columns &&
                grid[std::size_t(r + 1)][std::size_t(c + 1)].x1) {
                const Part& b = grid[std::size_t(r + 1)][std::size_t(c + 1)];  // a harness run
                const int xa = a.x1 - 12, ym = (a.y1 + b.y0) / 2 + 4;
                line(xa, a.y1, xa, ym, 1);
                line(xa, ym, b.x0 + 12, ym, 1);
                line(b.x0 + 12, ym, b.x0 + 12, b.y0, 1);
                label((xa + b.x0) / 2, ym + 3, 4);
            }
        }
    // Leader lines from components to callout numbers in the margin.
    for (int n = 0; n < rows; ++n) {
        const int y = 40 + n * cellH + uniform(0, cellH / 2);
        const int x = uniform(60, pageW - 60);
        const int cx = n % 2 ? pageW - 24 : 24;
        line(x, y, cx, y + uniform(-30, 30), 1);
        d.circle(cx * scale, (y + 4) * scale, 10 * scale);
        label(cx - 7, y - 1, 2);
    }
    // A dashed outline across the page, and a title block.
    const int outline = 20 + uniform(1, rows) * cellH - 8;
    for (int x = 20; x < pageW - 20; x += 18)
        line(x, outline, std::min(x + 12, pageW - 20), outline, 1);
    const int tx = pageW - 220, ty = pageH - 70;
    line(tx, ty, pageW - 12, ty, 2);
    line(tx, ty, tx, pageH - 12, 2);
    label(tx + 10, ty + 10, 20);
    label(tx + 10, ty + 26, 14);
    d.fill((pageW - 60) * scale, (ty + 40) * scale, (pageW - 20) * scale, (ty + 52) * scale);
    return d;
}

}  // namespace kez::sample
