// The slideshow on the game's real content, driven through the main loop by keys and clicks as a
// person does: the story form's fades, timing, skips, pages and ends; the album's pages through
// its buttons and keys. Pictures of a cutscene page, of the fired panel and of album pages are
// written into the test output folder.
#include "qox/screens/slideshow.h"

#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/custombutton.h"
#include "fenlow/ui/label.h"
#include "support/game_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;

namespace {

const int kEnter = 13, kEscape = 27, kSpace = 32;
// Frames of the fade: 255 alpha at 128 a second, 16 ms frames.
const int kFadeFrames = 125;

struct Row {
    const char* pImage;
    const char* pKey;
    int nX, nY, nZ;
    bool bNewPage;
};

// The story's intro and its move to the disco, as the cutscene tables list them.
const Row kIntro[] = {{"historieta_a", "CutIntro1", 30, 10, 2, true},
                      {"historieta_b", "CutIntro2", 20, 230, 1, false},
                      {"historieta_c", "CutIntro3", 340, 40, 3, false},
                      {"historieta_d", "CutIntro4", 155, 100, 3, true}};
const Row kToDisco[] = {{"historieta_e", "CutBarToDisco1", 10, 10, 2, true},
                        {"historieta_h", "CutBarToDisco2", 320, 10, 1, false},
                        {"historieta_g", "CutBarToDisco3", 10, 240, 3, false},
                        {"historieta_f", "CutBarToDisco4", 320, 240, 3, false}};

class SlideshowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_screen.isStarted()) << m_screen.startError(); }

    List<SmartPtr<SlideSpec>> slides(const std::vector<Row>& rows) {
        List<SmartPtr<SlideSpec>> l;
        for (const Row& r : rows) {
            l.append(SmartPtr<SlideSpec>(
                new SlideSpec(r.pImage, m_screen.app().getString(r.pKey), r.nX, r.nY, r.nZ, r.bNewPage)));
        }
        return l;
    }
    SlideshowMode* start(const std::vector<Row>& rows, bool bAlbum) {
        SlideshowMode* pShow = new SlideshowMode(slides(rows), bAlbum);
        m_screen.app().startMode(pShow);
        return pShow;
    }

    qoxtest::GameScreen m_screen;
};

std::vector<Row> rows(const Row* pFirst, const Row* pEnd) {
    return std::vector<Row>(pFirst, pEnd);
}

