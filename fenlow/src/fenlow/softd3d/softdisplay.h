// SoftDisplay: the display object of the software 3D device: the cooperative level (a window
// on the desktop, or the whole screen exclusively), the display mode, the surfaces (primary,
// render targets, depth-stencil buffers), the depth-stencil layouts on offer and the devices
// that draw into render targets. Frames reach the screen through an ISoftPresenter.
//
// The rest of the system acts on displays too: another program may take the screen, the
// desktop mode may change under a window. Process-wide simulation calls stand in for those
// events (tests use them to drive a renderer through device loss):
// - simulateDisplayTaken(true): every display reports the screen as taken by another program in
//   testCooperativeLevel, and every surface made before is lost; false gives the screen back
//   (the surfaces stay lost until restored or made again);
// - simulateDesktopModeChange(): windowed displays made before report kSoftErrWrongMode, and
//   their surfaces are lost;
// - simulateSceneFailures(n): the next n SoftDevice::beginScene calls fail with
//   kSoftErrSurfaceLost.
// resetSimulation() ends all of them. Main thread only.
#pragma once

#include "fenlow/softd3d/softtypes.h"

#include <vector>

class ISoftPresenter;
class SoftDevice;
class SoftSurface;

class SoftDisplay {
public:
    // The presenter is borrowed and must outlive the display and its surfaces.
    explicit SoftDisplay(ISoftPresenter* pPresenter);
    ~SoftDisplay() {}
    SoftDisplay(const SoftDisplay&) = delete;
    SoftDisplay& operator=(const SoftDisplay&) = delete;

    // bExclusive: the display takes the whole screen (a display mode can be set and a primary
    // with a flip chain made); otherwise it shares the desktop as a window.
    // kSoftErrExclusiveModeTaken while another program holds the screen.
    SoftResult setCooperativeLevel(bool bExclusive);
    // Exclusive only (kSoftErrNotReady otherwise): confirms that the screen runs at nW x nH (the
    // window system switched it); nBpp 0 accepts any depth. kSoftErrInvalidParams when the
    // screen has another size.
    SoftResult setDisplayMode(int nW, int nH, int nBpp);
    // The screen's size and bits per pixel as the presenter reports them; kSoftErrNotReady
    // without a screen. Any pointer may be null.
    SoftResult getDisplayMode(int* pW, int* pH, int* pBpp) const;
    // The primary surface; with bFlipChain (exclusive only) with one back buffer of the display
    // mode's size. The caller owns *ppSurface.
    SoftResult createPrimary(bool bFlipChain, SoftSurface** ppSurface);
    // An off-screen render target of nW x nH (both at least 1), cleared to black.
    SoftResult createRenderTarget(int nW, int nH, SoftSurface** ppSurface);
    // A depth-stencil buffer of nW x nH in one of the offered layouts, stencil 0.
    SoftResult createDepthStencil(int nW, int nH, const SoftDepthFormat& format, SoftSurface** ppSurface);
    // The depth-stencil layouts on offer, in the display's order: 16 depth bits without
    // stencil, 15 with 1 stencil bit, 24 with 8.
    std::vector<SoftDepthFormat> getDepthFormats() const;
    // A device drawing into the render target (and its attached depth-stencil buffer, if any),
    // both borrowed. The caller owns *ppDevice.
    SoftResult createDevice(SoftSurface* pTarget, SoftDevice** ppDevice);
    // kSoftOk while the display can be used; kSoftErrNoExclusiveMode (exclusive) or
    // kSoftErrExclusiveModeTaken (windowed) while another program holds the screen;
    // kSoftErrWrongMode for a windowed display after the desktop mode changed.
    SoftResult testCooperativeLevel() const;

    bool isExclusive() const { return m_bExclusive; }
    ISoftPresenter* getPresenter() const { return m_pPresenter; }

    // ---- Simulated events of the rest of the system ----

    static void simulateDisplayTaken(bool bTaken);
    static void simulateDesktopModeChange();
    static void simulateSceneFailures(int nCount);
    static void resetSimulation();
    // How many times surfaces were lost so far (surfaces compare it with their own count).
    static int getLossCount() { return s_nLossCount; }
    static bool isDisplayTaken() { return s_bTaken; }
    // Uses up one simulated scene failure; true when one was pending.
    static bool takeSceneFailure();

private:
    ISoftPresenter* m_pPresenter; // the way to the screen; borrowed
    bool m_bLevelSet;             // setCooperativeLevel succeeded
    bool m_bExclusive;            // the whole screen, exclusively
    int m_nModeChangesSeen;       // desktop mode changes before the level was set

    static bool s_bTaken;        // another program holds the screen
    static int s_nLossCount;     // losses of surfaces so far
    static int s_nModeChanges;   // desktop mode changes so far
    static int s_nSceneFailures; // beginScene calls still to fail
};
