/*
 * Works on the application's one window font: two functions reset a face with a new point offset,
 * a third reads an entry back, and measureText needs only a font handle and the screen.
 */
#include "tests/pages/views/FontOffset.h"

#include <cstring>

#include "shell/app/KezApp.h"
#include "shell/controls/WindowFont.h"

namespace kez::test {

bool enlargeFixedFont(KezApp& app, int pointOffset)
{
    WindowFont* fonts = app.windowFont();
    if (!fonts)
        return false;
    // Passing the current face back in leaves the offset as the only new value.
    fonts->reset(kFixedFont, fonts->fixedFace(), pointOffset);
    return true;
}

bool enlargeProportionalFont(KezApp& app, int pointOffset)
{
    WindowFont* fonts = app.windowFont();
    if (!fonts)
        return false;
    fonts->reset(kProportionalFont, fonts->proportionalFace(), pointOffset);
    return true;
}

LOGFONTA proportionalEntry(KezApp& app, int size)
{
    WindowFont* fonts = app.windowFont();
    if (!fonts)
        return LOGFONTA{};
    // Selecting changes the current entry, which other users of this font share, so its index is
    // kept and put back once the LOGFONTA has been copied.
    const int before = fonts->currentIndex();
    fonts->select(size, kProportionalFont, 0);
    const LOGFONTA entry = fonts->current().logFont;
    fonts->setCurrent(before);
    return entry;
}

TextMeasures measureText(HFONT font, const char* text)
{
    TextMeasures measures;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, &measures.metrics);
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &measures.extent);
    // The caller still owns the font and cannot properly delete it while it is selected into a
    // device context.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return measures;
}

}  // namespace kez::test
