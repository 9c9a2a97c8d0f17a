// Points and rectangles in character cells. A rectangle holds its top-left corner `a` and the
// corner just past its bottom-right `b`, so its width is b.x - a.x.
#pragma once

#include "tv/tvtypes.h"

struct TPoint {
    int x, y;

    TPoint& operator+=(const TPoint& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    TPoint& operator-=(const TPoint& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    friend TPoint operator+(const TPoint& p, const TPoint& q) {
        return TPoint{p.x + q.x, p.y + q.y};
    }
    friend TPoint operator-(const TPoint& p, const TPoint& q) {
        return TPoint{p.x - q.x, p.y - q.y};
    }
    friend bool operator==(const TPoint& p, const TPoint& q) { return p.x == q.x && p.y == q.y; }
    friend bool operator!=(const TPoint& p, const TPoint& q) { return !(p == q); }
};

class TRect {
  public:
    TPoint a, b;

    TRect() : a{0, 0}, b{0, 0} {}
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

    // Shifts the rectangle.
    TRect& move(int dx, int dy);
    // Widens each side by dx and dy (negative values shrink it).
    TRect& grow(int dx, int dy);
    // Keeps the common part (an empty rectangle when there is none).
    TRect& intersect(const TRect& r);
    // Grows to the smallest rectangle holding both.
    TRect& Union(const TRect& r);
    bool contains(const TPoint& p) const {
        return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
    }
    bool isEmpty() const { return a.x >= b.x || a.y >= b.y; }
    friend bool operator==(const TRect& r, const TRect& s) { return r.a == s.a && r.b == s.b; }
    friend bool operator!=(const TRect& r, const TRect& s) { return !(r == s); }
};
