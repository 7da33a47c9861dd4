// The SDL 1.2 implementation of images: Surface, a shared holder of one SDL surface; SDLImage,
// the Image that shows a rectangle of a Surface; SDLImageFactory, the image loader and factory
// the SDL platform owns; and the driver-data bases through which a video driver hangs its
// textures on surfaces and images.
//
// Pictures come from resources through the application's resource road and are decoded by
// SDL_image from memory, with two optional side resources next to a picture N:
// - "N.alpha" + ".jpg" or ".png": a mask whose alpha (or, without alpha, red) becomes the
//   picture's alpha;
// - "N.colorkey" (content not read): the colour of the bottom-left pixel becomes the colour key.
// Loaded pixels are converted to the video driver's pixel formats, so uploads copy without
// conversion. A surface loaded from a resource and never changed in memory may drop its pixels
// once the driver holds them as textures (releasePixels) and loads them again on the next
// pixel access. Every change in memory stamps the driver data with the application's frame
// counter so the driver uploads again.
//
// Only the platform's files include SDL headers; everything here runs on the main thread.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/rect.h"
#include "fenlow/graphics/image.h"
#include "fenlow/platform/videodriver.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

// SDL's surface types, declared as SDL does: only pointers and references appear here.
typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_PixelFormat SDL_PixelFormat;
typedef struct SDL_Rect SDL_Rect;

namespace ORV {
class Resource;
}

// A video driver's data for one surface (its textures). The surface owns it.
class DrvSurfaceData {
public:
    DrvSurfaceData() : m_nChangeStamp(0) {}
    virtual ~DrvSurfaceData() {}

    int m_nChangeStamp; // frame counter of the last pixel change; the driver rebuilds when newer
};

// A video driver's data for one image (its share of the surface's textures). The image owns it.
class DrvImageData {
public:
    DrvImageData() : m_nChangeStamp(0) {}
    virtual ~DrvImageData() {}

    int m_nChangeStamp; // frame counter of the last geometry change
};

// One SDL surface, shared by every image that views a rectangle of it. Owns the SDL surface
// (unless made over a borrowed one), a deep copy of its pixel format that stays valid while the
// pixels are dropped, and the driver data.
class Surface : public ORV::RefCountedObject {
public:
    // Loads the picture of that name (loadFromFiles) and remembers name and options so the
    // pixels can be dropped and reloaded.
    Surface(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion);
    // Takes the SDL surface (freed with this object when bOwn); its pixels are kept for good.
    explicit Surface(SDL_Surface* pSurface, bool bOwn = true);
    // Frees the owned SDL surface, the format copy and the driver data.
    ~Surface() override;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // One pixel in surface coordinates (no bounds check); each call locks and unlocks.
    virtual Color getPixel(int nX, int nY);
    virtual void putPixel(int nX, int nY, Color color);

    // ---- Loading ----

    // The picture found as the name alone or with ".jpg", ".png", ".tga" (first found), with
    // its ".alpha" mask when bAlphaCompanion allows it (never for names holding ".alpha") and
    // its ".colorkey" marker; converted to the driver's formats when bDisplayFormat is set and
    // the picture has no colour key. A missing picture throws BadParmException "Surface::
    // loadFromFiles : resource %s not found"; a mask smaller than its picture throws
    // ResourceException.
    void loadFromFiles(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion);
    // Decodes the resource's bytes (sPath names it in messages and gives the colour-key
    // marker's name: the path without its picture suffix, plus ".colorkey"). Undecodable bytes
    // throw ResourceException "Surface::loadFromResource : Can't load %s [%s]", with SDL's
    // error in the brackets, or the fault findPictureFault finds for bytes the decoder must
    // not see.
    void loadFromResource(ORV::Resource* pResource, const ORV::String& sPath);

    // ---- The SDL surface ----

    // The SDL surface, reloading dropped pixels first (with the alpha and colour key they had).
    SDL_Surface* getSDLSurface();
    // Takes the SDL surface in place of the current one (freed when owned); colour-key state,
    // size and the format copy follow the new surface.
    void setSDLSurface(SDL_Surface* pSurface);
    // Whether the pixels are in memory now (false after releasePixels).
    bool hasPixels() const { return m_pSurface != nullptr; }
    // After an upload: drops the pixels when they can be reloaded from the resource (loaded, and
    // never changed in memory).
    void releasePixels();
    // The pixels changed in memory: they are kept from now on, and the driver data is stamped
    // with the frame counter.
    void markChanged();
    // Whether the pixels can no longer be reloaded from a resource.
    bool keepsPixels() const { return m_bKeepPixels; }
    // The name the surface was loaded from; "" for surfaces made in memory.
    const ORV::String& getResourceName() const { return m_sResourcePrefix; }

