// The per-pixel kernels of the software 3D device's rasterizer: texture sampling, the texture
// stage's modulation and the blend operations, each working on a run of pixels. Every kernel
// has a portable form and, where the processor offers SSE2, a vector form that gives the same
// bits for every input; which one runs is a process-wide switch (on by default where SSE2 is
// compiled in), so that tests can run every drawing through both.
//
// Pixels are 0xAARRGGBB words. All roundings are round(a * b / 255) for products of bytes and
// a + (b - a) * f / 256 (rounded) for filter weights, the same in both forms. Runs never alias
// unless said. Main thread only.
#pragma once

#include <cstdint>

// ---- One pixel (the portable forms build on these) ----

// round(a * b / 255) for bytes.
inline uint32_t softMul8(uint32_t a, uint32_t b) {
    const uint32_t v = a * b + 128;
    return (v + (v >> 8)) >> 8;
}

// round(v / 255) in the two 16-bit lanes of v (each at most 255 * 255).
inline uint32_t softDiv255Lanes(uint32_t v) {
    v += 0x00800080u;
    return ((v + ((v >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// a + (b - a) * f / 256 in each byte, rounded, f in 0..256.
inline uint32_t softLerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// Each channel of a times the same channel of b.
inline uint32_t softModulate(uint32_t a, uint32_t b) {
    return (softMul8(a >> 24, b >> 24) << 24) | (softMul8((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16) |
           (softMul8((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) | softMul8(a & 0xFF, b & 0xFF);
}

// The "over" blend of one source pixel into a target pixel (see softOverRun).
inline uint32_t softOver(uint32_t nSrc, uint32_t nDst) {
    const uint32_t a = nSrc >> 24;
    if (a == 255) {
        return nSrc & 0x00FFFFFFu;
    }
    if (a == 0) {
        return nDst;
    }
    const uint32_t ia = 255 - a;
    const uint32_t rb = softDiv255Lanes((nSrc & 0x00FF00FFu) * a + (nDst & 0x00FF00FFu) * ia);
    const uint32_t g = softDiv255Lanes(((nSrc >> 8) & 0xFFu) * a + ((nDst >> 8) & 0xFFu) * ia);
    return rb | (g << 8);
}

// The additive blend of one source pixel into a target pixel (see softAddRun).
inline uint32_t softAdd(uint32_t nSrc, uint32_t nDst) {
    const uint32_t a = nSrc >> 24;
    const uint32_t r = softMul8((nSrc >> 16) & 0xFF, a) + ((nDst >> 16) & 0xFF);
    const uint32_t g = softMul8((nSrc >> 8) & 0xFF, a) + ((nDst >> 8) & 0xFF);
    const uint32_t b = softMul8(nSrc & 0xFF, a) + (nDst & 0xFF);
    return ((r < 255 ? r : 255) << 16) | ((g < 255 ? g : 255) << 8) | (b < 255 ? b : 255);
}

// ---- Runs ----

// Whether the vector kernels exist in this build.
bool softSimdAvailable();
// Whether the vector kernels run (false whenever they do not exist).
bool softSimdEnabled();
// Chooses the vector (true) or portable (false) kernels; returns the previous choice. Asking
// for the vector kernels where they do not exist leaves the portable ones.
bool softSetSimdEnabled(bool bEnabled);

// pOut[i] = each channel of pIn[i] times the same channel of nColor. pIn may equal pOut.
void softModulateRun(const uint32_t* pIn, uint32_t nColor, int n, uint32_t* pOut);

// Blending into target pixels (whose alpha byte is not a colour). The results' alpha bytes are
// zero, except that "over" leaves a target pixel untouched where the source alpha is 0.
// pDst = pSrc's colour.
void softReplaceRun(const uint32_t* pSrc, int n, uint32_t* pDst);
// pDst = pSrc x a + pDst x (1 - a), a the source alpha.
void softOverRun(const uint32_t* pSrc, int n, uint32_t* pDst);
// pDst = min(pSrc x a + pDst, 1), a the source alpha.
void softAddRun(const uint32_t* pSrc, int n, uint32_t* pDst);

// The texels modulated by nColor (as softModulateRun), blended "over" or added into pDst in
// one pass: the same as softModulateRun followed by softOverRun or softAddRun.
void softModulateOverRun(const uint32_t* pTexels, uint32_t nColor, int n, uint32_t* pDst);
void softModulateAddRun(const uint32_t* pTexels, uint32_t nColor, int n, uint32_t* pDst);

// n 24-bit texels (bytes blue, green, red) from p as words nAlpha | 0x00RRGGBB; pOut may be a
// target row (nAlpha 0) as well as a texel buffer (nAlpha 0xFF000000).
void softExpand24Run(const uint8_t* p, int n, uint32_t nAlpha, uint32_t* pOut);

// n bilinear samples of a 32-bit texture along a line whose every sample, with its right and
// lower neighbours, lies inside the texture (no addressing needed). Coordinates are texel
// positions in 1/2^24 texel with texel centres on integers, biased by half of 1/256 texel so
// that dropping the low 16 bits rounds them to 1/256 texel; (s, t) is the first sample's
// position, (ds, dt) the step between samples.
void softBilinearRun32(const uint8_t* pBits, int nPitch, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                       uint32_t* pOut);
// The same for a 24-bit texture (texels read as opaque); portable only.
void softBilinearRun24(const uint8_t* pBits, int nPitch, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                       uint32_t* pOut);
