/*
 * Computes a vector's wrapped direction and scales a vector to unit length in place.
 */
#include "fenlow/core/point.h"

#include "fenlow/core/geometry.h"
#include "orv2/error.h"

float Point::getAngle() const {
    ORV_TRACE("Point::getAngle");
    float fAngle = radToDeg(std::atan2(y, x));
    while (fAngle < 0.0f) {
        fAngle += 360.0f;
    }
    // A tiny negative angle plus 360 rounds to exactly 360, which this brings to 0.
    while (fAngle >= 360.0f) {
        fAngle -= 360.0f;
    }
    return fAngle;
}

void Point::normalize() {
    ORV_TRACE("Point::normalize");
    float fLength = length();
    if (fLength > 0.0f) {
        x /= fLength;
        y /= fLength;
    }
}
