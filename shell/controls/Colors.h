#pragma once
// The program's colour table: a snapshot of eight system colours, taken at start-up and again
// when the system colours change, and five colours the user sets in the settings file under
// "Color" as "red green blue" ("%d %d %d"). Every drawing routine of the program reads these
// values rather than asking the window system.

#include <string>

#include "platform/gdi/GuiTypes.h"

namespace kez {

struct ColorTable {
    COLORREF window = 0;
    COLORREF buttonFace = 0;
    COLORREF windowFrame = 0;
    COLORREF windowText = 0;
    COLORREF grayText = 0;
    COLORREF buttonShadow = 0;
    COLORREF buttonHighlight = 0;
    COLORREF menu = 0;
    COLORREF jump = RGB(0, 0, 206);           // "Jump": links
    COLORREF visitedLink = RGB(128, 0, 128);  // "VisitedLink"
    COLORREF home = RGB(0, 63, 119);          // "Home": the Home page's titles
    COLORREF jumpWindow = 0;                  // "JumpWindow": link windows
    COLORREF titleWindow = 0;                 // "TitleWindow": title windows
};

// The process-wide table (read freely; written by loadSystemColors).
const ColorTable& colors();

// Fills the whole table: the system colours, then the five settings with their defaults, then
// the repairs that keep text readable on the window colour.
void loadSystemColors();

// Sets the window colour of the table for a while (the first paint of the main window uses the
// button-face colour); answers the colour it replaced.
COLORREF replaceWindowColor(COLORREF color);

// The colour of a "Color" key: three numbers read as red, green and blue (each its low 8 bits),
// else the default.
COLORREF readColorSetting(COLORREF defaultColor, const std::string& key);

// The highlight look of the main window's bars while the current data-base feature holds saved
// navigation states.
int highlightBarsOn();
// Answers 0 when the flag already has the value; otherwise stores it, refreshes the window
// colour, recolours the title strip and repaints the main window, and answers 1.
int setHighlightBars(bool on);

// The title strip's background while the bars are highlighted.
inline constexpr COLORREF kHighlightTitleColor = RGB(0, 103, 206);

}  // namespace kez
