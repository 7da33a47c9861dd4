// The two abstract layers between IVideoDriver and a concrete driver that draws into an SDL 1.2
// window.
//
// SDLVideoDriverBase owns what every such driver needs: the logical screen size, the video-mode
// search (depth try lists, fullscreen sizes sorted by closeness to the desktop's aspect ratio,
// a fullscreen and a windowed pass, letterbox bars when the physical screen is wider than the
// logical one), the window caption, the window icon, window centring, the game's cursor image,
// the hidden system cursor and the two pixel formats in which images are stored. How a single
// size and depth is actually set, and what the desktop is, belongs to the concrete driver
// (trySetMode, getDesktopSize).
//
// SDL3DVideoDriverBase adds what a driver that draws sprites as textured polygons needs: fixed
// 24-bit and 32-bit pixel formats, the per-frame walk over the application's modes and their
// sprite layers, the game cursor drawn last as a sprite, and the bookkeeping of the three render
// states a sprite selects (blend mode, draw flags, mask test), and the cutting of surfaces and
// images into power-of-two texture tiles (drv3dtiledata.h): which tiles, where, with which
// texture coordinates, and when to rebuild them; the subclass makes the textures.
//
// Coordinates given by the game are logical pixels; the physical window is the logical size
// times the display scale and, in fullscreen, may be wider than the logical screen, which is
// then centred between two black bars.
//
// Owns the icon, the cursor image, the cursor sprite and the bar rectangles; borrows the
// platform. The hidden system cursor belongs to the SDL video subsystem it was made in. Main
// thread only.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "fenlow/platform/videodriver.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class IPlatform;
class Image;
class Sprite;
class SDLImage;
class Surface;
class DrvImageData;
class DrvSurfaceData;
class Drv3DTileData;
struct SDL_Cursor;

class SDLVideoDriverBase : public IVideoDriver {
public:
    // The mode flag word given to setVideoMode and kept as the current mode's flags.
    enum ModeFlags {
        kModeFullscreen = 0x1,
        kModeNoAudio = 0x2, // read by the application only
        kModeDepthMask = 0xC,
        kModeDepth16 = 0x4,
        kModeDepth24 = 0x8,
        kModeDepth32 = 0xC,
        kModeFrameless = 0x10,
        kModeStencil = 0x20
    };

    // No window; logical size 0; flags 0; the game cursor visible; the texture epoch back to -1.
    SDLVideoDriverBase();
    // Releases the icon, the cursor image, the bar rectangles and the hidden system cursor
    // (while it is still the installed cursor).
    ~SDLVideoDriverBase() override;
    SDLVideoDriverBase(const SDLVideoDriverBase&) = delete;
    SDLVideoDriverBase& operator=(const SDLVideoDriverBase&) = delete;

    // The mode search: tries the candidate sizes and depths of a fullscreen and a windowed pass
    // (in the order the flags ask for) through trySetMode until one succeeds; then stores the
    // size, the flags with the fullscreen bit of the pass that worked and the letterbox bars,
    // and prepares the window (caption, centring, key repeat, hidden system cursor). False when
    // no size and depth can be set, with the driver shut down. A mode whose depth is not 16, 24
    // or 32 bits throws FatalErrorException "Couldn't get a direct color video mode [actual
    // BPP = %d]". nWidth and nHeight are logical.
    bool setVideoMode(int nWidth, int nHeight, int nFlags) override;
    bool isFullscreen() override { return (m_nModeFlags & kModeFullscreen) != 0; }
    // toggleFullscreen when the wish differs from the current state; then the system cursor is
    // hidden again.
    void setFullscreen(bool bFullscreen) override;
    // The current size and flags with the depth bits of bppToModeFlags(nBpp).
    void setBitsPerPixel(int nBpp) override;
    PixelFormat getOpaquePixelFormat() override { return m_opaqueFormat; }
    PixelFormat getAlphaPixelFormat() override { return m_alphaFormat; }
    // Stores the UTF-8 caption (null is the empty text) and shows it as the window title. A
    // caption longer than 1000 UTF-16 units leaves the title empty; malformed UTF-8 shows as
    // U+FFFD.
    void setCaption(const char* pUtf8) override;
    // The current size and flags with the fullscreen bit flipped.
    void toggleFullscreen() override;
    // Iconifies the window; the system cursor is then left alone.
    void minimize() override;
    int getWidth() override { return m_nWidth; }
    int getHeight() override { return m_nHeight; }
    // Either pointer may be null.
    void getSize(int* pW, int* pH) override;
    // Keeps the image when it is an SDLImage; any other kind (or null) keeps nothing.
    void setCursorImage(ORV::SmartPtr<Image> pImage) override;
    // Stores the flag; the system cursor is hidden again.
    void setCursorVisible(bool bVisible) override;
    bool isCursorVisible() override { return m_bCursorVisible; }
    // bAppInactive false: the hidden system cursor is installed; true: nothing.
    void updateSystemCursor(bool bAppInactive) override;

