// FrameImage: a 32-bit pixel buffer that a frame producer (the video player, the Flash host)
// renders into, and the one Image through which it publishes the frames.
//
// The published image owns a copy of the pixels, refreshed in place at every publish: it stays
// valid after the producer and its buffer are gone, and every publish overwrites what it showed
// before (its users see the new frame; the video driver uploads it again). A change of size or
// layout starts a new image; the old one keeps its last frame.
//
// Owns the buffer; shares the published image with whoever holds it. Main thread only.
#pragma once

#include "fenlow/graphics/image.h"
#include "orv2/refcount.h"

#include <cstdint>

class FrameImage {
public:
    // No buffer.
    FrameImage();
    ~FrameImage();
    FrameImage(const FrameImage&) = delete;
    FrameImage& operator=(const FrameImage&) = delete;

    // Allocates nW x nH pixels (sizes below 0 count as 0) laid out by the masks, unless the
    // buffer already has that size and layout. The contents are undefined until written.
    void setFormat(int nW, int nH, uint32_t nRMask, uint32_t nGMask, uint32_t nBMask, uint32_t nAMask);
    // Frees the buffer and forgets the published image (which its holders keep).
    void release();

    // Row-major pixels, getPitch bytes per row; null while there is no buffer.
    uint32_t* getPixels() { return m_pPixels; }
    int getPitch() const { return m_nWidth * 4; }
    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }

    // Copies the buffer into the published image (made through GameApp::createImageFromPixels
    // on first use) and returns that image; null while the buffer is empty.
    ORV::SmartPtr<Image> publish();

private:
    uint32_t* m_pPixels; // owned, m_nWidth x m_nHeight; null when empty
    int m_nWidth;        // pixels per row
    int m_nHeight;       // rows
    uint32_t m_nRMask;   // channel masks of a pixel value
    uint32_t m_nGMask;
    uint32_t m_nBMask;
    uint32_t m_nAMask;             // 0: no alpha
    ORV::SmartPtr<Image> m_pImage; // the published image; null until the first publish
};
