#include "fenlow/softd3d/softpixelops.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define FENLOW_SOFT_SSE2 1
#else
#define FENLOW_SOFT_SSE2 0
#endif

namespace {

bool s_bSimd = FENLOW_SOFT_SSE2 != 0;

inline uint32_t load32(const uint8_t* p) {
    uint32_t c;
    std::memcpy(&c, p, 4);
    return c;
}

#if FENLOW_SOFT_SSE2

// round(v / 255) in each 16-bit lane (v at most 255 * 255): (v + 128) * 257 >> 16 is the same
// as the portable (w + (w >> 8)) >> 8 with w = v + 128.
inline __m128i div255(__m128i v) {
    return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// The alpha of each of the two pixels in the 16-bit lanes (b g r a b g r a), in all four of
// that pixel's lanes.
inline __m128i spreadAlpha(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

inline __m128i loadu(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void storeu(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// (a * (256 - f) + b * f + 128) >> 8 in each 16-bit lane.
inline __m128i lerp16(__m128i a, __m128i b, __m128i f, __m128i g) {
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), _mm_set1_epi16(128)), 8);
}

// The "over" blend of four source pixels, given as their 16-bit halves, into four target pixels.
inline __m128i over4(__m128i sLo, __m128i sHi, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i aLo = spreadAlpha(sLo);
    const __m128i aHi = spreadAlpha(sHi);
    const __m128i lo = div255(_mm_add_epi16(
        _mm_mullo_epi16(sLo, aLo), _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, aLo))));
    const __m128i hi = div255(_mm_add_epi16(
        _mm_mullo_epi16(sHi, aHi), _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, aHi))));
    const __m128i s = _mm_packus_epi16(sLo, sHi);
    // A transparent source leaves the target pixel as it is, alpha byte included.
    const __m128i transparent = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);
    const __m128i mixed = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
    return _mm_or_si128(_mm_and_si128(transparent, d), _mm_andnot_si128(transparent, mixed));
}

// The additive blend of four source pixels, given as their 16-bit halves, into four target pixels.
inline __m128i add4(__m128i sLo, __m128i sHi, __m128i d) {
    const __m128i lo = div255(_mm_mullo_epi16(sLo, spreadAlpha(sLo)));
    const __m128i hi = div255(_mm_mullo_epi16(sHi, spreadAlpha(sHi)));
    return _mm_and_si128(_mm_adds_epu8(_mm_packus_epi16(lo, hi), d), _mm_set1_epi32(0x00FFFFFF));
}

// Each channel of four pixels times the same channel of the colour c (16-bit lanes b g r a b g r a).
inline void modulate4(__m128i v, __m128i c, __m128i* pLo, __m128i* pHi) {
    const __m128i zero = _mm_setzero_si128();
    *pLo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), c));
    *pHi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), c));
}

inline __m128i colorLanes(uint32_t nColor) {
    return _mm_unpacklo_epi8(_mm_set1_epi32(int(nColor)), _mm_setzero_si128());
}

#endif

// ---- Portable forms ----

void modulatePortable(const uint32_t* pIn, uint32_t nColor, int n, uint32_t* pOut) {
    for (int i = 0; i < n; ++i) {
        pOut[i] = softModulate(pIn[i], nColor);
    }
}

void expand24Portable(const uint8_t* p, int i, int n, uint32_t nAlpha, uint32_t* pOut) {
    // A four-byte read of each texel but the last, which may end the texture's memory.
    for (; i + 1 < n; ++i) {
        pOut[i] = nAlpha | (load32(p + 3 * i) & 0x00FFFFFFu);
    }
    if (i < n) {
        const uint8_t* q = p + 3 * i;
        pOut[i] = nAlpha | uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16);
    }
}

