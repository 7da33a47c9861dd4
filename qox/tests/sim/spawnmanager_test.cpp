// The customer spawner on the bar floor with stand-in customers: the tables read (comments,
// blanks and tabs, several indices, repeated names, short lines), picks by weight against an
// independent count, types in use and shared tags kept apart, the bounded pick when no free
// type can come, the spot draws and the interval.
#include "qox/sim/spawnmanager.h"

#include "qox/app/helpers.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/playmode.h"

#include "support/app_harness.h"
#include "support/play_fixture.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using ORV::SmartPtr;

// A bar whose tables are the given texts (chars_bar_<i>), with stand-in customers a..h.
struct SpawnFloor {
    explicit SpawnFloor(const std::map<int, std::string>& tables, int nDifficulty = 1)
        : play("bar", 1, files(tables), nDifficulty) {}
    static std::map<std::string, std::string> files(const std::map<int, std::string>& tables) {
        std::map<std::string, std::string> f =
            qoxtest::customerFiles({"ana", "ben", "cid", "dan", "eva", "fox", "gil", "hal", "ivy", "jon"});
        for (const auto& t : tables) {
            f["chars_bar_" + std::to_string(t.first)] = t.second;
        }
        return f;
    }
    SpawnManager& spawner() { return *play.mode().getSpawner(); }
    float weight(const char* pName) {
        return spawner().getInfos().get(spawner().findTypeIndex(pName))->m_fWeight;
    }
    qoxtest::ReadyPlay play;
};

