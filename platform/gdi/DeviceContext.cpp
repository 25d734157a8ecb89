// Device contexts: creation, selection of objects, the drawing attributes, SaveDC/RestoreDC,
// coordinate origins and clipping.

#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <utility>

#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/Pixels.h"
#include "platform/gdi/internal/PrinterDevice.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/LastError.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Allocated on first use and not deleted, so handles can still be looked up while static objects
// are being destroyed.
HandleTable<DeviceContext>& dcTable()
{
    static auto* table = new HandleTable<DeviceContext>(HandleTag::DeviceContext);
    return *table;
}

// Gives a new state a pen, brush, font and palette from the start. SelectObject and
// GetCurrentObject read the handles of these without testing for null, so they must stay set.
void initialObjects(DcState& state)
{
    state.pen = findPen(GetStockObject(BLACK_PEN));
    state.brush = findBrush(GetStockObject(WHITE_BRUSH));
    state.font = findFont(GetStockObject(SYSTEM_FONT));
    state.palette = findPalette(GetStockObject(DEFAULT_PALETTE));
}

// Every memory DC starts with this one-pixel monochrome bitmap selected, as on Windows.
std::shared_ptr<Bitmap> defaultBitmap()
{
    // Made once, on first use, and shared by the memory DCs. It is registered as a GDI object so
    // that it can be selected by handle like other bitmaps.
    static std::shared_ptr<Bitmap> bitmap = [] {
        auto b = makeBitmap(1, 1, true);
        b->stock = true;
        addGdiObject(b);
        return b;
    }();
    return bitmap;
}

// Common body of the attribute setters: stores the value in the member of DcState that field
// points to and answers the previous one. An unknown DC sets the last error and answers failure,
// which each caller picks to suit its function.
template <typename T, typename V>
T swapAttribute(HDC hdc, V DcState::*field, V value, T failure)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return failure;
    V old = dc->state.*field;
    dc->state.*field = value;
    return static_cast<T>(old);
}

template <typename T, typename V>
T readAttribute(HDC hdc, V DcState::*field, T failure)
{
    auto dc = findDcOrError(hdc);
    return dc ? static_cast<T>(dc->state.*field) : failure;
}

// The old value is copied out before the new one is stored; old may be null when the caller does
// not want it.
BOOL setPoint(HDC hdc, POINT DcState::*field, POINT value, POINT* old)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.*field;
    dc->state.*field = value;
    return TRUE;
}

BOOL getPoint(HDC hdc, POINT DcState::*field, POINT* out)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->state.*field;
    return TRUE;
}

// The clipping functions report the type of the area that can really be drawn on, visible area and
// clip region together, rather than that of the clip region alone.
int clipResult(const DeviceContext& dc)
{
    return regionTypeOf(dc.effectiveClip());
}

// Narrows the clip region to a logical rectangle, or cuts the rectangle out of it.
int clipToRect(HDC hdc, const RECT& logical, bool exclude)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return ERROR;
    RECT device = dc->toDevice(logical);
    // Without a clip region the visible area is the starting point, so that excluding a rectangle
    // has something to cut from. The result is kept in device coordinates and does not move when
    // the origins change later.
    Region clip = dc->state.clip ? *dc->state.clip : dc->visible();
    if (exclude)
        clip.subtract(device);
    else
        clip.intersect(device);
    dc->state.clip = std::move(clip);
    return clipResult(*dc);
}

}  // namespace

DeviceContext::DeviceContext(Kind k) : kind(k) { initialObjects(state); }

// Releases the references this DC holds; a surface that others also reference lives on. The
// bitmap's mark is cleared only if it still names this DC.
DeviceContext::~DeviceContext()
{
    if (state.bitmap && state.bitmap->selectedInto == handle)
        state.bitmap->selectedInto = nullptr;
    if (cairo_)
        cairo_destroy(cairo_);
    if (surface_)
        cairo_surface_destroy(surface_);
}

// Takes its own reference to the surface. The origin is where device point (0, 0) lies on the
// surface, and visible is in device coordinates. A null surface leaves the DC without a target.
void DeviceContext::setTarget(cairo_surface_t* surface, POINT origin, Region visible)
{
    if (surface != surface_) {
        // A cairo context is bound to one surface, so it is dropped with the old one and begin()
        // makes another when needed. If the surface is unchanged, the context is kept.
        if (cairo_)
            cairo_destroy(std::exchange(cairo_, nullptr));
        if (surface_)
            cairo_surface_destroy(surface_);
        surface_ = surface ? cairo_surface_reference(surface) : nullptr;
    }
    origin_ = origin;
    visible_ = std::move(visible);
}

