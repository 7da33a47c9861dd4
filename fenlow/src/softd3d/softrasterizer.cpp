/*
 * Turns one screen-space triangle at a time into blended pixels of the target. drawTriangle snaps
 * the corners, drops culled triangles and derives one linear function per attribute; fillTriangle
 * then finds the covered pixel range of each row with integer edge functions. shadeSpan cuts a
 * range into batches, and for each one buildSource must fill m_tex and m_src before writeFragments
 * tests and blends them. The stages share the setup stored by setSetup, which has to be in place
 * before a triangle is drawn. Coverage is exact integer arithmetic, while attributes start as
 * doubles and texel coordinates are stepped in fixed point.
 */
#include "fenlow/softd3d/softrasterizer.h"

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

// Rounds towards minus infinity, where plain C++ division rounds towards zero: floorDiv(-5, 4) is
// -((5 + 3) / 4) = -2, not -1. Without this, spans and rows at negative coordinates would begin or
// end one pixel off.
int64_t floorDiv(int64_t a, int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Negating twice turns the floor into a ceiling: ceilDiv(5, 4) = -floorDiv(-5, 4) = 2.
int64_t ceilDiv(int64_t a, int64_t b) { // b > 0
    return -floorDiv(-a, b);
}

// The operand order matters: the alpha test passes the pixel's alpha as a, but the stencil test
// passes the reference as a and the stored value as b. A function value without a case here
// passes.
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

// round(a * b / 255) for bytes.
inline uint32_t mul8(uint32_t a, uint32_t b) {
    uint32_t v = a * b + 128;
    // Adding v >> 8 replaces the division by 255. For 255 * 255, v is 65153, plus 254 is 65407,
    // and the shift gives 255, so full times full stays full.
    return (v + (v >> 8)) >> 8;
}

// round(v / 255) in the two 16-bit lanes of v (each at most 255 * 255).
inline uint32_t div255Lanes(uint32_t v) {
    // Adds the rounding half to both lanes at once. A lane reaches at most 65025 + 128 + 254 =
    // 65407, which is below 65536, so nothing carries into the lane above.
    v += 0x00800080u;
    return ((v + ((v >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// a + (b - a) * f / 256 in each byte, f in 0..256.
inline uint32_t lerp32(uint32_t a, uint32_t b, uint32_t f) {
    // The weights add up to 256, so a lane is at most 255 * 256 + 128 = 65408 and two channels fit
    // in one 32-bit word. With f = 0 the result is exactly a, which the unfiltered copy in
    // sampleRun relies on.
    const uint32_t g = 256 - f;
    uint32_t rb = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// Each channel of a times the same channel of b.
inline uint32_t modulate(uint32_t a, uint32_t b) {
    return (mul8(a >> 24, b >> 24) << 24) | (mul8((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16) |
           (mul8((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) | mul8(a & 0xFF, b & 0xFF);
}

// The texel source of one sampling run.
struct TexelSource {
    // Borrowed from the texture for the length of one buildSource call; nPitch is the distance
    // between rows in bytes.
    const uint8_t* pBits;
    int nPitch;
    int nW, nH;
    bool bClampU, bClampV;

    int addrU(int x) const {
        if (bClampU) {
            return x < 0 ? 0 : (x >= nW ? nW - 1 : x);
        }
        // Masking wraps negative coordinates too (with nW = 8, -1 becomes 7), but it equals a
        // modulo only when nW is a power of two. The same holds for nH in addrV. Clamping has no
        // such condition.
        return x & (nW - 1);
    }
    int addrV(int y) const {
        if (bClampV) {
            return y < 0 ? 0 : (y >= nH ? nH - 1 : y);
        }
        return y & (nH - 1);
    }
};

// kBytes is the size of a texel. Coordinates must already have gone through addrU and addrV or be
// known to lie inside, as nothing is checked here. Three-byte texels hold no alpha and read as
// opaque.
template <int kBytes>
inline uint32_t fetch(const TexelSource& src, int x, int y) {
    const uint8_t* p = src.pBits + size_t(y) * size_t(src.nPitch) + size_t(x) * kBytes;
    if (kBytes == 4) {
        uint32_t c;
        // Copying the bytes avoids an unaligned or wrongly typed 32-bit read, since pBits is only
        // a byte pointer.
        std::memcpy(&c, p, 4);
        return c;
    }
    return 0xFF000000u | uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

// n texels along a line of texel coordinates (s, t) stepped by (ds, dt), in 1/2^24 texel.
template <int kBytes>
void sampleRun(const TexelSource& src, bool bLinear, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
               uint32_t* pOut) {
    const int64_t kHalf = int64_t(1) << (kTexBits - 9); // half of 1/256 texel
    if (!bLinear) {
        const int64_t kRound = int64_t(1) << (kTexBits - 1);
        for (int i = 0; i < n; ++i) {
            // Coordinates carry the -0.5 shift made in drawTriangle, so adding half a texel and
            // flooring gives the texel that contains the point: u * width = 3.0 arrives as 2.5 and
            // selects texel 3. The shift has to round downwards for negative values, so that
            // addressing sees -1 and not 0.
            const int x = int((s + kRound) >> kTexBits);
            const int y = int((t + kRound) >> kTexBits);
            pOut[i] = fetch<kBytes>(src, src.addrU(x), src.addrV(y));
            s += ds;
            t += dt;
        }
        return;
    }
    // Rounds to the nearest 1/256 texel. The low 8 bits become the filter weight and the rest the
    // left texel, for negative values as well: -0.25 texel is -64, which splits into texel -1 with
    // weight 192, so texel 0 counts for three quarters.
    const int64_t qs0 = (s + kHalf) >> (kTexBits - 8);
    const int64_t qt0 = (t + kHalf) >> (kTexBits - 8);
    // ds must be exactly one texel, so the fraction found at the first pixel holds for the whole
    // run. Both weights are then 0 and lerp32 would return the first texel unchanged, hence
    // copying gives the same result as filtering.
    if (ds == (int64_t(1) << kTexBits) && dt == 0 && (qs0 & 255) == 0 && (qt0 & 255) == 0) {
        // One texel per pixel, on texel centres: filtering reads exactly one texel each.
        const int x0 = int(qs0 >> 8);
        const int y = src.addrV(int(qt0 >> 8));
        // With the whole run between the first and last column, the per-texel address step can be
        // left out.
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
    // When the whole run stays inside the texture (its ends bound it: the coordinates are
    // linear), no texel address needs clamping or wrapping.
    const int64_t qsEnd = (s + ds * (n - 1) + kHalf) >> (kTexBits - 8);
    const int64_t qtEnd = (t + dt * (n - 1) + kHalf) >> (kTexBits - 8);
    const int64_t nMaxS = int64_t(src.nW - 1) << 8;
    const int64_t nMaxT = int64_t(src.nH - 1) << 8;
    // The upper comparison is strict because filtering also reads the texel to the right and the
    // row below. With nW = 64 the limit is 63 * 256 = 16128; the largest accepted value, 16127,
    // reads columns 62 and 63. A texture one texel wide or high can't pass and takes the loop at
    // the end.
    if (std::min(qs0, qsEnd) >= 0 && std::max(qs0, qsEnd) < nMaxS && std::min(qt0, qtEnd) >= 0 &&
        std::max(qt0, qtEnd) < nMaxT) {
        for (int i = 0; i < n; ++i) {
            const int64_t qs = (s + kHalf) >> (kTexBits - 8);
            const int64_t qt = (t + kHalf) >> (kTexBits - 8);
            const int x0 = int(qs >> 8);
            const int y0 = int(qt >> 8);
            const uint8_t* p0 = src.pBits + size_t(y0) * size_t(src.nPitch) + size_t(x0) * kBytes;
            const uint8_t* p1 = p0 + src.nPitch;
            auto texel = [](const uint8_t* p) {
                if (kBytes == 4) {
                    uint32_t c;
                    std::memcpy(&c, p, 4);
                    return c;
                }
                return 0xFF000000u | uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
            };
            const uint32_t fx = uint32_t(qs & 255);
            const uint32_t top = lerp32(texel(p0), texel(p0 + kBytes), fx);
            const uint32_t bottom = lerp32(texel(p1), texel(p1 + kBytes), fx);
            pOut[i] = lerp32(top, bottom, uint32_t(qt & 255));
            s += ds;
            t += dt;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int64_t qs = (s + kHalf) >> (kTexBits - 8); // 1/256 texel
        const int64_t qt = (t + kHalf) >> (kTexBits - 8);
        const int x0 = int(qs >> 8);
        const int y0 = int(qt >> 8);
        const uint32_t fx = uint32_t(qs & 255);
        const uint32_t fy = uint32_t(qt & 255);
        // Each of the four neighbours is addressed separately, since x0 and x0 + 1 may lie on
        // different sides of an edge. At the last column the right neighbour becomes column 0 when
        // wrapping and the same column again when clamping.
        const int ax0 = src.addrU(x0);
        const int ax1 = src.addrU(x0 + 1);
        const int ay0 = src.addrV(y0);
        const int ay1 = src.addrV(y0 + 1);
        const uint32_t top = lerp32(fetch<kBytes>(src, ax0, ay0), fetch<kBytes>(src, ax1, ay0), fx);
        const uint32_t bottom = lerp32(fetch<kBytes>(src, ax0, ay1), fetch<kBytes>(src, ax1, ay1), fx);
        pOut[i] = lerp32(top, bottom, fy);
        s += ds;
        t += dt;
    }
}

// The value of a stage argument.
inline uint32_t stageArg(int nArg, uint32_t nTex, uint32_t nDiffuse) {
    // Every argument value other than the texture reads as the vertex colour.
    return nArg == kSoftTaTexture ? nTex : nDiffuse;
}

// One stage operation on the colour (mask 0x00FFFFFF) or alpha (0xFF000000) part.
inline uint32_t stageOp(int nOp, int nArg1, int nArg2, uint32_t nTex, uint32_t nDiffuse) {
    // Works on all four channels whichever part is wanted; buildSource calls it once for colour
    // and once for alpha and masks out the half it needs.
    switch (nOp) {
    case kSoftTopSelectArg1:
        return stageArg(nArg1, nTex, nDiffuse);
    case kSoftTopSelectArg2:
        return stageArg(nArg2, nTex, nDiffuse);
    case kSoftTopModulate:
        return modulate(stageArg(nArg1, nTex, nDiffuse), stageArg(nArg2, nTex, nDiffuse));
    default: // disabled: the vertex colour passes
        return nDiffuse;
    }
}

// Returns the full new value; writeRun decides which of its bits reach the buffer. Operations
// other than zero and replace keep the stored value.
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
    // Factors run from 0 to 255, with 255 standing for one, to suit mul8.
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

// Picks the kind once per batch so that the pixel loops carry no factor tests. Blending switched
// off and the pair one/zero are the same thing, a plain replacement.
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

// kKind is known at compile time, so each instance keeps a single case. Results have a zero top
// byte, as the target format asks, except where nDst is returned as it was.
template <BlendKind kKind>
inline uint32_t blendPixel(uint32_t nSrc, uint32_t nDst, const SoftRasterSetup& s) {
    const uint32_t a = nSrc >> 24;
    switch (kKind) {
    case kReplace:
        return nSrc & 0x00FFFFFFu;
    case kOver: {
        if (a == 255) {
            return nSrc & 0x00FFFFFFu;
        }
        if (a == 0) {
            return nDst;
        }
        const uint32_t ia = 255 - a;
        // Red and blue are computed together. The weights a and ia sum to 255, which keeps each
        // lane within the 255 * 255 that div255Lanes allows. Source 200 at alpha 128 over target
        // 100 gives 200 * 128 + 100 * 127 = 38300, which becomes 150.
        const uint32_t rb = div255Lanes((nSrc & 0x00FF00FFu) * a + (nDst & 0x00FF00FFu) * ia);
        const uint32_t g = div255Lanes(((nSrc >> 8) & 0xFFu) * a + ((nDst >> 8) & 0xFFu) * ia);
        return rb | (g << 8);
    }
    case kAdd: {
        uint32_t r = mul8((nSrc >> 16) & 0xFF, a) + ((nDst >> 16) & 0xFF);
        uint32_t g = mul8((nSrc >> 8) & 0xFF, a) + ((nDst >> 8) & 0xFF);
        uint32_t b = mul8(nSrc & 0xFF, a) + (nDst & 0xFF);
        // Sums saturate: 200 at full alpha on a target of 100 makes 300 and is stored as 255.
        // Unlimited, the excess would spill into the next channel.
        return (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
    case kKeep:
        return nDst;
    default: {
        const uint32_t fs = blendFactor(s.nSrcBlend, a);
        const uint32_t fd = blendFactor(s.nDestBlend, a);
        uint32_t nOut = 0;
        for (int nShift = 0; nShift <= 16; nShift += 8) {
            // Both products are rounded on their own and can add up to 510 with factors one and
            // one, hence the limit below.
            const uint32_t c = mul8((nSrc >> nShift) & 0xFF, fs) + mul8((nDst >> nShift) & 0xFF, fd);
            nOut |= std::min(c, 255u) << nShift;
        }
        return nOut;
    }
    }
}

// Tests and blends n pixels, with pSrc, pDst and pStencil advancing together. The stencil test is
// dropped when there is no stencil buffer, even if the setup asks for it.
template <BlendKind kKind>
void writeRun(const SoftRasterSetup& s, const uint32_t* pSrc, uint32_t* pDst, uint8_t* pStencil, int n) {
    const bool bStencil = s.bStencil && pStencil != nullptr;
    if (!s.bAlphaTest && !bStencil) {
        // Nothing can change when the target is kept and no stencil is involved. With the stencil
        // on, the loop below must still run, because the operations update stencil values even if
        // no colour changes.
        if (kKind == kKeep) {
            return;
        }
        for (int i = 0; i < n; ++i) {
            pDst[i] = blendPixel<kKind>(pSrc[i], pDst[i], s);
        }
        return;
    }
    // Only the comparison uses the masked reference; the replace operation below stores the
    // unmasked one.
    const uint32_t nRefMasked = s.nStencilRef & s.nStencilMask;
    // Limits changes to bits that the stencil format has, whatever the write mask says.
    const uint32_t nWrite = s.nStencilWriteMask & s.nStencilMax;
    for (int i = 0; i < n; ++i) {
        const uint32_t nSrc = pSrc[i];
        // Has to come before the stencil step, so that a rejected pixel leaves its stencil value
        // alone.
        if (s.bAlphaTest && !compare(s.nAlphaFunc, nSrc >> 24, s.nAlphaRef)) {
            continue;
        }
        if (bStencil) {
            const uint32_t nValue = pStencil[i];
            const bool bPass = compare(s.nStencilFunc, nRefMasked, nValue & s.nStencilMask);
            const uint32_t nNew =
                stencilOp(bPass ? s.nStencilPassOp : s.nStencilFailOp, nValue, s.nStencilRef);
            // Merges bit by bit: a stored 0xF0, a new value of 0x0F and nWrite = 0x03 give 0xF3.
            // The write comes before the pass check because the fail operation must take effect
            // too.
            pStencil[i] = uint8_t((nValue & ~nWrite) | (nNew & nWrite));
            if (!bPass) {
                continue;
            }
        }
        pDst[i] = blendPixel<kKind>(nSrc, pDst[i], s);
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
            // The ends lie on different sides, so cj differs from ci and the division is defined.
            // From 0 to 2 * fLimit, f is 0.5.
            const double f = (fLimit - ci) / (cj - ci);
            pOutX[nOut] = pInX[i] + (pInX[j] - pInX[i]) * f;
            pOutY[nOut] = pInY[i] + (pInY[j] - pInY[i]) * f;
            ++nOut;
        }
    }
    return nOut;
}

} // namespace

// Pointers and states start as zero. The batch buffers stay uninitialised, as buildSource writes
// the entries that writeFragments reads.
SoftRasterizer::SoftRasterizer() : m_setup() {}

void SoftRasterizer::setSetup(const SoftRasterSetup& setup) {
    ORV_TRACE("SoftRasterizer::setSetup");
    // Only the structure is copied; the target, stencil and texture behind its pointers remain the
    // caller's.
    m_setup = setup;
}

// Works in doubles up to the point where the corners are handed to fillTriangle as integers. The
// attribute functions are computed once here, so every piece of a clipped triangle shades as the
// whole one would.
void SoftRasterizer::drawTriangle(const SoftScreenVertex& a, const SoftScreenVertex& b,
                                  const SoftScreenVertex& c) {
    ORV_TRACE("SoftRasterizer::drawTriangle");
    const SoftScreenVertex* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        // A NaN or infinite position can't be snapped or turned into an integer. Bad texture
        // coordinates are handled more mildly below and read as 0.
        if (!std::isfinite(v[i]->x) || !std::isfinite(v[i]->y)) {
            return;
        }
    }
    // Snapped positions; the planes use them too, so coverage and shading agree.
    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = std::nearbyint(v[i]->x * double(kSub)) / double(kSub);
        y[i] = std::nearbyint(v[i]->y * double(kSub)) / double(kSub);
    }
    // Twice the signed area. Corners (0,0), (4,0), (0,4) give 16, which is clockwise with y down.
    // Snapping may collapse a thin triangle to 0, and makePlane divides by this value.
    const double fArea = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (fArea == 0.0) {
        return;
    }
    // Positive area is clockwise on a screen whose y points down.
    if ((m_setup.nCull == kSoftCullCW && fArea > 0.0) || (m_setup.nCull == kSoftCullCCW && fArea < 0.0)) {
        return;
    }

    // Filled only in part: s and t need a texture, and the colour functions need differing vertex
    // colours. buildSource tests the same conditions before it reads them.
    Planes planes;
    // Solves for the linear function that takes the values a0, a1, a2 at the three corners. The
    // sign of fArea cancels out, so either winding works. For (0,0), (4,0), (0,4) with values 0,
    // 8, 0, fDx is 8 * 4 / 16 = 2 and fDy is 0.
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
            // The half texel moves texel centres onto whole numbers. A 64-texel texture drawn from
            // x = -0.5 to 63.5 with u from 0 to 1 has s = 0 at pixel 0 and a step of 1, the case
            // sampleRun copies without filtering.
            s[i] = double(u) * fW - 0.5;
            t[i] = double(w) * fH - 0.5;
        }
        planes.s = makePlane(s[0], s[1], s[2]);
        planes.t = makePlane(t[0], t[1], t[2]);
        // A texel larger than a pixel is magnified.
        const double fRate = std::max(std::max(std::fabs(planes.s.fDx), std::fabs(planes.s.fDy)),
                                      std::max(std::fabs(planes.t.fDx), std::fabs(planes.t.fDy)));
        // fRate is the largest texel step per pixel along either axis. A step of exactly 1 counts
        // as magnification. The choice holds for the whole triangle, since the steps are constant
        // over it.
        const int nFilter = fRate > 1.0 ? m_setup.nMinFilter : m_setup.nMagFilter;
        planes.bLinear = nFilter == kSoftFilterLinear;
    } else {
        planes.bLinear = false;
    }
    planes.bFlatColor = a.nDiffuse == b.nDiffuse && a.nDiffuse == c.nDiffuse;
    planes.nFlatColor = a.nDiffuse;
    if (!planes.bFlatColor) {
        auto channel = [&](int nShift) {
            return makePlane(double((a.nDiffuse >> nShift) & 0xFF), double((b.nDiffuse >> nShift) & 0xFF),
                             double((c.nDiffuse >> nShift) & 0xFF));
        };
        planes.a = channel(24);
        planes.r = channel(16);
        planes.g = channel(8);
        planes.b = channel(0);
    }

    bool bInside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(x[i]) > kGuard || std::fabs(y[i]) > kGuard) {
            bInside = false;
        }
    }
    if (bInside) {
        int64_t nX[3], nY[3];
        for (int i = 0; i < 3; ++i) {
            // The conversion is exact, because snapping already made x * 256 a whole number.
            nX[i] = int64_t(x[i] * double(kSub));
            nY[i] = int64_t(y[i] * double(kSub));
        }
        fillTriangle(nX, nY, planes);
        return;
    }
    // Clip to the guard band, then fill the pieces as a fan with the whole triangle's planes.
    double ax[16], ay[16], bx[16], by[16];
    // Each of the four cuts adds at most one corner to a convex polygon, so no more than 7 of the
    // 16 places are used.
    int n = 3;
    for (int i = 0; i < 3; ++i) {
        ax[i] = x[i];
        ay[i] = y[i];
    }
    // The passes alternate between the two buffers, each reading what the last one wrote. After an
    // even number of passes the result is back in ax and ay, where the fan reads it.
    n = clipAgainst(ax, ay, n, bx, by, 0, -kGuard, false);
    n = clipAgainst(bx, by, n, ax, ay, 0, kGuard, true);
    n = clipAgainst(ax, ay, n, bx, by, 1, -kGuard, false);
    n = clipAgainst(bx, by, n, ax, ay, 1, kGuard, true);
    // Five corners give (0,1,2), (0,2,3) and (0,3,4); fewer than three give nothing. Neighbouring
    // pieces share the same rounded corners, so no pixel on an inner edge is drawn twice.
    for (int i = 1; i + 1 < n; ++i) {
        const int nIdx[3] = {0, i, i + 1};
        int64_t nX[3], nY[3];
        for (int k = 0; k < 3; ++k) {
            // Points made by clipping need not lie on the 1/256 grid, so they are rounded again
            // here.
            nX[k] = int64_t(std::nearbyint(ax[nIdx[k]] * double(kSub)));
            nY[k] = int64_t(std::nearbyint(ay[nIdx[k]] * double(kSub)));
        }
        fillTriangle(nX, nY, planes);
    }
}

// Finds, row by row, the columns that satisfy all three edges and the clip rectangle, and solves
// for them directly instead of testing pixels. Corners must lie within the guard band: 2^20 pixels
// are 2^28 units, corner differences stay within 2^29, and their products fit in 64 bits.
void SoftRasterizer::fillTriangle(const int64_t* pX, const int64_t* pY, const Planes& planes) {
    int64_t X[3] = {pX[0], pX[1], pX[2]};
    int64_t Y[3] = {pY[0], pY[1], pY[2]};
    const int64_t nArea = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    // Checked again because rounding the corners of a clipped piece can flatten it.
    if (nArea == 0) {
        return;
    }
    if (nArea < 0) {
        // Exchanging two corners reverses the winding, so the edge rules below need only one
        // orientation. The planes depend on position alone and are unaffected.
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    // With this winding the inside of each edge a -> b has E > 0, where
    // E(P) = (Xb - Xa)(Py - Ya) - (Yb - Ya)(Px - Xa). An edge going up is a left edge; a
    // horizontal edge going right is a top edge: pixels exactly on those belong to the triangle.
    int64_t nEdgeDx[3], nEdgeDy[3], nEdgeX[3], nEdgeY[3], nBias[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        nEdgeDx[i] = X[j] - X[i];
        nEdgeDy[i] = Y[j] - Y[i];
        nEdgeX[i] = X[i];
        nEdgeY[i] = Y[i];
        const bool bTopLeft = nEdgeDy[i] < 0 || (nEdgeDy[i] == 0 && nEdgeDx[i] > 0);
        // E is an integer, so E > 0 is the same as E - 1 >= 0. The bias lets both kinds of edge
        // share one comparison with zero.
        nBias[i] = bTopLeft ? 0 : -1;
    }
    const SoftRect& clip = m_setup.clip;
    const int64_t nMinX = std::min(X[0], std::min(X[1], X[2]));
    const int64_t nMaxX = std::max(X[0], std::max(X[1], X[2]));
    const int64_t nMinY = std::min(Y[0], std::min(Y[1], Y[2]));
    const int64_t nMaxY = std::max(Y[0], std::max(Y[1], Y[2]));
    // Rows are those whose centre lies within the triangle's height: 300 to 800 units gives rows 2
    // to 3. The clip's right and bottom are exclusive, hence the - 1 further down. An empty
    // overlap leaves first above last and the loop doesn't run.
    const int64_t nRowFirst = std::max<int64_t>(ceilDiv(nMinY, kSub), clip.nTop);
    const int64_t nRowLast = std::min<int64_t>(floorDiv(nMaxY, kSub), clip.nBottom - 1);
    const int64_t nColFirst = std::max<int64_t>(ceilDiv(nMinX, kSub), clip.nLeft);
    const int64_t nColLast = std::min<int64_t>(floorDiv(nMaxX, kSub), clip.nRight - 1);
    for (int64_t py = nRowFirst; py <= nRowLast; ++py) {
        const int64_t nPy = py * kSub;
        int64_t lo = nColFirst;
        int64_t hi = nColLast;
        // Each edge narrows lo..hi from one side; the loop stops as soon as the range is empty.
        for (int i = 0; i < 3 && lo <= hi; ++i) {
            // E(px) + bias = C + D * px must be >= 0.
            const int64_t D = -nEdgeDy[i] * kSub;
            const int64_t C = nEdgeDx[i] * (nPy - nEdgeY[i]) + nEdgeDy[i] * nEdgeX[i] + nBias[i];
            if (D > 0) {
                // The smallest px that satisfies the edge: C = -1000 and D = 512 give 2, since 2 *
                // 512 - 1000 = 24 but 512 - 1000 is negative. Rounding up is what keeps the edge
                // rule exact.
                lo = std::max(lo, ceilDiv(-C, D));
            } else if (D < 0) {
                // The largest px that satisfies the edge, with -D passed because floorDiv needs a
                // positive divisor: C = 1000 and D = -512 give 1.
                hi = std::min(hi, floorDiv(C, -D));
            } else if (C < 0) {
                // A horizontal edge doesn't depend on px, so it accepts or rejects the whole row;
                // this empties the range.
                hi = lo - 1;
            }
        }
        if (lo <= hi) {
            shadeSpan(int(py), int(lo), int(hi), planes);
        }
    }
}

// Splits the range to fit m_tex and m_src: 600 pixels become 256, 256 and 88. Each batch evaluates
// the planes afresh at its first pixel, so stepping errors don't build up along a wide span.
void SoftRasterizer::shadeSpan(int y, int xFirst, int xLast, const Planes& planes) {
    for (int x = xFirst; x <= xLast; x += kChunk) {
        const int n = std::min(kChunk, xLast - x + 1);
        buildSource(x, y, n, planes);
        writeFragments(x, y, n);
    }
}

void SoftRasterizer::buildSource(int x, int y, int n, const Planes& planes) {
    const SoftRasterSetup& st = m_setup;
    const SoftTexture* pTex = st.pTexture;
    if (pTex != nullptr) {
        TexelSource src{pTex->getBits(),
                        pTex->getPitch(),
                        pTex->getWidth(),
                        pTex->getHeight(),
                        st.nAddressU == kSoftAddressClamp,
                        st.nAddressV == kSoftAddressClamp};
        const int64_t s = int64_t(std::nearbyint(planes.s.at(x, y) * kTexScale));
        const int64_t t = int64_t(std::nearbyint(planes.t.at(x, y) * kTexScale));
        // The rounded step is off by at most 2^-25 texel, about 2^-17 after 255 steps, far below
        // the 1/256 texel used for filtering. Only the x slope is needed, as a batch stays in one
        // row.
        const int64_t ds = int64_t(std::nearbyint(planes.s.fDx * kTexScale));
        const int64_t dt = int64_t(std::nearbyint(planes.t.fDx * kTexScale));
        if (pTex->getFormat() == kSoftTexA8R8G8B8) {
            sampleRun<4>(src, planes.bLinear, s, ds, t, dt, n, m_tex);
        } else {
            sampleRun<3>(src, planes.bLinear, s, ds, t, dt, n, m_tex);
        }
    } else {
        // White is neutral for modulate, so an untextured triangle takes the plain vertex colour
        // from it.
        std::fill(m_tex, m_tex + n, 0xFFFFFFFFu);
    }

    // Recognises texture times vertex colour for both colour and alpha, so that a flat colour can
    // skip the per-pixel stageOp calls. The shortcuts below give the same values stageOp would.
    const bool bModulate = st.nColorOp == kSoftTopModulate && st.nAlphaOp == kSoftTopModulate &&
                           st.nColorArg1 == kSoftTaTexture && st.nColorArg2 != kSoftTaTexture &&
                           st.nAlphaArg1 == kSoftTaTexture && st.nAlphaArg2 != kSoftTaTexture;
    if (planes.bFlatColor) {
        const uint32_t nDiffuse = planes.nFlatColor;
        if (bModulate) {
            if (nDiffuse == 0xFFFFFFFFu) {
                // mul8(c, 255) is c, so opaque white leaves every texel as it is.
                std::memcpy(m_src, m_tex, size_t(n) * sizeof(uint32_t));
            } else if ((nDiffuse & 0x00FFFFFFu) == 0x00FFFFFFu) {
                // White: only the alpha changes.
                const uint32_t nAlpha = nDiffuse >> 24;
                for (int i = 0; i < n; ++i) {
                    m_src[i] = (m_tex[i] & 0x00FFFFFFu) | (mul8(m_tex[i] >> 24, nAlpha) << 24);
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    m_src[i] = modulate(m_tex[i], nDiffuse);
                }
            }
            return;
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t nRgb = stageOp(st.nColorOp, st.nColorArg1, st.nColorArg2, m_tex[i], nDiffuse);
            const uint32_t nA = stageOp(st.nAlphaOp, st.nAlphaArg1, st.nAlphaArg2, m_tex[i], nDiffuse);
            m_src[i] = (nA & 0xFF000000u) | (nRgb & 0x00FFFFFFu);
        }
        return;
    }
    // Takes the colour at the first pixel and adds the x slope for each further one. It stays in
    // floating point until each pixel is packed.
    double fA = planes.a.at(x, y), fR = planes.r.at(x, y), fG = planes.g.at(x, y), fB = planes.b.at(x, y);
    for (int i = 0; i < n; ++i) {
        auto channel = [](double f) {
            const long n8 = std::lround(f);
            // Rounding can carry a value slightly past the corner colours. Unclamped, -1 would set
            // all the higher bits and 256 would carry into the next channel.
            return uint32_t(n8 < 0 ? 0 : (n8 > 255 ? 255 : n8));
        };
        const uint32_t nDiffuse =
            (channel(fA) << 24) | (channel(fR) << 16) | (channel(fG) << 8) | channel(fB);
        const uint32_t nRgb = stageOp(st.nColorOp, st.nColorArg1, st.nColorArg2, m_tex[i], nDiffuse);
        const uint32_t nA = stageOp(st.nAlphaOp, st.nAlphaArg1, st.nAlphaArg2, m_tex[i], nDiffuse);
        m_src[i] = (nA & 0xFF000000u) | (nRgb & 0x00FFFFFFu);
        fA += planes.a.fDx;
        fR += planes.r.fDx;
        fG += planes.g.fDx;
        fB += planes.b.fDx;
    }
}

// Pixels must lie within the target, which fillTriangle ensures by limiting rows and columns to
// the clip rectangle.
void SoftRasterizer::writeFragments(int x, int y, int n) {
    const SoftRasterSetup& st = m_setup;
    // nColorPitch counts pixels and pColor is a 32-bit pointer, so no byte scaling is needed; the
    // stencil pitch below counts bytes.
    uint32_t* pDst = st.pColor + size_t(y) * size_t(st.nColorPitch) + size_t(x);
    uint8_t* pStencil =
        st.pStencil != nullptr ? st.pStencil + size_t(y) * size_t(st.nStencilPitch) + size_t(x) : nullptr;
    switch (blendKindOf(st)) {
    case kReplace:
        writeRun<kReplace>(st, m_src, pDst, pStencil, n);
        break;
    case kOver:
        writeRun<kOver>(st, m_src, pDst, pStencil, n);
        break;
    case kAdd:
        writeRun<kAdd>(st, m_src, pDst, pStencil, n);
        break;
    case kKeep:
        writeRun<kKeep>(st, m_src, pDst, pStencil, n);
        break;
    default:
        writeRun<kGeneral>(st, m_src, pDst, pStencil, n);
        break;
    }
}