TEST(SpawnManagerTest, TablesAreReadInIndexOrderAndWeightsNormalised) {
    SpawnFloor floor({{0, "# the regulars\n  ana\t1   old  # comment\n\nben 1 old hair\n"},
                      {3, "cid 2\r\nana 4 new\n"},
                      {19, "dan x\n"}});
    SpawnManager& s = floor.spawner();
    EXPECT_EQ(s.getInfos().getLength(), 4);
    EXPECT_EQ(s.findTypeIndex("eva"), -1);
    // The second "ana" replaces the first, whose weight still counts in the total of 8.
    EXPECT_FLOAT_EQ(floor.weight("ana"), 4.0f / 8.0f);
    EXPECT_FLOAT_EQ(floor.weight("ben"), 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(floor.weight("cid"), 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(floor.weight("dan"), 0.0f) << "a weight that is no number reads as 0";
    const CharacterInfo& ana = *s.getInfos().get(s.findTypeIndex("ana"));
    ASSERT_EQ(ana.m_lTags.getLength(), 1);
    EXPECT_EQ(ana.m_lTags.get(0), "new");
    const CharacterInfo& ben = *s.getInfos().get(s.findTypeIndex("ben"));
    EXPECT_EQ(ben.m_lTags.getLength(), 2);
}

TEST(SpawnManagerTest, ALineWithOneTokenEndsTheSetUp) {
    qoxtest::AppHarness harness;
    harness.mount(qoxtest::playCommonFiles());
    harness.mount(qoxtest::sceneFiles("bar"));
    harness.mount({{"chars_bar_0", "ana 1\nben\n"}});
    PlayMode* pMode = new PlayMode("bar", 1, 1, nullptr, 5);
    harness.app().startMode(pMode);
    try {
        harness.app().update(1.0f / 60.0f);
        FAIL() << "the table was accepted";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ(e.getMessage(), "List index out of range : 1 (have 1)");
    }
}

TEST(SpawnManagerTest, PicksFollowTheWeightsAndSkipTypesInUse) {
    SpawnFloor floor({{0, "ana 1\nben 1\ncid 2\n"}});
    SpawnManager& s = floor.spawner();
    std::map<std::string, int> counts;
    const int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        counts[s.getInfos().get(s.pickType())->m_sName.c_str()]++;
    }
    // 0.25, 0.25 and 0.5 within a few standard deviations (about 0.003).
    EXPECT_NEAR(counts["ana"] / double(kDraws), 0.25, 0.015);
    EXPECT_NEAR(counts["ben"] / double(kDraws), 0.25, 0.015);
    EXPECT_NEAR(counts["cid"] / double(kDraws), 0.5, 0.015);
    // With every type in use nothing can be picked.
    s.spawn(0, 0);
    s.spawn(1, 1);
    s.spawn(2, 2);
    EXPECT_EQ(s.pickType(), -1);
    EXPECT_EQ(s.countCustomers(), 3);
    float fTimer = s.getTimer();
    s.update(10.0f);
    EXPECT_EQ(std::string(s.getPending().c_str()), "");
    EXPECT_EQ(s.getTimer(), fTimer) << "the frame ends before the timer runs";
}

TEST(SpawnManagerTest, SharedTagsKeepTypesApartAndABlockedPickWaits) {
    SpawnFloor floor({{0, "ana 1 hat\nben 1 hat\ncid 1 hat old\ndan 1 old\n"}});
    SpawnManager& s = floor.spawner();
    SmartPtr<Character> pAna = s.spawn(s.findTypeIndex("ana"), 0);
    EXPECT_TRUE(s.isTagPresent("hat"));
    // Every free type shares a tag with a customer in the bar but dan: dan is picked, at once.
    for (int i = 0; i < 50; ++i) {
        s.update(0.0f);
        ASSERT_EQ(std::string(s.getPending().c_str()), "dan");
    }
    // Seated, nothing free is left: the pick gives up for the frame instead of looping.
    floor.play.harness().app().getAnimation("ch_dan.anim");
    s.update(100.0f);
    ASSERT_EQ(s.countCustomers(), 2);
    EXPECT_EQ(std::string(s.getPending().c_str()), "");
    s.update(100.0f);
    EXPECT_EQ(std::string(s.getPending().c_str()), "");
    // When ana has gone, her tag is free again: ana or ben may come (cid shares "old" with dan).
    s.release(pAna);
    EXPECT_FALSE(s.isTagPresent("hat"));
    EXPECT_FALSE(floor.play.state().m_lCharacters.get(0));
    EXPECT_EQ(s.countCustomers(), 1);
    s.update(0.0f);
    std::string sNext = s.getPending().c_str();
    EXPECT_TRUE(sNext == "ana" || sNext == "ben") << sNext;
}

// A type whose weight reads 0 is never drawn, so it cannot be what a blocked pick waits for;
// and however rarely the one free type is drawn, one frame's picks end.
TEST(SpawnManagerTest, TypesNoDrawReachesDoNotKeepThePickGoing) {
    {
        SpawnFloor floor({{0, "ana 1 hat\nben 1 hat\ncid x\ndan 0 hat\n"}});
        SpawnManager& s = floor.spawner();
        s.spawn(s.findTypeIndex("dan"), 3);
        for (int i = 0; i < 20; ++i) {
            s.update(0.0f);
            EXPECT_EQ(std::string(s.getPending().c_str()), "");
        }
    }
    {
        SpawnFloor floor({{0, "ana 99 hat\nben 1\ncid 1 hat\n"}});
        SpawnManager& s = floor.spawner();
        s.spawn(s.findTypeIndex("cid"), 0);
        int nBen = 0;
        for (int i = 0; i < 200; ++i) {
            s.update(0.0f);
            std::string sPending = s.getPending().c_str();
            ASSERT_TRUE(sPending.empty() || sPending == "ben") << sPending;
            nBen += sPending == "ben";
        }
        EXPECT_GT(nBen, 0);
    }
}

TEST(SpawnManagerTest, CustomersComeAfterTheIntervalAtRandomFreeSpots) {
    for (int nDifficulty : {0, 3}) {
        SpawnFloor floor({{0, "ana 1\nben 1\ncid 1\ndan 1\neva 1\nfox 1\ngil 1\nhal 1\nivy 1\njon 1\n"}},
                         nDifficulty);
        SpawnManager& s = floor.spawner();
        PlayState& state = floor.play.state();
        // More types than spots: a type is always free when the spots are all taken.
        const int nSpots = PlayState::kSpotCount;
        ASSERT_LT(nSpots, 10);
        float t = nDifficulty == 0 ? 5.0f : 0.6f;
        // The first comes 3 s after the day starts (and its animation has loaded), each next
        // one an interval in [t, 4t) after the last.
        s.resetTimer();
        const float kFrame = 1.0f / 60.0f;
        for (int i = 0; i < 174; ++i) {
            s.update(kFrame);
        }
        EXPECT_EQ(s.countCustomers(), 0);
        std::set<int> spots;
        bool bFullWithPending = false;
        for (int i = 0; i < 60 * 200; ++i) {
            int nBefore = s.countCustomers();
            s.update(kFrame);
            if (s.countCustomers() > nBefore) {
                EXPECT_GE(s.getTimer(), t);
                EXPECT_LT(s.getTimer(), 4.0f * t);
            }
            for (int k = 0; k < nSpots; ++k) {
                if (state.m_lCharacters.get(k)) {
                    spots.insert(k);
                }
            }
            // All taken: the spot draws hit occupied spots and the pending type stays.
            bFullWithPending = bFullWithPending || (s.countCustomers() == nSpots &&
                                                    s.getPending().length() > 0 && s.getTimer() > 0.0f);
        }
        EXPECT_TRUE(bFullWithPending);
        EXPECT_EQ(spots.size(), static_cast<size_t>(nSpots)) << "every spot was used";
        // Each seated customer sits on its spot's row at the spot's x.
        SmartPtr<Character> c = state.m_lCharacters.get(4);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->getBodySprite()->getX(), PlayMode::kCustomerX[4]);
        EXPECT_EQ(c->getBodySprite()->getY(), floor.play.mode().getCharPosY());
        EXPECT_EQ(state.m_lCharSpots.get(4)->getCharacter(), c);
    }
}

