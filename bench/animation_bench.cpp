// Animated sprites stepping through their frames as the main loop drives them, and the script
// loader reading a script of cheap commands (sequences, properties, defines and conditions).
#include "bench_support.h"
#include "fenlow/animation/animationrw.h"
#include "fenlow/animation/animsprite.h"
#include "fenlow/app/gameapp.h"
#include "orv2/resource.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Frames without pictures: a sprite that shows them stays visible and steps like any other.
ORV::SmartPtr<Animation> makeAnimation(int nFrames) {
    ORV::SmartPtr<Animation> pAnim(new Animation(12));
    pAnim->addSequence("walk", true, 12);
    for (int i = 0; i < nFrames; ++i) {
        // The third argument cycles through 1, 2 and 3, so eight frames get 1, 2, 3, 1, 2, 3, 1,
        // 2.
        pAnim->addFrame("walk", ORV::SmartPtr<Image>(), 1 + i % 3);
    }
    // One frame in the middle carries a property (frame 4 of 8), so a full pass through the
    // sequence meets frames with and without one.
    pAnim->setFrameProp("walk", nFrames / 2, "doaction", "1");
    return pAnim;
}

// The sprites share one Animation and differ only in their own playing state. All setup stays
// outside the timed loop, and an item is one sprite updated once.
void BM_AnimSpriteUpdate(benchmark::State& state) {
    ORV::SmartPtr<Animation> pAnim = makeAnimation(8);
    std::vector<ORV::SmartPtr<AnimSprite>> sprites;
    for (int i = 0; i < state.range(0); ++i) {
        ORV::SmartPtr<AnimSprite> pSprite(new AnimSprite(ORV::SmartPtr<Animation>(), 0, 0, 0));
        pSprite->setAnimation(pAnim);
        pSprite->play("walk", 0, -1);
        pSprite->setVisible(true);
        // Start frame and time offset have coprime periods, 8 and 7, so 56 sprites pass before a
        // combination repeats and the frame changes are spread over the updates. Sprite 9 starts
        // at frame 1 with 0.03. The 8 has to match the frame count given to makeAnimation.
        pSprite->setFrame(i % 8, 0.01f * (i % 7 + 1));
        sprites.push_back(pSprite);
    }
    for (auto _ : state) {
        int nChanged = 0;
        for (auto& pSprite : sprites) {
            nChanged += pSprite->update(1.0f / 60.0f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nChanged);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimSpriteUpdate)->Arg(100)->Arg(1000);

// An application without platform (scripts only), its per-user folders in a temporary folder.
GameApp* makeApp() {
    // Created once and kept until the process ends, because the library calls a benchmark function
    // several times, for each size and while it settles on an iteration count. The folders are
    // redirected before the application is constructed.
    static GameApp* s_pApp = nullptr;
    if (s_pApp == nullptr) {
        qoxbench::useTempUserFolders("animation_bench");
        GameApp::disableLogging();
        s_pApp = new GameApp();
        s_pApp->setFrameRate(60);
    }
    return s_pApp;
}

void BM_LoaderCheapCommands(benchmark::State& state) {
    GameApp* pApp = makeApp();
    std::string sScript = "define SIDE left\n";
    for (int i = 0; i < state.range(0); ++i) {
        // The names wrap after 20 rounds, so with 100 rounds each sequence name comes up five
        // times.
        sScript += "seq walk_" + std::to_string(i % 20) + " loop fps 12\n";
        sScript += "prop side (SIDE)  # which way\n";
        sScript += "if == (0) big\nprop size (0)\nelse\nprop size small\nendif\n";
    }
    // Static like the application it is added to, so repeated calls do not pile up providers.
    static ORV::MemoryResourceProvider* s_pScripts = nullptr;
    if (s_pScripts == nullptr) {
        s_pScripts = new ORV::MemoryResourceProvider();
        pApp->addResourceProvider(s_pScripts, true);
    }
    // The resource holds exactly the script's bytes; no terminating zero is copied.
    ORV::SmartPtr<ORV::Resource> pRes(new ORV::Resource(static_cast<int>(sScript.size()), nullptr, true));
    std::memcpy(pRes->getData(), sScript.data(), sScript.size());
    s_pScripts->add("bench.anim", pRes);
    ORV::List<ORV::String> lParams;
    // This is the word the script's if compares (0) with.
    lParams.append("big");
    for (auto _ : state) {
        // A fresh loader for each pass, so nothing defined in one pass carries over into the next;
        // its construction is part of the measured time.
        ORV::SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
        pLoader->setParams(lParams);
        ORV::SmartPtr<Animation> pAnim = pLoader->load("bench.anim");
        benchmark::DoNotOptimize(pAnim.get());
    }
    // Each round writes seven lines: seq, prop, if, prop, else, prop and endif. The single define
    // at the top is not counted.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 7);
}
BENCHMARK(BM_LoaderCheapCommands)->Arg(100)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
