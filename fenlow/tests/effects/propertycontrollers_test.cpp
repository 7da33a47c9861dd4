// The property controllers: each case adds a controller to a sprite in a mode, ticks the mode with
// fixed steps and compares the sprite's fields (and whether the controller is still there) after
// each run of steps; finishing jumps a controller to its end.
#include "fenlow/app/gamemode.h"
#include "fenlow/effects/propertycontrollers.h"
#include "support/app_harness.h"
#include "support/controller_steps.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::AppHarness;
using qoxtest::kFinish;
using qoxtest::MemImage;
using qoxtest::runControllerStep;

namespace {

// As a speed this moves a sinusoid a quarter turn per second, so ticks of 1 s meet the sine at 1,
// 0, -1 and 0. As a phase it starts one at its peak.
const float kHalfPi = 1.5707964f; // radians

// The sprite field a float case reads; two values for the scale, the second 0 otherwise.
enum Field { kAlpha, kVisible, kScale, kRotation };

Point read(Sprite& sprite, Field field) {
    switch (field) {
    case kAlpha:
        return Point(sprite.getAlpha(), 0.0f);
    case kVisible:
        return Point(sprite.isVisible() ? 1.0f : 0.0f, 0.0f);
    case kScale:
        return sprite.getScale();
    case kRotation:
        return Point(sprite.getRotation(), 0.0f);
    }
    return Point();
}

// Gives the field its value before the controller is added.
void write(Sprite& sprite, Field field, float fValue) {
    switch (field) {
    case kAlpha:
        sprite.setAlpha(fValue);
        break;
    case kVisible:
        sprite.setVisible(fValue != 0.0f);
        break;
    case kScale:
        sprite.setScale(fValue);
        break;
    case kRotation:
        sprite.setRotation(fValue);
        break;
    }
}

struct FloatStep {
    int nTicks;     // ticks before the check, or kFinish
    Point expected; // the field (x, and y for the scale)
    bool bAlive;    // the controller is still on the sprite
};

struct FloatCase {
    const char* pName;
    // A factory and not a ready controller, so that it is made when its case runs, after the
    // sprite's field has its initial value.
    std::function<SpriteController*()> make;
    Field field;
    float fInitial; // the field before the controller is added
    float fDt;      // seconds per tick
    float fTolerance;
    std::vector<FloatStep> steps; // the first with 0 ticks: right after addController
};

// A sprite of a mode (no application needed) whose controllers the mode ticks.
class PropertyControllerTest : public testing::Test {
protected:
    PropertyControllerTest() : m_pSprite(m_mode.addSprite(new Sprite(10, 20, 0))) {}

