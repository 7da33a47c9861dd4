/*
 * Checks the geometry functions in two ways: tables of hand-worked inputs, and seeded random
 * inputs compared with slower, independent computations. The helpers in the unnamed namespace
 * supply those reference results, working in double where rounding matters. Several random tests
 * drop inputs that lie too close to a decision boundary, then count what was left, so that a test
 * can't pass by checking almost nothing. Each random test owns a generator with a constant seed,
 * and adding or moving a draw inside its loop changes the cases that follow. Outlines are built as
 * vectors and go through listOf and vectorOf to reach functions that take or return a List.
 */
#include "fenlow/core/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "orv2/list_impl.h"
#include "support/point_lists.h"

using ORV::List;

namespace {

const double kPi = 3.14159265358979323846;

// Rotation in double precision, the oracle for the single-precision code.
struct DPoint {
    double x, y;
};
// A positive angle turns +x towards +y: (1, 0) by 90 degrees gives (0, 1), which is clockwise on a
// screen whose y grows downwards.
DPoint rotated(double x, double y, double fDeg) {
    double a = fDeg * kPi / 180.0;
    return {std::cos(a) * x - std::sin(a) * y, std::sin(a) * x + std::cos(a) * y};
}

// Twice the signed area of the triangle o, a, b. It is positive when b lies on the +x towards +y
// side of the ray from o to a, and zero when the three are collinear. For (0, 0), (10, 0), (10,
// 10) it is 100.
double crossD(DPoint o, DPoint a, DPoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Corners of a rectangle given by centre, half-size and rotation, in order around it.
std::vector<DPoint> boxCorners(const Point& center, double hx, double hy, double fDeg) {
    std::vector<DPoint> corners;
    // Neighbouring rows differ in one sign only, so consecutive corners share an edge. The edge
    // loops in convexMeet and insideConvex depend on this order; swapping two rows would make them
    // walk along diagonals.
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& s : signs) {
        DPoint r = rotated(s[0] * hx, s[1] * hy, fDeg);
        corners.push_back({r.x + center.x, r.y + center.y});
    }
    return corners;
}

// The segments meet when c and d are not strictly on the same side of line ab, and a and b not
// strictly on the same side of line cd. A zero counts for both sides, so an end that just touches
// the other segment is a meeting.
bool segmentsMeet(DPoint a, DPoint b, DPoint c, DPoint d) {
    double d1 = crossD(a, b, c), d2 = crossD(a, b, d), d3 = crossD(c, d, a), d4 = crossD(c, d, b);
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

// Looks at the side of each edge on which p lies. Mixed signs mean outside, so either orientation
// of the outline works, and a zero objects to neither side. For the square (0, 0) to (10, 10) the
// point (5, 5) gives 50 four times, while (15, 5) gives 50 and then -50.
bool insideConvex(const std::vector<DPoint>& poly, DPoint p) {
    bool bPos = false, bNeg = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        double c = crossD(poly[i], poly[(i + 1) % poly.size()], p);
        bPos = bPos || c > 0;
        bNeg = bNeg || c < 0;
    }
    return !(bPos && bNeg);
}

// Two convex outlines meet when an edge of one meets an edge of the other or one holds a
// corner of the other.
bool convexMeet(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            if (segmentsMeet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) {
                return true;
            }
        }
    }
    // One corner of each is enough: with no edges meeting, an outline lies either wholly inside
    // the other or wholly outside it.
    return insideConvex(a, b[0]) || insideConvex(b, a[0]);
}

// A simple polygon with every vertex visible from the centre, running clockwise on screen
// (angle growing from +x towards +y).
std::vector<Point> starPolygon(std::mt19937& rng, int nCount, float fMinRadius, float fMaxRadius) {
    std::uniform_real_distribution<float> radius(fMinRadius, fMaxRadius);
    std::vector<Point> points;
    for (int i = 0; i < nCount; ++i) {
        // Angles grow by equal steps, which keeps the outline simple whatever radii are drawn. For
        // nCount 4 the vertices stand at 45, 135, 225 and 315 degrees. The centre lies inside only
        // from three vertices up, where a step is less than half a turn.
        double a = 2.0 * kPi * (i + 0.5) / nCount;
        float r = radius(rng);
        points.push_back(Point(float(r * std::cos(a)), float(r * std::sin(a))));
    }
    return points;
}

// Gives the same outline begun at vertex nStart, so a, b, c, d from 1 becomes b, c, d, a. Shape
// and direction stay the same, which lets tests check that an answer doesn't depend on the first
// vertex. nStart must not exceed points.size().
std::vector<Point> rotatedStart(const std::vector<Point>& points, size_t nStart) {
    std::vector<Point> out(points.begin() + nStart, points.end());
    out.insert(out.end(), points.begin(), points.begin() + nStart);
    return out;
}

// Gift wrapping: the hull's corners (no collinear points), in any orientation.
std::vector<Point> giftWrap(const std::vector<Point>& points) {
    // The leftmost point is sure to lie on the hull, so the wrap can begin there. The list must
    // not be empty, since the loop below reads a point before it tests anything.
    size_t nStart = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].x < points[nStart].x) {
            nStart = i;
        }
    }
    std::vector<Point> hull;
    size_t nCur = nStart;
    // Ends when the wrap is back at its start. The size limit also ends it, after at most
    // points.size() + 1 corners, in case rounding keeps the walk from returning to the first
    // index.
    do {
        hull.push_back(points[nCur]);
        // Any point other than the current one will do as the first candidate. Each point strictly
        // on the negative side of the candidate edge then takes its place, which leaves the rest
        // of the set on one side. The current point gives a cross product of exactly 0 and so
        // can't be picked.
        size_t nNext = (nCur + 1) % points.size();
        for (size_t i = 0; i < points.size(); ++i) {
            DPoint o{points[nCur].x, points[nCur].y};
            double c = crossD(o, {points[nNext].x, points[nNext].y}, {points[i].x, points[i].y});
            if (c < 0) {
                nNext = i;
            }
        }
        nCur = nNext;
    } while (nCur != nStart && hull.size() <= points.size());
    return hull;
}

