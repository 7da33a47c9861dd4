// The game's own cost on its real archives: the game (QOXApp) started from its folder on SDL's
// dummy video and audio drivers with the Direct3D 7 renderer every player uses.
//   BM_PlayFrame/<workplace>: one play-screen frame of the main loop, the modes' logic for
//     16 ms and the frame drawn and presented, at a busy moment of a timed day (twenty seconds in: customers
//     waiting, drinking and leaving, the waitress idle).
//   BM_StartToFirstFrame: a new application from nothing to its first drawn frame (settings,
//     the nine archives and string tables, the video mode, the theme, the menu and its first
//     frame).
//   BM_WholeDay: a whole three-minute day frame by frame, logic and drawing, nobody serving;
//     reports the process's peak resident size (getrusage) before and after. Run it alone
//     (--benchmark_filter=BM_WholeDay) so that the peak is the day's own.
// The per-user folders are a temporary folder's; the link file the game opens when it ends is
// never handed to the desktop.
#include "bench_support.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"
#include "qox/app/entry.h"
#include "qox/app/qoxapp.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/sim/playmode.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const float kFrame = 1.0f / 60.0f;
const char* const kScenes[] = {"bar", "disco", "restaurant", "playa"};

bool noOpener(const char*) {
    return true;
}

// Once per process: the game's folder, the dummy drivers, temporary user folders.
void prepareProcess() {
    static bool s_bDone = false;
    if (s_bDone) {
        return;
    }
    s_bDone = true;
    qoxbench::useTempUserFolders("game_bench");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(QOX_GAME_DIR) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", QOX_GAME_DIR);
        std::exit(1);
    }
    setURLOpener(noOpener);
    GameApp::setConfigFile(kProductPrefix, kProductFolder);
}

// Back to the menu alone: the day, its statistics and whatever else is above the menu end,
// without focus hooks (the menu would force the name entry of a first start again).
void backToMenu(QOXApp* pApp) {
    pApp->setFocusHooksDisabled(true);
    while (pApp->getModeCount() > 1) {
        pApp->getTopMode()->endMode();
    }
    pApp->setFocusHooksDisabled(false);
}

// A started game with only its menu left on the stack (the name entry a first start forces
// is taken off).
QOXApp* startGame() {
    prepareProcess();
    QOXApp* pApp = new QOXApp();
    pApp->init();
    backToMenu(pApp);
    return pApp;
}

// The game shared by the frame and day benchmarks; one application at a time.
QOXApp* s_pGame = nullptr;

QOXApp* game() {
    if (s_pGame == nullptr) {
        s_pGame = startGame();
    }
    return s_pGame;
}

void releaseGame() {
    delete s_pGame;
    s_pGame = nullptr;
}

// One frame of the main loop (logic, events, drawing, presenting) for 16 ms of game time
// (plus the moment the call itself takes), without waiting for the frame period. The main
// loop's frame counter is what tells the renderer which textures are up to date, so frames go
// through it rather than through update and renderFrame.
void frame(QOXApp* pApp) {
    int nLast = pApp->getTicks() - 16;
    int nNext = 0;
    pApp->runFrame(nLast, nNext, false);
}

// A day at the workplace, ready and on top (the loading dialog gone).
PlayMode* startDay(QOXApp* pApp, QOXPlayer* pPlayer, const char* pScene, int nMinutes) {
    PlayMode* pPlay = new PlayMode(pScene, 1, 1, pPlayer, nMinutes);
    pApp->startMode(pPlay);
    for (int i = 0; i < 600 && (!pPlay->isReady() || pApp->getTopMode() != pPlay); ++i) {
        pApp->update(kFrame);
    }
    return pPlay;
}

long maxResidentKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_PlayFrame(benchmark::State& state) {
    QOXApp* pApp = game();
    QOXPlayer player;
    PlayMode* pPlay = startDay(pApp, &player, kScenes[state.range(0)], 15);
    if (!pPlay->isReady()) {
        state.SkipWithError("the play screen did not get ready");
        return;
    }
    // Twenty seconds into the day: the floor is full.
    for (int i = 0; i < 20 * 60; ++i) {
        pApp->update(kFrame);
    }
    frame(pApp); // the textures of everything on the floor uploaded
    for (auto _ : state) {
        frame(pApp);
    }
    state.counters["customers"] = [&] {
        int n = 0;
        for (auto* p = pPlay->getPlayState()->m_lCharacters.getHeadNode(); p; p = p->next) {
            n += p->value ? 1 : 0;
        }
        return n;
    }();
    state.SetLabel(kScenes[state.range(0)]);
    backToMenu(pApp);
}
BENCHMARK(BM_PlayFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame(benchmark::State& state) {
    prepareProcess();
    releaseGame();
    for (auto _ : state) {
        QOXApp* pApp = new QOXApp();
        pApp->init();
        int nLast = pApp->getTicks(), nNext = 0;
        pApp->runFrame(nLast, nNext, false);
        state.PauseTiming();
        delete pApp;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WholeDay(benchmark::State& state) {
    for (auto _ : state) {
        QOXApp* pApp = game();
        const long nBefore = maxResidentKiB();
        QOXPlayer player;
        startDay(pApp, &player, "bar", 3);
        int nFrames = 0;
        // Three minutes and the clean-up, until the day's statistics are on top.
        while (nFrames < 4 * 60 * 60 && dynamic_cast<GameStatsMode*>(pApp->getTopMode()) == nullptr) {
            frame(pApp);
            ++nFrames;
        }
        const long nAfter = maxResidentKiB();
        state.counters["frames"] = nFrames;
        state.counters["peak_before_MiB"] = nBefore / 1024.0;
        state.counters["peak_day_MiB"] = nAfter / 1024.0;
        backToMenu(pApp);
    }
}
BENCHMARK(BM_WholeDay)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
