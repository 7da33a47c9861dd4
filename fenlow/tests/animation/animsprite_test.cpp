// AnimSprite: rates and loop flags chosen by play, frame durations from holds, stepping with
// skipped frames and the overshoot dropped, the end of a non-looping sequence, the report of
// the first update, hidden sprites that keep their place, property lookups, and sequences whose
// frames are too short to step through one by one.
#include "fenlow/animation/animsprite.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <vector>

using ORV::SmartPtr;
using ORV::String;
using qoxtest::MemImage;

namespace {

// Each call allocates a new image, so comparing the raw pointers of two frames tells which frame a
// sprite shows even though the pixels are the same.
SmartPtr<Image> makeImage() {
    return new MemImage(3, 3, true, Color(1, 2, 3, 255));
}

// An animation with the sequence "s" of nFrames frames (each its own image) at the rate and loop
// flag, plus a sequence "default" of one frame.
SmartPtr<Animation> makeAnimation(int nFrames, float fFps, bool bLoop,
                                  std::vector<SmartPtr<Image>>* pImages = nullptr) {
    SmartPtr<Animation> pAnim(new Animation(30));
    pAnim->addSequence("s", bLoop, fFps);
    for (int i = 0; i < nFrames; ++i) {
        SmartPtr<Image> pImage = makeImage();
        pAnim->addFrame("s", pImage, 1);
        // Passing a list lets a test check the shown image against the ones made here, without
        // relying on the animation's own getFrameImage.
        if (pImages != nullptr) {
            pImages->push_back(pImage);
        }
    }
    pAnim->addFrame("default", makeImage(), 1);
    return pAnim;
}

TEST(AnimSpriteTest, PlayChoosesRateAndLoopFromArgumentsOrTheSequence) {
    SmartPtr<Animation> pAnim = makeAnimation(4, 12, true);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    // Rate 0 and loop flag -1 both mean "take it from the sequence": 12 frames per second gives
    // 1/12 s per frame, and the sequence loops.
    pSprite->play("s", 0, -1);
    EXPECT_FLOAT_EQ(pSprite->getSecondsPerFrame(), 1.0f / 12.0f);
    EXPECT_TRUE(pSprite->isLooping());
    EXPECT_TRUE(pSprite->isPlaying());
    // Explicit arguments win over the sequence: 10 gives 0.1 s per frame, and 0 turns looping off
    // although "s" was added as looping.
    pSprite->play("s", 10, 0);
    EXPECT_FLOAT_EQ(pSprite->getSecondsPerFrame(), 0.1f);
    EXPECT_FALSE(pSprite->isLooping());
    // A negative rate is accepted too; -2 gives 0.5 s per frame, not the sequence's 1/12 s.
    pSprite->play("s", -2, -1);
    EXPECT_FLOAT_EQ(pSprite->getSecondsPerFrame(), 0.5f);
    EXPECT_TRUE(pSprite->isLooping());
    // The loop flag need not be 1: 7 also counts as looping.
    pSprite->play("s", 5, 7);
    EXPECT_TRUE(pSprite->isLooping());

    // A sequence whose rate is 0 shows frame 0 without playing.
    pAnim->setSequenceFps("s", 0);
    pSprite->play("s", 0, -1);
    EXPECT_FALSE(pSprite->isPlaying());
    EXPECT_EQ(pSprite->getImage().get(), pAnim->getFrameImage("s", 0).get());
    // Even the first update after play returns false here, unlike that of a playing sprite, which
    // reports the start.
    EXPECT_FALSE(pSprite->update(1.0f));
}

TEST(AnimSpriteTest, FrameDurationIsHoldTimesPeriod) {
    SmartPtr<Animation> pAnim(new Animation(10));
    pAnim->addFrame("s", makeImage(), 3);
    pAnim->addFrame("s", makeImage(), 1);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 10, 1);
    // The first frame has hold 3 at 0.1 s per unit, so it lasts 0.3 s; the second has hold 1 and
    // lasts 0.1 s.
    EXPECT_FLOAT_EQ(pSprite->getFrameDuration(), 0.3f);
    EXPECT_FLOAT_EQ(pSprite->getTimeLeft(), 0.3f);
    pSprite->update(0.25f);
    EXPECT_EQ(pSprite->getFrame(), 0);
    // After 0.25 s only 0.05 s of frame 0 is left, so this step overshoots by 0.05 s. The excess
    // is dropped: frame 1 starts with its full 0.1 s, not 0.05 s.
    pSprite->update(0.1f);
    EXPECT_EQ(pSprite->getFrame(), 1);
    EXPECT_FLOAT_EQ(pSprite->getTimeLeft(), 0.1f);
}

