/*
 * Builds, combines and clips integer rectangles edge by edge with minimum and maximum.
 * Intersecting and uniting return a new rectangle, while include and clampTo change the object
 * itself. Edges are reordered only on request, so the combining code relies on ordered inputs.
 */
#include "fenlow/core/rect.h"

#include <algorithm>

#include "orv2/error.h"

Rect::Rect(int nLeft, int nTop, int nRight, int nBottom, bool bNormalize)
    : top(nTop), left(nLeft), bottom(nBottom), right(nRight) {
    if (bNormalize) {
        normalize(nLeft, nTop, nRight, nBottom);
    }
}

Rect::Rect(const Point& topLeft, const Point& bottomRight, bool bNormalize)
    : Rect(static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(bottomRight.x),
           static_cast<int>(bottomRight.y), bNormalize) {}

// The arguments are copies, so a rectangle may pass its own edges.
void Rect::normalize(int nLeft, int nTop, int nRight, int nBottom) {
    left = std::min(nLeft, nRight);
    right = std::max(nLeft, nRight);
    top = std::min(nTop, nBottom);
    bottom = std::max(nTop, nBottom);
}

ORV::String Rect::toString() const {
    ORV_TRACE("Rect::toString");
    return ORV::String::format("(%d, %d - %d, %d)", left, top, right, bottom);
}

Rect Rect::intersect(const Rect& other) const {
    ORV_TRACE("Rect::intersect");
    // Without this test normalising would turn a gap into an area: x spans 0-10 and 20-30 give
    // left 20, right 10, swapped to 10-20.
    if (!overlaps(other)) {
        return Rect(0, 0, 0, 0);
    }
    return Rect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom), true);
}

Rect Rect::unite(const Rect& other) const {
    ORV_TRACE("Rect::unite");
    // An empty rectangle still has a position, which would stretch the result towards it.
    if (isEmpty()) {
        return other;
    }
    if (other.isEmpty()) {
        return *this;
    }
    return Rect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom), true);
}

void Rect::include(const Rect& other) {
    ORV_TRACE("Rect::include");
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void Rect::clampTo(const Rect& other) {
    ORV_TRACE("Rect::clampTo");
    // Raised to other's start, then capped at its end: 0-5 against 10-20 becomes 10-10.
    top = std::min(std::max(top, other.top), other.bottom);
    bottom = std::min(std::max(bottom, other.top), other.bottom);
    left = std::min(std::max(left, other.left), other.right);
    right = std::min(std::max(right, other.left), other.right);
}
