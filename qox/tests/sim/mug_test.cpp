// Mugs: the look of each contents and state, the HUD icon, the state table of filling,
// drinking and washing, the sparkle of clean empty mugs, the glow, and the misuse assertions.
#include "qox/sim/mug.h"

#include "qox/sim/playmode.h"

#include "support/app_harness.h"
#include "support/play_fixture.h"

#include "fenlow/animation/animation.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

namespace {

TEST(MugTest, CreateTakesTheExactTypeWords) {
    qoxtest::ReadyPlay play("disco");
    struct Case {
        const char* pWord;
        int nType;
        int nCapacity;
    } cases[] = {
        {"beer", Mug::kBeer, 3}, {"coffee", Mug::kCoffee, 1}, {"Beer", -1, 0}, {"", -1, 0}, {"tea", -1, 0}};
    for (const Case& c : cases) {
        ORV::SmartPtr<Mug> pMug(Mug::create(&play.mode(), c.pWord));
        if (c.nType < 0) {
            EXPECT_FALSE(pMug) << c.pWord;
            continue;
        }
        ASSERT_TRUE(pMug) << c.pWord;
        EXPECT_EQ(pMug->getType(), c.nType);
        EXPECT_EQ(pMug->getCapacity(), c.nCapacity);
        EXPECT_TRUE(pMug->isClean() && pMug->isEmpty());
    }
}

TEST(MugTest, LookAndIconFollowContentsAndState) {
    qoxtest::ReadyPlay play("disco");
    ORV::SmartPtr<Mug> pBeer(new Mug(&play.mode(), Mug::kBeer));
    ORV::SmartPtr<Mug> pCup(new Mug(&play.mode(), Mug::kCoffee));
    ORV::SmartPtr<Animation> pJarro = pBeer->getSprite()->getAnimation();
    auto icon = [&](Mug& mug, int nFrame) {
        return mug.getSprite()->getAnimation()->getFrameImage("canonical", nFrame).get();
    };
    // Clean and empty: "limpio", icon 0.
    EXPECT_EQ(pBeer->getSprite()->getSequence(), "stand_limpio");
    EXPECT_EQ(pBeer->getIconImage().get(), icon(*pBeer, 0));
    EXPECT_FALSE(pBeer->getSprite()->isPlaying());
    // Full: beer "espuma" (icon 4), coffee "medio" (icon 2).
    pBeer->fill();
    pCup->fill();
    EXPECT_EQ(pBeer->getSprite()->getSequence(), "stand_espuma");
    EXPECT_EQ(pBeer->getIconImage().get(), icon(*pBeer, 4));
    EXPECT_EQ(pCup->getSprite()->getSequence(), "stand_medio");
    EXPECT_EQ(pCup->getIconImage().get(), icon(*pCup, 2));
    // Drinking shows the drinking sequence at its frame; each sip dirties the mug.
    pBeer->startDrinking();
    pBeer->setDrinkFrame(2);
    EXPECT_EQ(pBeer->getSprite()->getSequence(), "drink_espuma");
    EXPECT_EQ(pBeer->getSprite()->getFrame(), 2);
    for (const char* pWord : {"lleno", "medio", "vacio"}) {
        pBeer->drinkSip();
        EXPECT_EQ(pBeer->getSprite()->getSequence(), (std::string("drink_") + pWord).c_str());
    }
    EXPECT_THROW(pBeer->drinkSip(), ORV::AssertFailException);
    pBeer->stopDrinking();
    EXPECT_EQ(pBeer->getSprite()->getSequence(), "stand_vacio");
    EXPECT_FALSE(pBeer->isClean());
    EXPECT_EQ(pBeer->getIconImage().get(), icon(*pBeer, 1));
    // The standing frame is the side it is seen from.
    pBeer->setStandFrame(3);
    EXPECT_EQ(pBeer->getSprite()->getFrame(), 3);
    // Filling a dirty mug leaves it dirty; washing cleans and empties.
    pBeer->fill();
    EXPECT_FALSE(pBeer->isClean());
    pBeer->wash();
    EXPECT_TRUE(pBeer->isClean() && pBeer->isEmpty());
    EXPECT_EQ(pBeer->getSprite()->getSequence(), "stand_limpio");
    // Misuse.
    EXPECT_EQ(qoxtest::thrownMessage<ORV::AssertFailException>([&] { pBeer->setContents(4); }),
              "Assertion failed : nContents <= m_nCapacity");
    EXPECT_EQ(qoxtest::thrownMessage<ORV::AssertFailException>([&] { pBeer->setContents(-1); }),
              "Assertion failed : nContents >= 0");
    EXPECT_EQ(qoxtest::thrownMessage<ORV::AssertFailException>([&] { pBeer->startDrinking(); }),
              "Assertion failed : !isEmpty()");
}

TEST(MugTest, CleanEmptyMugsSparkleAndTheGlowIsMadeOnce) {
    qoxtest::ReadyPlay play("disco");
    ORV::SmartPtr<Mug> pBeer(new Mug(&play.mode(), Mug::kBeer));
    pBeer->getSprite()->setPosition(100, 200);
    // Within two seconds a clean empty mug sparkles inside its picture.
    bool bSparkled = false;
    for (int i = 0; i < 130 && !bSparkled; ++i) {
        pBeer->update(1.0f / 60.0f);
        bSparkled = pBeer->getSparkle()->isVisible();
    }
    ASSERT_TRUE(bSparkled);
    ORV::SmartPtr<AnimSprite> pSparkle = pBeer->getSparkle();
    const Rect mug = qoxtest::canvasOf(pBeer->getSprite().get());
    EXPECT_GE(pSparkle->getX(), mug.left);
    EXPECT_LT(pSparkle->getX(), mug.right);
    EXPECT_GE(pSparkle->getY(), mug.top);
    EXPECT_LT(pSparkle->getY(), mug.bottom);
    EXPECT_EQ(pSparkle->getZ(), pBeer->getSprite()->getZ() + 1);
    // A full mug does not sparkle: filling hides it.
    pBeer->fill();
    EXPECT_FALSE(pSparkle->isVisible());
    for (int i = 0; i < 200; ++i) {
        pBeer->update(1.0f / 60.0f);
        ASSERT_FALSE(pSparkle->isVisible());
    }
    // One glow, however often it is asked for; off takes it away; off again does nothing.
    int nBefore = play.mode().getAllSprites().getLength();
    pBeer->setHighlight(true);
    pBeer->setHighlight(true);
    EXPECT_EQ(play.mode().getAllSprites().getLength(), nBefore + 1);
    EXPECT_EQ(pBeer->getGlow()->getZ(), pBeer->getSprite()->getZ() - 1);
    pBeer->setHighlight(false);
    pBeer->setHighlight(false);
    EXPECT_FALSE(pBeer->getGlow());
    EXPECT_EQ(play.mode().getAllSprites().getLength(), nBefore);
}

} // namespace
