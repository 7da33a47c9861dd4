/*
 * Checks Point's operators, lengths, dot product, angle and normalization on small hand-worked
 * values. Each test builds its own points, so the tests can run in any order.
 */
#include "fenlow/core/point.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Point, Arithmetic) {
    // A 3-4-5 vector: the length is a whole number, and halves and quarters of its coordinates are
    // exact in binary, so == is suitable.
    Point p(3.0f, -4.0f);
    EXPECT_EQ(Point(), Point(0.0f, 0.0f));
    EXPECT_EQ(p + Point(1.0f, 2.0f), Point(4.0f, -2.0f));
    EXPECT_EQ(p - Point(1.0f, 2.0f), Point(2.0f, -6.0f));
    EXPECT_EQ(-p, Point(-3.0f, 4.0f));
    EXPECT_EQ(p * 2.0f, Point(6.0f, -8.0f));
    EXPECT_EQ(2.0f * p, Point(6.0f, -8.0f));
    EXPECT_EQ(p / 2.0f, Point(1.5f, -2.0f));
    // Scalar first still divides the point by the scalar.
    EXPECT_EQ(2.0f / p, Point(1.5f, -2.0f));
    EXPECT_TRUE(p != Point(3.0f, 4.0f));

    Point q = p;
    q += Point(1.0f, 1.0f);
    EXPECT_EQ(q, Point(4.0f, -3.0f));
    q -= Point(4.0f, -3.0f);
    EXPECT_EQ(q, Point());
    q = p;
    q *= -1.0f;
    EXPECT_EQ(q, Point(-3.0f, 4.0f));
    q /= 4.0f;
    EXPECT_EQ(q, Point(-0.75f, 1.0f));

    EXPECT_FLOAT_EQ(p.length(), 5.0f);
    EXPECT_FLOAT_EQ(p.lengthSquared(), 25.0f);
    EXPECT_FLOAT_EQ(p.dot(Point(2.0f, 1.0f)), 2.0f);
    // Dividing by zero must give infinities and not throw. Both coordinates are nonzero here; 0 /
    // 0 would give NaN.
    Point inf = p / 0.0f;
    EXPECT_TRUE(std::isinf(inf.x) && std::isinf(inf.y));
}

TEST(Point, AngleIsWrappedToFullTurn) {
    struct Case {
        Point v;
        float fDeg;
    };
    const Case cases[] = {
        {Point(1, 0), 0},    {Point(0, 1), 90},     {Point(-1, 0), 180},     {Point(0, -1), 270},
        {Point(0, 0), 0},    {Point(1, 1), 45},     {Point(-0.0f, -1), 270}, {Point(-1, -0.0f), 180},
        {Point(1, -1), 315}, {Point(2, -1e-9f), 0}, // rounds to a full turn, which wraps to 0
    };
    for (const Case& c : cases) {
        float fAngle = c.v.getAngle();
        EXPECT_NEAR(fAngle, c.fDeg, 1e-4) << c.v.x << ", " << c.v.y;
        // The tolerance above would let a tiny negative angle pass as 0.
        EXPECT_GE(fAngle, 0.0f);
        EXPECT_LT(fAngle, 360.0f);
    }
}

TEST(Point, Normalize) {
    Point zero;
    // Dividing by a length of 0 would give NaN, so the zero vector has to stay as it is.
    zero.normalize();
    EXPECT_EQ(zero, Point(0.0f, 0.0f));
    Point p(3.0f, 4.0f);
    p.normalize();
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);
    Point small(0.0f, -1e-3f);
    small.normalize();
    EXPECT_EQ(small, Point(0.0f, -1.0f));
}
