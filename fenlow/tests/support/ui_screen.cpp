/*
 * Renders into SDL's screen surface and reads the result back from there. The constructor picks
 * the SDL driver, starts the renderer and sets the mode; pixel and save then look at the surface
 * SDL currently holds, not at a copy.
 */
#include "support/ui_screen.h"

#include "fenlow/sdl/sdl_d3d7video.h"
#include "fenlow/softd3d/softdisplay.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace qoxtest {

DummyScreen::DummyScreen(int nW, int nH) : m_pDriver(nullptr) {
    // Must come before init, because SDL reads the variable when its video subsystem starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    m_pDriver = new D3D7VideoDriver();
    m_pDriver->init(ORV::SmartPtr<Image>());
    m_pDriver->setVideoMode(nW, nH, 0);
}

DummyScreen::~DummyScreen() {
    delete m_pDriver;
    SoftDisplay::resetSimulation();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DummyScreen::render() {
    m_pDriver->renderFrame();
}

Color DummyScreen::pixel(int nX, int nY) const {
    SDL_Surface* pScreen = SDL_GetVideoSurface();
    if (pScreen == nullptr || nX < 0 || nY < 0 || nX >= pScreen->w || nY >= pScreen->h) {
        // Alpha 0 tells a miss from a presented pixel, whose alpha is 255.
        return Color(0, 0, 0, 0);
    }
    SDL_LockSurface(pScreen);
    const uint8_t* p =
        static_cast<uint8_t*>(pScreen->pixels) + nY * pScreen->pitch + nX * pScreen->format->BytesPerPixel;
    Uint32 nRaw = 0;
    // Copies just the pixel's own bytes, so reading a 3-byte pixel at the end of the surface stays
    // inside it.
    std::memcpy(&nRaw, p, pScreen->format->BytesPerPixel);
    SDL_UnlockSurface(pScreen);
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(nRaw, pScreen->format, &r, &g, &b);
    return Color(r, g, b, 255);
}

bool DummyScreen::save(const std::string& sName) const {
    const std::string sPath = std::string(QOX_TEST_OUT_DIR) + "/" + sName + ".bmp";
    return SDL_GetVideoSurface() != nullptr && SDL_SaveBMP(SDL_GetVideoSurface(), sPath.c_str()) == 0;
}

} // namespace qoxtest