    // ---- Attributes ----

    // Pixel scale of the stored pixels (drawn sizes are divided by it); marks the surface changed.
    void setScale(float fScale);
    float getScale() const { return m_fScale; }
    // Per-surface alpha 0..255.
    void setAlpha(int nAlpha);
    // 255 for a format with an alpha channel, else the per-surface alpha.
    int getAlpha() const;
    // The colour drawn as transparent.
    void setColorKey(Color key);
    // The key as a colour with alpha 255.
    Color getColorKey() const;
    bool hasColorKey() const { return m_bHasColorKey; }
    // The format has an alpha channel.
    bool hasAlpha() const;
    bool hasPalette() const;
    // The copy of the pixel format; null before the first surface was set.
    const SDL_PixelFormat* getFormat() const { return m_pFormat; }
    void getSize(int& nW, int& nH) const {
        nW = m_nWidth;
        nH = m_nHeight;
    }
    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }

    // ---- Pixel access ----

    void lock();
    void unlock();
    // Locks; *ppPixels becomes the address of the rectangle's top-left pixel, *pPitch the
    // bytes per row.
    void lockRect(const Rect& rect, uint8_t** ppPixels, int* pPitch);
    void unlockRect();

    // ---- Conversions ----

    // A new surface with the pixels in the driver's alpha format (when this one has alpha or a
    // colour key) or opaque format, with the colour key, alpha and scale of this one.
    ORV::SmartPtr<Surface> displayFormat();
    // The pixels converted to the driver's alpha / opaque format, in place.
    void addAlphaChannel();
    void removeAlphaChannel();
    // The mask's alpha (or, without alpha, its red) becomes this surface's alpha, adding an
    // alpha channel first when needed. A mask smaller than this surface throws
    // ResourceException.
    void mergeAlpha(Surface* pMask);

    // ---- Driver data ----

    // Owned; null until the driver first needs it. Setting deletes the previous data.
    DrvSurfaceData* getDriverData() const { return m_pDriverData; }
    void setDriverData(DrvSurfaceData* pData);

private:
    // Frees the owned SDL surface and the format copy.
    void freePixels();
    // Frees the format copy and makes a fresh one of the current SDL surface's format.
    void refreshFormatCopy();
    // setSDLSurface for a surface made here: owned from now on.
    void replaceSurface(SDL_Surface* pSurface);

    bool m_bHasColorKey;           // a colour key is set
    int m_nWidth;                  // from the SDL surface
    int m_nHeight;                 // from the SDL surface
    float m_fScale;                // pixel scale, 1.0
    SDL_Surface* m_pSurface;       // the pixels; null while dropped
    SDL_PixelFormat* m_pFormat;    // deep copy of the pixel format (palette included); owned
    bool m_bOwnSurface;            // the SDL surface is freed here
    bool m_bKeepPixels;            // the pixels cannot be reloaded from the resource
    ORV::String m_sResourcePrefix; // name loaded from, "" for surfaces made in memory
    bool m_bDisplayFormat;         // load option, kept for reloading
    bool m_bAlphaCompanion;        // load option, kept for reloading
    DrvSurfaceData* m_pDriverData; // the driver's textures; owned, null until needed
};

// The SDL surface converted to the driver's alpha format (per-pixel alpha kept) / opaque
// format; a new surface the caller owns. SDL failures throw FatalErrorException.
SDL_Surface* toAlphaDisplayFormat(SDL_Surface* pSurface);
SDL_Surface* toOpaqueDisplayFormat(SDL_Surface* pSurface);
// Copies the source rectangle to (nDstX, nDstY) of the destination with its alpha and without
// blending or colour keying; the source's alpha and colour-key settings are restored after.
void copySurfaceRaw(SDL_Surface* pSrc, SDL_Surface* pDst, int nSrcX, int nSrcY, int nW, int nH, int nDstX,
                    int nDstY);

// The Image of the SDL platform: a rectangle (at the image's surface position, of its pixel
// size) of a shared Surface, plus the driver data of its own.
class SDLImage : public Image {
public:
    using Image::blit;
    using Image::copy;

