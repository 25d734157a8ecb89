// Rectangle helpers.

#include "platform/gdi/GuiTypes.h"

#include <algorithm>

// Does rectangle arithmetic in which the left and top edges belong to a rectangle and the right
// and bottom edges do not. The functions that write a rectangle answer FALSE on a null pointer and
// write nothing. IsRectEmpty is the shared test of emptiness: the combining functions use it and
// store an all-zero rectangle when nothing is left.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(RECT* dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

// Negative amounts shrink, and sides that cross are left crossed: {0,0,10,10} by -6 becomes
// {6,6,4,4}, which IsRectEmpty counts as empty.
BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }

BOOL PtInRect(const RECT* rect, POINT pt)
{
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top &&
           pt.y < rect->bottom;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Rectangles apart give crossed sides: 0-10 and 20-30 make left 20, right 10, caught as empty
    // below.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    bool emptyA = IsRectEmpty(a);
    bool emptyB = IsRectEmpty(b);
    if (emptyA && emptyB) {
        SetRectEmpty(dst);
        return FALSE;
    }
    // An empty rectangle is left out, so its coordinates cannot stretch the union.
    if (emptyA)
        *dst = *b;
    else if (emptyB)
        *dst = *a;
    else
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top),
                std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    *dst = *a;
    RECT cut;
    if (!IntersectRect(&cut, a, b))
        return !IsRectEmpty(dst);
    // Only a cut across a whole side makes a smaller rectangle.
    if (cut.top == a->top && cut.bottom == a->bottom) {
        // With a {0,0,10,10} and b {6,-5,20,20} the cut is {6,0,10,10}, leaving {0,0,6,10}.
        if (cut.left == a->left)
            dst->left = cut.right;
        else if (cut.right == a->right)
            dst->right = cut.left;
    } else if (cut.left == a->left && cut.right == a->right) {
        if (cut.top == a->top)
            dst->top = cut.bottom;
        else if (cut.bottom == a->bottom)
            dst->bottom = cut.top;
    }
    // When b covers a, the left side has moved onto the right one.
    if (IsRectEmpty(dst)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    return TRUE;
}
