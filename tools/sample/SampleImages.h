#pragma once
// Sample figures in every format the image library reads, written with the library's own
// encoders into the installation's "images" folder: line drawings in the maker's arithmetic
// formats, a 16-colour figure, and GIF, PNG and JPEG files.

#include <string>

#include "images/library/BrimoltImage.h"
#include "tools/sample/SampleDrawings.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

// A bilevel image of the drawing (white paper, black ink) at the given resolution.
BrimoltImage bilevelImageOf(const LineDrawing& drawing, int resolution);

// A 16-colour figure (8 bits per pixel, indices below 16, "BRACOLOR"'s 4 planes): the drawing
// on white with coloured areas.
BrimoltImage colourFigure(const LineDrawing& drawing);
// A colour picture like a photograph (24 bits per pixel): smooth shading and a highlight.
BrimoltImage photograph(int width, int height);

// Encodes an image with the named codec into a file; throws when the codec fails.
void writeImageFile(BrimoltImage& image, const std::string& codec, const std::string& hostPath);

void writeSampleImages(const SampleInstallation& installation);

}  // namespace kez::sample