// The shoelace sum without the final halving, so its size is twice the area. The sign tells the
// direction: (0, 0), (10, 0), (10, 10), (0, 10) gives +200 and the reverse order gives -200.
double signedArea(const std::vector<Point>& points) {
    double dArea = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        dArea += double(a.x) * b.y - double(b.x) * a.y;
    }
    return dArea;
}

// Equality up to the choice of the first point. Direction still counts: a, b, c matches b, c, a
// but not c, b, a, so callers must bring both lists to the same orientation first.
bool sameCycle(const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t nShift = 0; nShift < a.size(); ++nShift) {
        if (rotatedStart(a, nShift) == b) {
            return true;
        }
    }
    // The loop doesn't run for two empty lists, which are equal; any other pair that gets here has
    // failed at each shift.
    return a.empty();
}

// Runs fn and returns the message of the E it throws. An exception of another type is not caught
// here and reaches the test framework as a failure. The parameter is a plain function pointer, so
// the lambdas passed in can't capture and must declare their own locals.
template <class E>
std::string messageOf(void (*fn)()) {
    try {
        fn();
    } catch (const E& e) {
        return e.getMessage();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(Geometry, AngleConversions) {
    EXPECT_FLOAT_EQ(degToRad(180.0f), 3.14159265f);
    EXPECT_FLOAT_EQ(radToDeg(3.14159265f / 2.0f), 90.0f);
    struct Case {
        Point v;
        float fDeg;
    };
    // The expected angles run from above -180 up to and including 180. Plain atan2 gives -180 for
    // (-1, -0.0f), so that row requires a negative zero to be treated like a positive one.
    const Case cases[] = {{Point(1, 0), 0},    {Point(0, 1), 90},       {Point(-1, 0), 180},
                          {Point(0, -1), -90}, {Point(-1, -0.0f), 180}, {Point(-1, -1), -135}};
    for (const Case& c : cases) {
        EXPECT_NEAR(vectorAngle(c.v), c.fDeg, 1e-4) << c.v.x << ", " << c.v.y;
    }
}

TEST(Geometry, WrapAngle) {
    // The row for -1e-7f guards the upper end: adding 360 in single precision rounds to 360
    // itself, which is outside the range, so the result has to be 0. For -450 two turns are added,
    // giving 270.
    const std::pair<float, float> cases[] = {{-30, 330},  {720, 0},   {360, 0},  {359.5f, 359.5f},
                                             {-720, 0},   {-360, 0},  {0, 0},    {1000.25f, 280.25f},
                                             {-1e-7f, 0}, {-0.0f, 0}, {450, 90}, {-450, 270}};
    for (const auto& c : cases) {
        float fWrapped = wrapAngle(c.first);
        EXPECT_FLOAT_EQ(fWrapped, c.second) << c.first;
        // The float comparison above takes -0 and 0 as equal, so the sign needs its own check.
        EXPECT_FALSE(std::signbit(fWrapped)) << c.first;
    }
    // Huge angles end at once inside the range; non-finite ones give NaN.
    float fHuge = wrapAngle(1e30f);
    // Only the range is checked here. Neighbouring floats near 1e30 are much further apart than
    // 360, so subtracting single turns would leave the value as it was and the stepping loop used
    // below would never end.
    EXPECT_TRUE(fHuge >= 0.0f && fHuge < 360.0f);
    EXPECT_TRUE(std::isnan(wrapAngle(INFINITY)));
    EXPECT_TRUE(std::isnan(wrapAngle(NAN)));

    // Ordinary angles wrap exactly as stepping by whole turns does.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-5000.0f, 5000.0f);
    for (int i = 0; i < 2000; ++i) {
        float fDeg = any(rng);
        // 1000.25 steps to 640.25 and then to 280.25. The comparison at the end is exact, so
        // wrapAngle has to round as these loops do; the range of 5000 keeps them to 14 steps at
        // most.
        float fStepped = fDeg;
        while (fStepped >= 360.0f) {
            fStepped -= 360.0f;
        }
        while (fStepped < 0.0f) {
            fStepped += 360.0f;
        }
        ASSERT_EQ(wrapAngle(fDeg), fStepped) << fDeg;
    }
}

TEST(Geometry, LerpAngleTakesTheShortArc) {
    struct Case {
        float a, b, t, expected;
    };
    // The difference b - a is brought to the shorter way round and scaled by t, and the sum is not
    // wrapped afterwards. From 350 to 10 the difference is 20, so halfway is 360, not 0. 100030 is
    // 277 turns and 310 degrees, which is -50 the short way.
    const Case cases[] = {
        {350, 10, 0.5f, 360},  {10, 350, 0.5f, 0},  {0, 180, 0.5f, 90},      {0, 190, 1, -170},
        {0, 90, 0.25f, 22.5f}, {0, 100030, 1, -50}, {-170, 170, 0.5f, -180}, {45, 45, 0.7f, 45},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(lerpAngle(c.a, c.b, c.t), c.expected) << c.a << " -> " << c.b;
    }
    // Starting from 0 with t = 1 the result is the shortened difference itself, so it must lie
    // within half a turn even for a huge angle.
    float fEnd = lerpAngle(0, 3e30f, 1.0f);
    EXPECT_TRUE(fEnd >= -180.0f && fEnd <= 180.0f);
}

TEST(Geometry, RotatePointAndReflect) {
    Point quarter = rotatePoint(Point(1, 0), 90);
    EXPECT_NEAR(quarter.x, 0.0f, 1e-6);
    EXPECT_NEAR(quarter.y, 1.0f, 1e-6);
    Point odd(1e-30f, 3.0f);
    // Checked with == because the tolerance used above would also accept an x of 0 in place of
    // 1e-30.
    EXPECT_EQ(rotatePoint(odd, 0.0f), odd);

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
    for (int i = 0; i < 500; ++i) {
        Point p(coord(rng), coord(rng));
        float fDeg = angle(rng);
        DPoint expected = rotated(p.x, p.y, fDeg);
        Point got = rotatePoint(p, fDeg);
        ASSERT_NEAR(got.x, expected.x, 1e-3) << fDeg;
        ASSERT_NEAR(got.y, expected.y, 1e-3) << fDeg;
    }

    struct Case {
        Point p, n, expected;
    };
    // The normals are not of unit length, so reflect has to divide by n·n. For (3, 4) and (1, 1)
    // the dot product is 7 and n·n is 2, so the point moves by 2 * 7 / 2 = 7 times the normal, to
    // (-4, -3).
    const Case cases[] = {
        {Point(1, 1), Point(0, 2), Point(1, -1)},
        {Point(3, 4), Point(1, 1), Point(-4, -3)},
        {Point(3, 4), Point(0, 0), Point(3, 4)}, // no direction: unchanged
        {Point(-2, 5), Point(-3, 0), Point(2, 5)},
    };
    for (const Case& c : cases) {
        Point got = reflect(c.p, c.n);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5);
    }
}

// Extents and bounds against the rotated corners, at random angles and at every quadrant
// boundary, where single-precision cos and sin land a hair off zero.
TEST(Geometry, RotatedExtentsAndBoundsMatchRotatedCorners) {
    std::vector<float> angles = {0,         90,        180,       270,       360,       -90,
                                 -180,      450,       1e-5f,     89.99999f, 90.00001f, 179.9999f,
                                 180.0001f, 269.9999f, 270.0001f, 359.9999f};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> angle(-1000.0f, 1000.0f);
    for (int i = 0; i < 400; ++i) {
        angles.push_back(angle(rng));
    }
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    for (float fDeg : angles) {
        // Shape 0 is an ordinary rectangle, 1 and 2 are flat in one direction, and 3 is a fixed
        // box around the origin. All four numbers are drawn for each shape, including those that
        // are then overwritten.
        for (int nShape = 0; nShape < 4; ++nShape) {
            float x1 = coord(rng), x2 = coord(rng), y1 = coord(rng), y2 = coord(rng);
            if (nShape == 1) {
                y2 = y1; // zero height
            } else if (nShape == 2) {
                x2 = x1; // zero width
            }
            // rotatedBounds refuses a rectangle whose right is less than its left or whose bottom
            // is less than its top, so the draws are sorted. Equal sides are allowed.
            Point l(std::min(x1, x2), std::min(y1, y2));
            Point r(std::max(x1, x2), std::max(y1, y2));
            if (nShape == 3) {
                l = Point(-7.5f, -2.0f); // centred on the origin: a box's half-extents
                r = Point(7.5f, 2.0f);
            }
            // The start values lie far outside the reach of the corners, which stay within about
            // 71 of the origin, so the first corner replaces them all.
            double dMinX = 1e30, dMinY = 1e30, dMaxX = -1e30, dMaxY = -1e30;
            for (float x : {l.x, r.x}) {
                for (float y : {l.y, r.y}) {
                    DPoint c = rotated(x, y, fDeg);
                    dMinX = std::min(dMinX, c.x);
                    dMinY = std::min(dMinY, c.y);
                    dMaxX = std::max(dMaxX, c.x);
                    dMaxY = std::max(dMaxY, c.y);
                }
            }
            Point min, max;
            // The input is in order, so no angle may set off the assertions, not even for a flat
            // rectangle near 90 degrees, where a cosine slightly off zero could swap two nearly
            // equal sides.
            ASSERT_NO_THROW(rotatedBounds(l, r, fDeg, min, max)) << fDeg;
            EXPECT_NEAR(min.x, dMinX, 1e-3) << fDeg;
            EXPECT_NEAR(min.y, dMinY, 1e-3) << fDeg;
            EXPECT_NEAR(max.x, dMaxX, 1e-3) << fDeg;
            EXPECT_NEAR(max.y, dMaxY, 1e-3) << fDeg;
            // For a box centred on the origin the largest corner coordinates are its half-extents
            // after turning. The 7.5 by 2 box at 90 degrees must give about (2, 7.5).
            if (nShape == 3) {
                Point ext = rotatedExtents(r, fDeg);
                EXPECT_NEAR(ext.x, dMaxX, 1e-3) << fDeg;
                EXPECT_NEAR(ext.y, dMaxY, 1e-3) << fDeg;
                EXPECT_GE(ext.x, 0.0f);
                EXPECT_GE(ext.y, 0.0f);
            }
        }
    }
}

TEST(Geometry, RotatedBoundsRejectsInvertedRectangle) {
    // Both directions are inverted here and the message names fBottom, so the vertical condition
    // is checked first. The next call inverts x alone to reach the other one. The texts repeat the
    // asserted expressions, so renaming those variables changes the messages.
    EXPECT_EQ(messageOf<ORV::AssertFailException>([] {
                  Point min, max;
                  rotatedBounds(Point(5, 5), Point(0, 0), 0.0f, min, max);
              }),
              "Assertion failed : fBottom >= fTop");
    EXPECT_EQ(messageOf<ORV::AssertFailException>([] {
                  Point min, max;
                  rotatedBounds(Point(5, 0), Point(0, 5), 0.0f, min, max);
              }),
              "Assertion failed : fRight >= fLeft");
}

TEST(Geometry, RotatedRectsOverlapCases) {
    // Sizes are full widths and heights, not halves: two of these squares just touch when their
    // centres are 10 apart, and touching counts as overlap.
    const Point square(10, 10);
    EXPECT_TRUE(rotatedRectsOverlap(Point(0, 0), square, 0, Point(9, 0), square, 0));
    EXPECT_TRUE(rotatedRectsOverlap(Point(0, 0), square, 0, Point(10, 0), square, 0)); // touching
    EXPECT_FALSE(rotatedRectsOverlap(Point(0, 0), square, 0, Point(11, 0), square, 0));
    // Turned by 45 degrees the square reaches 5 * sqrt(2), about 7.07, along x, and the other one
    // reaches 5. The limit is therefore about 12.07, between the 12 used here and the 12.5 on the
    // next line.
    EXPECT_TRUE(rotatedRectsOverlap(Point(0, 0), square, 45, Point(12, 0), square, 0));
    EXPECT_FALSE(rotatedRectsOverlap(Point(0, 0), square, 45, Point(12.5f, 0), square, 0));
    // A long thin bar turned upright reaches a square above it only when turned.
    EXPECT_TRUE(rotatedRectsOverlap(Point(0, 0), Point(40, 2), 90, Point(0, 18), Point(4, 4), 0));
    // The upright bar reaches y = 20 and the small square spans 16 to 20, while the flat bar ends
    // at y = 1.
    EXPECT_FALSE(rotatedRectsOverlap(Point(0, 0), Point(40, 2), 0, Point(0, 18), Point(4, 4), 0));
}

// Random pairs against an exact test of the two outlines; pairs within a hair of touching are
// left out, as single precision may go either way there.
TEST(Geometry, RotatedRectsOverlapMatchesOutlines) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(0.0f, 40.0f);
    std::uniform_real_distribution<float> size(1.0f, 20.0f);
    std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
    int nChecked = 0, nOverlapping = 0;
    for (int i = 0; i < 3000; ++i) {
        Point ca(pos(rng), pos(rng)), cb(pos(rng), pos(rng));
        Point sa(size(rng), size(rng)), sb(size(rng), size(rng));
        // Some rectangles stay unturned, and each 35th pair has both angles at 0, so parallel axes
        // are covered too.
        float fA = i % 5 == 0 ? 0.0f : angle(rng);
        float fB = i % 7 == 0 ? 0.0f : angle(rng);
        auto meet = [&](double dGrow) {
            return convexMeet(boxCorners(ca, sa.x / 2 + dGrow, sa.y / 2 + dGrow, fA),
                              boxCorners(cb, sb.x / 2 + dGrow, sb.y / 2 + dGrow, fB));
        };
        // Tests the pair once with both boxes shrunk and once with both grown by 0.01 on each
        // side. When the two answers agree, rounding in the single-precision code can't matter and
        // the shared answer is the expected one.
        bool bInner = meet(-0.01), bOuter = meet(0.01);
        if (bInner != bOuter) {
            continue;
        }
        ++nChecked;
        nOverlapping += bInner ? 1 : 0;
        ASSERT_EQ(rotatedRectsOverlap(ca, sa, fA, cb, sb, fB), bInner)
            << i << ": " << ca.x << "," << ca.y << " " << sa.x << "x" << sa.y << "@" << fA << " / " << cb.x
            << "," << cb.y << " " << sb.x << "x" << sb.y << "@" << fB;
    }
    // At most 99 of the 3000 pairs may be dropped, and both outcomes must occur more than 300
    // times. Without these limits a change to the ranges could leave the loop testing one answer
    // only.
    EXPECT_GT(nChecked, 2900);
    EXPECT_GT(nOverlapping, 300);
    EXPECT_LT(nOverlapping, nChecked - 300);
}

