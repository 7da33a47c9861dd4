#include "fenlow/softd3d/softrasterizer.h"

#include "fenlow/softd3d/softpixelops.h"
#include "fenlow/softd3d/softtexture.h"
#include "orv2/error.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Positions are snapped to 1/256 pixel.
const int kSubBits = 8;
const int64_t kSub = int64_t(1) << kSubBits;
// Texel coordinates are stepped in 1/2^24 texel.
const int kTexBits = 24;
const double kTexScale = double(int64_t(1) << kTexBits);
// Triangles with a vertex farther than this many pixels from the origin are clipped first, so
// that the fixed-point edge arithmetic cannot overflow.
const double kGuard = double(1 << 20);
// Texture coordinates beyond this are clamped (keeps texel arithmetic inside 64 bits).
const float kMaxTexCoord = 1024.0f;
// Half of 1/256 texel in texel coordinates: adding it before dropping the low bits rounds.
const int64_t kHalfStep = int64_t(1) << (kTexBits - 9);

int64_t floorDiv(int64_t a, int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t ceilDiv(int64_t a, int64_t b) { // b > 0
    return -floorDiv(-a, b);
}

bool compare(int nFunc, uint32_t a, uint32_t b) {
    switch (nFunc) {
    case kSoftCmpNever:
        return false;
    case kSoftCmpLess:
        return a < b;
    case kSoftCmpEqual:
        return a == b;
    case kSoftCmpLessEqual:
        return a <= b;
    case kSoftCmpGreater:
        return a > b;
    case kSoftCmpNotEqual:
        return a != b;
    case kSoftCmpGreaterEqual:
        return a >= b;
    default:
        return true;
    }
}

// The texel source of one sampling run.
struct TexelSource {
    const uint8_t* pBits;
    int nPitch;
    int nW, nH;
    bool bClampU, bClampV;

    int addrU(int x) const {
        if (bClampU) {
            return x < 0 ? 0 : (x >= nW ? nW - 1 : x);
        }
        return x & (nW - 1);
    }
    int addrV(int y) const {
        if (bClampV) {
            return y < 0 ? 0 : (y >= nH ? nH - 1 : y);
        }
        return y & (nH - 1);
    }
};

template <int kBytes>
inline uint32_t fetch(const TexelSource& src, int x, int y) {
    const uint8_t* p = src.pBits + size_t(y) * size_t(src.nPitch) + size_t(x) * kBytes;
    if (kBytes == 4) {
        uint32_t c;
        std::memcpy(&c, p, 4);
        return c;
    }
    return 0xFF000000u | uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

// Narrows [*pFirst, *pLast] to the samples i with 0 <= c + i * dc < nLimit.
void insideStretch(int64_t c, int64_t dc, int64_t nLimit, int* pFirst, int* pLast) {
    int64_t lo = *pFirst;
    int64_t hi = *pLast;
    if (dc > 0) {
        lo = std::max(lo, ceilDiv(-c, dc));
        hi = std::min(hi, floorDiv(nLimit - 1 - c, dc));
    } else if (dc < 0) {
        hi = std::min(hi, floorDiv(c, -dc));
        lo = std::max(lo, floorDiv(c - nLimit, -dc) + 1);
    } else if (c < 0 || c >= nLimit) {
        hi = lo - 1;
    }
    *pFirst = int(std::max<int64_t>(lo, *pFirst));
    *pLast = int(std::min<int64_t>(hi, *pLast));
}

// Bilinear samples nFrom..nTo-1 of a run with clamped or wrapped texel addresses.
template <int kBytes>
void sampleAddressed(const TexelSource& src, int64_t s, int64_t ds, int64_t t, int64_t dt, int nFrom, int nTo,
                     uint32_t* pOut) {
    s += ds * nFrom + kHalfStep;
    t += dt * nFrom + kHalfStep;
    for (int i = nFrom; i < nTo; ++i) {
        const int64_t qs = s >> (kTexBits - 8); // 1/256 texel
        const int64_t qt = t >> (kTexBits - 8);
        const int x0 = int(qs >> 8);
        const int y0 = int(qt >> 8);
        const int ax0 = src.addrU(x0);
        const int ax1 = src.addrU(x0 + 1);
        const int ay0 = src.addrV(y0);
        const int ay1 = src.addrV(y0 + 1);
        const uint32_t fx = uint32_t(qs & 255);
        const uint32_t top = softLerp(fetch<kBytes>(src, ax0, ay0), fetch<kBytes>(src, ax1, ay0), fx);
        const uint32_t bottom = softLerp(fetch<kBytes>(src, ax0, ay1), fetch<kBytes>(src, ax1, ay1), fx);
        pOut[i] = softLerp(top, bottom, uint32_t(qt & 255));
        s += ds;
        t += dt;
    }
}

// n texels along a line of texel coordinates (s, t) stepped by (ds, dt), in 1/2^24 texel.
template <int kBytes>
void sampleRun(const TexelSource& src, bool bLinear, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
               uint32_t* pOut) {
    const int64_t kHalf = kHalfStep;
    if (!bLinear) {
        const int64_t kRound = int64_t(1) << (kTexBits - 1);
        for (int i = 0; i < n; ++i) {
            const int x = int((s + kRound) >> kTexBits);
            const int y = int((t + kRound) >> kTexBits);
            pOut[i] = fetch<kBytes>(src, src.addrU(x), src.addrV(y));
            s += ds;
            t += dt;
        }
        return;
    }
    const int64_t qs0 = (s + kHalf) >> (kTexBits - 8);
    const int64_t qt0 = (t + kHalf) >> (kTexBits - 8);
    if (ds == (int64_t(1) << kTexBits) && dt == 0 && (qs0 & 255) == 0 && (qt0 & 255) == 0) {
        // One texel per pixel, on texel centres: filtering reads exactly one texel each.
        const int x0 = int(qs0 >> 8);
        const int y = src.addrV(int(qt0 >> 8));
        if (x0 >= 0 && x0 + n <= src.nW) {
            for (int i = 0; i < n; ++i) {
                pOut[i] = fetch<kBytes>(src, x0 + i, y);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                pOut[i] = fetch<kBytes>(src, src.addrU(x0 + i), y);
            }
        }
        return;
    }
    // The samples whose four texels lie inside the texture form one stretch of the run (the
    // coordinates are linear); they need no addressing. Those before and after it do.
    int nFirst = 0;
    int nLast = n - 1;
    insideStretch(s + kHalf, ds, (int64_t(src.nW - 1) << 8) << (kTexBits - 8), &nFirst, &nLast);
    insideStretch(t + kHalf, dt, (int64_t(src.nH - 1) << 8) << (kTexBits - 8), &nFirst, &nLast);
    if (nFirst > nLast) {
        sampleAddressed<kBytes>(src, s, ds, t, dt, 0, n, pOut);
        return;
    }
    sampleAddressed<kBytes>(src, s, ds, t, dt, 0, nFirst, pOut);
    sampleAddressed<kBytes>(src, s, ds, t, dt, nLast + 1, n, pOut);
    const int64_t sFirst = s + ds * nFirst + kHalf;
    const int64_t tFirst = t + dt * nFirst + kHalf;
    const int nInside = nLast - nFirst + 1;
    if (kBytes == 4) {
        softBilinearRun32(src.pBits, src.nPitch, sFirst, ds, tFirst, dt, nInside, pOut + nFirst);
        return;
    }
    softBilinearRun24(src.pBits, src.nPitch, sFirst, ds, tFirst, dt, nInside, pOut + nFirst);
}

// The value of a stage argument.
inline uint32_t stageArg(int nArg, uint32_t nTex, uint32_t nDiffuse) {
    return nArg == kSoftTaTexture ? nTex : nDiffuse;
}

// One stage operation on the colour (mask 0x00FFFFFF) or alpha (0xFF000000) part.
inline uint32_t stageOp(int nOp, int nArg1, int nArg2, uint32_t nTex, uint32_t nDiffuse) {
    switch (nOp) {
    case kSoftTopSelectArg1:
        return stageArg(nArg1, nTex, nDiffuse);
    case kSoftTopSelectArg2:
        return stageArg(nArg2, nTex, nDiffuse);
    case kSoftTopModulate:
        return softModulate(stageArg(nArg1, nTex, nDiffuse), stageArg(nArg2, nTex, nDiffuse));
    default: // disabled: the vertex colour passes
        return nDiffuse;
    }
}

inline uint32_t stencilOp(int nOp, uint32_t nValue, uint32_t nRef) {
    switch (nOp) {
    case kSoftStencilZero:
        return 0;
    case kSoftStencilReplace:
        return nRef;
    default:
        return nValue;
    }
}

// Blend factor of a source pixel for a channel value pair.
inline uint32_t blendFactor(int nFactor, uint32_t nSrcAlpha) {
    switch (nFactor) {
    case kSoftBlendZero:
        return 0;
    case kSoftBlendOne:
        return 255;
    case kSoftBlendSrcAlpha:
        return nSrcAlpha;
    default: // inverse source alpha
        return 255 - nSrcAlpha;
    }
}

// How the target colour is formed.
enum BlendKind {
    kReplace, // the source colour
    kOver,    // source x alpha + target x (1 - alpha)
    kAdd,     // source x alpha + target
    kKeep,    // the target stays
    kGeneral  // any other pair of factors
};

BlendKind blendKindOf(const SoftRasterSetup& s) {
    if (!s.bBlend || (s.nSrcBlend == kSoftBlendOne && s.nDestBlend == kSoftBlendZero)) {
        return kReplace;
    }
    if (s.nSrcBlend == kSoftBlendSrcAlpha && s.nDestBlend == kSoftBlendInvSrcAlpha) {
        return kOver;
    }
    if (s.nSrcBlend == kSoftBlendSrcAlpha && s.nDestBlend == kSoftBlendOne) {
        return kAdd;
    }
    if (s.nSrcBlend == kSoftBlendZero && s.nDestBlend == kSoftBlendOne) {
        return kKeep;
    }
    return kGeneral;
}

// One source pixel blended into a target pixel.
inline uint32_t blendPixel(BlendKind kind, uint32_t nSrc, uint32_t nDst, const SoftRasterSetup& s) {
    switch (kind) {
    case kReplace:
        return nSrc & 0x00FFFFFFu;
    case kOver:
        return softOver(nSrc, nDst);
    case kAdd:
        return softAdd(nSrc, nDst);
    case kKeep:
        return nDst;
    default: {
        const uint32_t a = nSrc >> 24;
        const uint32_t fs = blendFactor(s.nSrcBlend, a);
        const uint32_t fd = blendFactor(s.nDestBlend, a);
        uint32_t nOut = 0;
        for (int nShift = 0; nShift <= 16; nShift += 8) {
            const uint32_t c = softMul8((nSrc >> nShift) & 0xFF, fs) + softMul8((nDst >> nShift) & 0xFF, fd);
            nOut |= std::min(c, 255u) << nShift;
        }
        return nOut;
    }
    }
}

// The alpha test, the stencil test with its operations and blending, pixel by pixel.
void writeTested(BlendKind kind, const SoftRasterSetup& s, const uint32_t* pSrc, uint32_t* pDst,
                 uint8_t* pStencil, int n) {
    const bool bStencil = s.bStencil && pStencil != nullptr;
    const uint32_t nRefMasked = s.nStencilRef & s.nStencilMask;
    const uint32_t nWrite = s.nStencilWriteMask & s.nStencilMax;
    for (int i = 0; i < n; ++i) {
        const uint32_t nSrc = pSrc[i];
        if (s.bAlphaTest && !compare(s.nAlphaFunc, nSrc >> 24, s.nAlphaRef)) {
            continue;
        }
        if (bStencil) {
            const uint32_t nValue = pStencil[i];
            const bool bPass = compare(s.nStencilFunc, nRefMasked, nValue & s.nStencilMask);
            const uint32_t nNew =
                stencilOp(bPass ? s.nStencilPassOp : s.nStencilFailOp, nValue, s.nStencilRef);
            pStencil[i] = uint8_t((nValue & ~nWrite) | (nNew & nWrite));
            if (!bPass) {
                continue;
            }
        }
        pDst[i] = blendPixel(kind, nSrc, pDst[i], s);
    }
}

// Sutherland-Hodgman clip of a polygon against one side of the guard band.
int clipAgainst(const double* pInX, const double* pInY, int n, double* pOutX, double* pOutY, int nAxis,
                double fLimit, bool bKeepBelow) {
    int nOut = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const double ci = nAxis == 0 ? pInX[i] : pInY[i];
        const double cj = nAxis == 0 ? pInX[j] : pInY[j];
        const bool bInI = bKeepBelow ? ci <= fLimit : ci >= fLimit;
        const bool bInJ = bKeepBelow ? cj <= fLimit : cj >= fLimit;
        if (bInI) {
            pOutX[nOut] = pInX[i];
            pOutY[nOut] = pInY[i];
            ++nOut;
        }
        if (bInI != bInJ) {
            const double f = (fLimit - ci) / (cj - ci);
            pOutX[nOut] = pInX[i] + (pInX[j] - pInX[i]) * f;
            pOutY[nOut] = pInY[i] + (pInY[j] - pInY[i]) * f;
            ++nOut;
        }
    }
    return nOut;
}

} // namespace

