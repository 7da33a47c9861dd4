/*
 * Keeps pictures in SDL surfaces and lets images act as windows onto them. A Surface holds one SDL
 * surface, decoded from resource files or handed in, and may drop file-backed pixels and load them
 * again when getSDLSurface is next called; its own copy of the pixel format keeps alpha, colour
 * key and palette readable meanwhile. An SDLImage refers to a Surface and a rectangle inside it,
 * so several images can share one, and its drawing adds that rectangle's origin. Drawing ends in
 * markChanged, which pins the pixels in memory and stamps the driver's data with the frame
 * counter. Loading and display conversion need a running GameApp with a video driver.
 */
#include "fenlow/sdl/sdl_image.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/picturecheck.h"
#include "fenlow/platform/videodriver.h"
#include "orv2/error.h"
#include "orv2/resource.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

using ORV::Resource;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Callers use the result without a test of their own, so the application object has to exist
// before anything here asks for resources, the video driver or the frame counter.
GameApp* requireApp() {
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp != nullptr);
    return pApp;
}

// The pixel layouts of the application's video driver.
PixelFormat driverFormat(bool bAlpha) {
    IVideoDriver* pVideo = requireApp()->getVideoDriver();
    ORV_ASSERT(pVideo != nullptr);
    return bAlpha ? pVideo->getAlphaPixelFormat() : pVideo->getOpaquePixelFormat();
}

// An empty SDL surface of that layout; null when SDL cannot make it. Surfaces with an alpha
// channel blend by it when blitted.
SDL_Surface* createSurface(int nW, int nH, const PixelFormat& format) {
    return SDL_CreateRGBSurface(format.m_nAMask != 0 ? SDL_SRCALPHA : 0, nW, nH, format.m_nBitsPerPixel,
                                format.m_nRMask, format.m_nGMask, format.m_nBMask, format.m_nAMask);
}

// A 1 x 1 (or smaller) surface whose format is the target of a conversion; failures throw.
SDL_Surface* createFormatSurface(int nSize, const PixelFormat& format) {
    // The surface is only a carrier for a complete SDL_PixelFormat, which SDL_ConvertSurface wants
    // as its target. No pixel of it is used, so nSize may be 0; the caller frees it after the
    // conversion.
    SDL_Surface* pSurf = SDL_CreateRGBSurface(0, nSize, nSize, format.m_nBitsPerPixel, format.m_nRMask,
                                              format.m_nGMask, format.m_nBMask, format.m_nAMask);
    if (pSurf == nullptr) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("SDL_CreateRGBSurface failed for %d BPP [%08X %08X %08X %08X] : %s",
                                 format.m_nBitsPerPixel, format.m_nRMask, format.m_nGMask, format.m_nBMask,
                                 format.m_nAMask, SDL_GetError())
                      .c_str());
    }
    return pSurf;
}

// Returns a new surface that belongs to the caller; pSurface is neither freed nor replaced.
SDL_Surface* toDisplayFormat(SDL_Surface* pSurface, bool bAlpha) {
    SDL_Surface* pTarget = createFormatSurface(0, driverFormat(bAlpha));
    SDL_Surface* pConverted = SDL_ConvertSurface(pSurface, pTarget->format, bAlpha ? SDL_SRCALPHA : 0);
    // Freed before the result is tested, so that the throw below does not leave the target behind.
    SDL_FreeSurface(pTarget);
    if (pConverted == nullptr) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("SDL_ConvertSurface failed : %s", SDL_GetError()).c_str());
    }
    return pConverted;
}

// ---- Single pixels of a locked surface: 1 to 4 bytes, 3 bytes low byte first ----

Uint8* pixelAddress(Uint8* pPixels, int nPitch, int nBytesPerPixel, int nX, int nY) {
    // Steps by the pitch and not by width times pixel size, because SDL may pad rows. With a pitch
    // of 64 and 4 bytes per pixel, pixel (3, 2) lies 2 * 64 + 3 * 4 = 140 bytes from the start.
    // The caller must keep nX and nY inside the surface.
    return pPixels + nY * nPitch + nX * nBytesPerPixel;
}

// Gives the pixel in the surface's own encoding, which for a palette surface is a palette index;
// readColor turns it into a colour.
Uint32 readRawPixel(const Uint8* p, int nBytesPerPixel) {
    switch (nBytesPerPixel) {
    case 1:
        return p[0];
    case 2: {
        Uint16 n;
        // memcpy takes the two bytes in the machine's own order and does not need p to be aligned.
        std::memcpy(&n, p, 2);
        return n;
    }
    case 3:
        // The bytes 0x11, 0x22, 0x33 give 0x332211. writeRawPixel splits the value in the same
        // order, so the two must change together.
        return Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
    case 4: {
        Uint32 n;
        std::memcpy(&n, p, 4);
        return n;
    }
    default:
        ORV_THROW(ORV::BadStateException,
                  String::format("Surface::getPixel : Unknown surface bpp %d", nBytesPerPixel).c_str());
    }
}

// Counterpart of readRawPixel: stores the low bytes of nValue and drops the bits above the pixel
// size, so a 3-byte pixel leaves the next pixel's first byte alone.
void writeRawPixel(Uint8* p, int nBytesPerPixel, Uint32 nValue) {
    switch (nBytesPerPixel) {
    case 1:
        p[0] = Uint8(nValue);
        break;
    case 2: {
        Uint16 n = Uint16(nValue);
        std::memcpy(p, &n, 2);
        break;
    }
    case 3:
        p[0] = Uint8(nValue);
        p[1] = Uint8(nValue >> 8);
        p[2] = Uint8(nValue >> 16);
        break;
    case 4:
        std::memcpy(p, &nValue, 4);
        break;
    default:
        ORV_THROW(ORV::BadStateException,
                  String::format("Surface::getPixel : Unknown surface bpp %d", nBytesPerPixel).c_str());
    }
}

// SDL_GetRGBA looks palette indices up and reports alpha 255 for a format without an alpha mask,
// so callers can treat the result alike for all layouts.
Color readColor(const SDL_PixelFormat* pFormat, const Uint8* p) {
    Uint8 r, g, b, a;
    SDL_GetRGBA(readRawPixel(p, pFormat->BytesPerPixel), pFormat, &r, &g, &b, &a);
    return Color(r, g, b, a);
}

// SDL_MapRGBA picks the value the format can hold: the closest palette entry, or channels cut to
// fewer bits. Alpha is lost in a format without an alpha mask, so a colour read back may differ
// from the one written.
void writeColor(const SDL_PixelFormat* pFormat, Uint8* p, Color color) {
    writeRawPixel(p, pFormat->BytesPerPixel, SDL_MapRGBA(pFormat, color.r, color.g, color.b, color.a));
}

// Holds an SDL surface locked for its scope.
class SDLSurfaceLock {
public:
    // Neither owns nor counts the surface, which therefore has to outlive this object and must not
    // be replaced while it is locked.
    explicit SDLSurfaceLock(SDL_Surface* pSurface) : m_pSurface(pSurface) { SDL_LockSurface(m_pSurface); }
    ~SDLSurfaceLock() { SDL_UnlockSurface(m_pSurface); }
    // A copy would unlock the same surface a second time.
    SDLSurfaceLock(const SDLSurfaceLock&) = delete;
    SDLSurfaceLock& operator=(const SDLSurfaceLock&) = delete;

private:
    SDL_Surface* m_pSurface; // the locked surface
};

