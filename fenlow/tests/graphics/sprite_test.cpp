// Sprite: start values, screen rectangles under scale and rotation (against a double-precision
// corner oracle), the three hit-test modes with alpha and colour keys, clipping into shared
// sub-images, keeping the picture in place while the position moves, collisions of rotated
// rectangles, properties, and the image lookup by name.
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/sprite.h"
#include "support/app_harness.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::AppHarness;
using qoxtest::MemImage;

namespace {

// A w x h image with alpha whose pixel (x, y) is (x, y, 7, 255); pixels listed in holes are
// fully transparent.
SmartPtr<MemImage> gradient(int nW, int nH, const std::vector<std::pair<int, int>>& holes = {}) {
    SmartPtr<MemImage> pImage = new MemImage(nW, nH, true, Color(0, 0, 0, 255));
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            pImage->getSurface()->at(x, y) = Color(x, y, 7, 255);
        }
    }
    for (const auto& hole : holes) {
        pImage->getSurface()->at(hole.first, hole.second) = Color(0, 0, 0, 0);
    }
    return pImage;
}

// The screen box of the insertion-relative rectangle r under the sprite's transform, computed
// from its four corners in double precision and truncated toward zero.
Rect cornerOracle(const Rect& r, double dX, double dY, double dScaleX, double dScaleY, double dDegrees) {
    const double dRad = dDegrees * 3.14159265358979323846 / 180.0;
    const double dCos = std::cos(dRad);
    const double dSin = std::sin(dRad);
    const double xs[2] = {double(r.left), double(r.right)};
    const double ys[2] = {double(r.top), double(r.bottom)};
    double dMinX = 1e9, dMinY = 1e9, dMaxX = -1e9, dMaxY = -1e9;
    for (double x : xs) {
        for (double y : ys) {
            double sx = x * dScaleX;
            double sy = y * dScaleY;
            double rx = sx * dCos - sy * dSin + dX;
            double ry = sx * dSin + sy * dCos + dY;
            dMinX = std::min(dMinX, rx);
            dMaxX = std::max(dMaxX, rx);
            dMinY = std::min(dMinY, ry);
            dMaxY = std::max(dMaxY, ry);
        }
    }
    return Rect(int(std::trunc(dMinX)), int(std::trunc(dMinY)), int(std::trunc(dMaxX)),
                int(std::trunc(dMaxY)));
}

TEST(SpriteTest, StartValues) {
    SmartPtr<Sprite> pSprite = new Sprite(Point(2.5f, -3.7f), 4);
    EXPECT_TRUE(pSprite->isVisible());
    EXPECT_EQ(nullptr, pSprite->getImage().get());
    EXPECT_EQ(4, pSprite->getZ());
    EXPECT_EQ(2, pSprite->getX());
    EXPECT_EQ(-3, pSprite->getY()); // truncated toward zero
    int nX = 0, nY = 0;
    pSprite->getPosition(nX, nY);
    EXPECT_EQ(2, nX);
    EXPECT_EQ(-3, nY);
    EXPECT_FLOAT_EQ(1.0f, pSprite->getAlpha());
    EXPECT_EQ(Color(255, 255, 255, 255), pSprite->getTint());
    EXPECT_FALSE(pSprite->isScaled());
    EXPECT_EQ(Sprite::kDrawBlend, pSprite->getDrawFlags());
    EXPECT_EQ(Sprite::kBlendNormal, pSprite->getBlendMode());
    EXPECT_FALSE(pSprite->isMasked());
    EXPECT_EQ(Sprite::kHitOpaque, pSprite->getHitTestMode());
    EXPECT_EQ(-1, pSprite->getPolygonStamp());
    EXPECT_FALSE(pSprite->hasClipRect());
    EXPECT_EQ(Rect(0, 0, 0, 0), pSprite->getClipRect());
    EXPECT_EQ(nullptr, pSprite->getMode());
    // Visible, but without an image it has no size and no screen area, and nothing hits it.
    EXPECT_EQ(0, pSprite->getWidth());
    EXPECT_EQ(Point(0, 0), pSprite->getSize());
    EXPECT_EQ(Rect(0, 0, 0, 0), pSprite->getScreenRect());
    EXPECT_FALSE(pSprite->hitTest(Point(2.5f, -3.7f)));
    EXPECT_FALSE(pSprite->isInsideCanvas(2, -3));
}

