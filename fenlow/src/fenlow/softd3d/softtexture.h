// SoftTexture: a texture of the software 3D device: a power-of-two rectangle of texels in one of
// two layouts (32-bit 0xAARRGGBB, or 24-bit without alpha, read as opaque), written by the
// caller between lock and unlock and sampled by SoftDevice while it is bound to a stage.
//
// Owns its texel memory, which starts zeroed (transparent black). Textures do not depend on a
// device: whoever creates one deletes it, and must unbind it from a device (setTexture with
// null) before deleting it if that device is going to draw again without binding another.
// Main thread only.
#pragma once

#include "fenlow/softd3d/softtypes.h"

#include <cstdint>
#include <vector>

class SoftTexture {
public:
    // The largest side offered.
    static const int kMaxSide = 2048;

    // Makes a texture of at least *pW x *pH texels: each side rounded up to a power of two
    // (sizes below 1 count as 1). On success *pW and *pH hold the real size and *ppTexture the
    // new texture, owned by the caller. Sides beyond kMaxSide give kSoftErrInvalidParams.
    static SoftResult create(int* pW, int* pH, SoftTextureFormat format, SoftTexture** ppTexture);
    ~SoftTexture() {}
    SoftTexture(const SoftTexture&) = delete;
    SoftTexture& operator=(const SoftTexture&) = delete;

    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    SoftTextureFormat getFormat() const { return m_format; }
    // Bits per pixel and channel masks of the layout.
    SoftPixelFormat getPixelFormat() const;
    int getBytesPerTexel() const { return m_format == kSoftTexA8R8G8B8 ? 4 : 3; }

    // The whole texel memory for writing: first texel and bytes per row. A locked texture
    // cannot be locked again (kSoftErrLockState).
    SoftResult lock(void** ppBits, int* pPitch);
    // kSoftErrLockState when not locked.
    SoftResult unlock();
    bool isLocked() const { return m_bLocked; }

    // Fills every texel outside the top-left nW x nH area with a copy of the nearest texel
    // inside it (right of the area: the last texel of its row; below: the last row), so that
    // filtering at the area's edges reads the edge's own colours. Sizes are clamped to the
    // texture; an empty area leaves everything as it is.
    void extendEdges(int nW, int nH);

    // For the device's sampler: the texel memory and the bytes per row.
    const uint8_t* getBits() const { return reinterpret_cast<const uint8_t*>(m_aBits.data()); }
    int getPitch() const { return m_nPitch; }

private:
    SoftTexture(int nW, int nH, SoftTextureFormat format);

    int m_nWidth;                  // texels per row, a power of two
    int m_nHeight;                 // rows, a power of two
    SoftTextureFormat m_format;    // layout of a texel
    int m_nPitch;                  // bytes per row
    std::vector<uint32_t> m_aBits; // texel memory, row after row, in words so 32-bit texels read as such
    bool m_bLocked;                // between lock and unlock
};
