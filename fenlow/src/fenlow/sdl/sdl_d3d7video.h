// D3D7VideoDriver: the engine's concrete video driver. It draws every frame into the SDL window
// through the software 3D device (fenlow/src/fenlow/softd3d): a display object for each video mode,
// a primary surface with a back buffer (a flip chain in fullscreen, an off-screen surface shown
// by a copy in a window), a stencil buffer when the mode flags ask for one (0x20), and a device
// with the fixed render states the engine relies on. Each sprite is drawn as one textured quad
// per texture tile of its image (drv3dtiledata.h), or as a flat-coloured polygon, with the
// sprite blend modes (alpha, additive) and the stencil mask; the letterbox bars are drawn last
// and the frame is presented into SDL's screen surface. A lost display is recovered by setting
// the mode again; when no video mode can be set at all, the program ends with the
// "Initialization error" report.
//
// Also here: the driver data of the texture tiles (D3D7TileData with its process-wide list of
// texture cells, D3D7SurfaceData, D3D7ImageData) and of polygon sprites (D3D7SpriteData).
//
// "--pw <n> <window id>" among the application's arguments embeds the SDL window in the host
// window with that id (SDL_WINDOWID, read when SDL's video starts in init); a malformed "--pw"
// is ignored. Owns the display objects and the presenter; borrows the platform. Main thread
// only; drawSprite is not re-entrant.
#pragma once

#include "fenlow/graphics/sprite.h"
#include "fenlow/sdl/drv3dtiledata.h"
#include "fenlow/sdl/sdl_video_base.h"
#include "fenlow/softd3d/softmatrix.h"
#include "fenlow/softd3d/softtypes.h"

#include <memory>
#include <vector>

class ISoftPresenter;
class SoftDevice;
class SoftDisplay;
class SoftSurface;
class SoftTexture;

// One texture of a surface tile, shared by the image tiles that show that tile. A cell lives in
// the process-wide cell list and is used again once no tile set holds it any more.
struct D3D7TextureCell {
    SoftTexture* pTexture; // owned; null once released
    int nHolders;          // tile sets holding the cell; 0: free for reuse
};

// A tile set of the Direct3D 7 driver: a surface's own (owning its textures) or an image's
// (sharing the cells of its surface's tiles, so it follows every re-creation of a texture).
class D3D7TileData : public Drv3DTileData {
public:
    explicit D3D7TileData(bool bOwnTextures);
    // releaseTextures.
    ~D3D7TileData() override;

    // The corner arrays, then the cell pointers: an owning set takes nCount fresh (empty)
    // cells; a sharing set's pointers are filled by shareTextures.
    void allocateTiles(int nCount) override;
    // releaseTextures, then no tiles.
    void freeTiles() override;
    // An owning set releases its textures; every set lets go of its cells (a cell nobody
    // holds is reused by later uploads).
    void releaseTextures() override;
    // Sharing sets only (else AssertFailException "Assertion failed : !bOwnTextures"): tile
    // nIndex holds the cell of tile nOtherIndex of pOther.
    void shareTextures(int nIndex, Drv3DTileData* pOther, int nOtherIndex) override;

    bool ownsTextures() const { return m_bOwnTextures; }
    // The texture of a tile; null when released or not made.
    SoftTexture* getTexture(int nTile) const;
    // Owning sets: the tile's texture becomes pTexture (owned), releasing the one it had.
    void setTexture(int nTile, SoftTexture* pTexture);

    // ---- The process-wide texture cell list ----

    // Releases the texture of every cell that has one (the device is going away).
    static void releaseAllTextures();
    // Cells made so far, held or free: the list's length.
    static int getCellCount();
    // Cells that no tile set holds.
    static int getFreeCellCount();

private:
    bool m_bOwnTextures;                    // the set's textures are its own
    std::vector<D3D7TextureCell*> m_aCells; // per tile: the cell held
};

// The Direct3D 7 driver's data of a surface: an owning tile set.
class D3D7SurfaceData : public Drv3DSurfaceData {
public:
    D3D7SurfaceData() : Drv3DSurfaceData(new D3D7TileData(true)) {}
};

// The Direct3D 7 driver's data of an image: a sharing tile set.
class D3D7ImageData : public Drv3DImageData {
public:
    D3D7ImageData() : Drv3DImageData(new D3D7TileData(false)) {}
};

// The driver's record of a sprite that has a polygon: its vertices, rebuilt when the sprite's
// polygon stamp moves on.
class D3D7SpriteData : public SpriteRenderData {
public:
    D3D7SpriteData() : m_nPolygonStamp(-1) {}

    std::vector<SoftVertex> m_aVertices; // one per polygon point
    int m_nPolygonStamp;                 // the sprite's polygon stamp at the last rebuild, -1 none
};

class D3D7VideoDriver : public SDL3DVideoDriverBase {
public:
    D3D7VideoDriver();
    // shutdown, then the bases release the cursor, icon and bars.
    ~D3D7VideoDriver() override;

