// The play screen's clicks, keys and waitress commands: the click listener hit, clicks queued
// while the waitress is busy, the arrow, Ctrl and Alt keys, the commands she carries out one
// after the other, the hand chosen for a target, her path walks across the walk areas, and the
// highlights of the targets under the pointer or near her.
#include "qox/sim/playmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/platform/platform.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/command.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include <cstdlib>

namespace {
// Keys (SDL key symbols).
constexpr int kKeyEscape = 27, kKeyUp = 273, kKeyDown = 274, kKeyRight = 275, kKeyLeft = 276;
constexpr int kKeyRCtrl = 305, kKeyLCtrl = 306, kKeyRAlt = 307, kKeyLAlt = 308;
// One walking step of the waitress toward the horizontal heading, sideways toward the vertical
// one, or toward the vertical one alone; false (no step) when neither is given.
bool walkToward(Waitress& waitress, int nHorizontal, int nVertical) {
    // A horizontal heading takes the vertical one along as the sideways part, which gives a
    // diagonal walk. East with north, for example, is one call of walk and not two.
    if (nHorizontal != kNoHeading) {
        waitress.walk(nHorizontal, nVertical);
        return true;
    }
    if (nVertical != kNoHeading) {
        waitress.walk(nVertical, kNoHeading);
        return true;
    }
    return false;
}
} // namespace

// Safe to call at every stage of the set-up: an icon that is not made yet is skipped, and without
// a waitress, or with nothing in a hand, the icon gets a null image, which clears the picture of a
// mug she has put down.
void PlayMode::refreshHandIcons() {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    for (int h = H_LEFT; h < kHandCount; ++h) {
        if (!m_pHandIcons[h]) {
            continue;
        }
        ORV::SmartPtr<Mug> pMug = pWaitress ? pWaitress->getMug(h) : nullptr;
        m_pHandIcons[h]->setImage(pMug ? pMug->getIconImage() : ORV::SmartPtr<Image>());
    }
}

// Prepares a walk that followPath then carries out frame by frame. True means she is already there
// or the walk has begun; false means that one of the two points lies in no walk area or that no
// route joins their areas, and then nothing has been changed. The waitress must exist.
bool PlayMode::startWalk(int nX, int nY) {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    if (nX == pWaitress->getX() && nY == pWaitress->getY()) {
        return true;
    }
    ORV::SmartPtr<WalkArea> pTo = findWalkArea(nX, nY);
    ORV::SmartPtr<WalkArea> pFrom = findWalkArea(pWaitress->getX(), pWaitress->getY());
    // The route is asked for only between different areas, as a walk inside one area needs none.
    if (!pTo || !pFrom || (pTo != pFrom && m_walkMap.nextCell(pFrom->m_nIndex, pTo->m_nIndex) == -1)) {
        return false;
    }
    m_nTargetX = nX;
    m_nTargetY = nY;
    m_nTargetArea = pTo->m_nIndex;
    // The first waypoint is her own position, so the first followPath call finds it reached and
    // picks the real one. The zero step directions keep the overshoot test there from firing
    // before a leg has begun.
    pWaitress->getPosition(m_fWaypointX, m_fWaypointY);
    m_nCurArea = pFrom->m_nIndex;
    m_nStepDirX = m_nStepDirY = 0;
    m_pWalkMarker->setPosition(nX, nY);
    m_pWalkMarker->setVisible(true);
    m_pWalkMarker->setFrame(0, -1.0f);
    m_bPathWalking = true;
    // Within one area the current and the target area are equal from the start. Without this flag
    // followPath would take that for arrival and stop before the first step.
    m_bFirstStep = true;
    return true;
}

// Drops the waiting commands and tells the waitress to use nothing. The hand passed on is that of
// the last CmdUseTarget still waiting, or the left one if there is none, so it has to be read
// before the list is cleared.
void PlayMode::abandonCommands() {
    int nHand = H_LEFT;
    for (auto* pNode = m_lCommands.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (CmdUseTarget* pUse = dynamic_cast<CmdUseTarget*>(pNode->value.get())) {
            nHand = pUse->m_nHand;
        }
    }
    m_lCommands.clear();
    m_State.m_pWaitress->useTarget(nHand, nullptr);
    m_nLastActionKind = -1;
}

// Does nothing unless a path walk is on, so callers need not check first. It also drops the
// current command, which lets runCommands go on to the next waiting one, and forgets the arrow
// keys so that they do not steer her once the walk is over.
void PlayMode::stopPathWalk() {
    if (!m_bPathWalking) {
        return;
    }
    m_bPathWalking = false;
    m_State.m_pWaitress->stop();
    m_pWalkMarker->setVisible(false);
    m_pCurCommand = nullptr;
    clearArrowKeys();
}

