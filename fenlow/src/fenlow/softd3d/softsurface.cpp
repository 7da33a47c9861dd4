/*
 * Holds the pixels or stencil bytes of one surface and hands finished frames to the display's
 * presenter. Render targets and depth-stencil surfaces own their storage, while a primary surface
 * allocates none and shows either its back buffer through flip() or part of a render target
 * through blt(). Each surface remembers the display's loss count. Once that count moves on,
 * presenting fails until restore() records the new one.
 */
#include "fenlow/softd3d/softsurface.h"

#include "fenlow/softd3d/softdisplay.h"
#include "fenlow/softd3d/softpresenter.h"
#include "orv2/error.h"

SoftSurface::SoftSurface(SoftDisplay* pDisplay, Kind kind, int nW, int nH)
    : m_pDisplay(pDisplay), m_kind(kind), m_nWidth(nW), m_nHeight(nH), m_depthFormat{0, 0},
      m_pDepthStencil(nullptr), m_nLossCount(SoftDisplay::getLossCount()) {
    ORV_TRACE("SoftSurface::SoftSurface");
    // Storage starts at zero. A primary surface matches neither branch, so its arrays stay empty.
    if (kind == kRenderTarget) {
        m_aPixels.assign(size_t(nW) * size_t(nH), 0u);
    } else if (kind == kDepthStencil) {
        m_aStencil.assign(size_t(nW) * size_t(nH), 0);
    }
}

SoftSurface::~SoftSurface() {}

uint32_t SoftSurface::getPixel(int nX, int nY) const {
    // The empty test covers surfaces of another kind, which have a size but no pixels; they read
    // as 0, like positions outside.
    if (m_aPixels.empty() || nX < 0 || nY < 0 || nX >= m_nWidth || nY >= m_nHeight) {
        return 0;
    }
    return m_aPixels[size_t(nY) * size_t(m_nWidth) + size_t(nX)];
}

uint32_t SoftSurface::getStencilValue(int nX, int nY) const {
    if (m_aStencil.empty() || nX < 0 || nY < 0 || nX >= m_nWidth || nY >= m_nHeight) {
        return 0;
    }
    return m_aStencil[size_t(nY) * size_t(m_nWidth) + size_t(nX)];
}

SoftResult SoftSurface::attachDepthStencil(SoftSurface* pBuffer) {
    ORV_TRACE("SoftSurface::attachDepthStencil");
    if (m_kind != kRenderTarget) {
        return kSoftErrInvalidParams;
    }
    // The buffer may be larger than the target but not smaller in either direction: a 640x480
    // target takes 800x600 and refuses 800x400. Null detaches.
    if (pBuffer != nullptr && (pBuffer->m_kind != kDepthStencil || pBuffer->m_nWidth < m_nWidth ||
                               pBuffer->m_nHeight < m_nHeight)) {
        return kSoftErrInvalidParams;
    }
    m_pDepthStencil = pBuffer;
    return kSoftOk;
}

SoftResult SoftSurface::flip() {
    ORV_TRACE("SoftSurface::flip");
    if (m_kind != kPrimary || !m_pBackBuffer) {
        return kSoftErrNotReady;
    }
    if (isLost()) {
        return kSoftErrSurfaceLost;
    }
    // No buffers are exchanged here: the back buffer is presented whole and stays the back buffer.
    ISoftPresenter* pPresenter = m_pDisplay->getPresenter();
    SoftSurface* pBack = m_pBackBuffer.get();
    if (pPresenter == nullptr ||
        !pPresenter->present(pBack->getPixels(), pBack->getPitch() * int(sizeof(uint32_t)), pBack->m_nWidth,
                             pBack->m_nHeight, 0, 0, true)) {
        return kSoftErrNotReady;
    }
    return kSoftOk;
}

SoftResult SoftSurface::blt(const SoftRect& dst, SoftSurface* pSource, const SoftRect& src) {
    ORV_TRACE("SoftSurface::blt");
    if (m_kind != kPrimary || pSource == nullptr || pSource->m_kind != kRenderTarget) {
        return kSoftErrInvalidParams;
    }
    const int nW = src.nRight - src.nLeft;
    const int nH = src.nBottom - src.nTop;
    // Nothing is scaled, so both rectangles must have the same size. This is tested before the
    // source bounds, so a mismatch reports unsupported even when src is also out of range.
    if (nW != dst.nRight - dst.nLeft || nH != dst.nBottom - dst.nTop) {
        return kSoftErrUnsupported;
    }
    if (nW <= 0 || nH <= 0 || src.nLeft < 0 || src.nTop < 0 || src.nRight > pSource->m_nWidth ||
        src.nBottom > pSource->m_nHeight) {
        return kSoftErrInvalidParams;
    }
    if (isLost() || pSource->isLost()) {
        return kSoftErrSurfaceLost;
    }
    ISoftPresenter* pPresenter = m_pDisplay->getPresenter();
    // The bounds check above keeps this inside the source. With a width of 640, left 10 and top 2
    // give offset 2 * 640 + 10 = 1290.
    const uint32_t* pFirst =
        pSource->getPixels() + size_t(src.nTop) * size_t(pSource->m_nWidth) + size_t(src.nLeft);
    // The pitch stays that of the whole source, in bytes, so that each step down reaches the next
    // source row however narrow the rectangle is.
    if (pPresenter == nullptr || !pPresenter->present(pFirst, pSource->getPitch() * int(sizeof(uint32_t)), nW,
                                                      nH, dst.nLeft, dst.nTop, false)) {
        return kSoftErrNotReady;
    }
    return kSoftOk;
}

bool SoftSurface::isLost() const {
    return m_nLossCount != SoftDisplay::getLossCount();
}

SoftResult SoftSurface::restore() {
    ORV_TRACE("SoftSurface::restore");
    if (SoftDisplay::isDisplayTaken()) {
        return kSoftErrNoExclusiveMode;
    }
    // Only the count is renewed; pixels are left as they are. The back buffer gets the same count,
    // so it stops being lost together with its primary.
    m_nLossCount = SoftDisplay::getLossCount();
    if (m_pBackBuffer) {
        m_pBackBuffer->m_nLossCount = m_nLossCount;
    }
    return kSoftOk;
}
