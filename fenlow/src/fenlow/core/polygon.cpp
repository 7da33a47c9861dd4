#include "fenlow/core/polygon.h"

#include <cmath>
#include <utility>

#include "fenlow/core/geometry.h"
#include "orv2/error.h"

namespace {

// Keeps the circle this far off an edge it runs into.
constexpr float kEdgeGap = 0.01f;
// A move shorter than this between regions counts as no contact.
constexpr float kMinSplitLength = 0.01f;

} // namespace

Polygon::Polygon() : m_bPrepared(false), m_bConvex(false) {}

Polygon::Polygon(const ORV::List<Point>& lPoints) : Polygon() {
    ORV_TRACE("Polygon::Polygon");
    setPoints(lPoints);
}

void Polygon::setPoints(const ORV::List<Point>& lPoints) {
    ORV_TRACE("Polygon::setPoints");
    // Built aside first: lPoints may be this polygon's own outline.
    ORV::List<Point> lOutline;
    for (const ORV::ListNode<Point>* pNode = lPoints.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (lOutline.isEmpty() || lOutline.getLast() != pNode->value) {
            lOutline.append(pNode->value);
        }
    }
    while (lOutline.size() > 1 && lOutline.getLast() == lOutline.getFirst()) {
        lOutline.removeAt(lOutline.size() - 1);
    }
    m_lPoints = std::move(lOutline);
    m_bPrepared = false;
    prepare();
}

int Polygon::prepare() {
    ORV_TRACE("Polygon::prepare");
    if (m_bPrepared) {
        return static_cast<int>(m_aEdges.size());
    }
    m_aEdges.clear();
    m_aEdgeLength.clear();
    m_aNormals.clear();
    m_aOffsets.clear();
    if (!isPolygonClockwise(m_lPoints)) {
        m_lPoints.reverse();
    }
    m_bConvex = isPolygonConvex(m_lPoints);
    m_lPoints.append(m_lPoints.getFirst());
    int nEdges = m_lPoints.size() - 1;
    m_aEdges.reserve(nEdges);
    m_aEdgeLength.reserve(nEdges);
    m_aNormals.reserve(nEdges);
    m_aOffsets.reserve(nEdges);
    const ORV::ListNode<Point>* pNode = m_lPoints.getHeadNode();
    for (int i = 0; i < nEdges; ++i, pNode = pNode->next) {
        const Point& start = pNode->value;
        Point edge = pNode->next->value - start;
        Point normal(edge.y, -edge.x);
        normal.normalize();
        m_aEdges.push_back(edge);
        m_aEdgeLength.push_back(edge.dot(edge));
        m_aNormals.push_back(normal);
        m_aOffsets.push_back(start.dot(normal));
    }
    m_bPrepared = true;
    return nEdges;
}

bool Polygon::isConvex() {
    ORV_TRACE("Polygon::isConvex");
    prepare();
    return m_bConvex;
}

int Polygon::classifyPoint(int nEdge, const Point& p) {
    ORV_TRACE("Polygon::classifyPoint");
    int nEdges = prepare();
    ORV_ASSERT(nEdge >= 0 && nEdge < nEdges);
    Point d = p - m_lPoints[nEdge];
    if (m_aNormals[nEdge].dot(d) < 0.0f) {
        return 3;
    }
    float fAlong = d.dot(m_aEdges[nEdge]);
    if (fAlong < 0.0f) {
        return 0;
    }
    if (fAlong > m_aEdgeLength[nEdge]) {
        return 2;
    }
    return 1;
}

int Polygon::findRegion(const Point& p) {
    ORV_TRACE("Polygon::findRegion");
    int nEdges = prepare();
    // Walking the edges in order, p leaves the strip beyond one edge's end (2) for the next
    // edge's start side: then it lies in the wedge of the vertex between them.
    int nPrev = 3;
    for (int i = 0; i < nEdges; ++i) {
        int nClass = classifyPoint(i, p);
        if (nClass == 1) {
            return 2 * i + 1;
        }
        if ((nClass != 2 && nPrev == 2) || (nClass == 0 && nPrev == 3 && i > 0)) {
            return 2 * i;
        }
        nPrev = nClass;
    }
    int nClass = classifyPoint(0, p);
    if ((nClass != 2 && nPrev == 2) || (nClass == 0 && nPrev == 3)) {
        return 0;
    }
    return -1;
}

float Polygon::sweepCircle(const Point& p1, const Point& p2, float fRadius, Point* pNormalOut) {
    ORV_TRACE("Polygon::sweepCircle");
    int nRegion1 = findRegion(p1);
    int nRegion2 = findRegion(p2);
    if (nRegion1 == -1) {
        return 0.0f;
    }
    if (nRegion1 == nRegion2 && nRegion1 % 2 == 0) {
        // Both ends in one corner wedge: the corner acts as a point obstacle.
        Point vertex = m_lPoints[nRegion1 / 2];
        if (p1 == p2) {
            // Not moving: touching already, or never.
            if ((vertex - p1).length() >= fRadius) {
                return 1.0f;
            }
            if (pNormalOut != nullptr) {
                *pNormalOut = p1 - vertex;
                pNormalOut->normalize();
            }
            return 0.0f;
        }
        float fT1, fT2;
        if (!segmentCircleIntersect(p1, p2, vertex, fRadius, fT1, fT2) || fT1 > 1.0f) {
            return 1.0f;
        }
        if (fT1 < 0.0f && (vertex - p2).length() >= fRadius) {
            return 1.0f;
        }
        if (pNormalOut != nullptr) {
            *pNormalOut = p1 + fT1 * (p2 - p1) - vertex;
            pNormalOut->normalize();
        }
        return fT1;
    }
    if (nRegion1 == nRegion2) {
        // Both ends beside one edge: the edge's line is the obstacle.
        int nEdge = nRegion1 / 2;
        float fD1 = p1.dot(m_aNormals[nEdge]) - m_aOffsets[nEdge] - fRadius;
        float fD2 = p2.dot(m_aNormals[nEdge]) - m_aOffsets[nEdge] - fRadius;
        if (fD1 > 0.0f && fD2 > 0.0f) {
            return 1.0f;
        }
        if ((fD1 <= 0.0f && fD2 <= 0.0f) || !(fD1 > fD2)) {
            return 0.0f;
        }
        if (pNormalOut != nullptr) {
            *pNormalOut = m_aNormals[nEdge];
        }
        return (fD1 - kEdgeGap) / (fD1 - fD2);
    }
    // The move crosses regions: search its halves, first contact first.
    float fLength = (p2 - p1).length();
    if (!std::isfinite(fLength) || fLength < kMinSplitLength) {
        return 1.0f;
    }
    Point middle = (p1 + p2) / 2.0f;
    float fT = sweepCircle(p1, middle, fRadius, pNormalOut);
    if (fT < 1.0f) {
        return fT * 0.5f;
    }
    fT = sweepCircle(middle, p2, fRadius, pNormalOut);
    if (fT < 1.0f) {
        return fT * 0.5f + 0.5f;
    }
    return 1.0f;
}
