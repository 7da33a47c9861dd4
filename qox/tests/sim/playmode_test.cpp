// The play screen on the four workplace scenes with stand-in art: the staged set-up, the scene
// carried out (targets, coasters, mugs, spots, path sprites), a frame of each floor written as a
// picture, and a day on the virtual-clock platform where a person's clicks carry a beer mug from
// a coaster to the tap, to the washer and back to a free coaster, with the mugs' invariants held
// every frame. Also the action targets' rules on a loaded floor.
#include "qox/sim/playmode.h"

#include "qox/app/helpers.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include "support/app_harness.h"
#include "support/mem_image.h"
#include "support/play_fixture.h"
#include "support/virtual_platform.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

using qoxtest::ScriptedEvent;

namespace {

using qoxtest::ReadyPlay;

const char* const kScenes[] = {"bar", "disco", "restaurant", "playa"};

// Runs the body, failing the test with the message of an exception of the game's layers.
void run(const std::function<void()>& fnBody) {
    try {
        fnBody();
    } catch (const ORV::Exception& e) {
        FAIL() << e.getClassName() << ": " << e.getMessage();
    }
}

TEST(PlayModeTest, SetUpBuildsEachWorkplaceAndWritesAFrame) {
    for (const char* pScene : kScenes) {
        ReadyPlay play(pScene);
        PlayMode& mode = play.mode();
        ASSERT_TRUE(mode.isReady()) << pScene;
        EXPECT_EQ(mode.getSetupStage(), 4);
        EXPECT_TRUE(mode.isVisible());
        // The scene: targets with their sprites, coasters, mugs, the customers' row.
        EXPECT_EQ(play.targets<GlassWasher>().size(), 2u) << pScene;
        ASSERT_NE(play.filler(0), nullptr);
        ASSERT_NE(play.filler(1), nullptr);
        for (ActionSpot* p : play.targets<ActionSpot>()) {
            EXPECT_TRUE(p->getAttachedSprite()) << pScene;
        }
        // Five beer glasses and three coffee cups; the disco has a shelf of four glasses and a
        // coaster kept free for the tutorial, and three glasses more in the middle.
        const bool bDisco = std::string(pScene) == "disco";
        EXPECT_EQ(play.state().m_lGlassSpots.getLength(), bDisco ? 11 : 8) << pScene;
        EXPECT_EQ(play.state().m_lMugs.getLength(), bDisco ? 10 : 8) << pScene;
        // Seven customer spots of 91 px across the screen, behind the counter.
        EXPECT_EQ(play.state().m_lCharSpots.getLength(), 7);
        ASSERT_EQ(mode.getSpotRects().size(), 7u);
        EXPECT_EQ(mode.getSpotRects()[6].left, 546);
        EXPECT_EQ(mode.getSpotRects()[6].right, 637);
        EXPECT_EQ(mode.getCharPosY(), 125);
        // The waitress stands at the start on a walk area, facing south, hands empty.
        EXPECT_EQ(play.waitress().getX(), 193);
        EXPECT_EQ(play.waitress().getY(), 416);
        EXPECT_NE(mode.getWalkAreaDepth(193, 416), -1);
        EXPECT_TRUE(play.waitress().isHandEmpty(H_LEFT) && play.waitress().isHandEmpty(H_RIGHT));
        // Every sound of the table was asked for (and the two of the test theme's buttons).
        EXPECT_EQ(play.harness().audio()->m_sampleLoader.m_nLoads, 11 + 2);
        EXPECT_FALSE(mode.getWalkMarker()->isVisible());
        EXPECT_TRUE(qoxtest::writeFrame(mode, std::string(QOX_TEST_OUT_DIR) + "/play_" + pScene + ".bmp"));
    }
}

// Sprites of the play screen at the z, in drawing-list order.
std::vector<Sprite*> spritesAt(PlayMode& mode, int nZ) {
    std::vector<Sprite*> v;
    ORV::List<ORV::SmartPtr<Sprite>> l = mode.getAllSprites();
    for (auto* p = l.getHeadNode(); p; p = p->next) {
        if (p->value->getZ() == nZ) {
            v.push_back(p->value.get());
        }
    }
    return v;
}

TEST(PlayModeTest, EverySceneCommandOnAHandWrittenFloor) {
    run([] {
        // A picture red on the left half and blue on the right, 20 x 10.
        std::vector<Color> halves;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                halves.push_back(x < 10 ? Color(255, 0, 0, 255) : Color(0, 0, 255, 255));
            }
        }
        std::map<std::string, std::string> files = qoxtest::sceneFiles("bar");
        std::string sHalves = qoxtest::encodeMemPicture(20, 10, true, halves);
        files["wall"] = sHalves;
        files["tile1"] = sHalves;
        files["tile2"] = sHalves;
        files["bar.scene"] = "# every command once, some twice\n"
                             "\n"
                             "   \n"
                             "soundtrack st_test\n"
                             "background tile 5\n"
                             "Background tile 6 desaturate full # rows from the top\n"
                             "image wall\n"
                             "sprite wall 10 20 30 before\n"
                             "clone wall\n"
                             "hflip wall\n"
                             "sprite wall 10 20 31 after\n"
                             "clone wall copy\n"
                             "inspos center bottom wall\n"
                             "inspos Right 3 copy\n"
                             "animation bar_tap.anim\n"
                             "ANIMSPRITE bar_tap.anim 300 200 10 tap\n"
                             "charposy 140\n"
                             "chardepth 4\n"
                             "charspots 260 190 8\n"
                             "walkarea 0 200 640 430 100\n"
                             "preferred x 100 ns 0 300 640 430\n"
                             "actionspot filler s 280 250 320 290 300 0 0 beer tap\n"
                             "actionspot glassspot 60 300 45 60 400 n coffee\n"
                             "actionspot glassspot 90 300 45 90 400 w mug\n"
                             "path loop\n"
                             "waypoint 5 5\n"
                             "waypoint 50 5\n"
                             "pathsprite bar_tap.anim loop 7 0 1\n";
        ReadyPlay play("bar", 1, files);
        PlayMode& mode = play.mode();
        ASSERT_TRUE(mode.isReady());
        EXPECT_EQ(play.harness().audio()->m_started, (std::vector<std::string>{"st_test"}));
        // Background: the canvas is 5 x 7 tile widths (100 x 140); without "full" rows start at
        // y 200 (200, 340), with it at 0 (0, 140, 280, 420); seven canvases per row.
        std::vector<Sprite*> vPlain = spritesAt(mode, 5), vFull = spritesAt(mode, 6);
        ASSERT_EQ(vPlain.size(), 14u);
        ASSERT_EQ(vFull.size(), 28u);
        std::set<int> plainRows, fullRows;
        std::set<Image*> plainCanvases, fullCanvases;
        for (Sprite* p : vPlain) {
            plainRows.insert(p->getY());
            plainCanvases.insert(p->getImage().get());
            EXPECT_EQ(p->getImage()->getWidth(), 100);
            EXPECT_EQ(p->getImage()->getHeight(), 140);
        }
        for (Sprite* p : vFull) {
            fullRows.insert(p->getY());
            fullCanvases.insert(p->getImage().get());
        }
        EXPECT_EQ(plainRows, (std::set<int>{200, 340}));
        EXPECT_EQ(fullRows, (std::set<int>{0, 140, 280, 420}));
        // Desaturated rows each get their own, darker, canvas.
        EXPECT_EQ(plainCanvases.size(), 1u);
        EXPECT_EQ(fullCanvases.size(), 4u);
        // clone with one name gave the loaded picture a private copy, so the flip does not reach
        // the sprite placed before; the sprite after shows it flipped.
        Sprite* pBefore = mode.getSceneSprite("before").get();
        Sprite* pAfter = mode.getSceneSprite("after").get();
        EXPECT_EQ(pBefore->getImage()->getPixel(0, 0).r, 255);
        EXPECT_EQ(pAfter->getImage()->getPixel(0, 0).b, 255);
        // inspos: the words are exact; "Right" reads as the number 0. The inspos of "wall"
        // reached the flipped picture that the sprite after shows.
        EXPECT_EQ(pAfter->getImage()->getInsPointX(), 10);
        EXPECT_EQ(pAfter->getImage()->getInsPointY(), 10);
        EXPECT_EQ(pBefore->getImage()->getInsPointX(), 0);
        EXPECT_EQ(qoxtest::thrownMessage<ORV::FatalErrorException>([&] { mode.getSceneSprite("nope"); }),
                  "Hash key not found : \"nope\"");
        // The named animated sprite is advanced every frame and is the filler's sprite.
        ORV::SmartPtr<Sprite> pTap = mode.getSceneSprite("tap");
        EXPECT_EQ(play.filler(Mug::kBeer)->getAttachedSprite().get(), pTap.get());
        bool bAnimated = false;
        for (auto* p = mode.getAnimSprites().getHeadNode(); p; p = p->next) {
            bAnimated = bAnimated || p->value.get() == pTap.get();
        }
        EXPECT_TRUE(bAnimated);
        // The customers' row and the seven spots (a word after the rows is passed over), edges
        // put in order; each spot's own mug stands in the middle of its column, 25 px below the
        // row, and the spots fill the play state's list in order.
        EXPECT_EQ(mode.getCharPosY(), 140);
        EXPECT_EQ(mode.getCharDepth(), 4);
        ASSERT_EQ(play.state().m_lCharSpots.getLength(), 7);
        ASSERT_EQ(mode.getSpotRects().size(), 7u);
        EXPECT_EQ(mode.getSpotRects()[1].left, 91);
        EXPECT_EQ(mode.getSpotRects()[1].right, 182);
        EXPECT_EQ(mode.getSpotRects()[1].top, 190);
        EXPECT_EQ(mode.getSpotRects()[1].bottom, 260);
        for (int i = 0; i < 7; ++i) {
            int nMugX = 0, nMugY = 0, nMugZ = 0;
            play.state().m_lCharSpots.get(i)->getPlacement(nMugX, nMugY, nMugZ);
            EXPECT_EQ(nMugX, 45 + 91 * i) << i;
            EXPECT_EQ(nMugY, 165) << i;
            EXPECT_EQ(nMugZ, 3) << i;
            EXPECT_EQ(play.state().m_lCharSpots.get(i)->getIndex(), i);
        }
        // The preferred line snaps x for north and south.
        int x = 130, y = 350;
        mode.applyPreferredLines(x, y, -1, 0);
        EXPECT_EQ(x, 100);
        // Coasters: a coffee cup on the first, none for an unknown mug word, the heading read.
        ASSERT_EQ(play.state().m_lGlassSpots.getLength(), 2);
        EXPECT_EQ(play.state().m_lGlassSpots[0]->getMug()->getType(), Mug::kCoffee);
        EXPECT_FALSE(play.state().m_lGlassSpots[1]->hasMug());
        EXPECT_EQ(play.state().m_lGlassSpots[1]->getHeading(), 3);
        EXPECT_EQ(play.state().m_lMugs.getLength(), 1);
        // The path sprite at rate 0 hops on every frame change, starting from index 1.
        ASSERT_EQ(mode.getPathSprites().getLength(), 1);
        EXPECT_EQ(mode.getPathSprites()[0]->m_fInterval, 0.0f);
        EXPECT_EQ(mode.getPathSprites()[0]->m_nIndex, 1);
        EXPECT_EQ(mode.getPathSprites()[0]->m_pSprite->getX(), 5);
    });
}

