/*
 * Keeps one process-wide colour table that other code reads through colors(). loadSystemColors
 * fills it in three steps that build on each other: system colours, settings whose defaults come
 * from them, then contrast repairs. replaceWindowColor and setHighlightBars later change only the
 * window entry, so values derived from it, such as jumpWindow, stay as the last load left them.
 */
#include "shell/controls/Colors.h"

#include <cstdio>

#include "platform/framework/Wnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

ColorTable g_colors;
int g_highlightBars = 0;

COLORREF nearestScreenColor(COLORREF color)
{
    HDC screen = GetDC(nullptr);
    COLORREF nearest = GetNearestColor(screen, color);
    ReleaseDC(nullptr, screen);
    return nearest;
}

}  // namespace

const ColorTable& colors() { return g_colors; }

COLORREF replaceWindowColor(COLORREF color)
{
    COLORREF old = g_colors.window;
    g_colors.window = color;
    return old;
}

COLORREF readColorSetting(COLORREF defaultColor, const std::string& key)
{
    std::string value = getProfileString("Color", key, "");
    int red = 0, green = 0, blue = 0;
    // All three numbers must parse: "12 40" gives the default.
    if (std::sscanf(value.c_str(), "%d %d %d", &red, &green, &blue) != 3)
        return defaultColor;
    // A number above 255 wraps to its low byte, so 300 becomes 44.
    return RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

void loadSystemColors()
{
    ColorTable& c = g_colors;
    c.window = GetSysColor(COLOR_WINDOW);
    c.buttonFace = GetSysColor(COLOR_BTNFACE);
    c.windowFrame = GetSysColor(COLOR_WINDOWFRAME);
    c.windowText = GetSysColor(COLOR_WINDOWTEXT);
    c.grayText = GetSysColor(COLOR_GRAYTEXT);
    c.buttonShadow = GetSysColor(COLOR_BTNSHADOW);
    c.buttonHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    c.menu = GetSysColor(COLOR_MENU);

    // The settings follow the system colours because two defaults are derived from them. A white
    // window, 0xFFFFFF, gives jumpWindow 0xEFFFEF.
    c.jump = readColorSetting(RGB(0, 0, 206), "Jump");
    c.visitedLink = readColorSetting(RGB(128, 0, 128), "VisitedLink");
    c.home = readColorSetting(RGB(0, 63, 119), "Home");
    // One subtraction on the colour value: 16 less red and 16 less blue on a light window.
    c.jumpWindow = readColorSetting(c.window - 0x100010, "JumpWindow");
    c.titleWindow = readColorSetting(c.buttonFace, "TitleWindow");

    // Gray text in the window's colour would vanish. The nearest screen colour to the first
    // substitute may equal the window colour too, hence the second test.
    if (c.grayText == c.window) {
        c.grayText = nearestScreenColor(RGB(128, 128, 128));
        if (c.grayText == c.window)
            c.grayText = nearestScreenColor(RGB(192, 192, 192));
    }
    if (c.windowText == c.window)
        c.windowText = c.windowText != RGB(0, 0, 0) ? RGB(0, 0, 0) : nearestScreenColor(RGB(255, 255, 255));
}

int highlightBarsOn() { return g_highlightBars; }

int setHighlightBars(bool on)
{
    if (g_highlightBars == static_cast<int>(on))
        return 0;
    g_highlightBars = on;
    // This also ends any temporary colour set by replaceWindowColor.
    g_colors.window = GetSysColor(COLOR_WINDOW);
    MainWindowBars* bars = mainWindowBars();
    if (bars && bars->toolBar()) {
        bars->setTitleHighlight(on ? kHighlightTitleColor : g_colors.buttonFace);
        if (CWnd* main = bars->mainWindow())
            main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return 1;
}

}  // namespace kez
