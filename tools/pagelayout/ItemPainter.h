#pragma once
// Draws a layout's items through the GDI stand-in and saves them as PNG: text in its fonts
// (links in the link colour), figures as framed boxes, rules and vertical rules as lines, and
// page starts as dotted lines across.

#include <string>

#include "pages/CommandString.h"
#include "pages/gdi/GdiFont.h"

namespace kez {

// False when the picture cannot be made or written.
bool renderItems(HDC dc, CommandString& commandString, GdiFont& fonts, const std::string& path);

}  // namespace kez
