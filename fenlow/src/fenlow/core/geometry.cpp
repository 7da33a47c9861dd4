#include "fenlow/core/geometry.h"

#include <cmath>
#include <vector>

#include "orv2/error.h"
#include "orv2/list_impl.h"

namespace {

// Brings fDeg into (-360, 360) exactly as repeated subtraction of 360 would for ordinary
// angles, but in one step, so that huge angles can't keep a loop busy.
float reduceAngle(float fDeg) {
    return std::fmod(fDeg, 360.0f);
}

// cos and sin of the wrapped angle fWrapped, their signs forced to those of its quadrant, so
// that formulas chosen by quadrant stay exact where rounding puts a tiny value on the wrong
// side of zero (e.g. cos of 90 degrees in single precision is slightly negative).
void quadrantCosSin(float fWrapped, int& nQuadrant, float& fCos, float& fSin) {
    float fRad = degToRad(fWrapped);
    fCos = std::cos(fRad);
    fSin = std::sin(fRad);
    nQuadrant = fWrapped < 90.0f ? 0 : fWrapped < 180.0f ? 1 : fWrapped < 270.0f ? 2 : 3;
    bool bCosPositive = nQuadrant == 0 || nQuadrant == 3;
    bool bSinPositive = nQuadrant <= 1;
    if (bCosPositive ? fCos < 0.0f : fCos > 0.0f) {
        fCos = 0.0f;
    }
    if (bSinPositive ? fSin < 0.0f : fSin > 0.0f) {
        fSin = 0.0f;
    }
}

// The separating-axis test of one rectangle's frame: the other box's extents, moved by the
// centre offset d (in this frame), must reach the half-size on every side.
bool boxesMeetOnAxes(const Point& d, const Point& extents, const Point& half) {
    return !(d.x - extents.x > half.x || d.y - extents.y > half.y || d.x + extents.x < -half.x ||
             d.y + extents.y < -half.y);
}

// The outline's points in order.
std::vector<Point> toVector(const ORV::List<Point>& lPoints) {
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(lPoints.size()));
    for (const ORV::ListNode<Point>* pNode = lPoints.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        points.push_back(pNode->value);
    }
    return points;
}

// The outline as a ring: repeated consecutive points, and a last point that repeats the
// first, carry no edge and are dropped.
std::vector<Point> toRing(const ORV::List<Point>& lPoints) {
    std::vector<Point> ring;
    for (const Point& p : toVector(lPoints)) {
        if (ring.empty() || ring.back() != p) {
            ring.push_back(p);
        }
    }
    while (ring.size() > 1 && ring.back() == ring.front()) {
        ring.pop_back();
    }
    return ring;
}

float cross(const Point& a, const Point& b) {
    return a.x * b.y - a.y * b.x;
}

// Distance measure of p from the line through lineStart and lineEnd (twice the triangle area).
float lineDistance(const Point& lineStart, const Point& lineEnd, const Point& p) {
    return std::fabs((lineEnd.x - lineStart.x) * (lineStart.y - p.y) -
                     (lineEnd.y - lineStart.y) * (lineStart.x - p.x));
}

// Inserts into hull, between from and to (both on the hull already, to after from), the hull
// points of the set that lies beyond the line from -> to.
void findHull(const Point& from, const Point& to, const std::vector<Point>& beyond, ORV::List<Point>& hull) {
    if (beyond.empty()) {
        return;
    }
    int nTo = hull.indexOf(to);
    if (beyond.size() == 1) {
        hull.insertAt(nTo, beyond[0]);
        return;
    }
    size_t nFar = 0;
    float fFar = lineDistance(from, to, beyond[0]);
    for (size_t i = 1; i < beyond.size(); ++i) {
        float fDist = lineDistance(from, to, beyond[i]);
        if (fDist > fFar) {
            fFar = fDist;
            nFar = i;
        }
    }
    Point far = beyond[nFar];
    hull.insertAt(nTo, far);
    std::vector<Point> beyondFirst;
    std::vector<Point> beyondSecond;
    for (const Point& p : beyond) {
        if ((p.y - from.y) * (far.x - from.x) - (p.x - from.x) * (far.y - from.y) > 0.0f) {
            beyondFirst.push_back(p);
        } else if ((to.x - far.x) * (p.y - far.y) - (to.y - far.y) * (p.x - far.x) > 0.0f) {
            beyondSecond.push_back(p);
        }
    }
    findHull(from, far, beyondFirst, hull);
    findHull(far, to, beyondSecond, hull);
}

} // namespace

