/*
 * Advances a sprite's controllers through its mode's ticks, or finishes them at once without any
 * tick.
 */
#include "support/controller_steps.h"

namespace qoxtest {

void runControllerStep(GameMode& mode, Sprite& sprite, int nTicks, float fDt) {
    if (nTicks == kFinish) {
        sprite.finishControllers();
        return;
    }
    for (int i = 0; i < nTicks; ++i) {
        mode.tick(fDt);
    }
}

} // namespace qoxtest