SoftRasterizer::SoftRasterizer()
    : m_setup(), m_bModulate(false), m_bSelectTexture(false), m_bPlainWrite(true), m_nBlend(kReplace) {}

void SoftRasterizer::setSetup(const SoftRasterSetup& setup) {
    ORV_TRACE("SoftRasterizer::setSetup");
    m_setup = setup;
    const SoftRasterSetup& st = m_setup;
    // At stage 0 the current colour is the vertex colour: any argument but the texture is it.
    m_bModulate = st.nColorOp == kSoftTopModulate && st.nAlphaOp == kSoftTopModulate &&
                  st.nColorArg1 == kSoftTaTexture && st.nColorArg2 != kSoftTaTexture &&
                  st.nAlphaArg1 == kSoftTaTexture && st.nAlphaArg2 != kSoftTaTexture;
    auto selectsTexture = [](int nOp, int nArg1, int nArg2) {
        return (nOp == kSoftTopSelectArg1 && nArg1 == kSoftTaTexture) ||
               (nOp == kSoftTopSelectArg2 && nArg2 == kSoftTaTexture);
    };
    m_bSelectTexture = selectsTexture(st.nColorOp, st.nColorArg1, st.nColorArg2) &&
                       selectsTexture(st.nAlphaOp, st.nAlphaArg1, st.nAlphaArg2);
    m_bPlainWrite = !st.bAlphaTest && !(st.bStencil && st.pStencil != nullptr);
    m_nBlend = blendKindOf(st);
}