bool DeviceContext::monochrome() const
{
    return kind == Kind::Memory && state.bitmap && state.bitmap->monochrome();
}

// The area drawing may touch, in device coordinates. An unset clip does not narrow it, whereas a
// clip region that is set but empty leaves nothing.
Region DeviceContext::effectiveClip() const
{
    Region clip = visible_;
    if (state.clip)
        clip.intersect(*state.clip);
    return clip;
}

// The bits of a DIB section can be written by the program directly, so they are brought into the
// surface before it is used. Answers false when there is no surface.
bool DeviceContext::beginPixels()
{
    if (state.bitmap && state.bitmap->dibSection)
        state.bitmap->pullBits();
    return surface_ != nullptr;
}

// Prepares cairo for drawing in device coordinates, limited to the effective clip. Callers must
// check for null, which means no surface or nothing visible, and call end() after drawing.
cairo_t* DeviceContext::begin()
{
    if (!beginPixels())
        return nullptr;
    Region clip = effectiveClip();
    if (clip.empty())
        return nullptr;
    if (!cairo_)
        cairo_ = cairo_create(surface_);
    // The context is reused between calls. cairo_clip can only narrow the current clip and
    // cairo_translate adds to the current matrix, so both are reset first.
    cairo_reset_clip(cairo_);
    cairo_identity_matrix(cairo_);
    cairo_translate(cairo_, origin_.x, origin_.y);
    for (const RECT& r : clip.rects())
        cairo_rectangle(cairo_, r.left, r.top, rectWidth(r), rectHeight(r));
    cairo_clip(cairo_);
    cairo_new_path(cairo_);
    // Without antialiasing, edges fall on whole pixels and no blended colours appear, as in
    // classic GDI drawing.
    cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER);
    return cairo_;
}

// Completes drawing begun with begin() or beginPixels(): updates a DIB section's bits and then
// tells the device or the owner of the surface which area may have changed.
void DeviceContext::end()
{
    if (!surface_)
        return;
    // Must come before pushBits(), since cairo may still hold drawing that has not reached the
    // image.
    cairo_surface_flush(surface_);
    if (state.bitmap && state.bitmap->dibSection)
        state.bitmap->pushBits();
    if (!device && !surfaceChanged)
        return;
    Region clip = effectiveClip();
    if (clip.empty())
        return;
    // The reported area is the box around the whole clip, not just what was drawn, and is moved to
    // surface coordinates: with an origin x of 5, a clip from 10 to 30 is reported as 15 to 35.
    RECT area = clip.extents();
    OffsetRect(&area, origin_.x, origin_.y);
    if (device)
        device->pixelsChanged(area);
    if (surfaceChanged)
        surfaceChanged(area);
}

// Only shifts, because a logical unit is one pixel. With a window origin of 4 and a viewport
// origin of 100, x = 10 becomes 106, and toLogical() turns 106 back into 10.
POINT DeviceContext::toDevice(POINT p) const
{
    return {p.x - state.windowOrg.x + state.viewportOrg.x,
            p.y - state.windowOrg.y + state.viewportOrg.y};
}

