// SoftSurface: a surface of the software 3D device, made by a SoftDisplay. Three kinds:
// - the primary surface stands for the screen; it holds no pixels and shows frames through the
//   display's presenter: flip shows the back buffer of its flip chain, blt a rectangle of another
//   surface;
// - a render target (the back buffer of a flip chain, or an off-screen surface) holds 32-bit
//   pixels 0x00RRGGBB that a SoftDevice draws into;
// - a depth-stencil buffer holds one stencil value per pixel (its depth bits are described but
//   not stored: the device never tests depth); attached to a render target, the device that
//   draws into the target uses it.
//
// A primary with a flip chain owns its back buffer; everything else belongs to whoever made it.
// A surface borrows its display, and a render target its attached depth-stencil buffer: both
// must outlive the uses. When the display is taken by another program or the desktop mode
// changes, surfaces made before become lost (see SoftDisplay) until restored. Main thread only.
#pragma once

#include "fenlow/softd3d/softtypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class SoftDisplay;

class SoftSurface {
public:
    enum Kind { kPrimary, kRenderTarget, kDepthStencil };

    ~SoftSurface();
    SoftSurface(const SoftSurface&) = delete;
    SoftSurface& operator=(const SoftSurface&) = delete;

    Kind getKind() const { return m_kind; }
    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }

    // ---- Render targets ----

    // First pixel and pixels per row; null for other kinds.
    uint32_t* getPixels() { return m_aPixels.empty() ? nullptr : m_aPixels.data(); }
    int getPitch() const { return m_nWidth; }
    // One pixel 0x00RRGGBB (0 outside the surface or for other kinds).
    uint32_t getPixel(int nX, int nY) const;
    // The buffer is borrowed; it must be a depth-stencil buffer at least as large as this
    // target (kSoftErrInvalidParams otherwise). Null detaches.
    SoftResult attachDepthStencil(SoftSurface* pBuffer);
    SoftSurface* getDepthStencil() const { return m_pDepthStencil; }

    // ---- Depth-stencil buffers ----

    // First stencil value and bytes per row; null for other kinds.
    uint8_t* getStencil() { return m_aStencil.empty() ? nullptr : m_aStencil.data(); }
    int getStencilPitch() const { return m_nWidth; }
    // One stencil value (0 outside).
    uint32_t getStencilValue(int nX, int nY) const;
    const SoftDepthFormat& getDepthFormat() const { return m_depthFormat; }

    // ---- Primary surfaces ----

    // The back buffer of the flip chain; null without one.
    SoftSurface* getBackBuffer() const { return m_pBackBuffer.get(); }
    // Shows the back buffer as the whole frame. kSoftErrSurfaceLost while lost; kSoftErrNotReady
    // without a flip chain or when the presenter fails.
    SoftResult flip();
    // Shows the rectangle src of pSource at dst of the screen (same sizes; no stretching:
    // kSoftErrUnsupported). kSoftErrSurfaceLost while lost.
    SoftResult blt(const SoftRect& dst, SoftSurface* pSource, const SoftRect& src);

    // ---- Loss ----

    // The surface's memory went with the display since it was made or last restored.
    bool isLost() const;
    // Makes a lost surface usable again (its pixels are kept); the flip chain's back buffer is
    // restored with its primary. kSoftErrNoExclusiveMode while another program holds the display.
    SoftResult restore();

private:
    friend class SoftDisplay;
    SoftSurface(SoftDisplay* pDisplay, Kind kind, int nW, int nH);

    SoftDisplay* m_pDisplay;                    // the display that made it; borrowed
    Kind m_kind;                                // what it is
    int m_nWidth;                               // pixels per row
    int m_nHeight;                              // rows
    std::vector<uint32_t> m_aPixels;            // render targets: 0x00RRGGBB
    std::vector<uint8_t> m_aStencil;            // depth-stencil buffers: stencil values
    SoftDepthFormat m_depthFormat;              // depth-stencil buffers: the layout
    SoftSurface* m_pDepthStencil;               // render targets: attached buffer; borrowed
    std::unique_ptr<SoftSurface> m_pBackBuffer; // primary of a flip chain: its back buffer
    int m_nLossCount;                           // the display loss count when made or restored
};
