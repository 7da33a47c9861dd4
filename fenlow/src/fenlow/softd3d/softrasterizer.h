// SoftRasterizer: the triangle filler of the software 3D device. It takes triangles already in
// screen space and fills the pixels they cover by the rules of DirectX 7 class hardware:
// - pixel centres lie on integer coordinates; positions are snapped to 1/256 pixel first;
// - a pixel whose centre lies exactly on an edge belongs to the triangle only when that edge is
//   a top edge (horizontal, with the triangle below it) or a left edge, so triangles that share
//   an edge never both draw a pixel of it;
// - colours and texture coordinates are interpolated linearly in screen space (affine);
// - texel centres sit at (i + 0.5) / size; bilinear filtering weighs the four nearest texels
//   with 8-bit weights; clamped addressing repeats the edge texels, wrapped addressing repeats
//   the texture;
// - one texture stage combines texture and vertex colour (select or modulate), then the alpha
//   test, the stencil test with its operations, and blending into the target follow, in the
//   order of the fixed-function pipeline. A pixel that fails the alpha test changes nothing.
//
// The caller (SoftDevice) describes the target, the texture and the states in a SoftRasterSetup
// and keeps what it points to alive while triangles are drawn. Main thread only.
#pragma once

#include "fenlow/softd3d/softtypes.h"

#include <cstdint>

class SoftTexture;

// A vertex in screen space: pixel coordinates (y down), texture coordinates, colour 0xAARRGGBB.
struct SoftScreenVertex {
    double x, y;
    float u, v;
    uint32_t nDiffuse;
};

// Everything a triangle is drawn with. Enumerated fields take the values of softtypes.h.
struct SoftRasterSetup {
    uint32_t* pColor;     // target pixels 0x00RRGGBB
    int nColorPitch;      // pixels per target row
    uint8_t* pStencil;    // stencil values, one byte per pixel; null without a stencil buffer
    int nStencilPitch;    // bytes per stencil row
    uint32_t nStencilMax; // largest stencil value ((1 << stencil bits) - 1)
    SoftRect clip;        // pixels that may change (within the target and the viewport)

    const SoftTexture* pTexture; // null: the texture reads as opaque white
    int nMagFilter, nMinFilter;  // SoftFilter when a texel is larger / smaller than a pixel
    int nAddressU, nAddressV;    // SoftAddress
    int nColorOp, nColorArg1, nColorArg2;
    int nAlphaOp, nAlphaArg1, nAlphaArg2;

    int nCull;                  // SoftCull
    bool bBlend;                // blend with the factors below, else replace
    int nSrcBlend, nDestBlend;  // SoftBlend
    bool bAlphaTest;            // alpha FUNC reference must pass
    int nAlphaFunc;             // SoftCmp
    uint32_t nAlphaRef;         // 0..255
    bool bStencil;              // the stencil test and operations apply (needs pStencil)
    int nStencilFunc;           // SoftCmp of (reference & mask) against (value & mask)
    uint32_t nStencilRef;       // reference value
    uint32_t nStencilMask;      // mask of the comparison
    uint32_t nStencilWriteMask; // bits that the operations may change
    int nStencilFailOp;         // SoftStencilOp when the test fails (the pixel is dropped)
    int nStencilPassOp;         // SoftStencilOp when it passes
};

class SoftRasterizer {
public:
    SoftRasterizer();

    // The setup for the following triangles; copied.
    void setSetup(const SoftRasterSetup& setup);
    const SoftRasterSetup& getSetup() const { return m_setup; }

    // Fills one triangle (any winding unless the cull mode drops it). Degenerate triangles draw
    // nothing; triangles reaching far outside the screen are clipped to a guard band first.
    void drawTriangle(const SoftScreenVertex& a, const SoftScreenVertex& b, const SoftScreenVertex& c);
    // Fills the quadrilateral a b c d (corners in order round it) in one pass when it is a
    // rectangle with sides along the axes, one colour and texture coordinates that one plane
    // fits, and returns true; it covers exactly the pixels the triangles (a, b, c) and (a, c, d)
    // would, except that no pixel's attributes come from a second triangle's planes. Returns
    // false, drawing nothing, for any other quadrilateral.
    bool drawRectangle(const SoftScreenVertex& a, const SoftScreenVertex& b, const SoftScreenVertex& c,
                       const SoftScreenVertex& d);

private:
    // Linear function of the pixel position: base + dx * x + dy * y.
    struct Plane {
        double fBase, fDx, fDy;
        double at(double x, double y) const { return fBase + fDx * x + fDy * y; }
    };
    // The attribute planes of one triangle, and the per-pixel work chosen for it once.
    struct Planes {
        Plane s, t;          // texel coordinates (u * width - 0.5, v * height - 0.5)
        Plane a, r, g, b;    // colour channels, used when the vertex colours differ
        bool bFlatColor;     // all three vertices have one colour
        uint32_t nFlatColor; // that colour
        bool bLinear;        // bilinear (else nearest) sampling for this triangle
        int nBlend;          // how its pixels are blended (the states' way, or replacing when opaque)
        bool bPassTexels;    // the stage hands the texels on unchanged
        bool bDirect;        // 24-bit texels replace target pixels with nothing between
        bool bModulateBlend; // texels times the flat colour go "over" or add into the target in one pass
    };

    // Positions snapped to 1/256 pixel; false when one is not finite.
    static bool snap(const SoftScreenVertex* const* v, int n, double* x, double* y);
    // Whether the cull mode drops a triangle of this signed area.
    bool isCulled(double fArea) const;
    // The planes of the triangle v (snapped positions x, y, signed area fArea) and its per-pixel work.
    void makePlanes(const SoftScreenVertex* const* v, const double* x, const double* y, double fArea,
                    Planes* pPlanes) const;
    // Covers the triangle given in 1/256 pixel units with the planes of its parent triangle.
    void fillTriangle(const int64_t* pX, const int64_t* pY, const Planes& planes);
    // Shades the pixels xFirst..xLast of row y.
    void shadeSpan(int y, int xFirst, int xLast, const Planes& planes);
    // The texels of n pixels whose texel coordinates start at (s, t) and step by (ds, dt), in
    // 1/2^24 texel: in the texture itself when the run reads one texel row as it is, else in m_tex.
    const uint32_t* sampleTexels(int64_t s, int64_t ds, int64_t t, int64_t dt, int n, bool bLinear);
    // The first texel of the row such a run reads one texel per pixel on texel centres, all
    // inside the texture; null when it does not.
    const uint8_t* texelRow(int64_t s, int64_t ds, int64_t t, int64_t dt, int n) const;
    // The stage's output for n pixels from (x, y) with the given texels: the texels themselves
    // when the stage passes them on, else in m_src.
    const uint32_t* combineStage(const uint32_t* pTexels, int x, int y, int n, const Planes& planes);
    // Alpha test, stencil and blending of n source pixels into the target at (x, y).
    void writeFragments(const uint32_t* pSrc, int x, int y, int n, int nBlend);

    static constexpr int kChunk = 256; // pixels shaded per batch

    SoftRasterSetup m_setup; // target, texture and states
    // Derived from the setup once, for every triangle drawn with it:
    bool m_bModulate;       // the stage multiplies texture and vertex colour in colour and alpha
    bool m_bSelectTexture;  // the stage takes the texture's colour and alpha as they are
    bool m_bPlainWrite;     // no alpha test and no stencil: blending is all that follows the stage
    int m_nBlend;           // how the states blend
    uint32_t m_src[kChunk]; // source colours of the batch
    uint32_t m_tex[kChunk]; // texels of the batch
};
