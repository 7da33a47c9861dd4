// Table-driven controller tests run a case as steps: a number of ticks of the case's time step
// on the sprite's mode, or one Sprite::finishControllers, then a check of the sprite.
#pragma once

#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/sprite.h"

namespace qoxtest {

// The tick count of a step that finishes the sprite's controllers instead of ticking.
const int kFinish = -1;

// Ticks the mode nTicks times by fDt, or with kFinish finishes the sprite's controllers.
void runControllerStep(GameMode& mode, Sprite& sprite, int nTicks, float fDt);

} // namespace qoxtest
