/*
 * Draws sprites, stencil masks and black bars on a software 3D device and shows the result through
 * SDL's screen surface. trySetMode sets SDL's mode and attachDevice builds the surfaces and the
 * device on it; setVideoMode then sets the states that the draw calls share. A frame is
 * beginFrame, drawSprite for its sprites, then endFrame, which presents the back buffer. Textures
 * sit in counted cells: a surface's tile set fills them and image tile sets hold the same cells,
 * so a texture deleted or replaced in a cell changes for all its sharers at once.
 */
#include "fenlow/sdl/sdl_d3d7video.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/sdl/sdl_platform.h"
#include "fenlow/softd3d/softdevice.h"
#include "fenlow/softd3d/softdisplay.h"
#include "fenlow/softd3d/softpresenter.h"
#include "fenlow/softd3d/softsurface.h"
#include "fenlow/softd3d/softtexture.h"
#include "orv2/error.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <new>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Degrees to radians as the renderer has always converted them.
const float kDegreesToRadians = 0.01745329238474369f;

// ---- The texture cell list ----

// Every cell ever made (held or free) and the free ones. Made once and never destroyed, so
// that tile sets released late in the process's exit still find it.
struct TextureCellList {
    // Grows to the largest number of cells held at one time and never shrinks, so
    // releaseAllTextures can reach every texture through it.
    std::vector<D3D7TextureCell*> all;  // every cell
    // A cell comes here when its last holder leaves, its texture already deleted.
    std::vector<D3D7TextureCell*> free; // cells nobody holds
};

TextureCellList& cellList() {
    static TextureCellList* s_pList = new TextureCellList();
    return *s_pList;
}

// A cell for a new holder: a free one when there is one, else a new one.
D3D7TextureCell* acquireCell() {
    TextureCellList& list = cellList();
    D3D7TextureCell* pCell;
    if (!list.free.empty()) {
        // The cell freed last is reused first. Its texture pointer is null, as dropCell left it.
        pCell = list.free.back();
        list.free.pop_back();
    } else {
        pCell = new D3D7TextureCell{nullptr, 0};
        list.all.push_back(pCell);
    }
    // The caller is the first holder; each acquireCell and each holdCell has to be matched by one
    // dropCell.
    pCell->nHolders = 1;
    return pCell;
}

void holdCell(D3D7TextureCell* pCell) {
    ++pCell->nHolders;
}

// A holder lets go; the last one's leaving frees the cell for reuse.
void dropCell(D3D7TextureCell* pCell) {
    if (--pCell->nHolders == 0) {
        delete pCell->pTexture;
        // The cell lives on in the list, so a pointer left here would be deleted a second time by
        // releaseAllTextures or the next holder.
        pCell->pTexture = nullptr;
        cellList().free.push_back(pCell);
    }
}

// ---- Presenting ----

// Shows the back buffer's pixels in SDL's screen surface.
class SDLScreenPresenter : public ISoftPresenter {
public:
    // Leaves the three outputs untouched when SDL has no screen surface, as before the first
    // successful SDL_SetVideoMode.
    bool getScreenMode(int* pW, int* pH, int* pBpp) override {
        SDL_Surface* pScreen = SDL_GetVideoSurface();
        if (pScreen == nullptr) {
            return false;
        }
        *pW = pScreen->w;
        *pH = pScreen->h;
        *pBpp = pScreen->format->BitsPerPixel;
        return true;
    }

    bool present(const uint32_t* pPixels, int nPitch, int nW, int nH, int nDstX, int nDstY,
                 bool bWholeFrame) override {
        SDL_Surface* pScreen = SDL_GetVideoSurface();
        if (pScreen == nullptr) {
            return false;
        }
        // The pixels are only read: SDL takes a non-const pointer for surfaces it may write.
        SDL_Surface* pFrame = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(pPixels), nW, nH, 32, nPitch,
                                                       0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
        if (pFrame == nullptr) {
            return false;
        }
        // SDL_BlitSurface writes the clipped rectangle back into dst, and SDL_UpdateRect below
        // relies on it: a frame 640 wide put at x 600 of a screen 800 wide comes back 200 wide.
        SDL_Rect dst = {Sint16(nDstX), Sint16(nDstY), 0, 0};
        const int nResult = SDL_BlitSurface(pFrame, nullptr, pScreen, &dst);
        // Frees SDL's description of the frame only; the pixels given to SDL_CreateRGBSurfaceFrom
        // remain the caller's.
        SDL_FreeSurface(pFrame);
        if (nResult < 0) {
            return false;
        }
        if (bWholeFrame) {
            SDL_Flip(pScreen);
        } else {
            SDL_UpdateRect(pScreen, dst.x, dst.y, dst.w, dst.h);
        }
        return true;
    }
};

// Logs a device failure the way every fatal one is logged.
void logDeviceError(SoftResult nResult) {
    GameApp::log("D: Error 0x%08X\n", unsigned(nResult));
}

// Whether the text is a decimal number without sign of at most 9 digits.
bool isPlainNumber(const String& s) {
    const char* p = s.c_str();
    const int n = s.length();
    // Nine digits keep the value within a 32-bit int: the largest accepted is 999999999, so
    // converting it cannot overflow.
    if (n < 1 || n > 9) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            return false;
        }
    }
    return true;
}

// The host window's id from "--pw <n> <id>" in the application's arguments; "" when there is
// no such element or what follows it is not two numbers.
String hostWindowArgument() {
    GameApp* pApp = GameApp::get();
    if (pApp == nullptr) {
        return String();
    }
    List<String> lArgs = pApp->getArguments();
    const int i = lArgs.indexOf(String("--pw"));
    // Both values must follow the option: with three arguments and "--pw" at index 1, i + 2 is 3
    // and the option is ignored.
    if (i < 0 || i + 2 >= lArgs.getLength()) {
        return String();
    }
    // The first number is checked for its form only; the second is the window id and may not be 0.
    if (!isPlainNumber(lArgs[i + 1]) || !isPlainNumber(lArgs[i + 2]) ||
        ORV::toInt(lArgs[i + 2].c_str()) <= 0) {
        return String();
    }
    return lArgs[i + 2];
}