TEST(AnimSpriteTest, ConstructionPlaysTheDefaultSequenceAtItsOwnRate) {
    SmartPtr<Animation> pAnim(new Animation(30));
    pAnim->addSequence("walk", true, 8);
    pAnim->addFrame("walk", makeImage(), 1);
    pAnim->addFrame("walk", makeImage(), 1);
    pAnim->setDefaultSequence("walk");
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, Point(5, 6), 2));
    EXPECT_EQ(pSprite->getSequence(), "walk");
    EXPECT_FLOAT_EQ(pSprite->getSecondsPerFrame(), 0.125f);
    EXPECT_TRUE(pSprite->isLooping());
    EXPECT_TRUE(pSprite->isVisible());
    EXPECT_EQ(pSprite->getImage().get(), pAnim->getFrameImage("walk", 0).get());
    EXPECT_EQ(pSprite->getX(), 5);
    EXPECT_EQ(pSprite->getZ(), 2);

    // setAnimation starts the sequence literally named "default"; without one the sprite stops
    // and shows nothing.
    pSprite->setAnimation(pAnim);
    EXPECT_FALSE(pSprite->isPlaying());
    EXPECT_FALSE(pSprite->isVisible());
    EXPECT_EQ(pSprite->getImage().get(), nullptr);
    pAnim->addFrame("default", makeImage(), 1);
    pSprite->setAnimation(pAnim);
    EXPECT_EQ(pSprite->getSequence(), "default");
    EXPECT_TRUE(pSprite->isPlaying());

    // A null animation gives a sprite without image.
    SmartPtr<AnimSprite> pEmpty(new AnimSprite(SmartPtr<Animation>(), 0, 0, 0));
    EXPECT_EQ(pEmpty->getImage().get(), nullptr);
    EXPECT_FALSE(pEmpty->update(1.0f));
    EXPECT_EQ(pEmpty->getFrameCount(), 0);
    EXPECT_FALSE(pEmpty->hasFrameProp("x"));

    // No sequence and no default: the default lookup fails.
    EXPECT_THROW(AnimSprite(SmartPtr<Animation>(new Animation(30)), 0, 0, 0), ORV::FatalErrorException);
}

TEST(AnimSpriteTest, PlayOfAnUnknownSequenceHidesAndStopsButKeepsTheName) {
    SmartPtr<Animation> pAnim = makeAnimation(3, 10, true);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    // At 0.1 s per frame this moves to frame 1, so the checks below can tell a kept position from
    // one reset to 0.
    pSprite->update(0.15f);
    pSprite->play("nothing", 0, -1);
    EXPECT_FALSE(pSprite->isPlaying());
    EXPECT_FALSE(pSprite->isVisible());
    // The failed play leaves sequence and frame as they were. getFrameCount without a name
    // therefore still counts the three frames of "s", while the unknown name counts 0.
    EXPECT_EQ(pSprite->getSequence(), "s");
    EXPECT_EQ(pSprite->getFrame(), 1);
    EXPECT_EQ(pSprite->getFrameCount("nothing"), 0);
    EXPECT_EQ(pSprite->getFrameCount(), 3);
}

TEST(AnimSpriteTest, LongUpdateSkipsFramesAndRestartsTheReachedFrame) {
    SmartPtr<Animation> pAnim = makeAnimation(5, 10, true);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    // Frames 0, 1 and 2 end at 0.1, 0.2 and 0.3 s, so 0.35 s reaches frame 3. The remaining 0.05 s
    // is dropped and frame 3 gets its full 0.1 s.
    EXPECT_TRUE(pSprite->update(0.35f));
    EXPECT_EQ(pSprite->getFrame(), 3);
    EXPECT_TRUE(pSprite->hasSkippedFrames());
    // The previous frame is the one shown before the update, 0, not the skipped frame 2.
    EXPECT_EQ(pSprite->getPreviousFrame(), 0);
    EXPECT_TRUE(pSprite->hasFrameChanged());
    EXPECT_FLOAT_EQ(pSprite->getTimeLeft(), 0.1f);
    EXPECT_EQ(pSprite->getImage().get(), pAnim->getFrameImage("s", 3).get());
    // One step: no frame skipped.
    EXPECT_TRUE(pSprite->update(0.1f));
    EXPECT_EQ(pSprite->getFrame(), 4);
    EXPECT_FALSE(pSprite->hasSkippedFrames());
    EXPECT_EQ(pSprite->getPreviousFrame(), 3);
    // Looping back to frame 0.
    EXPECT_TRUE(pSprite->update(0.12f));
    EXPECT_EQ(pSprite->getFrame(), 0);
}

