/*
 * Holds a heap pixel buffer for a producer to draw into and copies it into one lasting Image at
 * each publish. setFormat has to give a positive size before publish returns an image. A new size
 * or new masks pass through release, which drops the image too, so the next publish starts another
 * one.
 */
#include "fenlow/graphics/frameimage.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <cstdlib>

using ORV::SmartPtr;

FrameImage::FrameImage()
    : m_pPixels(nullptr), m_nWidth(0), m_nHeight(0), m_nRMask(0), m_nGMask(0), m_nBMask(0), m_nAMask(0) {}

FrameImage::~FrameImage() {
    std::free(m_pPixels);
}

void FrameImage::setFormat(int nW, int nH, uint32_t nRMask, uint32_t nGMask, uint32_t nBMask,
                           uint32_t nAMask) {
    ORV_TRACE("FrameImage::setFormat");
    nW = nW > 0 ? nW : 0;
    nH = nH > 0 ? nH : 0;
    // Callers may repeat the same format for each frame: buffer, contents and published image all
    // stay.
    if (m_pPixels != nullptr && nW == m_nWidth && nH == m_nHeight && nRMask == m_nRMask &&
        nGMask == m_nGMask && nBMask == m_nBMask && nAMask == m_nAMask) {
        return;
    }
    release();
    if (nW > 0 && nH > 0) {
        m_pPixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(nW) * nH, sizeof(uint32_t)));
        ORV_ASSERT(m_pPixels);
        // Set only beside a real buffer. A request of 0 x 5 keeps the 0 x 0 left by release.
        m_nWidth = nW;
        m_nHeight = nH;
    }
    m_nRMask = nRMask;
    m_nGMask = nGMask;
    m_nBMask = nBMask;
    m_nAMask = nAMask;
}

void FrameImage::release() {
    ORV_TRACE("FrameImage::release");
    std::free(m_pPixels);
    m_pPixels = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
    m_pImage = nullptr;
}

SmartPtr<Image> FrameImage::publish() {
    ORV_TRACE("FrameImage::publish");
    if (m_pPixels == nullptr) {
        return nullptr;
    }
    // A view of the buffer for the moment of the copy only: the image handed out never points
    // into memory that this object frees.
    SmartPtr<Image> pView = GameApp::get()->createImageFromPixels(
        m_pPixels, m_nWidth, m_nHeight, 32, getPitch(), m_nRMask, m_nGMask, m_nBMask, m_nAMask);
    if (m_pImage == nullptr) {
        // The conversion, even to the same format, yields a new image with its own pixels, where
        // the view would still point into m_pPixels.
        m_pImage = pView->convertToFormat(pView->getPixelFormat());
    } else {
        m_pImage->copy(pView, 0, 0);
    }
    return m_pImage;
}