template <int kBytes>
inline uint32_t texelAt(const uint8_t* p) {
    return kBytes == 4 ? load32(p)
                       : 0xFF000000u | uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

template <int kBytes>
void bilinearPortable(const uint8_t* pBits, int nPitch, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                      uint32_t* pOut) {
    for (int i = 0; i < n; ++i) {
        const int64_t qs = s >> 16; // 1/256 texel
        const int64_t qt = t >> 16;
        const uint8_t* p0 = pBits + size_t(qt >> 8) * size_t(nPitch) + size_t(qs >> 8) * kBytes;
        const uint8_t* p1 = p0 + nPitch;
        const uint32_t fx = uint32_t(qs & 255);
        const uint32_t top = softLerp(texelAt<kBytes>(p0), texelAt<kBytes>(p0 + kBytes), fx);
        const uint32_t bottom = softLerp(texelAt<kBytes>(p1), texelAt<kBytes>(p1 + kBytes), fx);
        pOut[i] = softLerp(top, bottom, uint32_t(qt & 255));
        s += ds;
        t += dt;
    }
}

} // namespace

bool softSimdAvailable() {
    return FENLOW_SOFT_SSE2 != 0;
}

bool softSimdEnabled() {
    return s_bSimd;
}

bool softSetSimdEnabled(bool bEnabled) {
    const bool bWas = s_bSimd;
    s_bSimd = bEnabled && softSimdAvailable();
    return bWas;
}

void softModulateRun(const uint32_t* pIn, uint32_t nColor, int n, uint32_t* pOut) {
    int i = 0;
#if FENLOW_SOFT_SSE2
    if (s_bSimd) {
        const __m128i c = colorLanes(nColor);
        for (; i + 4 <= n; i += 4) {
            __m128i lo, hi;
            modulate4(loadu(pIn + i), c, &lo, &hi);
            storeu(pOut + i, _mm_packus_epi16(lo, hi));
        }
    }
#endif
    modulatePortable(pIn + i, nColor, n - i, pOut + i);
}

void softReplaceRun(const uint32_t* pSrc, int n, uint32_t* pDst) {
    // Simple enough for the compiler to vectorise in both forms.
    for (int i = 0; i < n; ++i) {
        pDst[i] = pSrc[i] & 0x00FFFFFFu;
    }
}

namespace {

// Source pixels blended "over" (kOver) or added.
template <bool kOver>
void blendRun(const uint32_t* pSrc, int n, uint32_t* pDst) {
    int i = 0;
#if FENLOW_SOFT_SSE2
    if (s_bSimd) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i s = loadu(pSrc + i);
            if (kOver) {
                // Shortcuts for four transparent or four opaque pixels.
                const __m128i a = _mm_srli_epi32(s, 24);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) {
                    continue;
                }
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(255))) == 0xFFFF) {
                    storeu(pDst + i, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF)));
                    continue;
                }
            }
            const __m128i lo = _mm_unpacklo_epi8(s, zero);
            const __m128i hi = _mm_unpackhi_epi8(s, zero);
            const __m128i d = loadu(pDst + i);
            storeu(pDst + i, kOver ? over4(lo, hi, d) : add4(lo, hi, d));
        }
    }
#endif
    for (; i < n; ++i) {
        pDst[i] = kOver ? softOver(pSrc[i], pDst[i]) : softAdd(pSrc[i], pDst[i]);
    }
}

} // namespace

void softOverRun(const uint32_t* pSrc, int n, uint32_t* pDst) {
    blendRun<true>(pSrc, n, pDst);
}

void softAddRun(const uint32_t* pSrc, int n, uint32_t* pDst) {
    blendRun<false>(pSrc, n, pDst);
}

namespace {

// The texels modulated by the colour, then blended "over" (kOver) or added.
template <bool kOver>
void modulateBlendRun(const uint32_t* pTexels, uint32_t nColor, int n, uint32_t* pDst) {
    int i = 0;
#if FENLOW_SOFT_SSE2
    if (s_bSimd) {
        const __m128i c = colorLanes(nColor);
        for (; i + 4 <= n; i += 4) {
            const __m128i v = loadu(pTexels + i);
            // Transparent texels stay transparent whatever the colour: "over" leaves the target.
            if (kOver &&
                _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_setzero_si128())) == 0xFFFF) {
                continue;
            }
            __m128i lo, hi;
            modulate4(v, c, &lo, &hi);
            const __m128i d = loadu(pDst + i);
            storeu(pDst + i, kOver ? over4(lo, hi, d) : add4(lo, hi, d));
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t nSrc = softModulate(pTexels[i], nColor);
        pDst[i] = kOver ? softOver(nSrc, pDst[i]) : softAdd(nSrc, pDst[i]);
    }
}

} // namespace

