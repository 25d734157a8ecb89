// GDI objects: the handle table, stock objects, creation, selection and deletion of pens,
// brushes, palettes and regions.

#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Pixels.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

// Implements the Win32-style GDI object calls on top of one handle table that maps handles to
// shared objects. Creation functions fill in a typed object and register it with addGdiObject,
// while query and change functions look the handle up again and work on the object found. Stock
// objects live in the same table but carry a flag that deletion and palette edits check. They are
// built together on the first GetStockObject call and kept in a vector indexed by the stock
// constants, where a slot that is never filled stays null. Drawing colours pass through toPixel,
// which resolves palette indexes against a given palette or the default one.
struct StockObjects {
    std::vector<HGDIOBJ> handles = std::vector<HGDIOBJ>(DC_PEN + 1, nullptr);
};

// Sets the stock flag before the object enters the table, so no handle is ever handed out for a
// stock object that DeleteObject would still remove.
template <typename T>
HGDIOBJ addStock(std::shared_ptr<T> object)
{
    object->stock = true;
    return addGdiObject(std::move(object));
}

HGDIOBJ stockBrush(COLORREF color, UINT style = BS_SOLID)
{
    auto brush = std::make_shared<Brush>();
    brush->style = style;
    brush->color = color;
    return addStock(brush);
}

HGDIOBJ stockPen(int style, COLORREF color)
{
    auto pen = std::make_shared<Pen>();
    pen->style = style;
    pen->color = color;
    return addStock(pen);
}

// A negative height asks for a character height and a positive one for a cell height, as in
// LOGFONT.
HGDIOBJ stockFont(int height, LONG weight, BYTE pitchAndFamily, const char* face)
{
    auto font = std::make_shared<Font>();
    font->logFont.lfHeight = height;
    font->logFont.lfWeight = weight;
    font->logFont.lfPitchAndFamily = pitchAndFamily;
    // Copies at most LF_FACESIZE - 1 characters and never writes the last element, so a name of
    // full length relies on the fresh Font for its terminator.
    std::strncpy(font->logFont.lfFaceName, face, LF_FACESIZE - 1);
    return addStock(font);
}

// Builds the whole set once, inside the initialiser of a function-local static, so concurrent
// first callers wait for one complete set. The object is never freed, which keeps the reference
// valid during program shutdown.
const StockObjects& stockObjects()
{
    static StockObjects* stock = [] {
        auto* s = new StockObjects;
        auto& h = s->handles;
        h[WHITE_BRUSH] = stockBrush(RGB(255, 255, 255));
        h[LTGRAY_BRUSH] = stockBrush(RGB(192, 192, 192));
        h[GRAY_BRUSH] = stockBrush(RGB(128, 128, 128));
        h[DKGRAY_BRUSH] = stockBrush(RGB(64, 64, 64));
        h[BLACK_BRUSH] = stockBrush(RGB(0, 0, 0));
        h[NULL_BRUSH] = stockBrush(0, BS_NULL);
        h[WHITE_PEN] = stockPen(PS_SOLID, RGB(255, 255, 255));
        h[BLACK_PEN] = stockPen(PS_SOLID, RGB(0, 0, 0));
        h[NULL_PEN] = stockPen(PS_NULL, 0);
        h[OEM_FIXED_FONT] = stockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
        h[ANSI_FIXED_FONT] = stockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
        h[ANSI_VAR_FONT] = stockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        h[SYSTEM_FONT] = stockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        h[DEVICE_DEFAULT_FONT] = stockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        auto palette = std::make_shared<Palette>(defaultPalette());
        h[DEFAULT_PALETTE] = addStock(palette);
        h[SYSTEM_FIXED_FONT] = stockFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
        h[DEFAULT_GUI_FONT] = stockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS,
                                        "MS Shell Dlg");
        // The DC brush and DC pen get a marker instead of a colour, which sets them apart from
        // ordinary stock brushes and pens.
        auto dcBrush = std::make_shared<Brush>();
        dcBrush->dcBrush = true;
        h[DC_BRUSH] = addStock(dcBrush);
        auto dcPen = std::make_shared<Pen>();
        dcPen->dcPen = true;
        h[DC_PEN] = addStock(dcPen);
        return s;
    }();
    return *stock;
}

