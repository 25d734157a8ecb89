/*
 * Rectangles are half-open: right and bottom lie just outside, so width is simply right minus
 * left. No operation reorders the edges except NormalizeRect, and coordinates are not checked for
 * overflow.
 */
#pragma once
// CPoint, CSize and CRect: the window system's POINT, SIZE and RECT with the arithmetic the
// framework offers. They are the plain structures underneath, so they pass wherever a POINT*,
// SIZE or RECT* is taken, and compare as those do (GuiTypes.h; != follows from ==).

#include "platform/gdi/GuiTypes.h"

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}
    // Takes plain SIZE values, so a CSize compares with either type. As a friend defined in the
    // class, it is found only when at least one operand is a CSize.
    friend bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
    CSize operator+(SIZE o) const { return {cx + o.cx, cy + o.cy}; }
    CSize operator-(SIZE o) const { return {cx - o.cx, cy - o.cy}; }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(POINT p) : POINT(p) {}
    // Unpacks a mouse message's position as signed 16-bit halves, so that points left of or above
    // the origin stay negative: 0x0005FFFF gives (-1, 5).
    explicit CPoint(LPARAM lParam) : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)} {}
    void Offset(int dx, int dy) { x += dx; y += dy; }
    CPoint operator+(SIZE s) const { return {x + s.cx, y + s.cy}; }
    CPoint operator-(SIZE s) const { return {x - s.cx, y - s.cy}; }
    // The distance between two points is a size, while adding or subtracting a size gives a point.
    CSize operator-(POINT p) const { return {x - p.x, y - p.y}; }
    CPoint operator-() const { return {-x, -y}; }
    CPoint& operator+=(SIZE s) { x += s.cx; y += s.cy; return *this; }
    CPoint& operator-=(SIZE s) { x -= s.cx; y -= s.cy; return *this; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // Division truncates toward zero: edges 0 and 5 give 2, and -3 and 0 give -1.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Swapped edges count as empty too. IsRectNull is stricter: 5, 5, 5, 5 is empty but not null.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Both sides move, so the width grows by twice dx: 10 wide with dx 2 becomes 14.
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    // Deflating by more than half the size swaps the edges: width 4 with dx 3 becomes -2.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Needed after dragging up or left, for example, because PtInRect finds no point in a
    // rectangle with swapped edges.
    void NormalizeRect()
    {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    // Returns false and leaves this rectangle empty when the two do not overlap.
    bool IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b) != 0; }
    bool UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b) != 0; }
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};