// One frame of a path walk: correct an overshoot, choose the next waypoint if this one is reached,
// then head for it and move by a clamped step. Waypoints are the centres of the areas on the way
// and, in the last area, the target point itself.
void PlayMode::followPath(float fDt) {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    float fX, fY;
    pWaitress->getPosition(fX, fY);
    float fDx = m_fWaypointX - fX, fDy = m_fWaypointY - fY;
    int nIx = static_cast<int>(fDx), nIy = static_cast<int>(fDy);
    // The step direction holds the signed offset at the start of the leg, so a negative product
    // means that the waypoint was passed. With a leg of 50 and a waypoint at x 300, standing at
    // 303 gives -3 * 50, and x is set back to 300. Each axis is corrected alone.
    if (fDx * m_nStepDirX < 0) {
        fX = m_fWaypointX;
        nIx = 0;
    }
    if (fDy * m_nStepDirY < 0) {
        fY = m_fWaypointY;
        nIy = 0;
    }
    // The offsets are cut to whole pixels, so a waypoint counts as reached when less than 2 pixels
    // remain on both axes.
    if (std::abs(nIx) < 2 && std::abs(nIy) < 2) {
        if (m_nCurArea == m_nTargetArea && !m_bFirstStep) {
            stopPathWalk();
            return;
        }
        int r = m_walkMap.nextCell(m_nCurArea, m_nTargetArea);
        if (r == -1) {
            // No route (the scene check refuses floors where this can happen).
            stopPathWalk();
            return;
        }
        const WalkArea& cell = *m_walkMap.getAreas()[r];
        // The last leg goes straight to the target point; going by the area's centre would be a
        // detour.
        if (r == m_nTargetArea) {
            m_fWaypointX = static_cast<float>(m_nTargetX);
            m_fWaypointY = static_cast<float>(m_nTargetY);
        } else {
            m_fWaypointX = static_cast<float>(cell.m_nCentreX);
            m_fWaypointY = static_cast<float>(cell.m_nCentreY);
        }
        m_nCurArea = r;
        // Both the leg's direction and this frame's offsets are renewed here, because the headings
        // below must already point to the new waypoint.
        m_nStepDirX = nIx = static_cast<int>(m_fWaypointX - fX);
        m_nStepDirY = nIy = static_cast<int>(m_fWaypointY - fY);
    }
    int nHorizontal = nIx > 0 ? kEast : nIx < 0 ? kWest : kNoHeading;
    int nVertical = nIy < 0 ? kNorth : nIy > 0 ? kSouth : kNoHeading;
    // No heading is left when the new waypoint is less than a pixel away on both axes; the walk
    // then ends here instead of waiting for a step that never comes.
    if (!walkToward(*pWaitress, nHorizontal, nVertical)) {
        stopPathWalk();
        return;
    }
    float fSx, fSy;
    pWaitress->computeStep(fDt, fSx, fSy);
    clampStep(fX, fY, fSx, fSy);
    pWaitress->moveTo(fX + fSx, fY + fSy);
    m_bFirstStep = false;
}

// The greatest hit depth wins, and -1 means not hit. At equal depth the earlier listener in the
// list stays: depths 5, 9 and 9 give the second one. The result is null when nothing is hit.
IClickListener* PlayMode::findClickListener(int nX, int nY) {
    IClickListener* pBest = nullptr;
    int nBest = -1;
    for (auto* pNode = m_lClickListeners.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        int nDepth = pNode->value->getHitDepth(nX, nY);
        if (nDepth != -1 && (pBest == nullptr || nDepth > nBest)) {
            pBest = pNode->value;
            nBest = nDepth;
        }
    }
    return pBest;
}

// A click that hits no listener is swallowed and never queued, so the four places go to clicks
// that had a target when they were made. The position is kept for the marker that
// updateQueueMarkers puts on the click being served.
bool PlayMode::onMouseDown(int nButton, int nX, int nY) {
    DialogTimeout::reset();
    if (!m_bReady) {
        return true;
    }
    IClickListener* pListener = findClickListener(nX, nY);
    if (pListener == nullptr) {
        return true;
    }
    if (isWaitressFree()) {
        clearCommands();
        stopPathWalk();
        pListener->onClick(nX, nY, nButton);
        m_nLastClickX = nX;
        m_nLastClickY = nY;
    } else {
        queueClick(nX, nY);
    }
    return true;
}

