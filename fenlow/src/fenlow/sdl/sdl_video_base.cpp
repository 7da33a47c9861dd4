/*
 * Sets up the SDL window or full-screen mode and, for 3D drivers, cuts surfaces into textures and
 * walks the game's modes to draw a frame. SDLVideoDriverBase::setVideoMode is the centre:
 * full-screen and depth changes go back through it, and it stores the size, flags and side bars
 * that result. SDL3DVideoDriverBase adds a texture epoch, moved at each mode change, which makes
 * older textures stale. prepareImage uploads an image's surface, which several images may share,
 * then derives the image's own tiles from it. Frame-counter stamps tell both steps whether earlier
 * work still holds.
 */
#include "fenlow/sdl/sdl_video_base.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/sdl/drv3dtiledata.h"
#include "fenlow/sdl/sdl_image.h"
#include "orv2/error.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Caption and text of the report when no video mode can be set.
const char* const kInitErrorCaption = "Initialization error";
const char* const kInitErrorText = "Can't set your video mode to the appropriate resolution.\r\n"
                                   "Please update your video drivers and/or video card.";

// The window title holds at most this many UTF-16 units.
const int kMaxTitleUnits = 1000;

// SDL_VIDEO_CENTERED was set by this process (and not by the user's environment).
bool s_bCenteringRequested = false;

// The exact element occurs in the application's argument list.
bool hasArgument(const char* pArg) {
    // Without an application there are no arguments, so the answer is false.
    GameApp* pApp = GameApp::get();
    return pApp != nullptr && pApp->getArguments().indexOf(String(pArg)) >= 0;
}

// Asks SDL to centre the window whenever it places it, unless the program runs hidden; a hidden
// run takes back a request made earlier by this process, never a setting of the user.
void requestWindowCentring(bool bHidden) {
    if (!bHidden) {
        // A value that is already there is left alone and s_bCenteringRequested is not touched, so
        // a user's own setting is never marked as ours and the branch below cannot remove it.
        if (std::getenv("SDL_VIDEO_CENTERED") == nullptr) {
            setenv("SDL_VIDEO_CENTERED", "1", 1);
            s_bCenteringRequested = true;
        }
    } else if (s_bCenteringRequested) {
        unsetenv("SDL_VIDEO_CENTERED");
        s_bCenteringRequested = false;
    }
}

// Depths to try for a requested depth, best first; 0 lets SDL use the desktop's.
const int* depthTryList(int nDepth) {
    // Each list has exactly four entries, the number setVideoMode's depth loop runs through. A
    // depth of 0, meaning no depth flag was given, falls to the list that starts with 32.
    static const int k16[4] = {16, 24, 32, 0};
    static const int k24[4] = {24, 32, 16, 0};
    static const int k32[4] = {32, 24, 16, 0};
    if (nDepth == 16) {
        return k16;
    }
    return nDepth == 24 ? k24 : k32;
}

// The application's frame counter, the change stamp of textures; 0 without an application.
int currentFrameCounter() {
    GameApp* pApp = GameApp::get();
    return pApp != nullptr ? pApp->getFrameCounter() : 0;
}

// Closer to the target aspect first, then the smaller height.
bool modeGoesFirst(const Point& a, const Point& b, float fTargetAspect) {
    // The heights are divisors and must not be 0. For a target of 1.777, 1280x720 and 1920x1080
    // have the same aspect and so the same distance; the height then decides and 1280x720 goes
    // first.
    float fDa = std::fabs(a.x / a.y - fTargetAspect);
    float fDb = std::fabs(b.x / b.y - fTargetAspect);
    if (fDa != fDb) {
        return fDa < fDb;
    }
    return a.y < b.y;
}

} // namespace

int modeFlagsToBpp(int nFlags) {
    // Works on the masked depth bits, so the other mode flags may be set too; no depth bit, or
    // several at once that match no case, gives 0.
    switch (nFlags & SDLVideoDriverBase::kModeDepthMask) {
    case SDLVideoDriverBase::kModeDepth16:
        return 16;
    case SDLVideoDriverBase::kModeDepth24:
        return 24;
    case SDLVideoDriverBase::kModeDepth32:
        return 32;
    default:
        return 0;
    }
}

int bppToModeFlags(int nBpp) {
    switch (nBpp) {
    // 15 shares the flag of 16, so a round trip through modeFlagsToBpp turns 15 into 16. An
    // unlisted depth yields no flag, which setVideoMode reads as no preference.
    case 15:
    case 16:
        return SDLVideoDriverBase::kModeDepth16;
    case 24:
        return SDLVideoDriverBase::kModeDepth24;
    case 32:
        return SDLVideoDriverBase::kModeDepth32;
    default:
        return 0;
    }
}

