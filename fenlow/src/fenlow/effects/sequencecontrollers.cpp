/*
 * Composes sprite controllers in time and ends a sprite's life on its mode. The sprite drives each
 * object through start, update and finish; the composites pass those calls on to the controllers
 * they hold, while the simple ones put their work in apply and leave the clock to the base class.
 * A true result means done, and the composites answer it by deleting the inner controller at once.
 * State is confined to the held pointers, so ownership must move in step with every hand-over or
 * deletion.
 */
#include "fenlow/effects/sequencecontrollers.h"

#include "fenlow/app/gamemode.h"
#include "orv2/error.h"

using ORV::SmartPtr;

namespace {

// The sprite holds no controller but the given one.
bool isOnlyController(Sprite* pSprite, SpriteController* pController) {
    // The pointer test matters as well as the count: inside a composite the sprite's single
    // controller is the composite, so this is false there.
    return pSprite->getControllerCount() == 1 && pSprite->getController(0) == pController;
}

// Finishes every controller of the list in order, ignoring their results.
void finishAll(ORV::List<SpriteController*>& lControllers, SmartPtr<Sprite> pSprite) {
    // Nothing is deleted or removed here, so the list stays intact and its owner's destructor
    // frees the controllers later.
    for (int i = 0; i < lControllers.getLength(); ++i) {
        lControllers.get(i)->finish(pSprite);
    }
}

} // namespace

void removeSpriteFromMode(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("removeSpriteFromMode");
    GameMode* pMode = pSprite->getMode();
    if (pMode != nullptr) {
        // The by-value SmartPtr holds a reference of its own, so the sprite outlives its removal
        // from the mode for the rest of this call.
        pMode->removeSprite(pSprite);
    }
}

// ---- SCDelay ----

SCDelay::SCDelay(float fSeconds) {
    ORV_TRACE("SCDelay::SCDelay");
    // The second argument clamps the timer at the duration, the state that apply reads back
    // through isDone.
    m_pTimer->setDuration(fSeconds, true);
}

bool SCDelay::apply(SmartPtr<Sprite> pSprite) {
    return m_pTimer->isDone();
}

// ---- SCDelayController ----

SCDelayController::SCDelayController(float fDelay, SpriteController* pInner)
    : m_fDelay(fDelay), m_pInner(pInner) {}

SCDelayController::~SCDelayController() {
    // Covers a controller removed before its inner one finished; after settle the pointer is null
    // and the delete does nothing.
    delete m_pInner;
}

bool SCDelayController::settle(bool bDone) {
    if (bDone) {
        // Clearing the pointer along with the delete keeps the destructor from freeing it twice
        // and makes later update or finish calls return true.
        delete m_pInner;
        m_pInner = nullptr;
    }
    return bDone;
}

bool SCDelayController::update(float fDt, SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCDelayController::update");
    if (m_pInner == nullptr) {
        return true;
    }
    if (m_fDelay > 0.0f) {
        // With a delay of 0.05 and steps of 0.03, the first leaves 0.02 and returns false; the
        // second gives -0.01, so the inner controller starts and is updated by 0.01. The delay
        // then stays at or below 0, which sends later steps straight to the last line.
        m_fDelay -= fDt;
        if (m_fDelay > 0.0f) {
            return false;
        }
        // The wait ended in this step: the inner controller runs for the rest of it.
        m_pInner->start(pSprite);
        return settle(m_pInner->update(-m_fDelay, pSprite));
    }
    return settle(m_pInner->update(fDt, pSprite));
}

bool SCDelayController::finish(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCDelayController::finish");
    if (m_pInner == nullptr) {
        return true;
    }
    if (m_fDelay > 0.0f) {
        // Started here, so no later update starts it a second time.
        m_fDelay = 0.0f;
        m_pInner->start(pSprite);
    }
    // Whatever the inner finish returns is passed on; on false the inner controller is kept and
    // can still be updated.
    return settle(m_pInner->finish(pSprite));
}

// ---- SCWhenDone ----

