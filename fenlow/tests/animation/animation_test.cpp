// The animation model: rates taken from the application, sequences made, replaced and aliased,
// frames and holds, property inheritance frame -> sequence -> animation, the default taken in
// key order, distinct images, and the lookup errors of unknown names and indexes.
#include "fenlow/animation/animation.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <string>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::exceptionText;
using qoxtest::MemImage;

namespace {

// Each call makes a new object, so the tests can tell images apart by pointer although they look
// the same.
SmartPtr<Image> makeImage() {
    return new MemImage(4, 4, true, Color(9, 9, 9, 255));
}

// A rate of 0 is settled when the animation or sequence is made, not when it is read: "walk" keeps
// 60 after setFps(12), while "run", added later, gets 12.
TEST(AnimationTest, RateZeroTakesTheApplicationRateAtThatMoment) {
    AppHarness harness;
    harness.app().setFrameRate(60);
    SmartPtr<Animation> pAnim(new Animation(0));
    EXPECT_FLOAT_EQ(pAnim->getFps(), 60.0f);
    pAnim->addSequence("walk", true, 0);
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("walk"), 60.0f);
    pAnim->setFps(12);
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("walk"), 60.0f);
    pAnim->addSequence("run", false, 0);
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("run"), 12.0f);
    pAnim->addSequence("slow", false, 5);
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("slow"), 5.0f);
    EXPECT_TRUE(pAnim->getSequenceLoop("walk"));
    EXPECT_FALSE(pAnim->getSequenceLoop("run"));
    pAnim->setSequenceLoop("run", true);
    pAnim->setSequenceFps("run", 7.5f);
    EXPECT_TRUE(pAnim->getSequenceLoop("run"));
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("run"), 7.5f);
}

TEST(AnimationTest, RateZeroWithoutApplicationStaysZero) {
    // The test holds only with no application alive, so the harness of an earlier test must have
    // taken its application down.
    ASSERT_EQ(GameApp::get(), nullptr);
    SmartPtr<Animation> pAnim(new Animation(0));
    EXPECT_FLOAT_EQ(pAnim->getFps(), 0.0f);
}

// addFrame() returns the index of the new frame. It makes a missing sequence by itself, without
// looping and at the animation's rate, here 10.
TEST(AnimationTest, AddFrameMakesTheSequenceAndCountsFrames) {
    SmartPtr<Animation> pAnim(new Animation(10));
    SmartPtr<Image> pA = makeImage();
    SmartPtr<Image> pB = makeImage();
    EXPECT_EQ(pAnim->addFrame("idle", pA, 1), 0);
    EXPECT_EQ(pAnim->addFrame("idle", pB, 3), 1);
    EXPECT_FALSE(pAnim->getSequenceLoop("idle"));
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("idle"), 10.0f);
    EXPECT_EQ(pAnim->getFrameCount("idle"), 2);
    EXPECT_EQ(pAnim->getFrameImage("idle", 1).get(), pB.get());
    EXPECT_EQ(pAnim->getFrameHold("idle", 0), 1);
    EXPECT_EQ(pAnim->getFrameHold("idle", 1), 3);
    EXPECT_TRUE(pAnim->hasFrame("idle", 0));
    EXPECT_TRUE(pAnim->hasFrame("idle", 1));
    EXPECT_FALSE(pAnim->hasFrame("idle", 2));
    // The asking methods answer false or 0 for bad indexes and unknown names, where
    // getFrameImage() and getSequence() throw.
    EXPECT_FALSE(pAnim->hasFrame("idle", -1));
    EXPECT_FALSE(pAnim->hasFrame("none", 0));
    EXPECT_EQ(pAnim->getFrameCount("none"), 0);
    EXPECT_FALSE(pAnim->isEmpty());
}