TEST(Geometry, SegmentCircleIntersect) {
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
    std::uniform_real_distribution<float> radius(0.5f, 10.0f);
    int nHits = 0;
    for (int i = 0; i < 1000; ++i) {
        Point p1(coord(rng), coord(rng)), p2(coord(rng), coord(rng)), c(coord(rng), coord(rng));
        float r = radius(rng);
        DPoint d{double(p2.x) - p1.x, double(p2.y) - p1.y};
        double dLen = std::hypot(d.x, d.y);
        // A very short segment has a poorly defined direction, and the division by dLen below
        // would magnify its error.
        if (dLen < 0.1) {
            continue;
        }
        double dLineDist = std::fabs(crossD({p1.x, p1.y}, {p2.x, p2.y}, {c.x, c.y})) / dLen;
        if (std::fabs(dLineDist - r) < 1e-3) {
            continue;
        }
        float t1 = -99, t2 = -99;
        bool bHit = segmentCircleIntersect(p1, p2, c, r, t1, t2);
        // The expected answer uses the distance from the centre to the whole line, so a hit beyond
        // the ends of the segment still counts. t1 and t2 may then lie below 0 or above 1.
        ASSERT_EQ(bHit, dLineDist < r) << i;
        if (bHit) {
            ++nHits;
            EXPECT_LE(t1, t2);
            for (float t : {t1, t2}) {
                // t is a fraction of the way from p1 to p2, so both points must lie at distance r
                // from the centre. The tolerance grows with the size of t, because an error in t
                // or in the direction moves a far point more.
                Point on = p1 + t * (p2 - p1);
                EXPECT_NEAR((on - c).length(), r, 2e-3 * (1 + std::fabs(t))) << i;
            }
        }
    }
    EXPECT_GT(nHits, 200);
}

