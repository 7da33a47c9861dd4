// The real renderer (D3D7VideoDriver on the software device) on SDL's dummy video driver, for
// tests that look at what the application's modes show: it draws the modes of the running
// application into SDL's screen surface, reads pixels back and writes frames as BMP files into
// the test output folder for a person to look at. The application's images must be SDL images
// (SdlImageApp, VirtualPlatform::withSdlImages).
#pragma once

#include "fenlow/core/color.h"

#include <string>

class D3D7VideoDriver;

namespace qoxtest {

class DummyScreen {
public:
    // Sets SDL_VIDEODRIVER to "dummy" and a nW x nH window mode.
    DummyScreen(int nW, int nH);
    ~DummyScreen();
    DummyScreen(const DummyScreen&) = delete;
    DummyScreen& operator=(const DummyScreen&) = delete;

    // Draws one frame of the application's modes and presents it.
    void render();
    // A presented pixel (alpha 255).
    Color pixel(int nX, int nY) const;
    // Writes the presented frame as "<QOX_TEST_OUT_DIR>/<name>.bmp"; false when it cannot.
    bool save(const std::string& sName) const;
    // The renderer, for a test that lends it to an application as its video driver (and takes
    // it back before the application goes: the screen owns it).
    D3D7VideoDriver* driver() const { return m_pDriver; }

private:
    D3D7VideoDriver* m_pDriver; // owned
};

} // namespace qoxtest