TEST(AnimationTest, AddSequenceReplacesWhileInsertSequenceRefusesANameInUse) {
    SmartPtr<Animation> pAnim(new Animation(10));
    pAnim->setName("hero.anim");
    pAnim->addFrame("walk", makeImage(), 1);
    pAnim->addSequence("walk", true, 8);
    // The new "walk" starts without frames: the one added above went with the replaced sequence.
    EXPECT_EQ(pAnim->getFrameCount("walk"), 0);
    EXPECT_TRUE(pAnim->getSequenceLoop("walk"));

    pAnim->addFrame("walk", makeImage(), 1);
    // Puts the same Sequence object under a second name. The frame added to "stroll" therefore
    // shows up in "walk" as well, 1 + 1 = 2.
    pAnim->insertSequence("stroll", pAnim->getSequence("walk"));
    EXPECT_EQ(pAnim->getSequence("stroll").get(), pAnim->getSequence("walk").get());
    pAnim->addFrame("stroll", makeImage(), 1);
    EXPECT_EQ(pAnim->getFrameCount("walk"), 2);
    // The message begins with the animation's name, which is why the test sets one.
    EXPECT_EQ(exceptionText([&] { pAnim->insertSequence("walk", pAnim->getSequence("stroll")); }),
              "FatalErrorException: hero.anim already has seq walk");
    List<String> lNames = pAnim->getSequenceNames();
    // An alias counts as a name of its own: "walk" and "stroll".
    EXPECT_EQ(lNames.getLength(), 2);
}

TEST(AnimationTest, PropertiesFallBackFromFrameToSequenceToAnimation) {
    SmartPtr<Animation> pAnim(new Animation(10));
    pAnim->addFrame("s", makeImage(), 1);
    pAnim->addFrame("s", makeImage(), 1);
    pAnim->addFrame("t", makeImage(), 1);
    pAnim->setProp("sound", "bell");
    EXPECT_EQ(pAnim->getFrameProp("s", 1, "sound"), "bell");
    EXPECT_TRUE(pAnim->hasFrameProp("t", 0, "sound"));
    // Index -1 addresses the sequence instead of a frame: frame 0 of "s" now gives "gong", while
    // "t" still inherits "bell" from the animation.
    pAnim->setFrameProp("s", -1, "sound", "gong");
    EXPECT_EQ(pAnim->getFrameProp("s", 0, "sound"), "gong");
    EXPECT_EQ(pAnim->getFrameProp("t", 0, "sound"), "bell");
    // A value set on the frame itself hides the sequence's "gong", whatever that value is.
    pAnim->setFrameProp("s", 1, "sound", "");
    EXPECT_EQ(pAnim->getFrameProp("s", 1, "sound"), "");
    EXPECT_TRUE(pAnim->hasFrameProp("s", 1, "sound"));
    // Property names are case-sensitive, so "Sound" does not find "sound".
    EXPECT_EQ(pAnim->getFrameProp("s", 0, "Sound"), "");
    EXPECT_FALSE(pAnim->hasFrameProp("s", 0, "Sound"));

    SmartPtr<FrameData> pFrame = pAnim->getFrame("s", 0);
    // The second argument tells whether parents are searched too. Frame 0 has no "sound" of its
    // own and finds one only through its sequence.
    EXPECT_FALSE(pFrame->hasProp("sound", false));
    EXPECT_TRUE(pFrame->hasProp("sound", true));
    EXPECT_EQ(pFrame->getPropNames().getLength(), 0);
    pFrame->setProp("doaction", "1");
    pFrame->setProp("mugx", "12");
    // Overwrites the first value, so two names remain, not three.
    pFrame->setProp("mugx", "13");
    List<String> lNames = pFrame->getPropNames();
    ASSERT_EQ(lNames.getLength(), 2);
    EXPECT_EQ(pFrame->getProp("mugx"), "13");
}

