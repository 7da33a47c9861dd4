/*
 * Steps a queue of logo records, one frame at a time, through fading, holding or movie playback.
 * The current sprite is the signal that drives the sequence: the end of a fade, the end of a movie
 * and a skip by key or mouse all just remove and clear it, and the next update then takes the next
 * record or ends the mode. A record outlives its sprite, staying current until the next one
 * replaces it or the destructor deletes it.
 */
#include "fenlow/ui/splashscreen.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/flashsprite.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::SmartPtr;

namespace {

// Alpha units a fade covers.
const float kFadeUnits = 256.0f;
// The shortest fade: done within one frame.
const float kShortestFade = 0.0001f;
// Fades of the short form of addImageLogo.
const float kDefaultFade = 0.5f;

} // namespace

SplashScreen::SplashScreen()
    : m_pCurrentLogo(nullptr), m_nPhase(kFadingIn), m_fHoldLeft(0.0f), m_fAlpha(0.0f) {}

SplashScreen::~SplashScreen() {
    // Covers only the records still queued. startNextLogo took the current one off the list, so it
    // needs its own delete and is not deleted twice.
    m_lLogos.clearAndDelete();
    delete m_pCurrentLogo;
}

void SplashScreen::addImageLogo(const char* pName, float fFadeInSeconds, float fHoldSeconds,
                                float fFadeOutSeconds, const char* pSound) {
    SSLogoInfo* pLogo = new SSLogoInfo();
    pLogo->sName = pName;
    pLogo->bIsFlash = false;
    pLogo->fHold = fHoldSeconds;
    pLogo->sSound = pSound;
    // Units per second: a fade of 0.5 s gives 512, and one of 0 s is raised to 0.0001 s, which
    // avoids a division by zero.
    pLogo->fFadeInRate = kFadeUnits / std::max(fFadeInSeconds, kShortestFade);
    pLogo->fFadeOutRate = kFadeUnits / std::max(fFadeOutSeconds, kShortestFade);
    m_lLogos.append(pLogo);
}

void SplashScreen::addImageLogo(const char* pName, float fHoldSeconds, const char* pSound) {
    addImageLogo(pName, kDefaultFade, fHoldSeconds, kDefaultFade, pSound);
}

void SplashScreen::addFlashLogo(const char* pName) {
    SSLogoInfo* pLogo = new SSLogoInfo();
    pLogo->sName = pName;
    pLogo->bIsFlash = true;
    pLogo->fHold = 0.0f;
    pLogo->fFadeInRate = 0.0f;
    pLogo->fFadeOutRate = 0.0f;
    m_lLogos.append(pLogo);
}

void SplashScreen::onStart() {
    ORV_TRACE("SplashScreen::onStart");
    GameApp* pApp = getApp();
    pApp->showCursor(false);
    // One opaque black image shared by every tile.
    SmartPtr<Image> pBlank = createImage(kTileSize, kTileSize, 0);
    const int nW = pApp->getScreenWidth();
    const int nH = pApp->getScreenHeight();
    // The last column and row may hang over the edge: 800 x 500 takes 4 x 3 tiles. They lie at z
    // 0, below the logos at z 1.
    for (int x = 0; x < nW; x += kTileSize) {
        for (int y = 0; y < nH; y += kTileSize) {
            SmartPtr<Sprite> pTile(new Sprite(pBlank, x, y, 0));
            addSprite(pTile);
            m_lBackground.append(pTile);
        }
    }
}

void SplashScreen::onGainFocus() {
    getApp()->stopAllSounds();
    getApp()->showCursor(false);
}

void SplashScreen::onEnd() {
    getApp()->setExitConfirmEnabled(true);
}

