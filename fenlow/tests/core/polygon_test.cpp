#include "fenlow/core/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "fenlow/core/geometry.h"
#include "support/point_lists.h"

using ORV::List;

namespace {

const std::vector<Point> kSquareCw = {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)};

// A convex outline: corners on an ellipse at sorted random angles, well apart.
std::vector<Point> randomConvex(std::mt19937& rng) {
    std::uniform_real_distribution<double> angle(0.0, 2.0 * 3.14159265358979);
    std::uniform_int_distribution<int> count(3, 9);
    for (;;) {
        std::vector<double> angles(static_cast<size_t>(count(rng)));
        for (double& a : angles) {
            a = angle(rng);
        }
        std::sort(angles.begin(), angles.end());
        bool bApart = true;
        for (size_t i = 0; i < angles.size(); ++i) {
            double dGap = i + 1 < angles.size() ? angles[i + 1] - angles[i]
                                                : angles[0] + 2 * 3.14159265358979 - angles[i];
            bApart = bApart && dGap > 0.25 && dGap < 2.8;
        }
        if (!bApart) {
            continue;
        }
        std::vector<Point> points;
        for (double a : angles) {
            points.push_back(Point(float(25 * std::cos(a)), float(15 * std::sin(a))));
        }
        return points;
    }
}

// Nearest point of the outline's boundary to p, in double precision, with the feature it lies
// on: 2i for corner i, 2i + 1 for the inside of edge i (edge i runs from corner i to i + 1).
struct Nearest {
    Point at;
    double dDistance;
    int nFeature;
    double dMargin; // how far p is from where another feature would be as near
};
Nearest nearestOnOutline(const std::vector<Point>& ring, const Point& p) {
    struct Candidate {
        double x, y, d, dEndGap;
        int nFeature;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % ring.size()];
        double ex = double(b.x) - a.x, ey = double(b.y) - a.y, dLength = std::hypot(ex, ey);
        double t = ((double(p.x) - a.x) * ex + (double(p.y) - a.y) * ey) / (dLength * dLength);
        double tc = std::clamp(t, 0.0, 1.0);
        double x = a.x + tc * ex, y = a.y + tc * ey;
        int nFeature = t <= 0 ? int(2 * i) : t >= 1 ? int(2 * ((i + 1) % ring.size())) : int(2 * i + 1);
        double dEndGap = std::min(std::fabs(t), std::fabs(t - 1)) * dLength;
        candidates.push_back({x, y, std::hypot(p.x - x, p.y - y), dEndGap, nFeature});
    }
    const Candidate* pBest = &candidates[0];
    for (const Candidate& c : candidates) {
        if (c.d < pBest->d) {
            pBest = &c;
        }
    }
    double dMargin = 1e30;
    for (const Candidate& c : candidates) {
        if (c.d - pBest->d < 1e-2) {
            dMargin = std::min(dMargin, c.dEndGap);
        }
    }
    return {Point(float(pBest->x), float(pBest->y)), pBest->d, pBest->nFeature, dMargin};
}

} // namespace

TEST(Polygon, PrepareTurnsClockwiseAndCloses) {
    // Given counter-clockwise on screen, kept clockwise.
    Polygon poly(listOf({Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0)}));
    EXPECT_EQ(poly.prepare(), 4);
    EXPECT_EQ(vectorOf(poly.getPoints()),
              (std::vector<Point>{Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0), Point(10, 0)}));
    EXPECT_TRUE(poly.isConvex());

    Polygon same(listOf(kSquareCw));
    EXPECT_EQ(vectorOf(same.getPoints()),
              (std::vector<Point>{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)}));
    Polygon ell(
        listOf({Point(0, 0), Point(20, 0), Point(20, 10), Point(10, 10), Point(10, 20), Point(0, 20)}));
    EXPECT_FALSE(ell.isConvex());
}

TEST(Polygon, RepeatedPointsCarryNoEdge) {
    // Closed by repeating the first point, with a doubled corner: still four edges.
    Polygon poly(listOf({Point(0, 0), Point(10, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)}));
    EXPECT_EQ(poly.prepare(), 4);
    EXPECT_EQ(poly.findRegion(Point(5, 5)), -1);
    EXPECT_EQ(poly.findRegion(Point(5, -3)), 1);
    // Its own prepared outline given back gives the same polygon.
    Polygon copy;
    copy.setPoints(poly.getPoints());
    EXPECT_EQ(copy.prepare(), 4);
    poly.setPoints(poly.getPoints());
    EXPECT_EQ(vectorOf(poly.getPoints()), vectorOf(copy.getPoints()));
    EXPECT_EQ(poly.findRegion(Point(5, 5)), -1);
}