// Classifies by rectangle count: none gives NULLREGION, one gives SIMPLEREGION, and two or more,
// such as an L shape, give COMPLEXREGION.
int regionType(const Region& region)
{
    if (region.empty())
        return NULLREGION;
    return region.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// The table is allocated once and deliberately never destroyed, so static destructors that run at
// exit can still look up or remove handles.
HandleTable<GdiObject>& gdiObjects()
{
    static auto* table = new HandleTable<GdiObject>(HandleTag::GdiObject);
    return *table;
}

std::shared_ptr<GdiObject> findGdiObject(HGDIOBJ handle)
{
    return gdiObjects().get(handleValue(handle));
}

// The order of the entries matters, because toPixel uses a colour's palette index directly as a
// position in this list. The same palette is copied into the DEFAULT_PALETTE stock object.
const Palette& defaultPalette()
{
    // The twenty static colours of the system palette.
    static const Palette palette = [] {
        Palette p;
        const COLORREF colors[20] = {
            RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
            RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
            RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
            RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
            RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
        for (COLORREF c : colors)
            p.entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
        return p;
    }();
    return palette;
}

// A high byte of 0x01 marks a palette index in the low 16 bits rather than an RGB value. With no
// palette passed, 0x01000007 picks entry 7 of the default palette, which is RGB(192, 192, 192).
// Other colours go straight to pixelOf.
std::uint32_t toPixel(COLORREF color, const Palette* palette)
{
    if ((color >> 24) == 0x01) {
        const Palette& p = palette ? *palette : defaultPalette();
        WORD index = static_cast<WORD>(color & 0xFFFF);
        // An index past the end falls back to entry 0. CreatePalette refuses empty palettes, so
        // the palettes it makes do have that entry.
        if (index >= p.entries.size())
            index = 0;
        const auto& e = p.entries[index];
        return packPixel(e.peRed, e.peGreen, e.peBlue);
    }
    return pixelOf(color);
}

// The surface is RGB24 even for a monochrome bitmap; bitsPerPixel only records the nominal depth.
// A zero or negative size still gets a surface at least 1 pixel wide and high, while width and
// height keep the requested values.
std::shared_ptr<Bitmap> makeBitmap(int width, int height, bool monochrome)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = monochrome ? 1 : 32;
    bitmap->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, width),
                                                 std::max(1, height));
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // checked. On the early return the Bitmap destructor releases that surface.
    if (cairo_surface_status(bitmap->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return bitmap;
}

// The bitmap owns one reference to its surface and drops it here, when the last shared_ptr goes
// away.
Bitmap::~Bitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

HGDIOBJ GetStockObject(int index)
{
    const auto& stock = stockObjects();
    // Rejects indexes outside the vector. An index inside it that has no stock object also returns
    // null, because its slot was never filled.
    if (index < 0 || index >= static_cast<int>(stock.handles.size()))
        return nullptr;
    return stock.handles[static_cast<size_t>(index)];
}

BOOL DeleteObject(HGDIOBJ handle)
{
    auto object = findGdiObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock object reports success but leaves it in the table, so callers may delete
    // such handles without harming other users.
    if (object->stock)
        return TRUE;
    // A bitmap still selected into a device context is refused and its handle stays valid. The
    // last error is not set in this case.
    if (object->kind == GdiKind::Bitmap &&
        std::static_pointer_cast<Bitmap>(object)->selectedInto)
        return FALSE;
    // Pens, brushes and fonts still selected somewhere stay alive through the device contexts
    // that hold them; only the handle goes now.
    gdiObjects().remove(handleValue(handle));
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    if (auto object = findGdiObject(handle)) {
        switch (object->kind) {
        case GdiKind::Pen: return OBJ_PEN;
        case GdiKind::Brush: return OBJ_BRUSH;
        case GdiKind::Font: return OBJ_FONT;
        case GdiKind::Bitmap: return OBJ_BITMAP;
        case GdiKind::Palette: return OBJ_PAL;
        case GdiKind::Region: return OBJ_REGION;
        }
    }
    // Device contexts are not GdiObject entries, so they are looked up separately, and only after
    // the object table has no match.
    if (auto dc = findDc(static_cast<HDC>(handle)))
        return dc->kind == DeviceContext::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

// Describes an object by building the matching Win32 structure and handing it to copyOut. The
// return value is the number of bytes copied, or the size needed when buffer is null.
int GetObjectA(HGDIOBJ handle, int size, void* buffer)
{
    auto object = findGdiObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto copyOut = [&](const auto& value) {
        int n = static_cast<int>(sizeof value);
        if (!buffer)
            return n;
        // A short buffer gets a truncated structure: with size 4, only the first 4 bytes are
        // copied and 4 is returned. The clamp to 0 below stops a negative size from turning into a
        // huge size_t.
        n = std::min(n, size);
        std::memcpy(buffer, &value, static_cast<size_t>(std::max(0, n)));
        return n;
    };
    switch (object->kind) {
    case GdiKind::Pen: {
        auto& pen = static_cast<Pen&>(*object);
        return copyOut(LOGPEN{static_cast<UINT>(pen.style), {pen.width, 0}, pen.color});
    }
    case GdiKind::Brush: {
        auto& brush = static_cast<Brush&>(*object);
        return copyOut(LOGBRUSH{brush.style, brush.color, static_cast<ULONG_PTR>(brush.hatch)});
    }
    case GdiKind::Font: return copyOut(static_cast<Font&>(*object).logFont);
    case GdiKind::Bitmap: {
        auto& bitmap = static_cast<Bitmap&>(*object);
        BITMAP bm{};
        bm.bmWidth = bitmap.width;
        bm.bmHeight = bitmap.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(bitmap.bitsPerPixel);
        // Rows are rounded up to 16 bits here and to 32 bits for DIB sections below. A row 10
        // pixels wide at 1 bit per pixel takes 2 bytes in the first case and 4 in the second.
        bm.bmWidthBytes = ((bitmap.width * bitmap.bitsPerPixel + 15) / 16) * 2;
        if (bitmap.dibSection) {
            bm.bmWidthBytes = ((bitmap.width * bitmap.bitsPerPixel + 31) / 32) * 4;
            // This points into the bitmap's own storage and is not a copy, so it must not be used
            // after that storage is gone.
            bm.bmBits = bitmap.dibBits.data();
            // The full DIBSECTION is returned only when the buffer can hold all of it. A smaller
            // or null buffer falls through to the plain BITMAP, so a size query on a DIB section
            // yields sizeof(BITMAP).
            if (buffer && size >= static_cast<int>(sizeof(DIBSECTION))) {
                DIBSECTION ds{};
                ds.dsBm = bm;
                std::memcpy(&ds.dsBmih, bitmap.dibInfo.data(), sizeof ds.dsBmih);
                return copyOut(ds);
            }
        }
        return copyOut(bm);
    }
    case GdiKind::Palette: {
        // A palette is described by its entry count alone, as a WORD; GetPaletteEntries reads the
        // colours.
        WORD count = static_cast<WORD>(static_cast<Palette&>(*object).entries.size());
        return copyOut(count);
    }
    case GdiKind::Region: return 0;
    }
    return 0;
}

// Normalises its input instead of failing: width 0 or less becomes 1, and a style above
// PS_INSIDEFRAME becomes solid.
HPEN CreatePen(int style, int width, COLORREF color)
{
    auto pen = std::make_shared<Pen>();
    pen->style = style & PS_STYLE_MASK;
    pen->width = std::max(1, width);
    pen->color = color;
    if (pen->style > PS_INSIDEFRAME)
        pen->style = PS_SOLID;
    // For example, PS_DASH with width 3 becomes a solid pen 3 wide, while PS_NULL and
    // PS_INSIDEFRAME lie outside the range and keep their style.
    if (pen->width > 1 && pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT)
        pen->style = PS_SOLID;  // only cosmetic pens are styled
    return static_cast<HPEN>(addGdiObject(pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return nullptr;
    // LOGPEN holds the width in the x member of a POINT; y is ignored.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<Brush>();
    brush->color = color;
    return static_cast<HBRUSH>(addGdiObject(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto brush = std::make_shared<Brush>();
    brush->style = BS_HATCHED;
    brush->color = color;
    brush->hatch = hatch;
    return static_cast<HBRUSH>(addGdiObject(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmapHandle)
{
    auto bitmap = findBitmap(bitmapHandle);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The brush keeps its own copy: the bitmap may be deleted afterwards.
    auto copy = makeBitmap(bitmap->width, bitmap->height, bitmap->monochrome());
    // Must run before the surface is painted from, since the copy takes whatever the surface holds
    // at that moment.
    bitmap->pullBits();
    cairo_t* cr = cairo_create(copy->surface);
    cairo_set_source_surface(cr, bitmap->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto brush = std::make_shared<Brush>();
    brush->style = BS_PATTERN;
    brush->pattern = copy;
    return static_cast<HBRUSH>(addGdiObject(brush));
}

// Dispatches on the style. lbHatch has two meanings: a hatch index for BS_HATCHED and a bitmap
// handle for BS_PATTERN. BS_NULL returns the shared stock brush instead of a new object, which is
// harmless to the caller because DeleteObject leaves stock objects in place.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// ---- palettes ----

HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    if (!logPalette || logPalette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto palette = std::make_shared<Palette>();
    palette->entries.assign(logPalette->palPalEntry,
                            logPalette->palPalEntry + logPalette->palNumEntries);
    return static_cast<HPALETTE>(addGdiObject(palette));
}

// Builds a 6 x 6 x 6 colour cube, 216 entries, with channel levels 0, 51, 102, 153, 204 and 255.
// Blue varies fastest, so a colour sits at 36r + 6g + b: r=5, g=0, b=1 is entry 181, or RGB(255,
// 0, 51). The device context argument is ignored.
HPALETTE CreateHalftonePalette(HDC)
{
    // LOGPALETTE declares only one trailing entry, so raw storage provides the room for the rest.
    // CreatePalette copies the entries out before the storage is freed.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 216;
    int i = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                lp->palPalEntry[i++] = {static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                        static_cast<BYTE>(b * 51), 0};
    return CreatePalette(lp);
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto palette = findPalette(handle);
    if (!palette)
        return 0;
    UINT size = static_cast<UINT>(palette->entries.size());
    // A null output pointer is a size query and returns the entry count, whatever start is.
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    // Because start is below size here, the subtraction cannot wrap. With 16 entries, start 10 and
    // count 20, 6 entries are copied.
    count = std::min(count, size - start);
    std::copy_n(palette->entries.begin() + start, count, entries);
    return count;
}

UINT SetPaletteEntries(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries)
{
    auto palette = findPalette(handle);
    // Stock palettes are read-only, since every holder of the DEFAULT_PALETTE handle shares the
    // same object.
    if (!palette || !entries || palette->stock)
        return 0;
    UINT size = static_cast<UINT>(palette->entries.size());
    if (start >= size)
        return 0;
    count = std::min(count, size - start);
    std::copy_n(entries, count, palette->entries.begin() + start);
    return count;
}

// Linear search for the smallest pixelDistance. The strict comparison means that the lowest index
// wins when several entries are equally close.
UINT GetNearestPaletteIndex(HPALETTE handle, COLORREF color)
{
    auto palette = findPalette(handle);
    if (!palette || palette->entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    int bestDistance = INT_MAX;
    for (UINT i = 0; i < palette->entries.size(); ++i) {
        const auto& e = palette->entries[i];
        int distance = pixelDistance(pixelOf(color), e.peRed, e.peGreen, e.peBlue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// ---- regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // The corners may come in any order: (10, 20, 0, 5) is stored as left 0, top 5, right 10,
    // bottom 20.
    auto region = std::make_shared<RegionObject>();
    region->region = Region(RECT{std::min(left, right), std::min(top, bottom),
                                 std::max(left, right), std::max(top, bottom)});
    return static_cast<HRGN>(addGdiObject(region));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

// The result is computed in a copy and stored only at the end, so dst may be the same handle as a
// or b, and dst stays unchanged on failure. dst must already be a valid region. RGN_COPY never
// looks at b, which may then be null.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    auto target = findRegion(dst);
    auto first = findRegion(a);
    if (!target || !first)
        return ERROR;
    Region result = first->region;
    if (mode != RGN_COPY) {
        auto second = findRegion(b);
        if (!second)
            return ERROR;
        switch (mode) {
        case RGN_AND: result.intersect(second->region); break;
        case RGN_OR: result.unite(second->region); break;
        case RGN_XOR: result.exclusiveOr(second->region); break;
        case RGN_DIFF: result.subtract(second->region); break;
        default: return ERROR;
        }
    }
    target->region = std::move(result);
    return regionType(target->region);
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom)
{
    auto region = findRegion(handle);
    if (!region)
        return FALSE;
    // Replaces the shape inside the existing object, so the handle stays the same.
    region->region = Region(RECT{left, top, right, bottom});
    return TRUE;
}

// Moves the region in place and returns its type, or ERROR for an unknown handle.
int OffsetRgn(HRGN handle, int dx, int dy)
{
    auto region = findRegion(handle);
    if (!region)
        return ERROR;
    region->region.offset(dx, dy);
    return regionType(region->region);
}

// An empty region gives an all-zero rectangle and NULLREGION, which differs from ERROR for a bad
// handle or null rect. In the ERROR case rect is not written.
int GetRgnBox(HRGN handle, RECT* rect)
{
    auto region = findRegion(handle);
    if (!region || !rect)
        return ERROR;
    *rect = region->region.empty() ? RECT{} : region->region.extents();
    return regionType(region->region);
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
    auto region = findRegion(handle);
    return region && region->region.contains({x, y});
}

BOOL RectInRegion(HRGN handle, const RECT* rect)
{
    auto region = findRegion(handle);
    return region && rect && region->region.intersects(*rect);
}

// Both handles must resolve, so two invalid handles compare as FALSE, not as equal.
BOOL EqualRgn(HRGN a, HRGN b)
{
    auto first = findRegion(a);
    auto second = findRegion(b);
    return first && second && first->region == second->region;
}

namespace platform::gui {

// Gives code outside this file the same classification that the region calls above return.
int regionTypeOf(const Region& region) { return regionType(region); }

}  // namespace platform::gui