    // Starts SDL's video (FatalErrorException "Could not initialize SDL video : %s" when it
    // cannot), keeps the icon when it is an SDLImage, empties the caption and logs SDL's video
    // driver name ("D: Drv '%s'"). The trace argument shows the step reached ("1" to "4").
    void init(ORV::SmartPtr<Image> pIcon) override;
    // Releases every texture and the device objects; SDL's video stays up.
    void shutdown() override;
    const char* getName() override { return "Direct3D 7 Video Driver v1.0"; }
    bool isAvailable() override { return true; }
    // All three: a new texture epoch and every texture released; images upload again when next
    // drawn.
    void releaseTextures() override;
    void reloadTextures() override;
    void discardTextures() override;
    // The mode search, then the device's fixed states (identity view, no culling, no lighting,
    // affine texturing, texture x vertex colour for colour and alpha, blending on). When no mode
    // can be set the program ends with the "Initialization error" report.
    bool setVideoMode(int nWidth, int nHeight, int nFlags) override;
    // Depth of the screen the frames are shown on (the desktop's or SDL's when there is none).
    int getBitsPerPixel() override;
    // Nothing: endFrame presents.
    void flipScreen() override {}
    // Clears the back buffer to the colour and the stencil buffer to 0.
    void clear(Color color) override;
    void clearAll(Color color) override { clear(color); }
    // Nothing: the system cursor stays hidden over the window.
    void updateSystemCursor(bool bAppInactive) override {}
    // Logical point (nX, nY) becomes the top-left of the logical screen, which sits between
    // the letterbox bars and fills the back buffer's height.
    void setViewOrigin(int nX, int nY) override;
    // A new display object (FatalErrorException "DirectDrawCreateEx failed" when it cannot be
    // made).
    void createDevice() override;
    // SDL_SetVideoMode (with SDL_FULLSCREEN for the fullscreen pass), then attachDevice.
    bool trySetMode(int nW, int nH, int nBpp, bool bFullscreen, int nFlags, int nSDLFlags) override;
    Point getDesktopSize() override { return getSDLDesktopSize(); }
    // Frame start: skipped while the display is unusable; a display lost under a window, or a
    // scene that cannot begin while the application is active, is recovered by setting the
    // mode again (FatalErrorException "Couldn't reset video mode" when even that fails). A
    // stencil mask written in the last frame is cleared.
    bool beginFrame() override;
    // The letterbox bars in opaque black, then the frame is presented.
    void endFrame() override;
    // Draws one sprite (its image's tiles, or its polygon untextured) with its position,
    // rotation, scale, alpha, tint, blend mode, draw flags and mask test. Runs without a trace
    // frame: it is called for every sprite of every frame.
    void drawSprite(Sprite* pSprite) override;
    DrvImageData* createImageData() override { return new D3D7ImageData(); }
    DrvSurfaceData* createSurfaceData() override { return new D3D7SurfaceData(); }
    // Makes the tile's texture (32-bit with alpha, else 24-bit; "D: Error 0x%08X" and
    // FatalErrorException "D3DXCreateTexture" or "Lock failed" when the device refuses), copies
    // the rectangle's pixels into it unblended (a colour key leaves its pixels transparent),
    // repeats the edge pixels into the unused part of the texture so filtering shows no
    // fringes, and fills the tile's corners.
    void createTexture(Drv3DTileData* pTiles, int nTile, DrvSurfaceData* pData, Surface* pSource,
                       int nFirstCorner, int nX1, int nY1, int nX2, int nY2, bool bAlpha) override;
    // Sends the blend mode, draw flags and mask test to the device when one changed.
    void applyRenderStates() override;

    // Builds the display's surfaces and the device for a mode SDL has just set: false (with
    // everything made so far released) when the display refuses a step. Progress markers go
    // to the trace argument.
    bool attachDevice(int nW, int nH, int nBpp, bool bFullscreen, int nFlags);

    // ---- The device objects (null while no mode is set) ----

    SoftDisplay* getDisplay() const { return m_pDisplay.get(); }
    SoftDevice* getDevice() const { return m_pDevice.get(); }
    SoftSurface* getPrimary() const { return m_pPrimary.get(); }
    SoftSurface* getBackBuffer() const { return m_pBackBuffer; }
    SoftSurface* getStencilBuffer() const { return m_pStencil.get(); }

protected:
    // SDL reports mouse focus, input focus and activity at once.
    virtual bool isApplicationActive();

private:
    // Forgets the device objects, releasing what is owned (the flip chain's back buffer goes
    // with its primary).
    void releaseDeviceObjects();
    // Clears the stencil buffer to 0.
    void clearStencil();

    std::unique_ptr<ISoftPresenter> m_pPresenter; // presents into SDL's screen surface
    std::unique_ptr<SoftDisplay> m_pDisplay;      // display object of the current mode
    std::unique_ptr<SoftDevice> m_pDevice;        // draws into the back buffer
    std::unique_ptr<SoftSurface> m_pPrimary;      // the screen
    SoftSurface* m_pBackBuffer;                   // render target: the flip chain's or m_pWindowBuffer
    std::unique_ptr<SoftSurface> m_pWindowBuffer; // windowed back buffer (owned)
    std::unique_ptr<SoftSurface> m_pStencil;      // stencil buffer; null without flag 0x20
    SoftRect m_backBufferRect;                    // 0, 0, width, height of the mode
    SoftMatrix m_viewMatrix;                      // identity: the view of unrotated sprites
    SoftVertex m_quad[4];                         // the tile quad, reused for every tile
    std::vector<SoftDepthFormat> m_aDepthFormats; // offered by the display at the last mode set
};
