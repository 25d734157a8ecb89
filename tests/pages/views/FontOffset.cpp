#include "tests/pages/views/FontOffset.h"

#include "shell/app/KezApp.h"
#include "shell/controls/WindowFont.h"

namespace kez::test {

bool enlargeFixedFont(KezApp& app, int pointOffset)
{
    WindowFont* fonts = app.windowFont();
    if (!fonts)
        return false;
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
    const int before = fonts->currentIndex();
    fonts->select(size, kProportionalFont, 0);
    const LOGFONTA entry = fonts->current().logFont;
    fonts->setCurrent(before);
    return entry;
}

}  // namespace kez::test
