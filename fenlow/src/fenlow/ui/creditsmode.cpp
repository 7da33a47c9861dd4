/*
 * Scrolls a column of sprites and labels upward, feeding it from one list and moving it in
 * another. Items added with bQueue go through queueItem into the pending list; onStart and update
 * call startNextItem, which shows the next one and moves it to the active list, where update
 * raises it and finally drops it. The backdrop and fade strips are built once in onStart from the
 * settings of that moment, so later changes to the strips or darkening do not alter them, while
 * update goes on reading the text area and scroll speed every frame.
 */
#include "fenlow/ui/creditsmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/core/color.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/label.h"
#include "orv2/error.h"

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Distance off the screen at which queued items wait.
const int kParkOffset = 100;

} // namespace

CreditsMode::CreditsMode()
    : m_fScrollSpeed(30.0f), m_nTextTop(50), m_nTextBottom(0), m_nStripCount(25), m_nStripHeight(5),
      m_nDarkStrength(192), m_fScrollAccum(0.0f), m_bEndWhenDone(true), m_bFinished(false) {
    // The bottom row depends on the screen height, so the application must exist before the mode
    // is made; a 600-row screen gives a text area from 50 to 550.
    setTextArea(50, getApp()->getScreenHeight() - 50);
    setFadeStrips(25, 5);
}

CreditsMode::~CreditsMode() {
    m_lActive.clear();
    m_lPending.clear();
}

void CreditsMode::setBackground(const char* pName) {
    m_sBackground = pName;
}

void CreditsMode::setFadeStrips(int nCount, int nHeight) {
    m_nStripCount = nCount;
    m_nStripHeight = nHeight;
}

void CreditsMode::setTextArea(int nTop, int nBottom) {
    m_nTextTop = nTop;
    m_nTextBottom = nBottom;
}

void CreditsMode::setDarkStrength(int nStrength) {
    if (nStrength < 0) {
        throw ORV::AssertFailException(__FILE__, __LINE__, "Assertion failed : m_nDarkStrength >= 0");
    }
    if (nStrength > 255) {
        throw ORV::AssertFailException(__FILE__, __LINE__, "Assertion failed : m_nDarkStrength <= 255");
    }
    m_nDarkStrength = nStrength;
}

SmartPtr<Label> CreditsMode::addText(const char* pText, bool bQueue) {
    ORV_TRACE("CreditsMode::addText");
    GameApp* pApp = getApp();
    String sText = pText;
    if (pApp->hasString(sText.c_str())) {
        sText = pApp->getString(sText.c_str());
    }
    // Counted before the "-" lines are blanked, because split passes over empty pieces: "A\n-\nB"
    // gives 3 here, but would give 2 after the replacement and leave the label a line short.
    const int nLines = sText.split("\n").getLength();
    sText = sText.replaceAll("\n-\n", "\n\n");
    SmartPtr<Label> pLabel(new Label(sText.c_str(), 0, 0, kItemZ, 0, true));
    pLabel->setTextAlign(0x24);
    pLabel->setTextColor(Color(255, 255, 255, 255));
    pLabel->setShadowColor(Color(0, 0, 0, 255));
    pLabel->setLines(nLines);
    addSprite(pLabel);
    if (bQueue) {
        queueItem(pLabel);
    }
    return pLabel;
}

SmartPtr<Sprite> CreditsMode::addImage(const char* pName, bool bQueue) {
    ORV_TRACE("CreditsMode::addImage");
    ORV::setTraceArg(pName);
    return addImageSprite(getImage(pName), bQueue);
}

SmartPtr<Sprite> CreditsMode::addImageSprite(SmartPtr<Image> pImage, bool bQueue) {
    SmartPtr<Sprite> pSprite(new Sprite(pImage, 0, 0, kItemZ));
    addSprite(pSprite);
    if (bQueue) {
        queueItem(pSprite);
    }
    return pSprite;
}

void CreditsMode::addSpace(int nHeight) {
    // The block scrolls like a real item, so the one behind it waits until the block's bottom
    // reaches the text bottom: a height of 40 leaves a gap of at least 40 rows.
    addImageSprite(createImage(10, nHeight, 1), true);
}

// Does not add the item to the mode's sprites; the caller must have done that, as addText and
// addImageSprite do, or it would scroll without being drawn.
void CreditsMode::queueItem(SmartPtr<IVisualObject> pItem) {
    pItem->setVisible(false);
    m_lPending.append(pItem);
    pItem->setPosition(getApp()->getScreenWidth() + kParkOffset, getApp()->getScreenHeight() + kParkOffset);
}

Color CreditsMode::darkTint() const {
    // The default strength of 192 gives grey level 63, about a quarter brightness; 0 gives 255,
    // which leaves the picture as it is. The range check in setDarkStrength keeps the level within
    // 0 .. 255.
    const int nLevel = 255 - m_nDarkStrength;
    return Color(nLevel, nLevel, nLevel, 255);
}

