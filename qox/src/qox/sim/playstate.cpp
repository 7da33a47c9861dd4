/*
 * Builds and destroys the day record with the pointees' headers included, since playstate.h only
 * forward-declares them.
 */
#include "qox/sim/playstate.h"

#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

PlayState::PlayState() {}

PlayState::~PlayState() {}
