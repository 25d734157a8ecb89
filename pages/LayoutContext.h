#pragma once
// Where the markup engine measures text. KezFont is a set of numbered font entries on one
// surface (a window's or a printer's), chosen by point size, family and style; LayoutContext is
// the surface the layout is made for: window or printed page, the font set, the width and the
// page height.
//
// Widths are additive: a text is as wide as the sum of its characters' advances (no kerning),
// which is how the GDI stand-in measures and draws, so the engine can measure a run piece by
// piece and the painter puts text exactly where the layout said.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/OutputContext.h"

namespace kez {

// Arguments of KezFont::selectFont.
inline constexpr int kKeepSize = 0;
inline constexpr int kKeepFamily = 0;
inline constexpr int kProportionalFamily = 1;  // any other nonzero family is the fixed-pitch face
inline constexpr int kFixedFamily = 2;
inline constexpr int kKeepStyle = 127;
inline constexpr int kBold = 1;
inline constexpr int kItalic = 2;
inline constexpr int kUnderline = 4;
inline constexpr int kPlain = 0;

// One font entry: the point size asked for (before the user's offset), the family
// (kProportionalFamily or kFixedFamily) and the style bits.
struct FontSpec {
    int size = 10;
    int family = kProportionalFamily;
    int style = kPlain;

    bool operator==(const FontSpec&) const = default;
};

// What the engine needs of a realized font: its character height and the advance of every
// code-page-1252 character, in pixels.
struct FontMetrics {
    int lineHeight = 0;
    std::array<int, 256> advances{};
};

class KezFont {
public:
    // Point sizes are kept within these bounds (markup names sizes freely).
    static constexpr int kSmallestPoints = 1;
    static constexpr int kLargestPoints = 144;

    // `pointOffset` is the user's offset added to every size asked for.
    explicit KezFont(int pointOffset = 0) : pointOffset_(pointOffset) {}
    virtual ~KezFont() = default;
    KezFont(const KezFont&) = delete;
    KezFont& operator=(const KezFont&) = delete;

    // Finds or makes the entry and makes it current; its number, or -1 when no font could be
    // made. Size kKeepSize, family kKeepFamily and style kKeepStyle keep the current entry's.
    int selectFont(int size, int family, int style);
    // The default entry (size 10, proportional, plain), made on first use.
    int defaultFont();
    // A number that names no entry is ignored.
    void setCurrentFont(int number);
    int currentFont();

    // Of the current entry.
    int lineHeight();
    int textWidth(std::string_view text);
    const std::array<int, 256>& advances();

    int fontCount() const { return static_cast<int>(entries_.size()); }
    // The entry's spec (size as asked, without the offset); the default spec for a number out of
    // range.
    FontSpec spec(int number) const;
    int pointOffset() const { return pointOffset_; }

protected:
    // Realizes a font of `points` points (offset applied and bounded) in the family and style;
    // nothing when no font can be made.
    virtual std::optional<FontMetrics> realize(int points, int family, int style) = 0;

private:
    struct Entry {
        FontSpec spec;
        FontMetrics metrics;
    };

    Entry& current();
    // Realizes the font description into a new entry; its number, or -1.
    int addEntry(const FontSpec& spec);

    int pointOffset_;
    int current_ = -1;
    std::vector<Entry> entries_;
};

// Measures with made-up metrics: at size 10 every character is `widthAt10` pixels wide and
// lines are `heightAt10` high, both scaled in proportion to the size (whole pixels, at least
// one). Bold, italic and the fixed face measure alike. For tests and for measuring without a
// display.
class FixedMetricsFont : public KezFont {
public:
    explicit FixedMetricsFont(int widthAt10 = 8, int heightAt10 = 16, int pointOffset = 0)
        : KezFont(pointOffset), widthAt10_(widthAt10), heightAt10_(heightAt10)
    {
    }

protected:
    std::optional<FontMetrics> realize(int points, int family, int style) override;

private:
    int widthAt10_;
    int heightAt10_;
};

// Which surface a layout is made for: a window is one endless page; a printer's pages break,
// carry page headers, centre figures and show print-only text.
enum class LayoutSurface { Printer = 0, Window = 1 };

class LayoutContext : public OutputContext {
public:
    // A page height below 1 counts as 1.
    LayoutContext(LayoutSurface surface, KezFont& font, int width, int pageHeight)
        : surface_(surface),
          font_(font),
          width_(width),
          pageHeight_(pageHeight < 1 ? 1 : pageHeight)
    {
    }

    bool isWindow() const { return surface_ == LayoutSurface::Window; }
    bool isPaged() const { return surface_ == LayoutSurface::Printer; }
    LayoutSurface surface() const { return surface_; }
    KezFont& font() const { return font_; }
    int width() const { return width_; }
    int pageHeight() const { return pageHeight_; }

    // The width in the font's current entry.
    int measureText(const std::string& text) override { return font_.textWidth(text); }

private:
    LayoutSurface surface_;
    KezFont& font_;
    int width_;
    int pageHeight_;
};

}  // namespace kez