// Holds an image locked for its scope, so an exception never leaves it locked.
class ImageLock {
public:
    // If lock throws, the constructor has not finished and the destructor does not run, so unlock
    // is called only for a lock that succeeded.
    explicit ImageLock(Image* pImage) : m_pImage(pImage) { m_pImage->lock(); }
    ~ImageLock() { m_pImage->unlock(); }
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;

private:
    Image* m_pImage; // the locked image
};

// A deep copy of a pixel format, palette included; freed with freeFormat.
SDL_PixelFormat* copyFormat(const SDL_PixelFormat* pFormat) {
    SDL_PixelFormat* pCopy = new SDL_PixelFormat(*pFormat);
    // The struct copy above also took over the palette pointer, which still belongs to the SDL
    // surface. It is cleared and then replaced by an own palette, so the copy stays readable after
    // that surface is freed.
    pCopy->palette = nullptr;
    if (pFormat->palette != nullptr) {
        pCopy->palette = new SDL_Palette;
        pCopy->palette->ncolors = pFormat->palette->ncolors;
        // One entry is allocated even for a palette of 0 colours, while the copy below moves
        // exactly ncolors entries.
        pCopy->palette->colors = new SDL_Color[std::max(pFormat->palette->ncolors, 1)];
        std::copy(pFormat->palette->colors, pFormat->palette->colors + pFormat->palette->ncolors,
                  pCopy->palette->colors);
    }
    return pCopy;
}

// Only for formats made by copyFormat, since it uses delete; the format inside an SDL surface is
// freed by SDL. Null is accepted, which lets refreshFormatCopy call it before a first copy exists.
void freeFormat(SDL_PixelFormat* pFormat) {
    if (pFormat == nullptr) {
        return;
    }
    if (pFormat->palette != nullptr) {
        delete[] pFormat->palette->colors;
        delete pFormat->palette;
    }
    delete pFormat;
}

// The picture-file suffixes a picture may be found with, besides its name alone.
const char* const kPictureSuffixes[] = {".jpg", ".png", ".tga"};

// Whether the path ends with the suffix, ignoring ASCII case (file systems keep their own case).
bool hasSuffix(const String& sPath, const char* pSuffix) {
    int nLen = sPath.length();
    int nSuffix = static_cast<int>(std::strlen(pSuffix));
    // The length test must come first: for a path shorter than the suffix, the start of the
    // comparison would lie before the string. For "hero.tga" and ".tga" it starts at 8 - 4 = 4.
    return nLen >= nSuffix && strcasecmp(sPath.c_str() + nLen - nSuffix, pSuffix) == 0;
}

// The name of a picture's colour-key marker: its path without the picture suffix that was
// found, plus ".colorkey"; a picture found by its name alone keeps the whole name.
String colorKeyMarker(const String& sPath) {
    // "art/hero.PNG" and a bare "art/hero" both give "art/hero.colorkey", while "art/hero.gif"
    // gives "art/hero.gif.colorkey", as .gif is not in the list.
    for (const char* pSuffix : kPictureSuffixes) {
        if (hasSuffix(sPath, pSuffix)) {
            return sPath.left(sPath.length() - static_cast<int>(std::strlen(pSuffix))) + ".colorkey";
        }
    }
    return sPath + ".colorkey";
}

// Why the bytes must not reach the decoder IMG_Load_RW picks for them by their first bytes; ""
// when they may (or no checked format takes them).
String sniffedPictureFault(SDL_RWops* pStream, const Resource* pResource) {
    struct Sniff {
        int (*fnIs)(SDL_RWops*); // SDL_image's test of the format
        PictureFormat format;    // the format it tells
    };
    static const Sniff kSniffs[] = {
        {IMG_isPNG, PictureFormat::kPng}, {IMG_isJPG, PictureFormat::kJpeg}, {IMG_isGIF, PictureFormat::kGif},
        {IMG_isPNM, PictureFormat::kPnm}, {IMG_isXCF, PictureFormat::kXcf},  {IMG_isXPM, PictureFormat::kXpm},
    };
    for (const Sniff& sniff : kSniffs) {
        // The first test that recognises the bytes decides, and later ones are not tried. The
        // check reads the whole resource from memory and not from the stream, so the stream's
        // position does not matter to it.
        if (sniff.fnIs(pStream)) {
            return findPictureFault(sniff.format,
                                    reinterpret_cast<const unsigned char*>(pResource->getData()),
                                    pResource->getSize());
        }
    }
    return "";
}

// The fields of an SDL_Rect are 16 bits wide, signed for the position and unsigned for the size.
// Callers pass sizes from 0 to 65535; a width of 70000 would arrive as 4464, and -1 as 65535.
SDL_Rect makeSDLRect(int nX, int nY, int nW, int nH) {
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(nX);
    rect.y = static_cast<Sint16>(nY);
    rect.w = static_cast<Uint16>(nW);
    rect.h = static_cast<Uint16>(nH);
    return rect;
}

} // namespace

// ---- Free conversion functions ----

SDL_Surface* toAlphaDisplayFormat(SDL_Surface* pSurface) {
    ORV_TRACE("toAlphaDisplayFormat");
    return toDisplayFormat(pSurface, true);
}

SDL_Surface* toOpaqueDisplayFormat(SDL_Surface* pSurface) {
    ORV_TRACE("toOpaqueDisplayFormat");
    return toDisplayFormat(pSurface, false);
}

// Transfers pixel values, alpha included, instead of drawing them. SDL would blend a source that
// has SDL_SRCALPHA set and skip pixels that match its colour key, so both are switched off for the
// blit and put back afterwards.
void copySurfaceRaw(SDL_Surface* pSrc, SDL_Surface* pDst, int nSrcX, int nSrcY, int nW, int nH, int nDstX,
                    int nDstY) {
    ORV_TRACE("copySurfaceRaw");
    bool bSrcAlpha = (pSrc->flags & SDL_SRCALPHA) != 0;
    bool bSrcKey = (pSrc->flags & SDL_SRCCOLORKEY) != 0;
    // Saved before the two calls that switch alpha and key off, because those overwrite the fields
    // in the format.
    Uint8 nAlpha = pSrc->format->alpha;
    Uint32 nKey = pSrc->format->colorkey;
    SDL_SetAlpha(pSrc, 0, 255);
    SDL_SetColorKey(pSrc, 0, 0);
    SDL_Rect srcRect = makeSDLRect(nSrcX, nSrcY, nW, nH);
    // SDL takes only the position from the target rectangle; the size of the copy comes from the
    // source rectangle.
    SDL_Rect dstRect = makeSDLRect(nDstX, nDstY, nW, nH);
    SDL_UpperBlit(pSrc, &srcRect, pDst, &dstRect);
    if (bSrcAlpha) {
        SDL_SetAlpha(pSrc, SDL_SRCALPHA, nAlpha);
    }
    if (bSrcKey) {
        SDL_SetColorKey(pSrc, SDL_SRCCOLORKEY, nKey);
    }
}

// ---- Surface ----

Surface::Surface(const String& sName, bool bDisplayFormat, bool bAlphaCompanion)
    : m_bHasColorKey(false), m_nWidth(0), m_nHeight(0), m_fScale(1.0f), m_pSurface(nullptr),
      m_pFormat(nullptr), m_bOwnSurface(true), m_bKeepPixels(false), m_bDisplayFormat(bDisplayFormat),
      m_bAlphaCompanion(bAlphaCompanion), m_pDriverData(nullptr) {
    ORV_TRACE("Surface::Surface");
    try {
        loadFromFiles(sName, bDisplayFormat, bAlphaCompanion);
    } catch (...) {
        // No destructor runs for an object whose constructor throws.
        freePixels();
        throw;
    }
    // The pixels now match what the files give, so releasePixels may drop them. The name stored
    // next is what getSDLSurface loads them by.
    m_bKeepPixels = false;
    m_sResourcePrefix = sName;
}