void softModulateOverRun(const uint32_t* pTexels, uint32_t nColor, int n, uint32_t* pDst) {
    modulateBlendRun<true>(pTexels, nColor, n, pDst);
}

void softModulateAddRun(const uint32_t* pTexels, uint32_t nColor, int n, uint32_t* pDst) {
    modulateBlendRun<false>(pTexels, nColor, n, pDst);
}

void softExpand24Run(const uint8_t* p, int n, uint32_t nAlpha, uint32_t* pOut) {
    int i = 0;
#if FENLOW_SOFT_SSE2
    if (s_bSimd) {
        const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
        const __m128i alpha = _mm_set1_epi32(int(nAlpha));
        // Sixteen bytes are read for four texels: only while five more texels follow.
        for (; i + 5 < n; i += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * i));
            const __m128i a = _mm_unpacklo_epi32(x, _mm_srli_si128(x, 3));
            const __m128i b = _mm_unpacklo_epi32(_mm_srli_si128(x, 6), _mm_srli_si128(x, 9));
            storeu(pOut + i, _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi64(a, b), rgb), alpha));
        }
    }
#endif
    expand24Portable(p, i, n, nAlpha, pOut);
}

#if FENLOW_SOFT_SSE2
namespace {

// The four texels around a sample, (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1) as 32-bit
// lanes, mixed horizontally: the top row's mix in the low four 16-bit lanes, the bottom row's in
// the high four.
inline __m128i bilinearRows(const uint8_t* p0, int nPitch, int64_t qs) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + nPitch)));
    const __m128i fx = _mm_set1_epi16(short(qs & 255));
    return lerp16(_mm_unpacklo_epi8(x, zero), _mm_unpackhi_epi8(x, zero), fx,
                  _mm_sub_epi16(_mm_set1_epi16(256), fx));
}

inline const uint8_t* texelRow32(const uint8_t* pBits, int nPitch, int64_t qs, int64_t qt) {
    return pBits + size_t(qt >> 8) * size_t(nPitch) + size_t(qs >> 8) * 4;
}

} // namespace
#endif

void softBilinearRun32(const uint8_t* pBits, int nPitch, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                       uint32_t* pOut) {
#if FENLOW_SOFT_SSE2
    if (s_bSimd) {
        const __m128i whole = _mm_set1_epi16(256);
        int i = 0;
        // Two samples at a time share the vertical mix: their row pairs side by side in one
        // register, each lane computed as it would be alone.
        for (; i + 2 <= n; i += 2) {
            const int64_t qs0 = s >> 16, qt0 = t >> 16;
            const int64_t qs1 = (s + ds) >> 16, qt1 = (t + dt) >> 16;
            const __m128i rows0 = bilinearRows(texelRow32(pBits, nPitch, qs0, qt0), nPitch, qs0);
            const __m128i rows1 = bilinearRows(texelRow32(pBits, nPitch, qs1, qt1), nPitch, qs1);
            const __m128i fy =
                _mm_unpacklo_epi64(_mm_set1_epi16(short(qt0 & 255)), _mm_set1_epi16(short(qt1 & 255)));
            const __m128i v = lerp16(_mm_unpacklo_epi64(rows0, rows1), _mm_unpackhi_epi64(rows0, rows1), fy,
                                     _mm_sub_epi16(whole, fy));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + i), _mm_packus_epi16(v, v));
            s += 2 * ds;
            t += 2 * dt;
        }
        if (i < n) {
            const int64_t qs = s >> 16, qt = t >> 16;
            const __m128i rows = bilinearRows(texelRow32(pBits, nPitch, qs, qt), nPitch, qs);
            const __m128i fy = _mm_set1_epi16(short(qt & 255));
            const __m128i v = lerp16(rows, _mm_srli_si128(rows, 8), fy, _mm_sub_epi16(whole, fy));
            pOut[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
        }
        return;
    }
#endif
    bilinearPortable<4>(pBits, nPitch, s, ds, t, dt, n, pOut);
}

void softBilinearRun24(const uint8_t* pBits, int nPitch, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                       uint32_t* pOut) {
    bilinearPortable<3>(pBits, nPitch, s, ds, t, dt, n, pOut);
}
