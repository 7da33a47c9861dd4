// Horizontal and vertical sliders in a mode of an application on the test doubles, over the
// fixture theme's 100 x 10 tracks and 20 x 20 thumb: pointer positions to values, drags through
// the application's mouse dispatch (also outside the slider), the notifications, the two looks,
// the thumb's place and scale, and the theme lines and ranges that are refused.
#include "fenlow/ui/slider.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/ui/theme.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/recording_mode.h"
#include "support/ui_mode_fixture.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ORV::SmartPtr;
using qoxtest::Journal;
using qoxtest::RecordingMode;

namespace {

const char* const kSliderLines = "sliderimages sl_empty sl_full sl_thumb\n";

class SliderTest : public qoxtest::UiModeFixture {
protected:
    void start(const std::string& sThemeLines) {
        qoxtest::installThemeFixture(m_harness.app(), kSliderLines + sThemeLines);
        startRecordingMode();
    }
    template <class S>
    SmartPtr<S> add(SmartPtr<S> pSlider) {
        pSlider->setPosition(50, 40);
        m_pMode->addControl(pSlider);
        return pSlider;
    }
    void move(int nX, int nY) { m_harness.movePointer(nX, nY); }
    void press(int nX, int nY) { m_harness.pressPointer(1, nX, nY); }
    void release(int nX, int nY) { m_harness.releasePointer(1, nX, nY); }
};

using Lines = std::vector<std::string>;

TEST_F(SliderTest, APressJumpsToTheNearestValueOfTheTrack) {
    start("");
    // Range 0..10 on the 100-pixel track: half a step is 5 pixels. The track starts half a thumb
    // (10 pixels) right of the slider's x.
    SmartPtr<HSlider> pSlider = add(SmartPtr<HSlider>(new HSlider(4, 0, 10, 3)));
    EXPECT_EQ(pSlider->getTrackStart(), 0);
    EXPECT_EQ(pSlider->getTrackEnd(), 100);
    const struct {
        int nTrackPos;
        int nValue;
    } cases[] = {{4, 0}, {5, 1}, {14, 1}, {15, 2}, {96, 10}, {100, 10}, {118, 10}, {-8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTrackPos);
        pSlider->positionToValue(Point(float(50 + 10 + c.nTrackPos), 45.0f));
        EXPECT_EQ(pSlider->getValue(), c.nValue);
    }
}

TEST_F(SliderTest, DraggingNotifiesEachValueReachedAlsoOutsideTheSlider) {
    start("");
    SmartPtr<HSlider> pSlider = add(SmartPtr<HSlider>(new HSlider(4, 0, 10, 3)));
    SmartPtr<SliderThumb> pThumb = pSlider->getThumb();
    EXPECT_EQ(pThumb->getMode(), m_pMode);
    EXPECT_EQ(pThumb->getZ(), pSlider->getZ() + 1);
    // The thumb is centred on value 3: track x 30.
    EXPECT_EQ(pThumb->getX(), 50 + 30 + 10);
    EXPECT_EQ(pThumb->getY(), 40 + 5);

    press(pThumb->getX(), pThumb->getY());
    EXPECT_TRUE(pSlider->isDragging());
    EXPECT_TRUE(pThumb->hasFocus());
    EXPECT_TRUE(calls().empty());
    move(90 + 2, 45); // within the step of 3
    EXPECT_TRUE(calls().empty());
    for (int nX = 92; nX <= 130; nX += 2) {
        move(nX, 45);
    }
    EXPECT_EQ(calls(),
              (Lines{"mode:callback 4 0", "mode:callback 4 0", "mode:callback 4 0", "mode:callback 4 0"}));
    EXPECT_EQ(pSlider->getValue(), 7);
    // Far below the slider the drag goes on along x.
    move(250, 300);
    EXPECT_EQ(pSlider->getValue(), 10);
    release(250, 300);
    EXPECT_FALSE(pSlider->isDragging());
    EXPECT_FALSE(pThumb->hasFocus());
    EXPECT_FALSE(pThumb->isFocusable());
    calls();
    move(60, 45);
    EXPECT_EQ(pSlider->getValue(), 10);
    EXPECT_TRUE(calls().empty());
}

TEST_F(SliderTest, SetValueNotifiesOnlyChangesInAMode) {
    start("");
    SmartPtr<HSlider> pLoose = new HSlider(4, 0, 10, 3);
    pLoose->setValue(5);
    EXPECT_EQ(pLoose->getValue(), 5);
    SmartPtr<HSlider> pSlider = add(SmartPtr<HSlider>(new HSlider(4, 0, 10, 3)));
    SmartPtr<Image> pBefore = pSlider->getImage();
    pSlider->setValue(3);
    EXPECT_EQ(pSlider->getImage().get(), pBefore.get());
    EXPECT_TRUE(calls().empty());
    pSlider->setValue(8);
    EXPECT_EQ(calls(), Lines{"mode:callback 4 0"});
    // Removing the slider takes its thumb along.
    m_pMode->removeSprite(pSlider);
    EXPECT_EQ(pSlider->getThumb()->getMode(), nullptr);
}

TEST_F(SliderTest, EmptyFullLookFillsTheTrackUpToTheValue) {
    start("");
    SmartPtr<HSlider> pSlider = add(SmartPtr<HSlider>(new HSlider(4, 0, 10, 4)));
    SmartPtr<Image> pImage = pSlider->getImage();
    // Half a thumb of room each side of the 100-pixel track.
    EXPECT_EQ(pImage->getWidth(), 120);
    EXPECT_EQ(pImage->getHeight(), 10);
    EXPECT_EQ(pImage->getPixel(10 + 39, 5), Color(39, 200, 0, 255)); // full track column 39
    EXPECT_EQ(pImage->getPixel(10 + 40, 5), Color(90, 90, 90, 255)); // empty from column 40
    EXPECT_EQ(pImage->getPixel(5, 5).a, 0);

    // The vertical slider fills from the top.
    SmartPtr<VSlider> pVertical = add(SmartPtr<VSlider>(new VSlider(5, 0, 2, 1)));
    EXPECT_EQ(pVertical->getTrackEnd(), 10);
    EXPECT_EQ(pVertical->getImage()->getHeight(), 30);
    EXPECT_EQ(pVertical->getImage()->getPixel(7, 10 + 4).g, 200);
    EXPECT_EQ(pVertical->getImage()->getPixel(7, 10 + 5).g, 90);
    EXPECT_EQ(pVertical->getThumb()->getX(), 50 + 50);
    EXPECT_EQ(pVertical->getThumb()->getY(), 40 + 5 + 10);
}

// A thumb longer along the track than across it (16 x 6), on an 80-pixel track 12 pixels
// across, range 0..8 at 3: each slider measures along its own axis with the thumb's extent on
// that axis, half a thumb of room at each end of the track. The horizontal slider is the
// vertical one with x and y exchanged.
TEST_F(SliderTest, BothSlidersMeasureAlongTheirAxisWithTheThumbsExtentOnIt) {
    start("");
    for (bool bVertical : {false, true}) {
        SCOPED_TRACE(bVertical ? "vertical" : "horizontal");
        GameApp& app = m_harness.app();
        // Along, across -> the image's x, y for this slider.
        auto size = [&](int nAlong, int nAcross) {
            return bVertical ? std::make_pair(nAcross, nAlong) : std::make_pair(nAlong, nAcross);
        };
        auto paint = [&](std::pair<int, int> wh, Color color) {
            return qoxtest::paintImage(app, wh.first, wh.second, true, [color](int, int) { return color; });
        };
        SmartPtr<Image> pEmpty = paint(size(80, 12), Color(90, 90, 90, 255));
        SmartPtr<Image> pFull = paint(size(80, 12), Color(0, 200, 0, 255));
        SmartPtr<Image> pThumb = paint(size(16, 6), Color(250, 250, 250, 255));
        SmartPtr<SliderBase> pSlider;
        if (bVertical) {
            pSlider = add(SmartPtr<SliderBase>(new VSlider(pEmpty, pFull, pThumb, 6, 0, 8, 3)));
        } else {
            pSlider = add(SmartPtr<SliderBase>(new HSlider(pEmpty, pFull, pThumb, 6, 0, 8, 3)));
        }
        // The track image: 80 + 16 along, 12 across; filled up to 3 * 80 / 8 = 30 from 8 on.
        auto pixelAt = [&](int nAlong, int nAcross) {
            return bVertical ? pSlider->getImage()->getPixel(nAcross, nAlong)
                             : pSlider->getImage()->getPixel(nAlong, nAcross);
        };
        EXPECT_EQ(std::make_pair(pSlider->getImage()->getWidth(), pSlider->getImage()->getHeight()),
                  size(96, 12));
        EXPECT_EQ(pixelAt(8 + 29, 6), Color(0, 200, 0, 255));
        EXPECT_EQ(pixelAt(8 + 30, 6), Color(90, 90, 90, 255));
        EXPECT_EQ(pixelAt(8 + 79, 6), Color(90, 90, 90, 255));
        EXPECT_EQ(pixelAt(7, 6).a, 0);
        EXPECT_EQ(pixelAt(8 + 80, 6).a, 0);
        // The thumb: 30 along the track plus half its own 16, across at half the image's 12.
        Point thumb(float(pSlider->getThumb()->getX() - 50), float(pSlider->getThumb()->getY() - 40));
        EXPECT_EQ(bVertical ? thumb.y : thumb.x, 30.0f + 8.0f);
        EXPECT_EQ(bVertical ? thumb.x : thumb.y, 6.0f);
        // A press p pixels into the track (after half a thumb): half a step is 80 / 16 = 5 pixels.
        const struct {
            int nTrackPos;
            int nValue;
        } cases[] = {{4, 0}, {5, 1}, {14, 1}, {15, 2}, {74, 7}, {75, 8}, {90, 8}, {-8, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.nTrackPos);
            float fAlong = float(8 + c.nTrackPos), fAcross = 6.0f;
            pSlider->positionToValue(bVertical ? Point(50.0f + fAcross, 40.0f + fAlong)
                                               : Point(50.0f + fAlong, 40.0f + fAcross));
            EXPECT_EQ(pSlider->getValue(), c.nValue);
        }
        m_pMode->removeSprite(pSlider);
    }
}

TEST_F(SliderTest, FrontBackTintsFromThePaletteAndTheThumbScales) {
    start("sliderstyle frontback sl_palette\nsliderscale 1.0 2.0\nsliderrange 10 90\n");
    SmartPtr<HSlider> pSlider = add(SmartPtr<HSlider>(new HSlider(4, 0, 10, 10)));
    EXPECT_EQ(pSlider->getStyle(), Theme::kSliderFrontBack);
    EXPECT_EQ(pSlider->getImage().get(), m_harness.app().getImage("sl_full").get());
    EXPECT_EQ(pSlider->getTint(), Color(90, 0, 0, 255)); // the palette's last pixel
    EXPECT_FLOAT_EQ(pSlider->getThumb()->getScaleX(), 2.0f);
    pSlider->setValue(5);
    EXPECT_EQ(pSlider->getTint(), Color(50, 0, 0, 255));
    EXPECT_FLOAT_EQ(pSlider->getThumb()->getScaleX(), 1.5f);
    EXPECT_EQ(pSlider->getThumb()->getX(), 50 + 10 + 40 + 10);
    pSlider->setValue(0);
    EXPECT_EQ(pSlider->getTint(), Color(0, 0, 0, 255));
}

TEST_F(SliderTest, EmptyRangesAndTracksAreRefused) {
    start("");
    EXPECT_EQ(qoxtest::thrownMessage<ORV::AssertFailException>([] { HSlider slider(1, 5, 5, 5); }),
              "Assertion failed : nMax > nMin");
    SmartPtr<HSlider> pSlider = new HSlider(1, 0, 10, 5);
    EXPECT_EQ(qoxtest::thrownMessage<ORV::AssertFailException>([&] { pSlider->setTrackRange(30, 30); }),
              "Assertion failed : nEnd > nStart");

    // In a theme file the line is named.
    const struct {
        const char* pLine;
        const char* pMessage;
    } cases[] = {
        {"sliderrange 40 40",
         "Theme::load : the slider track must end after it starts (line 3: sliderrange 40 40)"},
        {"sliderrange 40 10",
         "Theme::load : the slider track must end after it starts (line 3: sliderrange 40 10)"},
        {"sliderscale 0 1", "Theme::load : slider thumb scales must be above 0 (line 3: sliderscale 0 1)"},
        {"sliderscale 1 -2", "Theme::load : slider thumb scales must be above 0 (line 3: sliderscale 1 -2)"},
    };
    for (const auto& c : cases) {
        m_harness.mount({{"bad.theme", std::string("# sliders\n# refused\n") + c.pLine + "\n"}}, true);
        SmartPtr<Theme> pTheme = new Theme();
        EXPECT_EQ(qoxtest::thrownMessage<ORV::BadStateException>([&] { pTheme->load("bad.theme"); }),
                  c.pMessage);
    }
}

} // namespace