TEST(Geometry, CircleSweepHit) {
    // fT is the fraction of the move at which the circles first touch, when the centres are 2
    // apart. For the target (6, 0) that is at x = 4, so 0.4; for (6, 1.5) it is at 6 - sqrt(4 -
    // 2.25) = 4.677. Touching exactly at the end, as with (12, 0), is a hit, while (20, 0) would
    // need 1.8.
    struct Case {
        Point target;
        bool bHit;
        float fT;
    };
    // A circle of radius 1 moves from (0, 0) to (10, 0) past circles of radius 1.
    const Case cases[] = {
        {Point(6, 0), true, 0.4f},  {Point(6, 1.5f), true, 0.4677f},
        {Point(6, 3), false, 0},    {Point(20, 0), false, 0},
        {Point(12, 0), true, 1.0f}, {Point(1, 0), false, 0}, // starts overlapping
        {Point(-5, 0), false, 0},
    };
    for (const Case& c : cases) {
        float t = -1;
        EXPECT_EQ(circleSweepHit(Point(0, 0), Point(10, 0), 1.0f, c.target, 1.0f, t), c.bHit) << c.target.x;
        if (c.bHit) {
            EXPECT_NEAR(t, c.fT, 1e-4);
        }
    }
}

TEST(Geometry, ClipOutCode) {
    const Rect rect(10, 20, 110, 80);
    struct Case {
        Point p;
        int nCode;
    };
    // The code is a sum of bits: 1 left of the rectangle, 2 right, 4 above and 8 below. (5, 10) is
    // left and above, so 5. Points on an edge or a corner of the rectangle count as inside and
    // give 0.
    const Case cases[] = {{Point(5, 50), 1},       {Point(115, 50), 2}, {Point(50, 10), 4},
                          {Point(50, 90), 8},      {Point(5, 10), 5},   {Point(115, 90), 10},
                          {Point(5, 90), 9},       {Point(110, 80), 0}, {Point(10, 20), 0},
                          {Point(110.01f, 50), 2}, {Point(50, 50), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(clipOutCode(rect, c.p), c.nCode) << c.p.x << ", " << c.p.y;
    }
}

TEST(Geometry, ClipSegmentCases) {
    const Rect rect(10, 20, 110, 80);
    struct Case {
        Point p1, p2;
        bool bVisible;
        Point q1, q2;
    };
    // The second row has ends in different outside regions, left and above, yet misses: at x = 10
    // it is at y = 15, already above the top edge at 20. In the last row y falls by 2 for each 3
    // of x, so it crosses y = 80 at x = 15 and y = 20 at x = 105.
    const Case cases[] = {
        {Point(0, 0), Point(200, 10), false, {}, {}},                     // both above
        {Point(0, 30), Point(20, 0), false, {}, {}},                      // passes outside a corner
        {Point(0, 0), Point(50, 50), true, Point(20, 20), Point(50, 50)}, // enters through the top
        {Point(0, 50), Point(200, 50), true, Point(10, 50), Point(110, 50)},
        {Point(60, 0), Point(60, 100), true, Point(60, 20), Point(60, 80)},
        {Point(20, 30), Point(40, 60), true, Point(20, 30), Point(40, 60)},  // inside: unchanged
        {Point(0, 90), Point(120, 10), true, Point(15, 80), Point(105, 20)}, // two corner regions
    };
    for (const Case& c : cases) {
        // clipSegment writes the clipped ends into its arguments, so it works on copies and the
        // table stays as it is.
        Point p1 = c.p1, p2 = c.p2;
        ASSERT_EQ(clipSegment(p1, p2, rect), c.bVisible) << c.p1.x << "," << c.p1.y;
        if (c.bVisible) {
            EXPECT_NEAR(p1.x, c.q1.x, 1e-4);
            EXPECT_NEAR(p1.y, c.q1.y, 1e-4);
            EXPECT_NEAR(p2.x, c.q2.x, 1e-4);
            EXPECT_NEAR(p2.y, c.q2.y, 1e-4);
        }
    }
}

// Random segments against points sampled along them: the clipped piece must be the part of
// the segment that lies inside the rectangle (edges included).
TEST(Geometry, ClipSegmentKeepsExactlyTheInsidePart) {
    const Rect rect(10, 20, 110, 80);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> coord(-60.0f, 180.0f);
    const int nSamples = 2000;
    int nVisible = 0;
    for (int i = 0; i < 3000; ++i) {
        Point a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
        // Level and upright segments have a coordinate difference of 0, which random draws would
        // hardly ever produce.
        if (i % 10 == 0) {
            b.y = a.y; // horizontal
        } else if (i % 10 == 1) {
            b.x = a.x; // vertical
        }
        // Both start values lie outside 0 to 1, on the side where the first sample inside replaces
        // them. A dLast still below 0 means that no sample was inside.
        double dFirst = 2, dLast = -1;
        for (int k = 0; k <= nSamples; ++k) {
            double t = double(k) / nSamples;
            double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
            if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) {
                dFirst = std::min(dFirst, t);
                dLast = std::max(dLast, t);
            }
        }
        Point p1 = a, p2 = b;
        bool bVisible = clipSegment(p1, p2, rect);
        bool bSampled = dLast >= 0;
        double dLength = (b - a).length();
        // This holds in one direction only: a segment may cut a corner between two samples and be
        // visible although none of them hit.
        if (bSampled) {
            ASSERT_TRUE(bVisible) << i;
        }
        if (!bVisible) {
            continue;
        }
        ++nVisible;
        // Both ends inside (edges included) and on the original segment, covering the samples.
        for (const Point& p : {p1, p2}) {
            EXPECT_GE(p.x, rect.left - 1e-3);
            EXPECT_LE(p.x, rect.right + 1e-3);
            EXPECT_GE(p.y, rect.top - 1e-3);
            EXPECT_LE(p.y, rect.bottom + 1e-3);
            EXPECT_LT(std::fabs(crossD({a.x, a.y}, {b.x, b.y}, {p.x, p.y})) / std::max(dLength, 1e-9), 1e-2);
        }
        if (dLength > 0 && bSampled) {
            // Projects a point on the original segment: 0 at a and 1 at b. The smaller value is
            // matched with the first sample, so this check leaves the order of the two ends open.
            auto param = [&](const Point& p) { return ((p - a).dot(b - a)) / (dLength * dLength); };
            double t1 = std::min(param(p1), param(p2)), t2 = std::max(param(p1), param(p2));
            // The true end of the inside part lies less than one sample step beyond the outermost
            // sample that hit, hence 1/2000, plus a little for rounding.
            double dTol = 1.0 / nSamples + 1e-4;
            EXPECT_NEAR(t1, dFirst, dTol) << i;
            EXPECT_NEAR(t2, dLast, dTol) << i;
        } else if (dLength > 0) {
            // Missed by the samples: only a sliver can be inside.
            EXPECT_LT((p2 - p1).length() / dLength, 2.0 / nSamples) << i;
        }
    }
    EXPECT_GT(nVisible, 500);
}

