/*
 * Runs one mode on the application's stack: its sprites, controls, particles and tooltips. Sprites
 * sit in layers ordered by Z, and a sprite can be linked in up to three such lists, for display,
 * for control hits and for controller updates; the handles kept in the sprite lead back to its
 * nodes, so list and handle must change together. A tick runs update, controllers, particles and
 * the tooltip delay, in that order. Mouse moves restart the delay, and when it runs out the
 * tooltip under the pointer is shown. Only the topmost mode may end or suspend itself.
 */
#include "fenlow/app/gamemode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/effects/particle.h"
#include "fenlow/graphics/font.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include <cstdint>

using ORV::List;
using ORV::ListNode;
using ORV::SmartPtr;
using ORV::String;

// The bits whose change alters what the screen shows.
static const int kRedrawFlags = GameMode::kActive | GameMode::kVisible | GameMode::kDrawBelow;

GameMode::GameMode()
    : m_pApp(GameApp::get()), m_nFlags(0), m_nState(kStateNew), m_nMouseButtonMask(-1),
      m_pShownTooltip(nullptr), m_fTooltipCountdown(0.0f), m_fTooltipDelay(0.25f),
      m_tooltipOffset(25.0f, 25.0f), m_pExitTransition(nullptr) {
    ORV_TRACE("GameMode::GameMode");
    // m_nFlags starts at 0, so these bits count as changed and a video driver that already exists
    // is told to redraw.
    setFlags(kActive | kVisible);
    // A mode may be made before start-up: no theme (nor video driver) needs to exist yet.
    if (m_pApp != nullptr) {
        SmartPtr<Theme> pTheme = m_pApp->getTheme();
        if (notNULL(pTheme) && pTheme->hasButtonStyle("Tooltip")) {
            m_sTooltipStyle = "Tooltip";
        }
    }
}

GameMode::~GameMode() {
    // First, while the mode is whole: dying particles take their sprites off it.
    m_lParticles.clear();
    // Tooltips go before the sprites: forgetTooltip reaches the sprites through the layers, and
    // removeSprite works only while a sprite still names this mode.
    removeAllTooltips();
    removeAllSprites();
    // Still set only if endMode never handed the transition over; until then the mode owns it.
    delete m_pExitTransition;
}

int GameMode::callback(int nId, int nData) {
    return 0;
}

// ---- Flags ----

void GameMode::setFlags(int nFlags) {
    ORV_TRACE("GameMode::setFlags");
    // The XOR leaves the bits that differ and the mask drops those that do not affect the picture.
    // Going from kActive | kVisible to kActive leaves kVisible, so the screen is invalidated;
    // setting the same flags again does nothing.
    int nChanged = (m_nFlags ^ nFlags) & kRedrawFlags;
    m_nFlags = nFlags;
    if (nChanged != 0 && m_pApp != nullptr) {
        IVideoDriver* pDriver = m_pApp->getVideoDriver();
        if (pDriver != nullptr) {
            pDriver->invalidateScreen();
        }
    }
}

// ---- Hooks ----

void GameMode::endModesAbove() {
    ORV_TRACE("GameMode::endModesAbove");
    if (m_pApp == nullptr) {
        return;
    }
    // Stops on an empty stack too, so that a mode that is not on the stack ends what is there
    // and no more.
    for (GameMode* pTop = m_pApp->getTopMode(); pTop != nullptr && pTop != this;
         pTop = m_pApp->getTopMode()) {
        // The top is read again after each call, because endMode may pop the mode or start its
        // exit transition above it. In the second case the transition is ended in its turn.
        pTop->endMode();
    }
}

void GameMode::onEnd() {
    ORV_TRACE("GameMode::onEnd");
    removeAllSprites();
}

// ---- Ending and suspending ----