TEST(PlayModeTest, PathSpritesHopAtTheirRate) {
    ReadyPlay play("playa");
    ASSERT_EQ(play.mode().getPathSprites().getLength(), 1);
    PathSprite& gull = *play.mode().getPathSprites()[0];
    EXPECT_FLOAT_EQ(gull.m_fInterval, 0.25f);
    int nStart = gull.m_nIndex;
    // A hop in the first update (the timer starts at 0), then one every 0.25 s.
    play.frames(60);
    int nCount = static_cast<int>(gull.m_aWaypoints.size());
    EXPECT_EQ(gull.m_nIndex, (nStart + 4) % nCount);
    EXPECT_EQ(gull.m_pSprite->getX(), gull.m_aWaypoints[gull.m_nIndex].nX);
}

TEST(PlayModeTest, FillerWasherAndCoasterRules) {
    run([] {
        ReadyPlay play("disco");
        Waitress& w = play.waitress();
        GlassFiller* pTap = play.filler(Mug::kBeer);
        GlassFiller* pCoffee = play.filler(Mug::kCoffee);
        GlassWasher* pWasher = play.targets<GlassWasher>()[0];
        ORV::SmartPtr<Mug> pBeer(new Mug(&play.mode(), Mug::kBeer));
        ORV::SmartPtr<Mug> pCup(new Mug(&play.mode(), Mug::kCoffee));

        // Empty hands: nothing to fill or wash.
        EXPECT_FALSE(pTap->canDoAction(H_LEFT));
        EXPECT_FALSE(pWasher->canDoAction(H_LEFT));
        EXPECT_THROW(pWasher->getActionKind(H_LEFT), ORV::AssertFailException);

        w.putMug(H_RIGHT, pBeer);
        struct Case {
            int nContents;
            bool bClean;
            bool bTap, bCoffee, bWasher;
        } cases[] = {
            {0, true, true, false, false}, // clean empty: the washer has nothing to do
            {1, false, true, false, true}, // half-drunk dirty
            {3, true, false, false, true}, // full: not at its own tap; the washer empties it
            {0, false, true, false, true}, // dirty empty
        };
        for (const Case& c : cases) {
            pBeer->wash();
            if (c.bClean) {
                pBeer->setContents(c.nContents);
            } else {
                pBeer->setContents(c.nContents + 1);
                pBeer->startDrinking();
                pBeer->drinkSip();
                pBeer->stopDrinking();
            }
            EXPECT_EQ(pTap->canDoAction(H_RIGHT), c.bTap) << c.nContents;
            EXPECT_EQ(pTap->getActionKind(H_RIGHT), c.bTap ? kActionFill : kActionNone);
            EXPECT_EQ(pCoffee->canDoAction(H_RIGHT), c.bCoffee);
            EXPECT_EQ(pWasher->canDoAction(H_RIGHT), c.bWasher);
        }
        // A dirty mug is filled and stays dirty; a beer drawn during the coffee pill sobers; the
        // washer cleans, empties and takes the effect away.
        play.state().m_nActivePowerup = 3;
        pTap->doAction(H_RIGHT);
        EXPECT_TRUE(pBeer->isFull());
        EXPECT_FALSE(pBeer->isClean());
        EXPECT_TRUE(pBeer->isSobering());
        EXPECT_EQ(play.state().m_nBeerFills, 1);
        EXPECT_EQ(pWasher->getActionKind(H_RIGHT), kActionWash);
        pWasher->doAction(H_RIGHT);
        EXPECT_TRUE(pBeer->isClean() && pBeer->isEmpty());
        EXPECT_FALSE(pBeer->isSobering());
        EXPECT_EQ(play.harness().audio()->m_played, (std::vector<std::string>{"snd_beer", "snd_wash"}));

        // Coasters: a full hand only on a free coaster, an empty hand only where a mug stands.
        GlassSpot* pFree = nullptr;
        GlassSpot* pHolding = nullptr;
        for (GlassSpot* p : play.targets<GlassSpot>()) {
            (p->hasMug() ? pHolding : pFree) = p;
        }
        ASSERT_TRUE(pFree && pHolding);
        EXPECT_TRUE(pFree->canDoAction(H_RIGHT));
        EXPECT_FALSE(pHolding->canDoAction(H_RIGHT));
        EXPECT_FALSE(pFree->canDoAction(H_LEFT));
        EXPECT_TRUE(pHolding->canDoAction(H_LEFT));
        EXPECT_EQ(pFree->getActionKind(H_RIGHT), kActionServe);
        EXPECT_EQ(pHolding->getActionKind(H_LEFT), kActionTake);
        // Highlighting a free coaster, then putting a mug on it, first takes the highlight off.
        pFree->setHighlight(true);
        EXPECT_EQ(pFree->getCoaster()->getSequence(), "highlight");
        pFree->setMarked(true);
        EXPECT_TRUE(pFree->isMarked());
        pFree->doAction(H_RIGHT);
        EXPECT_FALSE(pFree->isHighlighted());
        EXPECT_FALSE(pFree->isMarked());
        EXPECT_EQ(pFree->getMug().get(), pBeer.get());
        EXPECT_TRUE(w.isHandEmpty(H_RIGHT));
        // The mug stands with its picture's bottom centre on the coaster point.
        ORV::SmartPtr<AnimSprite> pSprite = pBeer->getSprite();
        EXPECT_EQ(pSprite->getX(), pFree->getX());
        EXPECT_EQ(pSprite->getY(), pFree->getY());
        EXPECT_EQ(pSprite->getZ(), pFree->getZ());
        // Taps and washers are never marked.
        pTap->setMarked(true);
        EXPECT_FALSE(pTap->isMarked());
        (void)pCup;
    });
}

