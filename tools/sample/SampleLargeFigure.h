#pragma once
// The largest figure of the sample: a full page scanned at 400 dots an inch (3400 x 4400
// pixels, bilevel, stored uncompressed), the size at which the image window's speed is measured.

#include <string>

#include "tools/sample/AdbRecords.h"

namespace kez::sample {

inline constexpr int kLargeFigureWidth = 3400;
inline constexpr int kLargeFigureHeight = 4400;
inline constexpr const char* kLargeFigureTitle = "Brake System Schematic";

// The figure's one piece.
AdbBitmap largeFigurePiece();

}  // namespace kez::sample