RECT DeviceContext::toDevice(const RECT& r) const
{
    POINT a = toDevice(POINT{r.left, r.top});
    POINT b = toDevice(POINT{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

POINT DeviceContext::toLogical(POINT p) const
{
    return {p.x + state.windowOrg.x - state.viewportOrg.x,
            p.y + state.windowOrg.y - state.viewportOrg.y};
}

// Converts a colour to the pixel value this DC stores, using the selected palette. On a monochrome
// bitmap the brightness decides: 128 and above becomes white, anything darker black.
std::uint32_t DeviceContext::pixel(COLORREF color) const
{
    std::uint32_t value = toPixel(color, state.palette.get());
    if (monochrome()) {
        return pixelLuminance(value) >= 128 ? 0xFFFFFF : 0;
    }
    return value;
}

// Makes the bitmap the drawing target and marks it as belonging to this DC. The DC must already
// have its handle, because the mark is that handle. With a null bitmap the earlier target stays in
// place.
void DeviceContext::selectBitmap(std::shared_ptr<Bitmap> bitmap)
{
    if (state.bitmap && state.bitmap->selectedInto == handle)
        state.bitmap->selectedInto = nullptr;
    state.bitmap = std::move(bitmap);
    if (!state.bitmap)
        return;
    state.bitmap->selectedInto = handle;
    // The bitmap's own corner is the device origin and its whole area is visible.
    setTarget(state.bitmap->surface, {0, 0},
              Region(RECT{0, 0, state.bitmap->width, state.bitmap->height}));
}

std::shared_ptr<DeviceContext> findDc(HDC hdc) { return dcTable().get(handleValue(hdc)); }

// The shared pointer keeps the DC alive for the caller, even if the handle is deleted in the
// meantime.
std::shared_ptr<DeviceContext> findDcOrError(HDC hdc)
{
    auto dc = findDc(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// Stores the new handle in the DC itself, which needs it to mark the bitmaps selected into it.
HDC addDc(std::shared_ptr<DeviceContext> dc)
{
    dc->handle = toHandle<HDC>(dcTable().add(dc));
    return dc->handle;
}

void removeDc(HDC hdc) { dcTable().remove(handleValue(hdc)); }

HDC createScreenDc() { return addDc(std::make_shared<DeviceContext>(DeviceContext::Kind::Screen)); }

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

// The given DC is only checked, and null is accepted; none of its attributes are copied to the new
// one.
HDC CreateCompatibleDC(HDC hdc)
{
    if (hdc && !findDcOrError(hdc))
        return nullptr;
    auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Memory);
    // The handle has to exist before the bitmap is selected, since selectBitmap() records it in
    // the bitmap.
    HDC handle = addDc(dc);
    dc->selectBitmap(defaultBitmap());
    return handle;
}

// "DISPLAY" in any letter case gives a screen DC. Any other driver name, or none, is taken as a
// request for a printer.
HDC CreateDCA(const char* driver, const char* device, const char* output, const void* init)
{
    if (driver && platform::equalsIgnoreCase(driver, "DISPLAY"))
        return createScreenDc();
    return createPrinterDc(driver, device, output, static_cast<const DEVMODEA*>(init));
}

BOOL DeleteDC(HDC hdc)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    // Done here and not left to the destructor, because another shared pointer may keep the DC
    // alive a while longer and the bitmap should be free at once.
    if (dc->state.bitmap && dc->state.bitmap->selectedInto == hdc)
        dc->state.bitmap->selectedInto = nullptr;
    removeDc(hdc);
    return TRUE;
}

// Levels count from 1, so 0 can stand for failure. The copy shares the selected objects, which
// keeps them alive while they are saved.
int SaveDC(HDC hdc)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return FALSE;
    // A negative number counts back from the newest level: with three saved, -1 gives 3 and -3
    // gives 1. Zero and levels that do not exist are refused.
    int level = saved < 0 ? static_cast<int>(dc->saved.size()) + saved + 1 : saved;
    if (level < 1 || level > static_cast<int>(dc->saved.size()))
        return FALSE;
    auto bitmap = dc->saved[static_cast<size_t>(level - 1)].bitmap;
    dc->state = dc->saved[static_cast<size_t>(level - 1)];
    // The restored level and those saved after it are dropped, so restoring level 2 of 3 leaves
    // one.
    dc->saved.resize(static_cast<size_t>(level - 1));
    // Copying the state changes only the bitmap pointer; selecting the bitmap again brings the
    // surface and visible area into line with it.
    if (dc->kind == DeviceContext::Kind::Memory)
        dc->selectBitmap(bitmap);
    return TRUE;
}

// The kind of object decides which slot is replaced. The handle that was there is answered, so the
// caller can put it back later; a region answers its type instead.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle)
{
    auto dc = findDcOrError(hdc);
    auto object = findGdiObject(handle);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& s = dc->state;
    switch (object->kind) {
    case GdiKind::Pen: {
        HGDIOBJ old = s.pen->handle;
        s.pen = std::static_pointer_cast<Pen>(object);
        return old;
    }
    case GdiKind::Brush: {
        HGDIOBJ old = s.brush->handle;
        s.brush = std::static_pointer_cast<Brush>(object);
        return old;
    }
    case GdiKind::Font: {
        HGDIOBJ old = s.font->handle;
        s.font = std::static_pointer_cast<Font>(object);
        return old;
    }
    case GdiKind::Bitmap: {
        auto bitmap = std::static_pointer_cast<Bitmap>(object);
        if (dc->kind != DeviceContext::Kind::Memory)
            return nullptr;
        // A bitmap belongs to one DC at a time. A mark left by a DC that no longer exists does not
        // count, which is why the handle is looked up.
        if (bitmap->selectedInto && bitmap->selectedInto != hdc && findDc(bitmap->selectedInto))
            return nullptr;
        HGDIOBJ old = s.bitmap ? s.bitmap->handle : nullptr;
        dc->selectBitmap(bitmap);
        return old;
    }
    case GdiKind::Region: {
        // The region's type travels in the pointer value, so this result is not a handle and must
        // not be selected back.
        int type = SelectClipRgn(hdc, static_cast<HRGN>(handle));
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(type));
    }
    case GdiKind::Palette: return nullptr;  // SelectPalette
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->state.pen->handle;
    case OBJ_BRUSH: return dc->state.brush->handle;
    case OBJ_FONT: return dc->state.font->handle;
    case OBJ_PAL: return dc->state.palette->handle;
    // Unlike the other objects, a bitmap may be absent.
    case OBJ_BITMAP: return dc->state.bitmap ? dc->state.bitmap->handle : nullptr;
    default: return nullptr;
    }
}

BOOL GdiFlush() { return TRUE; }

int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return 0;
    // A DC with a device of its own leaves the answers to that device; what follows describes the
    // screen or a memory bitmap.
    if (dc->device)
        return dc->device->deviceCaps(index);
    SIZE screen = platform::Screen::size();
    int width = screen.cx;
    int height = screen.cy;
    // A memory DC reports the size of its bitmap in place of the screen's.
    if (dc->kind == DeviceContext::Kind::Memory && dc->state.bitmap) {
        width = dc->state.bitmap->width;
        height = dc->state.bitmap->height;
    }
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return width;
    case VERTRES: return height;
    // 25.4 millimetres an inch, scaled by ten to stay in integers: a width of 1920 gives 1920 *
    // 254 / 960 = 508.
    case HORZSIZE: return width * 254 / 960;  // millimetres at 96 pixels an inch
    case VERTSIZE: return height * 254 / 960;
    case BITSPIXEL: return dc->monochrome() ? 1 : 32;
    case PLANES: return 1;
    // The conventional answer for devices with more colours than a palette can count.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    return swapAttribute(hdc, &DcState::textColor, c, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) { return readAttribute(hdc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    return swapAttribute(hdc, &DcState::bkColor, c, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc) { return readAttribute(hdc, &DcState::bkColor, CLR_INVALID); }

int SetBkMode(HDC hdc, int mode)
{
    // An unknown mode is refused before the DC is looked up, so the stored mode stays as it was
    // and the last error is not touched.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return swapAttribute(hdc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return readAttribute(hdc, &DcState::bkMode, 0); }
UINT SetTextAlign(HDC hdc, UINT a) { return swapAttribute(hdc, &DcState::textAlign, a, GDI_ERROR); }
UINT GetTextAlign(HDC hdc) { return readAttribute(hdc, &DcState::textAlign, GDI_ERROR); }
// Zero and small negative values are valid spacings, so failure is reported as the lowest int.
int SetTextCharacterExtra(HDC hdc, int e)
{
    return swapAttribute(hdc, &DcState::charExtra, e, static_cast<int>(0x80000000u));
}

int SetROP2(HDC hdc, int mode)
{
    // Keeps the stored mode within the sixteen codes that applyRop2 handles.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return swapAttribute(hdc, &DcState::rop2, mode, 0);
}
int GetROP2(HDC hdc) { return readAttribute(hdc, &DcState::rop2, 0); }

int SetStretchBltMode(HDC hdc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return swapAttribute(hdc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc) { return readAttribute(hdc, &DcState::stretchMode, 0); }

int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return swapAttribute(hdc, &DcState::polyFillMode, mode, 0);
}

int SetMapMode(HDC hdc, int mode)
{
    // The coordinate conversions have no scaling, so they depend on no other mode being stored.
    if (mode != MM_TEXT)
        return 0;  // only text mapping: pixels as logical units
    return swapAttribute(hdc, &DcState::mapMode, mode, 0);
}
int GetMapMode(HDC hdc) { return readAttribute(hdc, &DcState::mapMode, 0); }

COLORREF SetDCBrushColor(HDC hdc, COLORREF c)
{
    return swapAttribute(hdc, &DcState::dcBrushColor, c, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c)
{
    return swapAttribute(hdc, &DcState::dcPenColor, c, CLR_INVALID);
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return setPoint(hdc, &DcState::windowOrg, {x, y}, old);
}
BOOL GetWindowOrgEx(HDC hdc, POINT* org) { return getPoint(hdc, &DcState::windowOrg, org); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return setPoint(hdc, &DcState::viewportOrg, {x, y}, old);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* org) { return getPoint(hdc, &DcState::viewportOrg, org); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return setPoint(hdc, &DcState::brushOrg, {x, y}, old);
}
BOOL GetCurrentPositionEx(HDC hdc, POINT* pt) { return getPoint(hdc, &DcState::currentPos, pt); }

// Moves the origin relative to its present place. old receives the value from before the move,
// because setPoint() reads it before storing.
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    POINT org{};
    if (!GetViewportOrgEx(hdc, &org))
        return FALSE;
    return SetViewportOrgEx(hdc, org.x + dx, org.y + dy, old);
}

BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    POINT org{};
    if (!GetWindowOrgEx(hdc, &org))
        return FALSE;
    return SetWindowOrgEx(hdc, org.x + dx, org.y + dy, old);
}

BOOL DPtoLP(HDC hdc, POINT* points, int count)
{
    auto dc = findDcOrError(hdc);
    // A null array is accepted only with a count of zero. The points are converted in place.
    if (!dc || (!points && count))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->toLogical(points[i]);
    return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* points, int count)
{
    auto dc = findDcOrError(hdc);
    if (!dc || (!points && count))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->toDevice(points[i]);
    return TRUE;
}

// ---- palettes in device contexts ----

HPALETTE SelectPalette(HDC hdc, HPALETTE handle, BOOL)
{
    auto dc = findDcOrError(hdc);
    auto palette = findPalette(handle);
    if (!dc || !palette)
        return nullptr;
    // Holds on to the previous palette until its handle has been read for the answer.
    auto old = dc->state.palette;
    dc->state.palette = palette;
    return static_cast<HPALETTE>(old->handle);
}

UINT RealizePalette(HDC hdc)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return GDI_ERROR;
    // A true-colour display: every entry of a logical palette shows as it is.
    return dc->state.palette->stock ? 0 : static_cast<UINT>(dc->state.palette->entries.size());
}

