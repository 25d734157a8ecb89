#pragma once
// The object behind an HDC: what is selected, the drawing state that SaveDC keeps, and where the
// drawing lands (a window's part of its top-level surface, or a bitmap selected into a memory
// DC). Drawing goes through begin()/end(): begin() gives a cairo context clipped to the visible
// and the selected clip region, translated so that device coordinates can be used directly.

#include <cairo.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"

namespace platform::gui {

struct DcState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    std::shared_ptr<Palette> palette;
    std::shared_ptr<Bitmap> bitmap;  // memory DCs
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    int charExtra = 0;
    POINT windowOrg{};
    POINT viewportOrg{};
    POINT brushOrg{};
    POINT currentPos{};
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    std::optional<Region> clip;  // device coordinates
};

class DeviceContext;

// A device behind a DC that keeps more than the pixels of its surface (a printer page keeps its
// text as text). Its DC draws into the surface as usual and tells the device.
class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // The DC's drawing changed pixels of its surface, within `area` (surface coordinates: the
    // extents of the DC's clip).
    virtual void pixelsChanged(const RECT& area) = 0;
    // Draws a run of text: `paint` draws it on a cairo context in device coordinates; `clip`
    // (device coordinates) limits it besides the DC's clip region.
    virtual void drawText(DeviceContext& dc, const RECT* clip,
                          const std::function<void(cairo_t*)>& paint) = 0;
    virtual int deviceCaps(int index) const = 0;
};

class DeviceContext {
public:
    enum class Kind { Window, Memory, Screen, Printer };

    DeviceContext(Kind kind);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Kind kind;
    HDC handle = nullptr;
    HWND hwnd = nullptr;        // window DCs
    bool wholeWindow = false;   // GetWindowDC
    DcState state;
    std::vector<DcState> saved;
    std::shared_ptr<OutputDevice> device;  // printer DCs

    // Where device (0, 0) lies on the surface, and which device pixels belong to the DC.
    void setTarget(cairo_surface_t* surface, POINT origin, Region visible);
    cairo_surface_t* surface() const { return surface_; }
    POINT origin() const { return origin_; }
    const Region& visible() const { return visible_; }
    bool monochrome() const;

    // The drawable area: visible region and clip region, in device coordinates.
    Region effectiveClip() const;
    // A cairo context for drawing in device coordinates; null when nothing can be drawn.
    cairo_t* begin();
    // For drawing straight into the surface's pixels (which the caller clips itself): true when
    // there are pixels to draw on.
    bool beginPixels();
    // After drawing: a DIB section gets its bits back, a window surface is marked for showing.
    void end();

    POINT toDevice(POINT logical) const;
    RECT toDevice(const RECT& logical) const;
    POINT toLogical(POINT device) const;

    // The 0x00RRGGBB value drawn for a colour on this DC (palette and monochrome rules).
    std::uint32_t pixel(COLORREF color) const;

    // Makes a bitmap the memory DC's target, keeping the bitmaps' selected-into marks current.
    void selectBitmap(std::shared_ptr<Bitmap> bitmap);

    // Told by end() which part of the surface changed (surface coordinates): the window system
    // installs it on window DCs so that the display shows what was drawn.
    std::function<void(const RECT& area)> surfaceChanged;

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
    POINT origin_{};
    Region visible_;
};

std::shared_ptr<DeviceContext> findDc(HDC hdc);
// As findDc, setting ERROR_INVALID_HANDLE for a stale handle.
std::shared_ptr<DeviceContext> findDcOrError(HDC hdc);
HDC addDc(std::shared_ptr<DeviceContext> dc);
void removeDc(HDC hdc);
// A DC of the whole screen (GetDC(NULL), CreateDC("DISPLAY")).
HDC createScreenDc();

// A surface as a PNG file, written aside and put in place whole (platform/os/AtomicFile.h): a
// failed write leaves the old file or none. False when it cannot be written.
bool writeSurfaceAsPng(cairo_surface_t* surface, const std::string& path);

}  // namespace platform::gui
