/*
 * Runs one screen's frame step and the bookkeeping behind it: sprites sorted into layers by z,
 * free particles and tooltip records. Adding, removing and re-sorting all go through linkSprite
 * and unlinkSprite, which keep the handles stored in each sprite in step with the list nodes that
 * hold it. A sprite can be in two layer lists at once, the drawn one and the controlled one, with
 * a separate handle for each. A frame runs the mode's own update, then the controllers, then the
 * particles. Code that calls out to sprites while walking works on a flat copy, because those
 * calls may change the layers. Teardown goes from particles to tooltips to sprites, since the
 * earlier steps still need the sprite layers.
 */
#include "fenlow/gamemode.h"

#include "fenlow/gameapp.h"
#include "fenlow/particle.h"
#include "fenlow/videodriver.h"
#include "orv2/error.h"

using ORV::List;
using ORV::ListNode;
using ORV::SmartPtr;

// The bits whose change alters what the screen shows.
static const int kRedrawFlags = GameMode::kActive | GameMode::kVisible | GameMode::kDrawBelow;

GameMode::GameMode() : m_pApp(GameApp::get()), m_nFlags(0), m_nState(kStateNew) {
    ORV_TRACE("GameMode::GameMode");
    // m_nFlags must already be 0 here, because setFlags compares against the old word: 0 to 0x3
    // counts as a change, so a new mode asks for a redraw if a driver exists.
    setFlags(kActive | kVisible);
}

GameMode::~GameMode() {
    // First, while the mode is whole: dying particles take their sprites off it.
    m_lParticles.clear();
    // Must come before the sprites go: forgetTooltip finds the pointers to clear by walking the
    // sprite layers, and removeSprite ignores a sprite that has left the mode.
    removeAllTooltips();
    removeAllSprites();
}

int GameMode::callback(int nId, int nData) {
    return 0;
}

// ---- Flags ----

void GameMode::setFlags(int nFlags) {
    ORV_TRACE("GameMode::setFlags");
    // XOR leaves the bits that differ, and the mask keeps those that matter to the picture. Going
    // from 0x3 to 0x7 gives 0x4 and a redraw; going from 0x3 to 0x13 gives 0x10, which the mask
    // drops, so no redraw is asked for.
    int nChanged = (m_nFlags ^ nFlags) & kRedrawFlags;
    m_nFlags = nFlags;
    if (nChanged != 0 && m_pApp != nullptr) {
        IVideoDriver* pDriver = m_pApp->getVideoDriver();
        if (pDriver != nullptr) {
            pDriver->invalidateScreen();
        }
    }
}

// ---- Frame ----

void GameMode::tick(float fDt) {
    ORV_TRACE("GameMode::tick");
    update(fDt);
    updateControllers(fDt);
    updateParticles(fDt);
}

void GameMode::updateControllers(float fDt) {
    ORV_TRACE("GameMode::updateControllers");
    // The copy holds a reference to each sprite, so the raw pointer below stays valid even if a
    // controller removes its own sprite. A sprite that gains its first controller during this walk
    // is not in the copy and waits for the next frame, while one removed by an earlier controller
    // is still visited.
    List<SmartPtr<Sprite>> lSprites = getControlledSprites();
    for (ListNode<SmartPtr<Sprite>>* pNode = lSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        Sprite* pSprite = pNode->value;
        pSprite->updateControllers(fDt);
        // A sprite that left this mode during the tick is no longer ours to unlink.
        if (pSprite->getControllerCount() == 0 && pSprite->getMode() == this) {
            unlinkSprite(m_lControlledLayers, pSprite->m_hControlled);
        }
    }
}

// ---- Particles ----

void GameMode::addParticle(SmartPtr<Particle> pParticle) {
    ORV_TRACE("GameMode::addParticle");
    m_lParticles.append(pParticle);
}

void GameMode::addParticles(const List<SmartPtr<Particle>>& lParticles) {
    ORV_TRACE("GameMode::addParticles");
    m_lParticles.appendAll(lParticles);
}

void GameMode::updateParticles(float fDt) {
    ORV_TRACE("GameMode::updateParticles");
    updateParticleList(m_lParticles, fDt);
}

// ---- Layers ----

