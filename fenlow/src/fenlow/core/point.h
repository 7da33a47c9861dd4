// A 2D vector of two floats: positions, sizes, directions and scale pairs.
//
// Screen-like axes: x to the right, y downwards. Owns nothing and throws nothing; the
// arithmetic follows IEEE single precision (dividing by 0 gives infinities or NaN).
#pragma once

#include <cmath>

class Point {
public:
    Point() : x(0.0f), y(0.0f) {}
    Point(float fX, float fY) : x(fX), y(fY) {}
    Point(const Point& other) = default;
    Point& operator=(const Point& other) = default;
    virtual ~Point() {}

    Point& operator+=(const Point& other) {
        x += other.x;
        y += other.y;
        return *this;
    }
    Point& operator-=(const Point& other) {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    Point& operator*=(float fS) {
        x *= fS;
        y *= fS;
        return *this;
    }
    Point& operator/=(float fS) {
        x /= fS;
        y /= fS;
        return *this;
    }

    // Exact comparison of both components.
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point& other) const { return !(*this == other); }

    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float dot(const Point& other) const { return x * other.x + y * other.y; }

    // Direction in degrees in [0, 360): (1, 0) is 0, (0, 1) is 90; (0, 0) gives 0.
    float getAngle() const;
    // Scales to length 1; a zero vector stays (0, 0).
    void normalize();

    float x; // horizontal component, growing to the right
    float y; // vertical component, growing downwards
};

inline Point operator+(const Point& a, const Point& b) {
    return Point(a.x + b.x, a.y + b.y);
}
inline Point operator-(const Point& a, const Point& b) {
    return Point(a.x - b.x, a.y - b.y);
}
inline Point operator-(const Point& p) {
    return Point(-p.x, -p.y);
}
inline Point operator*(const Point& p, float fS) {
    return Point(p.x * fS, p.y * fS);
}
inline Point operator*(float fS, const Point& p) {
    return Point(p.x * fS, p.y * fS);
}
inline Point operator/(const Point& p, float fS) {
    return Point(p.x / fS, p.y / fS);
}
// Divides the point by the scalar, like the other order: there is no scalar-over-vector.
inline Point operator/(float fS, const Point& p) {
    return Point(p.x / fS, p.y / fS);
}