TEST(Polygon, UnpreparableOutlines) {
    Polygon empty;
    EXPECT_THROW(empty.findRegion(Point(0, 0)), ORV::AssertFailException);
    try {
        Polygon line(listOf({Point(0, 0), Point(5, 0), Point(10, 0)}));
        FAIL() << "collinear outline accepted";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ(e.getMessage(), "Degenerate polygon passed to isPolygonClockwise()");
    }
    // A failed prepare leaves nothing half-built: it fails again, and new points work.
    Polygon poly(listOf(kSquareCw));
    EXPECT_THROW(poly.setPoints(listOf({Point(0, 0), Point(1, 1), Point(2, 2)})), ORV::FatalErrorException);
    EXPECT_THROW(poly.findRegion(Point(0, 0)), ORV::FatalErrorException);
    poly.setPoints(listOf(kSquareCw));
    EXPECT_EQ(poly.findRegion(Point(5, 5)), -1);
}

TEST(Polygon, ClassifyPointAgainstAnEdge) {
    Polygon poly(listOf(kSquareCw)); // edge 0 runs from (0, 0) to (10, 0); outside is above
    struct Case {
        Point p;
        int nClass;
    };
    const Case cases[] = {{Point(5, 5), 3},  {Point(5, -5), 1},  {Point(-5, -5), 0}, {Point(15, -5), 2},
                          {Point(0, -1), 1}, {Point(10, -1), 1}, {Point(-5, 0), 0},  {Point(20, 5), 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(poly.classifyPoint(0, c.p), c.nClass) << c.p.x << ", " << c.p.y;
    }
    EXPECT_THROW(poly.classifyPoint(4, Point()), ORV::AssertFailException);
    EXPECT_THROW(poly.classifyPoint(-1, Point()), ORV::AssertFailException);
}

TEST(Polygon, FindRegionOfTheSquare) {
    Polygon poly(listOf(kSquareCw));
    struct Case {
        Point p;
        int nRegion;
    };
    const Case cases[] = {
        {Point(5, 5), -1},  {Point(1, 9), -1}, {Point(-5, -5), 0},      {Point(5, -5), 1},
        {Point(15, -5), 2}, {Point(15, 5), 3}, {Point(15, 15), 4},      {Point(5, 15), 5},
        {Point(-5, 15), 6}, {Point(-5, 5), 7}, {Point(-0.5f, 9.5f), 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(poly.findRegion(c.p), c.nRegion) << c.p.x << ", " << c.p.y;
    }
}

// On convex outlines a point's region is the feature of the outline nearest to it.
TEST(Polygon, FindRegionIsTheNearestFeature) {
    std::mt19937 rng(37);
    std::uniform_real_distribution<float> coord(-40.0f, 40.0f);
    int nChecked = 0, nCorners = 0, nEdges = 0;
    for (int i = 0; i < 200; ++i) {
        std::vector<Point> outline = randomConvex(rng);
        if (i % 2 == 1) {
            std::reverse(outline.begin(), outline.end());
        }
        Polygon poly(listOf(outline));
        std::vector<Point> ring = vectorOf(poly.getPoints());
        ring.pop_back(); // the closing repeat
        for (int k = 0; k < 50; ++k) {
            Point p(coord(rng), coord(rng));
            int nRegion = poly.findRegion(p);
            if (pointInPolygon(poly.getPoints(), p)) {
                EXPECT_EQ(nRegion, -1) << i << ": " << p.x << ", " << p.y;
                continue;
            }
            Nearest nearest = nearestOnOutline(ring, p);
            if (nearest.dMargin < 1e-2 || nearest.dDistance < 1e-2) {
                continue;
            }
            ++nChecked;
            nCorners += nearest.nFeature % 2 == 0 ? 1 : 0;
            nEdges += nearest.nFeature % 2;
            ASSERT_EQ(nRegion, nearest.nFeature) << i << ": " << p.x << ", " << p.y;
        }
    }
    EXPECT_GT(nCorners, 500);
    EXPECT_GT(nEdges, 500);
}

TEST(Polygon, SweepCircleCases) {
    Polygon poly(listOf(kSquareCw));
    Point normal(9, 9);
    // Straight down onto the top edge: the circle stops 0.01 before touching at y = -2.
    float t = poly.sweepCircle(Point(5, -12), Point(5, 8), 2.0f, &normal);
    EXPECT_NEAR(t, 0.5f - 0.01f / 20.0f, 1e-5);
    EXPECT_NEAR(normal.x, 0.0f, 1e-6);
    EXPECT_NEAR(normal.y, -1.0f, 1e-6);
    EXPECT_EQ(poly.sweepCircle(Point(5, -12), Point(5, -8), 2.0f), 1.0f); // stops short
    EXPECT_EQ(poly.sweepCircle(Point(5, 5), Point(50, 50), 2.0f), 0.0f);  // starts inside
    EXPECT_EQ(poly.sweepCircle(Point(5, -1), Point(5, -20), 2.0f), 0.0f); // starts touching
    EXPECT_EQ(poly.sweepCircle(Point(-5, -20), Point(30, -20), 2.0f), 1.0f);
    // Into the corner at (10, 0) along the diagonal: contact 2 before the corner.
    float fLen = std::sqrt(2.0f) * 20.0f;
    t = poly.sweepCircle(Point(30, -20), Point(10, 0), 2.0f, &normal);
    EXPECT_NEAR(t, (fLen - 2.0f) / fLen, 1e-4);
    EXPECT_NEAR(normal.x, std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(normal.y, -std::sqrt(0.5f), 1e-4);
    // Not moving, in a corner's wedge: touching or not, never undefined.
    EXPECT_EQ(poly.sweepCircle(Point(11, -1), Point(11, -1), 2.0f), 0.0f);
    EXPECT_EQ(poly.sweepCircle(Point(15, -5), Point(15, -5), 2.0f), 1.0f);
    // Far-off or non-finite moves end.
    EXPECT_NEAR(poly.sweepCircle(Point(-1e6f, -0.5f), Point(1e6f, -0.5f), 1.0f), 0.5f, 1e-6);
    EXPECT_EQ(poly.sweepCircle(Point(-20, -20), Point(INFINITY, 40), 1.0f), 1.0f);
}

// Random moves against stepping the circle along the move: the first time its centre comes
// within the radius of the outline. Grazing contacts are left out: there a hundredth of a unit
// changes whether it touches at all.
TEST(Polygon, SweepCircleFindsFirstContact) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> coord(-45.0f, 45.0f);
    std::uniform_real_distribution<float> radius(0.5f, 6.0f);
    int nHits = 0, nMisses = 0;
    for (int i = 0; i < 150; ++i) {
        std::vector<Point> outline = randomConvex(rng);
        Polygon poly(listOf(outline));
        std::vector<Point> ring = vectorOf(poly.getPoints());
        ring.pop_back();
        for (int k = 0; k < 20; ++k) {
            float r = radius(rng);
            Point p1(coord(rng), coord(rng));
            Point p2 =
                k % 2 == 0 ? Point(coord(rng) * 0.3f, coord(rng) * 0.3f) : Point(coord(rng), coord(rng));
            // Distance to a convex outline (0 inside) is convex along a straight move: find
            // its lowest point, then the first crossing before it.
            auto gap = [&](double t) {
                Point c = p1 + float(t) * (p2 - p1);
                double dDist =
                    pointInPolygon(poly.getPoints(), c) ? 0.0 : nearestOnOutline(ring, c).dDistance;
                return dDist - r;
            };
            if (gap(0) < 0.5) {
                continue;
            }
            double lo = 0, hi = 1;
            for (int s = 0; s < 60; ++s) {
                double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                if (gap(m1) < gap(m2)) {
                    hi = m2;
                } else {
                    lo = m1;
                }
            }
            double dClosest = gap(lo), dContact = -1;
            if (dClosest <= 0) {
                double a = 0, b = lo;
                for (int s = 0; s < 60; ++s) {
                    double m = (a + b) / 2;
                    if (gap(m) > 0) {
                        a = m;
                    } else {
                        b = m;
                    }
                }
                dContact = b;
            }
            double dLength = (p2 - p1).length();
            Point normal(0, 0);
            float t = poly.sweepCircle(p1, p2, r, &normal);
            if (dContact < 0) {
                if (dClosest > 0.05) {
                    ++nMisses;
                    EXPECT_EQ(t, 1.0f) << i << "/" << k;
                }
                continue;
            }
            Point c = p1 + float(dContact) * (p2 - p1);
            Nearest nearest = nearestOnOutline(ring, c);
            Point expectedNormal = (c - nearest.at) / float(nearest.dDistance);
            Point dir = (p2 - p1) / float(dLength);
            if (-dir.dot(expectedNormal) < 0.3f) {
                continue; // grazing
            }
            ++nHits;
            EXPECT_NEAR(t * dLength, dContact * dLength, 0.05) << i << "/" << k;
            EXPECT_GT(normal.dot(expectedNormal), 0.99f) << i << "/" << k;
        }
    }
    EXPECT_GT(nHits, 300);
    EXPECT_GT(nMisses, 300);
}