TEST(Geometry, SpiralPointCases) {
    // Ring 1 starts straight above the centre, goes round by the left and ends at the upper right.
    const Point ring1[] = {Point(0, -1), Point(-1, -1), Point(-1, 0), Point(-1, 1),
                           Point(0, 1),  Point(1, 1),   Point(1, 0),  Point(1, -1)};
    int nRing = -1;
    EXPECT_EQ(spiralPoint(0, &nRing), Point(0, 0));
    EXPECT_EQ(nRing, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(spiralPoint(i + 1, &nRing), ring1[i]) << i + 1;
        EXPECT_EQ(nRing, 1);
    }
    // Ring 2 starts directly above the last cell of ring 1, so the walk goes on by a single step.
    // Ring c holds the indices from (2c - 1)^2 to (2c + 1)^2 - 1, which is 9 to 24 for ring 2.
    EXPECT_EQ(spiralPoint(9, &nRing), Point(1, -2));
    EXPECT_EQ(nRing, 2);
    EXPECT_EQ(spiralPoint(24), Point(2, -2)); // ring 2's last cell
    // This index falls in ring 23170, whose side is 46341 cells. The square of that side no longer
    // fits in a 32-bit int, so the ring can't be found by squaring in int.
    Point last = spiralPoint(INT_MAX, &nRing);
    EXPECT_EQ(std::max(std::fabs(last.x), std::fabs(last.y)), float(nRing));
    EXPECT_EQ(messageOf<ORV::AssertFailException>([] { spiralPoint(-1); }), "Assertion failed : nIdx >= 0");
}