bool SoftRasterizer::snap(const SoftScreenVertex* const* v, int n, double* x, double* y) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i]->x) || !std::isfinite(v[i]->y)) {
            return false;
        }
        x[i] = std::nearbyint(v[i]->x * double(kSub)) / double(kSub);
        y[i] = std::nearbyint(v[i]->y * double(kSub)) / double(kSub);
    }
    return true;
}

bool SoftRasterizer::isCulled(double fArea) const {
    // Positive area is clockwise on a screen whose y points down.
    return (m_setup.nCull == kSoftCullCW && fArea > 0.0) || (m_setup.nCull == kSoftCullCCW && fArea < 0.0);
}

void SoftRasterizer::makePlanes(const SoftScreenVertex* const* v, const double* x, const double* y,
                                double fArea, Planes* pPlanes) const {
    Planes& planes = *pPlanes;
    auto makePlane = [&](double a0, double a1, double a2) {
        Plane p;
        p.fDx = ((a1 - a0) * (y[2] - y[0]) - (a2 - a0) * (y[1] - y[0])) / fArea;
        p.fDy = ((a2 - a0) * (x[1] - x[0]) - (a1 - a0) * (x[2] - x[0])) / fArea;
        p.fBase = a0 - p.fDx * x[0] - p.fDy * y[0];
        return p;
    };
    const SoftTexture* pTex = m_setup.pTexture;
    if (pTex != nullptr) {
        const double fW = pTex->getWidth();
        const double fH = pTex->getHeight();
        double s[3], t[3];
        for (int i = 0; i < 3; ++i) {
            const float u =
                std::isfinite(v[i]->u) ? std::max(-kMaxTexCoord, std::min(kMaxTexCoord, v[i]->u)) : 0.0f;
            const float w =
                std::isfinite(v[i]->v) ? std::max(-kMaxTexCoord, std::min(kMaxTexCoord, v[i]->v)) : 0.0f;
            s[i] = double(u) * fW - 0.5;
            t[i] = double(w) * fH - 0.5;
        }
        planes.s = makePlane(s[0], s[1], s[2]);
        planes.t = makePlane(t[0], t[1], t[2]);
        // A texel larger than a pixel is magnified.
        const double fRate = std::max(std::max(std::fabs(planes.s.fDx), std::fabs(planes.s.fDy)),
                                      std::max(std::fabs(planes.t.fDx), std::fabs(planes.t.fDy)));
        const int nFilter = fRate > 1.0 ? m_setup.nMinFilter : m_setup.nMagFilter;
        planes.bLinear = nFilter == kSoftFilterLinear;
    } else {
        planes.bLinear = false;
    }
    const uint32_t nA = v[0]->nDiffuse, nB = v[1]->nDiffuse, nC = v[2]->nDiffuse;
    planes.bFlatColor = nA == nB && nA == nC;
    planes.nFlatColor = nA;
    if (!planes.bFlatColor) {
        auto channel = [&](int nShift) {
            return makePlane(double((nA >> nShift) & 0xFF), double((nB >> nShift) & 0xFF),
                             double((nC >> nShift) & 0xFF));
        };
        planes.a = channel(24);
        planes.r = channel(16);
        planes.g = channel(8);
        planes.b = channel(0);
    }
    // The per-pixel work, chosen once for the whole triangle.
    const bool bWhite = planes.bFlatColor && planes.nFlatColor == 0xFFFFFFFFu;
    planes.bPassTexels = m_bSelectTexture || (m_bModulate && bWhite);
    const bool bTexOpaque = pTex == nullptr || pTex->getFormat() == kSoftTexR8G8B8;
    const bool bOpaque =
        bTexOpaque &&
        (m_bSelectTexture || (m_bModulate && planes.bFlatColor && (planes.nFlatColor >> 24) == 255));
    planes.nBlend = m_nBlend == kOver && bOpaque ? kReplace : m_nBlend;
    planes.bDirect = pTex != nullptr && pTex->getFormat() == kSoftTexR8G8B8 && planes.bPassTexels &&
                     planes.nBlend == kReplace && m_bPlainWrite;
    planes.bModulateBlend = m_bModulate && planes.bFlatColor && !planes.bPassTexels && m_bPlainWrite &&
                            (planes.nBlend == kOver || planes.nBlend == kAdd);
}

