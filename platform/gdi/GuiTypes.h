#pragma once
// The base types of the window system: points, sizes, rectangles, colours, the handle types of
// windows, device contexts, GDI objects, menus and accelerators, and the word-packing helpers.

#include <cstdint>

#include "platform/os/WinTypes.h"
#include "platform/resources/ResourceTypes.h"

using HANDLE = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using ATOM = WORD;
using COLORREF = DWORD;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;

// Opaque handles: distinct pointer types, converted to HGDIOBJ implicitly as on Windows.
struct KezDcTag;
struct KezPenTag;
struct KezBrushTag;
struct KezFontTag;
struct KezBitmapTag;
struct KezPaletteTag;
struct KezRegionTag;
struct KezIconTag;
struct KezMenuTag;
struct KezAccelTag;
struct KezDeferTag;
using HDC = KezDcTag*;
using HGDIOBJ = void*;
using HPEN = KezPenTag*;
using HBRUSH = KezBrushTag*;
using HFONT = KezFontTag*;
using HBITMAP = KezBitmapTag*;
using HPALETTE = KezPaletteTag*;
using HRGN = KezRegionTag*;
using HICON = KezIconTag*;
using HCURSOR = HICON;
using HMENU = KezMenuTag*;
using HACCEL = KezAccelTag*;
using HDWP = KezDeferTag*;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINTS {
    SHORT x;
    SHORT y;
};

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }
inline constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(std::uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
inline constexpr BYTE HIBYTE(std::uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
inline constexpr DWORD MAKELONG(WORD low, WORD high)
{
    return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high)
{
    return static_cast<LPARAM>(MAKELONG(low, high));
}
inline constexpr LRESULT MAKELRESULT(WORD low, WORD high)
{
    return static_cast<LRESULT>(MAKELONG(low, high));
}
// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long product = static_cast<long long>(a) * b;
    long long half = (c < 0 ? -c : c) / 2;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long q = magnitude / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -q : q);
}

// Signed coordinates packed in an LPARAM (mouse messages).
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(lp)); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(lp)); }

// Names of classes: a text, or an atom carried in the pointer (as resource numbers are).
inline const char* MAKEINTATOM(ATOM atom) { return MAKEINTRESOURCEA(atom); }

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT pt);
// Both answer FALSE and an empty rectangle when the result is empty.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);

namespace platform {

// Width and height of a rectangle (negative when its sides are swapped).
inline LONG rectWidth(const RECT& r) { return r.right - r.left; }
inline LONG rectHeight(const RECT& r) { return r.bottom - r.top; }

// A point packed in an LPARAM, as mouse messages carry it.
inline constexpr LPARAM pointToLParam(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

}  // namespace platform

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
