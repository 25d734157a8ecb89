// System colours of the classic scheme, system metrics and the screen size setting.

#include "platform/gdi/SystemMetrics.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/gdi/GdiObjects.h"

namespace platform {

namespace {

// One more than the highest colour index. The index checks of the three colour functions and both
// arrays below depend on it.
constexpr int kColorCount = 31;

struct ColorScheme {
    // The position in the table is the COLOR_ index: the seventh row starts at 24, so COLOR_INFOBK
    // is RGB(255, 255, 225).
    COLORREF colors[kColorCount] = {
        RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
        RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
        RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
        RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
        RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
        RGB(192, 192, 192), RGB(10, 36, 106),   RGB(212, 208, 200)};
    // Null until GetSysColorBrush is first asked for that colour.
    HBRUSH brushes[kColorCount] = {};
};

ColorScheme& scheme()
{
    static ColorScheme s;
    return s;
}

// Both sizes are read and written under the mutex. A width of 0 means the size is not set.
struct ScreenState {
    std::mutex mutex;
    SIZE override{};
    SIZE display{};
};

ScreenState& screenState()
{
    static ScreenState s;
    return s;
}

}  // namespace

SIZE Screen::size()
{
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    // The order of the tests is the order of precedence: setSize, the environment, the display,
    // then the fixed size. Only the width is tested, so setSize(0, 0) uncovers the later sources.
    if (s.override.cx > 0)
        return s.override;
    if (const char* env = std::getenv("KEZ_SCREEN_SIZE")) {
        int w = 0, h = 0;
        // Both numbers must parse and lie in 1 to 16384, or the variable is passed over: "800x600"
        // is taken, while "800" and "20000x600" fall through to the display size.
        if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384)
            return {w, h};
    }
    if (s.display.cx > 0)
        return s.display;
    return {1024, 768};
}

void Screen::setSize(int width, int height)
{
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    s.override = {width, height};
}

void Screen::setDisplaySize(int width, int height)
{
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    s.display = {width, height};
}

}  // namespace platform

using namespace platform;

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= kColorCount)
        return 0;
    return scheme().colors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= kColorCount)
        return nullptr;
    // A reference to the slot, so that the handle made below is kept and later calls return the
    // same one.
    HBRUSH& brush = scheme().brushes[index];
    if (!brush) {
        auto b = std::make_shared<gui::Brush>();
        b->color = scheme().colors[index];
        // Marks the brush as belonging to the system rather than to the caller, who gets a shared
        // handle.
        b->stock = true;
        b->sysColor = index;
        brush = static_cast<HBRUSH>(gui::addGdiObject(b));
    }
    return brush;
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors)
{
    if (count < 0 || (count && (!indexes || !colors)))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        int index = indexes[i];
        // A bad index is skipped and the remaining colours are still set; the call still reports
        // success.
        if (index < 0 || index >= kColorCount)
            continue;
        scheme().colors[index] = colors[i];
        // The existing brush is recoloured in place, so handles already given out show the new
        // colour. A brush not made yet takes its colour from the table when it is created.
        if (auto brush = gui::findBrush(scheme().brushes[index]))
            brush->color = colors[i];
    }
    return TRUE;
}

int GetSystemMetrics(int index)
{
    // Read once per call, so the metrics derived from the screen follow setSize and the display at
    // once. The rest are fixed pixel counts.
    SIZE screen = Screen::size();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return screen.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return screen.cy;
    // The screen height less one caption: 768 gives 749.
    case SM_CYFULLSCREEN: return screen.cy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXMIN: return 112;
    // Equals the caption of 19 plus a sizing frame of 4 above and below.
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMAXTRACK: return screen.cx + 12;
    case SM_CYMAXTRACK: return screen.cy + 12;
    // A maximized window is larger than the screen by a frame of 4 on each side, so its frame
    // falls outside: 1024 gives 1032.
    case SM_CXMAXIMIZED: return screen.cx + 8;
    case SM_CYMAXIMIZED: return screen.cy + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, void* data, UINT)
{
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!data)
            return FALSE;
        // The work area is the whole screen, with nothing taken off for a taskbar.
        SIZE screen = Screen::size();
        *static_cast<RECT*>(data) = {0, 0, screen.cx, screen.cy};
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
        if (!data)
            return FALSE;
        *static_cast<UINT*>(data) = 3;
        return TRUE;
    // Unsupported actions fail and leave the caller's data untouched.
    default: return FALSE;
    }
}
