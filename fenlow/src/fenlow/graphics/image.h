// Image: the engine's abstract, reference-counted picture (what a sprite shows, what fonts draw
// glyphs from, what animation scripts cut, flip and blit); and ImageFactory, the abstract maker
// and loader of images that the platform hands out.
//
// An image separates its logical picture, the canvas, from the pixels it actually stores: the
// stored pixels are a rectangle placed at an offset inside a possibly larger canvas (artwork is
// kept with its transparent border trimmed), and they are themselves a rectangle of a backing
// surface that several images may share (the sub-images of a sprite sheet, clones). Mirroring
// changes the geometry at once but the pixels only when pixels are next worked on
// (materialize), and a shared image gets a private copy of its pixels at its first change.
//
// Three coordinate frames, never to be mixed up:
// - canvas: (0, 0) is the canvas's top-left corner; getPixel, setPixel, isTransparentAt, the
//   blit targets and setCanvas use it;
// - stored: canvas minus the offset, (0, 0) is the first stored pixel; readPixel, writePixel,
//   isPixelTransparent, the row and column tests and the span tests use it;
// - insertion-relative: canvas minus the insertion point; getRect and getPixelRect answer in it,
//   and sprites and the renderer place an image by it.
//
// The base implements the geometry, flips, sub-images, blit clipping, the pixel operations
// built on single-pixel access and the loading of the side files "<name>.subimage" and
// "<name>.spec"; the concrete class (SDLImage) stores, locks and converts pixels through the
// pure operations. A concrete class that overrides one form of blit or copy brings the other
// back with "using Image::blit;" / "using Image::copy;". Main thread only.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "fenlow/core/rescache.h"
#include "fenlow/platform/videodriver.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

#include <cstdint>

class Image : public ORV::RefCountedObject {
public:
    // Reference count 0, empty name, every size, position and flag 0 or false.
    Image();
    ~Image() override {}

    // ---- Operations of the concrete class ----

    // Pixel scale of the stored pixels, 1.0 by default.
    virtual void setScale(float fScale) = 0;
    virtual float getScale() = 0;
    // Draws the source rectangle (source canvas coordinates) so that the source's insertion
    // point lands on canvas point (nX, nY), blending by the source's alpha or colour key.
    virtual void blit(Image* pSrc, const Rect& srcRect, int nX, int nY) = 0;
    // The whole source canvas.
    virtual void blit(Image* pSrc, int nX, int nY);
    // As blit, but the pixels and their alpha are copied without blending.
    virtual void copy(Image* pSrc, const Rect& srcRect, int nX, int nY) = 0;
    virtual void copy(Image* pSrc, int nX, int nY);
    // Every stored pixel becomes the colour.
    virtual void fill(Color color) = 0;
    virtual PixelFormat getPixelFormat() = 0;
    // A new image with the pixels in that format and this image's attributes.
    virtual ORV::SmartPtr<Image> convertToFormat(const PixelFormat& format) = 0;
    // The stored pixels carry per-pixel alpha.
    virtual bool hasAlpha() = 0;
    virtual bool hasColorKey() = 0;
    // The colour drawn as transparent.
    virtual void setColorKey(Color key) = 0;
    virtual Color getColorKey() = 0;
    // Converts the stored pixels to a layout with / without alpha.
    virtual void addAlpha() = 0;
    virtual void removeAlpha() = 0;
    // Alpha 0..255 applied to the whole image when it is drawn.
    virtual void setAlpha(int nAlpha) = 0;
    virtual int getAlpha() = 0;
    // The placement of the pixels changed (flip, canvas); nothing here.
    virtual void invalidateGeometry() {}
    // The pixel contents changed; nothing here.
    virtual void invalidatePixels() {}
    // Composites the source rectangle (source canvas coordinates) with alpha onto this image
    // with alpha, at canvas point (nX, nY) as blit places it.
    virtual void blendAlpha(Image* pSrc, int nSrcX, int nSrcY, int nW, int nH, int nX, int nY) = 0;
    // This image views the backing surface of pOther.
    virtual void shareSurface(Image* pOther) = 0;
    // Reallocates the stored pixels to cover the canvas area (nX, nY, nW, nH), keeping the
    // existing pixels in place; the canvas stays.
    virtual void setPixelArea(int nX, int nY, int nW, int nH) = 0;
    // Reads the stored pixels from the image resource of that name; afterwards canvas = stored
    // size at offset (0, 0).
    virtual void loadFile(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion) = 0;
    // Single stored pixels of a locked image; no bounds check (the caller's limit).
    virtual Color readPixel(int nX, int nY) = 0;
    virtual void writePixel(int nX, int nY, Color color) = 0;
    // Bracket every pixel access of one operation.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // A private copy of shared stored pixels.
    virtual void unshare() = 0;
    // Mirror the stored pixels left-right / top-bottom.
    virtual void flipPixelsX() = 0;
    virtual void flipPixelsY() = 0;

