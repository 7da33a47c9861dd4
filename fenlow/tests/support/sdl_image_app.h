// An application on the fake drivers whose platform hands out the SDL platform's image factory,
// so images are real SDL surfaces decoded by SDL_image: the factory is the image cache's loader
// and the fake video driver reports the SDL video drivers' pixel layouts.
#pragma once

#include "fenlow/sdl/sdl_image.h"
#include "support/app_harness.h"

namespace qoxtest {

// The layouts of the SDL video drivers: RGB bytes, and RGBA bytes.
extern const PixelFormat kSdlOpaqueFormat;
extern const PixelFormat kSdlAlphaFormat;

class SdlImageApp {
public:
    SdlImageApp();
    ~SdlImageApp();
    SdlImageApp(const SdlImageApp&) = delete;
    SdlImageApp& operator=(const SdlImageApp&) = delete;

    AppHarness& harness() { return m_harness; }
    GameApp& app() { return m_harness.app(); }
    SDLImageFactory& factory() { return m_factory; }

private:
    SDLImageFactory m_factory; // outlives the harness's platform, which does not own it
    AppHarness m_harness;      // the application on fake drivers
};

} // namespace qoxtest
