/*
 * Keeps one factory for the whole program, which both installing a player and making a control go
 * through.
 */
#include "fenlow/flashctl/flashcontrol.h"

#include "orv2/error.h"

namespace {

// There is no Flash player on this platform.
IFlashControl* createNoPlayer() {
    return nullptr;
}

FlashControlFactory& factoryInUse() {
    static FlashControlFactory s_factory(createNoPlayer);
    return s_factory;
}

} // namespace

void setFlashControlFactory(const FlashControlFactory& factory) {
    ORV_TRACE("setFlashControlFactory");
    // Calling an empty std::function throws, so an empty one is never stored.
    factoryInUse() = factory ? factory : FlashControlFactory(createNoPlayer);
}

IFlashControl* createFlashControl() {
    ORV_TRACE("createFlashControl");
    return factoryInUse()();
}