TEST(SpriteTest, ImageDecidesVisibility) {
    SmartPtr<Sprite> pNone = new Sprite(SmartPtr<Image>(), 0, 0, 0);
    EXPECT_FALSE(pNone->isVisible());
    SmartPtr<Sprite> pSprite = new Sprite(gradient(8, 6), 0, 0, 0);
    EXPECT_TRUE(pSprite->isVisible());
    EXPECT_EQ(8, pSprite->getWidth());
    EXPECT_EQ(6, pSprite->getHeight());
    pSprite->setVisible(false);
    EXPECT_EQ(0, pSprite->getWidth()); // an invisible sprite has no size
    EXPECT_EQ(Rect(0, 0, 0, 0), pSprite->getScreenRect());
    pSprite->setImage(gradient(3, 3));
    EXPECT_TRUE(pSprite->isVisible());
    pSprite->setImage(SmartPtr<Image>());
    EXPECT_FALSE(pSprite->isVisible());
    EXPECT_EQ(nullptr, pSprite->getDisplayImage().get());
    // A sprite's size is its image's.
    pSprite->setImage(gradient(3, 3));
    pSprite->setSize(50, 50);
    pSprite->setSize(Point(50, 50));
    EXPECT_EQ(3, pSprite->getWidth());
}

struct RectCase {
    float fX, fY, fScaleX, fScaleY, fRotation;
};

TEST(SpriteTest, ScreenRectsFollowScaleAndRotation) {
    // A 20 x 10 canvas with its 6 x 4 stored pixels at (3, 2) and the insertion point at (5, 4).
    SmartPtr<MemImage> pImage = gradient(6, 4);
    pImage->setCanvas(3, 2, 20, 10);
    pImage->setInsPoint(5, 4);
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 0, 0, 0);
    ASSERT_EQ(Rect(-5, -4, 15, 6), pImage->getRect());
    ASSERT_EQ(Rect(-2, -2, 4, 2), pImage->getPixelRect());

    const RectCase cases[] = {
        {100.0f, 50.0f, 1.0f, 1.0f, 0.0f},    {100.5f, 50.25f, 1.0f, 1.0f, 0.0f},
        {100.5f, 50.25f, 2.0f, 0.5f, 0.0f},   {100.5f, 50.25f, -1.0f, 1.0f, 0.0f},
        {100.5f, 50.25f, 1.0f, 1.0f, 90.0f},  {100.5f, 50.25f, 1.0f, 1.0f, 180.0f},
        {100.5f, 50.25f, 1.0f, 1.0f, -90.0f}, {100.5f, 50.25f, 1.0f, 1.0f, 33.0f},
        {100.5f, 50.25f, 1.5f, 0.75f, 45.0f}, {-40.3f, 12.6f, 1.0f, 2.0f, 200.0f},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.fX << "," << c.fY << " scale " << c.fScaleX << "x"
                                        << c.fScaleY << " rotation " << c.fRotation);
        pSprite->setPosition(Point(c.fX, c.fY));
        pSprite->setScale(c.fScaleX, c.fScaleY);
        pSprite->setRotation(c.fRotation);
        EXPECT_EQ(cornerOracle(pImage->getRect(), c.fX, c.fY, c.fScaleX, c.fScaleY, c.fRotation),
                  pSprite->getScreenRect());
        EXPECT_EQ(cornerOracle(pImage->getPixelRect(), c.fX, c.fY, c.fScaleX, c.fScaleY, c.fRotation),
                  pSprite->getScreenPixelRect());
    }
}

TEST(SpriteTest, FullTurnGivesTheUnrotatedRect) {
    SmartPtr<Sprite> pSprite = new Sprite(gradient(10, 10), 30, 40, 0);
    Rect unrotated = pSprite->getScreenRect();
    EXPECT_EQ(Rect(30, 40, 40, 50), unrotated);
    for (float fAngle : {360.0f, -360.0f, 720.0f}) {
        pSprite->setRotation(fAngle);
        EXPECT_EQ(unrotated, pSprite->getScreenRect()) << fAngle;
    }
}

