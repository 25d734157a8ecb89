#pragma once
// A realized font: the installed family a LOGFONT maps to (through the table of Windows face
// names), its pango description and the text metrics GDI reports. Text is measured and drawn
// without kerning or ligatures, as GDI draws it, so that a string's width is the sum of its
// characters' advances and text lands where the measurements say.

#include <array>
#include <cairo.h>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"

namespace platform::gui {

struct SizedFace;

class FontFace {
public:
    explicit FontFace(const LOGFONTA& logFont);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const TEXTMETRICA& metrics() const { return metrics_; }
    const std::string& family() const { return family_; }
    const LOGFONTA& logFont() const { return logFont_; }

    // Advance of a CP1252 character, in pixels.
    int advance(unsigned char c) const;
    // Width of CP1252 text with `extra` pixels after every character.
    int width(std::string_view text, int extra = 0) const;

    // Draws CP1252 text with its character cell's top-left corner at (x, y) in the context's
    // user space. `underlineAt` marks one character (mnemonics), -1 for none.
    void draw(cairo_t* cr, double x, double y, std::string_view text, std::uint32_t color,
              int extra, bool antialias, int underlineAt = -1) const;

private:
    LOGFONTA logFont_;
    std::string family_;
    std::shared_ptr<SizedFace> sized_;
    double stretch_ = 1.0;  // lfWidth against the natural average width
    TEXTMETRICA metrics_{};
    mutable std::array<int, 256> advances_;
};

// The realized font of a LOGFONT (cached: equal LOGFONTs share one face).
std::shared_ptr<FontFace> realizeFont(const LOGFONTA& logFont);

// The installed family for a Windows face name, pitch and family.
std::string mapFaceName(const char* face, BYTE pitchAndFamily);

// Makes the text library start reading the font configuration, which it does in a thread of its
// own: a program that calls this first does its other start-up work meanwhile, and its first
// font waits only for what is left.
void startReadingFonts();

}  // namespace platform::gui