// ---- SDLVideoDriverBase ----

int SDLVideoDriverBase::s_nTextureEpoch = -1;
Point SDLVideoDriverBase::s_desktop;

SDLVideoDriverBase::SDLVideoDriverBase()
    : m_pPlatform(nullptr), m_nWidth(0), m_nHeight(0), m_nModeFlags(0), m_bCursorVisible(true),
      m_pInvisibleCursor(nullptr), m_nBarWidth(0), m_nScreenLogicalWidth(0) {
    ORV_TRACE("SDLVideoDriverBase::SDLVideoDriverBase");
    // Textures count as valid only with a stamp above the epoch, so with -1 even a stamp from
    // frame 0 passes. The epoch is static: making another driver resets it for the whole process.
    s_nTextureEpoch = -1;
}

SDLVideoDriverBase::~SDLVideoDriverBase() {
    // The list holds raw pointers to rectangles made in rebuildBars, so they have to be deleted
    // along with it.
    m_lBarRects.clearAndDelete();
    // Only a cursor that is still installed is known to be alive: SDL frees the current cursor
    // when its video subsystem shuts down.
    if (m_pInvisibleCursor != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_GetCursor() == m_pInvisibleCursor) {
        SDL_FreeCursor(m_pInvisibleCursor);
    }
    m_pInvisibleCursor = nullptr;
}