TEST(PlayModeTest, ClickDepthsAndTheSideTheWaitressFaces) {
    ReadyPlay play("disco");
    GlassFiller* pTap = play.filler(Mug::kBeer);
    ORV::SmartPtr<Sprite> pSprite = pTap->getAttachedSprite();
    // The stand-in tap is 44 x 84, placed by its bottom centre, with transparent top corners.
    int nLeft = pSprite->getX() - 22, nTop = pSprite->getY() - 84;
    EXPECT_EQ(pTap->getHitDepth(nLeft + 22, nTop + 60), pSprite->getZ());
    EXPECT_EQ(pTap->getHitDepth(nLeft + 1, nTop + 1), -1); // transparent corner
    EXPECT_EQ(pTap->getHitDepth(nLeft - 1, nTop + 60), -1);
    // A coaster is hit by rectangle, by the mug standing on it when there is one.
    for (GlassSpot* p : play.targets<GlassSpot>()) {
        int nZ = p->hasMug() ? p->getZ() : p->getZ() - 2;
        EXPECT_EQ(p->getHitDepth(p->getX(), p->getY() - 1), nZ);
        EXPECT_EQ(p->getHitDepth(p->getX(), p->getY()), -1);
    }
    // The tap rests in its sequence named "default" whatever the animation lists first, and
    // returns to it after a highlight.
    AnimSprite* pTapAnim = dynamic_cast<AnimSprite*>(pSprite.get());
    ASSERT_NE(pTapAnim, nullptr);
    EXPECT_STREQ(pTapAnim->getSequence().c_str(), "default");
    pTap->setHighlight(true);
    pTap->setHighlight(true);
    EXPECT_STREQ(pTapAnim->getSequence().c_str(), "highlight");
    pTap->setHighlight(false);
    EXPECT_STREQ(pTapAnim->getSequence().c_str(), "default");
    // A click on the tap queues walk, heading (side "s": she faces north) and use.
    pTap->onClick(0, 0, 1);
    play.harness().app().update(1.0f / 60.0f);
    EXPECT_TRUE(play.mode().isPathWalking());
}

