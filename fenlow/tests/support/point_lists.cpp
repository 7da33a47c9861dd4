/*
 * Copies points one at a time in either direction, keeping order and duplicates; empty input gives
 * an empty result.
 */
#include "support/point_lists.h"

ORV::List<Point> listOf(const std::vector<Point>& points) {
    ORV::List<Point> lPoints;
    for (const Point& p : points) {
        lPoints.append(p);
    }
    return lPoints;
}

std::vector<Point> vectorOf(const ORV::List<Point>& lPoints) {
    std::vector<Point> points;
    for (int i = 0; i < lPoints.size(); ++i) {
        points.push_back(lPoints[i]);
    }
    return points;
}