TEST(AnimationTest, DefaultIsTheFirstNameInKeyOrderAndStaysChosen) {
    SmartPtr<Animation> pAnim(new Animation(10));
    // With no sequences there is no first name to take, which shows as the list's index error.
    EXPECT_EQ(exceptionText([&] { pAnim->getDefaultSequence(); }),
              "FatalErrorException: List index out of range : 0 (have 0)");
    pAnim->addSequence("b", false, 0);
    pAnim->addSequence("a", false, 0);
    // Read from the animation instead of written out, so the test does not depend on how the keys
    // are ordered.
    String sFirst = pAnim->getSequenceNames().get(0);
    EXPECT_EQ(pAnim->getDefaultSequence(), sFirst);
    pAnim->addSequence("c", false, 0);
    pAnim->addSequence("0", false, 0);
    // The first call fixed the choice, so names added afterwards cannot move it, wherever they
    // sort.
    EXPECT_EQ(pAnim->getDefaultSequence(), sFirst);
    // The name is taken without checking that such a sequence exists.
    pAnim->setDefaultSequence("missing");
    EXPECT_EQ(pAnim->getDefaultSequence(), "missing");
}

TEST(AnimationTest, AllImagesListsEachSharedImageOnce) {
    SmartPtr<Animation> pAnim(new Animation(10));
    SmartPtr<Image> pA = makeImage();
    SmartPtr<Image> pB = makeImage();
    pAnim->addFrame("s", pA, 1);
    pAnim->addFrame("s", pA, 2);
    pAnim->addFrame("t", pB, 1);
    pAnim->addFrame("t", pA, 1);
    // The alias brings the images of "t" a second time. pA is now used in three sequences' names
    // and pB in two, yet two images are expected.
    pAnim->insertSequence("u", pAnim->getSequence("t"));
    List<SmartPtr<Image>> lImages = pAnim->getAllImages();
    ASSERT_EQ(lImages.getLength(), 2);
    EXPECT_NE(lImages[0].get(), lImages[1].get());
    // Checks membership alone, leaving the order of the list open.
    EXPECT_TRUE(lImages.indexOf(pA) >= 0 && lImages.indexOf(pB) >= 0);
}

TEST(AnimationTest, UnknownNamesAndIndexesFailAsTheContainersDo) {
    SmartPtr<Animation> pAnim(new Animation(10));
    pAnim->addFrame("s", makeImage(), 1);
    EXPECT_EQ(exceptionText([&] { pAnim->getSequence("x"); }),
              "FatalErrorException: Hash key not found : \"x\"");
    EXPECT_EQ(exceptionText([&] { pAnim->getSequenceFps("x"); }),
              "FatalErrorException: Hash key not found : \"x\"");
    // With one frame, index 1 is the first one past the end.
    EXPECT_EQ(exceptionText([&] { pAnim->getFrameImage("s", 1); }),
              "FatalErrorException: List index out of range : 1 (have 1)");
    // Unlike -1, an index of 4 means a frame, so it has to exist.
    EXPECT_EQ(exceptionText([&] { pAnim->setFrameProp("s", 4, "a", "b"); }),
              "FatalErrorException: List index out of range : 4 (have 1)");
}

TEST(AnimationTest, HoldersOutlivingTheirParentsStopInheriting) {
    SmartPtr<FrameData> pFrame;
    SmartPtr<Sequence> pSequence;
    {
        // The animation dies at the end of this block, while the outer pointers keep the frame and
        // the sequence alive.
        SmartPtr<Animation> pAnim(new Animation(10));
        pAnim->setProp("p", "anim");
        pAnim->addFrame("s", makeImage(), 1);
        pFrame = pAnim->getFrame("s", 0);
        pSequence = pAnim->getSequence("s");
        EXPECT_EQ(pFrame->getProp("p"), "anim");
    }
    EXPECT_EQ(pSequence->getProp("p"), "");
    // The frame still knows its sequence, because pSequence holds it.
    EXPECT_EQ(pFrame->getParent(), pSequence.get());
    // Drops the last reference to the sequence. The frame does not keep its parent alive, so its
    // parent pointer must turn null instead of pointing at a deleted object.
    pSequence = nullptr;
    EXPECT_EQ(pFrame->getProp("p"), "");
    EXPECT_EQ(pFrame->getParent(), nullptr);
}

} // namespace