void CreditsMode::addStrip(SmartPtr<Image> pBackground, int nY0, int nY1, int nAlpha) {
    if (nY1 <= nY0) {
        return;
    }
    // The rows are cut from the place where they are drawn, so a strip blends into the backdrop
    // and items seem to dissolve rather than pass under a bar.
    SmartPtr<Image> pRows = pBackground->createSubImage(0, nY0, getApp()->getScreenWidth(), nY1 - nY0);
    SmartPtr<Sprite> pStrip(new Sprite(pRows, 0, nY0, kStripZ));
    addSprite(pStrip);
    pStrip->setAlpha(nAlpha / 255.0f);
    pStrip->setTint(darkTint());
}

void CreditsMode::onStart() {
    ORV_TRACE("CreditsMode::onStart");
    GameApp* pApp = getApp();
    const int nH = pApp->getScreenHeight();
    const int nT = m_nTextTop;
    const int nB = m_nTextBottom;
    const int nS = m_nStripHeight;
    SmartPtr<Image> pBackground = getImage(m_sBackground.c_str());
    SmartPtr<Sprite> pBack(new Sprite(pBackground, 0, 0, kBackgroundZ));
    addSprite(pBack);
    if (m_nDarkStrength > 0) {
        pBack->setTint(darkTint());
    }
    for (int i = 0; i < m_nStripCount; ++i) {
        // Strip 0 lies at the outer edge and the alpha falls toward the middle: with 25 strips the
        // integer step is 10, so the alphas run from 245 down to 5. A count of 0 skips the loop
        // and thus the division.
        const int nAlpha = 255 - (255 / m_nStripCount) * (i + 1);
        addStrip(pBackground, nB - nS * (i + 1), nB - nS * i, nAlpha);
        addStrip(pBackground, nT + nS * i, nT + nS * (i + 1), nAlpha);
    }
    // These two opaque covers hide the parts of items outside the text area, such as the lower
    // part of one that has just entered. With a text top of 0 the first range is empty and adds
    // nothing.
    addStrip(pBackground, 0, nT, 255);
    addStrip(pBackground, nB, nH, 255);
    // The first item must be active before the first update, which takes an empty active list as
    // the end of the credits.
    startNextItem();
    pApp->showCursor(false);
    pApp->setFrameRate(60);
}

void CreditsMode::onEnd() {
    getApp()->showCursor(true);
}

void CreditsMode::startNextItem() {
    if (m_lPending.isEmpty()) {
        return;
    }
    SmartPtr<IVisualObject> pItem = m_lPending.removeFirst();
    m_lActive.append(pItem);
    pItem->setVisible(true);
    int nW = 0;
    int nH = 0;
    pItem->getSize(nW, nH);
    pItem->setPosition(getApp()->getScreenWidth() / 2 - nW / 2, m_nTextBottom);
}

void CreditsMode::update(float fDt) {
    if (m_bFinished) {
        return;
    }
    if (m_lActive.isEmpty()) {
        // Nothing was queued: there is nothing to wait for.
        m_bFinished = true;
        if (m_bEndWhenDone) {
            endMode();
        }
        return;
    }
    m_fScrollAccum += m_fScrollSpeed * fDt;
    // Only whole pixels are moved, and the rest stays in the accumulator: at 30 pixels a second
    // and 60 frames a second about 0.5 builds up per frame, so the column rises one pixel roughly
    // every second frame.
    const int nStep = static_cast<int>(m_fScrollAccum);
    if (nStep == 0) {
        return;
    }
    m_fScrollAccum -= nStep;
    int nNewestBottom = 0;
    for (ORV::ListNode<SmartPtr<IVisualObject>>* pNode = m_lActive.getHeadNode(); pNode != nullptr;) {
        // Fetched before the node may be removed from the list below.
        ORV::ListNode<SmartPtr<IVisualObject>>* pNext = pNode->next;
        SmartPtr<IVisualObject> pItem = pNode->value;
        int nX = 0;
        int nY = 0;
        pItem->getPosition(nX, nY);
        nY -= nStep;
        const int nBottom = nY + pItem->getHeight();
        if (nBottom <= m_nTextTop) {
            // Gone under the top strip: it stays a sprite of the mode but no longer moves.
            m_lActive.removeNode(pNode);
        } else {
            pItem->setPosition(nX, nY);
            // The list runs oldest first, so the last value written belongs to the newest item
            // still in the column.
            nNewestBottom = nBottom;
        }
        pNode = pNext;
    }
    if (m_lActive.isEmpty()) {
        m_bFinished = true;
        if (m_bEndWhenDone) {
            endMode();
        }
    } else if (!m_lPending.isEmpty() && nNewestBottom <= m_nTextBottom) {
        startNextItem();
    }
}

bool CreditsMode::onKeyUp(int, int) {
    endMode();
    return true;
}

bool CreditsMode::onMouseUp(int, int, int) {
    endMode();
    return true;
}
