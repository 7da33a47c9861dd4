/*
 * Implements images over plain Color vectors, with the picture format and the factory that feed
 * them. Each image views a rectangle of a MemSurface, and its pixel loops reach that surface
 * through stored, which adds the view's origin and insists on a lock. Colour key, image alpha and
 * scale live in the surface, so images that share one see the same values, and code that replaces
 * a surface must carry them over. Blits, copies and alpha blends run through transfer, which clips
 * and locks once and leaves the arithmetic for one pixel to a callback.
 */
#include "support/mem_image.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using ORV::SmartPtr;
using ORV::String;

namespace qoxtest {

// Without alpha the fill's own alpha is dropped for 255, so such a surface starts out with opaque
// pixels whatever colour was given.
MemSurface::MemSurface(int nW, int nH, bool bAlpha, Color fill)
    : m_nWidth(nW), m_nHeight(nH), m_bAlpha(bAlpha), m_bHasKey(false), m_key(), m_nAlpha(255), m_fScale(1.0f),
      m_pixels(static_cast<size_t>(nW) * nH, bAlpha ? fill : Color(fill.r, fill.g, fill.b, 255)) {}

Color& MemSurface::at(int nX, int nY) {
    ORV_ASSERT(nX >= 0 && nY >= 0 && nX < m_nWidth && nY < m_nHeight);
    return m_pixels[static_cast<size_t>(nY) * m_nWidth + nX];
}

// Starts with a 0 x 0 surface rather than none, because accessors such as hasAlpha and getScale
// dereference m_pSurface unchecked.
MemImage::MemImage()
    : m_nGeometryChanges(0), m_nPixelChanges(0), m_nUnshares(0),
      m_pSurface(new MemSurface(0, 0, false, Color())), m_nLockDepth(0) {}

MemImage::MemImage(const String& sName, bool bDisplayFormat, bool bAlphaCompanion) : MemImage() {
    load(sName, bDisplayFormat, bAlphaCompanion);
}

MemImage::MemImage(int nW, int nH, bool bAlpha, Color fill) : MemImage() {
    setSurface(new MemSurface(nW, nH, bAlpha, fill));
}

// Coordinates are relative to the stored area, not to the canvas. With the view's origin at (10,
// 4), stored pixel (2, 1) is surface pixel (12, 5). The result refers into the surface, so a write
// through it shows in the other images that view that pixel.
Color& MemImage::stored(int nX, int nY) {
    ORV_ASSERT(m_nLockDepth > 0);
    ORV_ASSERT(nX >= 0 && nY >= 0 && nX < m_nPixelWidth && nY < m_nPixelHeight);
    return m_pSurface->at(m_nSurfaceX + nX, m_nSurfaceY + nY);
}

void MemImage::setSurface(MemSurface* pSurface) {
    m_pSurface = pSurface;
    m_nSurfaceX = 0;
    m_nSurfaceY = 0;
    m_nPixelWidth = pSurface->m_nWidth;
    m_nPixelHeight = pSurface->m_nHeight;
    setCanvas(0, 0, pSurface->m_nWidth, pSurface->m_nHeight);
}

void MemImage::unlock() {
    ORV_ASSERT(m_nLockDepth > 0);
    --m_nLockDepth;
}

namespace {

MemImage* asMem(Image* pImage) {
    MemImage* pMem = dynamic_cast<MemImage*>(pImage);
    ORV_ASSERT(pMem != nullptr);
    return pMem;
}

} // namespace

// The target point names where the source's insertion point goes, hence the subtraction before
// clipping. When clipBlit returns false, nothing has been locked yet and nothing is drawn. An
// image may be its own source, since the lock is a counter and then stands at 2.
template <class F>
void MemImage::transfer(Image* pSrcImage, const Rect& srcRect, int nX, int nY, F fnPixel) {
    MemImage* pSrc = asMem(pSrcImage);
    int nSX = srcRect.left;
    int nSY = srcRect.top;
    int nW = srcRect.getWidth();
    int nH = srcRect.getHeight();
    nX -= pSrc->getInsPointX();
    nY -= pSrc->getInsPointY();
    if (!clipBlit(pSrc, nSX, nSY, nW, nH, nX, nY)) {
        return;
    }
    lock();
    pSrc->lock();
    for (int j = 0; j < nH; ++j) {
        for (int i = 0; i < nW; ++i) {
            fnPixel(pSrc, pSrc->readPixel(nSX + i, nSY + j), nX + i, nY + j);
        }
    }
    pSrc->unlock();
    unlock();
}

void MemImage::blit(Image* pSrcImage, const Rect& srcRect, int nX, int nY) {
    transfer(pSrcImage, srcRect, nX, nY, [this](MemImage* pSrc, Color s, int nDX, int nDY) {
        // Key pixels are skipped before any blending, so the target keeps both its colour and its
        // alpha there.
        if (pSrc->hasColorKey() && s == pSrc->getColorKey()) {
            return;
        }
        Color& d = stored(nDX, nDY);
        // The pixel's own alpha is used when the source has alpha, else the image-wide value. With
        // alpha 128, 200 over 100 gives (200 * 128 + 100 * 127) / 255 = 150. The target's alpha
        // survives only when both images have alpha; otherwise it becomes 255.
        int nA = pSrc->hasAlpha() ? s.a : pSrc->getAlpha();
        d = Color((s.r * nA + d.r * (255 - nA)) / 255, (s.g * nA + d.g * (255 - nA)) / 255,
                  (s.b * nA + d.b * (255 - nA)) / 255, hasAlpha() && pSrc->hasAlpha() ? d.a : 255);
    });
}

// Replaces target pixels outright, alpha included, with no regard to colour key or image alpha;
// writePixel turns the alpha into 255 when the target has none.
void MemImage::copy(Image* pSrcImage, const Rect& srcRect, int nX, int nY) {
    transfer(pSrcImage, srcRect, nX, nY,
             [this](MemImage*, Color s, int nDX, int nDY) { writePixel(nDX, nDY, s); });
}

void MemImage::fill(Color color) {
    lock();
    for (int nY = 0; nY < m_nPixelHeight; ++nY) {
        for (int nX = 0; nX < m_nPixelWidth; ++nX) {
            writePixel(nX, nY, color);
        }
    }
    unlock();
}

PixelFormat MemImage::getPixelFormat() {
    return PixelFormat(32, hasAlpha() ? 0xFF000000u : 0u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
}

// Of the format only the presence of alpha matters here, since pixels stay Colors whatever the
// masks say. Going through readPixel and writePixel makes the alpha 255 when either side lacks it.
SmartPtr<Image> MemImage::convertToFormat(const PixelFormat& format) {
    SmartPtr<MemImage> pNew(new MemImage(m_nPixelWidth, m_nPixelHeight, format.hasAlpha(), Color()));
    lock();
    pNew->lock();
    for (int nY = 0; nY < m_nPixelHeight; ++nY) {
        for (int nX = 0; nX < m_nPixelWidth; ++nX) {
            pNew->writePixel(nX, nY, readPixel(nX, nY));
        }
    }
    pNew->unlock();
    unlock();
    pNew->copyAttributes(this);
    return pNew;
}

void MemImage::setColorKey(Color key) {
    m_pSurface->m_bHasKey = true;
    // The key gets alpha 255 because readPixel reports that for surfaces without alpha, and blit
    // compares whole colours.
    m_pSurface->m_key = Color(key.r, key.g, key.b, 255);
}

// The constructor and writePixel keep 255 in surfaces without alpha, so raising the flag leaves
// those pixels opaque.
void MemImage::addAlpha() {
    materialize();
    m_pSurface->m_bAlpha = true;
}

void MemImage::removeAlpha() {
    materialize();
    // The stored values are overwritten too, not just hidden by the flag, so a later addAlpha does
    // not bring the old transparency back.
    for (Color& c : m_pSurface->m_pixels) {
        c.a = 255;
    }
    m_pSurface->m_bAlpha = false;
}

void MemImage::blendAlpha(Image* pSrcImage, int nSrcX, int nSrcY, int nW, int nH, int nX, int nY) {
    transfer(pSrcImage, Rect(nSrcX, nSrcY, nSrcX + nW, nSrcY + nH), nX, nY,
             [this](MemImage*, Color s, int nDX, int nDY) {
                 int nSA = s.a;
                 // Also keeps the division below from meeting zero, which would happen with a
                 // fully transparent target pixel.
                 if (nSA == 0) {
                     return;
                 }
                 Color& d = stored(nDX, nDY);
                 // The target keeps at most the share the source leaves free, so nU never exceeds
                 // 255. With source alpha 100 over target alpha 200, nO is 155 and nU 255; red 200
                 // over red 50 becomes (50 * 155 + 200 * 100) / 255 = 108.
                 int nO = std::min<int>(d.a, 255 - nSA);
                 int nU = nSA + nO;
                 d = Color((d.r * nO + s.r * nSA) / nU, (d.g * nO + s.g * nSA) / nU,
                           (d.b * nO + s.b * nSA) / nU, std::min(nU, 255));
             });
}

// Takes over the surface alone; the view's origin, stored size and canvas offset stay as they
// were.
void MemImage::shareSurface(Image* pOther) {
    m_pSurface = asMem(pOther)->m_pSurface;
}

void MemImage::setPixelArea(int nX, int nY, int nW, int nH) {
    MemSurface* pOld = m_pSurface;
    SmartPtr<MemSurface> pNew(
        new MemSurface(nW, nH, pOld->m_bAlpha, pOld->m_bAlpha ? Color(0, 0, 0, 0) : Color()));
    pNew->m_bHasKey = pOld->m_bHasKey;
    pNew->m_key = pOld->m_key;
    pNew->m_nAlpha = pOld->m_nAlpha;
    pNew->m_fScale = pOld->m_fScale;
    // Shift from old to new stored coordinates. If the stored area began at canvas x = 2 and now
    // begins at 0, nDX is 2 and old column 0 lands in column 2. Pixels that fall outside the new
    // area are dropped, and uncovered ones keep the fill.
    int nDX = m_nOffsetX - nX;
    int nDY = m_nOffsetY - nY;
    lock();
    for (int j = 0; j < m_nPixelHeight; ++j) {
        for (int i = 0; i < m_nPixelWidth; ++i) {
            if (nDX + i >= 0 && nDY + j >= 0 && nDX + i < nW && nDY + j < nH) {
                pNew->at(nDX + i, nDY + j) = stored(i, j);
            }
        }
    }
    unlock();
    // Only now may the view change, because stored relied on the old surface, origin and size
    // during the copying.
    m_pSurface = pNew;
    m_nSurfaceX = 0;
    m_nSurfaceY = 0;
    m_nPixelWidth = nW;
    m_nPixelHeight = nH;
    m_nOffsetX = nX;
    m_nOffsetY = nY;
}

void MemImage::loadFile(const String& sName, bool bDisplayFormat, bool bAlphaCompanion) {
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp != nullptr);
    const char* pSuffixes[] = {"", ".img", nullptr};
    String sPath = pApp->getResourcePath(sName.c_str(), pSuffixes);
    if (sPath == "") {
        ORV_THROW(ORV::BadParmException,
                  String::format("MemImage::loadFile : resource %s not found", sName.c_str()).c_str());
    }
    SmartPtr<ORV::Resource> pRes = pApp->getResource(sPath.c_str());
    std::string sData(pRes->getData(), pRes->getSize());
    int nW = 0;
    int nH = 0;
    int nAlpha = 0;
    size_t nHeader = sData.find('\n') + 1; // 0 when there is no line end
    // Negative sizes are refused before the cast to size_t could make them huge. The length must
    // match exactly: a 2 x 3 picture has a 13-byte header and 24 pixel bytes, 37 in all.
    if (nHeader == 0 ||
        std::sscanf(sData.substr(0, nHeader).c_str(), "MEMIMG %d %d %d", &nW, &nH, &nAlpha) != 3 || nW < 0 ||
        nH < 0 || sData.size() != nHeader + static_cast<size_t>(nW) * nH * 4) {
        ORV_THROW(ORV::ResourceException,
                  String::format("MemImage::loadFile : bad picture %s", sPath.c_str()).c_str());
    }
    SmartPtr<MemSurface> pSurface(new MemSurface(nW, nH, nAlpha != 0, Color()));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(sData.data()) + nHeader;
    for (int nY = 0; nY < nH; ++nY) {
        for (int nX = 0; nX < nW; ++nX, p += 4) {
            pSurface->at(nX, nY) = Color(p[0], p[1], p[2], nAlpha ? p[3] : 255);
        }
    }
    // Done last, so a missing or malformed picture throws while the image still has its former
    // surface.
    setSurface(pSurface);
}

Color MemImage::readPixel(int nX, int nY) {
    Color c = stored(nX, nY);
    if (!m_pSurface->m_bAlpha) {
        c.a = 255;
    }
    return c;
}

void MemImage::writePixel(int nX, int nY, Color color) {
    if (!m_pSurface->m_bAlpha) {
        color.a = 255;
    }
    stored(nX, nY) = color;
}

// Copies just the viewed rectangle into a surface of its own and moves the view's origin to 0, 0;
// stored size and canvas offset remain valid.
void MemImage::unshare() {
    ++m_nUnshares;
    MemSurface* pOld = m_pSurface;
    SmartPtr<MemSurface> pNew(new MemSurface(m_nPixelWidth, m_nPixelHeight, pOld->m_bAlpha, Color()));
    pNew->m_bHasKey = pOld->m_bHasKey;
    pNew->m_key = pOld->m_key;
    pNew->m_nAlpha = pOld->m_nAlpha;
    pNew->m_fScale = pOld->m_fScale;
    lock();
    for (int j = 0; j < m_nPixelHeight; ++j) {
        for (int i = 0; i < m_nPixelWidth; ++i) {
            pNew->at(i, j) = stored(i, j);
        }
    }
    unlock();
    m_pSurface = pNew;
    m_nSurfaceX = 0;
    m_nSurfaceY = 0;
}

void MemImage::flipPixelsX() {
    lock();
    for (int j = 0; j < m_nPixelHeight; ++j) {
        // Stops at the middle, since going on would swap each pair back. With width 5, columns 0
        // and 4 and columns 1 and 3 change places and column 2 stays.
        for (int i = 0; i < m_nPixelWidth / 2; ++i) {
            std::swap(stored(i, j), stored(m_nPixelWidth - 1 - i, j));
        }
    }
    unlock();
}

void MemImage::flipPixelsY() {
    lock();
    for (int j = 0; j < m_nPixelHeight / 2; ++j) {
        for (int i = 0; i < m_nPixelWidth; ++i) {
            std::swap(stored(i, j), stored(i, m_nPixelHeight - 1 - j));
        }
    }
    unlock();
}

// ---- MemImageFactory ----

Image* MemImageFactory::load(const String& sName) {
    // Recorded before loading, so a name whose load throws is counted too.
    ++m_nLoads;
    m_names.push_back(sName.c_str());
    return new MemImage(sName, true, true);
}

// Looks for a path only and does not parse the picture, so true is no promise that loading
// succeeds.
bool MemImageFactory::exists(const String& sName) {
    const char* pSuffixes[] = {".img", "", ".subimage", nullptr};
    return GameApp::get()->getResourcePath(sName.c_str(), pSuffixes) != "";
}

SmartPtr<Image> MemImageFactory::load(const String& sName, bool bDisplayFormat) {
    ++m_nLoads;
    m_names.push_back(sName.c_str());
    return SmartPtr<Image>(new MemImage(sName, bDisplayFormat, true));
}

namespace {

// Shifts the masked bits down without scaling them, so masks should be 8 bits wide: 0x80402010
// with mask 0x00FF0000 gives 0x40. A zero mask has no lowest bit to search for and yields 255,
// which makes pixels without an alpha mask opaque.
int channel(uint32_t nValue, uint32_t nMask) {
    if (nMask == 0) {
        return 255;
    }
    int nShift = 0;
    while (((nMask >> nShift) & 1u) == 0) {
        ++nShift;
    }
    return static_cast<int>((nValue & nMask) >> nShift);
}

} // namespace

SmartPtr<Image> MemImageFactory::createFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                                  uint32_t nRMask, uint32_t nGMask, uint32_t nBMask,
                                                  uint32_t nAMask) {
    ORV_ASSERT(nDepth == 32);
    SmartPtr<MemImage> pImage(new MemImage(nW, nH, nAMask != 0, Color()));
    pImage->lock();
    for (int nY = 0; nY < nH; ++nY) {
        const unsigned char* pRow =
            static_cast<const unsigned char*>(pPixels) + static_cast<size_t>(nY) * nPitch;
        for (int nX = 0; nX < nW; ++nX) {
            uint32_t nValue;
            // memcpy because a row may begin at an address not aligned for uint32_t; nPitch counts
            // bytes and may exceed nW * 4.
            std::memcpy(&nValue, pRow + nX * 4, 4);
            pImage->writePixel(nX, nY,
                               Color(channel(nValue, nRMask), channel(nValue, nGMask),
                                     channel(nValue, nBMask), channel(nValue, nAMask)));
        }
    }
    pImage->unlock();
    return pImage;
}

SmartPtr<Image> MemImageFactory::createImage(int nW, int nH, bool bWithAlpha) {
    // Sizes below 1 are raised, so a request for 0 x 5 gives 1 x 5.
    return SmartPtr<Image>(new MemImage(std::max(nW, 1), std::max(nH, 1), bWithAlpha,
                                        bWithAlpha ? Color(0, 0, 0, 0) : Color(0, 0, 0, 255)));
}

SmartPtr<Image> MemImageFactory::createEmpty() {
    return SmartPtr<Image>(new MemImage());
}

// Writes four bytes a pixel even without alpha, as loadFile expects. The vector must hold exactly
// nW * nH pixels, or loadFile refuses the result.
std::string encodeMemPicture(int nW, int nH, bool bAlpha, const std::vector<Color>& pixels) {
    std::string sOut =
        "MEMIMG " + std::to_string(nW) + " " + std::to_string(nH) + " " + (bAlpha ? "1" : "0") + "\n";
    for (const Color& c : pixels) {
        sOut += static_cast<char>(c.r);
        sOut += static_cast<char>(c.g);
        sOut += static_cast<char>(c.b);
        sOut += static_cast<char>(c.a);
    }
    return sOut;
}

} // namespace qoxtest
