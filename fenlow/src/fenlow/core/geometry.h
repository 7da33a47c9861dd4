// Free functions on points and rectangles: angles, rotation, rotated boxes and their overlap,
// circle sweeps, segment clipping, a square spiral, and simple polygon tests.
//
// Angles are in degrees unless a name says otherwise. Axes are screen-like (x to the right,
// y downwards), so a positive angle turns +x towards +y: clockwise on screen. Calculations
// are in single precision. Pure functions; they own nothing.
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"

namespace ORV {
template <class T>
class List;
}

constexpr float kGeometryPi = 3.141592653589793f;

inline float degToRad(float fDeg) {
    return fDeg * kGeometryPi / 180.0f;
}
inline float radToDeg(float fRad) {
    return fRad * 180.0f / kGeometryPi;
}

// The angle brought into [0, 360). Not-a-number and infinities give not-a-number.
float wrapAngle(float fDeg);
// From fA towards fB along the shorter arc by the fraction fT; the result is not wrapped,
// e.g. (350, 10, 0.5) gives 360.
float lerpAngle(float fA, float fB, float fT);
// Direction of v in degrees in (-180, 180]; Point::getAngle is the wrapped form.
float vectorAngle(const Point& v);

// p rotated about the origin by fDeg; an angle of 0 returns p unchanged.
Point rotatePoint(const Point& p, float fDeg);
// p mirrored at the line through the origin perpendicular to n (n need not be unit length;
// a zero n leaves p unchanged).
Point reflect(const Point& p, const Point& n);
// Half-extents of the axis-aligned box around a box of half-size half rotated by fDeg.
Point rotatedExtents(const Point& half, float fDeg);
// The exact axis-aligned box (min, max corners) around the rectangle topLeft..bottomRight
// rotated by fDeg about the origin. Needs topLeft <= bottomRight on both axes.
void rotatedBounds(const Point& topLeft, const Point& bottomRight, float fDeg, Point& min, Point& max);
// Whether two rectangles, each given by centre, full size and rotation, overlap; touching
// counts as overlap.
bool rotatedRectsOverlap(const Point& centerA, const Point& sizeA, float fDegA, const Point& centerB,
                         const Point& sizeB, float fDegB);

// Where the infinite line through p1 and p2 meets the circle: the parameters t1 <= t2 of
// p1 + t (p2 - p1). False when it misses. p1 must differ from p2.
bool segmentCircleIntersect(const Point& p1, const Point& p2, const Point& center, float fRadius, float& fT1,
                            float& fT2);
// Whether a circle of radius fR1 moving from p1 to p2 touches the circle of radius fR2 at
// center during the move; fT receives the first contact parameter (0..1 when true).
bool circleSweepHit(const Point& p1, const Point& p2, float fR1, const Point& center, float fR2, float& fT);

// Outcode bits of clipOutCode: p left of, right of, above or below the rectangle.
enum ClipOutBits { kClipLeft = 1, kClipRight = 2, kClipTop = 4, kClipBottom = 8 };
// The outcode of p against rect; the right and bottom edges count as inside here.
int clipOutCode(const Rect& rect, const Point& p);
// Clips the segment p1-p2 in place to rect (Cohen-Sutherland); false when nothing of it lies
// inside, in which case the points may have been moved partway.
bool clipSegment(Point& p1, Point& p2, const Rect& rect);

// The nIdx-th cell of a square spiral around (0, 0): ring c holds indices (2c-1)^2 to
// (2c+1)^2 - 1, starting at (c - 1, -c) and turning through the top-left corner. pRing, when
// given, receives the ring. nIdx must not be negative.
Point spiralPoint(int nIdx, int* pRing = nullptr);

// (b - a) x (c - a) > 0: the path a, b, c turns clockwise on screen.
bool isPositiveTurn(const Point& a, const Point& b, const Point& c);
// Twice the area of the triangle a, b, c (never negative).
float doubleTriangleArea(const Point& a, const Point& b, const Point& c);

// Whether the outline (open, or closed by repeating its first point) turns one way only at
// every vertex; collinear vertices don't count. Outlines of fewer than three points are convex.
bool isPolygonConvex(const ORV::List<Point>& lPoints);
// Whether the outline runs clockwise on screen, decided by its signed area. Needs more than
// two points; throws FatalErrorException when no vertex turns, e.g. for collinear points.
bool isPolygonClockwise(const ORV::List<Point>& lPoints);
// Crossing-number test of p against the outline; an empty outline contains nothing.
bool pointInPolygon(const ORV::List<Point>& lPoints, const Point& p);
// The corners of the convex hull (QuickHull), counter-clockwise on screen: those above the
// line from the leftmost to the rightmost point (the first of equals), then the leftmost point,
// those below the line, and the rightmost point. Two points or fewer come back as a copy.
ORV::List<Point> convexHull(const ORV::List<Point>& lPoints);