void GameMode::throwNotTopmost(const char* pOperation, GameMode* pTop) {
    ORV_TRACE("GameMode::throwNotTopmost");
    // Two hex digits for each byte, so an 8-byte pointer is padded to 16 digits. The "*" in the
    // format takes this width from the arguments.
    const int nDigits = static_cast<int>(2 * sizeof(void*));
    ORV_THROW(ORV::FatalErrorException,
              String::format("Only the topmost mode can call %s() [this = 0x%0*llX, topmost = 0x%0*llX]",
                             pOperation, nDigits,
                             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), nDigits,
                             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pTop)))
                  .c_str());
}

// With an exit transition set, the first call only starts it and leaves the mode on the stack; a
// later call really ends the mode. Throws when this mode is not on top, and also when there is no
// application, as pTop is then null.
void GameMode::endMode() {
    ORV_TRACE("GameMode::endMode");
    GameMode* pTop = m_pApp != nullptr ? m_pApp->getTopMode() : nullptr;
    if (pTop != this) {
        throwNotTopmost("endMode", pTop);
    }
    if (m_pExitTransition != nullptr) {
        GameMode* pTransition = m_pExitTransition;
        // Cleared before the start, so that the next endMode goes on to the real end and the
        // destructor does not delete a transition that was handed over.
        m_pExitTransition = nullptr;
        startExitTransition(pTransition);
        return;
    }
    // onEnd runs while the mode is still on the stack. The pop comes last, and nothing here
    // touches the mode after it.
    onEnd();
    m_nState = kStateEnded;
    m_pApp->popTopMode();
}

void GameMode::suspendMode() {
    ORV_TRACE("GameMode::suspendMode");
    GameMode* pTop = m_pApp != nullptr ? m_pApp->getTopMode() : nullptr;
    if (pTop != this) {
        throwNotTopmost("suspendMode", pTop);
    }
    // Suspending ignores the exit transition, which stays set for a later endMode.
    onSuspend();
    m_nState = kStateSuspended;
    m_pApp->popTopMode();
}

// Takes ownership of pTransition and deletes the one it replaces; null just clears it. Setting the
// same pointer again must do nothing, or the transition would be deleted while still in use.
void GameMode::setExitTransition(GameMode* pTransition) {
    ORV_TRACE("GameMode::setExitTransition");
    if (pTransition != m_pExitTransition) {
        delete m_pExitTransition;
        m_pExitTransition = pTransition;
    }
}

void GameMode::startExitTransition(GameMode* pTransition) {
    ORV_TRACE("GameMode::startExitTransition");
    ORV_ASSERT(pTransition);
    ORV_ASSERT(m_pApp != nullptr);
    // The transition is told which mode it works on before it is started.
    pTransition->initTransition(1, this, 1);
    m_pApp->startMode(pTransition);
}

// ---- Entry points of the application ----

void GameMode::gainFocus() {
    ORV_TRACE("GameMode::gainFocus");
    hideTooltips();
    onGainFocus();
}

void GameMode::loseFocus(GameMode* pNewTop) {
    ORV_TRACE("GameMode::loseFocus");
    hideTooltips();
    onLoseFocus(pNewTop);
}

bool GameMode::handleMouseMove(int nX, int nY) {
    ORV_TRACE("GameMode::handleMouseMove");
    // Every move starts the wait afresh, so a new tooltip appears only once the pointer has
    // rested. One that is already showing is updated at once and follows the pointer.
    m_fTooltipCountdown = m_fTooltipDelay;
    if (m_pShownTooltip != nullptr) {
        updateTooltip();
    }
    return onMouseMove(nX, nY);
}

// ---- Frame ----

void GameMode::tick(float fDt) {
    ORV_TRACE("GameMode::tick");
    // Runs first, so a sprite given a controller in update is already moved in the same tick.
    update(fDt);
    updateControllers(fDt);
    updateParticles(fDt);
    updateTooltipDelay(fDt);
}

