// SDLTheoraVideo: whole test videos decoded, converted through the YUV tables and published,
// one frame per update, without sound (the 4:2:0 block path and the per-pixel 4:4:4 path).
#include "bench_support.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/sdl/sdl_platform.h"
#include "fenlow/sdl/sdl_theora.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// An application on the SDL platform (for its image factory; nothing is started), its per-user
// folders in a temporary folder and logging off.
GameApp* makeApp() {
    static GameApp* s_pApp = nullptr;
    if (s_pApp == nullptr) {
        qoxbench::useTempUserFolders("sdl_theora_bench");
        GameApp::disableLogging();
        s_pApp = new GameApp();
        s_pApp->setPlatform(new SDLPlatform());
    }
    return s_pApp;
}

void playWhole(benchmark::State& state, const char* pName) {
    makeApp();
    const std::string sPath = std::string(QOX_SOURCE_DIR) + "/fenlow/tests/data/video/" + pName;
    int nFrames = 0;
    for (auto _ : state) {
        SDLTheoraVideo player;
        if (!player.open(sPath.c_str())) {
            state.SkipWithError("cannot open the video");
            return;
        }
        while (!player.isFinished()) {
            if (player.update(0.04f) != nullptr) {
                ++nFrames;
            }
        }
    }
    state.SetItemsProcessed(nFrames);
}

void BM_Play420(benchmark::State& state) {
    playWhole(state, "grey420_silent.ogv");
}
BENCHMARK(BM_Play420);

void BM_Play444(benchmark::State& state) {
    playWhole(state, "solid444_stereo48.ogv");
}
BENCHMARK(BM_Play444);

} // namespace

BENCHMARK_MAIN();
