#include "fenlow/core/rect.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Edges in text order, for readable expectations.
void expectEdges(const Rect& r, int nLeft, int nTop, int nRight, int nBottom) {
    EXPECT_EQ(r.left, nLeft) << r.toString().c_str();
    EXPECT_EQ(r.top, nTop) << r.toString().c_str();
    EXPECT_EQ(r.right, nRight) << r.toString().c_str();
    EXPECT_EQ(r.bottom, nBottom) << r.toString().c_str();
}

// Pixel-wise oracle: whether the pixel lies in both rectangles, taken as the half-open
// ranges [left, right) x [top, bottom).
bool inBoth(const Rect& a, const Rect& b, int x, int y) {
    return a.contains(x, y) && b.contains(x, y);
}

} // namespace

TEST(Rect, ConstructionAndText) {
    Rect r(1, 2, 3, 4, false);
    EXPECT_STREQ(r.toString().c_str(), "(1, 2 - 3, 4)");
    // Stored top, left, bottom, right.
    static_assert(sizeof(Rect) == 4 * sizeof(int), "plain value");
    const int* pEdges = &r.top;
    EXPECT_EQ(pEdges[0], 2);
    EXPECT_EQ(pEdges[1], 1);
    EXPECT_EQ(pEdges[2], 4);
    EXPECT_EQ(pEdges[3], 3);

    expectEdges(Rect(5, 6, 1, 2, false), 5, 6, 1, 2);
    expectEdges(Rect(5, 6, 1, 2, true), 1, 2, 5, 6);
    expectEdges(Rect(Point(1.9f, -2.9f), Point(-3.5f, 4.5f), false), 1, -2, -3, 4);
    expectEdges(Rect(Point(1.9f, -2.9f), Point(-3.5f, 4.5f), true), -3, -2, 1, 4);
    Rect n;
    n.normalize(10, 20, 0, 5);
    expectEdges(n, 0, 5, 10, 20);
}

TEST(Rect, Accessors) {
    Rect r(-3, 0, 0, 0, false);
    EXPECT_EQ(r.getCenter(), Point(-1.0f, 0.0f)); // truncation toward zero, not -2
    Rect s(10, 20, 15, 31);
    EXPECT_EQ(s.getTopLeft(), Point(10, 20));
    EXPECT_EQ(s.getBottomRight(), Point(15, 31));
    EXPECT_EQ(s.getSize(), Point(5, 11));
    EXPECT_EQ(s.getCenter(), Point(12, 25));
    EXPECT_EQ(s.getWidth(), 5);
    EXPECT_EQ(s.getHeight(), 11);
    EXPECT_TRUE(s == Rect(10, 20, 15, 31));
    EXPECT_TRUE(s != Rect(10, 20, 15, 32));
}

TEST(Rect, Emptiness) {
    EXPECT_TRUE(Rect(0, 0, 0, 0).isEmpty());
    EXPECT_TRUE(Rect(3, 0, 3, 10).isEmpty()); // zero width, tall
    EXPECT_TRUE(Rect(0, 4, 10, 4).isEmpty());
    EXPECT_FALSE(Rect(5, 0, 1, 10).isEmpty()); // inverted is not empty
}

