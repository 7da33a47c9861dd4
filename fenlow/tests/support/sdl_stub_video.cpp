/*
 * Opens video surfaces through SDL itself: init starts the video subsystem, trySetMode makes the
 * surface, and getBitsPerPixel reads its depth, or 0 while there is none.
 */
#include "support/sdl_stub_video.h"

#include <SDL.h>

namespace qoxtest {

void DummySDLVideo::init(ORV::SmartPtr<Image> pIcon) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    setIcon(pIcon);
}

int DummySDLVideo::getBitsPerPixel() {
    SDL_Surface* pScreen = SDL_GetVideoSurface();
    return pScreen != nullptr ? pScreen->format->BitsPerPixel : 0;
}

bool DummySDLVideo::trySetMode(int nW, int nH, int nBpp, bool bFullscreen, int nFlags, int nSDLFlags) {
    return SDL_SetVideoMode(nW, nH, nBpp, nSDLFlags) != nullptr;
}

} // namespace qoxtest