Surface::Surface(SDL_Surface* pSurface, bool bOwn)
    : m_bHasColorKey(false), m_nWidth(0), m_nHeight(0), m_fScale(1.0f), m_pSurface(nullptr),
      m_pFormat(nullptr), m_bOwnSurface(bOwn), m_bKeepPixels(true), m_bDisplayFormat(false),
      m_bAlphaCompanion(false), m_pDriverData(nullptr) {
    ORV_TRACE("Surface::Surface");
    ORV_ASSERT(pSurface);
    // Not replaceSurface, which would set m_bOwnSurface to true and so override bOwn. A surface
    // passed in has no resource name and starts with m_bKeepPixels set, so releasePixels leaves it
    // alone. When bOwn is false, the SDL surface has to outlive this object.
    setSDLSurface(pSurface);
}

Surface::~Surface() {
    freePixels();
    // The data was handed over through setDriverData and ends with the surface.
    delete m_pDriverData;
}

// Also runs on a half-built object from the constructor's catch block, hence the null tests.
// Unlike releasePixels it drops the format copy too, so alpha and colour key cannot be recovered
// afterwards.
void Surface::freePixels() {
    if (m_bOwnSurface && m_pSurface != nullptr) {
        SDL_FreeSurface(m_pSurface);
    }
    m_pSurface = nullptr;
    freeFormat(m_pFormat);
    m_pFormat = nullptr;
}

// Coordinates count from the top left of the whole surface and must lie inside it. The surface is
// fetched before locking because dropped pixels may first have to be loaded.
Color Surface::getPixel(int nX, int nY) {
    ORV_TRACE("Surface::getPixel");
    SDL_Surface* pSurf = getSDLSurface();
    SDLSurfaceLock lock(pSurf);
    return readColor(pSurf->format, pixelAddress(static_cast<Uint8*>(pSurf->pixels), pSurf->pitch,
                                                 pSurf->format->BytesPerPixel, nX, nY));
}

void Surface::putPixel(int nX, int nY, Color color) {
    ORV_TRACE("Surface::putPixel");
    SDL_Surface* pSurf = getSDLSurface();
    SDLSurfaceLock lock(pSurf);
    writeColor(
        pSurf->format,
        pixelAddress(static_cast<Uint8*>(pSurf->pixels), pSurf->pitch, pSurf->format->BytesPerPixel, nX, nY),
        color);
}

// Serves both the constructor and getSDLSurface, which repeats the load after the pixels were
// dropped. The order is fixed: find both files, decode the picture, convert it, and merge the mask
// last, into the final layout.
void Surface::loadFromFiles(const String& sName, bool bDisplayFormat, bool bAlphaCompanion) {
    ORV_TRACE("Surface::loadFromFiles");
    ORV::setTraceArg(sName.c_str());
    GameApp* pApp = requireApp();
    const char* pPictureNames[] = {"", kPictureSuffixes[0], kPictureSuffixes[1], kPictureSuffixes[2],
                                   nullptr};
    String sPath = pApp->getResourcePath(sName.c_str(), pPictureNames);
    if (sPath == "") {
        ORV_THROW(ORV::BadParmException,
                  String::format("Surface::loadFromFiles : resource %s not found", sName.c_str()).c_str());
    }
    String sMaskPath;
    // A name that contains ".alpha" is taken for a mask and gets no companion of its own. For
    // "hero" the names tried are "hero.alpha" with .jpg or .png; finding none is no error.
    if (bAlphaCompanion && sName.find(".alpha") < 0) {
        const char* pMaskNames[] = {".jpg", ".png", nullptr};
        sMaskPath = pApp->getResourcePath((sName + ".alpha").c_str(), pMaskNames);
    }
    loadFromResource(pApp->getResource(sPath.c_str()), sPath);
    // A picture with a colour key keeps its decoded layout. Others take the driver's layout, the
    // one with alpha also when only a mask was found, so that mergeAlpha need not convert a second
    // time.
    if (bDisplayFormat && !m_bHasColorKey) {
        replaceSurface(hasAlpha() || sMaskPath != "" ? toAlphaDisplayFormat(m_pSurface)
                                                     : toOpaqueDisplayFormat(m_pSurface));
    }
    if (sMaskPath != "") {
        ORV::appendTraceArg("; ");
        ORV::appendTraceArg(sMaskPath.c_str());
        // Loaded without display conversion and without a companion, so the recursion ends after
        // this one level. The smart pointer frees the mask even if mergeAlpha throws.
        SmartPtr<Surface> pMask(new Surface(sMaskPath, false, false));
        mergeAlpha(pMask);
    }
}

void Surface::loadFromResource(Resource* pResource, const String& sPath) {
    ORV_TRACE("Surface::loadFromResource");
    ORV::setTraceArg(sPath.c_str());
    // The stream reads the resource's bytes in place, so pResource must stay alive until the
    // stream is freed.
    SDL_RWops* pStream = SDL_RWFromMem(pResource->getData(), pResource->getSize());
    SDL_Surface* pImage = nullptr;
    // The decoders trust what a file's header promises (they read on past the end of the bytes,
    // spin over missing pixels or crash on sizes SDL refuses), so a picture that promises more
    // than its bytes hold is refused before they see it.
    String sFault;
    if (pStream != nullptr) {
        sFault = sniffedPictureFault(pStream, pResource);
        if (sFault == "") {
            // The 0 tells SDL_image not to close the stream, which the TGA attempt may still need
            // and which is freed once for all paths below.
            pImage = IMG_Load_RW(pStream, 0);
        }
        // TGA files carry no signature, so SDL_image recognises them only when told the type.
        if (pImage == nullptr && sFault == "" && hasSuffix(sPath, ".tga")) {
            sFault = findPictureFault(PictureFormat::kTga,
                                      reinterpret_cast<const unsigned char*>(pResource->getData()),
                                      pResource->getSize());
            if (sFault == "") {
                // The attempt above may have moved the stream, and the TGA decoder has to begin at
                // the first byte.
                SDL_RWseek(pStream, 0, RW_SEEK_SET);
                pImage = IMG_LoadTGA_RW(pStream);
            }
        }
        SDL_FreeRW(pStream);
    }
    if (pImage == nullptr) {
        // A fault found by the checks takes precedence, because SDL's last error text does not
        // describe a picture that was refused here.
        ORV_THROW(ORV::ResourceException,
                  String::format("Surface::loadFromResource : Can't load %s [%s]", sPath.c_str(),
                                 sFault != "" ? sFault.c_str() : SDL_GetError())
                      .c_str());
    }
    replaceSurface(pImage);
    // The marker only has to exist; its contents are not read. The key is the colour of the
    // bottom-left pixel, (0, 15) in a 32 x 16 picture, and the size test keeps getPixel off a
    // picture without pixels.
    if (m_nWidth > 0 && m_nHeight > 0 && requireApp()->hasResource(colorKeyMarker(sPath).c_str())) {
        setColorKey(getPixel(0, m_nHeight - 1));
    }
}

