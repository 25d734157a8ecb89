#pragma once
// Line drawings like the figures of the repair data: component boxes with labels, wires and
// leader lines, connectors, a dashed outline and a frame. Deterministic for a seed.

#include <cstdint>
#include <vector>

namespace kez::sample {

// A bilevel drawing of width x height pixels (width a multiple of 8): rows of width / 8 bytes,
// most significant bit first, 1 = ink.
struct LineDrawing {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rows;

    LineDrawing(int w, int h) : width(w), height(h), rows(std::size_t(w / 8) * std::size_t(h), 0) {}
    int stride() const { return width / 8; }
    bool ink(int x, int y) const;
    void plot(int x, int y);  // outside the drawing: nothing
    void line(int x0, int y0, int x1, int y1, int thickness);
    void box(int x0, int y0, int x1, int y1, int thickness);
    void circle(int cx, int cy, int radius);
    void dashedLine(int x0, int y, int x1, int dash, int gap);
    void fill(int x0, int y0, int x1, int y1);
};

LineDrawing drawLineArt(int width, int height, unsigned seed);

}  // namespace kez::sample