void GameMode::linkSprite(SpriteLayerList& lLayers, Sprite* pSprite, SpriteLayerHandle& handle) {
    ORV_TRACE("GameMode::linkSprite");
    int nZ = pSprite->getZ();
    ListNode<SpriteLayer*>* pLayerNode = lLayers.getHeadNode();
    while (pLayerNode != nullptr && pLayerNode->value->getFirst()->getZ() < nZ) {
        pLayerNode = pLayerNode->next;
    }
    if (pLayerNode == nullptr || pLayerNode->value->getFirst()->getZ() != nZ) {
        SpriteLayer* pLayer = new SpriteLayer();
        if (pLayerNode == nullptr) {
            pLayerNode = lLayers.append(pLayer);
        } else {
            pLayerNode = lLayers.insertAfter(pLayerNode->prev, pLayer);
        }
    }
    handle.pNode = pLayerNode->value->prepend(SmartPtr<Sprite>(pSprite));
    handle.pLayerNode = pLayerNode;
}

SmartPtr<Sprite> GameMode::unlinkSprite(SpriteLayerList& lLayers, SpriteLayerHandle& handle) {
    ORV_TRACE("GameMode::unlinkSprite");
    // Lets callers unlink without asking first, as removeSprite does for sprites that were never
    // in the controlled set.
    if (!handle.isLinked()) {
        return nullptr;
    }
    ListNode<SpriteLayer*>* pLayerNode = handle.pLayerNode;
    ListNode<SmartPtr<Sprite>>* pNode = handle.pNode;
    // The nodes are copied out before this reset, because handle refers to the sprite's own member
    // and both nodes are still needed below.
    handle = SpriteLayerHandle();
    SpriteLayer* pLayer = pLayerNode->value;
    SmartPtr<Sprite> pSprite = pLayer->removeNode(pNode);
    // An empty layer has to go at once, since linkSprite reads the first sprite of each layer it
    // passes.
    if (pLayer->isEmpty()) {
        lLayers.removeNode(pLayerNode);
        delete pLayer;
    }
    return pSprite;
}

// The pointer to member selects which of a sprite's handles belongs to lLayers, so one routine
// serves both sets. Passing the wrong one would leave handles pointing at deleted nodes.
void GameMode::clearLayers(SpriteLayerList& lLayers, SpriteLayerHandle Sprite::*pHandle) {
    ORV_TRACE("GameMode::clearLayers");
    for (ListNode<SpriteLayer*>* pLayerNode = lLayers.getHeadNode(); pLayerNode != nullptr;
         pLayerNode = pLayerNode->next) {
        SpriteLayer* pLayer = pLayerNode->value;
        for (ListNode<SmartPtr<Sprite>>* pNode = pLayer->getHeadNode(); pNode != nullptr;
             pNode = pNode->next) {
            pNode->value.get()->*pHandle = SpriteLayerHandle();
        }
    }
    lLayers.clearAndDelete();
}

List<SmartPtr<Sprite>> GameMode::flatten(const SpriteLayerList& lLayers) {
    ORV_TRACE("GameMode::flatten");
    List<SmartPtr<Sprite>> lSprites;
    for (ListNode<SpriteLayer*>* pLayerNode = lLayers.getHeadNode(); pLayerNode != nullptr;
         pLayerNode = pLayerNode->next) {
        lSprites.appendAll(*pLayerNode->value);
    }
    return lSprites;
}

// ---- Sprites ----

SmartPtr<Sprite> GameMode::addSprite(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("GameMode::addSprite");
    if (isNULL(pSprite)) {
        return pSprite;
    }
    GameMode* pOldMode = pSprite->getMode();
    if (pOldMode == this && pSprite->m_hLayer.isLinked()) {
        // Linking twice would leave a stale node behind the sprite's one handle.
        return pSprite;
    }
    // The old mode drops its reference here; the by-value parameter keeps the sprite alive until
    // it is linked again.
    if (pOldMode != nullptr && pOldMode != this) {
        pOldMode->removeSprite(pSprite);
    }
    linkSprite(m_lSpriteLayers, pSprite, pSprite->m_hLayer);
    // Has to precede addControlledSprite, which ignores a sprite whose mode is not this one.
    pSprite->setMode(this);
    if (pSprite->getControllerCount() > 0) {
        addControlledSprite(pSprite);
    }
    return pSprite;
}