SDL_Surface* Surface::getSDLSurface() {
    ORV_TRACE("Surface::getSDLSurface");
    // Alpha and colour key may have been set after the first load and are not in the files. They
    // are read from the format copy before the load replaces it, and applied again afterwards. The
    // scale needs no such care, as loading does not touch m_fScale.
    if (m_pSurface == nullptr) {
        bool bHadColorKey = m_bHasColorKey;
        Color key = bHadColorKey ? getColorKey() : Color();
        int nAlpha = m_pFormat != nullptr ? m_pFormat->alpha : 255;
        // Only an owned surface with a resource name can be brought back.
        ORV_ASSERT(m_bOwnSurface && m_sResourcePrefix != "");
        // This may reach getPixel, which calls getSDLSurface again. By then m_pSurface is set, so
        // the reload is not entered twice.
        loadFromFiles(m_sResourcePrefix, m_bDisplayFormat, m_bAlphaCompanion);
        setAlpha(nAlpha);
        if (bHadColorKey) {
            setColorKey(key);
        }
    }
    return m_pSurface;
}

// Renews the pointer, format copy, key flag and size together so that they agree. m_bOwnSurface
// still speaks of the old surface here and decides whether it is freed; passing the present
// surface again frees nothing and only refreshes the derived fields.
void Surface::setSDLSurface(SDL_Surface* pSurface) {
    ORV_TRACE("Surface::setSDLSurface");
    if (m_bOwnSurface && m_pSurface != nullptr && m_pSurface != pSurface) {
        SDL_FreeSurface(m_pSurface);
    }
    m_pSurface = pSurface;
    refreshFormatCopy();
    m_bHasColorKey = pSurface != nullptr && (pSurface->flags & SDL_SRCCOLORKEY) != 0;
    m_nWidth = pSurface != nullptr ? pSurface->w : 0;
    m_nHeight = pSurface != nullptr ? pSurface->h : 0;
}

void Surface::replaceSurface(SDL_Surface* pSurface) {
    setSDLSurface(pSurface);
    // Set after the exchange, not before: setSDLSurface reads the old value, and a borrowed
    // surface would otherwise be freed.
    m_bOwnSurface = true;
}

// Has to follow each change to the SDL surface's format, since the getters answer from the copy
// and not from the surface.
void Surface::refreshFormatCopy() {
    freeFormat(m_pFormat);
    m_pFormat = m_pSurface != nullptr ? copyFormat(m_pSurface->format) : nullptr;
}

// Drops only pixels that can be loaded again: they need a resource name and must not be pinned by
// markChanged. Format copy and size stay, so the getters go on working and getSDLSurface can
// restore alpha and key. Not to be called between lock and unlock, as pointers handed out would
// dangle.
void Surface::releasePixels() {
    ORV_TRACE("Surface::releasePixels");
    if (!m_bKeepPixels && m_sResourcePrefix != "" && m_pSurface != nullptr) {
        if (m_bOwnSurface) {
            SDL_FreeSurface(m_pSurface);
        }
        m_pSurface = nullptr;
    }
}

void Surface::markChanged() {
    ORV_TRACE("Surface::markChanged");
    // Changed pixels no longer match the files, and a reload would lose the change, so
    // releasePixels has to leave them alone from now on.
    m_bKeepPixels = true;
    if (m_pDriverData != nullptr) {
        m_pDriverData->m_nChangeStamp = requireApp()->getFrameCounter();
    }
}

void Surface::setScale(float fScale) {
    ORV_TRACE("Surface::setScale");
    m_fScale = fScale;
    // A new scale counts as a change although the pixels stay the same: it stamps the driver data,
    // and it also pins the pixels.
    markChanged();
}

void Surface::setAlpha(int nAlpha) {
    ORV_TRACE("Surface::setAlpha");
    ORV_ASSERT(m_pFormat != nullptr);
    // Stored in the copy first, so the value survives even while the pixels are dropped;
    // getSDLSurface applies it at the next load. It is cut to 8 bits, so nAlpha should be 0 to
    // 255.
    m_pFormat->alpha = static_cast<Uint8>(nAlpha);
    if (m_pSurface != nullptr) {
        SDL_SetAlpha(m_pSurface, SDL_SRCALPHA, static_cast<Uint8>(nAlpha));
        refreshFormatCopy();
    }
}

int Surface::getAlpha() const {
    if (m_pFormat == nullptr) {
        return 255;
    }
    // SDL ignores the surface-wide alpha when the pixels carry their own, so such a surface
    // reports 255.
    return m_pFormat->Amask != 0 ? 255 : m_pFormat->alpha;
}

void Surface::setColorKey(Color key) {
    ORV_TRACE("Surface::setColorKey");
    ORV_ASSERT(m_pFormat != nullptr);
    m_bHasColorKey = true;
    // Mapped with the format copy, so a key can be set while the pixels are dropped. The key
    // becomes a raw pixel value of this layout: with 5 bits of red, a red of 131 is stored as 131
    // >> 3 = 16, and getColorKey may therefore return a slightly different colour.
    Uint32 nKey = SDL_MapRGB(m_pFormat, key.r, key.g, key.b);
    m_pFormat->colorkey = nKey;
    if (m_pSurface != nullptr) {
        SDL_SetColorKey(m_pSurface, SDL_SRCCOLORKEY, nKey);
        refreshFormatCopy();
    }
}

// Tells of an alpha channel in the pixels; a surface-wide value set by setAlpha does not count.
bool Surface::hasAlpha() const {
    return m_pFormat != nullptr && m_pFormat->Amask != 0;
}

bool Surface::hasPalette() const {
    return m_pFormat != nullptr && m_pFormat->palette != nullptr;
}

// Meaningful only when a key is set; otherwise it decodes whatever value the colorkey field holds.
Color Surface::getColorKey() const {
    if (m_pFormat == nullptr) {
        return Color();
    }
    Uint8 r, g, b;
    SDL_GetRGB(m_pFormat->colorkey, m_pFormat, &r, &g, &b);
    return Color(r, g, b, 255);
}

void Surface::lock() {
    ORV_TRACE("Surface::lock");
    SDL_LockSurface(getSDLSurface());
}

void Surface::unlock() {
    ORV_TRACE("Surface::unlock");
    // Unlike lock, this must not fetch the surface through getSDLSurface, which would load dropped
    // pixels merely to unlock them.
    if (m_pSurface != nullptr) {
        SDL_UnlockSurface(m_pSurface);
    }
}

void Surface::lockRect(const Rect& rect, Uint8** ppPixels, int* pPitch) {
    ORV_TRACE("Surface::lockRect");
    // Comes first because it may load the pixels, and m_pSurface is used directly below. The
    // pointer handed out is that of the rectangle's top-left pixel, while the pitch is the whole
    // surface's: for a rectangle at (10, 5), pitch 256 and 4 bytes per pixel it lies 5 * 256 + 10
    // * 4 = 1320 bytes in. Right and bottom play no part.
    lock();
    *ppPixels = pixelAddress(static_cast<Uint8*>(m_pSurface->pixels), m_pSurface->pitch,
                             m_pSurface->format->BytesPerPixel, rect.left, rect.top);
    *pPitch = m_pSurface->pitch;
}

void Surface::unlockRect() {
    ORV_TRACE("Surface::unlockRect");
    unlock();
}