// The spiral walks every cell of growing squares once, one step at a time.
TEST(Geometry, SpiralPointCoversRingsCellByCell) {
    std::set<std::pair<int, int>> seen;
    // One counter for each of the rings 0 to 59. The loop starts at index 1, so the entry for ring
    // 0 stays 0 and the final check begins at 1.
    std::vector<int> ringSizes(60, 0);
    Point prev = spiralPoint(0);
    const int nLast = 119 * 119 - 1; // the end of ring 59
    for (int i = 1; i <= nLast; ++i) {
        int nRing = -1;
        Point p = spiralPoint(i, &nRing);
        int x = int(p.x), y = int(p.y);
        ASSERT_EQ(std::max(std::abs(x), std::abs(y)), nRing) << i;
        ASSERT_TRUE(seen.insert({x, y}).second) << "cell visited twice at " << i;
        // The two differences together must be exactly 1, which rules out diagonal steps as well
        // as jumps, also where one ring passes into the next.
        ASSERT_EQ(std::fabs(p.x - prev.x) + std::fabs(p.y - prev.y), 1.0f) << "jump at " << i;
        ++ringSizes[nRing];
        prev = p;
    }
    for (int c = 1; c < 60; ++c) {
        // A square of side 2c + 1 without the one of side 2c - 1 leaves 8c cells: 49 - 25 = 24 for
        // ring 3.
        EXPECT_EQ(ringSizes[c], 8 * c) << c;
    }
}