TEST_F(SlideshowTest, StoryPanelsFadeInStayAndClearThePageAtANewPage) {
    SlideshowMode* pShow = start(rows(std::begin(kIntro), std::end(kIntro)), false);
    // The first frame starts the first panel: its caption, a sprite at the slide's place.
    m_screen.frames(1);
    ASSERT_EQ(pShow->getFadeState(), 1);
    EXPECT_STREQ(pShow->getCaption()->getText().c_str(), m_screen.app().getString("CutIntro1"));
    ASSERT_EQ(pShow->getPageSprites().getLength(), 1);
    SmartPtr<Sprite> pFirst = pShow->getPageSprites().get(0);
    EXPECT_EQ(pFirst->getX(), 30);
    EXPECT_EQ(pFirst->getY(), 10);
    EXPECT_EQ(pFirst->getZ(), 2);
    // Half way the panel is half faded in; the cached picture keeps its full alpha.
    m_screen.frames(kFadeFrames / 2);
    ASSERT_EQ(pShow->getFadeState(), 1);
    int nHalf = pFirst->getImage()->hasAlpha() ? pFirst->getImage()->getPixel(150, 100).a
                                               : pFirst->getImage()->getAlpha();
    EXPECT_NEAR(nHalf, 128, 8);
    EXPECT_EQ(m_screen.app().getImage("historieta_a")->getAlpha(), 255);
    // Done after about two seconds, then four seconds of stay.
    m_screen.frames(kFadeFrames / 2 + 2);
    ASSERT_EQ(pShow->getFadeState(), 0);
    EXPECT_NEAR(pShow->getTimer(), SlideshowMode::kShowTime, 0.05f);
    m_screen.frames(245);
    EXPECT_EQ(pShow->getPageSprites().getLength(), 1);
    m_screen.frames(8);
    EXPECT_EQ(pShow->getPageSprites().getLength(), 2);
    EXPECT_STREQ(pShow->getCaption()->getText().c_str(), m_screen.app().getString("CutIntro2"));

    // Space finishes the second panel's fade and starts the third on the next frame; its fade
    // done, the first page is complete: the picture a person sees.
    m_screen.key(kSpace);
    m_screen.frames(2);
    ASSERT_EQ(pShow->getPageSprites().getLength(), 3);
    EXPECT_EQ(pShow->getFadeState(), 1);
    m_screen.frames(kFadeFrames + 2);
    EXPECT_EQ(pShow->getFadeState(), 0);
    EXPECT_TRUE(m_screen.savePicture("slideshow_intro_page1"));
    // The fourth slide begins a new page: the three panels go.
    m_screen.key(kSpace);
    m_screen.frames(2);
    ASSERT_EQ(pShow->getPageSprites().getLength(), 1);
    EXPECT_EQ(pShow->getPageSprites().get(0)->getX(), 155);
    EXPECT_FALSE(pShow->isSpriteAdded(pFirst));
    m_screen.frames(kFadeFrames + 2);
    EXPECT_TRUE(m_screen.savePicture("slideshow_intro_page2"));
    // After the last panel's stay the mode ends by itself and the mode below has the focus.
    m_screen.journal().clear();
    EXPECT_TRUE(m_screen.framesUntilGone(pShow, 260));
    EXPECT_EQ(m_screen.journal().front(), "base:gain");
}

TEST_F(SlideshowTest, SkipFinishesAFadeAndStartsTheNextSlideOnTheNextFrame) {
    SlideshowMode* pShow = start(rows(std::begin(kToDisco), std::end(kToDisco)), false);
    m_screen.frames(10);
    ASSERT_EQ(pShow->getFadeState(), 1);
    pShow->skip();
    EXPECT_EQ(pShow->getFadeState(), 0);
    SmartPtr<Image> pShown = pShow->getPageSprites().get(0)->getImage();
    if (pShown->hasAlpha()) {
        EXPECT_EQ(pShown->getPixel(150, 100).a, 255);
    } else {
        EXPECT_EQ(pShown->getAlpha(), 255);
    }
    m_screen.frames(1);
    EXPECT_EQ(pShow->getPageSprites().getLength(), 2);
    EXPECT_EQ(pShow->getFadeState(), 1);
    // A left click during the stay goes straight on as well.
    m_screen.frames(kFadeFrames + 2);
    ASSERT_EQ(pShow->getFadeState(), 0);
    m_screen.click(300, 200, 1);
    m_screen.frames(2);
    EXPECT_EQ(pShow->getPageSprites().getLength(), 3);
    EXPECT_TRUE(m_screen.isOnStack(pShow));
}

TEST_F(SlideshowTest, EndingKeysAndButtons) {
    struct Case {
        const char* pWhat;
        bool bKey;
        int nValue; // key or mouse button
        bool bEnds;
    };
    const Case cases[] = {{"Escape", true, kEscape, true},      {"Enter", true, kEnter, true},
                          {"right button", false, 4, true},     {"middle button", false, 2, true},
                          {"Space skips", true, kSpace, false}, {"left button skips", false, 1, false}};
    for (const Case& c : cases) {
        SlideshowMode* pShow = start(rows(std::begin(kIntro), std::end(kIntro)), false);
        m_screen.frames(3);
        if (c.bKey) {
            m_screen.key(c.nValue);
        } else {
            m_screen.click(320, 240, c.nValue);
        }
        m_screen.frames(3);
        EXPECT_EQ(!m_screen.isOnStack(pShow), c.bEnds) << c.pWhat;
        if (m_screen.isOnStack(pShow)) {
            EXPECT_EQ(pShow->getPageSprites().getLength(), 2) << c.pWhat;
            pShow->endMode();
            m_screen.frames(1);
        }
    }
}

