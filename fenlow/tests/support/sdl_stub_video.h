// Stand-ins for a 3D SDL video driver, for tests of what SDL3DVideoDriverBase and the SDL
// platform do around a driver. StubSDLVideo sets no mode, makes no device and draws nothing:
// tests derive from it and override only the hooks they watch. DummySDLVideo sets its modes
// with SDL itself, so under SDL's dummy video driver it opens a real (invisible) video surface.
#pragma once

#include "fenlow/graphics/sprite.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/sdl/sdl_video_base.h"

namespace qoxtest {

class StubSDLVideo : public SDL3DVideoDriverBase {
public:
    void init(ORV::SmartPtr<Image> pIcon) override {}
    void shutdown() override {}
    const char* getName() override { return "Stub SDL video"; }
    bool isAvailable() override { return true; }
    int getBitsPerPixel() override { return 32; }
    void flipScreen() override {}
    void clear(Color) override {}
    void clearAll(Color) override {}
    void setViewOrigin(int, int) override {}
    void createDevice() override {}
    // Every mode fails.
    bool trySetMode(int, int, int, bool, int, int) override { return false; }
    Point getDesktopSize() override { return Point(0, 0); }
    void prepareSDLImage(SDLImage*) override {}
    bool uploadImage(Surface*) override { return false; }
    void drawSprite(Sprite*) override {}
    DrvImageData* createImageData() override { return nullptr; }
    DrvSurfaceData* createSurfaceData() override { return nullptr; }
    void createTexture(Drv3DTileData*, int, DrvSurfaceData*, Surface*, int, int, int, int, int,
                       bool) override {}
    void applyRenderStates() override { setRenderStatesChanged(false); }
};

// Starts SDL's video subsystem and keeps the icon at init; the depth is the video surface's and
// the desktop SDL's own reading.
class DummySDLVideo : public StubSDLVideo {
public:
    void init(ORV::SmartPtr<Image> pIcon) override;
    const char* getName() override { return "SDL dummy"; }
    int getBitsPerPixel() override;
    bool trySetMode(int nW, int nH, int nBpp, bool bFullscreen, int nFlags, int nSDLFlags) override;
    Point getDesktopSize() override { return getSDLDesktopSize(); }
};

} // namespace qoxtest