    // Must stay above m_pSprite: members are initialised in the order of declaration, and the
    // constructor uses the mode to make the sprite.
    GameMode m_mode;
    SmartPtr<Sprite> m_pSprite;
};

// Runs each case on a sprite of its own. Steps go on from one another, so tick counts add up: 2, 2
// and 4 ticks of 0.25 s check the fade at 0.5, 1 and 2 s. kFinish takes a timed controller such as
// SCScale to its end value and removes it, while a sinusoid without an end goes back to its value
// at time 0 and stays.
TEST_F(PropertyControllerTest, FloatPropertiesFollowTheirClocks) {
    // The relative fade multiplies the present alpha by 0.75, 0.5, 0.25 and 0 in turn, so 0.8
    // becomes 0.6, 0.3, 0.075 and 0; the absolute one ignores the initial 0.3. The blink's cycle
    // is 0.25 s on plus 0.5 s off, so it shows again at 0.75 s. Rotations between two angles take
    // the shorter way and are not wrapped: 350 to 10 is 20 degrees up and ends at 370. The
    // sinusoid rotation swings 20 about 10 in 2 s: 30 at 0.5 s, -10 at 1.5 s.
    const FloatCase cases[] = {
        {"absolute fade",
         [] { return new SCLinearFade(0.0f, 1.0f, 2.0f, true); },
         kAlpha,
         0.3f,
         0.25f,
         1e-6f,
         {{0, {0.0f, 0}, true}, {2, {0.25f, 0}, true}, {2, {0.5f, 0}, true}, {4, {1.0f, 0}, false}}},
        {"relative fade compounds the present alpha",
         [] { return new SCLinearFade(1.0f, 0.0f, 1.0f, false); },
         kAlpha,
         0.8f,
         0.25f,
         1e-6f,
         {{0, {0.8f, 0}, true},
          {1, {0.6f, 0}, true},
          {1, {0.3f, 0}, true},
          {1, {0.075f, 0}, true},
          {1, {0.0f, 0}, false}}},
        {"sinusoid alpha 0..1",
         [] { return new SCSinusoidAlpha(1.0f, 0.0f); },
         kAlpha,
         0.3f,
         0.25f,
         0.01f,
         {{0, {0.3f, 0}, true}, // nothing until the first update
          {1, {1.0f, 0}, true},
          {1, {0.5f, 0}, true},
          {1, {0.0f, 0}, true},
          {5, {0.5f, 0}, true},
          {kFinish, {0.5f, 0}, true}}}, // back to t = 0, and it stays
        {"sinusoid alpha between lo and hi",
         [] { return new SCSinusoidAlpha(0.2f, 0.6f, 0.5f, kHalfPi); },
         kAlpha,
         1.0f,
         0.5f,
         0.01f,
         {{0, {1.0f, 0}, true}, {1, {0.4f, 0}, true}, {1, {0.2f, 0}, true}, {kFinish, {0.6f, 0}, true}}},
        {"endless blink",
         [] { return new SCBlink(0.25f, 0.5f, 0.0f); },
         kVisible,
         0.0f,
         0.125f,
         0.0f,
         {{0, {0, 0}, true},
          {1, {1, 0}, true}, // 0.125
          {1, {0, 0}, true}, // 0.25: off from the on time
          {3, {0, 0}, true}, // 0.625
          {1, {1, 0}, true}, // 0.75: the next cycle starts on
          {1, {1, 0}, true},
          {1, {0, 0}, true},
          {kFinish, {1, 0}, true}}},
        {"blink with a total ends visible",
         [] { return new SCBlink(0.25f, 0.5f, 1.0f); },
         kVisible,
         1.0f,
         0.125f,
         0.0f,
         {{8, {0, 0}, true}, {1, {1, 0}, false}}}, // hidden at 1.0, visible and done past it
        {"uniform scale",
         [] { return new SCScale(1.0f, 3.0f, 2.0f); },
         kScale,
         0.7f,
         0.5f,
         1e-6f,
         {{0, {0.7f, 0.7f}, true},
          {1, {1.5f, 1.5f}, true},
          {2, {2.5f, 2.5f}, true},
          {1, {3.0f, 3.0f}, false}}},
        {"two-axis scale",
         [] { return new SCScale(1.0f, 2.0f, 4.0f, 0.0f, 1.0f); },
         kScale,
         1.0f,
         0.5f,
         1e-6f,
         {{1, {1.5f, 2.0f}, true}, {1, {2.0f, 0.0f}, false}}},
        {"scale finished early",
         [] { return new SCScale(1.0f, 3.0f, 2.0f); },
         kScale,
         1.0f,
         0.5f,
         1e-6f,
         {{1, {1.5f, 1.5f}, true}, {kFinish, {3.0f, 3.0f}, false}}},
        {"sinusoid scale starts at once",
         [] { return new SCSinusoidScale(1.0f, 2.0f, 1.0f, 0.0f); },
         kScale,
         0.3f,
         0.25f,
         0.01f,
         {{0, {1.5f, 1.5f}, true},
          {1, {2.0f, 2.0f}, true},
          {2, {1.0f, 1.0f}, true},
          {1, {1.5f, 1.5f}, true},
          {kFinish, {1.5f, 1.5f}, true}}},
        {"grow bounce",
         [] { return new SCGrowBounce(1.0f, 1.2f, 1.0f, 0.5f); },
         kScale,
         0.3f,
         0.125f,
         1e-3f,
         {{0, {1.0f, 1.0f}, true}, {2, {1.2f, 1.2f}, true}, {2, {1.0f, 1.0f}, false}}},
        {"grow bounce from 0 finished early",
         [] { return new SCGrowBounce(0.0f, 2.0f, 1.0f, 1.0f); },
         kScale,
         1.0f,
         0.25f,
         1e-3f,
         {{0, {0.0f, 0.0f}, true}, {kFinish, {1.0f, 1.0f}, false}}},
        {"grow bounce of no duration lands on its end",
         [] { return new SCGrowBounce(0.5f, 1.0f, 0.8f, 0.0f); },
         kScale,
         1.0f,
         0.25f,
         1e-3f,
         {{0, {0.8f, 0.8f}, true}, {1, {0.8f, 0.8f}, false}}},
        {"rotation the short way up through 360",
         [] { return new SCRotate(350.0f, 10.0f, 1.0f); },
         kRotation,
         45.0f,
         0.25f,
         1e-3f,
         {{0, {350.0f, 0}, true}, {2, {360.0f, 0}, true}, {2, {370.0f, 0}, false}}},
        {"rotation the short way down through -180",
         [] { return new SCRotate(-170.0f, 170.0f, 1.0f); },
         kRotation,
         0.0f,
         0.25f,
         1e-3f,
         {{0, {-170.0f, 0}, true}, {2, {-180.0f, 0}, true}, {kFinish, {-190.0f, 0}, false}}},
        {"rotation by speed continues from the present angle",
         [] { return new SCRotate(90.0f); },
         kRotation,
         30.0f,
         0.5f,
         1e-3f,
         {{0, {30.0f, 0}, true},
          {1, {75.0f, 0}, true},
          {3, {210.0f, 0}, true},
          {kFinish, {210.0f, 0}, true}}},
        {"rotation by a speed of 0 holds",
         [] { return new SCRotate(0.0f); },
         kRotation,
         30.0f,
         0.5f,
         0.0f,
         {{0, {30.0f, 0}, true}, {4, {30.0f, 0}, true}}},
        {"sinusoid rotation with a duration",
         [] { return new SCSinusoidRotate(10.0f, 20.0f, 2.0f, 1.0f); },
         kRotation,
         0.0f,
         0.5f,
         0.1f,
         {{0, {10.0f, 0}, true}, {1, {30.0f, 0}, true}, {1, {10.0f, 0}, false}}},
        {"sinusoid rotation without a duration runs on",
         [] { return new SCSinusoidRotate(10.0f, 20.0f, 2.0f, 0.0f); },
         kRotation,
         0.0f,
         0.5f,
         0.1f,
         {{0, {10.0f, 0}, true},
          {3, {-10.0f, 0}, true},
          {1, {10.0f, 0}, true},
          {1, {30.0f, 0}, true},
          {kFinish, {10.0f, 0}, true}}},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(0, 0, 0));
        // The initial value goes in before the controller, because a relative controller works
        // from what it finds and the step with 0 ticks must see what adding alone changed.
        write(*pSprite, c.field, c.fInitial);
        pSprite->addController(c.make());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const FloatStep& step = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            // With 0 ticks no time passes, so the check sees what addController did: an absolute
            // fade sets its first alpha there, while SCScale waits for the first update.
            runControllerStep(m_mode, *pSprite, step.nTicks, c.fDt);
            Point value = read(*pSprite, c.field);
            EXPECT_NEAR(step.expected.x, value.x, c.fTolerance);
            EXPECT_NEAR(step.expected.y, value.y, c.fTolerance);
            // The sprite has no other controller, so the count tells whether this one is still
            // running.
            EXPECT_EQ(step.bAlive ? 1 : 0, pSprite->getControllerCount());
        }
        // Without this, endless controllers of earlier cases would be ticked along with the later
        // ones.
        m_mode.removeSprite(pSprite);
    }
}

