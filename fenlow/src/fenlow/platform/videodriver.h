// IVideoDriver: the engine's screen: video modes, the window, the cursor and the drawing of a
// frame; and PixelFormat, the description of a pixel layout that drivers and images share.
//
// The platform owns its video driver. The base keeps the display scale (physical size =
// logical size times the scale); everything else belongs to the implementation, except the two
// texture hooks, which do nothing here. Main thread only.
#pragma once

#include "fenlow/core/color.h"
#include "orv2/refcount.h"

#include <cstdint>

class Image;
class Sprite;

// Bits per pixel and the four channel masks of a pixel layout (a mask of 0 means the channel
// is absent). A plain value.
struct PixelFormat {
    PixelFormat() : m_nBitsPerPixel(0), m_nAMask(0), m_nRMask(0), m_nGMask(0), m_nBMask(0) {}
    PixelFormat(int nBitsPerPixel, uint32_t nAMask, uint32_t nRMask, uint32_t nGMask, uint32_t nBMask)
        : m_nBitsPerPixel(nBitsPerPixel), m_nAMask(nAMask), m_nRMask(nRMask), m_nGMask(nGMask),
          m_nBMask(nBMask) {}

    bool hasAlpha() const { return m_nAMask != 0; }
    bool operator==(const PixelFormat& other) const {
        return m_nBitsPerPixel == other.m_nBitsPerPixel && m_nAMask == other.m_nAMask &&
               m_nRMask == other.m_nRMask && m_nGMask == other.m_nGMask && m_nBMask == other.m_nBMask;
    }
    bool operator!=(const PixelFormat& other) const { return !(*this == other); }

    int m_nBitsPerPixel; // 8, 15, 16, 24 or 32
    uint32_t m_nAMask;   // alpha bits of a pixel value
    uint32_t m_nRMask;   // red bits
    uint32_t m_nGMask;   // green bits
    uint32_t m_nBMask;   // blue bits
};

class IVideoDriver {
public:
    // Display scale 1.0.
    IVideoDriver();
    virtual ~IVideoDriver() {}

    virtual void setScale(float fScale) { m_fScale = fScale; }
    virtual float getScale() { return m_fScale; }

    // Prepares the window system; icon may be null.
    virtual void init(ORV::SmartPtr<Image> pIcon) = 0;
    virtual void shutdown() = 0;
    virtual const char* getName() = 0;
    virtual bool isAvailable() = 0;
    // Drop and rebuild the driver's copies of image pixels (textures); nothing here.
    virtual void releaseTextures() {}
    virtual void reloadTextures() {}
    // Video-mode flags: 0x1 fullscreen, 0x2 no audio (read by the application only), 0xC colour
    // depth (0x4 16, 0x8 24, 0xC 32 bits, 0 any), 0x10 frameless, 0x20 stencil buffer.
    virtual bool setVideoMode(int nWidth, int nHeight, int nFlags) = 0;
    virtual bool isFullscreen() = 0;
    virtual void setFullscreen(bool bFullscreen) = 0;
    virtual int getBitsPerPixel() = 0;
    virtual void setBitsPerPixel(int nBitsPerPixel) = 0;
    // The layouts in which images keep opaque pixels and pixels with alpha.
    virtual PixelFormat getOpaquePixelFormat() = 0;
    virtual PixelFormat getAlphaPixelFormat() = 0;
    virtual void setCaption(const char* pUtf8) = 0;
    virtual void toggleFullscreen() = 0;
    virtual void minimize() = 0;
    // Draws the modes of the application's stack and the cursor, and presents the frame.
    virtual void renderFrame() = 0;
    virtual void flipScreen() = 0;
    virtual void clear(Color color) = 0;
    virtual void clearAll(Color color) = 0;
    // Logical screen size.
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual void getSize(int* pW, int* pH) = 0;
    virtual int setOption(int nOption) = 0;
    virtual void invalidateScreen() = 0;
    virtual void setCursorImage(ORV::SmartPtr<Image> pImage) = 0;
    virtual ORV::SmartPtr<Sprite> getCursorSprite() = 0;
    virtual void setCursorVisible(bool bVisible) = 0;
    virtual bool isCursorVisible() = 0;
    // Shows or hides the system cursor; bAppInactive is true when the window lost the pointer.
    virtual void updateSystemCursor(bool bAppInactive) = 0;
    virtual void setViewOrigin(int nX, int nY) = 0;
    // Gives the driver a chance to build its copy of an image before it is first drawn.
    virtual void prepareImage(Image* pImage) = 0;

private:
    float m_fScale; // physical pixels per logical pixel
};

// The colour-depth bits of a video-mode flag word (IVideoDriver::setVideoMode) and back. Bits per
// pixel -> depth bits: 15 and 16 -> 0x4, 24 -> 0x8, 32 -> 0xC, anything else 0 (the driver
// chooses). Depth bits -> bits per pixel: 0x4 16, 0x8 24, 0xC 32, none 0 (any); other bits of
// the word are ignored.
int bppToModeFlags(int nBpp);
int modeFlagsToBpp(int nFlags);