void GameMode::updateControllers(float fDt) {
    ORV_TRACE("GameMode::updateControllers");
    // A copy that holds its own references: controllers may add or remove sprites without breaking
    // the loop. A sprite removed during the loop still gets its update for this tick.
    List<SmartPtr<Sprite>> lSprites = getControlledSprites();
    for (ListNode<SmartPtr<Sprite>>* pNode = lSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        Sprite* pSprite = pNode->value;
        pSprite->updateControllers(fDt);
        // A sprite that left this mode during the tick is no longer ours to unlink.
        if (pSprite->getControllerCount() == 0 && pSprite->getMode() == this) {
            unlinkSprite(m_lControlledLayers, pSprite->m_controlledPlace);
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
    // The search relies on layers in rising Z, one for each Z, none of them empty, with the first
    // sprite speaking for its layer. A sprite whose Z changes while linked must therefore go
    // through updateSpriteZ.
    int nZ = pSprite->getZ();
    ListNode<SpriteLayer*>* pLayerNode = lLayers.getHeadNode();
    while (pLayerNode != nullptr && pLayerNode->value->getFirst()->getZ() < nZ) {
        pLayerNode = pLayerNode->next;
    }
    // No layer has this Z yet. With layers 0 and 10 and a sprite at 5, the walk stops at 10 and
    // the new layer goes in before it; past the last layer it is appended.
    if (pLayerNode == nullptr || pLayerNode->value->getFirst()->getZ() != nZ) {
        SpriteLayer* pLayer = new SpriteLayer();
        if (pLayerNode == nullptr) {
            pLayerNode = lLayers.append(pLayer);
        } else {
            pLayerNode = lLayers.insertAfter(pLayerNode->prev, pLayer);
        }
    }
    // The newest sprite comes first in its layer, which is the order in which getControlAt tests
    // sprites of equal Z.
    handle.pNode = pLayerNode->value->prepend(SmartPtr<Sprite>(pSprite));
    handle.pLayerNode = pLayerNode;
}

// Returns the reference the list held, so the sprite stays alive until the caller drops the
// result. A handle that is not linked gives null, so callers need not test it first.
SmartPtr<Sprite> GameMode::unlinkSprite(SpriteLayerList& lLayers, SpriteLayerHandle& handle) {
    ORV_TRACE("GameMode::unlinkSprite");
    if (!handle.isLinked()) {
        return nullptr;
    }
    ListNode<SpriteLayer*>* pLayerNode = handle.pLayerNode;
    ListNode<SmartPtr<Sprite>>* pNode = handle.pNode;
    // The handle is a field of the sprite itself, so its nodes are copied out and it is reset
    // before the list is changed.
    handle = SpriteLayerHandle();
    SpriteLayer* pLayer = pLayerNode->value;
    SmartPtr<Sprite> pSprite = pLayer->removeNode(pNode);
    // An empty layer must not stay, because linkSprite reads the Z of a layer from its first
    // sprite.
    if (pLayer->isEmpty()) {
        lLayers.removeNode(pLayerNode);
        delete pLayer;
    }
    return pSprite;
}

// pHandle selects which of the sprite's handles belongs to this list. Handles are reset while the
// nodes still hold the sprites; otherwise they would point at deleted nodes and still count as
// linked.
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

// The result runs from the lowest Z to the highest, newest first within a layer. It holds its own
// references, so callers may change the layers while they walk it.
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
    if (pOldMode == this && pSprite->m_layerPlace.isLinked()) {
        // Linking twice would leave a stale node behind the sprite's one handle.
        return pSprite;
    }
    // A sprite belongs to one mode at a time. Leaving the old one through removeSprite also frees
    // the handles that are about to be filled here.
    if (pOldMode != nullptr && pOldMode != this) {
        pOldMode->removeSprite(pSprite);
    }
    linkSprite(m_lSpriteLayers, pSprite, pSprite->m_layerPlace);
    pSprite->setMode(this);
    // Must follow setMode, since addControlledSprite turns away sprites that do not name this
    // mode.
    if (pSprite->getControllerCount() > 0) {
        addControlledSprite(pSprite);
    }
    return pSprite;
}

// pSprite is taken by value, which keeps the sprite alive after the lists have dropped it. A
// sprite of another mode is left alone.
void GameMode::removeSprite(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("GameMode::removeSprite");
    if (isNULL(pSprite) || pSprite->getMode() != this) {
        return;
    }
    // The control part goes first, while the sprite still names this mode, as removeControl checks
    // that before it ends hover and focus.
    if (pSprite->m_controlPlace.isLinked()) {
        removeControl(asControl(pSprite));
    }
    unlinkSprite(m_lSpriteLayers, pSprite->m_layerPlace);
    unlinkSprite(m_lControlledLayers, pSprite->m_controlledPlace);
    pSprite->invalidate();
    pSprite->onRemovedFromMode();
}

void GameMode::removeSprites(const List<SmartPtr<Sprite>>& lSprites) {
    ORV_TRACE("GameMode::removeSprites");
    // Removing a sprite runs hooks that might change the caller's list, so a copy is walked.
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
    }
    // One pass over the sprite layers was enough to detach everything, because addControl puts its
    // controls there too. Each list still needs its own clearing, as each has its own handle in
    // the sprite.
    clearLayers(m_lSpriteLayers, &Sprite::m_layerPlace);
    clearLayers(m_lControlLayers, &Sprite::m_controlPlace);
    clearLayers(m_lControlledLayers, &Sprite::m_controlledPlace);
    // The pointers are simply dropped: unlike removeControl, this function calls neither
    // onMouseLeave nor onFocusLost.
    m_pHoveredControl = nullptr;
    m_pFocusedControl = nullptr;
}