struct ColorStep {
    int nTicks;     // ticks before the check, or kFinish
    Color expected; // the tint
    bool bAlive;    // the controller is still on the sprite
};

// Has no initial tint: the cases start from the white of a new sprite, which the first pulse step
// checks.
struct ColorCase {
    const char* pName;
    std::function<SpriteController*()> make;
    float fDt;
    int nTolerance; // per channel
    std::vector<ColorStep> steps;
};

// A pulse adds the difference of its two colours, times a sine, to the first colour. From 100 to
// 200 the red swings 100 either way, so after 3 s at a quarter turn per second it is 100 - 100 =
// 0. Results outside 0 to 255 are held at the nearest end.
TEST_F(PropertyControllerTest, TintsInterpolatePulseAndClampPerChannel) {
    const Color white(255, 255, 255, 255);
    // The linear tint cuts off fractions: a quarter of the way from 255 to 0 is 191.25 and gives
    // 191, and 63.75 gives 63. On the way the alpha is 255; the colours' own alphas show at the
    // start and at the end, 40 and then 0 in the second case.
    const ColorCase cases[] = {
        {"linear tint truncates on the way and lands on its end",
         [] { return new SCLinearTint(Color(255, 0, 0, 255), Color(0, 0, 255, 128), 1.0f); },
         0.25f,
         0,
         {{0, Color(255, 0, 0, 255), true},
          {1, Color(191, 0, 63, 255), true},
          {1, Color(127, 0, 127, 255), true},
          {2, Color(0, 0, 255, 128), false}}},
        {"linear tint starts with its own alpha and finishes early",
         [] { return new SCLinearTint(Color(10, 20, 30, 40), Color(112, 222, 33, 0), 2.0f); },
         0.5f,
         0,
         {{0, Color(10, 20, 30, 40), true},
          {1, Color(35, 70, 30, 255), true},
          {kFinish, Color(112, 222, 33, 0), false}}},
        {"pulse swings from base - (other - base) to other",
         [] { return new SCPulseColor(Color(100, 100, 100), Color(200, 100, 100), kHalfPi); },
         1.0f,
         1,
         {{0, white, true}, // nothing until the first update
          {1, Color(200, 100, 100, 255), true},
          {1, Color(100, 100, 100, 255), true},
          {1, Color(0, 100, 100, 255), true},
          {1, Color(100, 100, 100, 255), true},
          {kFinish, Color(100, 100, 100, 255), true}}},
        {"pulse past either end stays at the end",
         [] { return new SCPulseColor(Color(200, 50, 10, 7), Color(100, 150, 60, 9), kHalfPi); },
         1.0f,
         1,
         {{1, Color(100, 150, 60, 255), true},
          {2, Color(255, 0, 0, 255), true}}}, // 300, -50, -40 would wrap to 44, 206, 216
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(0, 0, 0));
        pSprite->addController(c.make());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const ColorStep& step = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            runControllerStep(m_mode, *pSprite, step.nTicks, c.fDt);
            Color tint = pSprite->getTint();
            EXPECT_NEAR(step.expected.r, tint.r, c.nTolerance);
            EXPECT_NEAR(step.expected.g, tint.g, c.nTolerance);
            EXPECT_NEAR(step.expected.b, tint.b, c.nTolerance);
            EXPECT_EQ(step.expected.a, tint.a);
            EXPECT_EQ(step.bAlive ? 1 : 0, pSprite->getControllerCount());
        }
        m_mode.removeSprite(pSprite);
    }
}

