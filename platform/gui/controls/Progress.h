#pragma once
// The progress bar ("msctls_progress32"): a position within a range, drawn as blocks (or one
// smooth bar with PBS_SMOOTH) in the highlight colour. Positions outside the range are taken as
// its nearer end. It sends no notifications.

#include "platform/gui/controls/CommonBase.h"

inline constexpr char PROGRESS_CLASSA[] = "msctls_progress32";

inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;

// lParam MAKELPARAM(low, high) in 16 bits; answers the previous range as MAKELONG(low, high).
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
// Answers the previous position.
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
// wParam low, lParam high (32 bits).
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
// wParam TRUE for the low limit; lParam PBRANGE* (may be null) gets both.
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
inline constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

struct PBRANGE {
    int iLow;
    int iHigh;
};