// Beyond four waiting clicks further ones are dropped. The item is owned by the queue until
// replayQueuedClick deletes it; its marker starts with an empty picture, which updateQueueMarkers
// replaces at once.
void PlayMode::queueClick(int nX, int nY) {
    if (m_lQueuedClicks.getLength() >= 4) {
        return;
    }
    ActionQueueItem* pItem = new ActionQueueItem{nX, nY, new Sprite("empty", nX, nY, 10000)};
    addSprite(pItem->pMarker);
    m_lQueuedClicks.append(pItem);
    updateQueueMarkers();
}

void PlayMode::updateQueueMarkers() {
    if (m_lQueuedClicks.isEmpty()) {
        return;
    }
    // The marker with number 1 belongs to the click being served and appears only once another
    // click waits behind it.
    if (!m_pQueueMarker) {
        m_pQueueMarker = new Sprite("queued_1", m_nLastClickX, m_nLastClickY, 10000);
        addSprite(m_pQueueMarker);
    }
    int i = 0;
    for (auto* pNode = m_lQueuedClicks.getHeadNode(); pNode != nullptr; pNode = pNode->next, ++i) {
        // Waiting clicks are numbered from 2, as 1 is the click being served: the first in the
        // queue gets queued_2, the fourth queued_5. A number without a picture of its own falls
        // back to queued_extra.
        ORV::String sName = ORV::String::format("queued_%d", i + 2);
        ORV::SmartPtr<Image> pImage =
            getImage(getApp()->imageExists(sName.c_str()) ? sName.c_str() : "queued_extra");
        pImage->alignInsPoint(Table::kAlignMiddle);
        pNode->value->pMarker->setImage(pImage);
    }
}

// Takes the oldest waiting click and sends it through onMouseDown as a left click. The old number
// 1 marker goes first, so that the final update makes a new one at the position now served, and
// only if clicks still wait.
void PlayMode::replayQueuedClick() {
    if (m_pQueueMarker) {
        removeSprite(m_pQueueMarker);
        m_pQueueMarker = nullptr;
    }
    if (m_lQueuedClicks.isEmpty()) {
        return;
    }
    // Taken off the list before the replay, so that a place is free if the waitress turns out to
    // be busy and onMouseDown queues the click again at the end.
    ActionQueueItem* pItem = m_lQueuedClicks.removeAt(0);
    onMouseDown(kMouseLeft, pItem->nX, pItem->nY);
    removeSprite(pItem->pMarker);
    delete pItem;
    updateQueueMarkers();
}

void PlayMode::clearCommands() {
    m_lCommands.clear();
    m_pCurCommand = nullptr;
}

// Starts at most one command per call, and only when the current one reports that it is done. The
// started command leaves the list and lives on in m_pCurCommand.
void PlayMode::runCommands() {
    if (m_pCurCommand && !m_pCurCommand->isDone(this)) {
        return;
    }
    m_pCurCommand = nullptr;
    if (!m_lCommands.isEmpty()) {
        m_pCurCommand = m_lCommands.removeAt(0);
        m_pCurCommand->start(this);
    }
}

// Decides whether a click is served at once or queued. The command already started is not looked
// at here, only those still waiting.
bool PlayMode::isWaitressFree() {
    return m_State.m_pWaitress && m_State.m_pWaitress->isFree() && !m_bPathWalking && m_lCommands.isEmpty();
}

// The hand passed in counts only when nothing can be done: if the target accepts either hand,
// chooseHandAndUse picks the hand, which may be the other one. Otherwise she makes the gesture
// with the given hand on no target.
void PlayMode::useTarget(int nHand, ORV::SmartPtr<IActionTarget> pTarget) {
    if (!(pTarget && (pTarget->canDoAction(H_RIGHT) || pTarget->canDoAction(H_LEFT)) &&
          chooseHandAndUse(pTarget))) {
        m_State.m_pWaitress->useTarget(nHand, nullptr);
        m_nLastActionKind = -1;
    }
    refreshHandIcons();
}