void GameMode::removeSprite(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("GameMode::removeSprite");
    if (isNULL(pSprite) || pSprite->getMode() != this) {
        return;
    }
    // The references returned by both calls are dropped at once. The parameter is what keeps the
    // sprite alive for the two calls that follow.
    unlinkSprite(m_lSpriteLayers, pSprite->m_hLayer);
    unlinkSprite(m_lControlledLayers, pSprite->m_hControlled);
    pSprite->invalidate();
    pSprite->onRemovedFromMode();
}

void GameMode::removeSprites(const List<SmartPtr<Sprite>>& lSprites) {
    ORV_TRACE("GameMode::removeSprites");
    // A private copy, so the walk holds its sprites and does not depend on the caller's list
    // staying unchanged while removal hooks run.
    List<SmartPtr<Sprite>> lCopy(lSprites);
    for (ListNode<SmartPtr<Sprite>>* pNode = lCopy.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        removeSprite(pNode->value);
    }
}

void GameMode::removeAllSprites() {
    ORV_TRACE("GameMode::removeAllSprites");
    // Held until the layers are gone, so that no sprite dies while the lists are being taken
    // apart.
    List<SmartPtr<Sprite>> lSprites = flatten(m_lSpriteLayers);
    for (ListNode<SmartPtr<Sprite>>* pNode = lSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        // The sprite may outlive the mode: it must not keep pointers into it.
        pNode->value->detachFromMode();
        pNode->value->m_hControl = SpriteLayerHandle();
    }
    clearLayers(m_lSpriteLayers, &Sprite::m_hLayer);
    clearLayers(m_lControlledLayers, &Sprite::m_hControlled);
}

bool GameMode::isSpriteAdded(SmartPtr<Sprite> pSprite) {
    return notNULL(pSprite) && pSprite->m_hLayer.isLinked();
}

void GameMode::updateSpriteZ(Sprite* pSprite) {
    ORV_TRACE("GameMode::updateSpriteZ");
    if (pSprite == nullptr || pSprite->getMode() != this || !pSprite->m_hLayer.isLinked()) {
        return;
    }
    // Unlinking goes by handle and not by z, so it works although the sprite's z has already
    // changed. pHeld keeps the sprite alive while no layer of this list refers to it. Re-sorting
    // at an unchanged z still has an effect: the sprite moves to the front of its layer and is
    // drawn before its equals.
    SmartPtr<Sprite> pHeld = unlinkSprite(m_lSpriteLayers, pSprite->m_hLayer);
    linkSprite(m_lSpriteLayers, pSprite, pSprite->m_hLayer);
}

SmartPtr<Sprite> GameMode::addControlledSprite(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("GameMode::addControlledSprite");
    // Only sprites of this mode: removeSprite is what unlinks them again.
    if (notNULL(pSprite) && pSprite->getMode() == this && !pSprite->m_hControlled.isLinked()) {
        linkSprite(m_lControlledLayers, pSprite, pSprite->m_hControlled);
    }
    return pSprite;
}

void GameMode::removeControlledSprite(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("GameMode::removeControlledSprite");
    if (notNULL(pSprite) && pSprite->getMode() == this) {
        unlinkSprite(m_lControlledLayers, pSprite->m_hControlled);
    }
}

List<SmartPtr<Sprite>> GameMode::getAllSprites() {
    ORV_TRACE("GameMode::getAllSprites");
    return flatten(m_lSpriteLayers);
}

List<SmartPtr<Sprite>> GameMode::getControlledSprites() {
    ORV_TRACE("GameMode::getControlledSprites");
    return flatten(m_lControlledLayers);
}