TEST(AnimSpriteTest, NonLoopingSequenceEndsOnItsLastFrame) {
    std::vector<SmartPtr<Image>> images;
    SmartPtr<Animation> pAnim = makeAnimation(3, 10, false, &images);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    // Uses up the report of the start, so the true result of the next update can only come from
    // reaching the end.
    pSprite->update(0.01f);
    EXPECT_TRUE(pSprite->update(1.0f));
    EXPECT_EQ(pSprite->getFrame(), 2);
    EXPECT_EQ(pSprite->getImage().get(), images[2].get());
    EXPECT_TRUE(pSprite->isFinished());
    // The frame went from 0 to 2, yet the update that ends the sequence signals it through
    // isFinished and not through hasFrameChanged.
    EXPECT_FALSE(pSprite->hasFrameChanged());
    EXPECT_FALSE(pSprite->isPlaying());
    EXPECT_FALSE(pSprite->update(0.1f));
    // isFinished holds only for the update that reached the end; the next one clears it, so a
    // caller has to check it after each update.
    EXPECT_FALSE(pSprite->isFinished());
    EXPECT_EQ(pSprite->getFrame(), 2);
}

TEST(AnimSpriteTest, FirstUpdateAfterPlayReportsTheStart) {
    SmartPtr<Animation> pAnim = makeAnimation(3, 10, true);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    // The result is true because play has just started the sequence, not because a frame ended:
    // only 0.01 of 0.1 s has passed. The second update has nothing left to report.
    EXPECT_TRUE(pSprite->update(0.01f));
    EXPECT_FALSE(pSprite->hasFrameChanged());
    EXPECT_EQ(pSprite->getFrame(), 0);
    EXPECT_FALSE(pSprite->update(0.01f));
}

TEST(AnimSpriteTest, HiddenSpriteKeepsItsPlace) {
    SmartPtr<Animation> pAnim = makeAnimation(4, 10, true);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    pSprite->update(0.15f);
    ASSERT_EQ(pSprite->getFrame(), 1);
    pSprite->setVisible(false);
    // If hidden time counted, these five steps of one frame each would go from frame 1 round to
    // frame 2, so a sprite that kept running would fail the check below.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(pSprite->update(0.1f));
    }
    EXPECT_EQ(pSprite->getFrame(), 1);
    pSprite->setVisible(true);
    // Exactly one frame duration is enough to advance, which shows that the time left was frozen
    // at 0.1 s as well as the frame.
    EXPECT_TRUE(pSprite->update(0.1f));
    EXPECT_EQ(pSprite->getFrame(), 2);
}

TEST(AnimSpriteTest, StopResumeAndSetFrame) {
    SmartPtr<Animation> pAnim = makeAnimation(4, 10, true);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    pSprite->update(0.15f);
    // The first update entered frame 1 with a full 0.1 s, so this one leaves 0.05 s on it. stop
    // keeps that remainder, whereas resume gives the frame its whole duration again.
    pSprite->update(0.05f);
    pSprite->stop();
    EXPECT_FALSE(pSprite->update(1.0f));
    EXPECT_EQ(pSprite->getFrame(), 1);
    EXPECT_FLOAT_EQ(pSprite->getTimeLeft(), 0.05f);
    pSprite->resume();
    EXPECT_TRUE(pSprite->isPlaying());
    EXPECT_FLOAT_EQ(pSprite->getTimeLeft(), 0.1f);

    // The second argument is the time left on the frame; a negative value, as in the later calls,
    // asks for the frame's full duration.
    pSprite->setFrame(3, 0.02f);
    EXPECT_EQ(pSprite->getFrame(), 3);
    EXPECT_FLOAT_EQ(pSprite->getTimeLeft(), 0.02f);
    EXPECT_EQ(pSprite->getImage().get(), pAnim->getFrameImage("s", 3).get());
    pSprite->setFrame(2, -1.0f);
    EXPECT_FLOAT_EQ(pSprite->getTimeLeft(), 0.1f);
    // A frame the sequence lacks is taken but shows nothing new.
    pSprite->setFrame(9, -1.0f);
    EXPECT_EQ(pSprite->getFrame(), 9);
    EXPECT_EQ(pSprite->getImage().get(), pAnim->getFrameImage("s", 2).get());
    EXPECT_FALSE(pSprite->hasFrameProp("x"));
    EXPECT_EQ(pSprite->findFrameProp("x"), "");
}

