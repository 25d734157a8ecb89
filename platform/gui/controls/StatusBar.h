#pragma once
// The status bar ("msctls_statusbar32"): a row of panes along the bottom (or, with CCS_TOP, the
// top) of its parent, each with a text. Each pane's right edge is given in client coordinates
// (-1: up to the bar's right end). A text's first tab centres what follows it, a second tab
// right-aligns it. Unless CCS_NORESIZE or CCS_NOPARENTALIGN say otherwise, the bar spans its
// parent's client width and sits at its edge; a parent passes its WM_SIZE on to keep it there.
// Child windows of the bar (a progress bar in a pane) are left uncovered when it repaints. In
// simple mode (SB_SIMPLE TRUE) one pane shows the simple text (pane SB_SIMPLEID), as for menu
// prompts.

#include "platform/gui/controls/CommonBase.h"

inline constexpr char STATUSCLASSNAMEA[] = "msctls_statusbar32";

inline constexpr DWORD SBARS_SIZEGRIP = 0x0100;

// wParam the pane, OR-ed with SBT_ flags; lParam the text.
inline constexpr UINT SB_SETTEXTA = WM_USER + 1;
// Answers MAKELONG(length, SBT_ flags); wParam the pane, lParam the buffer.
inline constexpr UINT SB_GETTEXTA = WM_USER + 2;
inline constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
// wParam the count (at most 256), lParam int* right edges.
inline constexpr UINT SB_SETPARTS = WM_USER + 4;
// Answers the count; fills up to wParam right edges at lParam.
inline constexpr UINT SB_GETPARTS = WM_USER + 6;
// lParam int[3]: horizontal border, vertical border, space between panes.
inline constexpr UINT SB_GETBORDERS = WM_USER + 7;
inline constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
inline constexpr UINT SB_SIMPLE = WM_USER + 9;
// wParam the pane, lParam RECT*.
inline constexpr UINT SB_GETRECT = WM_USER + 10;
inline constexpr UINT SB_ISSIMPLE = WM_USER + 14;
inline constexpr UINT SB_SETBKCOLOR = CCM_SETBKCOLOR;

inline constexpr UINT SBT_NOBORDERS = 0x0100;
inline constexpr UINT SBT_POPOUT = 0x0200;
inline constexpr UINT SBT_NOTABPARSING = 0x0800;
inline constexpr UINT SB_SIMPLEID = 0x00FF;

HWND CreateStatusWindowA(LONG style, const char* text, HWND parent, UINT id);