// The interval after each seating (or failed seating) is drawn from [t, 4 t) with t by difficulty
// 5.0, 2.5, 1.2 and 0.6 s. With every spot taken the draws keep coming on a pending type, so
// each update past the timer shows one interval.
TEST(SpawnManagerTest, TheIntervalRunsFromTheDifficultysBaseToFourTimesIt) {
    const struct {
        int nDifficulty;
        float t;
    } cases[] = {{0, 5.0f}, {1, 2.5f}, {2, 1.2f}, {3, 0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nDifficulty);
        SpawnFloor floor({{0, "ana 1\nben 1\ncid 1\ndan 1\neva 1\nfox 1\ngil 1\nhal 1\nivy 1\njon 1\n"}},
                         c.nDifficulty);
        SpawnManager& s = floor.spawner();
        for (const char* pType : {"ana", "ben", "cid", "dan", "eva", "fox", "gil", "hal", "ivy", "jon"}) {
            floor.play.harness().app().getAnimation((std::string("ch_") + pType + ".anim").c_str());
        }
        // More types than spots: with every spot taken a free type is still drawn.
        const int nSpots = PlayState::kSpotCount;
        ASSERT_LT(nSpots, 10);
        for (int nSpot = 0; nSpot < nSpots; ++nSpot) {
            s.spawn(nSpot, nSpot);
        }
        float fMin = 1e9f, fMax = 0.0f;
        for (int i = 0; i < 1000; ++i) {
            s.update(100.0f);
            if (s.getPending().length() == 0) {
                continue; // the pick hit types in use eleven times: nothing drawn this frame
            }
            fMin = std::min(fMin, s.getTimer());
            fMax = std::max(fMax, s.getTimer());
        }
        ASSERT_EQ(s.countCustomers(), nSpots);
        EXPECT_GE(fMin, c.t);
        EXPECT_LT(fMax, 4.0f * c.t);
        // Both ends of the range are reached: the draws spread over all of it.
        EXPECT_LT(fMin, c.t + 0.03f * 3.0f * c.t);
        EXPECT_GT(fMax, 4.0f * c.t - 0.03f * 3.0f * c.t);
    }
}

} // namespace