void SplashScreen::startNextLogo() {
    ORV_TRACE("SplashScreen::startNextLogo");
    delete m_pCurrentLogo;
    // Needs a queue that is not empty, which update checks before calling.
    m_pCurrentLogo = m_lLogos.removeFirst();
    GameApp* pApp = getApp();
    if (!m_pCurrentLogo->bIsFlash) {
        m_fHoldLeft = m_pCurrentLogo->fHold;
        SmartPtr<Image> pImage = getImage(m_pCurrentLogo->sName.c_str());
        const float fScale = pImage->getScale();
        // The size shown is the pixel size divided by the scale: 400 pixels at scale 2 take 200,
        // so on an 800-wide screen x is 400 - 100 = 300.
        const int nX = static_cast<int>(pApp->getScreenWidth() / 2 - pImage->getWidth() / fScale * 0.5f);
        const int nY = static_cast<int>(pApp->getScreenHeight() / 2 - pImage->getHeight() / fScale * 0.5f);
        m_pCurrentSprite = addSprite(SmartPtr<Sprite>(new Sprite(pImage, nX, nY, 1)));
        m_fAlpha = 0.0f;
        showAlpha();
        m_nPhase = kFadingIn;
        if (m_pCurrentLogo->sSound.length() > 0) {
            pApp->playMusic(m_pCurrentLogo->sSound.c_str(), true);
        }
    } else {
        m_pFlashSprite = new FlashSprite(m_pCurrentLogo->sName.c_str(), 0, 0, 1, false);
        // The same movie is held twice: as a plain sprite for skipLogo, and as a FlashSprite for
        // stepping its frames.
        m_pCurrentSprite = addSprite(SmartPtr<Sprite>(m_pFlashSprite.get()));
        m_pFlashSprite->setScale(1.0f);
        m_pFlashSprite->gotoFrame(0);
        m_pFlashSprite->play();
        m_nPhase = kPlayingFlash;
    }
}

void SplashScreen::showAlpha() {
    m_pCurrentSprite->setAlpha(static_cast<int>(m_fAlpha) / 255.0f);
}

void SplashScreen::update(float fDt) {
    if (ORV::isNULL(m_pCurrentSprite)) {
        if (m_lLogos.isEmpty()) {
            endMode();
            return;
        }
        startNextLogo();
    }
    switch (m_nPhase) {
    case kFadingIn:
        m_fAlpha += fDt * m_pCurrentLogo->fFadeInRate;
        // At 512 units per second and 0.1 s frames alpha grows by 51.2, so the fifth frame passes
        // 255 and holding starts.
        if (m_fAlpha > 255.0f) {
            m_fAlpha = 255.0f;
            m_nPhase = kHolding;
        }
        showAlpha();
        break;
    case kHolding:
        m_fHoldLeft -= fDt;
        if (m_fHoldLeft < 0.0f) {
            m_nPhase = kFadingOut;
        }
        break;
    case kFadingOut:
        m_fAlpha -= m_pCurrentLogo->fFadeOutRate * fDt;
        if (m_fAlpha < 0.0f) {
            // A finished fade leaves by the same way as a skip.
            skipLogo();
        } else {
            showAlpha();
        }
        break;
    case kPlayingFlash:
        m_pFlashSprite->updateFrame(fDt);
        if (!m_pFlashSprite->isPlaying() || m_pFlashSprite->getLoopCount() > 0) {
            removeSprite(SmartPtr<Sprite>(m_pFlashSprite.get()));
            m_pFlashSprite = nullptr;
            m_pCurrentSprite = nullptr;
        }
        break;
    default:
        break;
    }
}

// Does nothing between logos, so several releases in one frame drop just one logo.
void SplashScreen::skipLogo() {
    if (ORV::notNULL(m_pCurrentSprite)) {
        removeSprite(m_pCurrentSprite);
        m_pCurrentSprite = nullptr;
    }
}

bool SplashScreen::onKeyUp(int nKey, int nModifiers) {
    if (nKey == kKeyEnter || nKey == kKeyEscape || nKey == kKeySpace) {
        skipLogo();
    }
    return GameMode::onKeyUp(nKey, nModifiers);
}

bool SplashScreen::onMouseUp(int, int, int) {
    skipLogo();
    return true;
}