    // ---- Geometry ----

    // Canvas size.
    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    void getSize(int& nW, int& nH) const {
        nW = m_nWidth;
        nH = m_nHeight;
    }
    Point getSize() const { return Point(float(m_nWidth), float(m_nHeight)); }
    // Height when bVertical, else width.
    int getDimension(bool bVertical) const { return bVertical ? m_nHeight : m_nWidth; }
    // Stored size.
    int getPixelWidth() const { return m_nPixelWidth; }
    int getPixelHeight() const { return m_nPixelHeight; }
    void getPixelSize(int& nW, int& nH) const {
        nW = m_nPixelWidth;
        nH = m_nPixelHeight;
    }
    Point getPixelSize() const { return Point(float(m_nPixelWidth), float(m_nPixelHeight)); }
    // Where the stored pixels lie in the canvas.
    void getPixelOffset(int& nX, int& nY) const {
        nX = m_nOffsetX;
        nY = m_nOffsetY;
    }
    Point getPixelOffset() const { return Point(float(m_nOffsetX), float(m_nOffsetY)); }
    // Where the stored pixels begin in the backing surface.
    void getSurfacePosition(int& nX, int& nY) const {
        nX = m_nSurfaceX;
        nY = m_nSurfaceY;
    }
    // The mirrorings the stored pixels have not received yet.
    void getFlip(bool& bX, bool& bY) const {
        bX = m_bFlipX;
        bY = m_bFlipY;
    }
    bool isShared() const { return m_bShared; }

    // The insertion point: the canvas point a sprite places at its position.
    void getInsPoint(int& nX, int& nY) const {
        nX = m_nInsX;
        nY = m_nInsY;
    }
    Point getInsPoint() const { return Point(float(m_nInsX), float(m_nInsY)); }
    int getInsPointX() const { return m_nInsX; }
    int getInsPointY() const { return m_nInsY; }
    void setInsPoint(int nX, int nY);
    // Truncates both coordinates toward zero.
    void setInsPoint(const Point& pt);
    // The insertion point from alignment flags (left 1, right 2, centre 4, top 8, bottom 0x10,
    // middle 0x20), measured on the canvas, or on the stored pixels with 0x40 added. Right and
    // bottom give the last column and row; centres divide by 2 truncating.
    void alignInsPoint(int nFlags);
    // The canvas becomes nW x nH with the stored pixels at (nOffsetX, nOffsetY) in it.
    void setCanvas(int nOffsetX, int nOffsetY, int nW, int nH);
    // The canvas in insertion-relative coordinates, normalised.
    Rect getRect() const;
    // The stored pixels in insertion-relative coordinates, normalised.
    Rect getPixelRect() const;

    // The name the image was loaded under ("" for made images).
    ORV::String getName() const { return m_sName; }

    // ---- Attributes, sharing and flips ----