TEST(Geometry, TurnsAndTriangleArea) {
    // Screen axes: from (0, 0) right to (10, 0), then down to (10, 10) turns clockwise.
    EXPECT_TRUE(isPositiveTurn(Point(0, 0), Point(10, 0), Point(10, 10)));
    EXPECT_FALSE(isPositiveTurn(Point(0, 0), Point(10, 0), Point(10, -10)));
    // Going straight on is not a positive turn, since the cross product is 0.
    EXPECT_FALSE(isPositiveTurn(Point(0, 0), Point(10, 0), Point(20, 0)));
    EXPECT_FLOAT_EQ(doubleTriangleArea(Point(0, 0), Point(10, 0), Point(10, 10)), 100.0f);
    EXPECT_FLOAT_EQ(doubleTriangleArea(Point(0, 0), Point(10, 0), Point(10, -10)), 100.0f);
    EXPECT_FLOAT_EQ(doubleTriangleArea(Point(1, 1), Point(4, 1), Point(9, 1)), 0.0f);
    // The edges from the first point are (6, 4) and (3, -8), whose cross product is -48 - 12 =
    // -60. The function returns the size without the sign.
    EXPECT_FLOAT_EQ(doubleTriangleArea(Point(-2, 3), Point(4, 7), Point(1, -5)), 60.0f);
}

TEST(Geometry, PolygonConvexity) {
    struct Case {
        std::vector<Point> points;
        bool bConvex;
        const char* pName;
    };
    // Fewer than three points, a vertex on a straight edge and a repeated closing point must not
    // spoil convexity. The notch is moved to the first and last place to test the turns that wrap
    // round the end of the list. The pentagram turns the same way at each corner but goes round
    // twice, so comparing the signs of the turns isn't enough.
    const Case cases[] = {
        {{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}, true, "square"},
        {{Point(0, 10), Point(10, 10), Point(10, 0), Point(0, 0)}, true, "square, other way"},
        {{Point(0, 0), Point(5, 0), Point(10, 0), Point(10, 10), Point(0, 10)}, true, "collinear vertex"},
        {{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)}, true, "closed"},
        {{Point(0, 0), Point(10, 0), Point(5, 8)}, true, "triangle"},
        {{Point(0, 0), Point(10, 0)}, true, "two points"},
        {{}, true, "empty"},
        {{Point(0, 0), Point(10, 0), Point(10, 10), Point(5, 5), Point(0, 10)}, false, "notch"},
        {{Point(5, 5), Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}, false, "notch first"},
        {{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(5, 5)}, false, "notch last"},
        {{Point(0, 0), Point(10, 0), Point(10, 5), Point(10, 10), Point(15, 10), Point(20, 10), Point(20, 20),
          Point(0, 20)},
         false,
         "inner corner between collinear vertices"},
        {{Point(0, -10), Point(5.9f, 8.1f), Point(-9.5f, -3.1f), Point(9.5f, -3.1f), Point(-5.9f, 8.1f)},
         false,
         "pentagram"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPolygonConvex(listOf(c.points)), c.bConvex) << c.pName;
    }
}

// Random outlines: a hull is convex from every start; a star with a dent is not.
TEST(Geometry, PolygonConvexityOfRandomOutlines) {
    std::mt19937 rng(19);
    for (int i = 0; i < 300; ++i) {
        std::vector<Point> hull = giftWrap(starPolygon(rng, 5 + i % 20, 10.0f, 30.0f));
        std::vector<Point> dented = starPolygon(rng, 5 + i % 20, 20.0f, 21.0f);
        size_t nDent = i % dented.size();
        // With five vertices the neighbours stand 72 degrees to each side, so their chord passes
        // at least 20 * cos(72°), about 6.2, from the centre. The dented vertex is at most 21 *
        // 0.2 = 4.2 away, and more vertices only move the chord further out.
        dented[nDent] = dented[nDent] * 0.2f; // inside the chord of its neighbours for 5 or more
        size_t nStart = (i * 7) % hull.size();
        EXPECT_TRUE(isPolygonConvex(listOf(rotatedStart(hull, nStart)))) << i;
        EXPECT_FALSE(isPolygonConvex(listOf(rotatedStart(dented, i % dented.size())))) << i;
    }
}

TEST(Geometry, PolygonOrientationCases) {
    EXPECT_TRUE(isPolygonClockwise(listOf({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)})));
    EXPECT_FALSE(isPolygonClockwise(listOf({Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0)})));
    // An L whose first turn is its inner corner still reads clockwise.
    std::vector<Point> ell = {Point(10, 0),  Point(10, 10), Point(20, 10),
                              Point(20, 20), Point(0, 20),  Point(0, 0)};
    // The first three points go down and then right, a cross product of -100, although the whole
    // outline runs clockwise. An answer taken from the first corner alone would be wrong.
    EXPECT_TRUE(isPolygonClockwise(listOf(ell)));
    std::reverse(ell.begin(), ell.end());
    EXPECT_FALSE(isPolygonClockwise(listOf(ell)));
    // Collinear lead-in points don't decide.
    EXPECT_TRUE(isPolygonClockwise(listOf({Point(0, 0), Point(1, 0), Point(2, 0), Point(2, 2)})));

    // Three points on one line have no direction to report, which is a fatal error. Too few points
    // break a precondition instead, so the next check expects the other exception type.
    EXPECT_EQ(messageOf<ORV::FatalErrorException>([] {
                  isPolygonClockwise(listOf({Point(0, 0), Point(5, 5), Point(10, 10)}));
              }),
              "Degenerate polygon passed to isPolygonClockwise()");
    EXPECT_EQ(messageOf<ORV::AssertFailException>([] {
                  isPolygonClockwise(listOf({Point(0, 0), Point(5, 5)}));
              }),
              "Assertion failed : lPoints.size() > 2");
}

