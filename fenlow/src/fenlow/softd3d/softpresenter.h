// ISoftPresenter: how the software 3D device reaches the screen. The display asks it what mode
// the screen is in and hands it finished frames; the platform's video driver implements it over
// its window system, so the device itself needs none.
#pragma once

#include <cstdint>

class ISoftPresenter {
public:
    virtual ~ISoftPresenter() {}

    // Size and bits per pixel of the screen the frames are shown on; false when there is none.
    virtual bool getScreenMode(int* pW, int* pH, int* pBpp) = 0;
    // Shows nW x nH pixels (0x00RRGGBB, nPitch bytes per row) with their top-left corner at
    // (nDstX, nDstY) of the screen, clipped to it. bWholeFrame: the frame of a flip chain (the
    // whole screen changes at once); otherwise only that rectangle changed. False when the
    // screen could not take the pixels.
    virtual bool present(const uint32_t* pPixels, int nPitch, int nW, int nH, int nDstX, int nDstY,
                         bool bWholeFrame) = 0;
};
