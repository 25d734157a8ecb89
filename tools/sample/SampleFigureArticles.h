#pragma once
// Articles of the sample's repair data that show the kinds of figure an article window makes
// buttons for: a table named as a figure ("Table" button), an image stored as three pieces
// side by side (three "Image" buttons in one row) and the same stored turned by a quarter (three
// buttons in a column, the last piece on top).

#include "tools/sample/AdbWriter.h"

namespace kez::sample {

// A folder "Wiring Harness" of one such article.
BlockRef figureKindsFolder(AdbWriter& writer);

}  // namespace kez::sample
