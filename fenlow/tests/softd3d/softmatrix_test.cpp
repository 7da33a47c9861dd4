// Matrices of the software 3D device: row vectors (p x M), composition order, the turn
// direction of rotations on a y-down screen and the off-centre orthographic projection.
#include "fenlow/softd3d/softmatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// (x, y, 0, 1) x m, divided by w.
void apply(const SoftMatrix& m, float x, float y, float& ox, float& oy) {
    const float fX = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    const float fY = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
    const float fW = x * m.m[0][3] + y * m.m[1][3] + m.m[3][3];
    ox = fX / fW;
    oy = fY / fW;
}

TEST(SoftMatrixTest, ScaleThenTurnThenMoveInProductOrder) {
    // (2, 1) scaled by (2, 1) -> (4, 1); turned 90 degrees: +x towards +y -> (-1, 4); moved by
    // (10, 20) -> (9, 24).
    const SoftMatrix m = softMatrixMultiply(
        softMatrixMultiply(softMatrixScaling(2.0f, 1.0f, 1.0f), softMatrixRotationZ(float(M_PI / 2))),
        softMatrixTranslation(10.0f, 20.0f, 0.0f));
    float x = 0;
    float y = 0;
    apply(m, 2.0f, 1.0f, x, y);
    EXPECT_NEAR(9.0f, x, 1e-5);
    EXPECT_NEAR(24.0f, y, 1e-5);
    apply(softMatrixIdentity(), 3.5f, -2.0f, x, y);
    EXPECT_EQ(3.5f, x);
    EXPECT_EQ(-2.0f, y);
}

TEST(SoftMatrixTest, OrthoOffCenterMapsTheBoxOntoClipSpaceWithYDown) {
    const SoftMatrix m = softMatrixOrthoOffCenter(-64.0f, 704.0f, 480.0f, 0.0f, -1.0f, 1.0f);
    float x = 0;
    float y = 0;
    apply(m, -64.0f, 0.0f, x, y);
    EXPECT_NEAR(-1.0f, x, 1e-6);
    EXPECT_NEAR(1.0f, y, 1e-6); // top of the box: top of clip space
    apply(m, 704.0f, 480.0f, x, y);
    EXPECT_NEAR(1.0f, x, 1e-6);
    EXPECT_NEAR(-1.0f, y, 1e-6);
    apply(m, 320.0f, 240.0f, x, y);
    EXPECT_NEAR(0.0f, x, 1e-6);
    EXPECT_NEAR(0.0f, y, 1e-6);
    // z: near -> 0, far -> 1
    EXPECT_NEAR(0.0f, -1.0f * m.m[2][2] + m.m[3][2], 1e-6);
    EXPECT_NEAR(1.0f, 1.0f * m.m[2][2] + m.m[3][2], 1e-6);
}

} // namespace
