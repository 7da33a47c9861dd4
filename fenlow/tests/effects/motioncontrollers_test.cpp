// The motion, reveal and wipe controllers: each case adds a controller to a sprite of a mode,
// ticks the mode with fixed steps and compares the sprite's position, its screen rectangle and
// which pixels of the source picture it shows (every pixel of the test picture names its own
// column and row, so a cut that moved on screen is caught).
#include "fenlow/app/gamemode.h"
#include "fenlow/effects/motioncontrollers.h"
#include "fenlow/effects/sequencecontrollers.h"
#include "support/app_harness.h"
#include "support/controller_steps.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::AppHarness;
using qoxtest::kFinish;
using qoxtest::MemImage;
using qoxtest::runControllerStep;

namespace {

std::string text(const Rect& rect) {
    return rect.toString().c_str();
}

// A picture whose pixel (x, y) is Color(y, x, 7, 255): its colour tells where it came from.
SmartPtr<Image> makeLabelledPicture(int nW, int nH) {
    SmartPtr<Image> pImage = new MemImage(nW, nH, true, Color(0, 0, 0, 255));
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            pImage->setPixel(x, y, Color(uint8_t(y), uint8_t(x), 7, 255));
        }
    }
    return pImage;
}

std::string makeLabelledPictureBytes(int nW, int nH) {
    std::vector<Color> pixels;
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            pixels.push_back(Color(uint8_t(y), uint8_t(x), 7, 255));
        }
    }
    return qoxtest::encodeMemPicture(nW, nH, true, pixels);
}

class MotionTest : public testing::Test {
protected:
    // The sprite shows exactly the part `shown` (picture coordinates) of a labelled picture whose
    // top-left corner is at origin: its screen rectangle is that part moved by origin, and its
    // first displayed pixel is the part's first pixel. An empty part shows nothing.
    void expectShows(Sprite& sprite, const Rect& shown, const Point& origin) {
        if (shown.isEmpty()) {
            EXPECT_EQ(0, sprite.getWidth() * sprite.getHeight());
            return;
        }
        Rect expected(shown.left + int(origin.x), shown.top + int(origin.y), shown.right + int(origin.x),
                      shown.bottom + int(origin.y));
        EXPECT_EQ(text(expected), text(sprite.getScreenRect()));
        SmartPtr<Image> pImage = sprite.getDisplayImage();
        ASSERT_TRUE(notNULL(pImage));
        Color first = pImage->getPixel(0, 0);
        EXPECT_EQ(shown.top, first.r);
        EXPECT_EQ(shown.left, first.g);
    }

    AppHarness m_harness; // the image factory behind sub-images
    GameMode m_mode;
};

// ---- SCLinearPath and SCVerticalParabola ----

struct PathStep {
    int nTicks;
    Point expected; // the sprite's position
    bool bAlive;    // the controller is still on the sprite
};

struct PathCase {
    const char* pName;
    std::function<SpriteController*()> make;
    float fDt;
    std::vector<PathStep> steps; // from a sprite at (10, 10); the first may have 0 ticks
};

TEST_F(MotionTest, PathsFollowTheirClocks) {
    const PathCase cases[] = {
        {"relative move by duration",
         [] { return new SCLinearPath(Point(100, 0), 2.0f, SCLinearPath::kByDuration); },
         0.5f,
         {{0, {10, 10}, true}, {2, {60, 10}, true}, {1, {85, 10}, true}, {1, {110, 10}, false}}},
        {"absolute move by speed: length 50 at 10 px/s",
         [] { return new SCLinearPath(Point(0, 0), Point(30, 40), 10.0f, SCLinearPath::kBySpeed); },
         1.0f,
         {{0, {0, 0}, true}, {1, {6, 8}, true}, {3, {24, 32}, true}, {1, {30, 40}, false}}},
        {"finish lands at the end",
         [] { return new SCLinearPath(Point(-20, 40), 4.0f, SCLinearPath::kByDuration); },
         1.0f,
         {{1, {5, 20}, true}, {kFinish, {-10, 50}, false}}},
        {"zero duration arrives at the first update",
         [] { return new SCLinearPath(Point(5, 6), Point(7, 8), 0.0f, SCLinearPath::kByDuration); },
         0.1f,
         {{0, {5, 6}, true}, {1, {7, 8}, false}}},
        {"parabola: b -180, c 180",
         [] { return new SCVerticalParabola(Point(0, 100), Point(100, 100), 40.0f, 1.0f); },
         0.25f,
         {{0, {10, 10}, true}, // no start action
          {1, {25, 66.25f}, true},
          {1, {50, 55}, true},
          {2, {100, 100}, false}}},
        {"parabola finished early",
         [] { return new SCVerticalParabola(Point(0, 0), Point(30, 60), -30.0f, 3.0f); },
         1.0f,
         {{kFinish, {30, 60}, false}}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(10, 10, 0));
        pSprite->addController(c.make());
        for (const PathStep& step : c.steps) {
            runControllerStep(m_mode, *pSprite, step.nTicks, c.fDt);
            EXPECT_NEAR(step.expected.x, pSprite->getPosition().x, 1e-3f);
            EXPECT_NEAR(step.expected.y, pSprite->getPosition().y, 1e-3f);
            EXPECT_EQ(step.bAlive, pSprite->getControllerCount() == 1);
        }
        m_mode.removeSprite(pSprite);
    }
}