// Unlocks a surface rectangle when it goes out of scope.
struct SurfaceRectLock {
    // Made right after lockRect, so that a throw later in createTexture still unlocks the surface.
    // The pointer is borrowed, and the surface has to outlive this object.
    explicit SurfaceRectLock(Surface* p) : pSurface(p) {}
    ~SurfaceRectLock() { pSurface->unlockRect(); }
    Surface* pSurface;
};

} // namespace

// ---- D3D7TileData ----

D3D7TileData::D3D7TileData(bool bOwnTextures) : m_bOwnTextures(bOwnTextures) {
    ORV_TRACE("D3D7TileData::D3D7TileData");
}

D3D7TileData::~D3D7TileData() {
    // The base destructor can no longer reach this override, so the cells are let go here;
    // otherwise their counts would never fall to zero and they would not be reused.
    releaseTextures();
}

void D3D7TileData::allocateTiles(int nCount) {
    ORV_TRACE("D3D7TileData::allocateTiles");
    // Cells still held (a caller that skipped releaseTextures) are let go first.
    releaseTextures();
    // The base class sets the tile count and zeroes the corners; the cell array then gets the same
    // length, so one tile index fits both.
    Drv3DTileData::allocateTiles(nCount);
    m_aCells.assign(size_t(nCount), nullptr);
    // A surface's set takes a cell per tile now, still without texture. An image's set keeps null
    // entries until shareTextures fills them.
    if (m_bOwnTextures) {
        for (D3D7TextureCell*& pCell : m_aCells) {
            pCell = acquireCell();
        }
    }
}

void D3D7TileData::freeTiles() {
    ORV_TRACE("D3D7TileData::freeTiles");
    releaseTextures();
    Drv3DTileData::freeTiles();
}

void D3D7TileData::releaseTextures() {
    ORV_TRACE("D3D7TileData::releaseTextures");
    for (D3D7TextureCell* pCell : m_aCells) {
        if (pCell == nullptr) {
            continue;
        }
        if (m_bOwnTextures) {
            // Sharing image tiles keep the cell but see no texture until they are rebuilt.
            delete pCell->pTexture;
            // Cleared before dropCell, which deletes the cell's texture itself when this was the
            // last holder.
            pCell->pTexture = nullptr;
        }
        dropCell(pCell);
    }
    // With no entries left a second release does nothing, as when the destructor follows
    // freeTiles. getTexture answers null from here on, even while the tile count is still set.
    m_aCells.clear();
}

void D3D7TileData::shareTextures(int nIndex, Drv3DTileData* pOther, int nOtherIndex) {
    ORV_TRACE("D3D7TileData::shareTextures");
    const bool bOwnTextures = m_bOwnTextures;
    ORV_ASSERT(!bOwnTextures);
    D3D7TileData* pSource = dynamic_cast<D3D7TileData*>(pOther);
    ORV_ASSERT(pSource);
    ORV_ASSERT(nIndex >= 0 && size_t(nIndex) < m_aCells.size());
    ORV_ASSERT(nOtherIndex >= 0 && size_t(nOtherIndex) < pSource->m_aCells.size());
    D3D7TextureCell* pCell = pSource->m_aCells[size_t(nOtherIndex)];
    // The old cell is dropped before the new one is held. If both are the same cell, the source
    // set's own hold keeps the count above zero in between: 2, 1, 2.
    if (m_aCells[size_t(nIndex)] != nullptr) {
        dropCell(m_aCells[size_t(nIndex)]);
    }
    m_aCells[size_t(nIndex)] = pCell;
    if (pCell != nullptr) {
        holdCell(pCell);
    }
}

SoftTexture* D3D7TileData::getTexture(int nTile) const {
    // Null covers three cases alike: an index out of range, a tile without a cell, and (below) a
    // cell whose texture was discarded.
    if (nTile < 0 || size_t(nTile) >= m_aCells.size() || m_aCells[size_t(nTile)] == nullptr) {
        return nullptr;
    }
    return m_aCells[size_t(nTile)]->pTexture;
}

void D3D7TileData::setTexture(int nTile, SoftTexture* pTexture) {
    ORV_TRACE("D3D7TileData::setTexture");
    ORV_ASSERT(m_bOwnTextures);
    ORV_ASSERT(nTile >= 0 && size_t(nTile) < m_aCells.size());
    D3D7TextureCell* pCell = m_aCells[size_t(nTile)];
    // The cell takes ownership of the texture. Without this test, setting the texture it already
    // holds would delete it and keep the dangling pointer.
    if (pCell->pTexture != pTexture) {
        delete pCell->pTexture;
        pCell->pTexture = pTexture;
    }
}

void D3D7TileData::releaseAllTextures() {
    ORV_TRACE("D3D7TileData::releaseAllTextures");
    // Goes through the cells and not the tile sets, so textures go whoever holds them, while the
    // cells and their counts stay valid. The device must not have one of them selected, which is
    // why shutdown and discardTextures first set texture 0 to null.
    for (D3D7TextureCell* pCell : cellList().all) {
        if (pCell->pTexture != nullptr) {
            delete pCell->pTexture;
            pCell->pTexture = nullptr;
        }
    }
}

int D3D7TileData::getCellCount() {
    return int(cellList().all.size());
}

int D3D7TileData::getFreeCellCount() {
    // getCellCount minus this is the number of cells held at the moment.
    return int(cellList().free.size());
}

// ---- D3D7VideoDriver ----

D3D7VideoDriver::D3D7VideoDriver()
    : m_pPresenter(new SDLScreenPresenter()), m_pBackBuffer(nullptr), m_backBufferRect{0, 0, 0, 0},
      m_viewMatrix(softMatrixIdentity()), m_quad() {
    ORV_TRACE("D3D7VideoDriver::D3D7VideoDriver");
}