TEST(SpriteTest, ScreenAndLocalAreInverse) {
    SmartPtr<MemImage> pImage = gradient(16, 8);
    pImage->setInsPoint(8, 4);
    pImage->setScale(2.0f);
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 0, 0, 0);
    pSprite->setPosition(Point(200.0f, 100.0f));
    pSprite->setScale(3.0f, 0.5f);
    pSprite->setRotation(90.0f);
    // Screen (200, 106) is 6 below the position; turned back by 90 degrees it is 6 along +x,
    // then divided by the sprite's x scale 3 and multiplied by the pixel scale 2: 4 right of the
    // insertion point.
    Point local = pSprite->screenToLocal(Point(200.0f, 106.0f));
    EXPECT_NEAR(12.0f, local.x, 1e-4);
    EXPECT_NEAR(4.0f, local.y, 1e-4);
    for (Point p : {Point(0, 0), Point(3.5f, 7.25f), Point(-10, 20)}) {
        Point back = pSprite->screenToLocal(pSprite->localToScreen(p));
        EXPECT_NEAR(p.x, back.x, 1e-3);
        EXPECT_NEAR(p.y, back.y, 1e-3);
    }
}

TEST(SpriteTest, HitTestModesWithAlpha) {
    // 6 x 4 stored pixels at (3, 2) of a 20 x 10 canvas, insertion point at the canvas origin;
    // stored pixel (1, 1) is transparent, so canvas pixel (4, 3) is a hole.
    SmartPtr<MemImage> pImage = gradient(6, 4, {{1, 1}});
    pImage->setCanvas(3, 2, 20, 10);
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 100, 200, 0);
    struct Case {
        float fX, fY;
        bool bOpaque, bPixels, bCanvas;
    } cases[] = {
        {103.0f, 202.0f, true, true, true},   // first stored pixel
        {104.5f, 203.5f, false, true, true},  // the hole
        {108.9f, 205.9f, true, true, true},   // last stored pixel
        {109.0f, 204.0f, false, false, true}, // canvas right of the stored pixels
        {100.0f, 200.0f, false, false, true}, // canvas origin
        {119.9f, 209.9f, false, false, true}, // last canvas pixel
        {120.0f, 205.0f, false, false, false}, {99.9f, 205.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.fX << "," << c.fY);
        Point pt(c.fX, c.fY);
        EXPECT_EQ(c.bOpaque, pSprite->isOpaqueAt(pt, 0));
        EXPECT_EQ(c.bPixels, pSprite->isInsidePixels(pt));
        EXPECT_EQ(c.bCanvas, pSprite->isInsideCanvas(pt));
        pSprite->setHitTestMode(Sprite::kHitOpaque);
        EXPECT_EQ(c.bOpaque, pSprite->hitTest(pt));
        pSprite->setHitTestMode(Sprite::kHitPixels);
        EXPECT_EQ(c.bPixels, pSprite->hitTest(pt));
        pSprite->setHitTestMode(Sprite::kHitCanvas);
        EXPECT_EQ(c.bCanvas, pSprite->hitTest(pt));
        pSprite->setHitTestMode(7); // any other value tests pixels
        EXPECT_EQ(c.bOpaque, pSprite->hitTest(pt));
    }
}

TEST(SpriteTest, AlphaThresholdColourKeyAndOpaqueImages) {
    SmartPtr<MemImage> pImage = gradient(4, 1);
    pImage->getSurface()->at(2, 0) = Color(9, 9, 9, 100);
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 0, 0, 0);
    EXPECT_TRUE(pSprite->isOpaqueAt(Point(2, 0), 99));
    EXPECT_FALSE(pSprite->isOpaqueAt(Point(2, 0), 100));
    EXPECT_TRUE(pSprite->hitTest(Point(2, 0)));

    // A colour key: pixels of the key colour are not hit.
    SmartPtr<MemImage> pKeyed = new MemImage(4, 1, false, Color(50, 60, 70, 255));
    pKeyed->getSurface()->at(1, 0) = Color(255, 0, 255, 255);
    pKeyed->setColorKey(Color(255, 0, 255, 255));
    SmartPtr<Sprite> pKeySprite = new Sprite(pKeyed, 0, 0, 0);
    EXPECT_TRUE(pKeySprite->hitTest(Point(0.5f, 0.5f)));
    EXPECT_FALSE(pKeySprite->hitTest(Point(1.5f, 0.5f)));

    // Neither alpha nor key: hit everywhere inside the stored pixels.
    SmartPtr<MemImage> pPlain = new MemImage(4, 1, false, Color(0, 0, 0, 255));
    SmartPtr<Sprite> pPlainSprite = new Sprite(pPlain, 0, 0, 0);
    EXPECT_TRUE(pPlainSprite->hitTest(Point(3.9f, 0.9f)));
    EXPECT_FALSE(pPlainSprite->hitTest(Point(4.0f, 0.5f)));
}

