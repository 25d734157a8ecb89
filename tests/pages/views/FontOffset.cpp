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

}  // namespace kez::test