// Goes through the same conversion as drawing, so on a monochrome bitmap the answer is black or
// white.
COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return CLR_INVALID;
    return fromPixel(dc->pixel(color));
}

// ---- clipping ----

int SelectClipRgn(HDC hdc, HRGN region)
{
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

// The region is taken in device coordinates and copied, so the program may change or delete its
// own afterwards. Compare IntersectClipRect, which takes logical coordinates.
int ExtSelectClipRgn(HDC hdc, HRGN handle, int mode)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return ERROR;
    auto region = findRegion(handle);
    if (!region) {
        // Without a region, RGN_COPY removes the clip and the whole visible area can be drawn on
        // again. The other modes have nothing to combine with and fail.
        if (mode != RGN_COPY)
            return ERROR;
        dc->state.clip.reset();
        return clipResult(*dc);
    }
    // Combining starts from the visible area when no clip is set, so RGN_DIFF then cuts the region
    // out of everything visible.
    Region base = dc->state.clip ? *dc->state.clip : dc->visible();
    switch (mode) {
    case RGN_COPY: base = region->region; break;
    case RGN_AND: base.intersect(region->region); break;
    case RGN_OR: base.unite(region->region); break;
    case RGN_XOR: base.exclusiveOr(region->region); break;
    case RGN_DIFF: base.subtract(region->region); break;
    default: return ERROR;
    }
    dc->state.clip = std::move(base);
    return clipResult(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return clipToRect(hdc, {left, top, right, bottom}, false);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return clipToRect(hdc, {left, top, right, bottom}, true);
}

// The box surrounds the effective clip and is answered in logical coordinates, so it follows the
// window and viewport origins. An empty clip gives a rectangle without width or height.
int GetClipBox(HDC hdc, RECT* rect)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !rect)
        return ERROR;
    Region clip = dc->effectiveClip();
    *rect = clip.empty() ? RECT{} : clip.extents();
    POINT a = dc->toLogical(POINT{rect->left, rect->top});
    POINT b = dc->toLogical(POINT{rect->right, rect->bottom});
    *rect = {a.x, a.y, b.x, b.y};
    return regionTypeOf(clip);
}