TEST(SpriteTest, HitTestsFollowRotationAndScale) {
    // 10 x 2 bar with a hole at stored (8, 0), insertion point at its left end; turned by 90
    // degrees it points down the screen, scaled by 2 along its length.
    SmartPtr<MemImage> pImage = gradient(10, 2, {{8, 0}});
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 50, 50, 0);
    pSprite->setRotation(90.0f);
    pSprite->setScale(2.0f, 1.0f);
    // Local (x, y) lands on screen (50 - y, 50 + 2x).
    EXPECT_TRUE(pSprite->hitTest(Point(49.5f, 51.0f)));  // local (0.5, 0.5)
    EXPECT_TRUE(pSprite->hitTest(Point(48.5f, 69.0f)));  // local (9.5, 1.5)
    EXPECT_FALSE(pSprite->hitTest(Point(49.5f, 67.0f))); // local (8.5, 0.5): the hole
    EXPECT_TRUE(pSprite->hitTest(Point(48.5f, 67.0f)));  // local (8.5, 1.5)
    EXPECT_FALSE(pSprite->hitTest(Point(51.0f, 55.0f))); // local y -1
    EXPECT_FALSE(pSprite->hitTest(Point(49.5f, 71.0f))); // local x 10.5
    EXPECT_EQ(Rect(48, 50, 50, 70), pSprite->getScreenRect());
}

TEST(SpriteTest, KeepImageInPlaceMovesTheInsertionPoint) {
    SmartPtr<MemImage> pImage = gradient(20, 10);
    pImage->setInsPoint(2, 3);
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 100, 100, 0);
    pSprite->setScale(2.0f);
    Rect before = pSprite->getScreenRect();
    pSprite->setPosition(Point(110.0f, 104.0f), true);
    // The picture point under (110, 104) was 5 right and 2 below the old insertion point.
    EXPECT_EQ(7, pImage->getInsPointX());
    EXPECT_EQ(5, pImage->getInsPointY());
    EXPECT_EQ(before, pSprite->getScreenRect());
    EXPECT_EQ(110, pSprite->getX());

    pSprite->setPosition(Point(0.0f, 0.0f), false);
    EXPECT_EQ(7, pImage->getInsPointX());
    EXPECT_EQ(Rect(-14, -10, 26, 10), pSprite->getScreenRect());
}

TEST(SpriteTest, PositionHooksSeeTheNewPositionTruncated) {
    struct Tracking : Sprite {
        void onPositionChanging(int nX, int nY) override {
            m_seen.push_back({nX, nY});
            m_stored.push_back(getPosition());
        }
        std::vector<std::pair<int, int>> m_seen;
        std::vector<Point> m_stored;
    };
    SmartPtr<Tracking> pSprite = new Tracking();
    pSprite->setPosition(Point(-2.9f, 3.9f));
    pSprite->setPosition(7, 8);
    ASSERT_EQ(2u, pSprite->m_seen.size());
    EXPECT_EQ(std::make_pair(-2, 3), pSprite->m_seen[0]);
    EXPECT_EQ(Point(0, 0), pSprite->m_stored[0]); // called before the position is stored
    EXPECT_EQ(std::make_pair(7, 8), pSprite->m_seen[1]);
}

TEST(SpriteTest, CollisionsOfRotatedRectangles) {
    // Two 10 x 10 squares centred on their positions.
    auto square = [](float fX, float fY, float fRotation) {
        SmartPtr<MemImage> pImage = gradient(10, 10);
        pImage->setInsPoint(5, 5);
        SmartPtr<Sprite> pSprite = new Sprite(pImage, 0, 0, 0);
        pSprite->setPosition(Point(fX, fY));
        pSprite->setRotation(fRotation);
        return pSprite;
    };
    SmartPtr<Sprite> a = square(0, 0, 0);
    EXPECT_TRUE(a->overlapsPixels(square(9, 9, 0)));
    EXPECT_FALSE(a->overlapsPixels(square(11, 0, 0)));
    // Their boxes overlap, but a square turned by 45 degrees (reaching 7.07 from its centre
    // along the axes) misses the corner of the other: separating axes, not boxes.
    EXPECT_FALSE(a->overlapsPixels(square(11.5f, 11.5f, 45.0f)));
    EXPECT_TRUE(a->overlapsPixels(square(11.5f, 0, 45.0f)));
    EXPECT_TRUE(a->overlapsPixels(square(10, 10, 0))); // touching counts
    // Scale grows the rectangle.
    SmartPtr<Sprite> b = square(14, 0, 0);
    EXPECT_FALSE(a->overlapsPixels(b));
    b->setScale(2.0f);
    EXPECT_TRUE(a->overlapsPixels(b));
    EXPECT_TRUE(b->overlapsPixels(a));
}