bool SoftRasterizer::drawRectangle(const SoftScreenVertex& a, const SoftScreenVertex& b,
                                   const SoftScreenVertex& c, const SoftScreenVertex& d) {
    ORV_TRACE("SoftRasterizer::drawRectangle");
    const SoftScreenVertex* v[4] = {&a, &b, &c, &d};
    double x[4], y[4];
    if (!snap(v, 4, x, y)) {
        return false;
    }
    // Sides alternate between vertical and horizontal, and none is empty.
    const bool bVerticalFirst = x[0] == x[1] && y[1] == y[2] && x[2] == x[3] && y[3] == y[0];
    const bool bHorizontalFirst = y[0] == y[1] && x[1] == x[2] && y[2] == y[3] && x[3] == x[0];
    if (!(bVerticalFirst || bHorizontalFirst) || x[0] == x[2] || y[0] == y[2]) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(x[i]) > kGuard || std::fabs(y[i]) > kGuard) {
            return false;
        }
    }
    // One plane must fit all four corners: the colour is flat and the texture coordinates of
    // opposite corners add up alike.
    if (b.nDiffuse != a.nDiffuse || c.nDiffuse != a.nDiffuse || d.nDiffuse != a.nDiffuse) {
        return false;
    }
    if (m_setup.pTexture != nullptr && (a.u + c.u != b.u + d.u || a.v + c.v != b.v + d.v)) {
        return false;
    }
    const double fArea = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (isCulled(fArea)) {
        return true;
    }
    Planes planes;
    makePlanes(v, x, y, fArea, &planes);
    // The two triangles of the rectangle share its diagonal, which gives each pixel on it to
    // exactly one of them: together they cover the pixel centres inside the rectangle, those on
    // its left and top sides included, those on its right and bottom sides not.
    const SoftRect& clip = m_setup.clip;
    const int64_t nX0 = int64_t(std::min(x[0], x[2]) * double(kSub));
    const int64_t nX1 = int64_t(std::max(x[0], x[2]) * double(kSub));
    const int64_t nY0 = int64_t(std::min(y[0], y[2]) * double(kSub));
    const int64_t nY1 = int64_t(std::max(y[0], y[2]) * double(kSub));
    const int64_t nColFirst = std::max<int64_t>(ceilDiv(nX0, kSub), clip.nLeft);
    const int64_t nColLast = std::min<int64_t>(ceilDiv(nX1, kSub) - 1, clip.nRight - 1);
    const int64_t nRowFirst = std::max<int64_t>(ceilDiv(nY0, kSub), clip.nTop);
    const int64_t nRowLast = std::min<int64_t>(ceilDiv(nY1, kSub) - 1, clip.nBottom - 1);
    if (nColFirst <= nColLast) {
        for (int64_t py = nRowFirst; py <= nRowLast; ++py) {
            shadeSpan(int(py), int(nColFirst), int(nColLast), planes);
        }
    }
    return true;
}

