/*
 * Keeps a mug's state and turns it into one still picture. A change of contents or frame goes
 * through updateLook, which picks the sequence afresh, freezes it and puts the sparkle out; update
 * then times the next twinkle while the mug is clean and empty. A drink goes fill, startDrinking,
 * drinkSip per sip, stopDrinking, and the asserts expect that order. The destructor takes the
 * sprites off through the kept play screen pointer, so the play screen must outlive the mug.
 */
#include "qox/sim/mug.h"

#include "fenlow/animation/animation.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/sim/playmode.h"

#include <cstring>

// Indexed by the sips left, so a full coffee (1 sip) shows "medio" and a full beer (3 sips)
// "espuma".
static const char* const s_apLookWords[4] = {"vacio", "medio", "lleno", "espuma"};

Mug::Mug(PlayMode* pMode, int nType) : m_pPlayMode(pMode), m_nType(nType) {
    ORV_TRACE("Mug::Mug");
    m_nCapacity = nType == kCoffee ? 1 : 3;
    GameApp* pApp = pMode->getApp();
    m_pSprite =
        new AnimSprite(pApp->getAnimation(nType == kCoffee ? "cafe.anim" : "jarro.anim"), -100, -100, -1000);
    m_pSparkle = new AnimSprite(pApp->getAnimation("blink.anim"), -100, -100, -1000);
    pMode->addSprite(m_pSprite.get());
    pMode->addSprite(m_pSparkle.get());
    m_pSparkle->setVisible(false);
    m_pSparkle->stop();
    resetSparkleTime();
    updateLook();
}

Mug::~Mug() {
    m_pPlayMode->removeSprite(m_pSprite.get());
    m_pPlayMode->removeSprite(m_pSparkle.get());
    if (m_pGlow) {
        m_pPlayMode->removeSprite(m_pGlow.get());
    }
}

Mug* Mug::create(PlayMode* pMode, const char* pType) {
    if (pType != nullptr && std::strcmp(pType, "coffee") == 0) {
        return new Mug(pMode, kCoffee);
    }
    if (pType != nullptr && std::strcmp(pType, "beer") == 0) {
        return new Mug(pMode, kBeer);
    }
    return nullptr;
}

bool Mug::isEmpty() const {
    ORV_ASSERT(m_nContents >= 0);
    return m_nContents == 0;
}

bool Mug::isFull() const {
    ORV_ASSERT(m_nContents >= 0);
    return m_nContents == m_nCapacity;
}

ORV::SmartPtr<Image> Mug::getIconImage() {
    // A dirty empty mug gives frame 1, a full coffee 2 and a full beer 3 + 1 = 4.
    int nFrame = (m_bClean && m_nContents == 0) ? 0 : m_nContents + 1;
    return m_pSprite->getAnimation()->getFrameImage("canonical", nFrame);
}

void Mug::setContents(int nContents) {
    ORV_ASSERT(nContents >= 0);
    ORV_ASSERT(nContents <= m_nCapacity);
    m_nContents = nContents;
    updateLook();
}

void Mug::fill() {
    m_pSparkle->setVisible(false);
    m_pSparkle->stop();
    setContents(m_nCapacity);
}

void Mug::wash() {
    m_bClean = true;
    setContents(0);
}

void Mug::startDrinking() {
    ORV_ASSERT(!isEmpty());
    m_bDrinking = true;
}

void Mug::drinkSip() {
    ORV_ASSERT(isDrinking());
    ORV_ASSERT(!isEmpty());
    // Cleared before setContents: at drinking frame 0 the last sip would otherwise bring up
    // "stand_limpio" for a mug just drunk from.
    m_bClean = false;
    setContents(m_nContents - 1);
}

void Mug::stopDrinking() {
    m_bDrinking = false;
    setDrinkFrame(0);
}

void Mug::setDrinkFrame(int nFrame) {
    m_nDrinkFrame = nFrame;
    updateLook();
}

void Mug::setStandFrame(int nFrame) {
    m_nStandFrame = nFrame;
    updateLook();
}

const char* Mug::lookWord() const {
    return s_apLookWords[m_nContents < 0 ? 0 : m_nContents > 3 ? 3 : m_nContents];
}