    // The source's image alpha and, when it has one, its colour key.
    void copyKeyAndAlpha(Image* pSrc);
    // copyKeyAndAlpha, plus the source's insertion point, offset and canvas size.
    void copyAttributes(Image* pSrc);
    // A private copy of the stored pixels when they are shared.
    void unshareIfShared();
    // Gives the stored pixels the pending mirrorings.
    void applyFlips();
    // unshareIfShared, then applyFlips: the stored pixels become this image's own and true.
    void materialize();
    // Mirror the image: the geometry at once, the pixels when materialized. Twice restores all.
    void flipX();
    void flipY();

    // ---- Drawing ----

    // Blends when both images have alpha (blendAlpha), else blits.
    void drawImage(Image* pSrc, const Rect& srcRect, int nX, int nY);
    void drawImage(Image* pSrc, int nX, int nY);
    // Clips a transfer of the source canvas rectangle (nSrcX, nSrcY, nW, nH) to canvas point
    // (nDstX, nDstY) of this image. Materializes both images and enlarges this image's stored
    // pixels to cover the target area when needed. On true the arguments hold the source's
    // stored coordinates, the clipped size and this image's stored coordinates; false means
    // nothing is left to draw.
    bool clipBlit(Image* pSrc, int& nSrcX, int& nSrcY, int& nW, int& nH, int& nDstX, int& nDstY);

    // ---- Derived images ----

    // A new image (from the factory's createEmpty) viewing the canvas rectangle (nX, nY, nW, nH)
    // of this image and sharing its pixels.
    ORV::SmartPtr<Image> createSubImage(int nX, int nY, int nW, int nH);
    // The rectangle's left, top, width and height.
    ORV::SmartPtr<Image> createSubImage(const Rect& rect);
    // This image becomes a view of the canvas rectangle (nX, nY, nW, nH) of pSrc: its canvas is
    // nW x nH, holding the part of the source's stored pixels that falls inside the request. A
    // source with a pending flip is materialized first, so the view shows what the source
    // shows. Negative sizes fail the assertion "nW >= 0 && nH >= 0".
    void makeSubImageOf(Image* pSrc, int nX, int nY, int nW, int nH);
    // A sub-image of the whole canvas with this image's insertion point and name: a copy that
    // shares the pixels until either side changes them.
    ORV::SmartPtr<Image> clone();

    // ---- Pixels ----

    // Canvas coordinates; (0, 0, 0, 255) outside the stored pixels.
    Color getPixel(int nX, int nY);
    // Canvas coordinates; nothing outside the stored pixels. Neither unshares nor invalidates.
    void setPixel(int nX, int nY, Color color);
    // Stored coordinates of a locked image: alpha <= threshold with alpha, else equal to the
    // colour key with a key, else false.
    bool isPixelTransparent(int nX, int nY, int nThreshold);
    // Canvas coordinates: false without alpha and colour key; true outside the stored pixels.
    bool isTransparentAt(int nX, int nY, int nThreshold);
    // Truncates toward zero.
    bool isTransparentAt(const Point& pt, int nThreshold);
    // Every stored pixel of the stored row (column) is transparent by isPixelTransparent.
    bool isRowTransparent(int nY, int nThreshold);
    bool isColumnTransparent(int nX, int nThreshold);
    // On a locked image: every stored pixel of [nX0, nX1) of row nY ([nY0, nY1) of column nX)
    // has alpha 0, or for an image with a colour key equals the key.
    bool isRowSpanClear(int nY, int nX0, int nX1);
    bool isColumnSpanClear(int nX, int nY0, int nY1);
    // Red, green and blue become the old channels number nR, nG, nB (0 red, 1 green, 2 blue).
    void remapChannels(int nR, int nG, int nB);
    // Each channel times the colour's channel, shifted right by 8; alpha kept.
    void multiplyColor(Color color);
    // Alpha times nAlpha, shifted right by 8 and held to 0..255, where it is not 0; 255 changes
    // nothing at all. |nAlpha| must stay below 2^23 (alpha times it fits an int).
    void multiplyAlpha(int nAlpha);
    // The alpha of each stored pixel from the mask's pixel at the same stored coordinates (its
    // alpha when it has alpha, else its red). A mask smaller than the stored pixels fails the
    // assertion "nMaskW >= m_nPixelWidth && nMaskH >= m_nPixelHeight".
    void copyAlphaFrom(Image* pMask);
    // A new image of the stored size whose pixels are (a, a, a, 255) for this image's alphas.
    ORV::SmartPtr<Image> extractAlpha();