TEST_F(SlideshowTest, EmptyStoryEndsOnItsFirstUpdate) {
    SlideshowMode* pShow = start({}, false);
    m_screen.frames(1);
    EXPECT_FALSE(m_screen.isOnStack(pShow));
}

TEST_F(SlideshowTest, FiredPanelIsDrawn) {
    SlideshowMode* pShow = start({{"historieta_go", "CutFired", 60, 30, 2, false}}, false);
    m_screen.frames(kFadeFrames + 2);
    EXPECT_EQ(pShow->getFadeState(), 0);
    EXPECT_TRUE(m_screen.savePicture("slideshow_fired"));
}

TEST_F(SlideshowTest, AlbumPagesByButtonsAndKeys) {
    std::vector<Row> album = rows(std::begin(kIntro), std::end(kIntro));
    album.insert(album.end(), std::begin(kToDisco), std::end(kToDisco));
    SlideshowMode* pShow = start(album, true);
    m_screen.frames(2);
    // Page 0: the intro's first three panels, "prev" disabled.
    EXPECT_EQ(pShow->getPageStart(), 0);
    EXPECT_EQ(pShow->getPageSprites().getLength(), 3);
    EXPECT_FALSE(pShow->getPrevButton()->isEnabled());
    EXPECT_TRUE(pShow->getNextButton()->isEnabled());
    // The buttons stand in the bottom right corner.
    Rect next = pShow->getNextButton()->getScreenRect();
    EXPECT_LE(next.right, 640);
    EXPECT_GT(next.bottom, 440);
    EXPECT_TRUE(m_screen.savePicture("slideshow_album_page1"));

    m_screen.clickControl(pShow->getNextButton().get());
    m_screen.frames(2);
    EXPECT_EQ(pShow->getPageStart(), 3);
    EXPECT_EQ(pShow->getPageSprites().getLength(), 1);
    EXPECT_TRUE(pShow->getPrevButton()->isEnabled());
    m_screen.key(kSpace);
    m_screen.frames(2);
    EXPECT_EQ(pShow->getPageStart(), 4);
    EXPECT_EQ(pShow->getPageSprites().getLength(), 4);
    EXPECT_FALSE(pShow->getNextButton()->isEnabled());
    EXPECT_TRUE(m_screen.savePicture("slideshow_album_last"));
    // Space on the last page does nothing; "prev" goes back a page.
    m_screen.key(kSpace);
    m_screen.frames(2);
    EXPECT_EQ(pShow->getPageStart(), 4);
    m_screen.clickControl(pShow->getPrevButton().get());
    m_screen.frames(2);
    EXPECT_EQ(pShow->getPageStart(), 3);
    // The album's panels are the cached pictures, whole.
    EXPECT_EQ(pShow->getPageSprites().get(0)->getImage().get(),
              m_screen.app().getImage("historieta_d").get());
    // "stop" ends it.
    Rect prev = pShow->getPrevButton()->getScreenRect();
    m_screen.click(prev.right + (next.left - prev.right) / 2, (prev.top + prev.bottom) / 2);
    EXPECT_TRUE(m_screen.framesUntilGone(pShow, 3));
}

TEST_F(SlideshowTest, AlbumEndsOnEscapeAndEnter) {
    for (int nKey : {kEscape, kEnter}) {
        SlideshowMode* pShow = start(rows(std::begin(kIntro), std::end(kIntro)), true);
        m_screen.frames(2);
        m_screen.key(nKey);
        EXPECT_TRUE(m_screen.framesUntilGone(pShow, 3)) << nKey;
    }
}

} // namespace
