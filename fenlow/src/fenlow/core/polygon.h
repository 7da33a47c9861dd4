// An outline prepared for sweeping a circle against it.
//
// Preparing (lazily, once per outline) turns the outline clockwise on screen, closes it by
// repeating its first point, and caches per edge its vector, squared length, outward unit
// normal and line offset. The area outside is split into regions: one per vertex (its corner
// wedge) and one per edge (the strip beside it); findRegion numbers them 2i for vertex i and
// 2i + 1 for edge i, -1 inside. Owns its outline and caches; copies are independent.
#pragma once

#include <vector>

#include "fenlow/core/point.h"
#include "orv2/list_impl.h"

class Polygon {
public:
    // Empty outline; preparing it fails until points are set.
    Polygon();
    // setPoints.
    explicit Polygon(const ORV::List<Point>& lPoints);
    Polygon(const Polygon& other) = default;
    Polygon& operator=(const Polygon& other) = default;
    virtual ~Polygon() {}

    // Copies the outline and prepares it. Repeated consecutive points and a last point that
    // repeats the first are dropped: they carry no edge. Throws what prepare throws.
    void setPoints(const ORV::List<Point>& lPoints);
    // The outline; once prepared, clockwise and closed.
    const ORV::List<Point>& getPoints() const { return m_lPoints; }

    // Builds the edge caches unless they match the outline; returns the number of edges.
    // Needs at least three points that do not all lie on one line (isPolygonClockwise's
    // exceptions); a failed prepare leaves the polygon unprepared.
    int prepare();
    // Whether the outline is convex (prepares it).
    bool isConvex();

    // Where p lies against edge nEdge: 3 on the inner side of its line, else 0 before its start,
    // 2 beyond its end, 1 beside it.
    int classifyPoint(int nEdge, const Point& p);
    // The outer region of p (2i vertex i, 2i + 1 edge i), -1 when p is inside.
    int findRegion(const Point& p);
    // Time of first contact of a circle of radius fRadius moving from p1 to p2: 0 when it starts
    // inside, 1 when it never touches. A circle already overlapping a corner at p1 may report a
    // negative time (where the touch began on the line of motion). pNormalOut, when given and a
    // contact is found, receives the unit contact normal pointing away from the outline.
    float sweepCircle(const Point& p1, const Point& p2, float fRadius, Point* pNormalOut = nullptr);

private:
    ORV::List<Point> m_lPoints;       // the outline; clockwise and closed once prepared
    bool m_bPrepared;                 // the caches below match m_lPoints
    std::vector<Point> m_aEdges;      // edge i: p[i + 1] - p[i]
    std::vector<float> m_aEdgeLength; // squared length of edge i
    std::vector<Point> m_aNormals;    // outward unit normal of edge i
    std::vector<float> m_aOffsets;    // p[i] . normal[i], the edge line's offset
    bool m_bConvex;                   // isPolygonConvex of the clockwise outline
};