bool SDLVideoDriverBase::setVideoMode(int nWidth, int nHeight, int nFlags) {
    ORV_TRACE("SDLVideoDriverBase::setVideoMode");
    // Tries the wanted kind of mode first and the other kind second, each over a list of sizes and
    // depths, and stops at the first combination trySetMode accepts. nWidth and nHeight are
    // logical; the physical size is the logical one times getScale(). Returns false when no
    // combination works, and throws when a mode was set but its depth is not 16, 24 or 32.
    const bool bHidden = hasArgument("--hidden");
    const bool bWantFullscreen = (nFlags & kModeFullscreen) != 0;
    const int nDepth = modeFlagsToBpp(nFlags);
    const int nPhysW = static_cast<int>(nWidth * getScale());
    const int nPhysH = static_cast<int>(nHeight * getScale());
    GameApp::log("D: Set %dx%d %s, %d BPP [log %dx%d]\n", nPhysW, nPhysH, bWantFullscreen ? "Full" : "Wnd",
                 nDepth, nWidth, nHeight);

    shutdown();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        GameApp::log("D: SDL video : %s\n", SDL_GetError());
    }
    // Derived from the requested mode and handed to both passes, so a window that stands in for a
    // failed full-screen request is asked for without a frame as well.
    const int nSDLFlags = (bWantFullscreen || (nFlags & kModeFrameless) != 0 || bHidden) ? SDL_NOFRAME : 0;
    // SDL wants the icon before the video mode is set, so this has to stay ahead of the trySetMode
    // loop.
    if (notNULL(m_pIcon) && notNULL(m_pIcon->getSurface())) {
        SDL_Surface* pIconSurface = m_pIcon->getSurface()->getSDLSurface();
        if (pIconSurface != nullptr) {
            SDL_WM_SetIcon(pIconSurface, nullptr);
        }
    }
    String sCaption = m_sCaption;
    setCaption(sCaption.c_str());
    createDevice();
    // Must precede the trySetMode loop, since SDL reads the variable when it places the window.
    requestWindowCentring(bHidden);

    const int* pDepths = depthTryList(nDepth);
    const bool bPasses[2] = {bWantFullscreen, !bWantFullscreen};

    // Asked before a mode is set, because afterwards SDL reports the window's size in place of the
    // desktop's.
    Point desktop = getDesktopSize();
    if (desktop.x == 0.0f || desktop.y == 0.0f) {
        // An unknown desktop is taken as twice the logical size: 800x600 gives 1600x1200. That
        // avoids a division by zero below and lets the window pass run for scales under 2.
        desktop = Point(float(2 * nWidth), float(2 * nHeight));
    }
    const float fDesktopAspect = desktop.x / desktop.y;
    // The constant is 4:3 as a float, so a 1024x768 desktop compares equal and is not wide;
    // 1920x1080, at about 1.778, is.
    const bool bWideDesktop = fDesktopAspect > 1.3333334f;

    List<Point> lCandidates;
    List<Point> lModes = listFullscreenModes();
    for (int i = 0; i < lModes.getLength(); ++i) {
        // Modes lower than the picture cannot show it at full height and are left out; wider ones
        // are fine, as the side bars fill the rest.
        if (lModes[i].y >= float(nPhysH)) {
            lCandidates.append(lModes[i]);
        }
    }
    const Point physical{float(nPhysW), float(nPhysH)};
    // The exact physical size is always a candidate, so the list is not empty even when SDL
    // reports no modes.
    lCandidates.append(physical);
    // The aspect is cut to three decimals: 1920x1080 gives 1777.78, then 1777, then 1.777.
    const float fTarget = static_cast<float>(static_cast<int>(fDesktopAspect * 1000.0f)) / 1000.0f;
    lCandidates.sort(
        [fTarget](const Point& a, const Point& b, std::intptr_t) { return modeGoesFirst(a, b, fTarget); }, 0);
    List<Point> lPhysicalOnly;
    lPhysicalOnly.append(physical);

    bool bSet = false;
    bool bGotFullscreen = false;
    int nGotW = 0;
    int nGotH = 0;
    for (int nPass = 0; nPass < 2 && !bSet; ++nPass) {
        const bool bFullscreen = bPasses[nPass];
        // A window is tried only on a desktop larger than it in both directions. A 1024x768 window
        // on a 1024x768 desktop is skipped, which leaves the full-screen pass.
        if (!bFullscreen && !(desktop.x > float(nPhysW) && desktop.y > float(nPhysH))) {
            continue;
        }
        // Only full screen on a wide desktop may use a size other than the requested one; every
        // other attempt keeps to the physical size.
        const List<Point>& lSizes = (bFullscreen && bWideDesktop) ? lCandidates : lPhysicalOnly;
        for (int i = 0; i < lSizes.getLength() && !bSet; ++i) {
            const int nW = static_cast<int>(lSizes[i].x);
            const int nH = static_cast<int>(lSizes[i].y);
            for (int d = 0; d < 4 && !bSet; ++d) {
                if (trySetMode(nW, nH, pDepths[d], bFullscreen, nFlags, nSDLFlags)) {
                    bSet = true;
                    bGotFullscreen = bFullscreen;
                    nGotW = nW;
                    nGotH = nH;
                }
            }
        }
    }
    // shutdown has already run here, while m_nWidth, m_nHeight and m_nModeFlags still describe the
    // previous mode, so a caller must not take them for a current one.
    if (!bSet) {
        return false;
    }

    // Records the kind of mode that was reached, not the one asked for, so that toggleFullscreen
    // flips the real state.
    m_nModeFlags = (nFlags & ~kModeFullscreen) | (bGotFullscreen ? kModeFullscreen : 0);
    setCaption(sCaption.c_str());
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Converts the reached width to logical units by the ratio of heights. With 800x600 logical
    // and 1280x720 reached, the factor is 600 / 720, the logical screen is 1066 wide and each bar
    // is (1066 - 800) / 2 = 133.
    const float fToLogical = nGotH > 0 ? float(nHeight) / float(nGotH) : 1.0f;
    m_nScreenLogicalWidth = static_cast<int>(float(nGotW) * fToLogical);
    m_nBarWidth = (m_nScreenLogicalWidth - nWidth) / 2;
    rebuildBars();

    const int nBpp = getBitsPerPixel();
    GameApp::log("D: Got %dx%d %s, %d BPP\n", nGotW, nGotH, isFullscreen() ? "Full" : "Wnd", nBpp);
    if (nBpp != 16 && nBpp != 24 && nBpp != 32) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Couldn't get a direct color video mode [actual BPP = %d]", nBpp).c_str());
    }
    if (!bHidden) {
        centerWindow();
    }
    // SDL starts its keyboard with key repeat and Unicode translation off, so both are switched on
    // again after each mode change: 500 ms before the first repeat, then one every 30 ms.
    SDL_EnableKeyRepeat(500, 30);
    SDL_EnableUNICODE(1);
    SDL_ShowCursor(SDL_DISABLE);
    setInvisibleCursor();
    updateSystemCursor(false);
    setViewOrigin(0, 0);
    return true;
}

void SDLVideoDriverBase::rebuildBars() {
    ORV_TRACE("SDLVideoDriverBase::rebuildBars");
    // The old rectangles go first, since a new mode may need no bars at all. The left bar has
    // negative x because logical 0 is the picture's left edge, not the screen's.
    m_lBarRects.clearAndDelete();
    if (m_nBarWidth > 0) {
        m_lBarRects.append(new Rect(-m_nBarWidth, 0, 0, m_nHeight));
        // The right bar starts one column inside the logical screen.
        m_lBarRects.append(new Rect(m_nWidth - 1, 0, m_nWidth + m_nBarWidth, m_nHeight));
    }
}