TEST(SpriteTest, CanvasCollisionsUseTheCanvasRectangle) {
    // 2 x 2 stored pixels in the middle of a 20 x 20 canvas.
    auto framed = [](float fX) {
        SmartPtr<MemImage> pImage = gradient(2, 2);
        pImage->setCanvas(9, 9, 20, 20);
        pImage->setInsPoint(10, 10);
        return SmartPtr<Sprite>(new Sprite(pImage, int(fX), 0, 0));
    };
    SmartPtr<Sprite> a = framed(0);
    SmartPtr<Sprite> b = framed(15);
    EXPECT_TRUE(a->overlapsCanvas(b));
    EXPECT_FALSE(a->overlapsPixels(b));
    SmartPtr<Sprite> pEmpty = new Sprite();
    EXPECT_FALSE(a->overlapsCanvas(pEmpty));
    EXPECT_FALSE(pEmpty->overlapsPixels(a));
}

TEST(SpriteTest, PropertiesAreNamedUntypedValues) {
    SmartPtr<Sprite> pSprite = new Sprite();
    int nValue = 5;
    EXPECT_FALSE(pSprite->hasProperty("spot"));
    pSprite->setProperty("spot", &nValue);
    EXPECT_TRUE(pSprite->hasProperty("spot"));
    EXPECT_EQ(&nValue, pSprite->getProperty("spot"));
    EXPECT_FALSE(pSprite->hasProperty("Spot"));
    try {
        pSprite->getProperty("missing");
        FAIL() << "no exception";
    } catch (const ORV::FatalErrorException& e) {
        // The hash's own error, naming the key as the hash prints keys.
        EXPECT_EQ(0, std::string(e.getMessage()).find("Hash key not found : ")) << e.getMessage();
        EXPECT_NE(std::string::npos, std::string(e.getMessage()).find("missing")) << e.getMessage();
    }
}

// ---- With an application: clipping makes sub-images, images by name, frame stamps ----

class SpriteAppTest : public testing::Test {
protected:
    AppHarness m_harness;
};

TEST_F(SpriteAppTest, ClipRectCoveringMissingOrCutting) {
    SmartPtr<MemImage> pImage = gradient(20, 10);
    pImage->setInsPoint(4, 2);
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 100, 50, 0); // screen 96..116 x 48..58

    pSprite->setClipRect(Rect(90, 40, 120, 60));
    EXPECT_EQ(pImage.get(), pSprite->getDisplayImage().get());
    EXPECT_FALSE(pSprite->isClipped());

    pSprite->setClipRect(Rect(0, 0, 50, 50));
    EXPECT_EQ(nullptr, pSprite->getDisplayImage().get());
    EXPECT_EQ(Rect(0, 0, 0, 0), pSprite->getScreenRect());
    EXPECT_EQ(Rect(0, 0, 0, 0), pSprite->getScreenPixelRect());
    EXPECT_FALSE(pSprite->hitTest(Point(100, 50)));
    EXPECT_EQ(20, pSprite->getWidth()); // the size is the image's

    pSprite->setClipRect(Rect(100, 50, 110, 60));
    SmartPtr<Image> pPart = pSprite->getDisplayImage();
    ASSERT_NE(nullptr, pPart.get());
    EXPECT_TRUE(pSprite->isClipped());
    EXPECT_EQ(10, pPart->getWidth());
    EXPECT_EQ(8, pPart->getHeight());
    EXPECT_EQ(Rect(100, 50, 110, 58), pSprite->getScreenRect());
    // Every screen pixel shows what the whole image showed there.
    for (int y = 50; y < 58; ++y) {
        for (int x = 100; x < 110; ++x) {
            Point local = pSprite->screenToLocal(Point(x + 0.5f, y + 0.5f));
            EXPECT_EQ(Color(x - 96, y - 48, 7, 255), pPart->getPixel(int(local.x), int(local.y)))
                << x << "," << y;
        }
    }
    EXPECT_TRUE(pSprite->hitTest(Point(100, 50)));
    EXPECT_FALSE(pSprite->hitTest(Point(99.5f, 50)));

    pSprite->clearClipRect();
    EXPECT_EQ(pImage.get(), pSprite->getDisplayImage().get());
    EXPECT_FALSE(pSprite->hasClipRect());
}