// Picks the hand by what both hands hold and uses the target with it. False means that no hand
// suits, and then nothing has been used. If only one hand can act the choice is made; the rest
// settles the cases where both can. At least one hand must be able to act.
bool PlayMode::chooseHandAndUse(ORV::SmartPtr<IActionTarget> pTarget) {
    Waitress* pRovia = m_State.m_pWaitress.get();
    bool bLeft = pTarget->canDoAction(H_LEFT), bRight = pTarget->canDoAction(H_RIGHT);
    auto use = [&](int nHand) {
        m_nLastActionKind = pRovia->useTarget(nHand, pTarget);
        m_nLastHand = nHand;
        return true;
    };
    if (bLeft && !bRight) {
        return use(H_LEFT);
    }
    if (bRight && !bLeft) {
        return use(H_RIGHT);
    }
    ORV_ASSERT(bLeft && bRight);
    ORV::SmartPtr<Mug> pMugL = pRovia->getMug(H_LEFT), pMugR = pRovia->getMug(H_RIGHT);
    if (GlassSpot* pSpot = dynamic_cast<GlassSpot*>(pTarget.get())) {
        if (pSpot->hasMug()) {
            ORV_ASSERT(pRovia->isHandEmpty(H_LEFT) && pRovia->isHandEmpty(H_RIGHT));
            return use(H_RIGHT);
        }
        ORV_ASSERT(!pRovia->isHandEmpty(H_LEFT) && !pRovia->isHandEmpty(H_RIGHT));
        // Of two held glasses the least useful is put down first: an empty one, then a partly
        // drunk or filled one, with the right hand preferred each time.
        if (pMugR->isEmpty()) {
            return use(H_RIGHT);
        }
        if (pMugL->isEmpty()) {
            return use(H_LEFT);
        }
        if (!pMugR->isFull()) {
            return use(H_RIGHT);
        }
        if (!pMugL->isFull()) {
            return use(H_LEFT);
        }
        // With two full glasses the beer is kept: coffee on the left goes down from the left, and
        // every other pair gives up the right one.
        return use(pMugL->getType() == Mug::kCoffee ? H_LEFT : H_RIGHT);
    }
    if (dynamic_cast<GlassFiller*>(pTarget.get()) != nullptr) {
        return use(H_RIGHT);
    }
    if (dynamic_cast<GlassWasher*>(pTarget.get()) != nullptr) {
        ORV_ASSERT(!pRovia->isHandEmpty(H_LEFT) && !pRovia->isHandEmpty(H_RIGHT));
        // Both hands can act here, so if the right glass is not empty the left one is washed.
        return use(pMugR->isEmpty() ? H_RIGHT : H_LEFT);
    }
    if (CharacterSpot* pSpot = dynamic_cast<CharacterSpot*>(pTarget.get())) {
        if (!pMugL && !pMugR) {
            return use(H_RIGHT);
        }
        auto isFullOf = [](const ORV::SmartPtr<Mug>& pMug, int nType) {
            return pMug && pMug->getType() == nType && pMug->isFull();
        };
        ORV::SmartPtr<Character> pChar = pSpot->getCharacter();
        using ORV::notNULL;
        // No customer sits here, yet both hands can act: a full beer is set out first, then an
        // empty glass. Two full coffees, for example, fit neither rule, so nothing is put down.
        if (!pChar) {
            ORV_ASSERT(notNULL(pMugR) && notNULL(pMugL));
            if (isFullOf(pMugR, Mug::kBeer)) {
                return use(H_RIGHT);
            }
            if (isFullOf(pMugL, Mug::kBeer)) {
                return use(H_LEFT);
            }
            if (pMugR->isEmpty()) {
                return use(H_RIGHT);
            }
            if (pMugL->isEmpty()) {
                return use(H_LEFT);
            }
            return false;
        }
        if (pChar->hasMug()) {
            ORV_ASSERT(!pMugR && !pMugL);
        }
        bool bHard = m_State.m_nDifficulty == PlayState::kDifficultyHard;
        // Below the hard setting a customer is not served from two hands that hold no full drink;
        // the click then has no effect on the customer.
        if (!(pMugR && pMugR->isFull()) && !(pMugL && pMugL->isFull()) && !bHard) {
            return false;
        }
        int nWanted = pChar->isDrunk() ? Mug::kCoffee : Mug::kBeer;
        if (isFullOf(pMugR, nWanted)) {
            return use(H_RIGHT);
        }
        if (isFullOf(pMugL, nWanted)) {
            return use(H_LEFT);
        }
        // On hard a wrong drink is handed over as well. Two full coffees for a sober customer go
        // out from the right hand there, while on easy the call returns false.
        return bHard ? use(H_RIGHT) : false;
    }
    ORV_ASSERT(false);
    return false;
}