void SDLVideoDriverBase::setFullscreen(bool bFullscreen) {
    ORV_TRACE("SDLVideoDriverBase::setFullscreen");
    if (bFullscreen != isFullscreen()) {
        toggleFullscreen();
    }
    updateSystemCursor(false);
}

void SDLVideoDriverBase::setBitsPerPixel(int nBpp) {
    ORV_TRACE("SDLVideoDriverBase::setBitsPerPixel");
    // The old depth bits are cleared before the new one is added; otherwise two could be set and
    // modeFlagsToBpp would match none. The whole mode is set again with the same logical size.
    setVideoMode(m_nWidth, m_nHeight, (m_nModeFlags & ~kModeDepthMask) | bppToModeFlags(nBpp));
}

void SDLVideoDriverBase::toggleFullscreen() {
    ORV_TRACE("SDLVideoDriverBase::toggleFullscreen");
    // Goes through the full setVideoMode, so 3D drivers also get a new texture epoch. The result
    // may be the old kind of mode again if only that one can be set.
    setVideoMode(m_nWidth, m_nHeight, m_nModeFlags ^ kModeFullscreen);
}

void SDLVideoDriverBase::minimize() {
    ORV_TRACE("SDLVideoDriverBase::minimize");
    SDL_WM_IconifyWindow();
    updateSystemCursor(true);
}

void SDLVideoDriverBase::getSize(int* pW, int* pH) {
    ORV_TRACE("SDLVideoDriverBase::getSize");
    if (pW != nullptr) {
        *pW = m_nWidth;
    }
    if (pH != nullptr) {
        *pH = m_nHeight;
    }
}

void SDLVideoDriverBase::setCaption(const char* pUtf8) {
    ORV_TRACE("SDLVideoDriverBase::setCaption");
    // Copied first: the text may be this driver's own caption.
    String sText(pUtf8 != nullptr ? pUtf8 : "");
    m_sCaption = sText;
    // m_sCaption keeps the text as given while the window gets the checked form, so a caption that
    // is too long empties the title but is not lost.
    String sTitle = captionToWindowTitle(sText.c_str());
    SDL_WM_SetCaption(sTitle.c_str(), sTitle.c_str());
}

String SDLVideoDriverBase::captionToWindowTitle(const char* pUtf8) {
    ORV_TRACE("SDLVideoDriverBase::captionToWindowTitle");
    String sTitle;
    if (pUtf8 == nullptr) {
        return sTitle;
    }
    const unsigned kReplacement = 0xFFFD;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pUtf8);
    int nUnits = 0;
    // Decodes UTF-8 one character at a time, putting U+FFFD in place of malformed input. For E2 82
    // AC the lead byte gives cp = 2 and two bytes to come; 82 makes it 0x82 and AC makes it
    // 0x20AC, one unit.
    while (*p != 0) {
        unsigned c = *p;
        if (c < 0x80) {
            sTitle += String::fromCodepoint(c);
            ++nUnits;
            ++p;
            continue;
        }
        int nNeed;
        unsigned cp;
        unsigned nLow = 0x80;
        unsigned nHigh = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            nNeed = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nNeed = 2;
            cp = c & 0x0F;
            nLow = c == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            nHigh = c == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            nNeed = 3;
            cp = c & 0x07;
            nLow = c == 0xF0 ? 0x90 : 0x80;  // no overlong forms
            nHigh = c == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        } else {
            // Reached by stray continuation bytes, by C0 and C1, which could only start overlong
            // forms, and by F5 and above; each such byte becomes one replacement.
            sTitle += String::fromCodepoint(kReplacement);
            ++nUnits;
            ++p;
            continue;
        }
        ++p;
        bool bComplete = true;
        for (int i = 0; i < nNeed; ++i) {
            unsigned b = *p;
            // The offending byte is not consumed, so the outer loop reads it again as the start of
            // a character. The terminating 0 also fails this test, so a sequence cut off at the
            // end does not run past the text.
            if (b < nLow || b > nHigh) {
                // The well-formed start of the sequence read so far becomes one replacement.
                bComplete = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            ++p;
            // The narrowed range applies only to the first continuation byte; the later ones may
            // be anything from 80 to BF.
            nLow = 0x80;
            nHigh = 0xBF;
        }
        if (!bComplete) {
            cp = kReplacement;
        }
        sTitle += String::fromCodepoint(cp);
        // Characters from U+10000 up take a surrogate pair in UTF-16 and so count as two units.
        nUnits += cp >= 0x10000 ? 2 : 1;
    }
    // An overlong title is dropped whole rather than cut: 1000 units pass, 1001 give an empty
    // string.
    if (nUnits > kMaxTitleUnits) {
        return String();
    }
    return sTitle;
}

