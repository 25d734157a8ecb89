#pragma once
// BrimoltImage: an in-memory bitmap read from a file or a buffer in any registered format
// ("Brimolt Arith", "Brimolt ArithT", "BRACOLOR", "Legacy Arith", "Gif", "Png", "Jpeg"),
// transformed in place, and written back in a format chosen by name. Programs and shared
// libraries export it as it stands; everything else of the library stays behind its
// implementation pointer.
//
// For one thread at a time: the codecs are shared instances, and the error message is one
// process-wide text.

#include <exception>
#include <string>
#include <vector>

#include "images/library/ImageTypes.h"

namespace kez {

class BrimoltImageImpl;

// Thrown by the constructors and the file writer. It carries no data of its own: constructing
// one sets the process-wide message to "brimoltImage Error:  " and the text.
class KEZ_IMAGE_API BrimoltImageError : public std::exception {
public:
    explicit BrimoltImageError(const std::string& text);
    const char* what() const noexcept override;
    static const std::string& message();
};

class KEZ_IMAGE_API BrimoltImage {
public:
    // Reads the whole file (a Windows-style or host path) and decodes it.
    explicit BrimoltImage(const std::string& fileName);
    // Decodes a buffer with the first codec that recognizes it; the buffer stays the caller's.
    BrimoltImage(const unsigned char* buffer, int length);
    // A deep copy of a caller's record, whose rows must lie back to back.
    explicit BrimoltImage(const tagHybridImage& record);
    // A blank image: rows padded to 4 bytes, pixels 0; the 3-3-2 palette, or black and white
    // for 1 bit per pixel.
    BrimoltImage(int width, int height, int bitsPerPixel);
    BrimoltImage(const BrimoltImage& other);
    // Rows y0 to y1 of `other` and the bytes that hold pixels x0 to x1, each row padded to 4
    // bytes with 255; neither text rectangles nor codec header are taken over. The rectangle is
    // clipped to the source.
    BrimoltImage(const BrimoltImage& other, int x0, int y0, int x1, int y1);
    virtual ~BrimoltImage();
    BrimoltImage& operator=(const BrimoltImage& other);

    // The image record, to read or change in place.
    operator tagHybridImage*();

    long width() const;  // biWidth: the stored width
    long height() const;
    // The picture's own size: the record's rows may be wider (padded to their stride) and more
    // (added below) than the picture they hold. Writing and showing go by this size.
    long visibleWidth() const;
    long visibleHeight() const;
    // An image of the visible pixels only, rows unpadded.
    BrimoltImage visiblePart() const;
    // Whether the picture begins at the first pixel of the record's first row: its rows can then
    // be read in place, as far as the visible size, without a copy of the visible part.
    bool visibleFromOrigin() const;
    // False when the image was decoded from data that ended before its last pixel: the rows
    // missing are blank.
    bool whole() const;
    long resolution() const;  // dots per inch
    static std::vector<std::string> compAlgorithmNames();
    std::vector<TextRect> textRecs() const;
    void textRecs(const std::vector<TextRect>& rects);
    // What the last codec read or wrote; encoders take the resolution (and "Legacy Arith" its
    // descriptor) from here.
    const CodecHeader& codecHeader() const;
    void codecHeader(const CodecHeader& header);

    // Encodes with the codec of exactly that name. 0: `buffer` points to a new buffer of
    // `length` bytes that the caller releases with delete[]. -1: unknown name or the codec
    // failed; `buffer` is unchanged and `length` 0.
    int writeImg(unsigned char*& buffer, std::string algorithm, long& length);
    // Encodes into a file, replacing it whole only once the encoding is written. -1 when the
    // encoding fails (the file is then left as it was: no empty file is made); throws when the
    // file cannot be written. Formats that store an exact size get the visible part.
    int writeImg(const std::string& fileName, std::string algorithm);

    // Geometry. The int operations return 0, or -1 with the image unchanged when they do not
    // apply to its bit depth or arguments.
    void negate();
    void flip();
    void rotate(int degrees);
    int reduce(int shrinkFactor, int enlargeFactor);
    int scaleImage(double factor);
    int reduceSplitImage(int factor, int ignored, int x, int y, int width, int height);

    // Palette, pixel format and marks.
    void softenPalette(int low, int high, int channelBits);
    void packRaster(int inverted);
    void unPackRaster();
    int convertTo256Gray();
    int convert8BitToTrueColor();
    int convert8BitTo4Bit();
    int convertTrueColorTo8Bit();
    int convertColorToTrueColor();
    // `rects` ends with a null pointer.
    int addHotSpots(hotSpotRect** rects);
    int removeRectangles(const std::vector<TextRect>& rects);

    // Line removal on bilevel images.
    int removeLines(int minimumLength);
    int removeDashedLines(long minCandidateParameter, double candidateRatio, double gapFactor,
                          long runCount, double columnTolerance, double rowTolerance,
                          unsigned char lineFilterLength, char clearMarks, char verbose);

private:
    explicit BrimoltImage(BrimoltImageImpl* impl) : impl_(impl) {}

    BrimoltImageImpl* impl_;
};

}  // namespace kez