TEST_F(PropertyControllerTest, PaletteIsReadAlongItsTopRow) {
    // The picture is filled with 9s and then its top row alone is overwritten, so a colour taken
    // from the second row would be seen at once.
    SmartPtr<Image> pPalette = new MemImage(5, 2, true, Color(9, 9, 9, 9));
    for (int x = 0; x < 5; ++x) {
        pPalette->setPixel(x, 0, Color(10 * x, 20 + x, 250 - x, 100 + x));
    }
    m_pSprite->addController(new SCApplyPalette(pPalette, 2.0f));
    EXPECT_EQ(Color(255, 255, 255, 255), m_pSprite->getTint()); // nothing at start
    // The pixel follows the share of the 2 s that has passed: 0.5 s is a quarter of the way along
    // the row of five, pixel 1. The last tick gives pixel 4, the end of the row, and not one past
    // it. Pixel 0 is not expected, because nothing is applied before the first update.
    const Color expected[] = {Color(10, 21, 249, 101), Color(20, 22, 248, 102), Color(30, 23, 247, 103),
                              Color(40, 24, 246, 104)};
    for (const Color& color : expected) {
        m_mode.tick(0.5f);
        EXPECT_EQ(color, m_pSprite->getTint());
    }
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    // Without a palette the tint stays, and the controller still ends with its clock.
    m_pSprite->addController(new SCApplyPalette(SmartPtr<Image>(), 1.0f));
    m_mode.tick(0.5f);
    EXPECT_EQ(Color(40, 24, 246, 104), m_pSprite->getTint());
    m_mode.tick(0.5f);
    EXPECT_EQ(0, m_pSprite->getControllerCount());
}

TEST_F(PropertyControllerTest, SettersActAtTheFirstUpdateAndAreThenGone) {
    // At z 3 this lies between the controlled sprite's old z of 0 and its new 5, so the change of
    // z must also change the order of the mode's list, which runs from low to high.
    SmartPtr<Sprite> pBelow = m_mode.addSprite(new Sprite(0, 0, 3));

    m_pSprite->addController(new SCSetPosition(Point(12.5f, 7.0f)));
    m_pSprite->addController(new SCSetZOrder(5));
    EXPECT_EQ(Point(10.0f, 20.0f), m_pSprite->getPosition()); // nothing at start
    EXPECT_EQ(0, m_pSprite->getZ());
    EXPECT_EQ(m_pSprite, m_mode.getAllSprites()[0]);

    m_mode.tick(0.01f);
    EXPECT_EQ(Point(12.5f, 7.0f), m_pSprite->getPosition());
    EXPECT_EQ(5, m_pSprite->getZ());
    EXPECT_EQ(m_pSprite, m_mode.getAllSprites()[1]); // re-sorted above the sprite at z 3
    EXPECT_EQ(0, m_pSprite->getControllerCount());
    EXPECT_FALSE(m_pSprite->isControlled());
}

