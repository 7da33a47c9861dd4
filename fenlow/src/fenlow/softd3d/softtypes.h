// The vocabulary of the software 3D device (fenlow/src/fenlow/softd3d): result codes, render and
// texture-stage states with their values, the one vertex layout, viewports, pixel and
// depth-stencil formats.
//
// The device draws 2D sprites the way a fixed-function 3D card of the DirectX 7 era does:
// triangles of pre-coloured, textured vertices through world, view and projection transforms,
// pixel centres on integer coordinates, the top-left fill rule, affine texture coordinates with
// texel centres at half-integers, one texture stage, alpha test, stencil test and alpha blending.
// Only the states and values listed here exist; any other value of a state is refused with
// kSoftErrUnsupported.
#pragma once

#include <cstdint>

// ---- Results ----

// 0 is success; every failure is a distinct nonzero code.
using SoftResult = uint32_t;

const SoftResult kSoftOk = 0;
// The display mode changed under a windowed display; the display must be made again.
const SoftResult kSoftErrWrongMode = 0x8876024Bu;
// A flip could not start yet; try again.
const SoftResult kSoftErrWasStillDrawing = 0x8876021Cu;
// The surface's memory went with the display (another program took it, or the mode changed);
// restore it or make it again.
const SoftResult kSoftErrSurfaceLost = 0x887601C2u;
// Another program holds the display exclusively (reported to a fullscreen display).
const SoftResult kSoftErrNoExclusiveMode = 0x88760F06u;
// Another program holds the display exclusively (reported to a windowed display).
const SoftResult kSoftErrExclusiveModeTaken = 0x88760F07u;
const SoftResult kSoftErrInvalidParams = 0x88760F08u;
const SoftResult kSoftErrOutOfMemory = 0x88760F09u;
// A state value, stage or primitive this device does not offer.
const SoftResult kSoftErrUnsupported = 0x88760F01u;
// drawPrimitive outside beginScene/endScene, or endScene without beginScene.
const SoftResult kSoftErrNotInScene = 0x88760F02u;
// beginScene twice.
const SoftResult kSoftErrInScene = 0x88760F03u;
// lock of a locked texture, or unlock of one that is not locked.
const SoftResult kSoftErrLockState = 0x88760F04u;
// The call needs a presenter, a display mode or a cooperative level that is not there.
const SoftResult kSoftErrNotReady = 0x88760F05u;

inline bool softFailed(SoftResult nResult) {
    return nResult != kSoftOk;
}

// ---- Render states (SoftDevice::setRenderState) and their values ----

enum SoftRenderState {
    kSoftRsZEnable,            // 0 only: the device keeps no depth values
    kSoftRsCullMode,           // SoftCull; default kSoftCullCCW
    kSoftRsLighting,           // accepted and ignored: vertices carry their own colour
    kSoftRsTexturePerspective, // accepted and ignored: texture coordinates are always affine
    kSoftRsAlphaBlendEnable,   // 0 or 1; default 0
    kSoftRsSrcBlend,           // SoftBlend; default kSoftBlendOne
    kSoftRsDestBlend,          // SoftBlend; default kSoftBlendZero
    kSoftRsAlphaTestEnable,    // 0 or 1; default 0
    kSoftRsAlphaRef,           // 0..255; default 0
    kSoftRsAlphaFunc,          // SoftCmp; default kSoftCmpAlways
    kSoftRsStencilEnable,      // 0 or 1; default 0 (ignored while no stencil buffer is attached)
    kSoftRsStencilFunc,        // SoftCmp; default kSoftCmpAlways
    kSoftRsStencilRef,         // default 0
    kSoftRsStencilMask,        // default 0xFFFFFFFF
    kSoftRsStencilWriteMask,   // default 0xFFFFFFFF
    kSoftRsStencilFail,        // SoftStencilOp when the stencil test fails; default keep
    kSoftRsStencilZFail,       // SoftStencilOp after a failed depth test (never: there is none)
    kSoftRsStencilPass,        // SoftStencilOp when the stencil test passes; default keep
    kSoftRsCount
};