SmartPtr<Surface> Surface::displayFormat() {
    ORV_TRACE("Surface::displayFormat");
    SDL_Surface* pSource = getSDLSurface();
    SDL_Surface* pConverted =
        hasAlpha() || m_bHasColorKey ? toAlphaDisplayFormat(pSource) : toOpaqueDisplayFormat(pSource);
    if (pConverted == nullptr) {
        ORV_THROW(ORV::FatalErrorException, "Surface::displayFormat() failed");
    }
    SmartPtr<Surface> pNew(new Surface(pConverted));
    // The key is passed on as a colour and mapped anew, because its raw value belongs to the old
    // layout. Alpha and scale follow in the same way, so the copy draws like this surface.
    if (m_bHasColorKey) {
        pNew->setColorKey(getColorKey());
    }
    pNew->setAlpha(m_pFormat->alpha);
    pNew->setScale(m_fScale);
    return pNew;
}

void Surface::addAlphaChannel() {
    ORV_TRACE("Surface::addAlphaChannel");
    SDL_Surface* pSurf = toAlphaDisplayFormat(getSDLSurface());
    ORV_ASSERT(pSurf);
    // Frees the old SDL surface if it was owned, so SDL pointers and locks taken before are void.
    // m_bKeepPixels is left alone on purpose of the load path: mergeAlpha calls this while
    // loading, and that result can still be loaded again.
    replaceSurface(pSurf);
}

void Surface::removeAlphaChannel() {
    ORV_TRACE("Surface::removeAlphaChannel");
    SDL_Surface* pSurf = toOpaqueDisplayFormat(getSDLSurface());
    ORV_ASSERT(pSurf);
    replaceSurface(pSurf);
}

// Fills the alpha channel from the mask's own alpha if it has one, and from its red otherwise. The
// mask may be larger, in which case its top-left part counts: a 64 x 64 picture accepts a 128 x 64
// mask but not a 32 x 64 one.
void Surface::mergeAlpha(Surface* pMask) {
    ORV_TRACE("Surface::mergeAlpha");
    ORV_ASSERT(pMask != nullptr);
    int nW = m_nWidth;
    int nH = m_nHeight;
    if (pMask->getWidth() < nW || pMask->getHeight() < nH) {
        ORV_THROW(
            ORV::ResourceException,
            String::format("Surface::mergeAlpha : alpha mask %s is %dx%d, smaller than its picture (%dx%d)",
                           pMask->getResourceName().c_str(), pMask->getWidth(), pMask->getHeight(), nW, nH)
                .c_str());
    }
    // Has to precede the locks and pointers below, since adding the channel replaces the SDL
    // surface.
    if (!hasAlpha()) {
        addAlphaChannel();
    }
    SDL_Surface* pDst = getSDLSurface();
    SDL_Surface* pSrc = pMask->getSDLSurface();
    SDLSurfaceLock lockDst(pDst);
    SDLSurfaceLock lockSrc(pSrc);
    const SDL_PixelFormat* pDstFormat = pDst->format;
    const SDL_PixelFormat* pSrcFormat = pSrc->format;
    Uint8* pDstPixels = static_cast<Uint8*>(pDst->pixels);
    const Uint8* pSrcPixels = static_cast<const Uint8*>(pSrc->pixels);
    int nDstBpp = pDstFormat->BytesPerPixel;
    int nSrcBpp = pSrcFormat->BytesPerPixel;
    if (pSrcFormat->Amask != 0) {
        for (int y = 0; y < nH; ++y) {
            for (int x = 0; x < nW; ++x) {
                Uint8* pD = pixelAddress(pDstPixels, pDst->pitch, nDstBpp, x, y);
                Color c = readColor(pDstFormat, pD);
                c.a = readColor(pSrcFormat, pSrcPixels + y * pSrc->pitch + x * nSrcBpp).a;
                writeColor(pDstFormat, pD, c);
            }
        }
    } else if ((nSrcBpp == 3 || nSrcBpp == 4) && nDstBpp == 4 && pSrcFormat->Rmask == 0xFF &&
               pDstFormat->Amask == 0xFF000000u) {
        // Byte layouts of the driver's formats: the mask's first byte is its red, this
        // surface's fourth byte its alpha.
        for (int y = 0; y < nH; ++y) {
            // Each row starts from its surface's own pitch, as the two may differ in width, pixel
            // size and padding.
            Uint8* pD = pDstPixels + y * pDst->pitch;
            const Uint8* pS = pSrcPixels + y * pSrc->pitch;
            for (int x = 0; x < nW; ++x) {
                // For x = 2 and a 3-byte mask, byte 6 of the mask row goes to byte 11 of the
                // picture row. The colour bytes are not touched, so no pixel has to be decoded.
                pD[x * 4 + 3] = pS[x * nSrcBpp];
            }
        }
    } else {
        for (int y = 0; y < nH; ++y) {
            for (int x = 0; x < nW; ++x) {
                Uint8* pD = pixelAddress(pDstPixels, pDst->pitch, nDstBpp, x, y);
                Color c = readColor(pDstFormat, pD);
                // In a grey mask red equals green and blue, so it stands for the brightness.
                // readColor also resolves palette indices, which lets 8-bit masks take this path.
                c.a = readColor(pSrcFormat, pSrcPixels + y * pSrc->pitch + x * nSrcBpp).r;
                writeColor(pDstFormat, pD, c);
            }
        }
    }
}

void Surface::setDriverData(DrvSurfaceData* pData) {
    // Takes ownership of pData. Without this test, setting the same data again would delete it and
    // keep a dangling pointer; null just removes the old data.
    if (pData != m_pDriverData) {
        delete m_pDriverData;
        m_pDriverData = pData;
    }
}

// ---- SDLImage ----

SDLImage::SDLImage(const String& sName, bool bDisplayFormat, bool bAlphaCompanion)
    : m_pLockedPixels(nullptr), m_nLockedPitch(0), m_pDriverData(nullptr) {
    ORV_TRACE("SDLImage::SDLImage");
    ORV::setTraceArg(sName.c_str());
    load(sName, bDisplayFormat, bAlphaCompanion);
}

SDLImage::SDLImage() : m_pLockedPixels(nullptr), m_nLockedPitch(0), m_pDriverData(nullptr) {}

SDLImage::SDLImage(SmartPtr<SDLImage> pImage, const Rect& rect)
    : m_pLockedPixels(nullptr), m_nLockedPitch(0), m_pDriverData(nullptr) {
    ORV_TRACE("SDLImage::SDLImage");
    ORV_ASSERT(pImage);
    // Shares the surface and copies no pixels, so drawing into one image shows in the other. The
    // rectangle is in coordinates of the surface, not of pImage's own area.
    m_pSurface = pImage->m_pSurface;
    m_nSurfaceX = rect.left;
    m_nSurfaceY = rect.top;
    m_nPixelWidth = rect.getWidth();
    m_nPixelHeight = rect.getHeight();
    setCanvas(0, 0, m_nPixelWidth, m_nPixelHeight);
}

SDLImage::SDLImage(SDL_Surface* pSurf, bool bOwn)
    : m_pLockedPixels(nullptr), m_nLockedPitch(0), m_pDriverData(nullptr) {
    ORV_TRACE("SDLImage::SDLImage");
    ORV_ASSERT(pSurf);
    setSurface(SmartPtr<Surface>(new Surface(pSurf, bOwn)), true);
}

SDLImage::SDLImage(int nW, int nH, bool bAlpha, bool bClear)
    : m_pLockedPixels(nullptr), m_nLockedPitch(0), m_pDriverData(nullptr) {
    ORV_TRACE("SDLImage::SDLImage");
    // A size below 1 is raised, so a request for 0 x 0 gives a 1 x 1 image.
    nW = std::max(nW, 1);
    nH = std::max(nH, 1);
    SDL_Surface* pSurf = createSurface(nW, nH, driverFormat(bAlpha));
    if (pSurf == nullptr) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("SDLImage::SDLImage failed for %dx%d [%s]", nW, nH, SDL_GetError()).c_str());
    }
    setSurface(SmartPtr<Surface>(new Surface(pSurf)), true);
    // bClear has an effect only together with bAlpha, because the clearing colour is a fully
    // transparent one.
    if (bAlpha && bClear) {
        fill(Color(0, 0, 0, 0));
    }
}