// Answers 1 with a copy of the clip region, 0 if none is set, in which case the caller's region is
// untouched, and -1 for a bad handle. The visible area plays no part.
int GetClipRgn(HDC hdc, HRGN handle)
{
    auto dc = findDcOrError(hdc);
    auto region = findRegion(handle);
    if (!dc || !region)
        return -1;
    if (!dc->state.clip)
        return 0;
    region->region = *dc->state.clip;
    return 1;
}

// The point is logical and is tested against the visible area and the clip region together.
BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = findDcOrError(hdc);
    return dc && dc->effectiveClip().contains(dc->toDevice(POINT{x, y}));
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    auto dc = findDcOrError(hdc);
    return dc && rect && dc->effectiveClip().intersects(dc->toDevice(*rect));
}

// ---- pixels ----

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = findDcOrError(hdc);
    if (!dc || !dc->surface())
        return CLR_INVALID;
    POINT p = dc->toDevice(POINT{x, y});
    if (!dc->visible().contains(p))
        return CLR_INVALID;
    // Direct writes by the program to a DIB section must be in the surface before the pixel is
    // read.
    if (dc->state.bitmap && dc->state.bitmap->dibSection)
        dc->state.bitmap->pullBits();
    cairo_surface_t* s = dc->surface();
    cairo_surface_flush(s);
    int sx = p.x + dc->origin().x;
    int sy = p.y + dc->origin().y;
    // The visible area may reach beyond the surface, so the position is checked again before it is
    // used to address memory.
    if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(s) ||
        sy >= cairo_image_surface_get_height(s))
        return CLR_INVALID;
    const unsigned char* row =
        cairo_image_surface_get_data(s) + static_cast<size_t>(sy) * cairo_image_surface_get_stride(s);
    return fromPixel(reinterpret_cast<const std::uint32_t*>(row)[sx] & 0xFFFFFF);
}