// Looks only at the handle, so it tells that the sprite is linked in a mode, not in which one.
bool GameMode::isSpriteAdded(SmartPtr<Sprite> pSprite) {
    return notNULL(pSprite) && pSprite->m_layerPlace.isLinked();
}

void GameMode::updateSpriteZ(Sprite* pSprite) {
    ORV_TRACE("GameMode::updateSpriteZ");
    if (pSprite == nullptr || pSprite->getMode() != this || !pSprite->m_layerPlace.isLinked()) {
        return;
    }
    // The unlinking goes by the handle and not by Z, so it works after the Z has changed. pHeld
    // keeps the sprite alive between the two calls. Linking again also makes the sprite the first
    // of its layer.
    SmartPtr<Sprite> pHeld = unlinkSprite(m_lSpriteLayers, pSprite->m_layerPlace);
    linkSprite(m_lSpriteLayers, pSprite, pSprite->m_layerPlace);
    // A control has a second place, which getControlAt searches by Z, so it has to move as well.
    if (pSprite->m_controlPlace.isLinked()) {
        unlinkSprite(m_lControlLayers, pSprite->m_controlPlace);
        linkSprite(m_lControlLayers, pSprite, pSprite->m_controlPlace);
    }
}

SmartPtr<Sprite> GameMode::addControlledSprite(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("GameMode::addControlledSprite");
    // Only sprites of this mode: removeSprite is what unlinks them again.
    if (notNULL(pSprite) && pSprite->getMode() == this && !pSprite->m_controlledPlace.isLinked()) {
        linkSprite(m_lControlledLayers, pSprite, pSprite->m_controlledPlace);
    }
    return pSprite;
}

void GameMode::removeControlledSprite(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("GameMode::removeControlledSprite");
    if (notNULL(pSprite) && pSprite->getMode() == this) {
        unlinkSprite(m_lControlledLayers, pSprite->m_controlledPlace);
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
        // The highest Z wins and the first of equals is kept, which in a list from flatten is the
        // newest. Sprites that cannot win are skipped before the costlier rectangle and pixel
        // tests.
        if (pSprite == nullptr || (notNULL(pBest) && pSprite->getZ() <= pBest->getZ())) {
            continue;
        }
        Rect rect = pSprite->getScreenPixelRect();
        // Right and bottom lie outside: a rectangle from 10 to 20 contains 10 and 19.5 but not 20,
        // so adjoining sprites do not both claim the shared edge.
        bool bInside = float(rect.left) <= pt.x && pt.x < float(rect.right) && float(rect.top) <= pt.y &&
                       pt.y < float(rect.bottom);
        if (bInside && (!bTestPixels || pSprite->isOpaqueAt(pt, nAlphaThreshold))) {
            pBest = pSprite;
        }
    }
    return pBest;
}