D3D7VideoDriver::~D3D7VideoDriver() {
    // Harmless after an explicit shutdown: by then the device pointer is null and the cells hold
    // no textures unless new ones were made.
    shutdown();
}

void D3D7VideoDriver::init(SmartPtr<Image> pIcon) {
    ORV_TRACE("D3D7VideoDriver::init");
    ORV::setTraceArg("1");
    // SDL reads the host window when its video starts.
    const String sHost = hostWindowArgument();
    if (sHost.length() > 0) {
        // The last argument replaces a value already in the environment, so the command line wins
        // over it.
        setenv("SDL_WINDOWID", sHost.c_str(), 1);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Could not initialize SDL video : %s", SDL_GetError()).c_str());
    }
    ORV::setTraceArg("2");
    // SDL 1.2 wants the window icon before the first SDL_SetVideoMode, so it is set here and not
    // together with the mode.
    setIcon(pIcon);
    ORV::setTraceArg("3");
    setCaption("");
    ORV::setTraceArg("4");
    char sName[128];
    if (SDL_VideoDriverName(sName, sizeof(sName)) != nullptr) {
        GameApp::log("D: Drv '%s'\n", sName);
    }
}

void D3D7VideoDriver::shutdown() {
    ORV_TRACE("D3D7VideoDriver::shutdown");
    if (m_pDevice) {
        // Deselected while the device still exists, since the next call deletes the textures.
        m_pDevice->setTexture(0, nullptr);
    }
    D3D7TileData::releaseAllTextures();
    releaseDeviceObjects();
}

void D3D7VideoDriver::releaseDeviceObjects() {
    ORV_TRACE("D3D7VideoDriver::releaseDeviceObjects");
    // The device goes first, because it draws into the surfaces, and the display that made them
    // goes last. m_pBackBuffer owns nothing: it points at the primary's back buffer or at
    // m_pWindowBuffer, so it is only cleared.
    m_pDevice.reset();
    m_pBackBuffer = nullptr;
    m_pWindowBuffer.reset();
    m_pPrimary.reset();
    m_pStencil.reset();
    m_pDisplay.reset();
}

void D3D7VideoDriver::releaseTextures() {
    ORV_TRACE("D3D7VideoDriver::releaseTextures");
    discardTextures();
}

void D3D7VideoDriver::reloadTextures() {
    ORV_TRACE("D3D7VideoDriver::reloadTextures");
    // Nothing is uploaded here, whatever the name says. The textures are only discarded, as in
    // releaseTextures; drawSprite calls prepareSDLImage before it uses an image's tiles.
    discardTextures();
}

void D3D7VideoDriver::discardTextures() {
    ORV_TRACE("D3D7VideoDriver::discardTextures");
    GameApp* pApp = GameApp::get();
    // Tile stamps are frame counters too, so the epoch can be compared with them. Without an
    // application there is no counter and 0 is used.
    setTextureEpoch(pApp != nullptr ? pApp->getFrameCounter() : 0);
    if (m_pDevice) {
        m_pDevice->setTexture(0, nullptr);
    }
    D3D7TileData::releaseAllTextures();
}

bool D3D7VideoDriver::setVideoMode(int nWidth, int nHeight, int nFlags) {
    ORV_TRACE("D3D7VideoDriver::setVideoMode");
    // A true result has to mean that m_pDevice exists, since the state calls below use it without
    // a test.
    if (!SDL3DVideoDriverBase::setVideoMode(nWidth, nHeight, nFlags)) {
        exitForNoVideoMode();
    }
    ORV::appendTraceArg("10)");
    m_pDevice->setTransform(kSoftTransformView, softMatrixIdentity());
    ORV::appendTraceArg("11)");
    // A new device knows none of this driver's states, so they are set after each mode change.
    // Sprites are flat and cover each other in drawing order, hence no depth test; culling is off
    // because a negative scale reverses a quad's winding and the quad would vanish.
    m_pDevice->setRenderState(kSoftRsZEnable, 0);
    m_pDevice->setRenderState(kSoftRsCullMode, kSoftCullNone);
    m_pDevice->setRenderState(kSoftRsLighting, 0);
    m_pDevice->setRenderState(kSoftRsTexturePerspective, 0);
    ORV::appendTraceArg("13)");
    // Colour and alpha are each the texture's value times the vertex's, which is how a sprite's
    // tint and alpha take effect: a texel red of 200 with a vertex red of 128 gives about 100.
    m_pDevice->setTextureStageState(0, kSoftTssColorArg1, kSoftTaTexture);
    m_pDevice->setTextureStageState(0, kSoftTssColorArg2, kSoftTaDiffuse);
    m_pDevice->setTextureStageState(0, kSoftTssColorOp, kSoftTopModulate);
    m_pDevice->setTextureStageState(0, kSoftTssAlphaArg1, kSoftTaTexture);
    m_pDevice->setTextureStageState(0, kSoftTssAlphaArg2, kSoftTaDiffuse);
    m_pDevice->setTextureStageState(0, kSoftTssAlphaOp, kSoftTopModulate);
    ORV::appendTraceArg("14)");
    m_pDevice->setRenderState(kSoftRsAlphaBlendEnable, 1);
    ORV::appendTraceArg("15)");
    m_viewMatrix = softMatrixIdentity();
    SDLPlatform* pPlatform = dynamic_cast<SDLPlatform*>(getPlatform());
    if (pPlatform != nullptr) {
        pPlatform->installWindowHook();
    }
    return true;
}

int D3D7VideoDriver::getBitsPerPixel() {
    ORV_TRACE("D3D7VideoDriver::getBitsPerPixel");
    int nBpp = 0;
    if (m_pDisplay && !softFailed(m_pDisplay->getDisplayMode(nullptr, nullptr, &nBpp))) {
        return nBpp;
    }
    // SDL_GetVideoInfo needs a running video subsystem. Before a mode is set it describes the best
    // format SDL found, so an answer is possible without a display object.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return 0;
    }
    const SDL_VideoInfo* pInfo = SDL_GetVideoInfo();
    return pInfo != nullptr && pInfo->vfmt != nullptr ? pInfo->vfmt->BitsPerPixel : 0;
}

