/*
 * Shows a list of picture panels as a timed show or as a browsable album, chosen by m_bAlbum. In
 * the timed form, update alternates between waiting on m_fTimer and raising m_fAlpha;
 * startNextSlide takes slides off the list, and the last sprite in m_lPageSprites is the one being
 * faded. In the album form the list stays whole, and the buttons and Space go through callback to
 * showPage. onStart has to run before update, because it makes the caption that startNextSlide
 * writes to.
 */
#include "qox/screens/slideshow.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/platform/platform.h"
#include "fenlow/ui/custombutton.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

// Starting as shown with a timer of 0 means that the first update finds the wait over and begins
// the first slide at once.
SlideshowMode::SlideshowMode(const List<SmartPtr<SlideSpec>>& lSlides, bool bAlbum)
    : QOXMode(kActive), m_lSlides(lSlides), m_fTimer(0.0f), m_nFadeState(kFadeShown), m_fAlpha(0.0f),
      m_bAlbum(bAlbum), m_nPageStart(0) {}

SlideshowMode::~SlideshowMode() {}

void SlideshowMode::onStart() {
    ORV_TRACE("SlideshowMode::onStart");
    GameApp* pApp = getApp();
    pApp->playMusic("st_story", true);

    // The backdrop: the tile repeated from the top left over the whole screen.
    int nScreenW = pApp->getScreenWidth(), nScreenH = pApp->getScreenHeight();
    SmartPtr<Image> pTile = getImage("historieta_fondo");
    SmartPtr<Image> pBack = createImage(nScreenW, nScreenH, 0);
    // A tile that reports no width or height counts as screen-sized; a step of 0 would keep the
    // loops below from ever ending.
    int nTileW = pTile->getWidth() > 0 ? pTile->getWidth() : nScreenW;
    int nTileH = pTile->getHeight() > 0 ? pTile->getHeight() : nScreenH;
    for (int y = 0; y < nScreenH; y += nTileH) {
        for (int x = 0; x < nScreenW; x += nTileW) {
            pBack->drawImage(pTile.get(), x, y);
        }
    }
    addSprite(SmartPtr<Sprite>(new Sprite(pBack, 0, 0, -1)));

    if (m_bAlbum) {
        SmartPtr<Table> pTable(new Table(this));
        pTable->newRow();
        m_pPrevButton = makeLittleButton("prev", kIdPrev);
        SmartPtr<CustomButton> pStop = makeLittleButton("stop", kIdStop);
        m_pNextButton = makeLittleButton("next", kIdNext);
        for (SmartPtr<CustomButton> pButton : {m_pPrevButton, pStop, m_pNextButton}) {
            pTable->newCell(1);
            addControl(SmartPtr<Control>(pButton.get()));
            pTable->addToCell(SmartPtr<IVisualObject>(pButton.get()), Table::kAlignMiddle);
        }
        pTable->setZ(1000);
        int nW = 0, nH = 0;
        pTable->getSize(nW, nH);
        // Right-aligned, with the bottom edge 5 pixels below the screen: a table 60 high on a 480
        // screen starts at 425 and ends at 485.
        pTable->setPosition(nScreenW - nW, nScreenH + 5 - nH);
        m_nPageStart = 0;
        showPage(0);
        pApp->showCursor(true);
    } else {
        m_fTimer = 0.0f;
        m_pCaption = SmartPtr<Label>(new Label("", 5, nScreenH - 25, 1000, nScreenW - 10, false));
        m_pCaption->setFont(getFont("Rovia::Story"));
        addSprite(SmartPtr<Sprite>(m_pCaption.get()));
        pApp->showCursor(false);
    }
}

