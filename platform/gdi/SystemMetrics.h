/*
 * Declares the numbers with which programs ask for colours and metrics, and the functions that
 * answer them. The values are those of the Windows API, so code that passes plain numbers works as
 * well. COLOR_ values index a table and have to stay below its size, while SM_ and SPI_ values are
 * only compared in a switch and may have gaps. Screen feeds the metrics that depend on the
 * display, so a size set there shows in the next GetSystemMetrics call.
 */
#pragma once
// System colours (the classic scheme) and metrics. The screen size is a setting, so that the
// narrow and wide layouts of the programs can be tried on any display: KEZ_SCREEN_SIZE
// ("1024x768") in the environment, else the X11 screen when that display is in use, else
// 1024 x 768.

#include "platform/gdi/GuiTypes.h"

// Changing one of these numbers means moving the matching entry in the colour table, because the
// index is the only link between them.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
// The 3D names are second names for the button colours. They share an index, so setting one with
// SetSysColors changes the other.
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
// Index 25 has no name here, but the table has an entry for it, as it does for 29 and 30.
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
// Same number as SM_CXDLGFRAME, so a switch can have a case for only one of the two names.
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
// Second name for SM_CXFRAME, again with the same number.
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXICONSPACING = 38;
inline constexpr int SM_CYICONSPACING = 39;
inline constexpr int SM_CMOUSEBUTTONS = 43;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXMENUSIZE = 54;
inline constexpr int SM_CYMENUSIZE = 55;
inline constexpr int SM_CXMAXTRACK = 59;
inline constexpr int SM_CYMAXTRACK = 60;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
// GetSystemMetrics has no case for this one and answers with its default of 0, which on Windows
// means a normal boot.
inline constexpr int SM_CLEANBOOT = 67;
inline constexpr int SM_CXMENUCHECK = 71;
inline constexpr int SM_CYMENUCHECK = 72;
inline constexpr int SM_MOUSEWHEELPRESENT = 75;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

// The data argument must point to a RECT for this action.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
// The data argument must point to a UINT, which receives the lines to scroll per wheel notch.
inline constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;

// Returns 0 for an index out of range, which is also the value of black, so the result alone does
// not show an error.
DWORD GetSysColor(int index);
// The brush is shared and made once per colour; callers do not own it. An index out of range gives
// null.
HBRUSH GetSysColorBrush(int index);
// The two arrays run in parallel: colors[i] is the new colour for indexes[i].
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors);
int GetSystemMetrics(int index);
// The param and winIni arguments are accepted for the sake of the signature and have no effect.
BOOL SystemParametersInfoA(UINT action, UINT param, void* data, UINT winIni);

namespace platform {

// Holds no state of its own: the static methods share one state behind a mutex, so they may be
// called from different threads.
class Screen {
public:
    static SIZE size();
    // Overrides the screen size (tests of the narrow and wide layouts); 0 x 0 goes back to the
    // environment's or the display's.
    static void setSize(int width, int height);
    // The display backend reports the real screen.
    static void setDisplaySize(int width, int height);
};

}  // namespace platform
