#pragma once
// The up-down control ("msctls_updown32"): two arrow buttons that move a position within a
// range. The range runs from a lower to an upper value (by default 100 to 0, so that the up
// arrow counts down until UDM_SETRANGE says otherwise); the up arrow moves towards the upper
// value. A click asks the parent first (WM_NOTIFY UDN_DELTAPOS, which may change the step or
// refuse it with a nonzero answer), then moves the position (wrapping to the other end with
// UDS_WRAP, else stopping at the end), writes it into the buddy window with UDS_SETBUDDYINT, and
// sends WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION with the position; releasing the
// button sends SB_ENDSCROLL. Holding the button repeats the step, faster after the
// acceleration table's seconds. UDS_ARROWKEYS lets the up and down keys in the buddy step too.

#include "platform/gui/controls/CommonBase.h"

inline constexpr char UPDOWN_CLASSA[] = "msctls_updown32";

inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

inline constexpr int UD_MAXVAL = 0x7FFF;
inline constexpr int UD_MINVAL = -UD_MAXVAL;

// lParam MAKELONG(upper, lower).
inline constexpr UINT UDM_SETRANGE = WM_USER + 101;
// Answers MAKELONG(upper, lower).
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
// lParam the position; answers the previous one.
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
// The position in the low word; the high word is nonzero when the buddy's text is not a number
// (the position is then the last valid one).
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
// wParam the count, lParam UDACCEL*.
inline constexpr UINT UDM_SETACCEL = WM_USER + 107;
inline constexpr UINT UDM_GETACCEL = WM_USER + 108;
// 10 or 16.
inline constexpr UINT UDM_SETBASE = WM_USER + 109;
inline constexpr UINT UDM_GETBASE = WM_USER + 110;
// wParam lower, lParam upper.
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
// wParam int* lower, lParam int* upper.
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
// lParam BOOL* set to TRUE when the buddy's text is not a number.
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;

struct UDACCEL {
    UINT nSec;  // seconds the button has been held
    UINT nInc;  // the step from then on
};

inline constexpr UINT UDN_FIRST = 0u - 721;
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE instance, HWND buddy, int upper, int lower, int pos);