void SDLVideoDriverBase::setCursorImage(SmartPtr<Image> pImage) {
    ORV_TRACE("SDLVideoDriverBase::setCursorImage");
    m_pCursorImage = ORV::dynamicCast<SDLImage>(pImage);
}

void SDLVideoDriverBase::setCursorVisible(bool bVisible) {
    ORV_TRACE("SDLVideoDriverBase::setCursorVisible");
    m_bCursorVisible = bVisible;
    updateSystemCursor(false);
}

void SDLVideoDriverBase::updateSystemCursor(bool bAppInactive) {
    ORV_TRACE("SDLVideoDriverBase::updateSystemCursor");
    // Only an active application gets the invisible cursor installed; after minimize the current
    // cursor is left as it is.
    if (!bAppInactive) {
        setInvisibleCursor();
    }
}

void SDLVideoDriverBase::centerWindow() {
    ORV_TRACE("SDLVideoDriverBase::centerWindow");
}

void SDLVideoDriverBase::setInvisibleCursor() {
    ORV_TRACE("SDLVideoDriverBase::setInvisibleCursor");
    // Without the video subsystem an earlier cursor can no longer be used, so the pointer is just
    // forgotten and the next call with video running makes a new one.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        m_pInvisibleCursor = nullptr;
        return;
    }
    if (m_pInvisibleCursor != nullptr && SDL_GetCursor() != m_pInvisibleCursor) {
        // The cursor is installed at every call, so one that is no longer current went with a
        // video subsystem that was shut down (SDL frees the current cursor then) and must not
        // be touched again.
        m_pInvisibleCursor = nullptr;
    }
    if (m_pInvisibleCursor == nullptr) {
        Uint8 nData = 0;
        Uint8 nMask = 0;
        // With data and mask bits both 0 SDL shows a pixel as transparent. SDL copies the bits, so
        // the local bytes may go out of scope.
        m_pInvisibleCursor = SDL_CreateCursor(&nData, &nMask, 1, 1, 0, 0);
    }
    if (m_pInvisibleCursor != nullptr) {
        SDL_SetCursor(m_pInvisibleCursor);
    }
}

List<Point> SDLVideoDriverBase::listFullscreenModes() {
    ORV_TRACE("SDLVideoDriverBase::listFullscreenModes");
    List<Point> lModes;
    SDL_Rect** pModes = SDL_ListModes(nullptr, SDL_FULLSCREEN);
    // SDL returns null for no modes and -1 when any size is allowed. Neither is a list to walk, so
    // both give an empty result and setVideoMode is left with the physical size.
    if (pModes == nullptr || pModes == reinterpret_cast<SDL_Rect**>(-1)) {
        return lModes;
    }
    for (int i = 0; pModes[i] != nullptr; ++i) {
        lModes.append(Point(float(pModes[i]->w), float(pModes[i]->h)));
    }
    return lModes;
}

void SDLVideoDriverBase::setIcon(SmartPtr<Image> pIcon) {
    ORV_TRACE("SDLVideoDriverBase::setIcon");
    // The icon is only stored here; the window gets it at the next setVideoMode.
    m_pIcon = ORV::dynamicCast<SDLImage>(pIcon);
}

Point SDLVideoDriverBase::getSDLDesktopSize() {
    ORV_TRACE("SDLVideoDriverBase::getSDLDesktopSize");
    // s_desktop keeps the last size measured, so calls made while a mode is set still answer with
    // the desktop. It stays at its initial value until a first measurement succeeds.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetVideoSurface() == nullptr) {
        // Until a mode is set SDL describes the desktop; afterwards it describes the window.
        const SDL_VideoInfo* pInfo = SDL_GetVideoInfo();
        if (pInfo != nullptr) {
            s_desktop = Point(float(pInfo->current_w), float(pInfo->current_h));
        }
    }
    return s_desktop;
}

void SDLVideoDriverBase::exitForNoVideoMode() {
    ORV_TRACE("SDLVideoDriverBase::exitForNoVideoMode");
    // setVideoMode does not come here by itself: it returns false and leaves this way out to its
    // caller.
    GameApp::log("D: %s : %s\n", kInitErrorCaption, kInitErrorText);
    GameApp::showMessageBox(kInitErrorCaption, kInitErrorText);
    GameApp::emergencyExit();
}

// ---- SDL3DVideoDriverBase ----