// ---- Controls ----

SmartPtr<Control> GameMode::addControl(SmartPtr<Control> pControl) {
    ORV_TRACE("GameMode::addControl");
    if (isNULL(pControl)) {
        return pControl;
    }
    // A control is also a sprite and needs its place in the sprite layers. Coming from another
    // mode it is removed there first, which clears its control handle, so the test below finds it
    // unlinked.
    if (pControl->getMode() != this || !pControl->m_layerPlace.isLinked()) {
        addSprite(pControl);
    }
    if (!pControl->m_controlPlace.isLinked()) {
        linkSprite(m_lControlLayers, pControl, pControl->m_controlPlace);
    }
    // The set of controls has changed under a pointer that may be standing still, so its position
    // is sent again.
    if (m_pApp != nullptr) {
        m_pApp->resendMousePosition();
    }
    return pControl;
}

// Takes away only the control role: the sprite stays in the sprite layers, and removeSprite does
// the rest.
void GameMode::removeControl(SmartPtr<Control> pControl) {
    ORV_TRACE("GameMode::removeControl");
    if (isNULL(pControl) || pControl->getMode() != this) {
        return;
    }
    unlinkSprite(m_lControlLayers, pControl->m_controlPlace);
    // The control is already unlinked, so getControlAt no longer finds it if the hook asks. The
    // member still names it during the call and is cleared afterwards.
    if (m_pHoveredControl == pControl) {
        pControl->onMouseLeave();
        m_pHoveredControl = nullptr;
    }
    if (m_pFocusedControl == pControl) {
        pControl->onFocusLost();
        m_pFocusedControl = nullptr;
    }
    if (m_pApp != nullptr) {
        m_pApp->resendMousePosition();
    }
}

List<SmartPtr<Control>> GameMode::getControls() {
    ORV_TRACE("GameMode::getControls");
    List<SmartPtr<Control>> lControls;
    List<SmartPtr<Sprite>> lSprites = flatten(m_lControlLayers);
    for (ListNode<SmartPtr<Sprite>>* pNode = lSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        lControls.append(asControl(pNode->value));
    }
    return lControls;
}

SmartPtr<Control> GameMode::getControlAt(int nX, int nY) {
    ORV_TRACE("GameMode::getControlAt");
    Point pt(static_cast<float>(nX), static_cast<float>(nY));
    // Starts at the tail, where the highest Z is, and goes through each layer from its newest
    // control. Of two overlapping controls at Z 0 and Z 10, the one at 10 is returned.
    for (ListNode<SpriteLayer*>* pLayerNode = m_lControlLayers.getTailNode(); pLayerNode != nullptr;
         pLayerNode = pLayerNode->prev) {
        for (ListNode<SmartPtr<Sprite>>* pNode = pLayerNode->value->getHeadNode(); pNode != nullptr;
             pNode = pNode->next) {
            if (pNode->value->hitTest(pt)) {
                return asControl(pNode->value);
            }
        }
    }
    return nullptr;
}

// Null takes the focus away from all controls, and setting the current one again calls no hook.
void GameMode::setFocusedControl(SmartPtr<Control> pControl) {
    ORV_TRACE("GameMode::setFocusedControl");
    if (pControl == m_pFocusedControl) {
        return;
    }
    // Keeps the old control alive for its onFocusLost. The member changes before either hook runs,
    // and the new control hears of its focus before the old one hears of its loss.
    SmartPtr<Control> pOld = m_pFocusedControl;
    m_pFocusedControl = pControl;
    if (notNULL(pControl)) {
        pControl->onFocusGained();
    }
    if (notNULL(pOld)) {
        pOld->onFocusLost();
    }
}

// ---- Resources ----

SmartPtr<Image> GameMode::getImage(const char* pName) {
    ORV_TRACE("GameMode::getImage");
    // A mode can be made before the application exists, but this and the other resource helpers
    // need one.
    ORV_ASSERT(getApp() != nullptr);
    return getApp()->getImage(pName);
}

