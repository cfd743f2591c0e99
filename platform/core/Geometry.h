// POINT, SIZE and RECT with their class-library wrappers.
#pragma once

#include "Types.h"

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
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// Adds no data to POINT, so it converts to one without loss.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT p) : POINT(p) {}
    // From a mouse message's lParam: x in the low word, y in the high word.
    explicit CPoint(LPARAM l) : POINT{(short)LOWORD(l), (short)HIWORD(l)} {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // right lies outside the rectangle: left 10 and right 30 give 20, for columns 10 to 29.
    // Reversed edges give a negative width.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // One side of zero or less is enough, so a rectangle with reversed edges counts as empty.
    BOOL IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    // The left and top edges are inside, the right and bottom ones outside, so adjoining
    // rectangles never share a point.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Gives a pointer to this object itself, so a function taking LPRECT changes it in place.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};
