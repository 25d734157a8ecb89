#pragma once
// The pieces of the data base's figures (bitmap blocks), encoded with the image library: raw
// 1-bit rows (compression types 0, 4, 14), arithmetic-coded rows (17 and 19; 18 codes every
// other row, each standing for two rows of the figure), and complete images (20 a GIF file, 21 a
// PNG or JPEG file, 22 a "BRACOLOR" image).

#include <cstdint>
#include <string>
#include <vector>

#include "images/library/BrimoltImage.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/SampleDrawings.h"

namespace kez::sample {

// A bilevel piece of the drawing (1 = ink, as the drawing and the data base both have it);
// types 14 and 19 are 300 dots per inch, the others 200. Type 18 stores the drawing's even rows.
AdbBitmap bilevelPiece(const LineDrawing& drawing, std::uint8_t compression,
                       std::uint8_t orientation = 0);

// The image encoded with the codec ("Gif", "Png", "Jpeg" or "BRACOLOR") as a native piece of
// the matching type; throws when the codec fails.
AdbBitmap nativePiece(BrimoltImage& image, const std::string& codec);

// A four-plane colour piece (type 22) of palette indexes, one a pixel, rows top down: plane k
// holds bit k of each index. The header names the piece `name` (the readers compare only its
// first four bytes) and gives `planeCount` as it stands; as many planes as a reader decodes of
// that count (at most 4) follow, then 2 to the power of that many palette entries (red, green,
// blue, 0): entry i is grey, each of its three colours 17 x i.
AdbBitmap fourPlanePiece(const std::vector<std::vector<std::uint8_t>>& indexes,
                         std::uint8_t planeCount, const std::string& name = "BRACOLOR");

}  // namespace kez::sample
