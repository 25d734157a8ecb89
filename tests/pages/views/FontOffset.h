#pragma once
// The window font's fixed face enlarged by a point offset, as the font dialog would; kept apart
// from tests that include the printer's layout, which has a font table of its own.

namespace kez {
class KezApp;
namespace test {
// False when the program has no window font.
bool enlargeFixedFont(KezApp& app, int pointOffset);
}  // namespace test
}  // namespace kez