SmartPtr<Sprite> GameMode::getSpriteAt(const Point& pt, const List<SmartPtr<Sprite>>& lSprites,
                                       bool bTestPixels, int nAlphaThreshold) {
    ORV_TRACE("GameMode::getSpriteAt");
    SmartPtr<Sprite> pBest;
    for (const ListNode<SmartPtr<Sprite>>* pNode = lSprites.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        Sprite* pSprite = pNode->value;
        // Skipping on less than or equal makes the first of equal z win: for z 5, 9, 9 in list
        // order, the result is the first 9. It also spares the rectangle and pixel tests for
        // sprites that could not win.
        if (pSprite == nullptr || (notNULL(pBest) && pSprite->getZ() <= pBest->getZ())) {
            continue;
        }
        Rect rect = pSprite->getScreenPixelRect();
        // Left and top are inside, right and bottom are not, so sprites that share an edge never
        // both claim a point on it. With left 10 and right 20, x 10 and 19.5 hit and x 20 misses.
        bool bInside = float(rect.left) <= pt.x && pt.x < float(rect.right) && float(rect.top) <= pt.y &&
                       pt.y < float(rect.bottom);
        if (bInside && (!bTestPixels || pSprite->isOpaqueAt(pt, nAlphaThreshold))) {
            pBest = pSprite;
        }
    }
    return pBest;
}

// ---- Tooltips ----

Tooltip* GameMode::addTooltip(const Rect& rect, const char* pText) {
    ORV_TRACE("GameMode::addTooltip");
    Tooltip* pTooltip = new Tooltip();
    pTooltip->rect = rect;
    pTooltip->bEnabled = true;
    pTooltip->pSprite = new Sprite();
    m_lTooltips.append(pTooltip);
    addSprite(pTooltip->pSprite);
    pTooltip->pSprite->setVisible(false);
    // This is the largest 32-bit signed value, so no layer can sort after the tooltips.
    pTooltip->pSprite->setZ(kTooltipZ);
    setTooltipText(pTooltip, pText);
    return pTooltip;
}

void GameMode::setTooltipText(Tooltip* pTooltip, const char* pText) {
    ORV_TRACE("GameMode::setTooltipText");
    ORV_ASSERT(pTooltip != nullptr);
    pTooltip->sText = pText;
}

void GameMode::setTooltipEnabled(Tooltip* pTooltip, bool bEnabled) {
    ORV_TRACE("GameMode::setTooltipEnabled");
    ORV_ASSERT(pTooltip != nullptr);
    pTooltip->bEnabled = bEnabled;
}

void GameMode::setTooltipRect(Tooltip* pTooltip, const Rect& rect) {
    ORV_TRACE("GameMode::setTooltipRect");
    ORV_ASSERT(pTooltip != nullptr);
    pTooltip->rect = rect;
}

void GameMode::forgetTooltip(Tooltip* pTooltip) {
    ORV_TRACE("GameMode::forgetTooltip");
    for (ListNode<SpriteLayer*>* pLayerNode = m_lSpriteLayers.getHeadNode(); pLayerNode != nullptr;
         pLayerNode = pLayerNode->next) {
        for (ListNode<SmartPtr<Sprite>>* pNode = pLayerNode->value->getHeadNode(); pNode != nullptr;
             pNode = pNode->next) {
            // Null works as a wildcard: it clears any record pointer, where a given record clears
            // only the pointers equal to it.
            if (pTooltip == nullptr ? pNode->value->m_pTooltip != nullptr
                                    : pNode->value->m_pTooltip == pTooltip) {
                pNode->value->m_pTooltip = nullptr;
            }
        }
    }
}

void GameMode::removeTooltip(Tooltip* pTooltip) {
    ORV_TRACE("GameMode::removeTooltip");
    // The lookup compares pointer values only, so a record that was already deleted is turned away
    // without being read.
    int nIndex = m_lTooltips.indexOf(pTooltip);
    if (pTooltip == nullptr || nIndex < 0) {
        // Not (or no longer) a record of this mode.
        return;
    }
    // Off the list before removeSprite runs the sprite's hook, so a nested call for the same
    // record finds nothing and returns. The delete comes last because the record's sprite pointer
    // is still read.
    m_lTooltips.removeAt(nIndex);
    forgetTooltip(pTooltip);
    removeSprite(pTooltip->pSprite);
    delete pTooltip;
}

void GameMode::removeAllTooltips() {
    ORV_TRACE("GameMode::removeAllTooltips");
    forgetTooltip(nullptr);
    // The records move to a local list and the member is emptied first, so code reached from
    // removeSprite sees no tooltips that are about to be deleted.
    List<Tooltip*> lTooltips = m_lTooltips;
    m_lTooltips.clear();
    for (ListNode<Tooltip*>* pNode = lTooltips.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        removeSprite(pNode->value->pSprite);
    }
    lTooltips.clearAndDelete();
}
