#pragma once
// The figures of the repair articles drawn at the size of the maker's scans: a letter page at
// 200 dots an inch, bilevel. A disc brake from the side with its caliper, the brake's pads, and
// an engine seen from above. Each drawing has a layout saying where its parts lie, in pixels of
// the piece, so that hot spots and the sample's notes land on them.

#include "tools/sample/SampleDrawings.h"

namespace kez::sample {

// A letter page scanned at 200 dots an inch, cropped to the drawing (rows of whole bytes): at
// the nine tenths of its size a printout takes it fills a printed page under the header.
inline constexpr int kPageFigureWidth = 1704;
inline constexpr int kPageFigureHeight = 2064;

// A rectangle of a drawing, in its pixels, right and bottom included.
struct DrawnArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct BrakeFigureLayout {
    int rotorX = 0, rotorY = 0, rotorRadius = 0;
    DrawnArea caliper;
    int guidePinX = 0, upperPinY = 0, lowerPinY = 0;  // the caliper's two guide pins
};
BrakeFigureLayout brakeFigureLayout(int width, int height);
// The rotor with its hub and studs, the caliper over its edge on two guide pins, the hose.
LineDrawing drawBrakeFigure(int width, int height);

struct PadFigureLayout {
    DrawnArea inner, outer;  // the two pads
    int indicatorX = 0, indicatorY = 0;  // the wear indicator's tip on the inner pad
};
PadFigureLayout padFigureLayout(int width, int height);
// The inner and outer pads, each a backing plate and its lining, the inner with its wear
// indicator.
LineDrawing drawPadFigure(int width, int height);

struct EngineFigureLayout {
    DrawnArea block;
    int firstCylinderX = 0, firstCylinderY = 0, cylinderRadius = 0;
};
EngineFigureLayout engineFigureLayout(int width, int height, int cylinders, bool vee);
// The block with its cylinders in one row, or two banks for a vee engine, the valve covers and
// the crankshaft pulley at the front (the top of the page), cylinder 1 numbered.
LineDrawing drawEngineFigure(int width, int height, int cylinders, bool vee);

}  // namespace kez::sample
