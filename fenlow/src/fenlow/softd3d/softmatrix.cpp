/*
 * Builds 4 x 4 transforms for row vectors and returns each by value, with no shared state.
 * Scaling, rotation and translation overwrite a few entries of the identity, while the projection
 * fills a zeroed matrix. The product chains them, its left operand acting first.
 */
#include "fenlow/softd3d/softmatrix.h"

#include "orv2/error.h"

#include <cmath>

SoftMatrix softMatrixIdentity() {
    ORV_TRACE("softMatrixIdentity");
    SoftMatrix r = {};
    for (int i = 0; i < 4; ++i) {
        r.m[i][i] = 1.0f;
    }
    return r;
}

SoftMatrix softMatrixScaling(float fX, float fY, float fZ) {
    ORV_TRACE("softMatrixScaling");
    SoftMatrix r = softMatrixIdentity();
    r.m[0][0] = fX;
    r.m[1][1] = fY;
    r.m[2][2] = fZ;
    return r;
}

SoftMatrix softMatrixRotationZ(float fRadians) {
    ORV_TRACE("softMatrixRotationZ");
    SoftMatrix r = softMatrixIdentity();
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    // Row vectors: x' = x c - y s, y' = x s + y c.
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

SoftMatrix softMatrixTranslation(float fX, float fY, float fZ) {
    ORV_TRACE("softMatrixTranslation");
    SoftMatrix r = softMatrixIdentity();
    r.m[3][0] = fX;
    r.m[3][1] = fY;
    r.m[3][2] = fZ;
    return r;
}

SoftMatrix softMatrixMultiply(const SoftMatrix& a, const SoftMatrix& b) {
    ORV_TRACE("softMatrixMultiply");
    // Needs no initialiser, as the loops write every entry.
    SoftMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float f = 0.0f;
            for (int k = 0; k < 4; ++k) {
                f += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = f;
        }
    }
    return r;
}

SoftMatrix softMatrixOrthoOffCenter(float fLeft, float fRight, float fBottom, float fTop, float fNear,
                                    float fFar) {
    ORV_TRACE("softMatrixOrthoOffCenter");
    SoftMatrix r = {};
    // Each pair of bounds must differ, because their difference is a divisor.
    r.m[0][0] = 2.0f / (fRight - fLeft);
    r.m[1][1] = 2.0f / (fTop - fBottom);
    r.m[2][2] = 1.0f / (fFar - fNear);
    // With fLeft 0 and fRight 640 this is 640 / -640 = -1, so x = 0 lands on -1 and x = 640 on 2 -
    // 1 = 1.
    r.m[3][0] = (fLeft + fRight) / (fLeft - fRight);
    r.m[3][1] = (fTop + fBottom) / (fBottom - fTop);
    // With fNear 1 and fFar 5 this is -0.25, so z = 5 gives 1.25 - 0.25 = 1.
    r.m[3][2] = fNear / (fNear - fFar);
    r.m[3][3] = 1.0f;
    return r;
}