TEST_F(SpriteAppTest, ClippedImageFollowsMovesScaleAndVisibility) {
    SmartPtr<MemImage> pImage = gradient(10, 10);
    SmartPtr<Sprite> pSprite = new Sprite(pImage, 0, 0, 0);
    pSprite->setClipRect(Rect(0, 0, 5, 100));
    EXPECT_EQ(5, pSprite->getDisplayImage()->getWidth());
    pSprite->setPosition(3, 0);
    EXPECT_EQ(2, pSprite->getDisplayImage()->getWidth());
    EXPECT_EQ(Rect(3, 0, 5, 10), pSprite->getScreenRect());
    pSprite->setPosition(-20, 0);
    EXPECT_EQ(nullptr, pSprite->getDisplayImage().get());
    pSprite->setPosition(0, 0);
    pSprite->setScale(0.5f);
    EXPECT_EQ(pImage.get(), pSprite->getDisplayImage().get()); // 5 x 5 on screen: all inside
    pSprite->setScale(2.0f);
    EXPECT_EQ(3, pSprite->getDisplayImage()->getWidth()); // 2.5 image pixels, the half one kept
    EXPECT_EQ(Rect(0, 0, 6, 20), pSprite->getScreenRect());
    pSprite->setVisible(false);
    EXPECT_EQ(nullptr, pSprite->getDisplayImage().get());
    pSprite->setVisible(true);
    EXPECT_NE(nullptr, pSprite->getDisplayImage().get());
}

TEST_F(SpriteAppTest, ImageByNameAndFailedLookup) {
    std::vector<Color> pixels(6, Color(1, 2, 3, 255));
    m_harness.mount({{"mug.img", qoxtest::encodeMemPicture(3, 2, false, pixels)}});
    SmartPtr<Sprite> pSprite = new Sprite("Mug", 4, 5, 6);
    ASSERT_NE(nullptr, pSprite->getImage().get());
    EXPECT_EQ(3, pSprite->getWidth());
    EXPECT_EQ(pSprite->getImage().get(), m_harness.app().getImage("mug").get()); // shared through the cache
    SmartPtr<Image> pOld = pSprite->getImage();
    EXPECT_THROW(pSprite->setImage("no-such-picture"), ORV::Exception);
    EXPECT_EQ(pOld.get(), pSprite->getImage().get());
}

TEST_F(SpriteAppTest, PolygonStampIsTheFrameCounter) {
    SmartPtr<Sprite> pSprite = new Sprite();
    ORV::List<Point> lOutline;
    lOutline.append(Point(0, 0));
    lOutline.append(Point(5, 0));
    lOutline.append(Point(0, 5));
    pSprite->setPolygon(lOutline);
    EXPECT_EQ(m_harness.app().getFrameCounter(), pSprite->getPolygonStamp());
    EXPECT_EQ(3, pSprite->getPolygon().getLength());
    EXPECT_EQ(Point(5, 0), pSprite->getPolygon().get(1));
    // A later frame gives a later stamp, so renderers rebuild an outline of the same length.
    int nStamp = pSprite->getPolygonStamp();
    int nLast = 0;
    int nNext = 0;
    m_harness.app().runFrame(nLast, nNext, false);
    pSprite->setPolygon(lOutline);
    EXPECT_GT(pSprite->getPolygonStamp(), nStamp);
    EXPECT_EQ(m_harness.app().getFrameCounter(), pSprite->getPolygonStamp());
}

// Counts full-screen redraw requests.
class CountingVideo : public qoxtest::FakeVideoDriver {
public:
    void invalidateScreen() override { ++m_nInvalidations; }
    int m_nInvalidations = 0;
};

TEST_F(SpriteAppTest, ModeFlagsThatChangeTheScreenAskForARedraw) {
    CountingVideo* pVideo = new CountingVideo();
    delete m_harness.platform()->m_pVideo;
    m_harness.platform()->m_pVideo = pVideo;
    GameMode mode;
    EXPECT_EQ(&m_harness.app(), mode.getApp());
    EXPECT_EQ(1, pVideo->m_nInvalidations); // the constructor's active and visible
    mode.addFlags(GameMode::kUpdateBelow | GameMode::kInputBelow | GameMode::kClearFirst);
    mode.setFlags(mode.getFlags());
    EXPECT_EQ(1, pVideo->m_nInvalidations);
    mode.addFlags(GameMode::kDrawBelow);
    mode.removeFlags(GameMode::kVisible);
    mode.removeFlags(GameMode::kActive);
    EXPECT_EQ(4, pVideo->m_nInvalidations);
}

} // namespace