SCWhenDone::SCWhenDone(SpriteController* pNext) : m_pNext(pNext) {}

SCWhenDone::~SCWhenDone() {
    delete m_pNext;
}

bool SCWhenDone::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCWhenDone::apply");
    if (!isOnlyController(pSprite, this)) {
        return false;
    }
    return finish(pSprite);
}

bool SCWhenDone::finish(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCWhenDone::finish");
    SpriteController* pNext = m_pNext;
    // Cleared before the hand-over, because from addController on the sprite owns the controller
    // and this destructor must not delete it. It also makes a second finish add nothing.
    m_pNext = nullptr;
    if (pNext != nullptr) {
        pSprite->addController(pNext);
    }
    return true;
}

// ---- SCQueue ----

SCQueue::SCQueue() {}

SCQueue::SCQueue(const ORV::List<SpriteController*>& lControllers) : m_lControllers(lControllers) {}

SCQueue::~SCQueue() {
    m_lControllers.clearAndDelete();
}

void SCQueue::add(SpriteController* pController) {
    m_lControllers.append(pController);
}

void SCQueue::start(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCQueue::start");
    if (!m_lControllers.isEmpty()) {
        m_lControllers.getFirst()->start(pSprite);
    }
}

bool SCQueue::update(float fDt, SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCQueue::update");
    if (m_lControllers.isEmpty()) {
        return true;
    }
    SpriteController* pFirst = m_lControllers.getFirst();
    if (pFirst->update(fDt, pSprite)) {
        // The queue still returns false after removing its last controller; the empty check above
        // reports done one update later.
        delete m_lControllers.removeFirst();
    }
    return false;
}

bool SCQueue::finish(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCQueue::finish");
    finishAll(m_lControllers, pSprite);
    return true;
}

// ---- SCSet ----

SCSet::SCSet(const ORV::List<SpriteController*>& lControllers) : m_lControllers(lControllers) {}

SCSet::~SCSet() {
    m_lControllers.clearAndDelete();
}

void SCSet::start(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSet::start");
    for (int i = 0; i < m_lControllers.getLength(); ++i) {
        m_lControllers.get(i)->start(pSprite);
    }
}

bool SCSet::update(float fDt, SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSet::update");
    int i = 0;
    while (i < m_lControllers.getLength()) {
        // After a removal the next controller has moved into index i, so i advances only when
        // nothing was removed; otherwise a controller would miss this step.
        if (m_lControllers.get(i)->update(fDt, pSprite)) {
            delete m_lControllers.removeAt(i);
        } else {
            ++i;
        }
    }
    // A set built from an empty list is therefore done at its first update.
    return m_lControllers.isEmpty();
}

bool SCSet::finish(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSet::finish");
    finishAll(m_lControllers, pSprite);
    return true;
}

// ---- Events and removal ----

SCCallback::SCCallback(ICallbackTarget* pTarget, int nId, int nData)
    : m_pTarget(pTarget), m_nId(nId), m_nData(nData) {}

bool SCCallback::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCCallback::apply");
    if (m_pTarget != nullptr) {
        m_pTarget->callback(m_nId, m_nData);
    }
    return true;
}

SCCallbackWhenDone::SCCallbackWhenDone(ICallbackTarget* pTarget, int nId, int nData)
    : m_pTarget(pTarget), m_nId(nId), m_nData(nData) {}

bool SCCallbackWhenDone::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCCallbackWhenDone::apply");
    // Counts without comparing pointers, unlike isOnlyController, so this also fires from inside a
    // composite that is the sprite's one controller.
    if (pSprite->getControllerCount() != 1) {
        return false;
    }
    if (m_pTarget != nullptr) {
        m_pTarget->callback(m_nId, m_nData);
    }
    return true;
}

bool SCRemove::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCRemove::apply");
    removeSpriteFromMode(pSprite);
    return true;
}

bool SCRemoveWhenDone::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCRemoveWhenDone::apply");
    if (pSprite->getControllerCount() != 1) {
        return false;
    }
    removeSpriteFromMode(pSprite);
    return true;
}
