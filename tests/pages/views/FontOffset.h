#pragma once
// The window font's faces enlarged by a point offset, as the font dialog would, and its entries
// read; kept apart from tests that include the printer's layout, which has a font table of its
// own.

#include "platform/gdi/Gdi.h"

namespace kez {
class KezApp;
namespace test {
// False when the program has no window font.
bool enlargeFixedFont(KezApp& app, int pointOffset);
bool enlargeProportionalFont(KezApp& app, int pointOffset);
// The proportional entry of the size (the offset added), without style flags; empty when the
// program has no window font.
LOGFONTA proportionalEntry(KezApp& app, int size);
// A font's metrics and the extent of a text in it, as the screen measures them.
struct TextMeasures {
    TEXTMETRICA metrics{};
    SIZE extent{};
};
TextMeasures measureText(HFONT font, const char* text);
}  // namespace test
}  // namespace kez
