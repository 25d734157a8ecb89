#pragma once
// The fonts of a layout realized through the GDI stand-in on a device context: the proportional
// face "Arial" and the fixed-pitch face "Courier New", points turned into pixels by the
// context's vertical resolution. Windows and printers measure with the same pango metrics, so a
// printed page breaks its lines where the window does at the same width.

#include <optional>
#include <vector>

#include "pages/LayoutContext.h"
#include "platform/gdi/Gdi.h"

namespace kez {

class GdiFont : public KezFont {
public:
    // The device context belongs to the caller and must outlive the font set.
    explicit GdiFont(HDC dc, int pointOffset = 0);
    ~GdiFont() override;

    // The GDI font of an entry, for drawing the items; null for a number out of range.
    HFONT handle(int number) const;

protected:
    std::optional<FontMetrics> realize(int points, int family, int style) override;

private:
    HDC dc_;
    std::vector<HFONT> handles_;  // by entry number
};

}  // namespace kez
