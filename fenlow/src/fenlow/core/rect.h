// An integer rectangle: screen areas, clip areas, image areas and hit areas.
//
// Left and top are the first column and row inside; right and bottom the first outside.
// Edges are stored top, left, bottom, right, but constructors and text take them in the order
// left, top, right, bottom. Nothing keeps left <= right or top <= bottom except the
// normalising forms. Owns nothing and throws nothing.
#pragma once

#include "fenlow/core/point.h"
#include "orv2/str.h"

class Rect {
public:
    Rect() : top(0), left(0), bottom(0), right(0) {}
    // With bNormalize the edges are swapped where needed so that left <= right, top <= bottom.
    Rect(int nLeft, int nTop, int nRight, int nBottom, bool bNormalize = false);
    // From two corners; each coordinate is truncated toward zero.
    Rect(const Point& topLeft, const Point& bottomRight, bool bNormalize = false);

    // Stores the edges so that left <= right and top <= bottom.
    void normalize(int nLeft, int nTop, int nRight, int nBottom);

    // "(left, top - right, bottom)".
    ORV::String toString() const;

    Point getTopLeft() const { return Point(float(left), float(top)); }
    Point getBottomRight() const { return Point(float(right), float(bottom)); }
    // Midpoint with integer division (truncating toward zero) on each axis.
    Point getCenter() const { return Point(float((left + right) / 2), float((top + bottom) / 2)); }
    // (right - left, bottom - top).
    Point getSize() const { return Point(float(right - left), float(bottom - top)); }
    int getWidth() const { return right - left; }
    int getHeight() const { return bottom - top; }

    bool operator==(const Rect& other) const {
        return top == other.top && left == other.left && bottom == other.bottom && right == other.right;
    }
    bool operator!=(const Rect& other) const { return !(*this == other); }

    // True when top equals bottom or left equals right; an inverted rectangle is not empty.
    bool isEmpty() const { return top == bottom || left == right; }
    // Whether the pixel (nX, nY) lies inside: left <= x < right and top <= y < bottom.
    bool contains(int nX, int nY) const { return left <= nX && nX < right && top <= nY && nY < bottom; }
    // Whether the two share an area; rectangles that only touch along an edge do not.
    bool overlaps(const Rect& other) const {
        return other.left < right && left < other.right && other.top < bottom && top < other.bottom;
    }

    // The common area, normalised; (0, 0, 0, 0) when the two do not overlap.
    Rect intersect(const Rect& other) const;
    // The normalised box around both; an empty rectangle adds nothing (both empty: other).
    Rect unite(const Rect& other) const;
    // Grows this rectangle in place to cover other (edge by edge, no emptiness test).
    void include(const Rect& other);
    // Moves each edge in place into other's span; zero width or height when they don't overlap.
    void clampTo(const Rect& other);

    int top;    // first row inside
    int left;   // first column inside
    int bottom; // first row below, exclusive
    int right;  // first column to the right, exclusive
};