// The insertion point, the spot of a picture that lies on the sprite's position, is stored in the
// image and not in the sprite. A change through one sprite therefore moves the picture of another
// sprite with the same image.
TEST_F(PropertyControllerTest, InsertionPointSettersChangeTheSharedImage) {
    SmartPtr<Image> pImage = new MemImage(10, 6, true, Color(1, 2, 3, 255));
    m_pSprite->setImage(pImage);
    SmartPtr<Sprite> pSharing = m_mode.addSprite(new Sprite(pImage, 0, 0, 0));

    m_pSprite->addController(new SCSetInsPoint(0x2 | 0x10)); // right, bottom
    EXPECT_EQ(Point(0.0f, 0.0f), pImage->getInsPoint());
    m_mode.tick(0.01f);
    // Right and bottom mean the last pixel, not the size: 10 - 1 = 9 and 6 - 1 = 5.
    EXPECT_EQ(Point(9.0f, 5.0f), pImage->getInsPoint());
    EXPECT_EQ(Point(9.0f, 5.0f), pSharing->getImage()->getInsPoint());
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    m_pSprite->addController(new SCSetScreenPosition(Point(40.0f, 30.0f), 0x4 | 0x20)); // centre, middle
    m_mode.tick(0.01f);
    EXPECT_EQ(Point(5.0f, 3.0f), pImage->getInsPoint());
    EXPECT_EQ(Point(40.0f, 30.0f), m_pSprite->getPosition());
    // The position less the insertion point gives the top left corner, 40 - 5 = 35 and 30 - 3 =
    // 27; adding the size of 10 x 6 gives the right and bottom edges, 45 and 33, which lie just
    // past the picture.
    EXPECT_EQ(Rect(35, 27, 45, 33), m_pSprite->getScreenRect());
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    // A sprite without an image is only moved.
    pSharing->setImage(SmartPtr<Image>());
    // With no image there is no insertion point to set, so this controller changes nothing and
    // still ends.
    pSharing->addController(new SCSetInsPoint(0x2));
    pSharing->addController(new SCSetScreenPosition(Point(1.0f, 2.0f), 0x2));
    m_mode.tick(0.01f);
    EXPECT_EQ(Point(1.0f, 2.0f), pSharing->getPosition());
    EXPECT_EQ(0, pSharing->getControllerCount());
}

TEST_F(PropertyControllerTest, ReplaceImageByImage) {
    SmartPtr<Image> pImage = new MemImage(4, 4, false, Color(0, 0, 0));
    m_pSprite->addController(new SCReplaceImage(pImage));
    EXPECT_TRUE(ORV::isNULL(m_pSprite->getImage()));
    m_mode.tick(0.01f);
    EXPECT_EQ(pImage, m_pSprite->getImage());
    EXPECT_TRUE(m_pSprite->isVisible());
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    // A null image is given as it is: the sprite shows nothing.
    m_pSprite->addController(new SCReplaceImage(SmartPtr<Image>()));
    m_mode.tick(0.01f);
    EXPECT_TRUE(ORV::isNULL(m_pSprite->getImage()));
    EXPECT_FALSE(m_pSprite->isVisible());
}

// ---- With an application (image lookup by name, clones) ----

class PropertyControllerAppTest : public testing::Test {
protected:
    AppHarness m_harness;
};

TEST_F(PropertyControllerAppTest, ReplaceImageByNameLooksItUp) {
    m_harness.mount(
        {{"pics/star.img", qoxtest::encodeMemPicture(2, 3, false, std::vector<Color>(6, Color(7, 8, 9)))}});
    GameMode mode;
    SmartPtr<Image> pOld = new MemImage(4, 4, false, Color(0, 0, 0));
    SmartPtr<Sprite> pSprite = mode.addSprite(new Sprite(pOld, 0, 0, 0));

    pSprite->addController(new SCReplaceImage(ORV::String("pics/star")));
    mode.tick(0.01f);
    ASSERT_TRUE(ORV::notNULL(pSprite->getImage()));
    EXPECT_EQ(2, pSprite->getWidth());
    EXPECT_EQ(3, pSprite->getHeight());
    EXPECT_EQ(Color(7, 8, 9, 255), pSprite->getImage()->getPixel(1, 2));

    // A name no resource has fails in the lookup; the sprite keeps its image.
    SmartPtr<Image> pStar = pSprite->getImage();
    pSprite->addController(new SCReplaceImage(ORV::String("pics/missing")));
    // The name is looked up at the update, so the failure comes out of tick() and not out of the
    // constructor or addController. The lookup comes before the image is changed, which is why the
    // star survives.
    EXPECT_ANY_THROW(mode.tick(0.01f));
    EXPECT_EQ(pStar, pSprite->getImage());
}

