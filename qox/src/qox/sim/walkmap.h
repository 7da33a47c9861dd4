// WalkMap: where the waitress may stand on the bar floor, at which depth she is drawn there, and
// the routes between any two walkable points.
//
// While a scene loads, its walk areas are added in scene order (the first area that holds a
// point decides its depth). computePaths then replaces them by the cells of a routing grid:
// every area edge becomes a grid line, lines 20 pixels or more apart get their midpoint, and the
// grid cells inside the walkable region become the new areas, linked to their right and lower
// neighbours by the distance of their centres. A Floyd-Warshall pass fills the routing table:
// entry (a, b) is a for a = b, b when the shortest route from a to b is the direct step, else the
// intermediate cell that last shortened that route; -1 when b cannot be reached.
//
// The preferred lines snap the keyboard walk onto a line; they are kept here in scene order.
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"

#include <vector>

// One walk area: a scene rectangle, or a cell of the routing grid after computePaths.
class WalkArea : public ORV::RefCountedObject {
public:
    WalkArea(const Rect& rect, int nDepth) : m_rect(rect), m_nDepth(nDepth) {}

    Rect m_rect;        // right and bottom exclusive
    int m_nDepth;       // the waitress's z while she stands in it
    int m_nCentreX = 0; // centre (integer halves), cells only
    int m_nCentreY = 0;
    int m_nColumn = 0; // grid column and row from 1, cells only
    int m_nRow = 0;
    int m_nIndex = 0; // position in the cell list, cells only
};

// A line the keyboard walk keeps to while it walks in one of the line's headings inside its
// rectangle.
class PrefLine : public ORV::RefCountedObject {
public:
    Rect m_rect;                                         // where the line applies
    bool m_abHeadings[4] = {false, false, false, false}; // headings (n, e, s, w) it applies to
    bool m_bVertical = false;                            // fixes x when true, y when false
    int m_nCoord = 0;                                    // the x or y it fixes
};

class WalkMap {
public:
    // Most grid lines per axis (the grid holds 100 x 100 cells).
    static constexpr int kMaxLines = 99;
    // The distance of unrelated cells in the routing pass.
    static constexpr int kFar = 999999;

    // Appends a scene area (before computePaths).
    void addArea(const Rect& rect, int nDepth);
    // Appends a preferred line.
    void addPrefLine(ORV::SmartPtr<PrefLine> pLine) { m_lPrefLines.append(pLine); }
    // Forgets areas, cells, routes and lines.
    void clear();

    // The areas (the scene's before computePaths, the grid cells afterwards).
    const ORV::List<ORV::SmartPtr<WalkArea>>& getAreas() const { return m_lAreas; }
    const ORV::List<ORV::SmartPtr<PrefLine>>& getPrefLines() const { return m_lPrefLines; }
    bool isComputed() const { return m_bComputed; }

    // Depth of the first area holding the point; -1 outside every area.
    int getDepth(int nX, int nY) const;
    // The first area holding the point, or null.
    ORV::SmartPtr<WalkArea> findArea(int nX, int nY) const;

    // Builds the grid and the routing table (see the lead comment). More than kMaxLines lines on
    // an axis fails as "Assertion failed : lVLines.getLength() + 1 <= 100" (or lHLines).
    void computePaths();
    // The grid lines of the last computePaths (ascending), for tests.
    const std::vector<int>& getVLines() const { return m_aV; }
    const std::vector<int>& getHLines() const { return m_aH; }
    // Routing table entry (a, b) as a cell index, -1 when b cannot be reached from a.
    int getRoute(int nFrom, int nTo) const;
    // The first cell of the route from cell nFrom toward nTo: nTo itself when it is nFrom or a
    // direct neighbour; -1 when nTo cannot be reached.
    int nextCell(int nFrom, int nTo) const;
    // Every cell reaches every other one.
    bool isConnected() const;
    // The cells that cell nFrom does not reach, in cell order.
    std::vector<int> unreachableCells(int nFrom = 0) const;
    // The points a path walk from (x0, y0) to (x1, y1) heads for, in order: the centres of the
    // cells it passes, then (x1, y1). Empty when either point is not walkable or no route exists.
    std::vector<Point> route(int nX0, int nY0, int nX1, int nY1) const;

    // Shortens (dx, dy) so that (x + dx, y + dy) stays walkable: the largest fraction found by
    // bisection to within 0.1. The start must be walkable ("Assertion failed :
    // getWalkAreaDepth((int)fX, (int)fY) != -1").
    void clampStep(float fX, float fY, float& fDx, float& fDy) const;
    // Nothing when nHeading equals nNoHeading; else the first preferred line for nHeading whose
    // rectangle holds (x, y) sets x (vertical) or y.
    void applyPreferredLines(int& nX, int& nY, int nNoHeading, int nHeading) const;

private:
    ORV::List<ORV::SmartPtr<WalkArea>> m_lAreas;     // scene areas, then grid cells
    ORV::List<ORV::SmartPtr<PrefLine>> m_lPrefLines; // scene order
    std::vector<int> m_aRoutes;                      // c x c routing table (cell indices, -1 none)
    std::vector<WalkArea*> m_aCells;                 // the cells by index (held by m_lAreas)
    std::vector<int> m_aV, m_aH;                     // grid lines
    bool m_bComputed = false;                        // computePaths ran
};
