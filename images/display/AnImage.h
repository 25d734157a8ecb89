#pragma once
// The control that shows one piece of a data-base image: the piece's pixels become a
// device-independent bitmap once, when the control is made, and every paint draws it scaled to
// the window. Bilevel rows (1 is ink) become a two-colour bitmap; complete image files (kinds
// 20 and 21) and four-plane colour pieces ("BRAC", kind 22) are decoded by the image library.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "images/dbimage/PieceBitmap.h"
#include "shell/owncontrols/GuiControl.h"

namespace kez {

class AnImage : public GuiControl {
public:
    // The piece's bytes as its own compression type stores them (kinds 20 to 22 the stored
    // bytes, others decoded bilevel rows of the rectangle's size); rotation in degrees. Kind
    // 22 is never turned.
    AnImage(const RECT& rect, const std::uint8_t* bytes, std::size_t length, int kind,
            int rotation);
    ~AnImage() override;

    // Sizes the window; nothing here (the image window sizes itself).
    virtual void layout() {}
    void setPiece(int piece) { piece_ = piece; }
    int piece() const { return piece_; }
    int rotation() const { return rotation_; }
    // The shown size (turned by 90 or 270: swapped).
    int imageWidth() const { return width_; }
    int imageHeight() const { return height_; }
    bool isNative() const { return native_; }
    // Null when the piece could not be decoded.
    const PieceBitmap* bitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }

protected:
    // Draws the bitmap scaled over the rectangle: only the part the device context's clipping
    // leaves, from 32-bit DIB sections of the piece (shrunk for small scales, in squares at
    // full size) made when first needed.
    void paintBitmap(HDC dc, const RECT& area);
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

    std::uint32_t modeFlags_ = 0;

private:
    std::optional<PieceBitmap> bitmap_;
    // The piece as 32-bit sections made when first drawn: a half and a quarter of its size
    // (slots 1 and 2), and full size in squares by column and row.
    HBITMAP sections_[3] = {};
    std::map<std::pair<int, int>, HBITMAP> tiles_;
    int width_;
    int height_;
    int rotation_;
    bool native_ = false;
    int piece_ = 0;
};

// Draws a source rectangle, stretched to (x, y, width, height), over the destination at alpha
// (0 to 255) of 256: pixels of the colour key leave the destination as it is. False, with the
// destination untouched, when a copy fails.
bool blendTransparent(HDC destination, int x, int y, int width, int height, HDC source,
                      int sourceX, int sourceY, int sourceWidth, int sourceHeight, int alpha,
                      COLORREF key);

}  // namespace kez
