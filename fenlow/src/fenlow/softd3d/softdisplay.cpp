/*
 * Creates the surfaces and devices of a display and keeps the process-wide state that simulates
 * outside events. An event only changes statics; a display notices it when testCooperativeLevel
 * next looks at them. A caller sets the cooperative level before asking for a primary surface,
 * takes a render target, either a separate one or the primary's back buffer, and passes it to
 * createDevice. Failures come back as SoftResult codes.
 */
#include "fenlow/softd3d/softdisplay.h"

#include "fenlow/softd3d/softdevice.h"
#include "fenlow/softd3d/softpresenter.h"
#include "fenlow/softd3d/softsurface.h"
#include "orv2/error.h"

#include <new>

bool SoftDisplay::s_bTaken = false;
int SoftDisplay::s_nLossCount = 0;
int SoftDisplay::s_nModeChanges = 0;
int SoftDisplay::s_nSceneFailures = 0;

namespace {

// Surfaces larger than this on a side are refused.
const int kMaxSurfaceSide = 16384;

// The upper limit also keeps the pixel count within an int: 16384 x 16384 is 2^28.
bool validSize(int nW, int nH) {
    return nW >= 1 && nH >= 1 && nW <= kMaxSurfaceSide && nH <= kMaxSurfaceSide;
}

} // namespace

SoftDisplay::SoftDisplay(ISoftPresenter* pPresenter)
    : m_pPresenter(pPresenter), m_bLevelSet(false), m_bExclusive(false), m_nModeChangesSeen(s_nModeChanges) {
    ORV_TRACE("SoftDisplay::SoftDisplay");
}

SoftResult SoftDisplay::setCooperativeLevel(bool bExclusive) {
    ORV_TRACE("SoftDisplay::setCooperativeLevel");
    if (s_bTaken) {
        return kSoftErrExclusiveModeTaken;
    }
    m_bLevelSet = true;
    m_bExclusive = bExclusive;
    // Taking the current count marks earlier mode changes as seen, so setting the level again is
    // how a windowed display leaves kSoftErrWrongMode.
    m_nModeChangesSeen = s_nModeChanges;
    return kSoftOk;
}

SoftResult SoftDisplay::setDisplayMode(int nW, int nH, int nBpp) {
    ORV_TRACE("SoftDisplay::setDisplayMode");
    if (!m_bLevelSet || !m_bExclusive) {
        return kSoftErrNotReady;
    }
    if (nBpp != 0 && nBpp != 16 && nBpp != 24 && nBpp != 32) {
        return kSoftErrInvalidParams;
    }
    int nScreenW = 0;
    int nScreenH = 0;
    // Nothing is switched here; the wanted size is compared with the one the presenter reports, so
    // 800 x 600 on a 1024 x 768 screen is refused. The depth was checked above for being a known
    // value, but it is not compared with the screen's.
    SoftResult nResult = getDisplayMode(&nScreenW, &nScreenH, nullptr);
    if (softFailed(nResult)) {
        return nResult;
    }
    return nScreenW == nW && nScreenH == nH ? kSoftOk : kSoftErrInvalidParams;
}

SoftResult SoftDisplay::getDisplayMode(int* pW, int* pH, int* pBpp) const {
    ORV_TRACE("SoftDisplay::getDisplayMode");
    int nW = 0;
    int nH = 0;
    int nBpp = 0;
    if (m_pPresenter == nullptr || !m_pPresenter->getScreenMode(&nW, &nH, &nBpp)) {
        return kSoftErrNotReady;
    }
    if (pW != nullptr) {
        *pW = nW;
    }
    if (pH != nullptr) {
        *pH = nH;
    }
    if (pBpp != nullptr) {
        *pBpp = nBpp;
    }
    return kSoftOk;
}

SoftResult SoftDisplay::createPrimary(bool bFlipChain, SoftSurface** ppSurface) {
    ORV_TRACE("SoftDisplay::createPrimary");
    if (ppSurface == nullptr) {
        return kSoftErrInvalidParams;
    }
    *ppSurface = nullptr;
    if (!m_bLevelSet || (bFlipChain && !m_bExclusive)) {
        return kSoftErrNotReady;
    }
    int nW = 0;
    int nH = 0;
    SoftResult nResult = getDisplayMode(&nW, &nH, nullptr);
    if (softFailed(nResult)) {
        return nResult;
    }
    if (!validSize(nW, nH)) {
        return kSoftErrInvalidParams;
    }
    SoftSurface* pPrimary = new (std::nothrow) SoftSurface(this, SoftSurface::kPrimary, nW, nH);
    if (pPrimary == nullptr) {
        return kSoftErrOutOfMemory;
    }
    if (bFlipChain) {
        // The back buffer belongs to the primary through m_pBackBuffer, so the caller has one
        // pointer to delete. It is made as a render target because createDevice accepts no other
        // kind.
        pPrimary->m_pBackBuffer.reset(new (std::nothrow)
                                          SoftSurface(this, SoftSurface::kRenderTarget, nW, nH));
        if (!pPrimary->m_pBackBuffer) {
            delete pPrimary;
            return kSoftErrOutOfMemory;
        }
    }
    *ppSurface = pPrimary;
    return kSoftOk;
}

