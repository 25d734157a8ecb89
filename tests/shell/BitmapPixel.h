#pragma once
// The colour of one pixel of a bitmap, for the tests of the named bitmaps.

#include "platform/gdi/Gdi.h"

namespace kez::test {

inline COLORREF bitmapPixel(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

}  // namespace kez::test
