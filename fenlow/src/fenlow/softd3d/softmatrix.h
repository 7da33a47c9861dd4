// SoftMatrix: a 4 x 4 float matrix in the row-vector convention of the software 3D device
// (a point p becomes p x M; in A x B, A applies first), and the constructors of the transforms
// the renderer uses: identity, scaling, rotation about z, translation and the off-centre
// orthographic projection.
#pragma once

struct SoftMatrix {
    float m[4][4]; // m[row][column]; the translation is row 3
};

SoftMatrix softMatrixIdentity();
SoftMatrix softMatrixScaling(float fX, float fY, float fZ);
// fRadians turns +x towards +y (clockwise on a screen whose y points down).
SoftMatrix softMatrixRotationZ(float fRadians);
SoftMatrix softMatrixTranslation(float fX, float fY, float fZ);
// a x b: a applies first, then b.
SoftMatrix softMatrixMultiply(const SoftMatrix& a, const SoftMatrix& b);
// Maps x from fLeft..fRight to -1..1, y from fBottom..fTop to -1..1 and z from fNear..fFar to
// 0..1 (left-handed: z grows away from the viewer). fTop below fBottom on the screen gives a y
// axis that points down.
SoftMatrix softMatrixOrthoOffCenter(float fLeft, float fRight, float fBottom, float fTop, float fNear,
                                    float fFar);