SDLImage::~SDLImage() {
    delete m_pDriverData;
}

// Makes the image cover the whole new surface, so its origin returns to (0, 0). With bResetCanvas
// false the canvas stays as it was, which unshare relies on. A null surface is accepted and gives
// an area of 0 x 0.
void SDLImage::setSurface(SmartPtr<Surface> pSurface, bool bResetCanvas) {
    m_pSurface = pSurface;
    m_nSurfaceX = 0;
    m_nSurfaceY = 0;
    m_nPixelWidth = notNULL(pSurface) ? pSurface->getWidth() : 0;
    m_nPixelHeight = notNULL(pSurface) ? pSurface->getHeight() : 0;
    if (bResetCanvas) {
        setCanvas(0, 0, m_nPixelWidth, m_nPixelHeight);
    }
    invalidateGeometry();
}

Rect SDLImage::getSurfaceRect() const {
    // Right and bottom lie just outside the area: an 8 x 8 image at (32, 16) gives (32, 16, 40,
    // 24).
    return Rect(m_nSurfaceX, m_nSurfaceY, m_nSurfaceX + m_nPixelWidth, m_nSurfaceY + m_nPixelHeight);
}

SDLImage* SDLImage::asSDLImage(Image* pImage) {
    // The cast yields null for null or for an image of another class, and both stop at the
    // assertion; only SDL images can be combined here.
    SDLImage* pSDLImage = dynamic_cast<SDLImage*>(pImage);
    ORV_ASSERT(pSDLImage != nullptr);
    return pSDLImage;
}

void SDLImage::markChanged() {
    ORV_TRACE("SDLImage::markChanged");
    if (notNULL(m_pSurface)) {
        // The stamp and the pin sit in the surface, so they hold for all images that share it.
        m_pSurface->markChanged();
    }
}

void SDLImage::setDriverData(DrvImageData* pData) {
    if (pData != m_pDriverData) {
        delete m_pDriverData;
        m_pDriverData = pData;
    }
}

void SDLImage::setScale(float fScale) {
    ORV_TRACE("SDLImage::setScale");
    ORV_ASSERT(notNULL(m_pSurface));
    // The scale belongs to the surface, so images that share it change along with this one.
    m_pSurface->setScale(fScale);
}

float SDLImage::getScale() {
    return notNULL(m_pSurface) ? m_pSurface->getScale() : 1.0f;
}

// Turns image coordinates into clipped surface rectangles for blit and copy; false means there is
// nothing to draw. With a source insertion point of (4, 4), a draw at (20, 10) starts at (16, 6).
// If nothing is clipped, an 8 x 8 source whose area begins at (32, 0) then gives the source
// rectangle (32, 0, 8, 8) and, for a target area at (0, 0), the target rectangle (16, 6, 8, 8).
bool SDLImage::prepareTransfer(Image* pSrc, const Rect& srcRect, int nX, int nY, SDL_Rect& srcArea,
                               SDL_Rect& dstArea) {
    SDLImage* pSource = asSDLImage(pSrc);
    nX -= pSrc->getInsPointX();
    nY -= pSrc->getInsPointY();
    int nSrcX = srcRect.left;
    int nSrcY = srcRect.top;
    int nW = srcRect.getWidth();
    int nH = srcRect.getHeight();
    // The sizes are tested again after clipping, because makeSDLRect would turn a negative one
    // into a large unsigned value.
    if (!clipBlit(pSrc, nSrcX, nSrcY, nW, nH, nX, nY) || nW <= 0 || nH <= 0) {
        return false;
    }
    srcArea = makeSDLRect(pSource->m_nSurfaceX + nSrcX, pSource->m_nSurfaceY + nSrcY, nW, nH);
    dstArea = makeSDLRect(m_nSurfaceX + nX, m_nSurfaceY + nY, nW, nH);
    return true;
}

void SDLImage::blit(Image* pSrc, const Rect& srcRect, int nX, int nY) {
    ORV_TRACE("SDLImage::blit");
    SDL_Rect srcArea, dstArea;
    if (!prepareTransfer(pSrc, srcRect, nX, nY, srcArea, dstArea)) {
        return;
    }
    SDL_Surface* pSource = asSDLImage(pSrc)->m_pSurface->getSDLSurface();
    // Here the source's colour key and alpha take effect; copy, by contrast, transfers the pixels
    // as they are.
    SDL_UpperBlit(pSource, &srcArea, m_pSurface->getSDLSurface(), &dstArea);
    markChanged();
}

void SDLImage::copy(Image* pSrc, const Rect& srcRect, int nX, int nY) {
    ORV_TRACE("SDLImage::copy");
    SDL_Rect srcArea, dstArea;
    if (!prepareTransfer(pSrc, srcRect, nX, nY, srcArea, dstArea)) {
        return;
    }
    SDL_Surface* pSource = asSDLImage(pSrc)->m_pSurface->getSDLSurface();
    copySurfaceRaw(pSource, m_pSurface->getSDLSurface(), srcArea.x, srcArea.y, srcArea.w, srcArea.h,
                   dstArea.x, dstArea.y);
    markChanged();
}

void SDLImage::fill(Color color) {
    ORV_TRACE("SDLImage::fill");
    if (isNULL(m_pSurface)) {
        return;
    }
    SDL_Surface* pSurf = m_pSurface->getSDLSurface();
    SDL_Rect area = makeSDLRect(m_nSurfaceX, m_nSurfaceY, m_nPixelWidth, m_nPixelHeight);
    // Overwrites the pixels, alpha included, and does not blend, which is how a transparent colour
    // can clear an image. The rectangle limits it to this image's part of a shared surface.
    SDL_FillRect(pSurf, &area, SDL_MapRGBA(pSurf->format, color.r, color.g, color.b, color.a));
    markChanged();
}

PixelFormat SDLImage::getPixelFormat() {
    ORV_TRACE("SDLImage::getPixelFormat");
    if (isNULL(m_pSurface) || m_pSurface->getFormat() == nullptr) {
        return PixelFormat();
    }
    const SDL_PixelFormat* pFormat = m_pSurface->getFormat();
    return PixelFormat(pFormat->BitsPerPixel, pFormat->Amask, pFormat->Rmask, pFormat->Gmask, pFormat->Bmask);
}

SDL_Surface* SDLImage::copyStoredPixels() {
    ORV_TRACE("SDLImage::copyStoredPixels");
    // Fetched before the format: a reload builds a new format copy, and a pointer taken earlier
    // would dangle.
    SDL_Surface* pOld = m_pSurface->getSDLSurface();
    const SDL_PixelFormat* pFormat = m_pSurface->getFormat();
    SDL_Surface* pNew = SDL_CreateRGBSurface(0, m_nPixelWidth, m_nPixelHeight, pFormat->BitsPerPixel,
                                             pFormat->Rmask, pFormat->Gmask, pFormat->Bmask, pFormat->Amask);
    if (pNew == nullptr) {
        ORV_THROW(ORV::FatalErrorException, String::format("SDLImage::SDLImage failed for %dx%d [%s]",
                                                           m_nPixelWidth, m_nPixelHeight, SDL_GetError())
                                                .c_str());
    }
    // A palette surface starts with a default palette; the copy must keep the colours.
    if (pFormat->palette != nullptr && pNew->format->palette != nullptr) {
        SDL_SetColors(pNew, pFormat->palette->colors, 0, pFormat->palette->ncolors);
    }
    // The palette is already in place, so the blit finds the same colours in both surfaces. Alpha
    // and colour key are set only afterwards, from the format copy. The result belongs to the
    // caller.
    copySurfaceRaw(pOld, pNew, m_nSurfaceX, m_nSurfaceY, m_nPixelWidth, m_nPixelHeight, 0, 0);
    SDL_SetAlpha(pNew, SDL_SRCALPHA, pFormat->alpha);
    if (m_pSurface->hasColorKey()) {
        SDL_SetColorKey(pNew, SDL_SRCCOLORKEY, pFormat->colorkey);
    }
    return pNew;
}