TEST_F(MotionTest, PathDurationFromTimeOrSpeed) {
    struct Case {
        SCLinearPath path;
        float fDuration;
    } cases[] = {
        {{Point(0, 0), Point(30, 40), 10.0f, SCLinearPath::kBySpeed}, 5.0f},
        {{Point(30, 40), 0.0f, SCLinearPath::kBySpeed}, 100000.0f},
        {{Point(30, 40), 2.5f, SCLinearPath::kByDuration}, 2.5f},
    };
    for (Case& c : cases) {
        EXPECT_FLOAT_EQ(c.fDuration, c.path.getTimer()->getDuration());
        EXPECT_EQ(Timer::kClamp, c.path.getTimer()->getFlags());
    }
    EXPECT_EQ("Unsupported eType", qoxtest::thrownMessage<ORV::FatalErrorException>(
                                       [] { SCLinearPath path(Point(1, 1), 1.0f, 2); }));
}

TEST_F(MotionTest, PathsAreLaidOverOtherMotion) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(10, 10, 0));
    pSprite->addController(new SCLinearPath(Point(100, 0), 2.0f, SCLinearPath::kByDuration));
    pSprite->addController(new SCLinearPath(Point(0, 50), 2.0f, SCLinearPath::kByDuration));
    m_mode.tick(1.0f);
    EXPECT_EQ(Point(60, 35), pSprite->getPosition());
    pSprite->setPosition(pSprite->getPosition() + Point(0, 5)); // moved by game code half-way
    m_mode.tick(1.0f);
    EXPECT_EQ(Point(110, 65), pSprite->getPosition());
    EXPECT_EQ(0, pSprite->getControllerCount());
}

TEST_F(MotionTest, NewPathTakesBackTheDisplacementAlreadyApplied) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(10, 10, 0));
    SCLinearPath* pPath = new SCLinearPath(Point(100, 0), 2.0f, SCLinearPath::kByDuration);
    pSprite->addController(pPath);
    m_mode.tick(1.0f);
    EXPECT_EQ(Point(60, 10), pSprite->getPosition());
    pPath->setPath(Point(0, 0), Point(0, 100), 2.0f, SCLinearPath::kByDuration);
    EXPECT_FLOAT_EQ(0.0f, pPath->getTimer()->getElapsed());
    m_mode.tick(0.5f);
    EXPECT_EQ(Point(10, 35), pSprite->getPosition());
    m_mode.tick(1.5f);
    EXPECT_EQ(Point(10, 110), pSprite->getPosition());
}

// ---- SCVerticalProgress ----

class ProgressTest : public MotionTest {
protected:
    ProgressTest() {
        m_harness.mount({{"gauge", makeLabelledPictureBytes(10, 80)}});
        m_pSprite = m_mode.addSprite(new Sprite(20, 30, 0));
    }

    SmartPtr<Sprite> m_pSprite;
};

