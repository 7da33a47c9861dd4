// WalkMap: grid lines and their refinement, cells, depth lookup, routing on small hand-built
// floors (checked against a Dijkstra search written here over the cells' adjacency), step
// clamping and preferred lines.
#include "qox/app/helpers.h"
#include "qox/sim/walkmap.h"

#include "orv2/error.h"

#include <gtest/gtest.h>

#include <queue>
#include <vector>

namespace {

WalkMap makeMap(const std::vector<std::vector<int>>& vAreas) {
    WalkMap map;
    for (const auto& a : vAreas) {
        map.addArea(Rect(a[0], a[1], a[2], a[3], true), a[4]);
    }
    map.computePaths();
    return map;
}

// Shortest centre-to-centre distance between two cells over edge-sharing neighbours, found
// without the routing table: cells are adjacent when they share a whole edge.
int dijkstra(const WalkMap& map, int nFrom, int nTo) {
    const auto& lCells = map.getAreas();
    int c = lCells.getLength();
    std::vector<int> aDist(c, 1 << 30);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    aDist[nFrom] = 0;
    queue.push({0, nFrom});
    while (!queue.empty()) {
        auto [d, a] = queue.top();
        queue.pop();
        if (d > aDist[a]) {
            continue;
        }
        const Rect& ra = lCells[a]->m_rect;
        for (int b = 0; b < c; ++b) {
            const Rect& rb = lCells[b]->m_rect;
            bool bSide =
                (ra.right == rb.left || rb.right == ra.left) && ra.top == rb.top && ra.bottom == rb.bottom;
            bool bAbove =
                (ra.bottom == rb.top || rb.bottom == ra.top) && ra.left == rb.left && ra.right == rb.right;
            if (!bSide && !bAbove) {
                continue;
            }
            int nd = d + distance(lCells[a]->m_nCentreX, lCells[a]->m_nCentreY, lCells[b]->m_nCentreX,
                                  lCells[b]->m_nCentreY);
            if (nd < aDist[b]) {
                aDist[b] = nd;
                queue.push({nd, b});
            }
        }
    }
    return aDist[nTo];
}

// Length of the routed walk from cell a's centre to cell b's centre, following nextCell.
int routedLength(const WalkMap& map, int a, int b) {
    const auto& lCells = map.getAreas();
    int nLength = 0;
    for (int nCur = a, nGuard = 0; nCur != b; ++nGuard) {
        EXPECT_LT(nGuard, lCells.getLength());
        int r = map.nextCell(nCur, b);
        EXPECT_NE(r, -1);
        if (r == -1 || nGuard >= lCells.getLength()) {
            return -1;
        }
        nLength += distance(lCells[nCur]->m_nCentreX, lCells[nCur]->m_nCentreY, lCells[r]->m_nCentreX,
                            lCells[r]->m_nCentreY);
        nCur = r;
    }
    return nLength;
}

TEST(WalkMapTest, GridLinesAreTheEdgesWithMidpointsOfWideGaps) {
    struct Case {
        std::vector<std::vector<int>> areas;
        std::vector<int> v, h;
    } cases[] = {
        // Gaps of 100 and 150 get their midpoints, once.
        {{{0, 0, 100, 10, 1}, {100, 0, 250, 10, 1}}, {0, 50, 100, 175, 250}, {0, 10}},
        // Width 19 is not split; 20 is.
        {{{0, 0, 19, 19, 1}}, {0, 19}, {0, 19}},
        {{{0, 0, 20, 20, 1}}, {0, 10, 20}, {0, 10, 20}},
        // Swapped edges are put in order; repeated edges count once.
        {{{30, 5, 0, 0, 1}, {0, 0, 30, 5, 2}}, {0, 15, 30}, {0, 5}},
    };
    for (const Case& c : cases) {
        WalkMap map = makeMap(c.areas);
        EXPECT_EQ(map.getVLines(), c.v);
        EXPECT_EQ(map.getHLines(), c.h);
    }
}

TEST(WalkMapTest, CellsCoverTheWalkableRegionWithTheFirstAreasDepth) {
    // An L: a wide top strip over a narrow left column; the overlap keeps the first depth.
    WalkMap map = makeMap({{0, 0, 100, 20, 5}, {0, 0, 20, 100, 7}});
    for (int y = -1; y <= 100; ++y) {
        for (int x = -1; x <= 100; ++x) {
            int nExpected = (x >= 0 && x < 100 && y >= 0 && y < 20)   ? 5
                            : (x >= 0 && x < 20 && y >= 0 && y < 100) ? 7
                                                                      : -1;
            ASSERT_EQ(map.getDepth(x, y), nExpected) << x << "," << y;
        }
    }
    for (auto* pNode = map.getAreas().getHeadNode(); pNode; pNode = pNode->next) {
        const WalkArea& cell = *pNode->value;
        EXPECT_TRUE(cell.m_rect.contains(cell.m_nCentreX, cell.m_nCentreY));
        EXPECT_EQ(map.getAreas()[cell.m_nIndex].get(), &cell);
    }
    EXPECT_TRUE(map.isConnected());
}

TEST(WalkMapTest, RoutesAreTheShortestOverTheCells) {
    // A U: around a hole, with one arm longer than the other way round; a comb with teeth.
    std::vector<std::vector<std::vector<int>>> floors = {
        {{0, 0, 40, 200, 1}, {0, 160, 300, 200, 1}, {260, 0, 300, 200, 1}},
        {{0, 0, 400, 30, 1},
         {0, 30, 30, 150, 1},
         {120, 30, 150, 150, 1},
         {300, 30, 330, 90, 1},
         {0, 150, 150, 180, 1}},
    };
    for (const auto& floor : floors) {
        WalkMap map = makeMap(floor);
        int c = map.getAreas().getLength();
        ASSERT_GT(c, 4);
        for (int a = 0; a < c; ++a) {
            for (int b = 0; b < c; ++b) {
                ASSERT_EQ(routedLength(map, a, b), dijkstra(map, a, b)) << a << " -> " << b;
            }
        }
    }
}

TEST(WalkMapTest, RouteHeadsForCellCentresThenTheTarget) {
    WalkMap map = makeMap({{0, 0, 40, 200, 1}, {0, 160, 300, 200, 1}, {260, 0, 300, 200, 1}});
    // Within one cell: straight to the point.
    std::vector<Point> vSame = map.route(5, 5, 10, 8);
    ASSERT_EQ(vSame.size(), 1u);
    EXPECT_EQ(vSame[0].x, 10);
    // From the top of the left arm to the top of the right arm: down, across, up.
    std::vector<Point> vRoute = map.route(10, 10, 290, 10);
    ASSERT_GT(vRoute.size(), 3u);
    float fMaxY = 0;
    for (const Point& p : vRoute) {
        EXPECT_NE(map.getDepth(int(p.x), int(p.y)), -1);
        fMaxY = std::max(fMaxY, p.y);
    }
    EXPECT_GE(fMaxY, 160);
    EXPECT_EQ(vRoute.back().x, 290);
    EXPECT_EQ(vRoute.back().y, 10);
    // Not walkable at either end: no route.
    EXPECT_TRUE(map.route(100, 10, 290, 10).empty());
    EXPECT_TRUE(map.route(10, 10, 100, 10).empty());
}

TEST(WalkMapTest, SeparateAreasHaveNoRoute) {
    WalkMap map = makeMap({{0, 0, 40, 40, 1}, {60, 0, 100, 40, 1}});
    EXPECT_FALSE(map.isConnected());
    EXPECT_FALSE(map.unreachableCells().empty());
    EXPECT_TRUE(map.route(10, 10, 70, 10).empty());
    EXPECT_EQ(map.nextCell(0, map.getAreas().getLength() - 1), -1);
}

TEST(WalkMapTest, TooManyGridLinesFail) {
    WalkMap map;
    for (int i = 0; i < 60; ++i) {
        map.addArea(Rect(i * 10, 0, i * 10 + 5, 5), 1);
    }
    try {
        map.computePaths();
        FAIL() << "no exception";
    } catch (const ORV::AssertFailException& e) {
        EXPECT_STREQ(e.getMessage(), "Assertion failed : lVLines.getLength() + 1 <= 100");
    }
}

TEST(WalkMapTest, ClampStepStopsWithinATenthOfTheBoundary) {
    WalkMap map = makeMap({{0, 0, 100, 100, 1}});
    struct Case {
        float x, y, dx, dy;
        bool bShortened;
    } cases[] = {
        {50, 50, 10, 0, false}, // inside: unchanged
        {90, 50, 40, 0, true},  // leaves to the right
        {50, 10, 0, -40, true}, // leaves at the top
        {95, 95, 20, 20, true}, // leaves diagonally
    };
    for (const Case& c : cases) {
        float dx = c.dx, dy = c.dy;
        map.clampStep(c.x, c.y, dx, dy);
        EXPECT_NE(map.getDepth(int(c.x + dx), int(c.y + dy)), -1);
        if (c.bShortened) {
            // Within 10 % of the step from the boundary.
            float fFraction = (c.dx != 0 ? dx / c.dx : dy / c.dy);
            float fLimit = c.dx > 0   ? (99.999f - c.x) / c.dx
                           : c.dx < 0 ? c.x / -c.dx
                           : c.dy > 0 ? (99.999f - c.y) / c.dy
                                      : c.y / -c.dy;
            EXPECT_LE(fFraction, fLimit + 0.001f);
            EXPECT_GT(fFraction, fLimit - 0.1f);
        } else {
            EXPECT_EQ(dx, c.dx);
            EXPECT_EQ(dy, c.dy);
        }
    }
    float dx = 5, dy = 0;
    EXPECT_THROW(map.clampStep(-50, 50, dx, dy), ORV::AssertFailException);
}

TEST(WalkMapTest, FirstMatchingPreferredLineSnapsOneCoordinate) {
    WalkMap map;
    auto line = [&](bool bVertical, int nCoord, const char* pHeadings, Rect rect) {
        ORV::SmartPtr<PrefLine> p(new PrefLine());
        p->m_bVertical = bVertical;
        p->m_nCoord = nCoord;
        parseHeadingLetters(pHeadings, p->m_abHeadings);
        p->m_rect = rect;
        map.addPrefLine(p);
    };
    line(false, 250, "ew", Rect(0, 200, 640, 300));
    line(true, 100, "ns", Rect(0, 0, 640, 480));
    line(false, 999, "e", Rect(0, 0, 640, 480)); // never reached for east inside the first
    struct Case {
        int x, y, noHeading, heading, ex, ey;
    } cases[] = {
        {10, 220, -1, 1, 10, 250},  // east in the first line's rectangle
        {10, 220, -1, 0, 100, 220}, // north: the vertical line
        {10, 220, 1, 1, 10, 220},   // the heading that is excluded
        {10, 100, -1, 1, 10, 999},  // east outside the first line: the third
        {10, 100, -1, 3, 10, 100},  // west outside: none
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        map.applyPreferredLines(x, y, c.noHeading, c.heading);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
}

} // namespace