SDL3DVideoDriverBase::SDL3DVideoDriverBase()
    : m_bMaskWritten(false), m_nBlendMode(-1), m_bMaskTest(true), m_nDrawFlags(-1),
      m_bRenderStatesChanged(false) {
    ORV_TRACE("SDL3DVideoDriverBase::SDL3DVideoDriverBase");
}

SDL3DVideoDriverBase::~SDL3DVideoDriverBase() {}

bool SDL3DVideoDriverBase::setVideoMode(int nWidth, int nHeight, int nFlags) {
    ORV_TRACE("SDL3DVideoDriverBase::setVideoMode");
    if (!SDLVideoDriverBase::setVideoMode(nWidth, nHeight, nFlags)) {
        return false;
    }
    initPixelFormats();
    GameApp* pApp = GameApp::get();
    // Makes tiles stamped up to the current frame stale. With a mode set in frame 500, tiles
    // stamped 480 or 500 are rebuilt when next prepared, and those stamped 501 are kept.
    setTextureEpoch(pApp != nullptr ? pApp->getFrameCounter() : 0);
    m_bRenderStatesChanged = true;
    m_bMaskWritten = false;
    return true;
}

void SDL3DVideoDriverBase::initPixelFormats() {
    ORV_TRACE("SDL3DVideoDriverBase::initPixelFormats");
    setPixelFormats(PixelFormat(24, 0, 0xFF, 0xFF00, 0xFF0000),
                    PixelFormat(32, 0xFF000000u, 0xFF, 0xFF00, 0xFF0000));
}

void SDL3DVideoDriverBase::renderFrame() {
    ORV_TRACE("SDL3DVideoDriverBase::renderFrame");
    // A frame that cannot begin is skipped whole, without a call to endFrame.
    if (!beginFrame()) {
        return;
    }
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    // Bottom to top: index 0 is the topmost mode.
    for (int i = pApp->getLowestDrawnModeIndex(); i >= 0; --i) {
        GameMode* pMode = pApp->getMode(i);
        if (!pMode->isActive() || !pMode->isVisible()) {
            continue;
        }
        // Clearing here wipes what the modes beneath have drawn, so such a mode hides them
        // completely.
        if ((pMode->getFlags() & GameMode::kClearFirst) != 0) {
            clear(Color(0, 0, 0, 255));
        }
        SpriteLayerList& lLayers = pMode->getSpriteLayers();
        for (int l = 0; l < lLayers.getLength(); ++l) {
            SpriteLayer* pLayer = lLayers[l];
            for (int s = 0; s < pLayer->getLength(); ++s) {
                Sprite* pSprite = (*pLayer)[s];
                if (pSprite->isVisible() && notNULL(pSprite->getDisplayImage())) {
                    drawSprite(pSprite);
                }
            }
        }
    }
    // Drawn after all modes so that it lies on top, with the mouse position read just before
    // drawing.
    if (isCursorVisible() && notNULL(m_pCursorSprite)) {
        int nX = 0;
        int nY = 0;
        pApp->getMousePosition(&nX, &nY);
        m_pCursorSprite->setPosition(nX, nY);
        drawSprite(m_pCursorSprite);
    }
    endFrame();
}

void SDL3DVideoDriverBase::setCursorImage(SmartPtr<Image> pImage) {
    ORV_TRACE("SDL3DVideoDriverBase::setCursorImage");
    SDLVideoDriverBase::setCursorImage(pImage);
    // The image is read back from the base class, which keeps it as an SDLImage; the sprite made
    // from it is what renderFrame draws as the cursor.
    SmartPtr<SDLImage> pKept = getCursorImage();
    if (notNULL(pKept)) {
        m_pCursorSprite = new Sprite(SmartPtr<Image>(pKept), 0, 0, 0);
    }
}

void SDL3DVideoDriverBase::prepareImage(Image* pImage) {
    ORV_TRACE("SDL3DVideoDriverBase::prepareImage");
    SDLImage* pSDLImage = dynamic_cast<SDLImage*>(pImage);
    if (pSDLImage != nullptr) {
        prepareSDLImage(pSDLImage);
    }
}