TEST_F(ProgressTest, RevealsWholeRowsFromTheBottom) {
    SCVerticalProgress* pProgress = new SCVerticalProgress(50, 100.0f, "Gauge");
    m_pSprite->addController(pProgress);
    EXPECT_TRUE(isNULL(m_pSprite->getImage())); // nothing until a whole row is revealed

    m_mode.tick(0.125f); // 12.5 rows
    expectShows(*m_pSprite, Rect(0, 68, 10, 80), Point(20, 30));
    m_mode.tick(0.125f);
    expectShows(*m_pSprite, Rect(0, 55, 10, 80), Point(20, 30));
    EXPECT_EQ(Point(0, -55), m_pSprite->getImage()->getInsPoint());

    // Less than a whole row: the same image object stays.
    SmartPtr<Image> pBefore = m_pSprite->getImage();
    m_mode.tick(0.004f);
    EXPECT_EQ(pBefore.get(), m_pSprite->getImage().get());

    // The clock never runs, so finishing completes nothing.
    m_pSprite->finishControllers();
    EXPECT_EQ(1, m_pSprite->getControllerCount());

    m_mode.tick(0.5f); // clamped to the target and done
    expectShows(*m_pSprite, Rect(0, 30, 10, 80), Point(20, 30));
    EXPECT_EQ(0, m_pSprite->getControllerCount());
}

TEST_F(ProgressTest, NewTargetAndShrinking) {
    SCVerticalProgress* pProgress = new SCVerticalProgress(10, 40.0f, "gauge");
    m_pSprite->addController(pProgress);
    m_mode.tick(0.125f); // 5 rows
    pProgress->setTarget(80);
    m_mode.tick(0.25f); // 15 rows, past the old target
    expectShows(*m_pSprite, Rect(0, 65, 10, 80), Point(20, 30));
    EXPECT_EQ(1, m_pSprite->getControllerCount());

    // A negative speed shrinks; below no rows it shows nothing instead of failing.
    SmartPtr<Sprite> pShrinking = m_mode.addSprite(new Sprite(0, 0, 0));
    pShrinking->addController(new SCVerticalProgress(10, -40.0f, "gauge"));
    m_mode.tick(0.25f);
    expectShows(*pShrinking, Rect(), Point());
    EXPECT_EQ(1, pShrinking->getControllerCount());
}

TEST_F(ProgressTest, MissingImageFailsAsTheLookup) {
    std::string sMessage =
        qoxtest::thrownMessage<ORV::Exception>([] { SCVerticalProgress progress(10, 1.0f, "Nothing Here"); });
    EXPECT_NE(std::string::npos, sMessage.find("nothing here")) << sMessage;
}

// ---- SCWipe ----

struct WipeStep {
    int nTicks;
    Rect first;  // picture part the sprite shows
    Rect second; // part the second sprite shows (split only)
    bool bAlive; // the wipe is still on the sprite
};

struct WipeCase {
    const char* pName;
    int nType;
    bool bSplit;
    float fDuration;
    bool bRemove;
    float fDt;
    std::vector<WipeStep> steps; // a 100 x 60 picture at (20, 30)
};