    // ---- Hooks of the SDL drivers ----

    // Window placement after a windowed mode set. SDL places new windows at the centre of the
    // screen by itself (the mode search asks for it through SDL_VIDEO_CENTERED unless the
    // program runs hidden), so nothing is left to do here in fullscreen, without a window
    // manager (SDL's dummy driver) or with one; drivers that place their window themselves
    // override it.
    virtual void centerWindow();
    // Installs the hidden system cursor (a 1 x 1 cursor with empty data and mask), making it on
    // first use; nothing while the SDL video subsystem is down.
    virtual void setInvisibleCursor();
    // Forgets the textures of a device that is gone; nothing here.
    virtual void discardTextures() {}
    // Builds the device objects before the first try of a mode search.
    virtual void createDevice() = 0;
    // Sets one size and depth (bpp 0: the desktop's); bFullscreen is the pass, nFlags the
    // requested mode flags, nSDLFlags the SDL window flags. True when the mode is up.
    virtual bool trySetMode(int nW, int nH, int nBpp, bool bFullscreen, int nFlags, int nSDLFlags) = 0;
    // The desktop's size in pixels; 0 in either coordinate when unknown.
    virtual Point getDesktopSize() = 0;

    // ---- State ----

    // Called once by the platform that adopts the driver; not owned.
    void setPlatform(IPlatform* pPlatform) { m_pPlatform = pPlatform; }
    IPlatform* getPlatform() const { return m_pPlatform; }
    // The flag word of the current mode (0 before the first mode).
    int getModeFlags() const { return m_nModeFlags; }
    // Logical pixels of each letterbox bar (0 without bars) and of the whole physical width.
    int getBarWidth() const { return m_nBarWidth; }
    int getScreenLogicalWidth() const { return m_nScreenLogicalWidth; }
    // The bars of the current mode, left then right; empty without bars.
    const ORV::List<Rect*>& getBarRects() const { return m_lBarRects; }
    const ORV::String& getCaption() const { return m_sCaption; }
    ORV::SmartPtr<SDLImage> getIcon() const { return m_pIcon; }
    ORV::SmartPtr<SDLImage> getCursorImage() const { return m_pCursorImage; }

    // Textures made at a frame counter not above the epoch belong to a device that is gone.
    static int getTextureEpoch() { return s_nTextureEpoch; }
    static void setTextureEpoch(int nEpoch) { s_nTextureEpoch = nEpoch; }

    // The UTF-8 title that the window shows for a caption: malformed bytes become U+FFFD, and a
    // text of more than 1000 UTF-16 units gives "".
    static ORV::String captionToWindowTitle(const char* pUtf8);

protected:
    // The sizes of the fullscreen modes the display offers (SDL_ListModes); empty when SDL
    // lists none or accepts any size.
    virtual ORV::List<Point> listFullscreenModes();

    // Keeps the icon when it is an SDLImage (else none); for the drivers' init.
    void setIcon(ORV::SmartPtr<Image> pIcon);
    void setPixelFormats(const PixelFormat& opaque, const PixelFormat& alpha) {
        m_opaqueFormat = opaque;
        m_alphaFormat = alpha;
    }
    // The desktop size as SDL reported it before the first mode set of its video subsystem
    // (later readings describe the window, so the first one is kept); (0, 0) when unknown.
    static Point getSDLDesktopSize();
    // The "Initialization error" report when no video mode can be set: caption and text to the
    // log and to standard error, then the process ends with exit code 1.
    [[noreturn]] static void exitForNoVideoMode();

private:
    // Empties the bar list (deleting the rectangles) and adds the two bars of the current mode.
    void rebuildBars();

    IPlatform* m_pPlatform;                 // the platform that adopted the driver; not owned
    ORV::SmartPtr<SDLImage> m_pIcon;        // window icon; null until init stores one
    ORV::String m_sCaption;                 // UTF-8 caption
    int m_nWidth;                           // logical width of the current mode
    int m_nHeight;                          // logical height of the current mode
    int m_nModeFlags;                       // flag word of the current mode
    PixelFormat m_opaqueFormat;             // layout of images without alpha
    PixelFormat m_alphaFormat;              // layout of images with alpha
    bool m_bCursorVisible;                  // the game's cursor is drawn
    ORV::SmartPtr<SDLImage> m_pCursorImage; // the game's cursor; null when none
    SDL_Cursor* m_pInvisibleCursor;         // hidden system cursor; made on first use
    int m_nBarWidth;                        // logical pixels of each letterbox bar, 0 when none
    int m_nScreenLogicalWidth;              // physical width in logical pixels
    ORV::List<Rect*> m_lBarRects;           // letterbox bars, 0 or 2; rectangles owned

    static int s_nTextureEpoch; // see getTextureEpoch
    static Point s_desktop;     // the desktop size last read while no mode was set
};