// An application on the virtual-clock platform playing the disco with stand-in art.
class DayApp : public GameApp {
public:
    void init() override {
        setPlatform(m_pPlatform);
        useAudioDriver(m_pPlatform->m_pAudio, false, true);
        connectResourceCaches();
        qoxtest::mountFiles(*this, qoxtest::playCommonFiles());
        qoxtest::mountFiles(*this, qoxtest::sceneFiles("disco"));
        setGameSeed(11);
        m_pPlay = new PlayMode("disco", 1, 1, nullptr, 5);
        startMode(m_pPlay);
    }
    qoxtest::VirtualPlatform* m_pPlatform = new qoxtest::VirtualPlatform();
    PlayMode* m_pPlay = nullptr;
};

// A person's click: the pointer moves there first, then presses and lets go.
void click(qoxtest::VirtualPlatform& platform, int nPump, int nX, int nY) {
    platform.at(nPump, ScriptedEvent::move(nX, nY));
    platform.at(nPump + 1, ScriptedEvent::down(1, nX, nY));
    platform.at(nPump + 2, ScriptedEvent::up(1, nX, nY));
}

TEST(PlayModeTest, ClicksCarryAMugThroughTapWasherAndCoasterWithTheMugsHeldOnce) {
    qoxtest::TempUser user;
    DayApp app;
    qoxtest::VirtualPlatform& platform = *app.m_pPlatform;
    // The beer glass on the coaster at (84, 305), the beer tap on the counter (its picture over
    // x 278-314, y 156-198), the washer at the left (x 52-112, y 222-258), the free coaster at
    // (180, 305): each click is made long after the last, and would wait in the queue otherwise.
    click(platform, 40, 84, 291);
    click(platform, 300, 296, 192);
    click(platform, 600, 82, 246);
    click(platform, 900, 180, 302);
    int nMugs = -1;
    std::string sFault;
    ORV::SmartPtr<Mug> pCarried;
    platform.m_onPump = [&](int nPump) {
        PlayMode* pPlay = app.m_pPlay;
        if (pPlay->isReady()) {
            PlayState& state = *pPlay->getPlayState();
            if (nMugs < 0) {
                nMugs = state.m_lMugs.getLength();
            }
            if (state.m_lMugs.getLength() != nMugs && sFault.empty()) {
                sFault = "mug count changed at pump " + std::to_string(nPump);
            }
            for (auto* p = state.m_lMugs.getHeadNode(); p; p = p->next) {
                int nHolders = 0;
                for (auto* s = state.m_lGlassSpots.getHeadNode(); s; s = s->next) {
                    nHolders += s->value->getMug().get() == p->value.get();
                }
                for (int h = 0; h < 2; ++h) {
                    nHolders += state.m_pWaitress->getMug(h).get() == p->value.get();
                }
                if (nHolders != 1 && sFault.empty()) {
                    sFault =
                        "a mug in " + std::to_string(nHolders) + " holders at pump " + std::to_string(nPump);
                }
            }
            if (nPump == 250) {
                pCarried = state.m_pWaitress->getMug(H_RIGHT);
            }
        }
        if (nPump == 1200) {
            app.quit(0);
        }
    };
    run([&] { EXPECT_EQ(app.run(), 0); });
    EXPECT_EQ(sFault, "");
    EXPECT_EQ(nMugs, 10) << "the disco's seven beer glasses and three coffee cups";
    PlayState& state = *app.m_pPlay->getPlayState();
    // The mug went from the coaster to the right hand, was filled, washed and set down.
    ASSERT_TRUE(pCarried);
    EXPECT_EQ(pCarried->getType(), Mug::kBeer);
    EXPECT_TRUE(pCarried->isClean() && pCarried->isEmpty());
    EXPECT_EQ(state.m_nBeerFills, 1);
    GlassSpot* pFree = nullptr;
    for (auto* s = state.m_lGlassSpots.getHeadNode(); s; s = s->next) {
        if (s->value->getX() == 180) {
            pFree = s->value.get();
        }
    }
    ASSERT_NE(pFree, nullptr);
    EXPECT_EQ(pFree->getMug().get(), pCarried.get());
    EXPECT_TRUE(state.m_pWaitress->isHandEmpty(H_LEFT) && state.m_pWaitress->isHandEmpty(H_RIGHT));
    auto* pAudio = static_cast<qoxtest::FakeAudioDriver*>(platform.m_pAudio);
    EXPECT_EQ(pAudio->m_played,
              (std::vector<std::string>{"snd_pickup", "snd_beer", "snd_wash", "snd_sitglas"}));
    EXPECT_TRUE(qoxtest::writeFrame(*app.m_pPlay, std::string(QOX_TEST_OUT_DIR) + "/play_disco_day.bmp"));
}

} // namespace
