/*
 * Turns one line drawing of the large figure's size into a bilevel piece at 400 dots an inch.
 */
#include "tools/sample/SampleLargeFigure.h"

#include "tools/sample/SampleDrawings.h"
#include "tools/sample/SamplePieces.h"

namespace kez::sample {

AdbBitmap largeFigurePiece()
{
    AdbBitmap piece = bilevelPiece(drawLineArt(kLargeFigureWidth, kLargeFigureHeight, 41), 0);
    piece.resolution = 400;
    return piece;
}

}  // namespace kez::sample