void SoftRasterizer::drawTriangle(const SoftScreenVertex& a, const SoftScreenVertex& b,
                                  const SoftScreenVertex& c) {
    ORV_TRACE("SoftRasterizer::drawTriangle");
    const SoftScreenVertex* v[3] = {&a, &b, &c};
    // Snapped positions; the planes use them too, so coverage and shading agree.
    double x[3], y[3];
    if (!snap(v, 3, x, y)) {
        return;
    }
    const double fArea = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (fArea == 0.0 || isCulled(fArea)) {
        return;
    }
    Planes planes;
    makePlanes(v, x, y, fArea, &planes);

    bool bInside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(x[i]) > kGuard || std::fabs(y[i]) > kGuard) {
            bInside = false;
        }
    }
    if (bInside) {
        int64_t nX[3], nY[3];
        for (int i = 0; i < 3; ++i) {
            nX[i] = int64_t(x[i] * double(kSub));
            nY[i] = int64_t(y[i] * double(kSub));
        }
        fillTriangle(nX, nY, planes);
        return;
    }
    // Clip to the guard band, then fill the pieces as a fan with the whole triangle's planes.
    double ax[16], ay[16], bx[16], by[16];
    int n = 3;
    for (int i = 0; i < 3; ++i) {
        ax[i] = x[i];
        ay[i] = y[i];
    }
    n = clipAgainst(ax, ay, n, bx, by, 0, -kGuard, false);
    n = clipAgainst(bx, by, n, ax, ay, 0, kGuard, true);
    n = clipAgainst(ax, ay, n, bx, by, 1, -kGuard, false);
    n = clipAgainst(bx, by, n, ax, ay, 1, kGuard, true);
    for (int i = 1; i + 1 < n; ++i) {
        const int nIdx[3] = {0, i, i + 1};
        int64_t nX[3], nY[3];
        for (int k = 0; k < 3; ++k) {
            nX[k] = int64_t(std::nearbyint(ax[nIdx[k]] * double(kSub)));
            nY[k] = int64_t(std::nearbyint(ay[nIdx[k]] * double(kSub)));
        }
        fillTriangle(nX, nY, planes);
    }
}