float wrapAngle(float fDeg) {
    ORV_TRACE("wrapAngle");
    float fAngle = reduceAngle(fDeg);
    if (fAngle < 0.0f) {
        fAngle += 360.0f;
    }
    if (fAngle >= 360.0f) {
        // Only a tiny negative angle rounds up to 360 above.
        fAngle = 0.0f;
    }
    return fAngle + 0.0f; // turns -0 into 0
}

float lerpAngle(float fA, float fB, float fT) {
    ORV_TRACE("lerpAngle");
    float fDelta = reduceAngle(fB - fA);
    if (fDelta > 180.0f) {
        fDelta -= 360.0f;
    }
    if (fDelta < -180.0f) {
        fDelta += 360.0f;
    }
    return fA + fT * fDelta;
}

float vectorAngle(const Point& v) {
    ORV_TRACE("vectorAngle");
    float fAngle = radToDeg(std::atan2(v.y, v.x));
    if (fAngle <= -180.0f) {
        fAngle += 360.0f; // atan2 of (-0, negative x) gives -180
    }
    return fAngle;
}

Point rotatePoint(const Point& p, float fDeg) {
    ORV_TRACE("rotatePoint");
    if (fDeg == 0.0f) {
        return p;
    }
    float fRad = degToRad(fDeg);
    float fCos = std::cos(fRad);
    float fSin = std::sin(fRad);
    return Point(fCos * p.x - fSin * p.y, fCos * p.y + fSin * p.x);
}

Point reflect(const Point& p, const Point& n) {
    ORV_TRACE("reflect");
    Point unit = n;
    unit.normalize();
    return p - 2.0f * p.dot(unit) * unit;
}

Point rotatedExtents(const Point& half, float fDeg) {
    ORV_TRACE("rotatedExtents");
    int nQuadrant;
    float fCos, fSin;
    quadrantCosSin(wrapAngle(fDeg), nQuadrant, fCos, fSin);
    switch (nQuadrant) {
    case 0:
        return Point(half.x * fCos + half.y * fSin, half.x * fSin + half.y * fCos);
    case 1:
        return Point(-half.x * fCos + half.y * fSin, half.x * fSin - half.y * fCos);
    case 2:
        return Point(-half.x * fCos - half.y * fSin, -half.x * fSin - half.y * fCos);
    default:
        return Point(half.x * fCos - half.y * fSin, -half.x * fSin + half.y * fCos);
    }
}

void rotatedBounds(const Point& topLeft, const Point& bottomRight, float fDeg, Point& min, Point& max) {
    ORV_TRACE("rotatedBounds");
    const Point& l = topLeft;
    const Point& r = bottomRight;
    int nQuadrant;
    float c, s;
    quadrantCosSin(wrapAngle(fDeg), nQuadrant, c, s);
    // A corner (x, y) goes to (c x - s y, s x + c y); per quadrant the signs of c and s say
    // which corner is extreme on each side.
    float fLeft, fRight, fTop, fBottom;
    switch (nQuadrant) {
    case 0:
        fLeft = l.x * c - r.y * s;
        fRight = r.x * c - l.y * s;
        fTop = l.x * s + l.y * c;
        fBottom = r.x * s + r.y * c;
        break;
    case 1:
        fLeft = r.x * c - r.y * s;
        fRight = l.x * c - l.y * s;
        fTop = l.x * s + r.y * c;
        fBottom = r.x * s + l.y * c;
        break;
    case 2:
        fLeft = r.x * c - l.y * s;
        fRight = l.x * c - r.y * s;
        fTop = r.x * s + r.y * c;
        fBottom = l.x * s + l.y * c;
        break;
    default:
        fLeft = l.x * c - l.y * s;
        fRight = r.x * c - r.y * s;
        fTop = r.x * s + l.y * c;
        fBottom = l.x * s + r.y * c;
        break;
    }
    ORV_ASSERT(fBottom >= fTop);
    ORV_ASSERT(fRight >= fLeft);
    min = Point(fLeft, fTop);
    max = Point(fRight, fBottom);
}

