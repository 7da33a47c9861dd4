// A mode's per-frame sprite work: re-sorting sprites by z among many layers, adding and removing
// sprites, and the controller tick over many controlled sprites.
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/spritecontroller.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Moves its sprite one pixel per update; never done.
class Drift : public SpriteController {
public:
    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override {
        pSprite->setPosition(Point(pSprite->getPosition().x + 1.0f, 0.0f));
        return false;
    }
};

// nSprites sprites spread over nLayers z values.
void fill(GameMode& mode, std::vector<ORV::SmartPtr<Sprite>>& sprites, int nSprites, int nLayers) {
    for (int i = 0; i < nSprites; ++i) {
        sprites.push_back(mode.addSprite(new Sprite(0, 0, i % nLayers)));
    }
}

void BM_ResortZ(benchmark::State& state) {
    GameMode mode;
    std::vector<ORV::SmartPtr<Sprite>> sprites;
    const int nLayers = int(state.range(1));
    fill(mode, sprites, int(state.range(0)), nLayers);
    int i = 0;
    for (auto _ : state) {
        Sprite* pSprite = sprites[size_t(i) % sprites.size()];
        pSprite->setZ((pSprite->getZ() + 7) % nLayers);
        ++i;
    }
}
BENCHMARK(BM_ResortZ)->Args({1000, 10})->Args({1000, 100})->Args({10000, 100});

void BM_AddRemove(benchmark::State& state) {
    GameMode mode;
    std::vector<ORV::SmartPtr<Sprite>> sprites;
    fill(mode, sprites, int(state.range(0)), 50);
    ORV::SmartPtr<Sprite> pExtra = new Sprite(0, 0, 25);
    for (auto _ : state) {
        mode.addSprite(pExtra);
        mode.removeSprite(pExtra);
    }
}
BENCHMARK(BM_AddRemove)->Arg(100)->Arg(10000);

void BM_TickControllers(benchmark::State& state) {
    GameMode mode;
    std::vector<ORV::SmartPtr<Sprite>> sprites;
    fill(mode, sprites, int(state.range(0)), 20);
    for (const ORV::SmartPtr<Sprite>& pSprite : sprites) {
        pSprite->addController(new Drift());
    }
    for (auto _ : state) {
        mode.tick(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickControllers)->Arg(100)->Arg(1000);

} // namespace
BENCHMARK_MAIN();