// Which triangles are dropped, by their winding on the screen (y down).
enum SoftCull { kSoftCullNone, kSoftCullCW, kSoftCullCCW };

// Blend factors: the colour written is source x src factor + target x dest factor.
enum SoftBlend { kSoftBlendZero, kSoftBlendOne, kSoftBlendSrcAlpha, kSoftBlendInvSrcAlpha };

// Comparisons of the alpha and stencil tests: "value FUNC reference" passes.
enum SoftCmp {
    kSoftCmpNever,
    kSoftCmpLess,
    kSoftCmpEqual,
    kSoftCmpLessEqual,
    kSoftCmpGreater,
    kSoftCmpNotEqual,
    kSoftCmpGreaterEqual,
    kSoftCmpAlways
};

enum SoftStencilOp { kSoftStencilKeep, kSoftStencilZero, kSoftStencilReplace };

// ---- Texture stage states (SoftDevice::setTextureStageState, stage 0 only) ----

enum SoftStageState {
    kSoftTssColorOp,   // SoftTexOp; default modulate
    kSoftTssColorArg1, // SoftTexArg; default texture
    kSoftTssColorArg2, // SoftTexArg; default current
    kSoftTssAlphaOp,   // SoftTexOp; default select arg 1
    kSoftTssAlphaArg1, // SoftTexArg; default texture
    kSoftTssAlphaArg2, // SoftTexArg; default current
    kSoftTssMagFilter, // SoftFilter; default point
    kSoftTssMinFilter, // SoftFilter; default point
    kSoftTssAddressU,  // SoftAddress; default wrap
    kSoftTssAddressV,  // SoftAddress; default wrap
    kSoftTssCount
};

enum SoftTexOp { kSoftTopDisable, kSoftTopSelectArg1, kSoftTopSelectArg2, kSoftTopModulate };
// Stage 0's "current" is the vertex colour. Without a texture, the texture reads as opaque white.
enum SoftTexArg { kSoftTaDiffuse = 0, kSoftTaCurrent = 1, kSoftTaTexture = 2 };
enum SoftFilter { kSoftFilterPoint, kSoftFilterLinear };
enum SoftAddress { kSoftAddressWrap, kSoftAddressClamp };

// ---- Transforms, primitives, clearing ----

enum SoftTransform { kSoftTransformWorld, kSoftTransformView, kSoftTransformProjection, kSoftTransformCount };

enum SoftPrimitive { kSoftPrimTriangleList, kSoftPrimTriangleStrip, kSoftPrimTriangleFan };

// Flags of SoftDevice::clear.
enum SoftClearFlags { kSoftClearTarget = 0x1, kSoftClearStencil = 0x2 };

// The one vertex layout: position, colour 0xAARRGGBB, one texture coordinate pair (24 bytes).
struct SoftVertex {
    float x, y, z;
    uint32_t nDiffuse;
    float u, v;
};

// The part of the render target drawn into and cleared.
struct SoftViewport {
    int nX, nY, nWidth, nHeight;
    float fMinZ, fMaxZ;
};

// Layout of a pixel: bits per pixel and the channel masks.
struct SoftPixelFormat {
    int nBitsPerPixel;
    uint32_t nAMask, nRMask, nGMask, nBMask;
};

// Texture layouts: 32-bit 0xAARRGGBB, and 24-bit bytes B, G, R (read as opaque).
enum SoftTextureFormat { kSoftTexA8R8G8B8, kSoftTexR8G8B8 };

// A depth-stencil layout the device offers.
struct SoftDepthFormat {
    int nDepthBits;
    int nStencilBits;
};

// A rectangle of surface pixels: left <= x < right, top <= y < bottom.
struct SoftRect {
    int nLeft, nTop, nRight, nBottom;
};