SmartPtr<Image> GameMode::createImage(int nW, int nH, int nFlags) {
    ORV_TRACE("GameMode::createImage");
    ORV_ASSERT(getApp() != nullptr);
    return getApp()->createImage(nW, nH, nFlags);
}

SmartPtr<Sample> GameMode::getSample(const char* pName) {
    ORV_TRACE("GameMode::getSample");
    ORV_ASSERT(getApp() != nullptr);
    return getApp()->getSample(pName);
}

const char* GameMode::getString(const char* pKey) {
    ORV_TRACE("GameMode::getString");
    ORV_ASSERT(getApp() != nullptr);
    return getApp()->getString(pKey);
}

SmartPtr<Font> GameMode::getFont(const char* pName) {
    ORV_TRACE("GameMode::getFont");
    ORV_ASSERT(getApp() != nullptr);
    SmartPtr<Theme> pTheme = getApp()->getTheme();
    // Fonts come from the theme and not directly from the application, so a theme must be set as
    // well.
    ORV_ASSERT(notNULL(pTheme));
    return pTheme->getFont(pName);
}

int GameMode::setVideoOption(int nOption) {
    ORV_TRACE("GameMode::setVideoOption");
    ORV_ASSERT(getApp() != nullptr);
    IVideoDriver* pVideo = getApp()->getVideoDriver();
    ORV_ASSERT(pVideo != nullptr);
    return pVideo->setOption(nOption);
}

// ---- Screen utilities ----

SmartPtr<Sprite> GameMode::addBackgroundShade(float fAlpha) {
    ORV_TRACE("GameMode::addBackgroundShade");
    SmartPtr<Sprite> pShade(new Sprite(createImage(10, 10, 0), 0, 0, -1000));
    addSprite(pShade);
    pShade->setAlpha(fAlpha);
    // Dividing by 9 and not by the image's 10 pixels makes the shade larger than the screen: for a
    // width of 800 the scale is about 88.9, which gives some 889 pixels.
    pShade->setScale(getApp()->getScreenWidth() / 9.0f, getApp()->getScreenHeight() / 9.0f);
    return pShade;
}

// Tries sizes from the factory size down to 6 and returns the first at which the wrapped text
// fits. If none does, the result is a copy of the font at its own size and *pWrapped is left as it
// was.
SmartPtr<Font> GameMode::getFontToFit(const char* pFontName, int nMaxWidth, int nMaxHeight, const char* pText,
                                      String* pWrapped) {
    ORV_TRACE("GameMode::getFontToFit");
    ORV::setTraceArg(pFontName);
    SmartPtr<Font> pFont = getFont(pFontName);
    // Made without a factory, a font has no other size (and the loop does not run).
    for (int nSize = pFont->getFactorySize(); nSize > 5; --nSize) {
        SmartPtr<Font> pSized = pFont->makeSized(nSize);
        List<String> lLines = pSized->wrapText(pText, nMaxWidth);
        int nWidest = 0;
        for (int i = 0; i < lLines.getLength(); ++i) {
            // Lines are measured even though they were wrapped to nMaxWidth, because the test
            // below wants them strictly narrower than that.
            int nWidth = pSized->getTextWidth(lLines[i].c_str());
            nWidest = nWidth > nWidest ? nWidth : nWidest;
        }
        int nLines = lLines.getLength();
        // Spacing counts only between lines: three lines of height 20 with spacing 2 need 2 * 2 +
        // 20 * 3 = 64.
        int nHeight = pSized->getLineSpacing() * (nLines - 1) + pSized->getLineHeight() * nLines;
        if (nWidest < nMaxWidth && nHeight < nMaxHeight) {
            if (pWrapped != nullptr) {
                String sJoined;
                for (int i = 0; i < nLines; ++i) {
                    // A line that ended at a break in the text keeps that break: no second one.
                    if (i > 0 && sJoined[-1] != '\n') {
                        sJoined += "\n";
                    }
                    sJoined += lLines[i];
                }
                *pWrapped = sJoined;
            }
            // Only the size that is returned needs the style of the original.
            pSized->copyStyle(*pFont);
            return pSized;
        }
    }
    // A copy, so that a caller who restyles the result does not change the theme's font.
    return pFont->clone();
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
    // Hidden until updateTooltip shows it. This has to come before setTooltipText, which restores
    // the visibility it finds.
    pTooltip->pSprite->setVisible(false);
    pTooltip->pSprite->setZ(kTooltipZ);
    setTooltipText(pTooltip, pText);
    return pTooltip;
}

