#pragma once
// The objects behind GDI handles. Pens, brushes, fonts, bitmaps, palettes and regions share one
// handle table; a device context holds shared pointers to what is selected in it, so deleting a
// selected object only takes its handle away and the object lives until it is deselected.

#include <cairo.h>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleTable.h"
#include "platform/gdi/Region.h"

namespace platform::gui {

class FontFace;

enum class GdiKind { Pen, Brush, Font, Bitmap, Palette, Region };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
    bool stock = false;
    HGDIOBJ handle = nullptr;
};

struct Pen : GdiObject {
    Pen() : GdiObject(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;  // DC_PEN: the colour comes from the device context
};

struct Bitmap;

struct Brush : GdiObject {
    Brush() : GdiObject(GdiKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<Bitmap> pattern;
    bool dcBrush = false;  // DC_BRUSH
    int sysColor = -1;     // a system-colour brush follows SetSysColors
};

struct Font : GdiObject {
    Font() : GdiObject(GdiKind::Font) {}
    LOGFONTA logFont{};
    std::shared_ptr<FontFace> face;  // resolved on first use
};

// A device-dependent bitmap is a 32-bit cairo surface; a monochrome one keeps only black and
// white pixels in it. A DIB section also keeps its bits in the DIB layout that the program
// reads and writes: the surface is refreshed from them before GDI reads it and written back
// after GDI draws on it, unless the layout is the surface's own (32 bits, top-down), when both
// share the bits.
struct Bitmap : GdiObject {
    Bitmap() : GdiObject(GdiKind::Bitmap) {}
    ~Bitmap() override;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;  // 1 for monochrome bitmaps; the DIB's depth for DIB sections
    cairo_surface_t* surface = nullptr;
    bool dibSection = false;
    std::vector<unsigned char> dibInfo;  // BITMAPINFOHEADER and colour table of a DIB section
    std::vector<unsigned char> dibBits;
    bool sharedBits = false;  // 32-bit top-down: the surface draws in dibBits itself
    HDC selectedInto = nullptr;
    SIZE dimension{};  // SetBitmapDimensionEx, in 0.1 mm

    bool monochrome() const { return bitsPerPixel == 1 && !dibSection; }
    // Makes the surface show the DIB bits (DIB sections), before GDI reads or draws.
    void pullBits();
    // Writes the surface back into the DIB bits, after GDI drew.
    void pushBits();
};

struct Palette : GdiObject {
    Palette() : GdiObject(GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(GdiKind::Region) {}
    Region region;
};

HandleTable<GdiObject>& gdiObjects();

// The object of a handle, of the kind asked (null when stale or of another kind).
std::shared_ptr<GdiObject> findGdiObject(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> findGdi(HGDIOBJ handle, GdiKind kind)
{
    auto object = findGdiObject(handle);
    return object && object->kind == kind ? std::static_pointer_cast<T>(object) : nullptr;
}
inline std::shared_ptr<Pen> findPen(HGDIOBJ h) { return findGdi<Pen>(h, GdiKind::Pen); }
inline std::shared_ptr<Brush> findBrush(HGDIOBJ h) { return findGdi<Brush>(h, GdiKind::Brush); }
inline std::shared_ptr<Font> findFont(HGDIOBJ h) { return findGdi<Font>(h, GdiKind::Font); }
inline std::shared_ptr<Bitmap> findBitmap(HGDIOBJ h) { return findGdi<Bitmap>(h, GdiKind::Bitmap); }
inline std::shared_ptr<Palette> findPalette(HGDIOBJ h)
{
    return findGdi<Palette>(h, GdiKind::Palette);
}
inline std::shared_ptr<RegionObject> findRegion(HGDIOBJ h)
{
    return findGdi<RegionObject>(h, GdiKind::Region);
}

// Registers an object and gives it its handle.
template <typename T>
auto addGdiObject(std::shared_ptr<T> object)
{
    auto value = gdiObjects().add(object);
    object->handle = reinterpret_cast<HGDIOBJ>(value);
    return object->handle;
}

// A new device-dependent bitmap (32-bit, or monochrome), cleared to black (monochrome: black).
std::shared_ptr<Bitmap> makeBitmap(int width, int height, bool monochrome);

// The colour of a COLORREF as 0x00RRGGBB (palette-relative and indexed forms resolved against
// the palette given, or the default palette).
std::uint32_t toPixel(COLORREF color, const Palette* palette = nullptr);
inline COLORREF fromPixel(std::uint32_t pixel)
{
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8),
               static_cast<BYTE>(pixel));
}

const Palette& defaultPalette();

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int regionTypeOf(const Region& region);

}  // namespace platform::gui
