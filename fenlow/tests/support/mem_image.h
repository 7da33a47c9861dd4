// An in-memory Image for tests that need real pixels without SDL: MemImage keeps its pixels as
// Colors in a shared, reference-counted MemSurface, and MemImageFactory makes and loads such
// images. Pixel access checks that the image is locked and that coordinates lie inside the
// surface, so a fault in Image's own pixel loops fails the test instead of reading stray memory.
//
// Picture resources for MemImage use a tiny format of their own, made by encodeMemPicture: the
// text "MEMIMG <w> <h> <alpha 0|1>\n" followed by w x h pixels of four bytes r, g, b, a, row by
// row. loadFile finds the picture under the name itself or the name + ".img".
#pragma once

#include "fenlow/graphics/image.h"
#include "orv2/refcount.h"

#include <string>
#include <vector>

namespace qoxtest {

// Backing pixels that several MemImages may view.
class MemSurface : public ORV::RefCountedObject {
public:
    MemSurface(int nW, int nH, bool bAlpha, Color fill);

    Color& at(int nX, int nY);

    int m_nWidth;                // columns
    int m_nHeight;               // rows
    bool m_bAlpha;               // pixels carry alpha (else alpha reads as 255)
    bool m_bHasKey;              // a colour key is set
    Color m_key;                 // the colour key
    int m_nAlpha;                // per-image alpha 0..255
    float m_fScale;              // pixel scale
    std::vector<Color> m_pixels; // row by row
};

class MemImage : public Image {
public:
    using Image::blit;
    using Image::copy;

    // No pixels.
    MemImage();
    // Loaded by name through Image::load.
    MemImage(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion);
    // A fresh nW x nH surface filled with the colour; canvas = stored size.
    MemImage(int nW, int nH, bool bAlpha, Color fill);

    void setScale(float fScale) override { m_pSurface->m_fScale = fScale; }
    float getScale() override { return m_pSurface->m_fScale; }
    void blit(Image* pSrc, const Rect& srcRect, int nX, int nY) override;
    void copy(Image* pSrc, const Rect& srcRect, int nX, int nY) override;
    void fill(Color color) override;
    PixelFormat getPixelFormat() override;
    ORV::SmartPtr<Image> convertToFormat(const PixelFormat& format) override;
    bool hasAlpha() override { return m_pSurface->m_bAlpha; }
    bool hasColorKey() override { return m_pSurface->m_bHasKey; }
    void setColorKey(Color key) override;
    Color getColorKey() override { return m_pSurface->m_key; }
    void addAlpha() override;
    void removeAlpha() override;
    void setAlpha(int nAlpha) override { m_pSurface->m_nAlpha = nAlpha; }
    int getAlpha() override { return m_pSurface->m_nAlpha; }
    void invalidateGeometry() override { ++m_nGeometryChanges; }
    void invalidatePixels() override { ++m_nPixelChanges; }
    void blendAlpha(Image* pSrc, int nSrcX, int nSrcY, int nW, int nH, int nX, int nY) override;
    void shareSurface(Image* pOther) override;
    void setPixelArea(int nX, int nY, int nW, int nH) override;
    void loadFile(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion) override;
    Color readPixel(int nX, int nY) override;
    void writePixel(int nX, int nY, Color color) override;
    void lock() override { ++m_nLockDepth; }
    void unlock() override;
    void unshare() override;
    void flipPixelsX() override;
    void flipPixelsY() override;

    MemSurface* getSurface() const { return m_pSurface; }
    int getLockDepth() const { return m_nLockDepth; }

    int m_nGeometryChanges; // invalidateGeometry calls
    int m_nPixelChanges;    // invalidatePixels calls
    int m_nUnshares;        // unshare calls

private:
    // Clips the source rectangle to canvas point (nX, nY) as blit places it and calls
    // fnPixel(source, source pixel, stored x, stored y) for each pixel that lands.
    template <class F>
    void transfer(Image* pSrcImage, const Rect& srcRect, int nX, int nY, F fnPixel);
    // The surface pixel behind stored pixel (x, y); asserts the lock and the surface bounds.
    Color& stored(int nX, int nY);
    // Takes a new surface with the stored pixels at its origin and the canvas at its size.
    void setSurface(MemSurface* pSurface);

    ORV::SmartPtr<MemSurface> m_pSurface; // the backing pixels, maybe shared
    int m_nLockDepth;                     // lock() minus unlock() calls
};

// Makes MemImages; counts the loads by name.
class MemImageFactory : public ImageFactory {
public:
    MemImageFactory() : m_nLoads(0) {}

    Image* load(const ORV::String& sName) override;
    bool exists(const ORV::String& sName) override;
    ORV::SmartPtr<Image> load(const ORV::String& sName, bool bDisplayFormat) override;
    // Copies 32-bit pixels with the given masks (a test double: real factories wrap them).
    ORV::SmartPtr<Image> createFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                          uint32_t nRMask, uint32_t nGMask, uint32_t nBMask,
                                          uint32_t nAMask) override;
    ORV::SmartPtr<Image> createImage(int nW, int nH, bool bWithAlpha) override;
    ORV::SmartPtr<Image> createEmpty() override;

    int m_nLoads;                     // images loaded by name
    std::vector<std::string> m_names; // the names loaded, in order
};

// The bytes of a MemImage picture of nW x nH pixels given row by row.
std::string encodeMemPicture(int nW, int nH, bool bAlpha, const std::vector<Color>& pixels);

} // namespace qoxtest