TEST_F(MotionTest, WipesCutTowardTheirEdgeWithoutMovingPixels) {
    // clang-format off
    const WipeCase cases[] = {
        {"up, removed", 0, false, 1.0f, true, 0.25f,
         {{1, {0, 0, 100, 45}, {}, true}, {1, {0, 0, 100, 30}, {}, true}, {2, {}, {}, false}}},
        {"down, kept", 1, false, 1.0f, false, 0.25f,
         {{1, {0, 15, 100, 60}, {}, true}, {1, {0, 30, 100, 60}, {}, true}, {2, {}, {}, false}}},
        {"left", 2, false, 1.0f, false, 0.25f,
         {{1, {0, 0, 75, 60}, {}, true}, {kFinish, {}, {}, false}}},
        {"right", 3, false, 1.0f, false, 0.25f,
         {{1, {25, 0, 100, 60}, {}, true}, {1, {50, 0, 100, 60}, {}, true}}},
        {"vertical split, removed", 0, true, 1.0f, true, 0.5f,
         {{0, {0, 0, 100, 30}, {0, 30, 100, 60}, true},
          {1, {0, 0, 100, 15}, {0, 45, 100, 60}, true},
          {1, {}, {}, false}}},
        {"horizontal split, removed", 2, true, 2.0f, true, 0.5f,
         {{0, {0, 0, 50, 60}, {50, 0, 100, 60}, true},
          {2, {0, 0, 25, 60}, {75, 0, 100, 60}, true},
          {2, {}, {}, false}}},
        {"horizontal split of type 3, kept", 3, true, 1.0f, false, 0.5f,
         {{1, {0, 0, 25, 60}, {75, 0, 100, 60}, true}, {kFinish, {}, {}, false}}},
    };
    // clang-format on
    for (const WipeCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(makeLabelledPicture(100, 60), 20, 30, 4));
        SCWipe* pWipe = new SCWipe(c.nType, c.bSplit, c.fDuration, c.bRemove);
        pSprite->addController(pWipe);
        SmartPtr<Sprite> pSecond = pWipe->getSecondSprite();
        EXPECT_EQ(c.bSplit, notNULL(pSecond));
        if (c.bSplit) {
            EXPECT_TRUE(m_mode.isSpriteAdded(pSecond));
            EXPECT_EQ(4, pSecond->getZ());
        }
        for (const WipeStep& step : c.steps) {
            SCOPED_TRACE(step.nTicks);
            runControllerStep(m_mode, *pSprite, step.nTicks, c.fDt);
            expectShows(*pSprite, step.first, Point(20, 30));
            if (c.bSplit) {
                expectShows(*pSecond, step.second, Point(20, 30));
            }
            EXPECT_EQ(step.bAlive, pSprite->getControllerCount() == 1);
        }
        // Taken off the mode at the end only when asked, the second sprite with it.
        EXPECT_EQ(!c.bRemove, m_mode.isSpriteAdded(pSprite));
        if (c.bSplit) {
            EXPECT_EQ(!c.bRemove, m_mode.isSpriteAdded(pSecond));
        }
        m_mode.removeAllSprites();
    }
}

TEST_F(MotionTest, WipeBeginsAtItsFirstUpdateWhenNotStarted) {
    // In a queue only the first controller is started: the wipe takes the sprite as it is when
    // its turn comes, after the sprite moved.
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(makeLabelledPicture(100, 60), 20, 30, 0));
    SCQueue* pQueue = new SCQueue();
    pQueue->add(new SCLinearPath(Point(10, 0), 0.5f, SCLinearPath::kByDuration));
    SCWipe* pQueued = new SCWipe(1, true, 1.0f, false);
    pQueue->add(pQueued);
    pSprite->addController(pQueue);
    m_mode.tick(0.5f); // the move ends
    expectShows(*pSprite, Rect(0, 0, 100, 60), Point(30, 30));
    m_mode.tick(0.5f); // the wipe's first update
    expectShows(*pSprite, Rect(0, 0, 100, 15), Point(30, 30));
    ASSERT_TRUE(notNULL(pQueued->getSecondSprite()));
    expectShows(*pQueued->getSecondSprite(), Rect(0, 45, 100, 60), Point(30, 30));

    // A sprite given its wipe before it joins a mode splits when the mode first ticks it.
    SmartPtr<Sprite> pLate = new Sprite(makeLabelledPicture(100, 60), 0, 0, 0);
    SCWipe* pWipe = new SCWipe(0, true, 1.0f, false);
    pLate->addController(pWipe);
    EXPECT_TRUE(isNULL(pWipe->getSecondSprite()));
    m_mode.addSprite(pLate);
    m_mode.tick(0.5f);
    ASSERT_TRUE(notNULL(pWipe->getSecondSprite()));
    EXPECT_TRUE(m_mode.isSpriteAdded(pWipe->getSecondSprite()));
    expectShows(*pWipe->getSecondSprite(), Rect(0, 45, 100, 60), Point(0, 0));
}

TEST_F(MotionTest, WipeWithoutImageOnlyTimesAndBadTypeIsRefused) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(5, 5, 0));
    pSprite->addController(new SCWipe(2, true, 1.0f, true));
    m_mode.tick(0.5f);
    EXPECT_TRUE(m_mode.isSpriteAdded(pSprite));
    m_mode.tick(0.5f);
    EXPECT_FALSE(m_mode.isSpriteAdded(pSprite));
    EXPECT_EQ(0, m_mode.getAllSprites().getLength()); // no second sprite was made

    EXPECT_EQ("Assertion failed : nType >= 0 && nType <= 3",
              qoxtest::thrownMessage<ORV::AssertFailException>([] { SCWipe wipe(4, false, 1.0f, false); }));
}

} // namespace