TEST(Geometry, PolygonOrientationOfRandomOutlines) {
    std::mt19937 rng(23);
    for (int i = 0; i < 300; ++i) {
        // The wide spread of radii gives many inner corners, while starPolygon's growing angles
        // fix the direction as clockwise. Reversing the points must turn the answer round.
        std::vector<Point> star = starPolygon(rng, 4 + i % 25, 2.0f, 30.0f);
        for (size_t nStart = 0; nStart < star.size(); nStart += 3) {
            std::vector<Point> points = rotatedStart(star, nStart);
            ASSERT_TRUE(isPolygonClockwise(listOf(points))) << i << " from " << nStart;
            std::reverse(points.begin(), points.end());
            ASSERT_FALSE(isPolygonClockwise(listOf(points))) << i << " from " << nStart;
        }
    }
}

// Crossing number against the winding number of the outline, away from its edges.
TEST(Geometry, PointInPolygonMatchesWindingNumber) {
    EXPECT_FALSE(pointInPolygon(List<Point>(), Point(0, 0)));
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> coord(-35.0f, 35.0f);
    int nInside = 0, nChecked = 0;
    for (int i = 0; i < 100; ++i) {
        std::vector<Point> star = starPolygon(rng, 3 + i % 30, 5.0f, 30.0f);
        List<Point> outline = listOf(star);
        for (int k = 0; k < 100; ++k) {
            Point p(coord(rng), coord(rng));
            // dWinding adds up the signed angle under which each edge is seen from p. Round an
            // inside point the sum is a full turn, 2 * pi, and for an outside point it is 0, so
            // half a turn separates the two with plenty of room for rounding.
            double dWinding = 0, dNearest = 1e30;
            for (size_t j = 0; j < star.size(); ++j) {
                Point a = star[j] - p, b = star[(j + 1) % star.size()] - p;
                dWinding +=
                    std::atan2(double(a.x) * b.y - double(a.y) * b.x, double(a.x) * b.x + double(a.y) * b.y);
                Point e = star[(j + 1) % star.size()] - star[j];
                // Projects p onto the edge and clamps to its ends, which gives the closest point
                // of the segment and not of its whole line.
                double t = std::clamp(double((p - star[j]).dot(e)) / e.dot(e), 0.0, 1.0);
                dNearest = std::min(dNearest, double((star[j] + float(t) * e - p).length()));
            }
            if (dNearest < 1e-3) {
                continue;
            }
            bool bInside = std::fabs(dWinding) > kPi;
            ++nChecked;
            nInside += bInside ? 1 : 0;
            ASSERT_EQ(pointInPolygon(outline, p), bInside) << i << ": " << p.x << ", " << p.y;
        }
    }
    EXPECT_GT(nInside, 1000);
    EXPECT_LT(nInside, nChecked - 1000);
}

TEST(Geometry, ConvexHullCases) {
    std::vector<Point> hull =
        vectorOf(convexHull(listOf({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(5, 5)})));
    // The inner point is dropped and the corners run down the left side first, counter-clockwise
    // on screen and opposite to starPolygon. This order is the direction that the random test
    // below relies on.
    EXPECT_EQ(hull, (std::vector<Point>{Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0)}));

    EXPECT_EQ(vectorOf(convexHull(listOf({Point(3, 4), Point(1, 2)}))),
              (std::vector<Point>{Point(3, 4), Point(1, 2)}));
    EXPECT_TRUE(convexHull(List<Point>()).isEmpty());

    // Points on one vertical line: the hull spans both ends.
    std::vector<Point> line =
        vectorOf(convexHull(listOf({Point(0, 5), Point(0, 0), Point(0, 10), Point(0, 7)})));
    // Only the two ends are required, so the test leaves open whether points between them stay in
    // the result.
    EXPECT_NE(std::find(line.begin(), line.end(), Point(0, 0)), line.end());
    EXPECT_NE(std::find(line.begin(), line.end(), Point(0, 10)), line.end());
}

// QuickHull against gift wrapping on random point sets: the same corners in the same cyclic
// order, running the way the square above runs.
TEST(Geometry, ConvexHullMatchesGiftWrapping) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    for (int i = 0; i < 300; ++i) {
        std::vector<Point> points;
        for (int k = 0, n = 3 + i % 60; k < n; ++k) {
            points.push_back(Point(coord(rng), coord(rng)));
        }
        std::vector<Point> expected = giftWrap(points);
        // convexHull runs in the direction of negative signed area, -200 for the square in
        // ConvexHullCases, so the reference is brought to that direction. Its first corner may
        // still differ, which is why sameCycle makes the comparison.
        if (signedArea(expected) > 0) {
            std::reverse(expected.begin(), expected.end());
        }
        std::vector<Point> got = vectorOf(convexHull(listOf(points)));
        ASSERT_TRUE(sameCycle(got, expected))
            << i << ": " << got.size() << " corners, expected " << expected.size();
    }
}