// The helper puts each sprite that has an image at the pivot, with an insertion point that cancels
// the move, and then adds a grow bounce. A sprite scales about its insertion point, so the
// pictures swell about one common point.
TEST_F(PropertyControllerAppTest, GrowBounceSwellsTheScreenAboutThePivot) {
    GameMode mode;
    SmartPtr<Image> pShared = new MemImage(10, 10, false, Color(5, 5, 5));
    SmartPtr<Sprite> pShown = mode.addSprite(new Sprite(pShared, 100, 50, 0));
    SmartPtr<Sprite> pHidden = mode.addSprite(new Sprite(pShared, 20, 20, 1));
    pHidden->setVisible(false);
    SmartPtr<Sprite> pBare = mode.addSprite(new Sprite(60, 60, 2));

    const Point pivot(105.0f, 55.0f);
    growBounceModeSprites(&mode, pivot, 1.0f, 1.2f, 1.0f, 0.5f);

    // Each sprite with an image now has a private clone, sits at the pivot and shows its picture
    // where it was; the shared image itself is untouched.
    EXPECT_EQ(Point(0.0f, 0.0f), pShared->getInsPoint());
    // Separate clones are needed because the two sprites need different insertion points in what
    // was one image: (105 - 100, 55 - 50) = (5, 5) for the first and (105 - 20, 55 - 20) = (85,
    // 35) for the hidden one.
    EXPECT_NE(pShared, pShown->getImage());
    EXPECT_NE(pShared, pHidden->getImage());
    EXPECT_NE(pShown->getImage(), pHidden->getImage());
    EXPECT_EQ(pivot, pShown->getPosition());
    EXPECT_EQ(Point(5.0f, 5.0f), pShown->getImage()->getInsPoint());
    EXPECT_EQ(Rect(100, 50, 110, 60), pShown->getScreenRect());
    EXPECT_EQ(pivot, pHidden->getPosition());
    EXPECT_FALSE(pHidden->isVisible()); // stays hidden
    EXPECT_EQ(1, pShown->getControllerCount());
    EXPECT_EQ(1, pHidden->getControllerCount());
    // Without an image there is no picture to scale, so this sprite gets neither a controller nor
    // a move to the pivot.
    EXPECT_EQ(0, pBare->getControllerCount());
    EXPECT_EQ(Point(60.0f, 60.0f), pBare->getPosition());

    // Half-way the picture is 1.2 times as large about the pivot.
    mode.tick(0.25f);
    // The corner was 5 left of and 5 above the pivot and is now 5 * 1.2 = 6 away: 105 - 6 = 99 and
    // 55 - 6 = 49.
    Point corner = pShown->localToScreen(Point(0.0f, 0.0f));
    EXPECT_NEAR(99.0f, corner.x, 1e-3f);
    EXPECT_NEAR(49.0f, corner.y, 1e-3f);
    // Local (10, 10) is the far corner of the hidden sprite's picture, at (30, 30) before the
    // swelling. Its distances of 75 and 25 grow to 90 and 30, so it lands at (15, 25): being
    // hidden does not stop the scaling.
    corner = pHidden->localToScreen(Point(10.0f, 10.0f));
    EXPECT_NEAR(105.0f + (30.0f - 105.0f) * 1.2f, corner.x, 1e-3f);
    EXPECT_NEAR(55.0f + (30.0f - 55.0f) * 1.2f, corner.y, 1e-3f);

    mode.tick(0.25f);
    // The clock ends at 0.5 s on the third factor, 1, so the pictures are back at their first
    // size.
    EXPECT_NEAR(1.0f, pShown->getScaleX(), 1e-3f);
    EXPECT_EQ(0, pShown->getControllerCount());
    EXPECT_EQ(0, pHidden->getControllerCount());
}

} // namespace