bool rotatedRectsOverlap(const Point& centerA, const Point& sizeA, float fDegA, const Point& centerB,
                         const Point& sizeB, float fDegB) {
    ORV_TRACE("rotatedRectsOverlap");
    Point halfA = sizeA * 0.5f;
    Point halfB = sizeB * 0.5f;
    float fRadiusA = halfA.x > halfA.y ? halfA.x : halfA.y;
    float fRadiusB = halfB.x > halfB.y ? halfB.x : halfB.y;
    Point offset = centerA - centerB;
    float fReach = (fRadiusA + fRadiusB) * 1.4142135f;
    if (offset.dot(offset) > fReach * fReach) {
        return false;
    }
    if (!boxesMeetOnAxes(rotatePoint(offset, -fDegA), rotatedExtents(halfB, fDegB - fDegA), halfA)) {
        return false;
    }
    return boxesMeetOnAxes(rotatePoint(offset, -fDegB), rotatedExtents(halfA, fDegA - fDegB), halfB);
}

bool segmentCircleIntersect(const Point& p1, const Point& p2, const Point& center, float fRadius, float& fT1,
                            float& fT2) {
    ORV_TRACE("segmentCircleIntersect");
    Point d = p2 - p1;
    Point f = p1 - center;
    float fA = d.dot(d);
    float fB = 2.0f * f.dot(d);
    float fC = f.dot(f) - fRadius * fRadius;
    float fDisc = fB * fB - 4.0f * fA * fC;
    if (fDisc < 0.0f) {
        return false;
    }
    float fQ = std::sqrt(fDisc);
    fT1 = (-fB - fQ) / (2.0f * fA);
    fT2 = (fQ - fB) / (2.0f * fA);
    return true;
}

bool circleSweepHit(const Point& p1, const Point& p2, float fR1, const Point& center, float fR2, float& fT) {
    ORV_TRACE("circleSweepHit");
    float fT2;
    if (!segmentCircleIntersect(p1, p2, center, fR1 + fR2, fT, fT2)) {
        return false;
    }
    return fT >= 0.0f && fT <= 1.0f;
}

int clipOutCode(const Rect& rect, const Point& p) {
    ORV_TRACE("clipOutCode");
    int nCode = 0;
    if (p.x < rect.left) {
        nCode |= kClipLeft;
    }
    if (p.x > rect.right) {
        nCode |= kClipRight;
    }
    if (p.y < rect.top) {
        nCode |= kClipTop;
    }
    if (p.y > rect.bottom) {
        nCode |= kClipBottom;
    }
    return nCode;
}

bool clipSegment(Point& p1, Point& p2, const Rect& rect) {
    ORV_TRACE("clipSegment");
    int nCode1 = clipOutCode(rect, p1);
    int nCode2 = clipOutCode(rect, p2);
    while (nCode1 != 0 || nCode2 != 0) {
        if ((nCode1 & nCode2) != 0) {
            return false;
        }
        bool bMoveFirst = nCode1 != 0;
        int nCode = bMoveFirst ? nCode1 : nCode2;
        Point cut;
        if (nCode & kClipBottom) {
            cut.y = float(rect.bottom);
            cut.x = p1.x + (p2.x - p1.x) * (cut.y - p1.y) / (p2.y - p1.y);
        } else if (nCode & kClipTop) {
            cut.y = float(rect.top);
            cut.x = p1.x + (p2.x - p1.x) * (cut.y - p1.y) / (p2.y - p1.y);
        } else if (nCode & kClipLeft) {
            cut.x = float(rect.left);
            cut.y = p1.y + (p2.y - p1.y) * (cut.x - p1.x) / (p2.x - p1.x);
        } else {
            cut.x = float(rect.right);
            cut.y = p1.y + (p2.y - p1.y) * (cut.x - p1.x) / (p2.x - p1.x);
        }
        if (bMoveFirst) {
            p1 = cut;
            nCode1 = clipOutCode(rect, p1);
        } else {
            p2 = cut;
            nCode2 = clipOutCode(rect, p2);
        }
    }
    return true;
}

Point spiralPoint(int nIdx, int* pRing) {
    ORV_TRACE("spiralPoint");
    ORV_ASSERT(nIdx >= 0);
    if (nIdx == 0) {
        if (pRing != nullptr) {
            *pRing = 0;
        }
        return Point(0.0f, 0.0f);
    }
    // Double precision keeps the ring exact for every int index.
    int c = static_cast<int>(std::sqrt(static_cast<double>(nIdx)) + 1.0) / 2;
    int k = nIdx - (2 * c - 1) * (2 * c - 1);
    if (pRing != nullptr) {
        *pRing = c;
    }
    if (k < 2 * c) {
        return Point(float(c - k - 1), float(-c));
    }
    if (k < 4 * c) {
        return Point(float(-c), float(k - 3 * c + 1));
    }
    if (k < 6 * c) {
        return Point(float(k - 5 * c + 1), float(c));
    }
    return Point(float(c), float(7 * c - k - 1));
}

