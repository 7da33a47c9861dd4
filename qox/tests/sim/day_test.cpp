// Whole days on the repository's generated content (PNG pictures decoded by SDL_image), run by
// the real main loop on the virtual-clock platform with one seed. A scripted player watches the
// floor and acts as a person does, by pointer moves and clicks only: it takes a mug from a
// coaster, fills it, serves the customer who waits longest, takes empty mugs back, washes them
// and walks over the money left on the spots. The day is checked as it runs (mugs held once,
// customers of one tag never together) and at its end (the customers served, the sound stream
// and the money, counted up by the statistics that end it), the same seed gives the same day,
// and a frame of a day in progress in each workplace is written as a picture.
#include "qox/sim/playmode.h"

#include "qox/app/helpers.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"
#include "qox/sim/spawnmanager.h"
#include "qox/sim/waitress.h"

#include "support/play_fixture.h"
#include "support/virtual_platform.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/sdl/sdl_truetype.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using qoxtest::ScriptedEvent;

namespace {

const char* const kArchives[] = {"lang_en", "common", "chars0", "chars1",
                                 "scene0",  "scene1", "scene2", "scene3"};

// The play screen, telling the test when it ends itself (it is deleted soon after) and the
// money it ended with.
class ObservedPlay : public PlayMode {
public:
    ObservedPlay(const char* pScene, int nMinutes) : PlayMode(pScene, 1, 1, nullptr, nMinutes) {}
    void exitPlay() override {
        if (!*m_pEnded) {
            *m_pEnded = true;
            *m_pFinalSales = getPlayState()->m_nSales;
            *m_pEarnings = getPlayState()->m_nDayEarnings;
            getApp()->quit(0);
        }
        PlayMode::exitPlay();
    }
    bool* m_pEnded = nullptr;     // set when it ends; outlives it
    int* m_pFinalSales = nullptr; // the day's sales then; outlives it
    int* m_pEarnings = nullptr;   // the earnings the statistics counted; outlives it
};

// The game on the generated content, playing one timed day of the workplace on medium.
class DayApp : public GameApp {
public:
    DayApp(const std::string& sScene, unsigned nSeed, int nMinutes)
        : m_sScene(sScene), m_nSeed(nSeed), m_nMinutes(nMinutes) {}
    void init() override {
        setPlatform(m_pPlatform);
        useAudioDriver(m_pPlatform->m_pAudio, false, true);
        connectResourceCaches();
        std::string sData = std::string(QOX_SOURCE_DIR) + "/qox/content/data";
        for (const char* pArchive : kArchives) {
            struct stat st;
            std::string sDir = sData + "/" + pArchive;
            if (stat(sDir.c_str(), &st) == 0) {
                addResourceFolder(sDir.c_str(), false);
            }
        }
        // The game's theme and texts, for the loading dialog and the statistics.
        registerTrueTypeFontFactory();
        addBuiltinResources();
        // The theme's TrueType fonts, which the data build packs from Debian's fonts-dejavu-core.
        addResourceFolder("/usr/share/fonts/truetype/dejavu", false);
        ORV::SmartPtr<Theme> pTheme = new Theme();
        pTheme->load("bubble.theme");
        setTheme(pTheme);
        pTheme->addFont("Theme::Button", pTheme->getFont("Theme::Default"));
        loadStringTable("messages.txt");
        setGameSeed(m_nSeed);
        m_pPlay = new ObservedPlay(m_sScene.c_str(), m_nMinutes);
        m_pPlay->m_pEnded = &m_bEnded;
        m_pPlay->m_pFinalSales = &m_nFinalSales;
        m_pPlay->m_pEarnings = &m_nEarnings;
        startMode(m_pPlay);
    }
    qoxtest::VirtualPlatform* m_pPlatform = qoxtest::VirtualPlatform::withSdlImages();
    ObservedPlay* m_pPlay = nullptr; // deleted by the application once it has ended
    bool m_bEnded = false;           // the play screen ended itself
    int m_nFinalSales = 0;           // its sales then
    int m_nEarnings = 0;             // the day's earnings then
    std::string m_sScene;
    unsigned m_nSeed;
    int m_nMinutes;
};

// What one day did.
struct DayRecord {
    std::vector<std::string> vSeated; // customer types in the order they sat down
    std::vector<std::string> vSounds; // samples played
    int nSales = 0;                   // money at the end
    int nEarnings = 0;                // the earnings the statistics counted
    int nCleanMugs = -1;              // clean and empty mugs the statistics counted; -1 none shown
    int nServed = 0;                  // serves the player made to waiting customers
    int nClicks = 0;                  // clicks made
    std::string sFault;               // the first broken rule seen during the day
    bool bEnded = false;              // the play screen ended itself after the day
    bool operator==(const DayRecord& o) const {
        return vSeated == o.vSeated && vSounds == o.vSounds && nSales == o.nSales && nServed == o.nServed &&
               nClicks == o.nClicks;
    }
};

// The scripted player: every pump it looks at the floor; when the waitress is free and its last
// click has been taken, it decides on the next click. At pump nShotPump a frame is written to
// sShot (when given). The day runs until the play screen ends or nMaxPumps.
DayRecord playDay(const std::string& sScene, unsigned nSeed, int nMinutes, int nMaxPumps,
                  const std::string& sShot = "", int nShotPump = -1) {
    DayRecord record;
    qoxtest::TempUser user;
    DayApp app(sScene, nSeed, nMinutes);
    qoxtest::VirtualPlatform& platform = *app.m_pPlatform;
    int nNextFree = 0;  // no decision before this pump (the last click is still on its way)
    bool bGone = false; // the play screen has ended (and may be deleted) or the run stops
    std::vector<ORV::SmartPtr<Character>> vKnown;
    auto fault = [&](const std::string& s) {
        if (record.sFault.empty()) {
            record.sFault = s;
        }
    };
    auto click = [&](int nPump, int nX, int nY) {
        platform.at(nPump + 1, ScriptedEvent::move(nX, nY));
        platform.at(nPump + 2, ScriptedEvent::down(1, nX, nY));
        platform.at(nPump + 3, ScriptedEvent::up(1, nX, nY));
        nNextFree = nPump + 12;
        ++record.nClicks;
    };
    platform.m_onPump = [&](int nPump) {
        if (bGone) {
            return;
        }
        if (app.m_bEnded) {
            bGone = true;
            return;
        }
        PlayMode& mode = *app.m_pPlay;
        record.nSales = mode.getPlayState()->m_nSales;
        if (nPump >= nMaxPumps) {
            app.quit(0);
            bGone = true;
            return;
        }
        // The day's statistics: "ok" once they are counted up.
        if (GameStatsMode* pStats = dynamic_cast<GameStatsMode*>(app.getTopMode())) {
            record.nCleanMugs = pStats->getCleanCount();
            if (pStats->getStage() >= 4 && nPump >= nNextFree && platform.pending() == 0) {
                Rect r = pStats->getOkButton()->getScreenRect();
                click(nPump, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            }
            return;
        }
        if (!mode.isReady()) {
            return;
        }
        PlayState& state = *mode.getPlayState();
        Waitress& rovia = *state.m_pWaitress;
        // The customers who sat down since the last pump, and no two sharing a tag.
        std::set<std::string> tags;
        vKnown.resize(state.m_lCharacters.getLength());
        for (int i = 0; i < state.m_lCharacters.getLength(); ++i) {
            ORV::SmartPtr<Character> c = state.m_lCharacters.get(i);
            if (c && c != vKnown[i]) {
                record.vSeated.push_back(c->getName().c_str());
            }
            vKnown[i] = c;
            if (!c) {
                continue;
            }
            SpawnManager* pSpawner = mode.getSpawner();
            const CharacterInfo& info =
                *pSpawner->getInfos().get(pSpawner->findTypeIndex(c->getName().c_str()));
            for (auto* t = info.m_lTags.getHeadNode(); t; t = t->next) {
                if (!tags.insert(t->value.c_str()).second) {
                    fault("two customers tagged " + std::string(t->value.c_str()) + " at pump " +
                          std::to_string(nPump));
                }
            }
        }
        // Every mug in exactly one holder.
        for (auto* p = state.m_lMugs.getHeadNode(); p; p = p->next) {
            int nHolders = 0;
            for (auto* s = state.m_lGlassSpots.getHeadNode(); s; s = s->next) {
                nHolders += s->value->getMug() == p->value;
            }
            for (auto* s = state.m_lCharSpots.getHeadNode(); s; s = s->next) {
                nHolders += s->value->getMug() == p->value;
            }
            for (int h = 0; h < 2; ++h) {
                nHolders += rovia.getMug(h) == p->value;
            }
            if (nHolders != 1) {
                fault("a mug in " + std::to_string(nHolders) + " holders at pump " + std::to_string(nPump));
            }
        }
        if (nPump == nShotPump && !sShot.empty()) {
            qoxtest::writeFrame(mode, sShot);
        }
        if (nPump < nNextFree || !mode.isWaitressFree() || mode.getQueuedClickCount() > 0 ||
            platform.pending() > 0) {
            return;
        }
        // The player's decision.
        ORV::SmartPtr<Mug> pHeld = rovia.getMug(H_RIGHT) ? rovia.getMug(H_RIGHT) : rovia.getMug(H_LEFT);
        int nX, nY;
        auto clickTarget = [&](IActionTarget* pTarget, const Rect& area) {
            if (qoxtest::pointFor(mode, pTarget, area, nX, nY)) {
                click(nPump, nX, nY);
                return true;
            }
            return false;
        };
        auto spotArea = [&](CharacterSpot& spot) {
            return Rect(spot.getRect().left + 4, mode.getCharPosY() + 1, spot.getRect().right - 4,
                        mode.getCharPosY() + 40);
        };
        // The customer who waits for a drink, the one who called most first.
        CharacterSpot* pThirsty = nullptr;
        for (int i = 0; i < state.m_lCharacters.getLength(); ++i) {
            ORV::SmartPtr<Character> c = state.m_lCharacters.get(i);
            if (c && !c->hasMug() &&
                (c->getState() == kCharCalling || c->getState() == kCharWaitingAfterCall) &&
                (!pThirsty || c->getCalls() > pThirsty->getCharacter()->getCalls())) {
                pThirsty = state.m_lCharSpots.get(i).get();
            }
        }
        if (pHeld && pHeld->isFull()) {
            if (pThirsty != nullptr && clickTarget(pThirsty, spotArea(*pThirsty))) {
                ++record.nServed;
            }
            return;
        }
        if (pHeld) {
            // Dirty mugs to the washer, clean ones to their tap or machine.
            for (auto* p = mode.getTargets().getHeadNode(); p; p = p->next) {
                GlassWasher* pWasher = dynamic_cast<GlassWasher*>(p->value.get());
                GlassFiller* pFiller = dynamic_cast<GlassFiller*>(p->value.get());
                ActionSpot* pSpot = pWasher ? static_cast<ActionSpot*>(pWasher) : pFiller;
                bool bWanted =
                    pHeld->isClean() ? pFiller && pFiller->getType() == pHeld->getType() : pWasher != nullptr;
                if (bWanted && pSpot->getAttachedSprite() &&
                    clickTarget(pSpot, qoxtest::canvasOf(pSpot->getAttachedSprite().get()))) {
                    return;
                }
            }
            return;
        }
        // Empty hands: empty mugs back from the customers and the spots, then money, then a
        // beer mug from a coaster for a thirsty customer.
        for (auto* s = state.m_lCharSpots.getHeadNode(); s; s = s->next) {
            CharacterSpot& spot = *s->value;
            ORV::SmartPtr<Mug> pMug = spot.getMug();
            if (pMug && pMug->isEmpty() && spot.canDoAction(H_LEFT) && clickTarget(&spot, spotArea(spot))) {
                return;
            }
        }
        for (auto* s = state.m_lCharSpots.getHeadNode(); s; s = s->next) {
            CharacterSpot& spot = *s->value;
            if (spot.getPickableCount() > 0 && clickTarget(&spot, spotArea(spot))) {
                return;
            }
        }
        if (pThirsty == nullptr) {
            return;
        }
        for (auto* g = state.m_lGlassSpots.getHeadNode(); g; g = g->next) {
            GlassSpot& coaster = *g->value;
            if (coaster.hasMug() && coaster.getMug()->getType() == Mug::kBeer &&
                clickTarget(&coaster, qoxtest::canvasOf(coaster.getMug()->getSprite().get()))) {
                return;
            }
        }
    };
    try {
        app.run();
    } catch (const ORV::Exception& e) {
        fault(std::string(e.getClassName()) + ": " + e.getMessage());
    }
    record.vSounds = static_cast<qoxtest::FakeAudioDriver*>(platform.m_pAudio)->m_played;
    if (app.m_bEnded) {
        record.bEnded = true;
        record.nSales = app.m_nFinalSales;
        record.nEarnings = app.m_nEarnings;
    }
    return record;
}

TEST(PlayDayTest, AScriptedPlayerServesADayAndTheSameSeedGivesTheSameDay) {
    DayRecord day = playDay("bar", 5, 2, 60 * 60 * 4);
    EXPECT_EQ(day.sFault, "");
    EXPECT_TRUE(day.bEnded) << "the day closes, the customers leave, the clean-up ends it and the statistics";
    ASSERT_GE(day.nCleanMugs, 0) << "the statistics were shown";
    EXPECT_EQ(day.nEarnings, day.nSales + 20 * day.nCleanMugs);
    EXPECT_GE(day.vSeated.size(), 5u);
    EXPECT_GE(day.nServed, 4);
    auto count = [&](const char* pName) { return std::count(day.vSounds.begin(), day.vSounds.end(), pName); };
    // Every serve the player made was credited (none within 5 s of another to the same
    // customer), and money the customers left was picked up: the register sounded for both.
    EXPECT_GE(count("snd_register"), day.nServed);
    EXPECT_GE(count("snd_beer"), day.nServed);
    EXPECT_GE(count("snd_stars"), 1);
    EXPECT_EQ(count("snd_gong"), 1);
    EXPECT_GT(count("snd_sitglas"), day.nServed) << "customers set the glass down between sips";
    EXPECT_GE(day.nSales, 100 * day.nServed) << "drinks, tips and clean-glass bonuses";
    // The day starts with a mug taken from a coaster and drawn at the tap.
    ASSERT_GE(day.vSounds.size(), 2u);
    EXPECT_EQ(day.vSounds[0], "snd_pickup");
    EXPECT_EQ(day.vSounds[1], "snd_beer");
    DayRecord again = playDay("bar", 5, 2, 60 * 60 * 4);
    EXPECT_TRUE(again == day) << "sales " << again.nSales << " vs " << day.nSales << ", sounds "
                              << again.vSounds.size() << " vs " << day.vSounds.size();
}

// One workplace a test, so that each stays short on a busy machine.
class PlayDayInWorkplaceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayDayInWorkplaceTest, AFrameOfADayInProgress) {
    const char* pScene = GetParam();
    std::string sShot = std::string(QOX_TEST_OUT_DIR) + "/day_" + pScene + ".bmp";
    std::remove(sShot.c_str());
    DayRecord day = playDay(pScene, 9, 5, 60 * 45, sShot, 60 * 45 - 1);
    EXPECT_EQ(day.sFault, "");
    EXPECT_GE(day.vSeated.size(), 3u);
    struct stat st;
    EXPECT_EQ(stat(sShot.c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(Workplaces, PlayDayInWorkplaceTest,
                         ::testing::Values("bar", "disco", "restaurant", "playa"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

} // namespace