TEST(AnimSpriteTest, FramePropertiesAreInheritedButFindLooksBackward) {
    SmartPtr<Animation> pAnim = makeAnimation(6, 10, false);
    pAnim->setFrameProp("s", 2, "doaction", "yes");
    pAnim->setFrameProp("s", 4, "mugx", "7");
    // Frame -1 sets a value for the sequence as a whole, used by frames without their own. Frame 4
    // keeps its "7" although this call comes later.
    pAnim->setFrameProp("s", -1, "mugx", "1");
    pAnim->setProp("sound", "ding");
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    pSprite->setFrame(5, -1.0f);
    // findFrameProp walks back from frame 5 to the value on frame 2. getFrameProp and hasFrameProp
    // do not look at earlier frames, so they find nothing.
    EXPECT_EQ(pSprite->findFrameProp("doaction"), "yes");
    EXPECT_EQ(pSprite->getFrameProp("doaction"), "");
    EXPECT_FALSE(pSprite->hasFrameProp("doaction"));
    EXPECT_EQ(pSprite->getFrameProp("mugx"), "1");
    // Frame 5 already inherits "1" from the sequence, so the backward search stops there and never
    // reaches the "7" of frame 4.
    EXPECT_EQ(pSprite->findFrameProp("mugx"), "1");
    EXPECT_TRUE(pSprite->hasFrameProp("sound"));
    EXPECT_EQ(pSprite->getFrameProp("sound"), "ding");
    pSprite->setFrame(4, -1.0f);
    EXPECT_EQ(pSprite->getFrameProp("mugx"), "7");
    pSprite->setFrame(1, -1.0f);
    // Frame 1 lies before frame 2, where the property is set; the search does not look ahead and
    // yields an empty string.
    EXPECT_EQ(pSprite->findFrameProp("doaction"), "");
    EXPECT_EQ(pSprite->getFrameImage().get(), pAnim->getFrameImage("s", 1).get());
}

// The frame reached by stepping one frame at a time, as a plain reference.
int referenceFrame(int nCount, double fPeriod, double fDt) {
    int nFrame = 0;
    double fLeft = fPeriod - fDt;
    // Time is carried from frame to frame within one call. For 3 frames of 0.1 s and 0.31 s, the
    // time left runs -0.21, -0.11, -0.01, 0.09, giving frames 1, 2, 0. fPeriod must be positive,
    // or the loop would not end.
    while (fLeft <= 0) {
        nFrame = (nFrame + 1) % nCount;
        fLeft += fPeriod;
    }
    return nFrame;
}

TEST(AnimSpriteTest, UpdatesSpanningManyPassesLandWhereSteppingWould) {
    SmartPtr<Animation> pAnim = makeAnimation(3, 10, true);
    // The times avoid exact multiples of 0.1 s, where float and double rounding could fall on
    // different sides of a frame boundary. They run from half a frame to over a thousand frames.
    for (double fDt : {0.05, 0.15, 0.29, 0.31, 1.05, 2.37, 10.02, 123.456}) {
        SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
        pSprite->play("s", 0, -1);
        EXPECT_TRUE(pSprite->update(static_cast<float>(fDt)));
        EXPECT_EQ(pSprite->getFrame(), referenceFrame(3, 0.1, fDt)) << fDt;
    }
}

TEST(AnimSpriteTest, FramesTooShortToStepThroughDoNotStallTheUpdate) {
    // At this rate a frame lasts about 1e-30 s, so 0.05 s spans some 5e28 frames. Adding so small
    // a duration to the remaining time would not even change a float.
    SmartPtr<Animation> pAnim = makeAnimation(4, 1e30f, true);
    // A hold of 0 gives a duration of 0 at any rate, so a whole pass takes no time and stepping
    // would never use up the update.
    pAnim->addFrame("zero", makeImage(), 0);
    pAnim->addFrame("zero", makeImage(), 0);
    SmartPtr<AnimSprite> pSprite(new AnimSprite(pAnim, 0, 0, 0));
    pSprite->play("s", 0, -1);
    EXPECT_TRUE(pSprite->update(0.05f));
    // Only the range is checked, since no particular frame is meaningful after so many passes.
    EXPECT_GE(pSprite->getFrame(), 0);
    EXPECT_LT(pSprite->getFrame(), 4);
    // Frames of no duration at all.
    pSprite->play("zero", 10, 1);
    EXPECT_TRUE(pSprite->update(0.05f));
    EXPECT_LT(pSprite->getFrame(), 2);
    // A tiny negative rate must also get through play and update; only the report of the start is
    // checked, not the frame.
    pSprite->play("s", -1e-30f, 1);
    EXPECT_TRUE(pSprite->update(0.05f));
}

} // namespace
