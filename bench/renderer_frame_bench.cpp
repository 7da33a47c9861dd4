// The renderer's whole frame on SDL's dummy video driver: the Direct3D 7 renderer walks a mode's
// sprite layers, looks up each image's texture tiles, draws them through the software device
// and presents the back buffer into SDL's screen surface. The scene is renderer_bench's
// reference frame (640 x 480 opaque background, 100 sprites of 32 to 128 pixels, a tenth turned
// or scaled, half with partial alpha). A second scene of 100 one-pixel sprites on no background
// leaves what a frame costs besides filling pixels: the walk, the tile lookup, the device's
// set-up per draw and presenting.
#include "bench_support.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/sdl/sdl_d3d7video.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/sdl/sdl_platform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// The application on the SDL platform with the Direct3D 7 renderer in a 640 x 480 window of
// the dummy video driver; its per-user folders in a temporary folder and logging off.
D3D7VideoDriver* makeDriver() {
    static D3D7VideoDriver* s_pDriver = nullptr;
    if (s_pDriver == nullptr) {
        qoxbench::useTempUserFolders("renderer_frame_bench");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        GameApp::disableLogging();
        GameApp* pApp = new GameApp();
        SDLPlatform* pPlatform = new SDLPlatform();
        pApp->setPlatform(pPlatform);
        s_pDriver = new D3D7VideoDriver();
        pPlatform->setVideoDriver(s_pDriver);
        s_pDriver->init(ORV::SmartPtr<Image>());
        if (!s_pDriver->setVideoMode(640, 480, 0)) {
            std::fprintf(stderr, "no video mode\n");
            std::exit(1);
        }
    }
    return s_pDriver;
}

ORV::SmartPtr<SDLImage> makeImage(int nW, int nH, bool bAlpha, Color (*fnPixel)(int, int, int, int, int),
                                  int nSeed) {
    ORV::SmartPtr<SDLImage> pImage(new SDLImage(nW, nH, bAlpha, false));
    pImage->lock();
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            pImage->writePixel(x, y, fnPixel(x, y, nW, nH, nSeed));
        }
    }
    pImage->unlock();
    return pImage;
}

Color backgroundPixel(int x, int y, int, int, int) {
    return Color((x * 3) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF, 255);
}

// A soft disc, opaque in the middle for odd seeds, fading out for even ones.
Color discPixel(int x, int y, int nW, int nH, int nSeed) {
    const float dx = (x + 0.5f) / nW - 0.5f;
    const float dy = (y + 0.5f) / nH - 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy) * 2.0f;
    const int a = d >= 1.0f ? 0 : (nSeed % 2 == 0 ? int(255 * (1.0f - d)) : 255);
    return Color((nSeed * 37) & 0xFF, (x * 2) & 0xFF, (y * 2) & 0xFF, a);
}

void frame(benchmark::State& state, bool bTiny) {
    makeDriver();
    GameApp* pApp = GameApp::get();
    GameMode* pMode = new GameMode();
    pMode->setFlags(GameMode::kActive | GameMode::kVisible);
    pApp->startMode(pMode);
    if (!bTiny) {
        pMode->addSprite(
            new Sprite(ORV::SmartPtr<Image>(makeImage(640, 480, false, backgroundPixel, 0)), 0, 0, 0));
    }
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> size(32, 128);
    std::uniform_real_distribution<float> pos(0.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        const int nW = bTiny ? 1 : size(rng);
        const int nH = bTiny ? 1 : size(rng);
        ORV::SmartPtr<Sprite> pSprite(new Sprite(ORV::SmartPtr<Image>(makeImage(nW, nH, true, discPixel, i)),
                                                 int(pos(rng) * 640) - nW / 2, int(pos(rng) * 480) - nH / 2,
                                                 1));
        if (i % 10 == 3) {
            pSprite->setRotation(25.0f + float(i));
        }
        if (i % 10 == 7) {
            pSprite->setScale(1.5f);
        }
        if (i % 2 == 0) {
            pSprite->setAlpha(0.75f);
        }
        pMode->addSprite(pSprite);
    }
    // The application's own frame (mode ticks, events, drawing, presenting), without waiting for
    // the frame period. The first uploads the textures.
    int nLast = pApp->getTicks();
    int nNext = 0;
    pApp->runFrame(nLast, nNext, false);
    for (auto _ : state) {
        nNext = 0;
        pApp->runFrame(nLast, nNext, false);
    }
    pApp->popTopMode();
}

void BM_DriverFrame(benchmark::State& state) {
    frame(state, false);
}
BENCHMARK(BM_DriverFrame)->Unit(benchmark::kMillisecond);

void BM_DriverFrameTinySprites(benchmark::State& state) {
    frame(state, true);
}
BENCHMARK(BM_DriverFrameTinySprites)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