void GameMode::setTooltipText(Tooltip* pTooltip, const char* pText) {
    ORV_TRACE("GameMode::setTooltipText");
    ORV_ASSERT(pTooltip != nullptr);
    pTooltip->sText = pText;
    // Without a theme there is no image: the text is stored, but the sprite keeps the picture it
    // had.
    SmartPtr<Image> pImage = renderTooltipImage(pText);
    if (notNULL(pImage)) {
        // Setting an image would show the sprite: it keeps the visibility it had.
        bool bVisible = pTooltip->pSprite->isVisible();
        pTooltip->pSprite->setImage(pImage);
        pTooltip->pSprite->setVisible(bVisible);
    }
}

SmartPtr<Image> GameMode::renderTooltipImage(const char* pText) {
    ORV_TRACE("GameMode::renderTooltipImage");
    SmartPtr<Theme> pTheme = m_pApp != nullptr ? m_pApp->getTheme() : SmartPtr<Theme>();
    if (isNULL(pTheme)) {
        return nullptr;
    }
    if (pTheme->hasButtonStyle(m_sTooltipStyle.c_str())) {
        return pTheme->getButtonImage(pText, ButtonStyle::kNormal, -1, m_sTooltipStyle.c_str());
    }
    // A theme that was never loaded has no button style: the caption alone, in the button font.
    SmartPtr<Font> pFont = pTheme->getFont("Theme::Button");
    // As wide as the text and two lines high, so a line height of 16 gives an image 32 pixels
    // high.
    SmartPtr<Image> pCaption = createImage(pFont->getTextWidth(pText), 2 * pFont->getLineHeight(), 1);
    Rect rect(0, 0, pCaption->getWidth(), pCaption->getHeight());
    pFont->drawTextInRect(pCaption, rect, pText);
    return pCaption;
}

// The flag counts when updateTooltip looks for a new tooltip. One that is already showing stays
// until the pointer leaves its rectangle.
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

// Clears the links that sprites of this mode hold to the given record, or to any record when
// pTooltip is null. It must run before a record is deleted, or those links would dangle.
void GameMode::forgetTooltip(Tooltip* pTooltip) {
    ORV_TRACE("GameMode::forgetTooltip");
    for (ListNode<SpriteLayer*>* pLayerNode = m_lSpriteLayers.getHeadNode(); pLayerNode != nullptr;
         pLayerNode = pLayerNode->next) {
        for (ListNode<SmartPtr<Sprite>>* pNode = pLayerNode->value->getHeadNode(); pNode != nullptr;
             pNode = pNode->next) {
            if (pTooltip == nullptr ? pNode->value->m_pTooltip != nullptr
                                    : pNode->value->m_pTooltip == pTooltip) {
                pNode->value->m_pTooltip = nullptr;
            }
        }
    }
}

void GameMode::removeTooltip(Tooltip* pTooltip) {
    ORV_TRACE("GameMode::removeTooltip");
    int nIndex = m_lTooltips.indexOf(pTooltip);
    if (pTooltip == nullptr || nIndex < 0) {
        // Not (or no longer) a record of this mode.
        return;
    }
    // The record leaves the list and loses every link to it before its sprite is removed and it is
    // deleted, so a repeated call for it ends at the test above.
    m_lTooltips.removeAt(nIndex);
    if (m_pShownTooltip == pTooltip) {
        m_pShownTooltip = nullptr;
    }
    forgetTooltip(pTooltip);
    removeSprite(pTooltip->pSprite);
    delete pTooltip;
}