void D3D7VideoDriver::clear(Color color) {
    ORV_TRACE("D3D7VideoDriver::clear");
    if (m_pDevice) {
        // Packed as 0x00RRGGBB: red 255, green 128, blue 0 becomes 0x00FF8000.
        const uint32_t nColor = (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | uint32_t(color.b);
        m_pDevice->clear(kSoftClearTarget | kSoftClearStencil, nColor, 0.0f, 0);
    }
}

void D3D7VideoDriver::setViewOrigin(int nX, int nY) {
    ORV_TRACE("D3D7VideoDriver::setViewOrigin");
    if (!m_pDevice) {
        return;
    }
    // The view begins one bar width to the left of nX: with nX 0, a bar of 80 and a logical width
    // of 800 it runs from -80 to 720, so x 0 falls just right of the left bar. The larger y is
    // passed as the bottom, which makes y grow downwards.
    const float fLeft = float(nX - getBarWidth());
    const SoftMatrix projection = softMatrixOrthoOffCenter(fLeft, fLeft + float(getScreenLogicalWidth()),
                                                           float(nY + getHeight()), float(nY), -1.0f, 1.0f);
    m_pDevice->setTransform(kSoftTransformProjection, projection);
}

void D3D7VideoDriver::createDevice() {
    ORV_TRACE("D3D7VideoDriver::createDevice");
    releaseDeviceObjects();
    // The nothrow form gives null when memory runs out, so the failure is reported as a
    // FatalErrorException like the driver's others. The display borrows the presenter, which stays
    // owned here.
    m_pDisplay.reset(new (std::nothrow) SoftDisplay(m_pPresenter.get()));
    if (!m_pDisplay) {
        ORV_THROW(ORV::FatalErrorException, "DirectDrawCreateEx failed");
    }
}

bool D3D7VideoDriver::trySetMode(int nW, int nH, int nBpp, bool bFullscreen, int nFlags, int nSDLFlags) {
    ORV_TRACE("D3D7VideoDriver::trySetMode");
    const Uint32 nSDLModeFlags = Uint32(nSDLFlags) | (bFullscreen ? SDL_FULLSCREEN : 0);
    // SDL's mode has to come first: the presenter reads the screen mode from SDL's screen surface
    // and copies the frames into it.
    if (SDL_SetVideoMode(nW, nH, nBpp, nSDLModeFlags) == nullptr) {
        return false;
    }
    return attachDevice(nW, nH, nBpp, bFullscreen, nFlags);
}

bool D3D7VideoDriver::attachDevice(int nW, int nH, int nBpp, bool bFullscreen, int nFlags) {
    ORV_TRACE("D3D7VideoDriver::attachDevice");
    ORV::appendTraceArg("1.");
    if (!m_pDisplay) {
        createDevice();
    }
    // The display is kept across mode changes, while the device and its surfaces are made anew.
    // The old ones go before new ones are requested, the device ahead of the surfaces it uses.
    m_pDevice.reset();
    m_pBackBuffer = nullptr;
    m_pWindowBuffer.reset();
    m_pPrimary.reset();
    m_pStencil.reset();
    ORV::appendTraceArg("2.");
    bool bOk = false;
    SoftResult nResult = kSoftOk;
    // One attempt; any refusal leaves the loop with bOk false.
    do {
        if (bFullscreen) {
            ORV::appendTraceArg("3.");
            if (softFailed(m_pDisplay->setCooperativeLevel(true))) {
                break;
            }
            ORV::appendTraceArg("4.");
            ORV::appendTraceArg("5.");
            if (softFailed(m_pDisplay->setDisplayMode(nW, nH, nBpp))) {
                break;
            }
            ORV::appendTraceArg("6.");
        } else {
            ORV::appendTraceArg("7.");
            if (softFailed(m_pDisplay->setCooperativeLevel(false))) {
                break;
            }
            ORV::appendTraceArg("8.");
        }
        ORV::appendTraceArg("9.");
        ORV::appendTraceArg("A.");
        ORV::appendTraceArg("B.");
        SoftSurface* pPrimary = nullptr;
        if (softFailed(m_pDisplay->createPrimary(bFullscreen, &pPrimary))) {
            break;
        }
        // Owned from here on, so a later break needs no release of its own.
        m_pPrimary.reset(pPrimary);
        ORV::appendTraceArg("C.");
        // Fullscreen draws into the back buffer belonging to the primary, which endFrame flips. A
        // window draws into a render target of its own, which endFrame copies to the primary;
        // m_pWindowBuffer owns that one.
        if (bFullscreen) {
            ORV::appendTraceArg("D.");
            m_pBackBuffer = m_pPrimary->getBackBuffer();
            if (m_pBackBuffer == nullptr) {
                break;
            }
            ORV::appendTraceArg("E.");
        } else {
            ORV::appendTraceArg("F.");
            SoftSurface* pBuffer = nullptr;
            if (softFailed(m_pDisplay->createRenderTarget(nW, nH, &pBuffer))) {
                break;
            }
            m_pWindowBuffer.reset(pBuffer);
            m_pBackBuffer = pBuffer;
            ORV::appendTraceArg("G.");
        }
        ORV::appendTraceArg("L.");
        int nModeW = 0;
        int nModeH = 0;
        int nModeBpp = 0;
        // A display of 8 bits per pixel or less ends the attempt just as a failed query does; 16
        // bits pass.
        if (softFailed(m_pDisplay->getDisplayMode(&nModeW, &nModeH, &nModeBpp)) || nModeBpp <= 8) {
            break;
        }
        ORV::appendTraceArg("M.");
        if ((nFlags & kModeStencil) != 0) {
            // The first layout with the most stencil bits.
            m_aDepthFormats = m_pDisplay->getDepthFormats();
            if (m_aDepthFormats.empty()) {
                break;
            }
            SoftDepthFormat chosen = m_aDepthFormats[0];
            for (const SoftDepthFormat& format : m_aDepthFormats) {
                // The strict comparison keeps the earlier of equals: layouts with 1, 8 and 8
                // stencil bits give the second.
                if (format.nStencilBits > chosen.nStencilBits) {
                    chosen = format;
                }
            }
            SoftSurface* pStencil = nullptr;
            if (softFailed(m_pDisplay->createDepthStencil(nModeW, nModeH, chosen, &pStencil))) {
                break;
            }
            // Owned before it is attached, so that a refused attach still frees it in the clean-up
            // below.
            m_pStencil.reset(pStencil);
            nResult = m_pBackBuffer->attachDepthStencil(pStencil);
            if (softFailed(nResult)) {
                GameApp::log("D: Attach failed : 0x%08X\n", unsigned(nResult));
                break;
            }
        }
        ORV::appendTraceArg("P.");
        SoftDevice* pDevice = nullptr;
        if (softFailed(m_pDisplay->createDevice(m_pBackBuffer, &pDevice))) {
            break;
        }
        m_pDevice.reset(pDevice);
        ORV::appendTraceArg("Q.");
        ORV::appendTraceArg("R.");
        if (softFailed(m_pDevice->setViewport(SoftViewport{0, 0, nW, nH, 0.0f, 1.0f}))) {
            break;
        }
        ORV::appendTraceArg("S.");
        m_backBufferRect = SoftRect{0, 0, nW, nH};
        bOk = true;
        ORV::appendTraceArg("T.");
    } while (false);
    ORV::appendTraceArg("U.");
    if (!bOk) {
        ORV::appendTraceArg("V.");
        // After a failure no half-built device may remain, because the drawing methods take a
        // non-null m_pDevice as ready for use. The display stays for the next attempt.
        m_pDevice.reset();
        ORV::appendTraceArg("X.");
        ORV::appendTraceArg("Y.");
        // The flip chain's back buffer goes with its primary; a window's is released.
        ORV::appendTraceArg(bFullscreen ? "a." : "b.");
        m_pBackBuffer = nullptr;
        m_pWindowBuffer.reset();
        m_pPrimary.reset();
        ORV::appendTraceArg("Z.");
        m_pStencil.reset();
        ORV::appendTraceArg("AA.");
    }
    ORV::appendTraceArg("0.");
    return bOk;
}

bool D3D7VideoDriver::isApplicationActive() {
    ORV_TRACE("D3D7VideoDriver::isApplicationActive");
    // All three bits have to be set: a window with the keyboard focus but without the mouse over
    // it does not count as active.
    return SDL_GetAppState() == (SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS | SDL_APPACTIVE);
}

bool D3D7VideoDriver::beginFrame() {
    ORV_TRACE("D3D7VideoDriver::beginFrame");
    if (!m_pDisplay || !m_pDevice) {
        return false;
    }
    bool bReset = false;
    const SoftResult nLevel = m_pDisplay->testCooperativeLevel();
    if (softFailed(nLevel)) {
        // Only a window whose desktop changed mode is made again; anything else (another
        // program holds the screen) waits.
        if (nLevel != kSoftErrWrongMode || isFullscreen()) {
            return false;
        }
        bReset = true;
    } else if (softFailed(m_pDevice->beginScene())) {
        // A scene that will not begin is waited out while the program is in the background, and
        // answered with a new mode while it is active.
        if (!isApplicationActive()) {
            return false;
        }
        bReset = true;
    }
    if (bReset) {
        // Sets the present size and flags again. The scene has to be begun afterwards, since one
        // way here never tried to and the other failed; on the ordinary path the test above has
        // already begun it.
        setVideoMode(getWidth(), getHeight(), getModeFlags());
        if (!m_pDevice || softFailed(m_pDevice->beginScene())) {
            ORV_THROW(ORV::FatalErrorException, "Couldn't reset video mode");
        }
    }
    // A mask lasts for one frame. The clear is spared unless applyRenderStates noted that a mask
    // was written since the last beginFrame.
    if (isMaskWritten()) {
        clearStencil();
    }
    setMaskWritten(false);
    return true;
}

void D3D7VideoDriver::clearStencil() {
    ORV_TRACE("D3D7VideoDriver::clearStencil");
    // Without kModeStencil attachDevice attaches no stencil surface, and there is nothing to
    // clear.
    if (m_pDevice && m_pDevice->getDepthStencil() != nullptr) {
        m_pDevice->clear(kSoftClearStencil, 0, 0.0f, 0);
    }
}

void D3D7VideoDriver::endFrame() {
    ORV_TRACE("D3D7VideoDriver::endFrame");
    if (!m_pDevice) {
        return;
    }
    const List<Rect*>& lBars = getBarRects();
    if (lBars.getLength() > 0) {
        // The bars come after the sprites and so cover whatever reaches into them. The view is set
        // again because the last sprite may have left its own rotation or scale in the device.
        m_pDevice->setTransform(kSoftTransformView, m_viewMatrix);
        setBlendMode(Sprite::kBlendNormal);
        setDrawFlags(Sprite::kDrawBlend);
        // A mask left in the stencil by this frame's sprites would otherwise cut holes in the
        // bars.
        setMaskTest(false);
        applyRenderStates();
        m_pDevice->setTexture(0, nullptr);
        for (int i = 0; i < lBars.getLength(); ++i) {
            const Rect& bar = *lBars[i];
            const float fL = float(bar.left);
            const float fT = float(bar.top);
            const float fR = float(bar.right);
            const float fB = float(bar.bottom);
            const SoftVertex fan[4] = {{fL, fT, 0.0f, 0xFF000000u, 0.0f, 0.0f},
                                       {fR, fT, 0.0f, 0xFF000000u, 0.0f, 0.0f},
                                       {fR, fB, 0.0f, 0xFF000000u, 0.0f, 0.0f},
                                       {fL, fB, 0.0f, 0xFF000000u, 0.0f, 0.0f}};
            m_pDevice->drawPrimitive(kSoftPrimTriangleFan, fan, 4);
        }
    }
    m_pDevice->endScene();
    if (isFullscreen()) {
        SoftResult nResult;
        // Asks again for as long as the flip reports that an earlier one is still being carried
        // out; any other result ends the loop.
        do {
            nResult = m_pPrimary->flip();
        } while (nResult == kSoftErrWasStillDrawing);
        // A lost surface is only restored, and this frame is not flipped again; the next endFrame
        // shows its own.
        if (nResult == kSoftErrSurfaceLost) {
            m_pPrimary->restore();
        }
    } else {
        // The window's client area starts at the screen surface's origin.
        m_pPrimary->blt(m_backBufferRect, m_pBackBuffer, m_backBufferRect);
    }
}

void D3D7VideoDriver::applyRenderStates() {
    ORV_TRACE("D3D7VideoDriver::applyRenderStates");
    // Returning before the flag is reset keeps a change pending while there is no device, so it is
    // not lost.
    if (!areRenderStatesChanged() || !m_pDevice) {
        return;
    }
    setRenderStatesChanged(false);
    const int nFlags = getDrawFlags();
    const bool bMaskTest = getMaskTest();
    SoftDevice* pDev = m_pDevice.get();
    pDev->setRenderState(kSoftRsStencilEnable, ((nFlags & Sprite::kDrawWriteMask) != 0 || bMaskTest) ? 1 : 0);
    if ((nFlags & Sprite::kDrawClearMask) != 0) {
        clearStencil();
    }
    if ((nFlags & Sprite::kDrawBlend) != 0) {
        // With a source alpha of 0.25, normal blending gives 0.25 of the sprite plus 0.75 of what
        // is there; additive gives 0.25 of the sprite plus all of what is there, so it can only
        // brighten.
        if (getBlendMode() == Sprite::kBlendNormal) {
            pDev->setRenderState(kSoftRsSrcBlend, kSoftBlendSrcAlpha);
            pDev->setRenderState(kSoftRsDestBlend, kSoftBlendInvSrcAlpha);
        } else if (getBlendMode() == Sprite::kBlendAdditive) {
            pDev->setRenderState(kSoftRsSrcBlend, kSoftBlendSrcAlpha);
            pDev->setRenderState(kSoftRsDestBlend, kSoftBlendOne);
        }
    } else {
        // Nothing reaches the colour buffer; the stencil still follows the flags.
        pDev->setRenderState(kSoftRsSrcBlend, kSoftBlendZero);
        // Nothing of the source plus all of the destination leaves the pixel as it was, so a
        // sprite can write its mask without being seen.
        pDev->setRenderState(kSoftRsDestBlend, kSoftBlendOne);
    }
    // Turned off for each change of states, as an earlier sprite may have written a mask; only the
    // branch below turns it on again.
    pDev->setRenderState(kSoftRsAlphaTestEnable, 0);
    if ((nFlags & Sprite::kDrawWriteMask) != 0) {
        // Makes the next beginFrame clear the stencil. For a sprite that both writes and tests a
        // mask, writing wins: this branch sets a comparison that passes everywhere, and the test
        // branch is skipped.
        setMaskWritten(true);
        pDev->setRenderState(kSoftRsStencilMask, 1);
        pDev->setRenderState(kSoftRsStencilRef, 1);
        pDev->setRenderState(kSoftRsStencilFunc, kSoftCmpAlways);
        pDev->setRenderState(kSoftRsStencilFail, kSoftStencilReplace);
        pDev->setRenderState(kSoftRsStencilZFail, kSoftStencilReplace);
        pDev->setRenderState(kSoftRsStencilPass, kSoftStencilReplace);
        // Only pixels that show something set the mask.
        pDev->setRenderState(kSoftRsAlphaTestEnable, 1);
        pDev->setRenderState(kSoftRsAlphaRef, 0);
        pDev->setRenderState(kSoftRsAlphaFunc, kSoftCmpGreater);
    } else if (bMaskTest) {
        // Draws only where the stencil bit is 1 and leaves it unchanged, so several sprites can be
        // cut by the same mask.
        pDev->setRenderState(kSoftRsStencilMask, 1);
        pDev->setRenderState(kSoftRsStencilRef, 1);
        pDev->setRenderState(kSoftRsStencilFunc, kSoftCmpEqual);
        pDev->setRenderState(kSoftRsStencilFail, kSoftStencilKeep);
        pDev->setRenderState(kSoftRsStencilZFail, kSoftStencilKeep);
        pDev->setRenderState(kSoftRsStencilPass, kSoftStencilKeep);
    }
}

// Prepares the image's tiles, places the sprite, applies the render states, then draws the
// textured tiles or, for a sprite with a polygon, one untextured fan in the tint colour. A sprite
// whose display image is not an SDLImage draws nothing, not even its polygon.
void D3D7VideoDriver::drawSprite(Sprite* pSprite) {
    if (!m_pDevice) {
        return;
    }
    SDLImage* pImage = dynamic_cast<SDLImage*>(pSprite->getDisplayImage().get());
    if (pImage == nullptr) {
        return;
    }
    // Has to come before the driver data is read below, because this is where an image's tiles are
    // built.
    prepareSDLImage(pImage);

    float fX = 0.0f;
    float fY = 0.0f;
    pSprite->getPosition(fX, fY);
    int nOffX = 0;
    int nOffY = 0;
    pImage->getPixelOffset(nOffX, nOffY);
    int nInsX = 0;
    int nInsY = 0;
    pImage->getInsPoint(nInsX, nInsY);
    const float fImageScale = pImage->getScale();

    // Image and sprite alpha multiply: 128 of 255 with a sprite alpha of 0.5 gives about 0.25.
    float fAlpha = float(pImage->getAlpha()) / 255.0f * pSprite->getAlpha();
    // Keeps the alpha within a byte when it is packed: 1.5 would become 382, of which the shift by
    // 24 keeps only the low byte, 126.
    fAlpha = fAlpha < 0.0f ? 0.0f : (fAlpha > 1.0f ? 1.0f : fAlpha);
    const Color tint = pSprite->getTint();
    const float fR = float(tint.r) / 255.0f;
    const float fG = float(tint.g) / 255.0f;
    const float fB = float(tint.b) / 255.0f;

    // Texel centres onto pixel centres.
    fX -= 0.5f;
    fY -= 0.5f;
    SoftMatrix view;
    if (pSprite->getRotation() == 0.0f && !pSprite->isScaled()) {
        view = m_viewMatrix;
        // A plain sprite is placed by its vertices alone. With position 100, pixel offset 2,
        // insertion point 10 and image scale 2, x becomes 99.5 + (2 - 10) / 2 = 95.5.
        fX += float(nOffX - nInsX) / fImageScale;
        fY += float(nOffY - nInsY) / fImageScale;
    } else {
        // Scale, then turn about the insertion point, then move to the position.
        view = softMatrixMultiply(
            softMatrixMultiply(softMatrixScaling(pSprite->getScaleX(), pSprite->getScaleY(), 1.0f),
                               softMatrixRotationZ(pSprite->getRotation() * kDegreesToRadians)),
            softMatrixTranslation(fX, fY, 0.0f));
        // The position is in the matrix now, so fX and fY change their meaning to the image's
        // offset from the insertion point. That puts the insertion point at the origin, where
        // scaling and turning leave it in place; setting them before the matrix is built would
        // lose the position.
        fX = float(nOffX - nInsX) / fImageScale;
        fY = float(nOffY - nInsY) / fImageScale;
    }
    m_pDevice->setTransform(kSoftTransformView, view);

    setBlendMode(pSprite->getBlendMode());
    setDrawFlags(pSprite->getDrawFlags());
    setMaskTest(pSprite->isMasked());
    applyRenderStates();

    // Packed as 0xAARRGGBB, each part truncated: a full alpha with a pure red tint gives
    // 0xFFFF0000.
    const uint32_t nColor = (uint32_t(fAlpha * 255.0f) << 24) | (uint32_t(fR * 255.0f) << 16) |
                            (uint32_t(fG * 255.0f) << 8) | uint32_t(fB * 255.0f);

    const List<Point>& lPolygon = pSprite->getPolygon();
    if (lPolygon.getLength() == 0) {
        D3D7ImageData* pData = dynamic_cast<D3D7ImageData*>(pImage->getDriverData());
        if (pData == nullptr) {
            return;
        }
        // The cast is unchecked, so the tile set inside a D3D7ImageData has to be a D3D7TileData.
        D3D7TileData* pTiles = static_cast<D3D7TileData*>(pData->getTiles());
        for (int t = 0; t < pTiles->getTileCount(); ++t) {
            m_pDevice->setTexture(0, pTiles->getTexture(t));
            m_pDevice->setTextureStageState(0, kSoftTssMagFilter, kSoftFilterLinear);
            m_pDevice->setTextureStageState(0, kSoftTssMinFilter, kSoftFilterLinear);
            // Clamping stops the linear filter at the texture's border from mixing in texels of
            // the opposite side, which would show as seams between tiles.
            m_pDevice->setTextureStageState(0, kSoftTssAddressU, kSoftAddressClamp);
            m_pDevice->setTextureStageState(0, kSoftTssAddressV, kSoftAddressClamp);
            // Strip order: top-left, top-right, bottom-left, bottom-right.
            static const int kCornerOrder[4] = {0, 1, 3, 2};
            for (int k = 0; k < 4; ++k) {
                // Corners are stored going round the tile, but a strip needs the last two swapped:
                // tile 2 is drawn with corners 8, 9, 11, 10.
                const int nCorner = 4 * t + kCornerOrder[k];
                m_quad[k] = SoftVertex{pTiles->getX(nCorner) + fX, pTiles->getY(nCorner) + fY, 0.0f, nColor,
                                       pTiles->getU(nCorner),      pTiles->getV(nCorner)};
            }
            m_pDevice->drawPrimitive(kSoftPrimTriangleStrip, m_quad, 4);
        }
        return;
    }

    // The record stays with the sprite between frames, so the vertices are rebuilt only when the
    // polygon's stamp or length has changed.
    D3D7SpriteData* pRecord = dynamic_cast<D3D7SpriteData*>(pSprite->getRenderData());
    if (pRecord == nullptr) {
        pRecord = new D3D7SpriteData();
        pSprite->setRenderData(pRecord);
    }
    // A polygon of another length within the same stamp is rebuilt too: the vertices must
    // match the points drawn.
    if (pSprite->getPolygonStamp() > pRecord->m_nPolygonStamp ||
        pRecord->m_aVertices.size() != size_t(lPolygon.getLength())) {
        pRecord->m_nPolygonStamp = pSprite->getPolygonStamp();
        pRecord->m_aVertices.resize(size_t(lPolygon.getLength()));
        for (int i = 0; i < lPolygon.getLength(); ++i) {
            const Point& pt = lPolygon[i];
            pRecord->m_aVertices[size_t(i)] = SoftVertex{pt.x, pt.y, 0.0f, 0u, 0.0f, 0.0f};
        }
    }
    // Written on each draw, since tint and alpha can change without a new polygon stamp.
    for (SoftVertex& v : pRecord->m_aVertices) {
        v.nDiffuse = nColor;
    }
    // The translation on the left is applied first, so it has the effect of adding fX and fY to
    // each point, as is done for tile corners, without touching the stored vertices.
    m_pDevice->setTransform(kSoftTransformView,
                            softMatrixMultiply(softMatrixTranslation(fX, fY, 0.0f), view));
    m_pDevice->setTexture(0, nullptr);
    m_pDevice->drawPrimitive(kSoftPrimTriangleFan, pRecord->m_aVertices.data(), lPolygon.getLength());
}

// Makes the texture of one tile, stores it in the tile's cell, sets its four corners and copies
// the pixels in. The right and bottom bounds are exclusive: x from 0 to 64 is 64 pixels wide.
void D3D7VideoDriver::createTexture(Drv3DTileData* pTileData, int nTile, DrvSurfaceData* pData,
                                    Surface* pSource, int nFirstCorner, int nX1, int nY1, int nX2, int nY2,
                                    bool bAlpha) {
    ORV_TRACE("D3D7VideoDriver::createTexture");
    D3D7TileData* pTiles = dynamic_cast<D3D7TileData*>(pTileData);
    ORV_ASSERT(pTiles);
    ORV_ASSERT(pSource);
    const int nW = nX2 - nX1;
    const int nH = nY2 - nY1;
    int nTexW = nextPowerOfTwo(nW);
    int nTexH = nextPowerOfTwo(nH);
    SoftTexture* pTexture = nullptr;
    // The sizes go in by pointer, and the texture coordinates are worked out from them afterwards,
    // so they follow whatever size create leaves there.
    SoftResult nResult =
        SoftTexture::create(&nTexW, &nTexH, bAlpha ? kSoftTexA8R8G8B8 : kSoftTexR8G8B8, &pTexture);
    if (softFailed(nResult)) {
        logDeviceError(nResult);
        ORV_THROW(ORV::FatalErrorException, "D3DXCreateTexture");
    }
    // Stored at once, so the cell owns the texture and a throw further down does not lose it.
    pTiles->setTexture(nTile, pTexture);

    // A tile of 100 x 60 in a texture of 128 x 64 ends at u = 100 / 128 = 0.78125 and v = 60 / 64
    // = 0.9375, so the padding is not drawn.
    const float fU = float(nW) / float(nTexW);
    const float fV = float(nH) / float(nTexH);
    // Positions are pixels of the whole surface, while the texture coordinates begin at 0 in every
    // tile.
    pTiles->setCorner(nFirstCorner, float(nX1), float(nY1), 0.0f, 0.0f);
    pTiles->setCorner(nFirstCorner + 1, float(nX2), float(nY1), fU, 0.0f);
    pTiles->setCorner(nFirstCorner + 2, float(nX2), float(nY2), fU, fV);
    pTiles->setCorner(nFirstCorner + 3, float(nX1), float(nY2), 0.0f, fV);

    Uint8* pPixels = nullptr;
    int nPitch = 0;
    pSource->lockRect(Rect(nX1, nY1, nX2, nY2), &pPixels, &nPitch);
    SurfaceRectLock sourceLock(pSource);
    const SDL_PixelFormat* pFormat = pSource->getFormat();
    ORV_ASSERT(pFormat);
    // A view of the locked pixels and not a copy: it steps by the surface's pitch and may be used
    // only while the lock lasts.
    SDL_Surface* pWrap =
        SDL_CreateRGBSurfaceFrom(pPixels, nW, nH, pFormat->BitsPerPixel, nPitch, pFormat->Rmask,
                                 pFormat->Gmask, pFormat->Bmask, pFormat->Amask);
    ORV_ASSERT(pWrap);

    void* pBits = nullptr;
    int nTexPitch = 0;
    nResult = pTexture->lock(&pBits, &nTexPitch);
    if (softFailed(nResult)) {
        // The wrapper has no guard and is freed by hand; sourceLock unlocks the source when the
        // throw leaves the method.
        SDL_FreeSurface(pWrap);
        logDeviceError(nResult);
        ORV_THROW(ORV::FatalErrorException, "Lock failed");
    }
    const SoftPixelFormat texFormat = pTexture->getPixelFormat();
    // Wraps the texture's memory at the tile's size, so the blit fills just the used part and SDL
    // converts from the surface's pixel format to the texture's.
    SDL_Surface* pTexSurf =
        SDL_CreateRGBSurfaceFrom(pBits, pWrap->w, pWrap->h, texFormat.nBitsPerPixel, nTexPitch,
                                 texFormat.nRMask, texFormat.nGMask, texFormat.nBMask, texFormat.nAMask);
    if (pTexSurf == nullptr) {
        pTexture->unlock();
        SDL_FreeSurface(pWrap);
    }
    ORV_ASSERT(pTexSurf);
    // Alpha values are copied, not blended.
    const bool bHadSrcAlpha = (pWrap->flags & SDL_SRCALPHA) != 0;
    const Uint8 nSurfaceAlpha = pWrap->format->alpha;
    // With SDL_SRCALPHA set, SDL would blend the colours and leave the texture's own alpha as it
    // was.
    SDL_SetAlpha(pWrap, 0, 255);
    if (!pSource->hasAlpha() && pSource->hasColorKey()) {
        // The wrapper does not inherit the key: without it the key's pixels would arrive opaque.
        SDL_SetColorKey(pWrap, SDL_SRCCOLORKEY, pFormat->colorkey);
    }
    SDL_Rect dst = {0, 0, 0, 0};
    SDL_UpperBlit(pWrap, nullptr, pTexSurf, &dst);
    if (bHadSrcAlpha) {
        SDL_SetAlpha(pWrap, SDL_SRCALPHA, nSurfaceAlpha);
    }
    // Only the wrapper goes; the texels just written stay in the texture, which is still locked
    // for extendEdges.
    SDL_FreeSurface(pTexSurf);
    // The unused part of the texture repeats the edges, so that filtering a scaled or turned
    // sprite at its edge blends with its own pixels instead of with whatever lies there.
    pTexture->extendEdges(nW, nH);
    pTexture->unlock();
    SDL_FreeSurface(pWrap);
}
