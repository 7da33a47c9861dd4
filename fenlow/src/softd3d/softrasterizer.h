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

private:
    // Linear function of the pixel position: base + dx * x + dy * y.
    struct Plane {
        double fBase, fDx, fDy;
        double at(double x, double y) const { return fBase + fDx * x + fDy * y; }
    };
    // The attribute planes of one triangle.
    struct Planes {
        Plane s, t;          // texel coordinates (u * width - 0.5, v * height - 0.5)
        Plane a, r, g, b;    // colour channels, used when the vertex colours differ
        bool bFlatColor;     // all three vertices have one colour
        uint32_t nFlatColor; // that colour
        bool bLinear;        // bilinear (else nearest) sampling for this triangle
    };

    // Covers the triangle given in 1/256 pixel units with the planes of its parent triangle.
    void fillTriangle(const int64_t* pX, const int64_t* pY, const Planes& planes);
    // Shades the pixels xFirst..xLast of row y.
    void shadeSpan(int y, int xFirst, int xLast, const Planes& planes);
    // Source colours (texture stage output) of n pixels from (x, y) into m_src.
    void buildSource(int x, int y, int n, const Planes& planes);
    // Alpha test, stencil and blending of the n pixels of m_src at (x, y).
    void writeFragments(int x, int y, int n);

    static constexpr int kChunk = 256; // pixels shaded per batch

    SoftRasterSetup m_setup; // target, texture and states
    uint32_t m_src[kChunk];  // source colours of the batch
    uint32_t m_tex[kChunk];  // texels of the batch
};