// Pressing any key, even one without a meaning here, ends the path walk and the waiting commands.
// This must come before the switch, because stopPathWalk clears the arrow keys and would undo the
// flag just set.
bool PlayMode::onKeyDown(int nKey, int nModifiers) {
    DialogTimeout::reset();
    clearCommands();
    stopPathWalk();
    if (!m_bReady) {
        return GameMode::onKeyDown(nKey, nModifiers);
    }
    switch (nKey) {
    case kKeyEscape:
        showOptions();
        break;
    case kKeyUp:
        m_bKeyUp = true;
        break;
    case kKeyDown:
        m_bKeyDown = true;
        break;
    case kKeyRight:
        m_bKeyRight = true;
        break;
    case kKeyLeft:
        m_bKeyLeft = true;
        break;
    case kKeyRCtrl:
    case kKeyLCtrl:
        useNearestTarget(H_LEFT);
        break;
    case kKeyRAlt:
    case kKeyLAlt:
        useNearestTarget(H_RIGHT);
        break;
    }
    return GameMode::onKeyDown(nKey, nModifiers);
}

// Releases are taken without asking for m_bReady, so an arrow key let go at any time does not stay
// set.
bool PlayMode::onKeyUp(int nKey, int nModifiers) {
    switch (nKey) {
    case kKeyUp:
        m_bKeyUp = false;
        break;
    case kKeyDown:
        m_bKeyDown = false;
        break;
    case kKeyRight:
        m_bKeyRight = false;
        break;
    case kKeyLeft:
        m_bKeyLeft = false;
        break;
    }
    return true;
}

// The reach of 40 matches the one in updateHighlights, so the keys act on the target that is shown
// highlighted as nearest.
void PlayMode::useNearestTarget(int nHand) {
    useTarget(nHand, findNearestTarget(40));
}

// Tries each hand on its own, since the distance depends on the hand, and passes over marked
// targets. The limit is exclusive: 39 is in reach of 40, but 40 is not. On a tie the first one
// found stays; null means none is near.
ORV::SmartPtr<IActionTarget> PlayMode::findNearestTarget(int nMaxDistance) {
    ORV::SmartPtr<IActionTarget> pBest;
    int nBest = 0;
    for (auto* pNode = m_lTargets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        IActionTarget* pTarget = pNode->value.get();
        for (int h = H_LEFT; h < kHandCount; ++h) {
            if (!pTarget->canDoAction(h) || pTarget->isMarked()) {
                continue;
            }
            int d = pTarget->getDistance(h);
            if (d < nMaxDistance && (!pBest || d < nBest)) {
                pBest = pTarget;
                nBest = d;
            }
        }
    }
    return pBest;
}

void PlayMode::updateWaitress(float fDt) {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    if (m_bPathWalking) {
        followPath(fDt);
    } else {
        // Right wins over left and up over down when opposite keys are held. Arrow keys count only
        // while no path walk is on.
        walkToward(*pWaitress,
                   m_bKeyRight  ? kEast
                   : m_bKeyLeft ? kWest
                                : kNoHeading,
                   m_bKeyUp     ? kNorth
                   : m_bKeyDown ? kSouth
                                : kNoHeading);
    }
    pWaitress->update(fDt);
    // Items are gathered only when she comes to a stop, so walking past them does not pick them
    // up.
    if (pWaitress->hasJustStoppedWalking()) {
        collectPickables();
    }
}

void PlayMode::collectPickables() {
    for (auto* pNode = m_lTargets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (pNode->value->hasPickables()) {
            pNode->value->collectPickables();
        }
    }
}

void PlayMode::updateHighlights() {
    GameApp* pApp = getApp();
    pApp->showCursor(true);
    int nNow = pApp->getTicks();
    // Searching all targets is limited to once per 150 ticks: after a run at 1000, a call at 1149
    // returns and one at 1150 goes on. The pointer is shown on every call, before this test.
    if (nNow - m_nHighlightTime < 150) {
        return;
    }
    m_nHighlightTime = nNow;
    int nX, nY;
    pApp->getMousePosition(&nX, &nY);
    // A listener that is no action target, or no listener at all, gives null here and so
    // highlights nothing.
    IActionTarget* pHovered = dynamic_cast<IActionTarget*>(findClickListener(nX, nY));
    ORV::SmartPtr<IActionTarget> pNearest = findNearestTarget(40);
    for (auto* pNode = m_lTargets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        IActionTarget* pTarget = pNode->value.get();
        // Set on every target, also to false, which is what removes the highlight from those left
        // behind.
        pTarget->setHighlight(pTarget == pHovered || pTarget == pNearest.get());
    }
}