// Answers the colour as stored, which can differ from the one asked for: on a monochrome bitmap a
// dark grey comes back as black. Points outside the clip answer CLR_INVALID and nothing is
// written.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = findDcOrError(hdc);
    if (!dc)
        return CLR_INVALID;
    POINT p = dc->toDevice(POINT{x, y});
    if (!dc->effectiveClip().contains(p) || !dc->begin())
        return CLR_INVALID;
    cairo_surface_t* s = dc->surface();
    // The pixel is written past cairo, so its pending drawing is flushed first and the surface
    // marked dirty afterwards. Otherwise cairo could overlook the change.
    cairo_surface_flush(s);
    std::uint32_t value = dc->pixel(color);
    unsigned char* row = cairo_image_surface_get_data(s) +
                         static_cast<size_t>(p.y + dc->origin().y) *
                             cairo_image_surface_get_stride(s);
    reinterpret_cast<std::uint32_t*>(row)[p.x + dc->origin().x] = value;
    cairo_surface_mark_dirty(s);
    dc->end();
    return fromPixel(value);
}

namespace platform {

bool saveDcAsPng(HDC hdc, const std::string& path)
{
    // Uses the plain lookup, so a bad handle answers false without setting the last error.
    auto dc = findDc(hdc);
    if (!dc || !dc->surface())
        return false;
    if (dc->state.bitmap && dc->state.bitmap->dibSection)
        dc->state.bitmap->pullBits();
    return gui::writeSurfaceAsPng(dc->surface(), path);
}

}  // namespace platform

namespace platform::gui {

// The image is first built in memory, and the file is written only if the encoding succeeded, so a
// failed encoding does not touch an existing file.
bool writeSurfaceAsPng(cairo_surface_t* surface, const std::string& path)
{
    std::string bytes;
    // Captures nothing, so it converts to the plain function pointer cairo expects; the string
    // arrives through the closure argument.
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    return cairo_surface_write_to_png_stream(surface, append, &bytes) == CAIRO_STATUS_SUCCESS &&
           writeFileAtomically(path, bytes);
}

}  // namespace platform::gui