SmartPtr<Image> SDLImage::convertToFormat(const PixelFormat& format) {
    ORV_TRACE("SDLImage::convertToFormat");
    ORV_ASSERT(notNULL(m_pSurface));
    SDL_Surface* pTarget = createFormatSurface(1, format);
    // A view of part of a shared surface converts only its own pixels.
    bool bPart = m_nSurfaceX != 0 || m_nSurfaceY != 0 || m_nPixelWidth != m_pSurface->getWidth() ||
                 m_nPixelHeight != m_pSurface->getHeight();
    SDL_Surface* pSource = bPart ? copyStoredPixels() : m_pSurface->getSDLSurface();
    SDL_Surface* pConverted = SDL_ConvertSurface(pSource, pTarget->format, 0);
    SDL_FreeSurface(pTarget);
    // Only the partial copy is a temporary; otherwise pSource is the Surface's own and must stay.
    if (bPart) {
        SDL_FreeSurface(pSource);
    }
    if (pConverted == nullptr) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("SDL_ConvertSurface failed : %s", SDL_GetError()).c_str());
    }
    SmartPtr<SDLImage> pNew(new SDLImage(pConverted, true));
    pNew->copyAttributes(this);
    pNew->m_bFlipX = m_bFlipX;
    pNew->m_bFlipY = m_bFlipY;
    return pNew;
}

bool SDLImage::hasAlpha() {
    return notNULL(m_pSurface) && m_pSurface->hasAlpha();
}

bool SDLImage::hasColorKey() {
    return notNULL(m_pSurface) && m_pSurface->hasColorKey();
}

void SDLImage::setColorKey(Color key) {
    ORV_TRACE("SDLImage::setColorKey");
    ORV_ASSERT(notNULL(m_pSurface));
    m_pSurface->setColorKey(key);
}

Color SDLImage::getColorKey() {
    return notNULL(m_pSurface) ? m_pSurface->getColorKey() : Color();
}

void SDLImage::addAlpha() {
    ORV_TRACE("SDLImage::addAlpha");
    materialize();
    ORV_ASSERT(notNULL(m_pSurface));
    m_pSurface->addAlphaChannel();
    // addAlphaChannel does not pin the pixels itself. Without this call they could be released,
    // and the reload would bring back the layout of the files.
    markChanged();
}

void SDLImage::removeAlpha() {
    ORV_TRACE("SDLImage::removeAlpha");
    materialize();
    ORV_ASSERT(notNULL(m_pSurface));
    m_pSurface->removeAlphaChannel();
    markChanged();
}

void SDLImage::setAlpha(int nAlpha) {
    ORV_TRACE("SDLImage::setAlpha");
    ORV_ASSERT(notNULL(m_pSurface));
    m_pSurface->setAlpha(nAlpha);
}

int SDLImage::getAlpha() {
    return notNULL(m_pSurface) ? m_pSurface->getAlpha() : 255;
}

void SDLImage::invalidateGeometry() {
    if (m_pDriverData != nullptr) {
        // Stamps the image's own driver data, which is separate from the surface's: the area or
        // the surface has changed here, not the pixels.
        m_pDriverData->m_nChangeStamp = requireApp()->getFrameCounter();
    }
}

void SDLImage::invalidatePixels() {
    markChanged();
}

void SDLImage::blendAlpha(Image* pSrc, int nSrcX, int nSrcY, int nW, int nH, int nX, int nY) {
    ORV_TRACE("SDLImage::blendAlpha");
    nX -= pSrc->getInsPointX();
    nY -= pSrc->getInsPointY();
    // Clipping adjusts the local position and size, and the loops below use the adjusted values.
    if (!clipBlit(pSrc, nSrcX, nSrcY, nW, nH, nX, nY)) {
        return;
    }
    {
        ImageLock lockSrc(pSrc);
        ImageLock lockDst(this);
        for (int y = 0; y < nH; ++y) {
            for (int x = 0; x < nW; ++x) {
                Color s = pSrc->readPixel(nSrcX + x, nSrcY + y);
                int nSa = s.a;
                // Besides saving work, this keeps nU above 0 for the divisions below.
                if (nSa == 0) {
                    continue;
                }
                Color d = readPixel(nX + x, nY + y);
                // The target gets the weight the source leaves, but no more than its own alpha.
                // Source red 200 at alpha 128 over opaque red 100 gives nO = 127, nU = 255 and
                // (100 * 127 + 200 * 128) / 255 = 150. Over a fully transparent target nO is 0, so
                // the source colour and its alpha of 128 are taken unchanged.
                int nO = std::min<int>(d.a, 255 - nSa);
                int nU = nSa + nO;
                writePixel(nX + x, nY + y,
                           Color((d.r * nO + s.r * nSa) / nU, (d.g * nO + s.g * nSa) / nU,
                                 (d.b * nO + s.b * nSa) / nU, std::min(nU, 255)));
            }
        }
    }
    // Called after the inner block has released both locks.
    markChanged();
}

void SDLImage::shareSurface(Image* pOther) {
    ORV_TRACE("SDLImage::shareSurface");
    // Only the surface is taken over. This image keeps its own area, which has to fit inside the
    // other's surface.
    m_pSurface = asSDLImage(pOther)->m_pSurface;
    invalidateGeometry();
}

// Moves the stored pixels into a new nW x nH surface whose top left stands at (nX, nY) on the
// canvas. Old pixels keep their place on the canvas, and the layout becomes the driver's, with
// alpha if the image had it.
void SDLImage::setPixelArea(int nX, int nY, int nW, int nH) {
    ORV_TRACE("SDLImage::setPixelArea");
    bool bAlpha = hasAlpha();
    SDL_Surface* pNew = createSurface(nW, nH, driverFormat(bAlpha));
    if (pNew == nullptr) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("SDLImage::SDLImage failed for %dx%d [%s]", nW, nH, SDL_GetError()).c_str());
    }
    SmartPtr<Surface> pSurface(new Surface(pNew));
    if (notNULL(m_pSurface)) {
        // The stored pixels keep their colour key, alpha and scale; without alpha, the new area
        // takes the key colour so that it stays transparent.
        if (m_pSurface->hasColorKey()) {
            // Must precede the fill, which reads the mapped key from pNew's format.
            pSurface->setColorKey(m_pSurface->getColorKey());
            if (!bAlpha) {
                SDL_FillRect(pNew, nullptr, pNew->format->colorkey);
            }
        }
        if (m_nPixelWidth > 0 && m_nPixelHeight > 0) {
            // With an old offset of 10 and nX = 4, the old pixels begin in column 6 of the new
            // area. The difference may be negative, and SDL clips what falls outside.
            copySurfaceRaw(m_pSurface->getSDLSurface(), pNew, m_nSurfaceX, m_nSurfaceY, m_nPixelWidth,
                           m_nPixelHeight, m_nOffsetX - nX, m_nOffsetY - nY);
        }
        // Fetched only after the copy, since getSDLSurface may have reloaded the pixels and
        // renewed the format.
        const SDL_PixelFormat* pOldFormat = m_pSurface->getFormat();
        pSurface->setAlpha(pOldFormat != nullptr ? pOldFormat->alpha : 255);
        pSurface->setScale(m_pSurface->getScale());
    }
    // The canvas is left alone here because the next line sets the new offset together with the
    // unchanged canvas size.
    setSurface(pSurface, false);
    setCanvas(nX, nY, m_nWidth, m_nHeight);
}