SmartPtr<CustomButton> SlideshowMode::makeLittleButton(const char* pName, int nId) {
    ORV_TRACE("SlideshowMode::makeLittleButton");
    SmartPtr<Image> pIcon = getImage(String::format("album_%s", pName).c_str())->clone();
    // The insertion point lies 4 pixels left of the centre, so the icon lands 4 pixels right of
    // the button's middle: a 32-wide icon on a 40-wide button gets point 12 and spans 8 to 40.
    pIcon->setInsPoint(pIcon->getWidth() / 2 - 4, pIcon->getHeight() / 2);
    // Drawing places the icon by its insertion point.
    auto drawIcon = [](Image* pTarget, Image* pSource, int nX, int nY) {
        pTarget->drawImage(pSource, nX, nY);
    };
    const char* const apStates[4] = {"littlebutton_active", "littlebutton_highlight", "littlebutton_pushed",
                                     "littlebutton_active"};
    SmartPtr<Image> apImages[4];
    for (int i = 0; i < 4; ++i) {
        apImages[i] = getImage(apStates[i])->clone();
        apImages[i]->materialize();
    }
    SmartPtr<Image> pNormal = apImages[0], pHighlight = apImages[1], pPushed = apImages[2],
                    pDisabled = apImages[3];
    drawIcon(pNormal.get(), pIcon.get(), pNormal->getWidth() / 2, pNormal->getHeight() / 2);
    drawIcon(pHighlight.get(), pIcon.get(), pHighlight->getWidth() / 2, pHighlight->getHeight() / 2);
    drawIcon(pPushed.get(), pIcon.get(), pPushed->getWidth() / 2, pPushed->getHeight() / 2 + 3);
    SmartPtr<Image> pFaint = pIcon->clone();
    pFaint->materialize();
    pFaint->multiplyAlpha(128);
    drawIcon(pDisabled.get(), pFaint.get(), pDisabled->getWidth() / 2, pDisabled->getHeight() / 2);
    return SmartPtr<CustomButton>(new CustomButton(nId, pNormal, pPushed, pHighlight, pDisabled));
}

void SlideshowMode::update(float fDt) {
    ORV_TRACE("SlideshowMode::update");
    if (m_bAlbum) {
        return;
    }
    if (m_nFadeState == kFadeShown) {
        m_fTimer -= fDt;
        if (m_fTimer > 0.0f) {
            return;
        }
        startNextSlide();
        return;
    }
    // The picture is rebuilt only when the whole-number alpha changes: a frame of 0.005 s adds
    // 0.64, so going from 10.0 to 10.64 draws nothing new.
    int nBefore = static_cast<int>(m_fAlpha);
    m_fAlpha += fDt * kFadeSpeed;
    // Reached after about 1.99 s (255 / 128). The steps below get at most 254, and finishFade sets
    // the final picture whatever the overshoot.
    if (m_fAlpha >= 255.0f) {
        finishFade();
        m_fTimer = kShowTime;
        m_nFadeState = kFadeShown;
    } else if (static_cast<int>(m_fAlpha) != nBefore) {
        showFadeStep(static_cast<int>(m_fAlpha));
    }
}

void SlideshowMode::startNextSlide() {
    ORV_TRACE("SlideshowMode::startNextSlide");
    // Checked only when a panel's wait is over, so the last panel keeps its time; an empty list
    // ends the mode on the first update.
    if (m_lSlides.isEmpty()) {
        endMode();
        return;
    }
    SmartPtr<SlideSpec> pSlide = m_lSlides.removeFirst();
    ORV::setTraceArg(pSlide->m_sImage.c_str());
    m_fAlpha = 0.0f;
    m_nFadeState = kFadeIn;
    // The old page goes before the new panel is appended, or the panel would be removed with it.
    if (pSlide->m_bNewPage) {
        clearPage();
    }
    // A private copy: the fade changes its alpha, the cached picture stays as it is.
    m_pFadeImage = getImage(pSlide->m_sImage.c_str())->clone();
    m_pFadeImage->materialize();
    m_pCaption->setText(pSlide->m_sText.c_str());
    SmartPtr<Sprite> pPanel(new Sprite(pSlide->m_nX, pSlide->m_nY, pSlide->m_nZ));
    // A picture without alpha goes on the sprite at alpha 0. One with alpha would show at full
    // strength, so its sprite stays without an image until the first fade step.
    if (!m_pFadeImage->hasAlpha()) {
        m_pFadeImage->setAlpha(0);
        pPanel->setImage(m_pFadeImage);
    }
    m_lPageSprites.append(pPanel);
    addSprite(pPanel);
}

void SlideshowMode::showFadeStep(int nAlpha) {
    ORV_TRACE("SlideshowMode::showFadeStep");
    if (m_lPageSprites.isEmpty() || !m_pFadeImage) {
        return;
    }
    SmartPtr<Sprite> pPanel = m_lPageSprites.getLast();
    // Multiplied alpha accumulates, so each step starts from a fresh copy of m_pFadeImage; steps
    // of 128 and 130 on one copy would leave about a quarter instead of a half.
    if (m_pFadeImage->hasAlpha()) {
        SmartPtr<Image> pStep = m_pFadeImage->clone();
        pStep->materialize();
        pStep->multiplyAlpha(nAlpha);
        pPanel->setImage(pStep);
    } else {
        m_pFadeImage->setAlpha(nAlpha);
        pPanel->setImage(m_pFadeImage);
    }
}

