/*
 * Splits a controller's frame into moving the clock and showing the state, so that ordinary frames
 * and the jump to the end share one path.
 */
#include "fenlow/graphics/spritecontroller.h"

#include "orv2/error.h"

// ---- SpriteController ----

SpriteController::SpriteController() : m_pTimer(new Timer(0.0f, 0)) {}

void SpriteController::start(ORV::SmartPtr<Sprite> pSprite) {}

bool SpriteController::apply(ORV::SmartPtr<Sprite> pSprite) {
    return false;
}

bool SpriteController::update(float fDt, ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SpriteController::update");
    m_pTimer->advance(fDt);
    return apply(pSprite);
}

bool SpriteController::finish(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SpriteController::finish");
    // Goes through the virtual update, so an override receives the remaining time as one step.
    return update(m_pTimer->getRemaining(), pSprite);
}