void SDLImage::loadFile(const String& sName, bool bDisplayFormat, bool bAlphaCompanion) {
    ORV_TRACE("SDLImage::loadFile");
    setSurface(SmartPtr<Surface>(new Surface(sName, bDisplayFormat, bAlphaCompanion)), true);
}

// Works only between lock and unlock. Coordinates count from the top left of this image's area,
// since the locked pointer already includes its origin in the surface; they are not clipped.
Color SDLImage::readPixel(int nX, int nY) {
    ORV_TRACE("SDLImage::readPixel");
    ORV_ASSERT(m_pLockedPixels != nullptr);
    const SDL_PixelFormat* pFormat = m_pSurface->getFormat();
    return readColor(pFormat, pixelAddress(m_pLockedPixels, m_nLockedPitch, pFormat->BytesPerPixel, nX, nY));
}

void SDLImage::writePixel(int nX, int nY, Color color) {
    ORV_TRACE("SDLImage::writePixel");
    ORV_ASSERT(m_pLockedPixels != nullptr);
    const SDL_PixelFormat* pFormat = m_pSurface->getFormat();
    writeColor(pFormat, pixelAddress(m_pLockedPixels, m_nLockedPitch, pFormat->BytesPerPixel, nX, nY), color);
}

void SDLImage::getPixelData(Uint8** ppPixels, int* pPitch) {
    ORV_TRACE("SDLImage::getPixelData");
    ORV_ASSERT(notNULL(m_pSurface));
    m_pSurface->lockRect(getSurfaceRect(), ppPixels, pPitch);
}

void SDLImage::lock() {
    ORV_TRACE("SDLImage::lock");
    getPixelData(&m_pLockedPixels, &m_nLockedPitch);
}

void SDLImage::unlock() {
    ORV_TRACE("SDLImage::unlock");
    if (notNULL(m_pSurface)) {
        m_pSurface->unlockRect();
    }
    // Makes readPixel and writePixel stop at their assertion once the lock is gone. Locks on one
    // image therefore do not nest: an inner unlock ends the access for the outer one too.
    m_pLockedPixels = nullptr;
}

void SDLImage::unshare() {
    ORV_TRACE("SDLImage::unshare");
    if (isNULL(m_pSurface)) {
        return;
    }
    SDL_Surface* pNew = copyStoredPixels();
    SmartPtr<Surface> pSurface(new Surface(pNew));
    // The scale is no part of an SDL surface and has to be carried over by hand; alpha and colour
    // key came with copyStoredPixels. Other images keep the old surface.
    pSurface->setScale(m_pSurface->getScale());
    setSurface(pSurface, false);
}

void SDLImage::flipPixelsX() {
    ORV_TRACE("SDLImage::flipPixelsX");
    if (isNULL(m_pSurface)) {
        return;
    }
    int nBpp = m_pSurface->getFormat()->BytesPerPixel;
    {
        ImageLock lock(this);
        // Four bytes suffice, as that is the largest pixel size.
        Uint8 tmp[4];
        for (int y = 0; y < m_nPixelHeight; ++y) {
            Uint8* pRow = m_pLockedPixels + y * m_nLockedPitch;
            // Stops at half the width, as going on would swap the pixels back. In a row of 5,
            // columns 0 and 4 and then 1 and 3 change places, and column 2 stays.
            for (int x = 0; x < m_nPixelWidth / 2; ++x) {
                Uint8* pA = pRow + x * nBpp;
                Uint8* pB = pRow + (m_nPixelWidth - 1 - x) * nBpp;
                std::memcpy(tmp, pA, nBpp);
                std::memcpy(pA, pB, nBpp);
                std::memcpy(pB, tmp, nBpp);
            }
        }
    }
    markChanged();
}

void SDLImage::flipPixelsY() {
    ORV_TRACE("SDLImage::flipPixelsY");
    if (isNULL(m_pSurface)) {
        return;
    }
    // Counts only this image's part of a row and not the pitch, so neighbouring pixels in a shared
    // surface stay where they are.
    int nRowBytes = m_nPixelWidth * m_pSurface->getFormat()->BytesPerPixel;
    {
        ImageLock lock(this);
        for (int y = 0; y < m_nPixelHeight / 2; ++y) {
            // Running to half the height keeps the two rows distinct, as swap_ranges requires:
            // with 5 rows, 0 and 4 and then 1 and 3 are swapped, and row 2 stays.
            std::swap_ranges(m_pLockedPixels + y * m_nLockedPitch,
                             m_pLockedPixels + y * m_nLockedPitch + nRowBytes,
                             m_pLockedPixels + (m_nPixelHeight - 1 - y) * m_nLockedPitch);
        }
    }
    markChanged();
}

// ---- SDLImageFactory ----

Image* SDLImageFactory::load(const String& sName) {
    ORV_TRACE("SDLImageFactory::load");
    // Returns a plain pointer to a new image, so the caller has to take ownership.
    return new SDLImage(sName, true, true);
}

bool SDLImageFactory::exists(const String& sName) {
    ORV_TRACE("SDLImageFactory::exists");
    const char* pSuffixes[] = {".jpg", ".png", ".subimage", nullptr};
    return requireApp()->getResourcePath(sName.c_str(), pSuffixes) != "";
}

SmartPtr<Image> SDLImageFactory::load(const String& sName, bool bDisplayFormat) {
    ORV_TRACE("SDLImageFactory::load");
    // The companion mask is looked for whatever bDisplayFormat says.
    return SmartPtr<Image>(new SDLImage(sName, bDisplayFormat, true));
}

SmartPtr<Image> SDLImageFactory::createFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                                  uint32_t nRMask, uint32_t nGMask, uint32_t nBMask,
                                                  uint32_t nAMask) {
    ORV_TRACE("SDLImageFactory::createFromPixels");
    // SDL uses the caller's buffer in place and does not free it with the surface, so pPixels has
    // to outlive the image and those that share its surface. nDepth is in bits per pixel, nPitch
    // in bytes per row.
    SDL_Surface* pSurf =
        SDL_CreateRGBSurfaceFrom(pPixels, nW, nH, nDepth, nPitch, nRMask, nGMask, nBMask, nAMask);
    return SmartPtr<Image>(new SDLImage(pSurf, true));
}

SmartPtr<Image> SDLImageFactory::createImage(int nW, int nH, bool bWithAlpha) {
    ORV_TRACE("SDLImageFactory::createImage");
    // Asks for clearing, so an image with alpha starts out fully transparent.
    return SmartPtr<Image>(new SDLImage(nW, nH, bWithAlpha, true));
}

SmartPtr<Image> SDLImageFactory::createEmpty() {
    ORV_TRACE("SDLImageFactory::createEmpty");
    return SmartPtr<Image>(new SDLImage());
}