class SDL3DVideoDriverBase : public SDLVideoDriverBase {
public:
    // No cursor sprite; no render state applied yet; mask test on.
    SDL3DVideoDriverBase();
    ~SDL3DVideoDriverBase() override;

    // The mode search; on success the fixed pixel formats, a new texture epoch (every texture
    // made before is stale), render states to be sent again and a clear mask.
    bool setVideoMode(int nWidth, int nHeight, int nFlags) override;
    // Draws the modes from the lowest drawn one up to the topmost (each active and visible
    // mode's sprite layers in order, after clearing to black for a mode that asks for it), then
    // the game cursor at the mouse position, between beginFrame and endFrame. Nothing at all
    // when beginFrame refuses the frame.
    void renderFrame() override;
    // No options here: 0.
    int setOption(int nOption) override { return 0; }
    // Every frame is drawn whole; nothing to invalidate.
    void invalidateScreen() override {}
    // Also makes a new cursor sprite from a kept image; otherwise the old sprite stays.
    void setCursorImage(ORV::SmartPtr<Image> pImage) override;
    ORV::SmartPtr<Sprite> getCursorSprite() override { return m_pCursorSprite; }
    // prepareSDLImage for an SDLImage; other kinds of image have nothing to prepare.
    void prepareImage(Image* pImage) override;

    // ---- Hooks of the 3D drivers ----

    // Opaque: 24 bits, bytes R, G, B; alpha: 32 bits, bytes R, G, B, A.
    virtual void initPixelFormats();
    // Brings the image's texture tiles up to date (uploading its surface first): one tile per
    // surface tile that the image's rectangle overlaps, clipped to it, sharing the surface
    // tile's texture, then mirrored by the pending flips and divided by the image's scale. It
    // is rebuilt when the surface was uploaded again, its own geometry changed, or its build
    // is older than the texture epoch. An image without a surface has nothing to prepare.
    virtual void prepareSDLImage(SDLImage* pImage);
    // Brings the surface's texture tiles up to date: when its pixels changed since the last
    // build or that build is older than the texture epoch, the surface is cut into tiles of
    // chooseTileSize(side, 64, 512) per dimension, partial tiles last, and createTexture makes
    // each; a surface that can reload its pixels then drops them. True when it rebuilt them.
    virtual bool uploadImage(Surface* pSurface);
    // Starts a frame; false skips it (nothing drawn, endFrame not called).
    virtual bool beginFrame() { return true; }
    // Ends and presents the frame (the letterbox bars included).
    virtual void endFrame() {}
    // Draws one visible sprite that has a display image.
    virtual void drawSprite(Sprite* pSprite) = 0;
    // New, empty driver data for an image / a surface.
    virtual DrvImageData* createImageData() = 0;
    virtual DrvSurfaceData* createSurfaceData() = 0;
    // Makes the texture of tile nTile of the tile set from the rectangle (nX1, nY1)-(nX2, nY2)
    // of the source surface and fills its four corners from nFirstCorner on.
    virtual void createTexture(Drv3DTileData* pTiles, int nTile, DrvSurfaceData* pData, Surface* pSource,
                               int nFirstCorner, int nX1, int nY1, int nX2, int nY2, bool bAlpha) = 0;
    // Sends the render states to the device when one changed since the last call.
    virtual void applyRenderStates() = 0;

    // ---- Render states (each setter marks a change only when the value differs) ----

    void setBlendMode(int nMode) {
        if (nMode != m_nBlendMode) {
            m_nBlendMode = nMode;
            m_bRenderStatesChanged = true;
        }
    }
    void setDrawFlags(int nFlags) {
        if (nFlags != m_nDrawFlags) {
            m_nDrawFlags = nFlags;
            m_bRenderStatesChanged = true;
        }
    }
    void setMaskTest(bool bMaskTest) {
        if (bMaskTest != m_bMaskTest) {
            m_bMaskTest = bMaskTest;
            m_bRenderStatesChanged = true;
        }
    }
    int getBlendMode() const { return m_nBlendMode; }
    int getDrawFlags() const { return m_nDrawFlags; }
    bool getMaskTest() const { return m_bMaskTest; }
    bool areRenderStatesChanged() const { return m_bRenderStatesChanged; }
    void setRenderStatesChanged(bool bChanged) { m_bRenderStatesChanged = bChanged; }
    // A sprite wrote the stencil mask this frame.
    bool isMaskWritten() const { return m_bMaskWritten; }
    void setMaskWritten(bool bWritten) { m_bMaskWritten = bWritten; }

private:
    ORV::SmartPtr<Sprite> m_pCursorSprite; // the game cursor as a sprite; null until an image is set
    bool m_bMaskWritten;                   // the stencil mask holds something this frame
    int m_nBlendMode;                      // last blend mode asked for, -1 none yet
    bool m_bMaskTest;                      // last mask test asked for
    int m_nDrawFlags;                      // last draw flags asked for, -1 none yet
    bool m_bRenderStatesChanged;           // the device's render states are out of date
};
