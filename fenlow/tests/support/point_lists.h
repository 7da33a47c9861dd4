// Conversions between point lists and vectors for the geometry tests.
#pragma once

#include <vector>

#include "fenlow/core/point.h"
#include "orv2/list_impl.h"

// A list holding the points in order.
ORV::List<Point> listOf(const std::vector<Point>& points);
// The list's points in order.
std::vector<Point> vectorOf(const ORV::List<Point>& lPoints);