// Changes only the picture; its callers, update and skip, set the state and the timer themselves.
void SlideshowMode::finishFade() {
    ORV_TRACE("SlideshowMode::finishFade");
    if (m_lPageSprites.isEmpty() || !m_pFadeImage) {
        return;
    }
    SmartPtr<Sprite> pPanel = m_lPageSprites.getLast();
    if (m_pFadeImage->hasAlpha()) {
        pPanel->setImage(m_pFadeImage->clone());
    } else {
        m_pFadeImage->setAlpha(255);
        pPanel->setImage(m_pFadeImage);
    }
}

void SlideshowMode::skip() {
    ORV_TRACE("SlideshowMode::skip");
    // Without this the half-faded panel would stay translucent among the next ones of its page.
    if (m_nFadeState == kFadeIn) {
        finishFade();
    }
    m_nFadeState = kFadeShown;
    m_fTimer = -1.0f;
}

void SlideshowMode::clearPage() {
    removeSprites(m_lPageSprites);
    m_lPageSprites.clear();
}

bool SlideshowMode::onKeyDown(int nKey, int nModifiers) {
    ORV_TRACE("SlideshowMode::onKeyDown");
    if (nKey == kKeyEscape || nKey == kKeyEnter) {
        endMode();
        return true;
    }
    if (nKey == kKeySpace) {
        // In the album Space goes through callback as the button does; with "next" disabled the
        // key is still reported as handled.
        if (!m_bAlbum) {
            skip();
        } else if (m_pNextButton && m_pNextButton->isEnabled()) {
            callback(kIdNext, 0);
        }
        return true;
    }
    return false;
}

bool SlideshowMode::onMouseDown(int nButton, int nX, int nY) {
    ORV_TRACE("SlideshowMode::onMouseDown");
    if (m_bAlbum) {
        return false;
    }
    if (nButton == kMouseLeft) {
        skip();
    } else {
        endMode();
    }
    return true;
}

int SlideshowMode::callback(int nId, int nData) {
    ORV_TRACE("SlideshowMode::callback");
    if (nId == kIdPrev || nId == kIdNext) {
        int nStart = nId == kIdPrev ? prevPageStart(m_nPageStart) : nextPageStart(m_nPageStart);
        // The first page is page 0 even when its first slide does not say it begins a page.
        if (nId == kIdPrev && nStart < 0 && m_nPageStart > 0) {
            nStart = 0;
        }
        // A stray "next" on the last page keeps the page.
        if (nStart >= 0) {
            m_nPageStart = nStart;
            showPage(m_nPageStart);
        }
    } else if (nId == kIdStop) {
        endMode();
    }
    return 0;
}

// The range is half-open. With pages beginning at slides 0 and 3, showPage(0) draws slides 0 to 2,
// disables "prev" and enables "next". m_nPageStart is not written here, so callers set it first.
void SlideshowMode::showPage(int nStart) {
    ORV_TRACE("SlideshowMode::showPage");
    clearPage();
    int nEnd = nextPageStart(nStart);
    // No later page: this one runs to the end of the list. An empty list gives an empty page with
    // both buttons disabled.
    if (nEnd < 0) {
        nEnd = m_lSlides.getLength();
    }
    for (int i = nStart; i < nEnd; ++i) {
        SmartPtr<SlideSpec> pSlide = m_lSlides.get(i);
        ORV::setTraceArg(pSlide->m_sImage.c_str());
        SmartPtr<Image> pImage = getImage(pSlide->m_sImage.c_str());
        pImage->setAlpha(255);
        SmartPtr<Sprite> pPanel(new Sprite(pImage, pSlide->m_nX, pSlide->m_nY, pSlide->m_nZ));
        m_lPageSprites.append(pPanel);
        addSprite(pPanel);
    }
    if (m_pPrevButton) {
        m_pPrevButton->setEnabled(nStart > 0);
    }
    if (m_pNextButton) {
        m_pNextButton->setEnabled(nextPageStart(nStart) != -1);
    }
}

// The search begins one past nIndex, so a page's own first slide is never the answer.
int SlideshowMode::nextPageStart(int nIndex) const {
    for (int i = nIndex + 1; i < m_lSlides.getLength(); ++i) {
        if (m_lSlides.get(i)->m_bNewPage) {
            return i;
        }
    }
    return -1;
}

int SlideshowMode::prevPageStart(int nIndex) const {
    for (int i = nIndex - 1; i >= 0; --i) {
        if (m_lSlides.get(i)->m_bNewPage) {
            return i;
        }
    }
    return -1;
}