namespace {

// Whether a run of texel coordinates steps one texel per pixel along a row, starting on a texel
// centre (to the 1/256 texel the filter sees).
bool onTexelCentres(int64_t s, int64_t ds, int64_t t, int64_t dt) {
    const int64_t nOne = int64_t(1) << kTexBits;
    const int64_t nFraction = (nOne - 1) & ~((int64_t(1) << (kTexBits - 8)) - 1);
    return ds == nOne && dt == 0 && ((s + kHalfStep) & nFraction) == 0 && ((t + kHalfStep) & nFraction) == 0;
}

// floor(N / D) of a numerator that grows by a fixed step from row to row, without dividing
// on each row: N = q * D + r with 0 <= r < D.
struct FloorStepper {
    int64_t q, r, d; // quotient, remainder, divisor (> 0)
    int64_t dq, dr;  // the step as a quotient and remainder of the same divisor
    void start(int64_t n, int64_t nStep, int64_t nDivisor) {
        d = nDivisor;
        q = floorDiv(n, d);
        r = n - q * d;
        dq = floorDiv(nStep, d);
        dr = nStep - dq * d;
    }
    void step() {
        q += dq;
        r += dr;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
    int64_t floor() const { return q; }
    int64_t ceil() const { return q + (r != 0 ? 1 : 0); }
};

} // namespace

void SoftRasterizer::fillTriangle(const int64_t* pX, const int64_t* pY, const Planes& planes) {
    int64_t X[3] = {pX[0], pX[1], pX[2]};
    int64_t Y[3] = {pY[0], pY[1], pY[2]};
    const int64_t nArea = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (nArea == 0) {
        return;
    }
    if (nArea < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    const SoftRect& clip = m_setup.clip;
    const int64_t nMinX = std::min(X[0], std::min(X[1], X[2]));
    const int64_t nMaxX = std::max(X[0], std::max(X[1], X[2]));
    const int64_t nMinY = std::min(Y[0], std::min(Y[1], Y[2]));
    const int64_t nMaxY = std::max(Y[0], std::max(Y[1], Y[2]));
    const int64_t nRowFirst = std::max<int64_t>(ceilDiv(nMinY, kSub), clip.nTop);
    const int64_t nRowLast = std::min<int64_t>(floorDiv(nMaxY, kSub), clip.nBottom - 1);
    const int64_t nColFirst = std::max<int64_t>(ceilDiv(nMinX, kSub), clip.nLeft);
    const int64_t nColLast = std::min<int64_t>(floorDiv(nMaxX, kSub), clip.nRight - 1);
    if (nRowFirst > nRowLast || nColFirst > nColLast) {
        return;
    }
    // With this winding the inside of each edge a -> b has E > 0, where
    // E(P) = (Xb - Xa)(Py - Ya) - (Yb - Ya)(Px - Xa). An edge going up is a left edge; a
    // horizontal edge going right is a top edge: pixels exactly on those belong to the triangle.
    // On row py, E(px) + bias = C + D * px must be >= 0, with D = -(Yb - Ya) * 256 fixed and C
    // growing by (Xb - Xa) * 256 per row: a left bound ceil(-C / D) when D > 0, a right bound
    // floor(C / -D) when D < 0, all or nothing when D = 0.
    FloorStepper bounds[3];
    int nLeft[3], nRight[3], nFlat[3];
    int nLefts = 0, nRights = 0, nFlats = 0;
    int64_t nFlatC[3], nFlatStep[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int64_t nDx = X[j] - X[i];
        const int64_t nDy = Y[j] - Y[i];
        const bool bTopLeft = nDy < 0 || (nDy == 0 && nDx > 0);
        const int64_t D = -nDy * kSub;
        const int64_t C = nDx * (nRowFirst * kSub - Y[i]) + nDy * X[i] + (bTopLeft ? 0 : -1);
        const int64_t nStep = nDx * kSub;
        if (D > 0) {
            bounds[i].start(-C, -nStep, D);
            nLeft[nLefts++] = i;
        } else if (D < 0) {
            bounds[i].start(C, nStep, -D);
            nRight[nRights++] = i;
        } else {
            nFlatC[i] = C;
            nFlatStep[i] = nStep;
            nFlat[nFlats++] = i;
        }
    }
    for (int64_t py = nRowFirst; py <= nRowLast; ++py) {
        int64_t lo = nColFirst;
        int64_t hi = nColLast;
        for (int k = 0; k < nLefts; ++k) {
            lo = std::max(lo, bounds[nLeft[k]].ceil());
        }
        for (int k = 0; k < nRights; ++k) {
            hi = std::min(hi, bounds[nRight[k]].floor());
        }
        for (int k = 0; k < nFlats; ++k) {
            if (nFlatC[nFlat[k]] < 0) {
                hi = lo - 1;
            }
        }
        if (lo <= hi) {
            shadeSpan(int(py), int(lo), int(hi), planes);
        }
        for (int k = 0; k < nLefts; ++k) {
            bounds[nLeft[k]].step();
        }
        for (int k = 0; k < nRights; ++k) {
            bounds[nRight[k]].step();
        }
        for (int k = 0; k < nFlats; ++k) {
            nFlatC[nFlat[k]] += nFlatStep[nFlat[k]];
        }
    }
}

void SoftRasterizer::shadeSpan(int y, int xFirst, int xLast, const Planes& planes) {
    const SoftRasterSetup& st = m_setup;
    for (int x = xFirst; x <= xLast; x += kChunk) {
        const int n = std::min(kChunk, xLast - x + 1);
        const uint32_t* pTexels = m_tex;
        if (st.pTexture != nullptr) {
            const int64_t s = int64_t(std::nearbyint(planes.s.at(x, y) * kTexScale));
            const int64_t t = int64_t(std::nearbyint(planes.t.at(x, y) * kTexScale));
            const int64_t ds = int64_t(std::nearbyint(planes.s.fDx * kTexScale));
            const int64_t dt = int64_t(std::nearbyint(planes.t.fDx * kTexScale));
            if (planes.bDirect) {
                // The texels go straight into the target when the run reads a texel row as it is.
                const uint8_t* pRow = texelRow(s, ds, t, dt, n);
                if (pRow != nullptr) {
                    softExpand24Run(pRow, n, 0, st.pColor + size_t(y) * size_t(st.nColorPitch) + size_t(x));
                    continue;
                }
            }
            pTexels = sampleTexels(s, ds, t, dt, n, planes.bLinear);
        } else {
            std::fill(m_tex, m_tex + n, 0xFFFFFFFFu);
        }
        if (planes.bModulateBlend) {
            uint32_t* pDst = st.pColor + size_t(y) * size_t(st.nColorPitch) + size_t(x);
            if (planes.nBlend == kOver) {
                softModulateOverRun(pTexels, planes.nFlatColor, n, pDst);
            } else {
                softModulateAddRun(pTexels, planes.nFlatColor, n, pDst);
            }
            continue;
        }
        writeFragments(combineStage(pTexels, x, y, n, planes), x, y, n, planes.nBlend);
    }
}

const uint8_t* SoftRasterizer::texelRow(int64_t s, int64_t ds, int64_t t, int64_t dt, int n) const {
    const SoftTexture* pTex = m_setup.pTexture;
    if (!onTexelCentres(s, ds, t, dt)) {
        return nullptr;
    }
    const int64_t x0 = (s + kHalfStep) >> kTexBits;
    const int64_t y = (t + kHalfStep) >> kTexBits;
    if (x0 < 0 || x0 + n > pTex->getWidth() || y < 0 || y >= pTex->getHeight()) {
        return nullptr;
    }
    return pTex->getBits() + size_t(y) * size_t(pTex->getPitch()) +
           size_t(x0) * size_t(pTex->getBytesPerTexel());
}

const uint32_t* SoftRasterizer::sampleTexels(int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                                             bool bLinear) {
    const SoftRasterSetup& st = m_setup;
    const SoftTexture* pTex = st.pTexture;
    // On texel centres either filter reads exactly one texel per pixel.
    const uint8_t* pRow = texelRow(s, ds, t, dt, n);
    if (pRow != nullptr) {
        if (pTex->getFormat() == kSoftTexA8R8G8B8) {
            return reinterpret_cast<const uint32_t*>(pRow);
        }
        softExpand24Run(pRow, n, 0xFF000000u, m_tex);
        return m_tex;
    }
    TexelSource src{pTex->getBits(),
                    pTex->getPitch(),
                    pTex->getWidth(),
                    pTex->getHeight(),
                    st.nAddressU == kSoftAddressClamp,
                    st.nAddressV == kSoftAddressClamp};
    if (pTex->getFormat() == kSoftTexA8R8G8B8) {
        sampleRun<4>(src, bLinear, s, ds, t, dt, n, m_tex);
    } else {
        sampleRun<3>(src, bLinear, s, ds, t, dt, n, m_tex);
    }
    return m_tex;
}

const uint32_t* SoftRasterizer::combineStage(const uint32_t* pTexels, int x, int y, int n,
                                             const Planes& planes) {
    const SoftRasterSetup& st = m_setup;
    if (planes.bPassTexels) {
        return pTexels;
    }
    if (planes.bFlatColor) {
        const uint32_t nDiffuse = planes.nFlatColor;
        if (m_bModulate) {
            softModulateRun(pTexels, nDiffuse, n, m_src);
            return m_src;
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t nRgb = stageOp(st.nColorOp, st.nColorArg1, st.nColorArg2, pTexels[i], nDiffuse);
            const uint32_t nA = stageOp(st.nAlphaOp, st.nAlphaArg1, st.nAlphaArg2, pTexels[i], nDiffuse);
            m_src[i] = (nA & 0xFF000000u) | (nRgb & 0x00FFFFFFu);
        }
        return m_src;
    }
    double fA = planes.a.at(x, y), fR = planes.r.at(x, y), fG = planes.g.at(x, y), fB = planes.b.at(x, y);
    for (int i = 0; i < n; ++i) {
        auto channel = [](double f) {
            const long n8 = std::lround(f);
            return uint32_t(n8 < 0 ? 0 : (n8 > 255 ? 255 : n8));
        };
        const uint32_t nDiffuse =
            (channel(fA) << 24) | (channel(fR) << 16) | (channel(fG) << 8) | channel(fB);
        const uint32_t nRgb = stageOp(st.nColorOp, st.nColorArg1, st.nColorArg2, pTexels[i], nDiffuse);
        const uint32_t nA = stageOp(st.nAlphaOp, st.nAlphaArg1, st.nAlphaArg2, pTexels[i], nDiffuse);
        m_src[i] = (nA & 0xFF000000u) | (nRgb & 0x00FFFFFFu);
        fA += planes.a.fDx;
        fR += planes.r.fDx;
        fG += planes.g.fDx;
        fB += planes.b.fDx;
    }
    return m_src;
}

void SoftRasterizer::writeFragments(const uint32_t* pSrc, int x, int y, int n, int nBlend) {
    const SoftRasterSetup& st = m_setup;
    uint32_t* pDst = st.pColor + size_t(y) * size_t(st.nColorPitch) + size_t(x);
    if (!m_bPlainWrite) {
        uint8_t* pStencil =
            st.pStencil != nullptr ? st.pStencil + size_t(y) * size_t(st.nStencilPitch) + size_t(x) : nullptr;
        writeTested(BlendKind(nBlend), st, pSrc, pDst, pStencil, n);
        return;
    }
    switch (nBlend) {
    case kReplace:
        softReplaceRun(pSrc, n, pDst);
        break;
    case kOver:
        softOverRun(pSrc, n, pDst);
        break;
    case kAdd:
        softAddRun(pSrc, n, pDst);
        break;
    case kKeep:
        break;
    default:
        for (int i = 0; i < n; ++i) {
            pDst[i] = blendPixel(kGeneral, pSrc[i], pDst[i], st);
        }
        break;
    }
}
