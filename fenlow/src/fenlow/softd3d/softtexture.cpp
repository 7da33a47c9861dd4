/*
 * Allocates textures with power-of-two sides, lends out their memory for writing and pads the part
 * an image does not fill. The create function checks and rounds the requested sizes, and reports
 * the real ones only once the object exists. Writing goes between lock and unlock, which share one
 * flag and copy nothing: the caller gets a pointer straight into the texel memory that extendEdges
 * also edits.
 */
#include "fenlow/softd3d/softtexture.h"

#include "orv2/error.h"

#include <cstring>
#include <new>

namespace {

// The smallest power of two that is at least n (1 for n below 2).
int roundUpToPowerOfTwo(int n) {
    int nSide = 1;
    while (nSide < n) {
        nSide <<= 1;
    }
    return nSide;
}

} // namespace

SoftResult SoftTexture::create(int* pW, int* pH, SoftTextureFormat format, SoftTexture** ppTexture) {
    ORV_TRACE("SoftTexture::create");
    if (pW == nullptr || pH == nullptr || ppTexture == nullptr ||
        (format != kSoftTexA8R8G8B8 && format != kSoftTexR8G8B8)) {
        return kSoftErrInvalidParams;
    }
    *ppTexture = nullptr;
    // The limit is tested before rounding, which is enough because kMaxSide is itself a power of
    // two: 1025 becomes 2048, never more. From here on a failure leaves *ppTexture null and both
    // sizes as the caller passed them.
    if (*pW > kMaxSide || *pH > kMaxSide) {
        return kSoftErrInvalidParams;
    }
    const int nW = roundUpToPowerOfTwo(*pW);
    const int nH = roundUpToPowerOfTwo(*pH);
    SoftTexture* pTexture = new (std::nothrow) SoftTexture(nW, nH, format);
    if (pTexture == nullptr) {
        return kSoftErrOutOfMemory;
    }
    *pW = nW;
    *pH = nH;
    *ppTexture = pTexture;
    return kSoftOk;
}

SoftTexture::SoftTexture(int nW, int nH, SoftTextureFormat format)
    : m_nWidth(nW), m_nHeight(nH), m_format(format), m_nPitch(0), m_bLocked(false) {
    ORV_TRACE("SoftTexture::SoftTexture");
    // Rows start on 4-byte boundaries, as surface rows usually do.
    m_nPitch = (nW * getBytesPerTexel() + 3) & ~3;
    // The pitch is a multiple of 4, so the division is exact: a 24-bit row of 2 texels takes 6
    // bytes, padded to 8, or 2 words.
    m_aBits.assign(size_t(m_nPitch / 4) * size_t(nH), 0u);
}

SoftPixelFormat SoftTexture::getPixelFormat() const {
    if (m_format == kSoftTexA8R8G8B8) {
        return SoftPixelFormat{32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    }
    return SoftPixelFormat{24, 0, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
}

SoftResult SoftTexture::lock(void** ppBits, int* pPitch) {
    ORV_TRACE("SoftTexture::lock");
    if (ppBits == nullptr || pPitch == nullptr) {
        return kSoftErrInvalidParams;
    }
    if (m_bLocked) {
        return kSoftErrLockState;
    }
    m_bLocked = true;
    *ppBits = m_aBits.data();
    *pPitch = m_nPitch;
    return kSoftOk;
}

SoftResult SoftTexture::unlock() {
    ORV_TRACE("SoftTexture::unlock");
    if (!m_bLocked) {
        return kSoftErrLockState;
    }
    m_bLocked = false;
    return kSoftOk;
}

void SoftTexture::extendEdges(int nW, int nH) {
    ORV_TRACE("SoftTexture::extendEdges");
    nW = nW < m_nWidth ? nW : m_nWidth;
    nH = nH < m_nHeight ? nH : m_nHeight;
    if (nW <= 0 || nH <= 0) {
        return;
    }
    const int nBytes = getBytesPerTexel();
    uint8_t* pBits = reinterpret_cast<uint8_t*>(m_aBits.data());
    // Columns go first because the rows below are copied whole from the last row, which must
    // already be extended. With a 3 x 2 area in a 4 x 4 texture, column 3 of rows 0 and 1 is
    // filled, then rows 2 and 3 repeat row 1.
    if (nW < m_nWidth) {
        for (int y = 0; y < nH; ++y) {
            uint8_t* pRow = pBits + size_t(y) * size_t(m_nPitch);
            const uint8_t* pEdge = pRow + (nW - 1) * nBytes;
            for (int x = nW; x < m_nWidth; ++x) {
                std::memcpy(pRow + x * nBytes, pEdge, size_t(nBytes));
            }
        }
    }
    const uint8_t* pLastRow = pBits + size_t(nH - 1) * size_t(m_nPitch);
    for (int y = nH; y < m_nHeight; ++y) {
        std::memcpy(pBits + size_t(y) * size_t(m_nPitch), pLastRow, size_t(m_nWidth * nBytes));
    }
}
