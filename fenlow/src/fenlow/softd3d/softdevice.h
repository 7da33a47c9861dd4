// SoftDevice: the drawing device of the software 3D device. It draws triangle lists, strips
// and fans of SoftVertex (position, colour, one texture coordinate pair) into a render target
// through the world, view and projection transforms and the viewport, with the render states
// and the one texture stage of softtypes.h, by the rules of SoftRasterizer; it clears the
// target and its stencil buffer, and brackets drawing with beginScene/endScene.
//
// Made by SoftDisplay::createDevice. Borrows the render target, the depth-stencil buffer
// attached to it when the device was made, and the bound texture: all must outlive their use.
// The calls made for each sprite (states, transforms, texture, drawPrimitive) stay cheap: states
// are only recorded, and the rasterizer setup is rebuilt at the next draw after a change.
// Main thread only.
#pragma once

#include "fenlow/softd3d/softmatrix.h"
#include "fenlow/softd3d/softrasterizer.h"
#include "fenlow/softd3d/softtypes.h"

#include <cstdint>
#include <vector>

class SoftSurface;
class SoftTexture;

class SoftDevice {
public:
    // Viewport: the whole target; transforms: identity; states: their defaults (softtypes.h).
    explicit SoftDevice(SoftSurface* pTarget);
    ~SoftDevice() {}
    SoftDevice(const SoftDevice&) = delete;
    SoftDevice& operator=(const SoftDevice&) = delete;

    SoftSurface* getRenderTarget() const { return m_pTarget; }
    // The depth-stencil buffer in use; null when the target had none attached.
    SoftSurface* getDepthStencil() const { return m_pDepthStencil; }

    // The viewport must lie inside the target (kSoftErrInvalidParams otherwise).
    SoftResult setViewport(const SoftViewport& viewport);
    const SoftViewport& getViewport() const { return m_viewport; }
    SoftResult setTransform(SoftTransform which, const SoftMatrix& matrix);
    SoftResult getTransform(SoftTransform which, SoftMatrix* pMatrix) const;
    // kSoftErrUnsupported for a value this device does not offer (the state keeps its value).
    SoftResult setRenderState(SoftRenderState state, uint32_t nValue);
    uint32_t getRenderState(SoftRenderState state) const;
    // Stage 0 only.
    SoftResult setTextureStageState(int nStage, SoftStageState state, uint32_t nValue);
    uint32_t getTextureStageState(int nStage, SoftStageState state) const;
    // Stage 0 only; null unbinds. The texture must not be locked while drawing.
    SoftResult setTexture(int nStage, SoftTexture* pTexture);
    SoftTexture* getTexture() const { return m_pTexture; }

    // Clears the viewport's part of the target to nColor (0x00RRGGBB) and/or of the stencil
    // buffer to nStencil, by the flags (SoftClearFlags); the stencil part is skipped without a
    // stencil buffer. fZ is accepted for symmetry; no depth is stored.
    SoftResult clear(uint32_t nFlags, uint32_t nColor, float fZ, uint32_t nStencil);
    // kSoftErrInScene when a scene is open; kSoftErrSurfaceLost when the target was lost (or a
    // simulated failure is pending, see SoftDisplay).
    SoftResult beginScene();
    // kSoftErrNotInScene without an open scene.
    SoftResult endScene();
    bool isInScene() const { return m_bInScene; }
    // Draws nCount vertices as the primitive, inside a scene (kSoftErrNotInScene otherwise).
    // Fewer than three vertices draw nothing. Vertices behind the projection (w <= 0) drop their
    // triangles; there is no depth clipping.
    SoftResult drawPrimitive(SoftPrimitive type, const SoftVertex* pVertices, int nCount);

private:
    // Rebuilds the rasterizer setup from the states.
    void updateSetup();
    // Stores a valid value in the state's slot (kSoftErrUnsupported otherwise); a change makes
    // the rasterizer setup stale.
    SoftResult storeState(uint32_t& nSlot, bool bValid, uint32_t nValue);

    SoftSurface* m_pTarget;                       // render target; borrowed
    SoftSurface* m_pDepthStencil;                 // its depth-stencil buffer; borrowed, may be null
    SoftViewport m_viewport;                      // drawn and cleared area
    SoftMatrix m_transforms[kSoftTransformCount]; // world, view, projection
    uint32_t m_nStates[kSoftRsCount];             // render states
    uint32_t m_nStageStates[kSoftTssCount];       // stage 0 states
    SoftTexture* m_pTexture;                      // stage 0 texture; borrowed, may be null
    bool m_bInScene;                              // between beginScene and endScene
    bool m_bSetupDirty;                           // a state changed since the last setup
    SoftRasterizer m_rasterizer;                  // the triangle filler
    std::vector<SoftScreenVertex> m_aScreen;      // vertices of the current draw in screen space
};