// Brings the surface's textures up to date and tells whether they were rebuilt, which
// prepareSDLImage needs to know. The surface is cut into a grid of tiles, with narrower ones at
// the right and lower ones at the bottom for the remainder.
bool SDL3DVideoDriverBase::uploadImage(Surface* pSurface) {
    ORV_TRACE("SDL3DVideoDriverBase::uploadImage");
    ORV_ASSERT(pSurface);
    Drv3DSurfaceData* pData = dynamic_cast<Drv3DSurfaceData*>(pSurface->getDriverData());
    if (pData == nullptr) {
        // Data of another kind of driver is replaced.
        pSurface->setDriverData(createSurfaceData());
        pData = dynamic_cast<Drv3DSurfaceData*>(pSurface->getDriverData());
        ORV_ASSERT(pData);
    }
    Drv3DTileData* pTiles = pData->getTiles();
    // Skipped only if the surface has not changed since the tiles were stamped and the stamp is
    // later than the last mode change.
    if (pData->m_nChangeStamp <= pTiles->getStamp() && pTiles->getStamp() > getTextureEpoch()) {
        return false;
    }
    const bool bAlpha = pSurface->hasAlpha() || pSurface->hasColorKey();
    // A palette surface is uploaded from a converted copy made for this upload only.
    SmartPtr<Surface> pConverted;
    Surface* pSource = pSurface;
    if (pSurface->hasPalette()) {
        pConverted = pSurface->displayFormat();
        pSource = pConverted.get();
    }
    pTiles->releaseTextures();

    int nW = 0;
    int nH = 0;
    pSurface->getSize(nW, nH);
    // The tile sizes are divisors below, so chooseTileSize must not return 0.
    const int nTileW = chooseTileSize(nW, 64, 512);
    const int nTileH = chooseTileSize(nH, 64, 512);
    const int nCols = nW / nTileW;
    const int nRows = nH / nTileH;
    const bool bLastColumn = nW % nTileW > 0;
    const bool bLastRow = nH % nTileH > 0;
    // Must equal the number of makeTile calls below, as the tiles are allocated once. A 600x300
    // surface with tiles of 512x256 has 1 full tile, 1 in the last column, 1 in the last row and
    // the corner: 4.
    const int nCount = nRows * nCols + (bLastColumn ? nRows : 0) + (bLastRow ? nCols : 0) +
                       (bLastColumn && bLastRow ? 1 : 0);
    pTiles->allocateTiles(nCount);
    int nTile = 0;
    auto makeTile = [&](int nX1, int nY1, int nX2, int nY2) {
        // Each tile owns four consecutive corners, so tile 3 starts at corner 12.
        createTexture(pTiles, nTile, pData, pSource, 4 * nTile, nX1, nY1, nX2, nY2, bAlpha);
        ++nTile;
    };
    // Full tiles row by row, then the last column, the last row and the corner.
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            makeTile(c * nTileW, r * nTileH, (c + 1) * nTileW, (r + 1) * nTileH);
        }
    }
    if (bLastColumn) {
        for (int r = 0; r < nRows; ++r) {
            makeTile(nCols * nTileW, r * nTileH, nW, (r + 1) * nTileH);
        }
    }
    if (bLastRow) {
        for (int c = 0; c < nCols; ++c) {
            makeTile(c * nTileW, nRows * nTileH, (c + 1) * nTileW, nH);
        }
    }
    if (bLastColumn && bLastRow) {
        makeTile(nCols * nTileW, nRows * nTileH, nW, nH);
    }
    pTiles->setStamp(currentFrameCounter());
    // Comes after the last makeTile because pSource is the surface itself when there is no
    // palette.
    pSurface->releasePixels();
    return true;
}

