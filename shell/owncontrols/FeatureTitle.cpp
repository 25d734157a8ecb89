/*
 * Builds the font and the one-line rectangle of a feature's title and returns a new TocText made
 * from them, which the caller takes over.
 */
#include "shell/owncontrols/FeatureTitle.h"

#include <cstring>

#include "platform/gui/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/owncontrols/TocText.h"

namespace kez {

GuiControl* makeFeatureTitle(const std::string& text, int controlId)
{
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, "Verdana");
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfPitchAndFamily = 0x20;
    // A positive height asks for the whole character cell, which the rectangle below then matches.
    font.lfHeight = ::GetSystemMetrics(SM_CXSCREEN) < 1024 ? 640 / 32 : 1024 / 32;
    RECT rect{15, 0, 1200, font.lfHeight};
    return new TocText(rect, text, controlId, &font, colors().home, "", 0,
                       TocText::kClickable | TocText::kWordWrap, 0, RGB(255, 255, 255));
}

}  // namespace kez
