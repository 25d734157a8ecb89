#pragma once
// The drop-down list editor of the grid's list fields ("HGridList"): a box showing the chosen
// item with a drop button, and below it, while dropped, the items. What the grid itself asks
// of it beyond the window messages of Grid.h.

#include <string>

#include "platform/gui/Window.h"

namespace platform::grid {

void registerListEditorClass();

// The item whose code (or, failing that, text) is `value` becomes the chosen one (none: -1).
void listSelectValue(HWND list, const std::string& value);
// The chosen item's code, or `fallback` when none is chosen.
std::string listChosenCode(HWND list, const std::string& fallback);
// The text of the item whose code is `code`; `code` itself when no item has it.
std::string listTextOfCode(HWND list, const std::string& code);
// The code of the item whose text is `text`; `text` itself when no item has it.
std::string listCodeOfText(HWND list, const std::string& text);
void listSetDropped(HWND list, bool dropped);
bool listDropped(HWND list);

// What the list tells its grid (a private message sent to the grid, wParam below).
inline constexpr UINT kEditorKey = 0x8000 + 0x47;  // WM_APP + 0x47; lParam: virtual key
inline constexpr WPARAM kKeyPressed = 0;
inline constexpr WPARAM kChosen = 1;                  // an item was chosen with the mouse
inline constexpr WPARAM kLostFocus = 2;               // lParam: the window that has it now

}  // namespace platform::grid