SoftResult SoftDisplay::createRenderTarget(int nW, int nH, SoftSurface** ppSurface) {
    ORV_TRACE("SoftDisplay::createRenderTarget");
    if (ppSurface == nullptr || !validSize(nW, nH)) {
        return kSoftErrInvalidParams;
    }
    *ppSurface = new (std::nothrow) SoftSurface(this, SoftSurface::kRenderTarget, nW, nH);
    return *ppSurface != nullptr ? kSoftOk : kSoftErrOutOfMemory;
}

SoftResult SoftDisplay::createDepthStencil(int nW, int nH, const SoftDepthFormat& format,
                                           SoftSurface** ppSurface) {
    ORV_TRACE("SoftDisplay::createDepthStencil");
    if (ppSurface == nullptr || !validSize(nW, nH)) {
        return kSoftErrInvalidParams;
    }
    *ppSurface = nullptr;
    bool bOffered = false;
    // Both numbers must match the same entry: 24 depth bits are offered with 8 stencil bits, so 24
    // with 0 is refused.
    for (const SoftDepthFormat& offered : getDepthFormats()) {
        bOffered = bOffered ||
                   (offered.nDepthBits == format.nDepthBits && offered.nStencilBits == format.nStencilBits);
    }
    if (!bOffered) {
        return kSoftErrUnsupported;
    }
    SoftSurface* pSurface = new (std::nothrow) SoftSurface(this, SoftSurface::kDepthStencil, nW, nH);
    if (pSurface == nullptr) {
        return kSoftErrOutOfMemory;
    }
    pSurface->m_depthFormat = format;
    *ppSurface = pSurface;
    return kSoftOk;
}

std::vector<SoftDepthFormat> SoftDisplay::getDepthFormats() const {
    ORV_TRACE("SoftDisplay::getDepthFormats");
    return {{16, 0}, {15, 1}, {24, 8}};
}

SoftResult SoftDisplay::createDevice(SoftSurface* pTarget, SoftDevice** ppDevice) {
    ORV_TRACE("SoftDisplay::createDevice");
    if (ppDevice == nullptr || pTarget == nullptr || pTarget->getKind() != SoftSurface::kRenderTarget) {
        return kSoftErrInvalidParams;
    }
    *ppDevice = new (std::nothrow) SoftDevice(pTarget);
    return *ppDevice != nullptr ? kSoftOk : kSoftErrOutOfMemory;
}

SoftResult SoftDisplay::testCooperativeLevel() const {
    ORV_TRACE("SoftDisplay::testCooperativeLevel");
    // A taken screen is reported ahead of a changed mode, so a windowed display hit by both
    // reports kSoftErrWrongMode only once the screen is given back.
    if (s_bTaken) {
        return m_bExclusive ? kSoftErrNoExclusiveMode : kSoftErrExclusiveModeTaken;
    }
    if (m_bLevelSet && !m_bExclusive && m_nModeChangesSeen != s_nModeChanges) {
        return kSoftErrWrongMode;
    }
    return kSoftOk;
}

void SoftDisplay::simulateDisplayTaken(bool bTaken) {
    ORV_TRACE("SoftDisplay::simulateDisplayTaken");
    // Only the step from free to taken counts as a loss; repeating true leaves the count alone.
    if (bTaken && !s_bTaken) {
        ++s_nLossCount;
    }
    s_bTaken = bTaken;
}

void SoftDisplay::simulateDesktopModeChange() {
    ORV_TRACE("SoftDisplay::simulateDesktopModeChange");
    ++s_nModeChanges;
    ++s_nLossCount;
}

void SoftDisplay::simulateSceneFailures(int nCount) {
    ORV_TRACE("SoftDisplay::simulateSceneFailures");
    // The number replaces what was still pending instead of adding to it, and a negative one
    // clears it.
    s_nSceneFailures = nCount > 0 ? nCount : 0;
}

void SoftDisplay::resetSimulation() {
    ORV_TRACE("SoftDisplay::resetSimulation");
    // The loss and mode change counts keep running, because displays hold copies to compare with,
    // and a count set back to 0 could come to match an old copy by chance.
    s_bTaken = false;
    s_nSceneFailures = 0;
}

bool SoftDisplay::takeSceneFailure() {
    if (s_nSceneFailures > 0) {
        --s_nSceneFailures;
        return true;
    }
    return false;
}
