#pragma once
// The objects behind menu handles, shared by the menu functions (Menu.cpp) and menu tracking
// and drawing (MenuTracking.cpp).

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Menu.h"
#include "platform/gdi/HandleTable.h"

namespace platform::gui {

struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU submenu = nullptr;
    std::string text;  // "&File", "Save\tCtrl+S"
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;
    RECT rect{};  // last layout: menu-bar items in window coordinates, popup items in the popup
};

struct Menu {
    std::vector<MenuItem> items;
    bool popup = false;
    HWND window = nullptr;  // the window whose menu bar this is
    DWORD helpId = 0;
};

HandleTable<Menu>& menus();
std::shared_ptr<Menu> findMenu(HMENU menu);

// An item by command (searching submenus) or by position; the menu that holds it comes back too.
MenuItem* findMenuItem(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr,
                       int* position = nullptr);

// Menu bar: its layout in a window of a given width, and its drawing (DefWindowProc's
// non-client painting calls it with the window DC).
void layoutMenuBar(HMENU menu, const RECT& bar, HDC hdc);
void paintMenuBar(HWND hwnd, HDC hdc, const RECT& bar, int highlighted = -1);
// The menu-bar item under a window-relative point (or a screen point of a window), -1 for none.
int menuBarItemAt(HMENU menu, POINT windowPoint);
int menuBarItemAtScreen(HWND hwnd, POINT screen);

// Menu-bar tracking after a click (SC_MOUSEMENU) or a key (SC_KEYMENU).
void trackMenuBar(HWND hwnd, int item, WPARAM character);

// The font menus are drawn with.
HFONT menuFont();

}  // namespace platform::gui