void Mug::updateLook() {
    // Frame 0 doubles as the mark for standing; m_bDrinking plays no part in the look.
    if (m_nDrinkFrame == 0) {
        ORV::String sSeq =
            ORV::String::format("stand_%s", (m_bClean && m_nContents == 0) ? "limpio" : lookWord());
        m_pSprite->play(sSeq.c_str(), 0.0f, -1);
        m_pSprite->setFrame(m_nStandFrame, -1.0f);
    } else {
        ORV::String sSeq = ORV::String("drink_") + lookWord();
        m_pSprite->play(sSeq.c_str(), 0.0f, -1);
        m_pSprite->setFrame(m_nDrinkFrame, -1.0f);
    }
    m_pSprite->stop();
    m_pSparkle->setVisible(false);
    // A twinkle cut short here leaves its timer below zero, so the next one starts on the first
    // update that finds the mug clean and empty.
    m_pSparkle->stop();
}

void Mug::resetSparkleTime() {
    m_fSparkleTime = static_cast<float>(gameRand() % 200) / 100.0f;
}

void Mug::setHighlight(bool bOn) {
    if (bOn) {
        if (m_pGlow) {
            return;
        }
        // The glow is placed once, here; update animates it but does not move it along with the
        // mug.
        m_pGlow = new AnimSprite(m_pPlayMode->getApp()->getAnimation("jarro_brillo.anim"), 0, 0,
                                 m_pSprite->getZ() - 1);
        ORV::SmartPtr<Image> pMugImage = m_pSprite->getImage();
        ORV::SmartPtr<Image> pGlowImage = m_pGlow->getImage();
        int nMugW = pMugImage ? pMugImage->getWidth() : 0, nMugH = pMugImage ? pMugImage->getHeight() : 0;
        int nInsX = pMugImage ? pMugImage->getInsPointX() : 0,
            nInsY = pMugImage ? pMugImage->getInsPointY() : 0;
        // With a mug 40 px wide and a glow 60 px wide, the glow's left edge lies (60 - 40) / 2 =
        // 10 px left of the mug's.
        int nGlowW = pGlowImage ? pGlowImage->getWidth() : 0,
            nGlowH = pGlowImage ? pGlowImage->getHeight() : 0;
        int nGlowInsX = pGlowImage ? pGlowImage->getInsPointX() : 0,
            nGlowInsY = pGlowImage ? pGlowImage->getInsPointY() : 0;
        // The glow's picture is centred on the mug's picture (both placed by their insertion
        // points).
        m_pGlow->setPosition(m_pSprite->getX() - nInsX - (nGlowW - nMugW) / 2 + nGlowInsX,
                             m_pSprite->getY() - nInsY - (nGlowH - nMugH) / 2 + nGlowInsY);
        m_pPlayMode->addSprite(m_pGlow.get());
    } else if (m_pGlow) {
        m_pPlayMode->removeSprite(m_pGlow.get());
        m_pGlow = nullptr;
    }
}

void Mug::update(float fDt) {
    if (m_pGlow) {
        m_pGlow->update(fDt);
    }
    m_pSparkle->setPosition(m_pSprite->getX() + m_nSparkleX, m_pSprite->getY() + m_nSparkleY);
    m_pSparkle->setZ(m_pSprite->getZ() + 1);
    if (m_pSparkle->isPlaying()) {
        m_pSparkle->update(fDt);
        // Asked again because the update just above may have ended the twinkle.
        if (!m_pSparkle->isPlaying()) {
            resetSparkleTime();
            m_pSparkle->setVisible(false);
        }
    } else if (m_bClean && m_nContents == 0) {
        m_fSparkleTime -= fDt;
        if (m_fSparkleTime < 0.0f) {
            ORV::SmartPtr<Image> pImage = m_pSprite->getImage();
            int nW = pImage ? pImage->getWidth() : 1, nH = pImage ? pImage->getHeight() : 1;
            int nInsX = pImage ? pImage->getInsPointX() : 0, nInsY = pImage ? pImage->getInsPointY() : 0;
            // Keeps the modulo below from dividing by zero when the picture has no size.
            nW = nW > 0 ? nW : 1;
            nH = nH > 0 ? nH : 1;
            // Keeps the twinkle off the rim: at width 50 a draw of 0 gives 5 and a draw of 49
            // gives 39 + 5 = 44. Taking off the insertion point makes it an offset from the
            // sprite's position.
            m_nSparkleX = (gameRand() % nW) * 8 / 10 + nW / 10 - nInsX;
            m_nSparkleY = (gameRand() % nH) * 8 / 10 + nH / 10 - nInsY;
            m_pSparkle->setPosition(m_pSprite->getX() + m_nSparkleX, m_pSprite->getY() + m_nSparkleY);
            m_pSparkle->setVisible(true);
            m_pSparkle->setFrame(0, -1.0f);
            m_pSparkle->resume();
        }
    }
}