TEST(Rect, ContainsIsHalfOpen) {
    Rect r(10, 20, 13, 22);
    int nInside = 0;
    for (int y = 15; y < 30; ++y) {
        for (int x = 5; x < 20; ++x) {
            bool bExpected = x >= 10 && x <= 12 && y >= 20 && y <= 21;
            EXPECT_EQ(r.contains(x, y), bExpected) << x << ", " << y;
            nInside += r.contains(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(nInside, 6);
    EXPECT_FALSE(Rect(5, 5, 1, 1).contains(3, 3)); // inverted holds nothing
}

// Overlap and intersection against the pixels the two rectangles share.
TEST(Rect, OverlapAndIntersectMatchSharedPixels) {
    const Rect rects[] = {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect(5, 5, 15, 15),
                          Rect(-5, -5, 0, 0), Rect(2, 3, 4, 20),   Rect(0, 9, 10, 12),
                          Rect(3, 3, 3, 8),   Rect(-2, 4, 30, 6),  Rect(20, 20, 25, 25)};
    for (const Rect& a : rects) {
        for (const Rect& b : rects) {
            if (a.isEmpty() || b.isEmpty()) {
                continue; // edges only, below
            }
            int nShared = 0;
            Rect hull(100, 100, -100, -100);
            for (int y = -10; y < 30; ++y) {
                for (int x = -10; x < 30; ++x) {
                    if (inBoth(a, b, x, y)) {
                        ++nShared;
                        hull.include(Rect(x, y, x + 1, y + 1));
                    }
                }
            }
            EXPECT_EQ(a.overlaps(b), nShared > 0) << a.toString().c_str() << " " << b.toString().c_str();
            Rect cut = a.intersect(b);
            if (nShared > 0) {
                EXPECT_EQ(cut, hull) << a.toString().c_str() << " " << b.toString().c_str();
                EXPECT_EQ(cut.getWidth() * cut.getHeight(), nShared);
            } else {
                EXPECT_EQ(cut, Rect(0, 0, 0, 0));
            }
        }
    }
}

TEST(Rect, OverlapComparesEdgesOnly) {
    // A zero-width rectangle strictly inside another overlaps it, and their intersection is
    // that empty rectangle; along the other's edge it does not overlap.
    Rect line(3, 3, 3, 8);
    EXPECT_TRUE(line.overlaps(Rect(0, 0, 10, 10)));
    EXPECT_EQ(line.intersect(Rect(0, 0, 10, 10)), line);
    EXPECT_FALSE(Rect(10, 3, 10, 8).overlaps(Rect(0, 0, 10, 10)));
}

TEST(Rect, Unite) {
    expectEdges(Rect(0, 0, 0, 0).unite(Rect(1, 2, 3, 4)), 1, 2, 3, 4);
    expectEdges(Rect(1, 2, 3, 4).unite(Rect(7, 0, 7, 50)), 1, 2, 3, 4); // zero width counts as empty
    expectEdges(Rect(1, 2, 3, 4).unite(Rect(-5, 3, 2, 10)), -5, 2, 3, 10);
    // Un-normalised inputs still give a normalised box.
    expectEdges(Rect(10, 10, 0, 0).unite(Rect(12, 12, 5, 5)), 5, 5, 10, 10);
    expectEdges(Rect(4, 4, 4, 4).unite(Rect(9, 9, 9, 1)), 9, 9, 9, 1); // both empty: the other
}

TEST(Rect, IncludeGrowsEdgeByEdge) {
    Rect r(0, 0, 0, 0);
    r.include(Rect(5, 6, 7, 8)); // no emptiness test: the origin stays covered
    expectEdges(r, 0, 0, 7, 8);
    r.include(Rect(-1, 2, 3, 20));
    expectEdges(r, -1, 0, 7, 20);
}

TEST(Rect, ClampTo) {
    struct Case {
        Rect r;
        Rect bounds;
        Rect expected;
    };
    const Case cases[] = {
        {Rect(-5, -5, 5, 5), Rect(0, 0, 10, 10), Rect(0, 0, 5, 5)},
        {Rect(2, 3, 4, 5), Rect(0, 0, 10, 10), Rect(2, 3, 4, 5)},
        {Rect(-5, 2, 50, 8), Rect(0, 0, 10, 10), Rect(0, 2, 10, 8)},
        {Rect(20, 20, 30, 30), Rect(0, 0, 10, 10), Rect(10, 10, 10, 10)}, // apart: empty
        {Rect(-9, 4, -1, 6), Rect(0, 0, 10, 10), Rect(0, 4, 0, 6)},
    };
    for (const Case& c : cases) {
        Rect r = c.r;
        r.clampTo(c.bounds);
        EXPECT_EQ(r, c.expected) << c.r.toString().c_str();
        EXPECT_EQ(r.isEmpty(), !c.r.overlaps(c.bounds));
    }
}