bool isPositiveTurn(const Point& a, const Point& b, const Point& c) {
    ORV_TRACE("isPositiveTurn");
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0f;
}

float doubleTriangleArea(const Point& a, const Point& b, const Point& c) {
    ORV_TRACE("doubleTriangleArea");
    return std::fabs((a.y - c.y) * (b.x - a.x) - (a.x - c.x) * (b.y - a.y));
}

bool isPolygonConvex(const ORV::List<Point>& lPoints) {
    ORV_TRACE("isPolygonConvex");
    std::vector<Point> ring = toRing(lPoints);
    size_t nCount = ring.size();
    if (nCount < 3) {
        return true;
    }
    // Every vertex, the two where the outline closes included, must turn the same way, and
    // the turns must add up to one full revolution (a star turns the same way but twice round).
    bool bPositive = false;
    bool bNegative = false;
    double dTurned = 0.0;
    for (size_t i = 0; i < nCount; ++i) {
        Point in = ring[i] - ring[(i + nCount - 1) % nCount];
        Point out = ring[(i + 1) % nCount] - ring[i];
        float fTurn = cross(in, out);
        bPositive = bPositive || fTurn > 0.0f;
        bNegative = bNegative || fTurn < 0.0f;
        dTurned += std::atan2(static_cast<double>(fTurn), static_cast<double>(in.dot(out)));
    }
    if (bPositive && bNegative) {
        return false;
    }
    return std::fabs(std::fabs(dTurned) - 2.0 * kGeometryPi) < 0.01 || (!bPositive && !bNegative);
}

bool isPolygonClockwise(const ORV::List<Point>& lPoints) {
    ORV_TRACE("isPolygonClockwise");
    ORV_ASSERT(lPoints.size() > 2);
    std::vector<Point> points = toVector(lPoints);
    float fFirstTurn = 0.0f;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        Point in = points[i] - points[i - 1];
        Point out = points[i + 1] - points[i];
        float fSine = cross(in, out) / (in.length() * out.length());
        if (std::fabs(fSine) >= 0.001f) {
            fFirstTurn = fSine;
            break;
        }
    }
    if (fFirstTurn == 0.0f) {
        ORV_THROW(ORV::FatalErrorException, "Degenerate polygon passed to isPolygonClockwise()");
    }
    // The first turn alone misleads when it is a concave vertex; the signed area does not.
    double dArea = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        dArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (dArea != 0.0) {
        return dArea > 0.0;
    }
    return fFirstTurn > 0.0f;
}

bool pointInPolygon(const ORV::List<Point>& lPoints, const Point& p) {
    ORV_TRACE("pointInPolygon");
    std::vector<Point> points = toVector(lPoints);
    bool bInside = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) {
            if (p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                bInside = !bInside;
            }
        }
    }
    return bInside;
}

ORV::List<Point> convexHull(const ORV::List<Point>& lPoints) {
    ORV_TRACE("convexHull");
    if (lPoints.size() <= 2) {
        return lPoints;
    }
    std::vector<Point> points = toVector(lPoints);
    size_t nMin = 0;
    size_t nMax = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].x < points[nMin].x) {
            nMin = i;
        }
        if (points[i].x > points[nMax].x) {
            nMax = i;
        }
    }
    if (points[nMin].x == points[nMax].x) {
        // All on one vertical line: the ends of the line span the hull, not the first point twice.
        for (size_t i = 1; i < points.size(); ++i) {
            if (points[i].y < points[nMin].y) {
                nMin = i;
            }
            if (points[i].y > points[nMax].y) {
                nMax = i;
            }
        }
    }
    const Point a = points[nMin];
    const Point b = points[nMax];
    ORV::List<Point> hull;
    hull.append(a);
    hull.append(b);
    std::vector<Point> positive;
    std::vector<Point> rest;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == nMin || i == nMax) {
            continue;
        }
        const Point& p = points[i];
        if ((p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x) > 0.0f) {
            positive.push_back(p);
        } else {
            rest.push_back(p);
        }
    }
    findHull(a, b, positive, hull);
    findHull(b, a, rest, hull);
    return hull;
}
