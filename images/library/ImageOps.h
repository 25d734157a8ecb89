#pragma once
// The image operations behind BrimoltImage, over the image record. Each works in place; those
// that change the layout build the new pixels apart and install them only when complete, so
// that an image stays as it was when an operation does not apply or cannot allocate. The int
// operations return 0, or -1 in those cases.

#include <vector>

#include "images/library/ImageTypes.h"

namespace kez::imageops {

// Geometry.
void negate(tagHybridImage& image);
void flip(tagHybridImage& image);
void rotate(tagHybridImage& image, int degrees);
// Scales by enlarge / shrink; 1-bit images shrink into grey levels, 8-bit ones into the
// 3-3-2 colours. The header's resolution, width and height follow.
int reduce(tagHybridImage& image, CodecHeader& header, int shrink, int enlarge);
int scaleImage(tagHybridImage& image, double factor);
int reduceSplitImage(tagHybridImage& image, int factor, int x, int y, int width, int height);

// Palette and pixel format.
void softenPalette(tagHybridImage& image, int low, int high, int channelBits);
void packRaster(tagHybridImage& image, int inverted);
void unPackRaster(tagHybridImage& image);
int convertTo256Gray(tagHybridImage& image);
int convert8BitToTrueColor(tagHybridImage& image);
int convert8BitTo4Bit(tagHybridImage& image);
int convertTrueColorTo8Bit(tagHybridImage& image);
int convertColorToTrueColor(tagHybridImage& image);

// Marks.
int addHotSpots(tagHybridImage& image, CodecHeader& header, hotSpotRect** rects);
int removeRectangles(tagHybridImage& image, const std::vector<TextRect>& rects);

// Line removal.
struct DashedLineParameters {
    long minCandidateParameter;  // least length of a dash (its box's long side), in pixels
    double candidateRatio;       // least ratio of a dash's long side to its short side
    double gapFactor;
    long runCount;
    double columnTolerance;
    double rowTolerance;
    unsigned char lineFilterLength;
    bool clearMarks;
    bool verbose;
};
// Erases every ink shape holding a run of 80 pixels across, 35 on a diagonal, or down as many
// as the last call that named a minimum (35 before any did); a minimum of 0 names none.
int removeLines(tagHybridImage& image, int minimumLength);
int removeDashedLines(tagHybridImage& image, const DashedLineParameters& parameters);

}  // namespace kez::imageops