void GameMode::removeAllTooltips() {
    ORV_TRACE("GameMode::removeAllTooltips");
    forgetTooltip(nullptr);
    m_pShownTooltip = nullptr;
    // The records move to a local list and the member is emptied first, so code run by
    // removeSprite finds no tooltip that is about to be deleted.
    List<Tooltip*> lTooltips = m_lTooltips;
    m_lTooltips.clear();
    for (ListNode<Tooltip*>* pNode = lTooltips.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        removeSprite(pNode->value->pSprite);
    }
    lTooltips.clearAndDelete();
}

// Leaves m_pShownTooltip set, so the next mouse move calls updateTooltip at once, without waiting
// for the delay.
void GameMode::hideTooltips() {
    ORV_TRACE("GameMode::hideTooltips");
    for (ListNode<Tooltip*>* pNode = m_lTooltips.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->pSprite->setVisible(false);
    }
}

void GameMode::updateTooltip() {
    ORV_TRACE("GameMode::updateTooltip");
    if (m_lTooltips.isEmpty() || m_pApp == nullptr || m_pApp->getPlatform() == nullptr) {
        // Nothing to show, or no pointer to show it at.
        m_pShownTooltip = nullptr;
        return;
    }
    int nX = 0;
    int nY = 0;
    m_pApp->getMousePosition(&nX, &nY);
    // All are hidden first and at most one is shown again below, so two tooltips never show
    // together.
    hideTooltips();
    // The current tooltip is kept while the pointer is inside its rectangle, even where another
    // overlaps it. Otherwise the first enabled record in the order of adding is taken.
    if (m_pShownTooltip == nullptr || !m_pShownTooltip->rect.contains(nX, nY)) {
        m_pShownTooltip = nullptr;
        for (ListNode<Tooltip*>* pNode = m_lTooltips.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            if (pNode->value->bEnabled && pNode->value->rect.contains(nX, nY)) {
                m_pShownTooltip = pNode->value;
                break;
            }
        }
    }
    if (m_pShownTooltip == nullptr) {
        return;
    }
    Sprite* pSprite = m_pShownTooltip->pSprite;
    pSprite->setVisible(true);
    float fX = nX + m_tooltipOffset.x;
    float fY = nY + m_tooltipOffset.y;
    SmartPtr<Image> pImage = pSprite->getImage();
    IVideoDriver* pVideo = m_pApp->getVideoDriver();
    // The image's size and the screen's are both needed to keep the tooltip on the screen; without
    // them it goes to the plain offset position.
    if (notNULL(pImage) && pVideo != nullptr) {
        int nW = pImage->getWidth();
        int nH = pImage->getHeight();
        int nScreenW = pVideo->getWidth();
        int nScreenH = pVideo->getHeight();
        if (fX < 0) {
            fX = 0;
        } else if (fX + nW > nScreenW) {
            // Example: with the pointer at 700, an offset of 25, an image 200 wide and a screen of
            // 800, the right edge would be at 925, so the tooltip moves to 600.
            fX = float(nScreenW - nW);
        }
        if (fY < 0) {
            fY = 0;
        } else if (fY + nH > nScreenH) {
            fY = float(nScreenH - nH);
        }
    }
    pSprite->setPosition(Point(fX, fY));
}

void GameMode::updateTooltipDelay(float fDt) {
    ORV_TRACE("GameMode::updateTooltipDelay");
    // Below zero means the wait is over, and it stays so until a mouse move sets it again. A delay
    // of 0.25 with ticks of 0.1 goes 0.15, 0.05, -0.05, so the tooltip comes on the third tick.
    if (m_fTooltipCountdown >= 0.0f) {
        m_fTooltipCountdown -= fDt;
        if (m_fTooltipCountdown < 0.0f && m_pShownTooltip == nullptr) {
            updateTooltip();
        }
    }
}

void GameMode::setTooltipDelay(float fSeconds) {
    ORV_TRACE("GameMode::setTooltipDelay");
    m_fTooltipDelay = fSeconds;
    // The running wait is restarted too, so the new delay applies from now on. A negative delay
    // never passes the test in updateTooltipDelay, so no new tooltip appears.
    m_fTooltipCountdown = fSeconds;
}