    // Loads by name with the side files (Image::load).
    SDLImage(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion);
    // No surface: the target of sub-images.
    SDLImage();
    // Shares the source's surface, showing rect (in surface coordinates); canvas (0, 0) of the
    // rectangle's size. A null source fails the assertion "pImage".
    SDLImage(ORV::SmartPtr<SDLImage> pImage, const Rect& rect);
    // Over the SDL surface, freed with the surface when bOwn. Null fails the assertion "pSurf".
    SDLImage(SDL_Surface* pSurf, bool bOwn);
    // A blank nW x nH image (each at least 1) in the driver's alpha or opaque format; with alpha
    // and bClear every pixel is (0, 0, 0, 0). Throws FatalErrorException "SDLImage::SDLImage
    // failed for %dx%d [%s]" when SDL cannot make it.
    SDLImage(int nW, int nH, bool bAlpha, bool bClear);
    // Deletes the driver data and releases the surface.
    ~SDLImage() override;

    void setScale(float fScale) override;
    float getScale() override;
    void blit(Image* pSrc, const Rect& srcRect, int nX, int nY) override;
    void copy(Image* pSrc, const Rect& srcRect, int nX, int nY) override;
    void fill(Color color) override;
    PixelFormat getPixelFormat() override;
    ORV::SmartPtr<Image> convertToFormat(const PixelFormat& format) override;
    bool hasAlpha() override;
    bool hasColorKey() override;
    void setColorKey(Color key) override;
    Color getColorKey() override;
    void addAlpha() override;
    void removeAlpha() override;
    void setAlpha(int nAlpha) override;
    int getAlpha() override;
    void invalidateGeometry() override;
    void invalidatePixels() override;
    void blendAlpha(Image* pSrc, int nSrcX, int nSrcY, int nW, int nH, int nX, int nY) override;
    void shareSurface(Image* pOther) override;
    void setPixelArea(int nX, int nY, int nW, int nH) override;
    void loadFile(const ORV::String& sName, bool bDisplayFormat, bool bAlphaCompanion) override;
    Color readPixel(int nX, int nY) override;
    void writePixel(int nX, int nY, Color color) override;
    void lock() override;
    void unlock() override;
    void unshare() override;
    void flipPixelsX() override;
    void flipPixelsY() override;

    // Locks the surface; the address of the first stored pixel and the bytes per row.
    void getPixelData(uint8_t** ppPixels, int* pPitch);
    // The surface viewed; null for an image without pixels.
    ORV::SmartPtr<Surface> getSurface() const { return m_pSurface; }
    // The pixels changed: the surface is stamped and keeps its pixels.
    void markChanged();
    // Owned; null until the driver first needs it. Setting deletes the previous data.
    DrvImageData* getDriverData() const { return m_pDriverData; }
    void setDriverData(DrvImageData* pData);

private:
    // Views the whole new surface: surface position (0, 0), pixel size the surface size, and
    // with bResetCanvas the canvas (0, 0, w, h).
    void setSurface(ORV::SmartPtr<Surface> pSurface, bool bResetCanvas);
    // The stored pixels' rectangle in the surface.
    Rect getSurfaceRect() const;
    // A surface in memory holding this image's stored pixels in the surface's format (palette,
    // alpha and colour key included); the caller owns it.
    SDL_Surface* copyStoredPixels();
    // The common start of blit and copy: the source's insertion point applied, clipped
    // (clipBlit), then the two surface areas; false when nothing is left to transfer.
    bool prepareTransfer(Image* pSrc, const Rect& srcRect, int nX, int nY, SDL_Rect& srcArea,
                         SDL_Rect& dstArea);
    // The source as an SDLImage; any other kind fails an assertion.
    static SDLImage* asSDLImage(Image* pImage);

    ORV::SmartPtr<Surface> m_pSurface; // the viewed surface; null without pixels
    uint8_t* m_pLockedPixels;          // first stored pixel while locked, else null
    int m_nLockedPitch;                // bytes per row while locked
    DrvImageData* m_pDriverData;       // the driver's data; owned, null until drawn
};

// The SDL platform's image factory and the image cache's loader.
class SDLImageFactory : public ImageFactory {
public:
    using ImageFactory::load;

    ~SDLImageFactory() override {}

    // SDLImage (name, display format, alpha companion).
    Image* load(const ORV::String& sName) override;
    // A resource for the name alone with ".jpg", ".png" or ".subimage".
    bool exists(const ORV::String& sName) override;
    ORV::SmartPtr<Image> load(const ORV::String& sName, bool bDisplayFormat) override;
    ORV::SmartPtr<Image> createFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                          uint32_t nRMask, uint32_t nGMask, uint32_t nBMask,
                                          uint32_t nAMask) override;
    ORV::SmartPtr<Image> createImage(int nW, int nH, bool bWithAlpha) override;
    ORV::SmartPtr<Image> createEmpty() override;
};