void SDL3DVideoDriverBase::prepareSDLImage(SDLImage* pImage) {
    ORV_TRACE("SDL3DVideoDriverBase::prepareSDLImage");
    ORV_ASSERT(pImage);
    Drv3DImageData* pData = dynamic_cast<Drv3DImageData*>(pImage->getDriverData());
    SmartPtr<Surface> pSurface = pImage->getSurface();
    if (isNULL(pSurface)) {
        // Nothing to show; tiles of an earlier surface go.
        if (pData != nullptr && pData->getTiles()->getTileCount() > 0) {
            pData->getTiles()->releaseTextures();
            pData->getTiles()->allocateTiles(0);
        }
        return;
    }
    // Has to run before the cast below: it makes sure that the surface carries Drv3DSurfaceData,
    // which static_cast does not check.
    const bool bChanged = uploadImage(pSurface.get());
    Drv3DTileData* pSurfaceTiles = static_cast<Drv3DSurfaceData*>(pSurface->getDriverData())->getTiles();
    if (pData == nullptr) {
        pImage->setDriverData(createImageData());
        pData = dynamic_cast<Drv3DImageData*>(pImage->getDriverData());
        ORV_ASSERT(pData);
    }
    Drv3DTileData* pTiles = pData->getTiles();
    // Besides the image's own changes, a surface rebuilt for another image sharing it makes
    // this image's tiles point at textures that are gone.
    if (!bChanged && pData->m_nChangeStamp <= pTiles->getStamp() && pTiles->getStamp() > getTextureEpoch() &&
        pTiles->getSourceBuildNumber() == pSurfaceTiles->getBuildNumber()) {
        return;
    }
    int nSX = 0;
    int nSY = 0;
    pImage->getSurfacePosition(nSX, nSY);
    int nW = 0;
    int nH = 0;
    pImage->getPixelSize(nW, nH);
    // The part of the surface this image shows, in surface pixels, with right and bottom
    // exclusive.
    const Rect r(nSX, nSY, nSX + nW, nSY + nH);
    auto tileRect = [pSurfaceTiles](int t) {
        // Corner 0 is a tile's top left and corner 2 its bottom right, so these two give the whole
        // rectangle.
        return Rect(int(pSurfaceTiles->getX(4 * t)), int(pSurfaceTiles->getY(4 * t)),
                    int(pSurfaceTiles->getX(4 * t + 2)), int(pSurfaceTiles->getY(4 * t + 2)));
    };
    auto overlaps = [&r](const Rect& t) {
        // Strict comparisons leave out tiles that merely touch: an image starting at x = 512 does
        // not use a tile that ends at 512.
        return r.left < t.right && r.right > t.left && r.top < t.bottom && r.bottom > t.top;
    };
    // Counted first because allocateTiles needs the number; the loop below applies the same test,
    // so j stays under nCount.
    int nCount = 0;
    for (int t = 0; t < pSurfaceTiles->getTileCount(); ++t) {
        if (overlaps(tileRect(t))) {
            ++nCount;
        }
    }
    pTiles->releaseTextures();
    pTiles->allocateTiles(nCount);
    bool bFlipX = false;
    bool bFlipY = false;
    pImage->getFlip(bFlipX, bFlipY);
    const float fScale = pImage->getScale();
    int j = 0;
    for (int t = 0; t < pSurfaceTiles->getTileCount(); ++t) {
        const Rect tr = tileRect(t);
        if (!overlaps(tr)) {
            continue;
        }
        const Rect is(std::max(r.left, tr.left), std::max(r.top, tr.top), std::min(r.right, tr.right),
                      std::min(r.bottom, tr.bottom));
        pTiles->shareTextures(j, pSurfaceTiles, t);
        const double fUa = pSurfaceTiles->getU(4 * t);
        const double fVa = pSurfaceTiles->getV(4 * t);
        const double fUb = pSurfaceTiles->getU(4 * t + 2);
        const double fVb = pSurfaceTiles->getV(4 * t + 2);
        const double fTileW = tr.right - tr.left;
        const double fTileH = tr.bottom - tr.top;
        // Texture coordinates are interpolated within the tile. For a tile from 0 to 64 with u
        // from 0 to 1 and an image covering 16 to 48, the left edge is 16 / 64 = 0.25 and the
        // right edge 0.25 + 32 / 64 = 0.75.
        const double fULeft = fUa + (fUb - fUa) * (is.left - tr.left) / fTileW;
        const double fURight = fULeft + (fUb - fUa) * (is.right - is.left) / fTileW;
        const double fVTop = fVa + (fVb - fVa) * (is.top - tr.top) / fTileH;
        const double fVBottom = fVTop + (fVb - fVa) * (is.bottom - is.top) / fTileH;
        // Corners run clockwise from the top left and are relative to the image's own origin, not
        // the surface's.
        const float xs[4] = {float(is.left - nSX), float(is.right - nSX), float(is.right - nSX),
                             float(is.left - nSX)};
        const float ys[4] = {float(is.top - nSY), float(is.top - nSY), float(is.bottom - nSY),
                             float(is.bottom - nSY)};
        const float us[4] = {float(fULeft), float(fURight), float(fURight), float(fULeft)};
        const float vs[4] = {float(fVTop), float(fVTop), float(fVBottom), float(fVBottom)};
        for (int k = 0; k < 4; ++k) {
            // Pending flips mirror the corners; the texture coordinates stay, so the picture
            // is drawn mirrored.
            float x = bFlipX ? float(nW) - xs[k] : xs[k];
            float y = bFlipY ? float(nH) - ys[k] : ys[k];
            // Positions are divided by the scale, so at scale 2 an image of 100 pixels is 50 units
            // wide; the mirroring above works in pixels and must come first.
            if (fScale != 1.0f) {
                x /= fScale;
                y /= fScale;
            }
            pTiles->setCorner(4 * j + k, x, y, us[k], vs[k]);
        }
        ++j;
    }
    // Remembers which build of the surface's tiles was shared, so that the test above notices when
    // another image has caused a rebuild.
    pTiles->setSourceBuildNumber(pSurfaceTiles->getBuildNumber());
    pTiles->setStamp(currentFrameCounter());
}