    // ---- Loading ----

    // Loads by name: from "<name>.subimage" when that resource exists, else the picture itself
    // (loadFile); then "<name>.spec" when it exists. Called once by the concrete class's
    // constructor. A sub-image chain that leads back to an image being loaded throws
    // FatalErrorException.
    void load(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion);
    // "<source> <x> <y> <w> <h>": this image views that canvas rectangle of the source image
    // (fetched through the application's image cache). Missing tokens throw the list's index
    // error; a negative size or a number beyond +-2^24 throws FatalErrorException.
    void loadSubImage(const ORV::String& sResource);
    // Lines "vcanvas W H X Y": the canvas becomes W x H with the stored pixels at (X, Y); the
    // last line wins. Another first word throws FatalErrorException "Unknown token %s at %s,
    // line %d"; a line of another length fails the assertion "lToks.getLength() == 5"; a
    // negative size or a number beyond +-2^24 throws FatalErrorException.
    void loadSpec(const ORV::String& sResource);

protected:
    int m_nPixelWidth;   // stored width (may be 0)
    int m_nPixelHeight;  // stored height (may be 0)
    int m_nInsX;         // insertion point x, canvas coordinates
    int m_nInsY;         // insertion point y, canvas coordinates
    int m_nSurfaceX;     // first stored column in the backing surface
    int m_nSurfaceY;     // first stored row in the backing surface
    int m_nOffsetX;      // stored pixels' left edge in the canvas
    int m_nOffsetY;      // stored pixels' top edge in the canvas
    int m_nWidth;        // canvas width
    int m_nHeight;       // canvas height
    bool m_bShared;      // the backing surface is shared; the first change makes a private copy
    bool m_bFlipX;       // a left-right mirroring the stored pixels have not received yet
    bool m_bFlipY;       // a top-bottom mirroring the stored pixels have not received yet
    ORV::String m_sName; // the name loaded under, "" for made images
};

// Locks an image's pixels for the life of the scope (lock on construction, unlock on
// destruction); borrows the image.
class ImagePixelLock {
public:
    explicit ImagePixelLock(Image* pImage) : m_pImage(pImage) { m_pImage->lock(); }
    ~ImagePixelLock() { m_pImage->unlock(); }
    ImagePixelLock(const ImagePixelLock&) = delete;
    ImagePixelLock& operator=(const ImagePixelLock&) = delete;

private:
    Image* m_pImage; // the locked image
};

// Makes images: loads them by name (the image cache's loader), wraps caller pixels, and makes
// blank and empty ones. The platform owns its factory.
class ImageFactory : public IResourceLoader<Image> {
public:
    using IResourceLoader<Image>::load;

    // A new image loaded by name; bDisplayFormat converts it to the video driver's layouts.
    virtual ORV::SmartPtr<Image> load(const ORV::String& sName, bool bDisplayFormat) = 0;
    // An image over the caller's pixel memory (not copied: it must outlive the image).
    virtual ORV::SmartPtr<Image> createFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                                  uint32_t nRMask, uint32_t nGMask, uint32_t nBMask,
                                                  uint32_t nAMask) = 0;
    // A blank image (sizes below 1 become 1): in the driver's alpha layout, every pixel
    // (0, 0, 0, 0), when bWithAlpha; else opaque black.
    virtual ORV::SmartPtr<Image> createImage(int nW, int nH, bool bWithAlpha) = 0;
    // An image without pixels, the target of makeSubImageOf.
    virtual ORV::SmartPtr<Image> createEmpty() = 0;
};
