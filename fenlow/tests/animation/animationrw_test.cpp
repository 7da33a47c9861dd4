// Animation scripts read from a memory provider: the commands and what they build (sequences,
// frames, holds, properties, image pixels and placement), substitution, includes, control
// lines and numbered ranges, the step cut, the error messages of broken scripts and the limits
// on hostile ones; the script writer's text, its refusals and a round trip through an archive
// written with ResourceFileCompiler; GameApp's animation cache and background preloader.
#include "fenlow/animation/animationrw.h"
#include "fenlow/animation/animationsaver.h"
#include "fenlow/app/gameapp.h"
#include "orv2/file.h"
#include "orv2/memstream.h"
#include "orv2/resourcefile.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/mem_image.h"
#include "support/sdl_image_app.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

// Colours in failure messages.
void PrintTo(const Color& c, std::ostream* pOut) {
    *pOut << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::exceptionText;

namespace {

// Every pixel of a picture differs, and so does every picture (by its seed in the red channel).
Color pictureColor(int nSeed, int nX, int nY) {
    // Green packs the position as nX * 16 + nY, so (5, 3) gives 83; two pixels of a picture stay
    // distinct as long as nY is below 16 and nX is at most 15. The largest picture here is 6x4.
    // With the fixed blue of 100 a swap of channels shows up as well.
    return Color(nSeed, nX * 16 + nY, 100, 255);
}

// The pixel as the image shows it: mirrorings still pending are applied to a copy first.
Color shownPixel(SmartPtr<Image> pImage, int nX, int nY) {
    // Working on a clone matters because the images passed in are often the ones the animation
    // still holds, and later checks read their raw pixels or compare them by pointer.
    SmartPtr<Image> pCopy = pImage->clone();
    pCopy->materialize();
    return pCopy->getPixel(nX, nY);
}

// Encodes a test picture for mounting. The pixels are collected row by row, the same order in
// which pictureColor is asked for in later comparisons, so the expected colour at (x, y) can be
// recomputed from the seed without decoding anything.
std::string picture(int nW, int nH, int nSeed) {
    std::vector<Color> pixels;
    for (int nY = 0; nY < nH; ++nY) {
        for (int nX = 0; nX < nW; ++nX) {
            pixels.push_back(pictureColor(nSeed, nX, nY));
        }
    }
    return qoxtest::encodeMemPicture(nW, nH, true, pixels);
}

List<String> strings(std::initializer_list<const char*> items) {
    List<String> l;
    for (const char* p : items) {
        l.append(p);
    }
    return l;
}

// An application with pictures "a" (4x2), "b" (4x2), "c" (2x2), "wide" (6x4) and f1..f12, f08, f09
// (1x1), with scripts mounted on demand.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application's frame rate is what an animation gets when its script has no "fps"
        // line; the step test further down relies on finding 60 there.
        m_harness.app().setFrameRate(60);
        std::map<std::string, std::string> files = {{"a", picture(4, 2, 1)},     {"b", picture(4, 2, 2)},
                                                    {"c", picture(2, 2, 3)},     {"wide", picture(6, 4, 4)},
                                                    {"f08", picture(1, 1, 108)}, {"f09", picture(1, 1, 109)}};
        // f1 to f12 take the seeds 11 to 22, so the one pixel of f1 is pictureColor(11, 0, 0). f08
        // and f09 have seeds of their own (108, 109) and are different pictures from f8 and f9,
        // which lets the range tests tell a zero-filled name from a plain one.
        for (int i = 1; i <= 12; ++i) {
            files["f" + std::to_string(i)] = picture(1, 1, 10 + i);
        }
        m_harness.mount(files);
    }

    // Mounts the scripts (name -> text).
    void scripts(const std::map<std::string, std::string>& files) { m_harness.mount(files, true); }

    // The whole script at once, under a fresh name unless one is given.
    SmartPtr<Animation> load(const std::string& sText, const List<String>& lParams = List<String>(),
                             std::string sName = "") {
        // The counter starts at 0 for each test, because the framework builds a new fixture object
        // for every one. The first unnamed script of a test is therefore "t1.anim", and an
        // expected error message may rely on that. A name passed in leaves the counter alone.
        if (sName.empty()) {
            sName = "t" + std::to_string(++m_nScripts) + ".anim";
        }
        scripts({{sName, sText}});
        // The loader is driven directly instead of through GameApp::getAnimation, so the result
        // does not enter the application's animation cache. Images still come from the
        // application's image cache, which is why frames can be compared by pointer with cached().
        SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
        pLoader->setParams(lParams);
        return pLoader->load(sName.c_str());
    }

    // The error of loading the script as "t.anim"-like name.
    std::string loadError(const std::string& sText, const char* pName = "bad.anim") {
        // Loads the script without parameters and returns the exception as "Class: message", so a
        // test pins down both the exception type and its wording. The script name is part of most
        // messages; tests that pass their own name expect it back in the text.
        scripts({{pName, sText}});
        return exceptionText([&] {
            SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
            pLoader->load(pName);
        });
    }

    // The image the application keeps under this name. Comparing pointers with it shows whether a
    // frame uses the cached image itself or a copy that a command made.
    SmartPtr<Image> cached(const char* pName) { return m_harness.app().getImage(pName); }

    AppHarness m_harness;
    int m_nScripts = 0;
};

// ---- Commands ----

TEST_F(ScriptTest, BuildsSequencesFramesHoldsAndPropertiesAtTheirLevels) {
    // The place of a "prop" line decides its owner: before the first "seq" it belongs to the
    // animation, straight after "seq" to the sequence, after "add" to the frame just added.
    // Likewise "fps 12" ahead of the sequences is the animation's rate, which walk takes over and
    // jump replaces with 8.
    SmartPtr<Animation> pAnim = load("# a waitress arm\n"
                                     "prop kind arm\n"
                                     "fps 12\n"
                                     "load a\n"
                                     "load b\n"
                                     "seq walk loop\n"
                                     "prop sound step\n"
                                     "add a\n"
                                     "prop doaction 1\n"
                                     "add b repeat 3\n"
                                     "seq jump fps 8\n"
                                     "add a\n"
                                     "default jump\n");
    EXPECT_FLOAT_EQ(pAnim->getFps(), 12.0f);
    EXPECT_EQ(pAnim->getDefaultSequence(), "jump");
    EXPECT_EQ(pAnim->getSequenceNames().getLength(), 2);
    EXPECT_TRUE(pAnim->getSequenceLoop("walk"));
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("walk"), 12.0f);
    EXPECT_FALSE(pAnim->getSequenceLoop("jump"));
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("jump"), 8.0f);
    ASSERT_EQ(pAnim->getFrameCount("walk"), 2);
    // A "repeat" option lengthens the hold of one frame and adds no further frames: walk has two
    // frames, the second held for 3 periods.
    EXPECT_EQ(pAnim->getFrameHold("walk", 0), 1);
    EXPECT_EQ(pAnim->getFrameHold("walk", 1), 3);
    // The images are the cached ones (their insertion points are (0, 0)).
    EXPECT_EQ(pAnim->getFrameImage("walk", 0).get(), cached("a").get());
    EXPECT_EQ(pAnim->getFrameImage("walk", 1).get(), cached("b").get());
    EXPECT_EQ(pAnim->getFrameImage("jump", 0).get(), cached("a").get());
    // Properties: animation, sequence (right after "seq"), frame (after "add").
    EXPECT_EQ(pAnim->getProp("kind"), "arm");
    EXPECT_EQ(pAnim->getSequence("walk")->getPropNames().getLength(), 1);
    // A lookup on a frame falls back to its sequence and then to its animation: frame 1 of walk
    // finds "step" on the sequence, and frame 0 of jump finds "arm" on the animation. The fallback
    // does not reach sideways, so the "doaction" of frame 0 is not seen on frame 1.
    EXPECT_EQ(pAnim->getFrameProp("walk", 1, "sound"), "step");
    EXPECT_EQ(pAnim->getFrameProp("walk", 0, "doaction"), "1");
    EXPECT_FALSE(pAnim->hasFrameProp("walk", 1, "doaction"));
    EXPECT_EQ(pAnim->getFrameProp("jump", 0, "kind"), "arm");
}

TEST_F(ScriptTest, CommandWordsIgnoreCaseButOptionWordsDoNot) {
    // "loop" and "fps" may come in either order. The last line names s again with "fps 3"; as s
    // already exists the line just selects it and its options change nothing, so the rate stays 8.
    SmartPtr<Animation> pAnim =
        load("LOAD a\nSeq s loop fps 8\nADD a\nseq t fps 8 loop\nAdd a\nseq s fps 3\n");
    EXPECT_TRUE(pAnim->getSequenceLoop("s"));
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("s"), 8.0f);
    EXPECT_TRUE(pAnim->getSequenceLoop("t"));
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("t"), 8.0f);

    EXPECT_EQ(loadError("seq s FPS 8\n"),
              "AnimationParserException: AnimationLoader : Seq in bad.anim, line 1 : error at token FPS");
    EXPECT_EQ(loadError("load a\n\nseq s loop fps\n"),
              "AnimationParserException: AnimationLoader : Seq in bad.anim, line 2 : error at token fps");
    EXPECT_EQ(loadError("load a\nseq s\nadd a Repeat 2\n"),
              "AnimationParserException: AnimationLoader : Add in bad.anim, line 3 : error at token Repeat");
    EXPECT_EQ(loadError("load a\nseq s\nadd a repeat\n"),
              "AnimationParserException: AnimationLoader : Add in bad.anim, line 3 : error at token repeat");
}

TEST_F(ScriptTest, AddOptionsAndTheRepeatPrefix) {
    // Contrasts two uses of "repeat": after "add" it sets the hold of one frame, in front of "add"
    // it runs the command that many times. So hold gets one frame of 3 periods and thrice gets
    // three frames of 1 period. A prefix count of 0 or below runs nothing.
    SmartPtr<Animation> pAnim = load("load a\nload b\nload c\n"
                                     "seq hold\nadd a repeat 3\n"
                                     "seq thrice\nrepeat 3 add a\n"
                                     "seq none\nrepeat 0 add a\nrepeat -2 add a\n"
                                     "seq all\nadd all\n"
                                     "seq back\nadd ALL reverse\n"
                                     "seq mix1\nadd b reverse repeat 2\n"
                                     "seq mix2\nadd b repeat 2 reverse\n");
    EXPECT_EQ(pAnim->getFrameCount("hold"), 1);
    EXPECT_EQ(pAnim->getFrameHold("hold", 0), 3);
    EXPECT_EQ(pAnim->getFrameCount("thrice"), 3);
    EXPECT_EQ(pAnim->getFrameHold("thrice", 2), 1);
    // Passes both when the sequence was not created and when it exists without frames; the test
    // leaves open which of the two happens.
    EXPECT_FALSE(pAnim->hasSequence("none") && pAnim->getFrameCount("none") != 0);
    // "all" follows the key order of the image table, which a hash with the same keys shows.
    ORV::Hash<String, int> hOrder(97);
    hOrder.set("a", 0);
    hOrder.set("b", 0);
    hOrder.set("c", 0);
    List<String> lOrder = hOrder.getKeys();
    ASSERT_EQ(pAnim->getFrameCount("all"), 3);
    ASSERT_EQ(pAnim->getFrameCount("back"), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pAnim->getFrameImage("all", i).get(), cached(lOrder[i].c_str()).get());
        // The reversed sequence is read against the same key list from its end: frame 0 of back
        // must be the image of lOrder[2], frame 2 that of lOrder[0].
        EXPECT_EQ(pAnim->getFrameImage("back", i).get(), cached(lOrder[2 - i].c_str()).get());
    }
    EXPECT_EQ(pAnim->getFrameHold("mix1", 0), 2);
    EXPECT_EQ(pAnim->getFrameHold("mix2", 0), 2);

    EXPECT_EQ(loadError("load a\nadd a\n"),
              "AnimationParserException: AnimationLoader : Add in bad.anim, line 2 : no current sequence");
}

TEST_F(ScriptTest, FrameHoldsBelowOneAreRefused) {
    // A frame without duration would make every sprite that plays it step forever.
    EXPECT_EQ(loadError("load a\nseq s\nadd a repeat 0\n"),
              "AnimationParserException: AnimationLoader : Add in bad.anim, line 3 : error at token 0");
    // The token named in the message is the count itself, for a negative number and for a word
    // that is no number alike. This differs from the "repeat" prefix, where a count below 1 is
    // accepted and means no runs.
    EXPECT_EQ(loadError("load a\nseq s\nadd a repeat -4\n"),
              "AnimationParserException: AnimationLoader : Add in bad.anim, line 3 : error at token -4");
    EXPECT_EQ(loadError("load a\nseq s\nadd a repeat x\n"),
              "AnimationParserException: AnimationLoader : Add in bad.anim, line 3 : error at token x");
}

TEST_F(ScriptTest, PropAndFramePropAddressTheRightHolder) {
    // "prop p seq" lands on the sequence and "prop p frame1" on the second frame, whose own value
    // hides the sequence's. "frameprop" takes the holder by index instead: 0 and 1 are frames, and
    // -1 is the sequence, so "r" is visible from frame 1.
    SmartPtr<Animation> pAnim = load("load a\nseq s\nprop p seq\nadd a\nadd a\nprop p frame1\n"
                                     "frameprop 0 q zero\nframeprop -1 r seqr\nframeprop 1 empty\n"
                                     "seq s\nprop z last\nseq s\nfps 5\n");
    EXPECT_EQ(pAnim->getFrameProp("s", 0, "p"), "seq");
    EXPECT_EQ(pAnim->getFrameProp("s", 1, "p"), "frame1");
    EXPECT_EQ(pAnim->getFrameProp("s", 0, "q"), "zero");
    EXPECT_EQ(pAnim->getFrameProp("s", 1, "r"), "seqr");
    // A "frameprop" without a value still stores the property. The presence check is needed beside
    // the value check, since an empty value alone would not show that something was stored on the
    // frame itself.
    EXPECT_TRUE(pAnim->getFrame("s", 1)->hasProp("empty", false));
    EXPECT_EQ(pAnim->getFrameProp("s", 1, "empty"), "");
    // A "seq" line that selects an existing sequence addresses its last frame.
    EXPECT_TRUE(pAnim->getFrame("s", 1)->hasProp("z", false));
    // An "fps" line after "seq" sets the rate of the current sequence, even one that was selected
    // a second time. That is the way to change a rate later, as options on a repeated "seq" line
    // are ignored.
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("s"), 5.0f);

    // "frameprop" needs a current sequence to count frames in. With one, an index past the end
    // fails in the list's own range check: index 3 of a sequence with 1 frame.
    EXPECT_EQ(loadError("frameprop 0 a b\n"), "FatalErrorException: FramProp must be used inside sequence.");
    EXPECT_EQ(loadError("load a\nseq s\nadd a\nframeprop 3 a b\n"),
              "FatalErrorException: List index out of range : 3 (have 1)");
}

TEST_F(ScriptTest, ParametersAndDefinesAreSubstituted) {
    // With the parameters red and big, "(0)_(1)" becomes red_big, and "walk_(SIDE)" becomes
    // walk_left after the define. "(2)" has no parameter behind it and stays in the text as
    // written, so a misspelt index shows up as an odd name, not as an error.
    scripts({{"red_big", picture(3, 3, 50)}, {"walk_left", picture(2, 2, 51)}});
    SmartPtr<Animation> pAnim = load("params 2\nload (0)_(1)\ndefine SIDE left\nload walk_(SIDE)\n"
                                     "seq s\nadd (0)_(1)\nadd walk_(SIDE)\nprop text (2)\n",
                                     strings({"red", "big"}));
    EXPECT_EQ(pAnim->getFrameImage("s", 0).get(), cached("red_big").get());
    EXPECT_EQ(pAnim->getFrameImage("s", 1).get(), cached("walk_left").get());
    EXPECT_EQ(pAnim->getFrameProp("s", 1, "text"), "(2)");
    // Parameters go in first, so a parameter's value may name a define.
    pAnim = load("define SIDE left\nload (0)\nseq s\nadd (0)\n", strings({"walk_(SIDE)"}));
    // The line passes through two replacements: "(0)" becomes "walk_(SIDE)", then SIDE turns that
    // into "walk_left". With defines replaced first, "(SIDE)" would still be in the name when the
    // image is looked up.
    EXPECT_EQ(pAnim->getFrameImage("s", 0).get(), cached("walk_left").get());

    // "param" appends the rest of the line (blanks included); "clearparams" drops all.
    pAnim = load("param   the rest\nparm x\nprop first (2)\nprop second (3)\nclearparams\nprop third (0)\n",
                 strings({"a", "b"}));
    // The new parameter (2) is "the rest" as a whole, and "prop first the rest" keeps just the
    // first token as its value. That (3) is "x" shows that the two words went in as one parameter:
    // split, "rest" would have been number 3. "parm" works as "param" does.
    EXPECT_EQ(pAnim->getProp("first"), "the");
    EXPECT_EQ(pAnim->getProp("second"), "x");
    EXPECT_EQ(pAnim->getProp("third"), "(0)");

    // "params" is a check on the count passed in and sets nothing. Its message names the script
    // but has no line number, unlike the other parser errors here.
    EXPECT_EQ(
        loadError("params 2\n", "few.anim"),
        "AnimationParserException: AnimationLoader : few.anim : expected at least 2 parameters, 0 found");
    scripts({{"one.anim", "params 2\n"}});
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    pLoader->setParams(strings({"red"}));
    EXPECT_EQ(
        exceptionText([&] { pLoader->load("one.anim"); }),
        "AnimationParserException: AnimationLoader : one.anim : expected at least 2 parameters, 1 found");
}

TEST_F(ScriptTest, SubstitutionThatExplodesALineIsRefused) {
    // Each parameter names the next one eight times: the line would grow eightfold per step.
    List<String> lChain;
    // Parameters (0) to (4) each hold eight references to the next one, and (5) holds sixteen x.
    // Written out in full, (0) would be 8 * 8 * 8 * 8 * 8 = 32768 copies of sixteen characters,
    // 524288 in all, far above the limit of 65536.
    for (int i = 1; i <= 6; ++i) {
        std::string sValue;
        for (int j = 0; j < 8; ++j) {
            sValue += i < 6 ? "(" + std::to_string(i) + ")" : "xx";
        }
        lChain.append(sValue.c_str());
    }
    scripts({{"chain.anim", "prop short (5)\nprop long (0)\n"}});
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    pLoader->setParams(lChain);
    EXPECT_EQ(exceptionText([&] { pLoader->load("chain.anim"); }),
              "AnimationParserException: AnimationLoader : Line 2 in chain.anim is longer than 65536 "
              "characters after "
              "substitution");
    EXPECT_EQ(pLoader->getAnimation()->getProp("short"), std::string(16, 'x').c_str());
    List<String> lParams;
    // One parameter of 40000 characters is below the limit; used twice on a line it makes 80000.
    // The limit therefore applies to the line that results and not to a single value.
    lParams.append(std::string(40000, 'x').c_str());
    EXPECT_EQ(
        exceptionText([&] { load("prop x (0)(0)\n", lParams); }),
        "AnimationParserException: AnimationLoader : Line 1 in t1.anim is longer than 65536 characters after "
        "substitution");
}

TEST_F(ScriptTest, LoadTakesAZeroInsertionPointCopyOfACachedImage) {
    // The insertion point has to be set before the script runs, as "load" looks at it at that
    // moment. A cached image that already has (0, 0) is used as it is, while one with another
    // point is copied, so that the cached image keeps its own point for its other users.
    cached("wide")->setInsPoint(5, 5);
    SmartPtr<Animation> pAnim = load("load wide\nload a\nseq s\nadd wide\nadd a\n");
    SmartPtr<Image> pFrame = pAnim->getFrameImage("s", 0);
    EXPECT_NE(pFrame.get(), cached("wide").get());
    EXPECT_EQ(pFrame->getInsPointX(), 0);
    EXPECT_EQ(pFrame->getInsPointY(), 0);
    EXPECT_EQ(cached("wide")->getInsPointX(), 5);
    EXPECT_EQ(pFrame->getPixel(5, 3), pictureColor(4, 5, 3));
    EXPECT_EQ(pAnim->getFrameImage("s", 1).get(), cached("a").get());
}

TEST_F(ScriptTest, FlipsAlphaRemapAndRemove) {
    // Commands that change an image put a changed copy into the loader's table, under the same
    // name, and leave the cached picture alone. "clone a ALL" makes a table entry whose name looks
    // like the keyword, so the script can show which commands read ALL as a name and which as the
    // whole table.
    SmartPtr<Animation> pAnim = load("load a\nload b\nload c\nclone a ALL\n"
                                     "hflip ALL\nseq flipped\nadd a\nadd b\n"
                                     "vflip c\nmultiplyalpha 0.5 b\nremap gbr c\nseq derived\nadd c\nadd b\n"
                                     "remove ALL\nseq after\nadd all\n");
    // "hflip ALL" mirrored every image of the table, the one named ALL too.
    SmartPtr<Image> pA = pAnim->getFrameImage("flipped", 0);
    EXPECT_NE(pA.get(), cached("a").get());
    // Picture a is 4 wide, so after the horizontal flip column 0 shows the old column 3 and column
    // 3 the old column 0, with rows unchanged.
    EXPECT_EQ(shownPixel(pA, 0, 0), pictureColor(1, 3, 0));
    EXPECT_EQ(shownPixel(pA, 3, 1), pictureColor(1, 0, 1));
    EXPECT_EQ(cached("a")->getPixel(0, 0), pictureColor(1, 0, 0));
    // c: mirrored both ways, then red = old green, green = old blue, blue = old red.
    SmartPtr<Image> pC = pAnim->getFrameImage("derived", 0);
    // In the 2x2 picture, both mirrorings together bring the old (0, 1) to (1, 0). Its colour is
    // (3, 1, 100, 255), and the remap "gbr" turns that into (1, 100, 3, 255).
    Color old = pictureColor(3, 0, 1);
    EXPECT_EQ(shownPixel(pC, 1, 0), Color(old.g, old.b, old.r, old.a));
    // b: alpha 255 times 127 / 256.
    SmartPtr<Image> pB = pAnim->getFrameImage("derived", 1);
    // b was mirrored as part of "hflip ALL", so (0, 0) shows its old column 3, whose green is 48.
    // The alpha works out as 255 * 127 = 32385, shifted right by 8, which is 126.
    EXPECT_EQ(shownPixel(pB, 0, 0), Color(2, 3 * 16, 100, (255 * 127) >> 8));
    // "remove ALL" (exact case) removed only the image named ALL.
    EXPECT_EQ(pAnim->getFrameCount("after"), 3);

    // Factors beyond 0..1 hold alpha at its ends instead of wrapping it round.
    pAnim = load("load b\nclone b c\nmultiplyalpha 1.5 b\nmultiplyalpha -0.5 c\nseq s\nadd b\nadd c\n");
    EXPECT_EQ(shownPixel(pAnim->getFrameImage("s", 0), 0, 0).a, 255);
    EXPECT_EQ(shownPixel(pAnim->getFrameImage("s", 1), 0, 0).a, 0);

    // In lower case, "remove all" does empty the table, so the "add all" after it adds no frame,
    // and neither does the second one once c is removed again. Removing a name that is not in the
    // table is accepted silently.
    pAnim = load("load a\nload b\nremove all\nseq s\nadd all\nload c\nremove c\nremove nothing\nadd all\n");
    EXPECT_EQ(pAnim->getFrameCount("s"), 0);
    EXPECT_EQ(loadError("load a\nremap gb a\n"),
              "AnimationParserException: AnimationLoader : Remap in bad.anim, line 2 : error at token gb");
}

TEST_F(ScriptTest, InsposBlitAndRblitPlaceImages) {
    // Edge words are measured on the image they are applied to, and may carry an offset. For the
    // 6x4 image w2, "center" is 3 and "bottom-1" is 4 - 1 = 3; "right-2" on wide is 4, and
    // "middle" on w2 is 2.
    SmartPtr<Animation> pAnim =
        load("load wide\nload c\nclone wide w2\ninspos center bottom-1 w2\n"
             "blit wide c right-2 1\nrblit c w2 1 middle\nseq s\nadd wide\nadd c\nadd w2\n"
             "inspos 1 2 all\n");
    SmartPtr<Image> pW2 = pAnim->getFrameImage("s", 2);
    // inspos moved the insertion point of the table's images in place (all of them at the end).
    SmartPtr<Image> pWide = pAnim->getFrameImage("s", 0);
    // The closing "inspos 1 2 all" comes after the frames were added and is still seen through
    // them, because a frame refers to the table's image and holds no snapshot of it. This is the
    // opposite of the cached image, which must not see the change.
    EXPECT_EQ(pWide->getInsPointX(), 1);
    EXPECT_EQ(pW2->getInsPointY(), 2);
    // blit: c drawn at (right - 2, 1) = (4, 1) of a copy of wide.
    EXPECT_EQ(pWide->getPixel(4, 1), pictureColor(3, 0, 0));
    EXPECT_EQ(pWide->getPixel(5, 2), pictureColor(3, 1, 1));
    // The pixels just above and just left of the drawn square keep their old colours, which pins
    // its corner to exactly (4, 1). The cached picture is read at the same corner to show that the
    // drawing went into a copy.
    EXPECT_EQ(pWide->getPixel(4, 0), pictureColor(4, 4, 0));
    EXPECT_EQ(pWide->getPixel(3, 1), pictureColor(4, 3, 1));
    EXPECT_EQ(cached("wide")->getPixel(4, 1), pictureColor(4, 4, 1));
    // rblit: c laid over a copy of w2 at (1, middle of w2 = 2), w2's insertion point then (3, 3).
    SmartPtr<Image> pC = pAnim->getFrameImage("s", 1);
    // "rblit" replaces the entry of its first name with the combined picture, so c grows from 2x2
    // to the 6x4 of w2. Pixel (0, 0) comes from w2; (1, 2) and (2, 3) are the old corners (0, 0)
    // and (1, 1) of c.
    EXPECT_EQ(pC->getWidth(), 6);
    EXPECT_EQ(pC->getPixel(0, 0), pictureColor(4, 0, 0));
    EXPECT_EQ(pC->getPixel(1, 2), pictureColor(3, 0, 0));
    EXPECT_EQ(pC->getPixel(2, 3), pictureColor(3, 1, 1));
}

TEST_F(ScriptTest, CopyseqAliasAndFpsCommands) {
    // "copyseq" appends to the current sequence, so dst becomes a, b, then reversed b, a. Holds
    // and frame properties come along: "mark" appears on frames 0 and 3, the two that show a. A
    // "prop" line after the copy goes to the last frame copied.
    SmartPtr<Animation> pAnim = load("fps 20\nload a\nload b\nseq src\nadd a\nprop mark one\nadd b repeat 2\n"
                                     "seq dst\ncopyseq src\ncopyseq src reverse\nprop last yes\n"
                                     "seq self\nadd a\ncopyseq self\ncopyseq self\nalias other more\n"
                                     "seq empty\nseq cp\ncopyseq empty\n");
    ASSERT_EQ(pAnim->getFrameCount("dst"), 4);
    EXPECT_EQ(pAnim->getFrameImage("dst", 0).get(), cached("a").get());
    EXPECT_EQ(pAnim->getFrameHold("dst", 1), 2);
    EXPECT_EQ(pAnim->getFrameImage("dst", 2).get(), cached("b").get());
    EXPECT_EQ(pAnim->getFrameProp("dst", 0, "mark"), "one");
    EXPECT_EQ(pAnim->getFrameProp("dst", 3, "mark"), "one");
    EXPECT_TRUE(pAnim->getFrame("dst", 3)->hasProp("last", false));
    EXPECT_FLOAT_EQ(pAnim->getSequenceFps("dst"), 20.0f);
    // A sequence copied onto itself doubles once per copy.
    EXPECT_EQ(pAnim->getFrameCount("self"), 4);
    // "alias" adds further names for the current sequence object and makes no copy, so a later
    // change made through one name is seen under the others.
    EXPECT_EQ(pAnim->getSequence("other").get(), pAnim->getSequence("self").get());
    EXPECT_EQ(pAnim->getSequence("more").get(), pAnim->getSequence("self").get());
    EXPECT_EQ(pAnim->getFrameCount("cp"), 0);

    // An alias must be a new name; one that is taken is refused and does not replace the sequence
    // behind it. Copying from an unknown sequence fails in the hash lookup.
    EXPECT_EQ(loadError("load a\nseq s\nadd a\nseq t\nalias s\n", "dup.anim"),
              "FatalErrorException: dup.anim already has seq s");
    EXPECT_EQ(loadError("seq s\ncopyseq nope\n"), "FatalErrorException: Hash key not found : \"nope\"");
}

TEST_F(ScriptTest, CommentsLineNumbersAndErrorMessages) {
    // Line 1 a comment, an empty line (not counted), line 2 blank spaces, line 3 the command.
    EXPECT_EQ(loadError("# only a comment\n\n   \nseq s # trailing\nload\n"),
              "AnimationParserException: AnimationLoader : Command load in bad.anim, line 4 : need 2 tokens");
    EXPECT_EQ(
        loadError("seq s\r\n\r\nload a\r\nadd zz\n"),
        "AnimationParserException: AnimationLoader : add in bad.anim, line 3 : image zz not found (seq s)");
    EXPECT_EQ(loadError("load a\nwobble a\n"),
              "AnimationParserException: AnimationLoader : Unknown command 'wobble' in bad.anim, line 2");
    // A "#" starts a comment even in the middle of a token, so the first line loads "a" and the
    // failure is left to the second line.
    EXPECT_EQ(loadError("load a#b\nblit a\n"),
              "AnimationParserException: AnimationLoader : Command blit in bad.anim, line 2 : need 3 tokens");
    // A missing picture fails in the image factory.
    EXPECT_EQ(loadError("load nothing_here\n"),
              "BadParmException: MemImage::loadFile : resource nothing_here not found");
    EXPECT_EQ(exceptionText([&] { AnimationLoader().load("missing.anim"); }),
              "ResourceException: GameApp::getResource() : Resource 'missing.anim' not found");
    // The text ends at its first NUL.
    SmartPtr<Animation> pAnim = load(std::string("load a\nseq s\nadd a\n\0wobble\n", 23));
    EXPECT_EQ(pAnim->getFrameCount("s"), 1);
}

// ---- Includes ----

TEST_F(ScriptTest, IncludedLinesRunFirstAndCountInTheMainScript) {
    // An included script works on the same animation, table and current sequence as the one that
    // includes it: part.anim adds to the s of the main script, and "add a" then follows it.
    scripts({{"part.anim", "load b\nadd b\n"}, {"broken.anim", "# part\nadd zz\n"}});
    SmartPtr<Animation> pAnim = load("load a\nseq s\ninclude part.anim\nadd a\n");
    ASSERT_EQ(pAnim->getFrameCount("s"), 2);
    EXPECT_EQ(pAnim->getFrameImage("s", 0).get(), cached("b").get());
    EXPECT_EQ(pAnim->getFrameImage("s", 1).get(), cached("a").get());
    // Included lines are numbered after the include line of the main script and are reported under
    // its name. Here "seq" is 1, "include" 2, the comment in broken.anim 3 and "add zz" 4.
    EXPECT_EQ(
        loadError("seq s\ninclude broken.anim\n", "main.anim"),
        "AnimationParserException: AnimationLoader : add in main.anim, line 4 : image zz not found (seq s)");
    // The same script included twice, one after the other, is no cycle.
    pAnim = load("load a\nseq s\nrepeat 2 include part.anim\ninclude part.anim\n");
    EXPECT_EQ(pAnim->getFrameCount("s"), 3);
}

TEST_F(ScriptTest, IncludeCyclesAreRefused) {
    // A cycle is recognised by the scripts that are still being read, with names compared without
    // regard to case, as SELF.anim shows. In the longer chain the lines add up across files:
    // "prop" and "include" in ping are 1 and 2, pong's include is 3 and mid's is 4.
    scripts({{"self.anim", "seq s\ninclude SELF.anim\n"},
             {"ping.anim", "prop a b\ninclude pong.anim\n"},
             {"pong.anim", "include mid.anim\n"},
             {"mid.anim", "include ping.anim\n"}});
    EXPECT_EQ(exceptionText([&] { AnimationLoader().load("self.anim"); }),
              "AnimationParserException: AnimationLoader : Include in self.anim, line 2 : SELF.anim is "
              "already being "
              "read");
    EXPECT_EQ(exceptionText([&] { AnimationLoader().load("ping.anim"); }),
              "AnimationParserException: AnimationLoader : Include in ping.anim, line 4 : ping.anim is "
              "already being "
              "read");
}

// ---- Steps ----

TEST_F(ScriptTest, StepsEndAfterAnImageCommandOrMoreThanAHundredCheapOnes) {
    std::string sText = "seq s\nload a\nprop x 1\nload b\n";
    for (int i = 0; i < 150; ++i) {
        sText += "prop p" + std::to_string(i) + " v\n";
    }
    scripts({{"steps.anim", sText}});
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    // begin() with repeated parseLine() calls is the divided form of load(). The return value is
    // the number of script lines the step consumed, so the values add up to the line count: 2 + 2
    // + 101 + 49 = 154.
    pLoader->begin("steps.anim");
    EXPECT_EQ(pLoader->getLineCount(), 154);
    EXPECT_FALSE(pLoader->isDone());
    EXPECT_EQ(pLoader->parseLine(), 2); // seq, load
    EXPECT_EQ(pLoader->getLinesLeft(), 152);
    EXPECT_EQ(pLoader->parseLine(), 2); // prop, load
    // A run of cheap lines is cut once the count has gone above one hundred, which gives 101 lines
    // in this step and leaves 150 - 101 = 49 for the last.
    EXPECT_EQ(pLoader->parseLine(), 101);
    EXPECT_FALSE(pLoader->isDone());
    EXPECT_EQ(pLoader->parseLine(), 49);
    EXPECT_TRUE(pLoader->isDone());
    // No frame was added, so the "prop" lines went to the sequence: "x" and the 150 numbered ones.
    EXPECT_EQ(pLoader->getAnimation()->getSequence("s")->getPropNames().getLength(), 151);
    EXPECT_EQ(pLoader->getAnimation()->getName(), "steps.anim");
    EXPECT_FLOAT_EQ(pLoader->getAnimation()->getFps(), 60.0f);
}

// ---- Control lines ----

TEST_F(ScriptTest, ConditionsChooseExactlyOneBranch) {
    // Conditions are written with the operator first, and parentheses group them over several
    // operands. For "tiny" the first two tests fail and the "or" succeeds on its first half,
    // giving the branch small; "huge" fails them all and reaches "else". The line after "endif"
    // shows that normal reading resumes in every case.
    const char* pScript = "if == (0) big\nprop branch big\n"
                          "elif == (0) mid\nprop branch mid\n"
                          "elif ( or == (0) tiny == (0) small )\nprop branch small\n"
                          "else\nprop branch other\nendif\nprop after yes\n";
    struct Case {
        const char* pParam;
        const char* pBranch;
    } cases[] = {{"big", "big"}, {"mid", "mid"}, {"small", "small"}, {"tiny", "small"}, {"huge", "other"}};
    for (const Case& c : cases) {
        SmartPtr<Animation> pAnim = load(pScript, strings({c.pParam}));
        EXPECT_EQ(pAnim->getProp("branch"), c.pBranch) << c.pParam;
        EXPECT_EQ(pAnim->getProp("after"), "yes");
    }
}

TEST_F(ScriptTest, ConditionOperators) {
    // The ordering operators compare numbers: as text "10" would come before "9". Equality
    // compares text, so "010" and "10" are different for "==" and yet "<=" holds. Tokens left over
    // after a complete condition are ignored.
    struct Case {
        const char* pCondition;
        bool bTrue;
    } cases[] = {
        {"< 10 9", false},         {"< 9 10", true},
        {"== 010 10", false},      {"<= 010 10", true},
        {">= 3 3", true},          {"> 3 3", false},
        {"!= a b", true},          {"and true yes", false},
        {"and true true", true},   {"or false true", true},
        {"not ( == a a )", false}, {"not not true", true},
        {"== a a trailing", true}, {"and == 1 1 != 1 2", true},
        {"or not false x", true},
    };
    for (const Case& c : cases) {
        std::string sText = std::string("if ") + c.pCondition + "\nprop hit yes\nendif\n";
        EXPECT_EQ(load(sText)->getProp("hit"), c.bTrue ? "yes" : "") << c.pCondition;
    }
    // The outcome of a condition must be the word true or false. Anything else is an error at the
    // top or under "not", although "and true yes" in the table above simply counts as false.
    EXPECT_EQ(loadError("if not 5\nendif\n"), "FatalErrorException: Condition doesn't evaluate to bool");
    EXPECT_EQ(loadError("if yes\nendif\n"), "FatalErrorException: Condition doesn't evaluate to bool");
    // Missing operands end in an assertion about the remaining tokens, not in a parser error, and
    // so the message has no script name or line.
    EXPECT_EQ(loadError("if\nendif\n"), "AssertFailException: Assertion failed : lToks.getLength() >= (1)");
    EXPECT_EQ(loadError("if == a\nendif\n"),
              "AssertFailException: Assertion failed : lToks.getLength() >= (1)");
    // "else", "elif" and "endif" need an open block. The nesting count is also what catches the
    // second "endif" in the last case, where the first one has already closed the block.
    EXPECT_EQ(loadError("else\n"), "AssertFailException: Assertion failed : m_nIfBlockNesting > 0");
    EXPECT_EQ(loadError("elif == a a\n"), "AssertFailException: Assertion failed : m_nIfBlockNesting > 0");
    EXPECT_EQ(loadError("if true\nendif\nendif\n"),
              "AssertFailException: Assertion failed : m_nIfBlockNesting > 0");
}

TEST_F(ScriptTest, FalseBlocksSkipNestedBlocksWhole) {
    // While a branch is skipped, nested "if" lines still have to be counted. Without that, the
    // inner "else" would be taken for the outer block's and "innerelse" would be set, and the
    // inner "endif" would end the skipping too early, letting "skipped" through.
    SmartPtr<Animation> pAnim = load("if false\n"
                                     "  if true\n  prop inner yes\n  else\n  prop innerelse yes\n  endif\n"
                                     "  prop skipped yes\n"
                                     "else\n"
                                     "  prop outer else\n"
                                     "  if false\n  prop no yes\n  elif true\n  prop nested elif\n  endif\n"
                                     "endif\n"
                                     "if true\nprop first yes\nelse\nif true\nprop never yes\nendif\nendif\n"
                                     "prop end yes\n");
    EXPECT_EQ(pAnim->getProp("inner"), "");
    EXPECT_EQ(pAnim->getProp("innerelse"), "");
    EXPECT_EQ(pAnim->getProp("skipped"), "");
    EXPECT_EQ(pAnim->getProp("outer"), "else");
    EXPECT_EQ(pAnim->getProp("no"), "");
    EXPECT_EQ(pAnim->getProp("nested"), "elif");
    // Here the skipped part is the "else" of a branch that was taken. The nested "if true" inside
    // it must not run its body, although its own condition holds.
    EXPECT_EQ(pAnim->getProp("first"), "yes");
    EXPECT_EQ(pAnim->getProp("never"), "");
    EXPECT_EQ(pAnim->getProp("end"), "yes");
}

TEST_F(ScriptTest, ScriptEndingInsideAnIfBlockIsAnErrorOnEveryBranch) {
    const std::string sExpected = "AnimationParserException: AnimationLoader : If in bad.anim, line ";
    // The texts end in a branch that runs, in one that is skipped, and after a change of branch,
    // since the end of the script can be met while running or while skipping. In the last one the
    // inner block is closed and the outer one is still open.
    for (const char* pText : {"if true\nprop a b\n", "if false\nprop a b\n", "if false\nelse\nprop a b\n",
                              "if true\nelse\nprop a b\n", "if false\nelif true\nprop a b\n",
                              "if true\nelif true\nprop a b\n", "if true\nif false\nendif\n"}) {
        std::string sError = loadError(pText);
        // Only the part before the line number is compared exactly, as that number differs between
        // the texts; the reason is then searched for on its own.
        EXPECT_EQ(sError.substr(0, sExpected.size()), sExpected) << pText;
        EXPECT_NE(sError.find("ends inside an if block"), std::string::npos) << sError;
    }
}

TEST_F(ScriptTest, RepeatPrefixLimits) {
    // The limit is inclusive: 10001 is refused before a frame is added, and 10000 runs.
    std::string sError = loadError("load a\nseq s\nrepeat 10001 add a\n");
    EXPECT_EQ(sError,
              "AnimationParserException: AnimationLoader : Repeat in bad.anim, line 3 : count 10001 is above "
              "10000");
    EXPECT_EQ(load("load a\nseq s\nrepeat 10000 add a\n")->getFrameCount("s"), 10000);
    // "repeat" alone fails when the count is read at token 1; "repeat 3" fails when the remaining,
    // empty command is looked at. Both come from the list's range check.
    EXPECT_EQ(loadError("repeat\n"), "FatalErrorException: List index out of range : 1 (have 1)");
    EXPECT_EQ(loadError("repeat 3\n"), "FatalErrorException: List index out of range : 0 (have 0)");
    // Frames are counted across the whole script.
    sError = loadError("load a\nseq s\nrepeat 10000 add a\nmclone a a$ 1 9\nrepeat 9001 add all\n");
    EXPECT_EQ(
        sError,
        "AnimationParserException: AnimationLoader : add in bad.anim, line 5 : more than 100000 frames");
    // A sequence copied onto itself doubles with every copy.
    std::string sDoubling = "load a\nseq s\nadd a\n";
    // Starting from one frame, n copies give 2 to the power n frames. The 16th copy makes 65536
    // and the 17th would make 131072, so the frame limit is met before the loop's 20 lines are
    // used up.
    for (int i = 0; i < 20; ++i) {
        sDoubling += "copyseq s\n";
    }
    sError = loadError(sDoubling);
    EXPECT_NE(sError.find("more than 100000 frames"), std::string::npos) << sError;
}

// ---- Numbered ranges ----

TEST_F(ScriptTest, RangesRunOneImageCommandPerStep) {
    scripts({{"r.anim", "mload f 8 10\nseq s\nmadd f 8 10\n"}});
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    pLoader->begin("r.anim");
    // A range line is counted as a consumed line in the step that starts it. The steps that carry
    // on with it return 0, so a caller must use isDone() and not a zero result to tell the end.
    EXPECT_EQ(pLoader->parseLine(), 1); // the range line and f8
    EXPECT_FALSE(pLoader->isDone());
    EXPECT_EQ(pLoader->parseLine(), 0); // f9
    EXPECT_EQ(pLoader->parseLine(), 0); // f10
    EXPECT_FALSE(pLoader->isDone());
    // Adding frames is cheap compared with loading images, so a whole "madd" range fits into one
    // step, together with the "seq" line before it.
    EXPECT_EQ(pLoader->parseLine(), 2); // seq and all of madd
    EXPECT_TRUE(pLoader->isDone());
    SmartPtr<Animation> pAnim = pLoader->getAnimation();
    ASSERT_EQ(pAnim->getFrameCount("s"), 3);
    EXPECT_EQ(pAnim->getFrameImage("s", 0).get(), cached("f8").get());
    EXPECT_EQ(pAnim->getFrameImage("s", 2).get(), cached("f10").get());
}

TEST_F(ScriptTest, RangeNumbersCountBothWaysWithZeroFill) {
    // A leading zero in either bound sets the width of the numbers: "08 10" gives 08, 09, 10, and
    // "1 012" gives three digits from 001 on. Bounds in falling order count down, equal bounds
    // give one number, and "$" marks the place of the number where it would otherwise be appended.
    struct Case {
        const char* pRange;
        std::vector<const char*> names;
    } cases[] = {
        {"f 08 10", {"f08", "f09", "f10"}},
        {"f 3 1", {"f3", "f2", "f1"}},
        {"f 5 5", {"f5"}},
        {"f$ 11 12", {"f11", "f12"}},
        {"f 1 012",
         {"f001", "f002", "f003", "f004", "f005", "f006", "f007", "f008", "f009", "f010", "f011", "f012"}}};
    for (const Case& c : cases) {
        // These pictures share one seed and look the same, so the check further down has to go by
        // pointer: a frame must be the very image cached under the expected name.
        scripts({{"f001", picture(1, 1, 1)},
                 {"f002", picture(1, 1, 1)},
                 {"f003", picture(1, 1, 1)},
                 {"f004", picture(1, 1, 1)},
                 {"f005", picture(1, 1, 1)},
                 {"f006", picture(1, 1, 1)},
                 {"f007", picture(1, 1, 1)},
                 {"f008", picture(1, 1, 1)},
                 {"f009", picture(1, 1, 1)},
                 {"f010", picture(1, 1, 1)},
                 {"f011", picture(1, 1, 1)},
                 {"f012", picture(1, 1, 1)}});
        SmartPtr<Animation> pAnim =
            load(std::string("mload ") + c.pRange + "\nseq s\nmadd " + c.pRange + "\n");
        // The count is asserted, not just expected, because the loop below uses the expected names
        // as frame indices.
        ASSERT_EQ(pAnim->getFrameCount("s"), static_cast<int>(c.names.size())) << c.pRange;
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(pAnim->getFrameImage("s", static_cast<int>(i)).get(), cached(c.names[i]).get())
                << c.pRange;
        }
    }
}

TEST_F(ScriptTest, RangeCommandsPutTheNumberIntoTheirNameTokens) {
    // The number replaces "$" where a token has one, so "mblit a$ f1" draws the fixed picture f1
    // onto a1, a2 and a3. Without a "$" it is appended, as in "mhflip a 1 2". The options of a
    // command stay ahead of the bounds: "madd a repeat 2 1 3" is the range 1 to 3 with a hold of
    // 2.
    SmartPtr<Animation> pAnim = load("load c\nload f1\nmclone c a$ 1 3\nmblit a$ f1 1 3\nmhflip a 1 2\n"
                                     "mvflip a 3 3\nminspos 1 right a 1 2\nseq s\nmadd a repeat 2 1 3\n");
    ASSERT_EQ(pAnim->getFrameCount("s"), 3);
    // A mirrored image's insertion point is mirrored with it.
    SmartPtr<Image> pMirrored = cached("c")->clone();
    // The expected point of a3 is taken from a clone of c that is flipped in the same direction,
    // which avoids writing down how a flip moves the point.
    pMirrored->flipY();
    for (int i = 0; i < 3; ++i) {
        SmartPtr<Image> pImage = pAnim->getFrameImage("s", i);
        EXPECT_EQ(pAnim->getFrameHold("s", i), 2);
        EXPECT_EQ(pImage->getWidth(), 2);
        // f1 was drawn at (0, 0) of each copy of c before the flips.
        Color corner = i < 2 ? shownPixel(pImage, 1, 0) : shownPixel(pImage, 0, 1);
        EXPECT_EQ(corner, pictureColor(11, 0, 0)) << i;
        // "minspos 1 right" ran on a1 and a2 after their flips and so has the last word there: x
        // is 1, and "right" used for y gives the image's width, 2. a3 was outside that range and
        // keeps the point that its vertical flip left.
        EXPECT_EQ(pImage->getInsPointX(), i < 2 ? 1 : pMirrored->getInsPointX());
        EXPECT_EQ(pImage->getInsPointY(), i < 2 ? 2 : pMirrored->getInsPointY());
    }
    EXPECT_EQ(cached("c")->getPixel(0, 0), pictureColor(3, 0, 0));
    // Errors of the commands a range runs carry the range line's number.
    EXPECT_EQ(
        loadError("seq s\n\nload a\nmadd a 1 2\n"),
        "AnimationParserException: AnimationLoader : add in bad.anim, line 3 : image a1 not found (seq s)");
    EXPECT_EQ(loadError("mload 1 2\n"), "FatalErrorException: List index out of range : 1 (have 1)");
    // Both bounds are included, so 1 to 10001 is 10001 numbers, one above the limit.
    EXPECT_EQ(loadError("mload f 1 10001\n"), "AnimationParserException: AnimationLoader : Command mload in "
                                              "bad.anim, line 1 : range 1 to 10001 has "
                                              "more than 10000 numbers");
    // Ranges at the ends of the int range.
    scripts({{"f-2147483648", picture(1, 1, 7)}, {"f2147483647", picture(1, 1, 8)}});
    // One-number ranges at the smallest and the largest int. Counting must stop without stepping
    // beyond the last number, since going past either end would overflow.
    pAnim = load("mload f -2147483648 -2147483648\nmload f 2147483647 2147483647\nseq s\nmadd f -2147483648 "
                 "-2147483648\nmadd f 2147483647 2147483647\n");
    EXPECT_EQ(pAnim->getFrameCount("s"), 2);
    EXPECT_EQ(loadError("mclone a b -2147483647 2147483647\n").substr(0, 80),
              "AnimationParserException: AnimationLoader : Command mclone in bad.anim, line 1 :");
}

// ---- Writer ----

// An animation made in memory for the writer.
class SaverTest : public ScriptTest {
protected:
    // Builds an image of its own for each call, with the colours of the mounted pictures. The
    // writer tells images apart by object, so sharing in a test animation comes from passing the
    // same pointer twice.
    SmartPtr<Image> image(int nW, int nH, int nSeed) {
        SmartPtr<Image> pImage(new qoxtest::MemImage(nW, nH, true, Color()));
        for (int nY = 0; nY < nH; ++nY) {
            for (int nX = 0; nX < nW; ++nX) {
                pImage->setPixel(nX, nY, pictureColor(nSeed, nX, nY));
            }
        }
        return pImage;
    }

    // The script text the writer makes, written into an archive in memory.
    std::string scriptOf(SmartPtr<Animation> pAnim, const char* pName = "walk.anim") {
        // The calls have a fixed order: the archive's header first, then the animation, then
        // finish(). The archive is dropped afterwards, and just the text is returned. pName is the
        // script's name and also the start of the names given to the images.
        SmartPtr<ORV::MemStream> pOut(new ORV::MemStream());
        SmartPtr<ORV::ResourceFileCompiler> pArchive(new ORV::ResourceFileCompiler(pOut.get()));
        pArchive->writeHeader();
        SmartPtr<AnimationSaver> pSaver(new AnimationSaver());
        pSaver->save(pAnim, pArchive, pName);
        pArchive->finish();
        return pSaver->getText().c_str();
    }
};

TEST_F(SaverTest, WritesRatesLoopsHoldsAndLoadLines) {
    SmartPtr<Animation> pAnim(new Animation(12.5f));
    SmartPtr<Image> pShared = image(2, 2, 1);
    pShared->setInsPoint(1, -2);
    pAnim->addSequence("s", true, 12.5f);
    pAnim->addFrame("s", pShared, 1);
    pAnim->addFrame("s", pShared, 3);
    pAnim->setFrameProp("s", 1, "doaction", "1");
    pAnim->setFrameProp("s", -1, "sound", "step");
    pAnim->setDefaultSequence("s");
    pAnim->setProp("kind", "arm");
    // The shared image is loaded once and added twice, with the hold of 3 written as "repeat 3".
    // "inspos" is written because "load" gives an image with insertion point (0, 0). The
    // sequence's property stands before the first "add" and the frame's after its own, as the
    // reader assigns "prop" by position. The loop rate equals the animation's and is left out.
    EXPECT_EQ(scriptOf(pAnim), "fps 12.50\n"
                               "default s\n"
                               "prop kind arm\n"
                               "seq s loop\n"
                               "prop sound step\n"
                               "load walk.anim_0_0.qox\n"
                               "inspos 1 -2 walk.anim_0_0.qox\n"
                               "add walk.anim_0_0.qox\n"
                               "add walk.anim_0_0.qox repeat 3\n"
                               "prop doaction 1\n");

    SmartPtr<Animation> pEight(new Animation(8));
    pEight->addSequence("fast", false, 24);
    pEight->addSequence("odd", false, 12.345f);
    pEight->addSequence("still", false, 0);
    // A rate of 0 passed to addSequence stands for the animation's own rate, so a sequence that
    // really has rate 0 needs this separate call. The writer faces the same difference and puts
    // the 0 on an "fps" line after "seq", not into its option.
    pEight->setSequenceFps("still", 0);
    std::string sText = scriptOf(pEight);
    // Rates are padded to five characters, hence the two spaces before 8.00.
    EXPECT_EQ(sText.substr(0, 10), "fps  8.00\n");
    EXPECT_NE(sText.find("seq fast fps 24.00\n"), std::string::npos);
    // A rate that two decimals would cut is written exactly; a rate of 0 on its own line.
    EXPECT_NE(sText.find("seq odd fps 12.345\n"), std::string::npos) << sText;
    EXPECT_NE(sText.find("seq still\nfps  0.00\n"), std::string::npos) << sText;
}

TEST_F(SaverTest, NamesEachImageOnceAfterTheSequenceOrdinalAndFrameIndex) {
    SmartPtr<Animation> pAnim(new Animation(10));
    pAnim->addSequence("s", false, 10);
    pAnim->addSequence("t", false, 10);
    pAnim->addSequence("u", false, 10);
    List<String> lNames = pAnim->getSequenceNames();
    SmartPtr<Image> pFirst = image(1, 1, 1);
    for (int i = 0; i < 11; ++i) {
        // The names are taken from the key order so that the test knows which sequence is written
        // first and which third. Frame 10 of the third one becomes "2_A", a single character past
        // 9. Its frame 4 shares pFirst with the first sequence, which is written earlier, so that
        // image is called "0_0" and no "2_4" appears.
        pAnim->addFrame(lNames[2].c_str(), i == 4 ? pFirst : image(1, 1, i + 2), 1);
    }
    pAnim->addFrame(lNames[0].c_str(), pFirst, 1);
    std::string sText = scriptOf(pAnim);
    EXPECT_NE(sText.find("load walk.anim_2_A.qox\nadd walk.anim_2_A.qox\n"), std::string::npos) << sText;
    // The shared image is named at its first frame, in the first sequence written.
    EXPECT_NE(sText.find("load walk.anim_0_0.qox\n"), std::string::npos) << sText;
    EXPECT_EQ(sText.find("walk.anim_2_4.qox"), std::string::npos) << sText;
}

TEST_F(SaverTest, StepsWriteOnePieceEach) {
    SmartPtr<Animation> pAnim(new Animation(10));
    SmartPtr<Image> pImage = image(1, 1, 1);
    pAnim->addFrame("s", pImage, 1);
    pAnim->addFrame("s", pImage, 1);
    pAnim->setFrameProp("s", 1, "a", "b");
    pAnim->addSequence("empty", false, 10);
    SmartPtr<ORV::MemStream> pOut(new ORV::MemStream());
    SmartPtr<ORV::ResourceFileCompiler> pArchive(new ORV::ResourceFileCompiler(pOut.get()));
    pArchive->writeHeader();
    AnimationSaver saver;
    saver.begin(pAnim, pArchive, "x.anim");
    std::vector<int> lines;
    // step() returns the number of script lines it wrote. The last step of "s" writes none, so 0
    // is not a sign of the end here either; isDone() is. A sequence without frames takes a single
    // step.
    while (!saver.isDone()) {
        lines.push_back(saver.step());
    }
    pArchive->finish();
    // "s": header and load line, add, add and its property, end; "empty": header and end. Key
    // order decides which comes first.
    bool bEmptyFirst = pAnim->getSequenceNames().get(0) == "empty";
    std::vector<int> expected =
        bEmptyFirst ? std::vector<int>{1, 2, 1, 2, 0} : std::vector<int>{2, 1, 2, 0, 1};
    EXPECT_EQ(lines, expected);

    // Without sequences the writer is done at once and stores nothing.
    SmartPtr<ORV::MemStream> pOut2(new ORV::MemStream());
    SmartPtr<ORV::ResourceFileCompiler> pArchive2(new ORV::ResourceFileCompiler(pOut2.get()));
    pArchive2->writeHeader();
    AnimationSaver empty;
    empty.begin(SmartPtr<Animation>(new Animation(10)), pArchive2, "none.anim");
    EXPECT_TRUE(empty.isDone());
    // The animation's own lines are written by begin(), before the first step, so the text has the
    // rate even though there is nothing to step through.
    EXPECT_EQ(empty.getText(), "fps 10.00\n");
}

TEST_F(SaverTest, RefusesWhatTheScriptCannotCarry) {
    // Runs the whole writer and returns the refusal as text. The animations below are valid but
    // for the one thing under test, so the message can be tied to it.
    auto refusal = [&](SmartPtr<Animation> pAnim, const char* pName = "walk.anim") {
        return exceptionText([&] { scriptOf(pAnim, pName); });
    };
    SmartPtr<Animation> pAnim(new Animation(10));
    pAnim->addFrame("s", image(1, 1, 1), 1);
    // "prop" reads a single token as its value, so a value of two words would come back as "two".
    // The writer refuses it instead of losing the rest. A "#" in a name would likewise start a
    // comment, and a blank in the script's name would split the image names built from it.
    pAnim->setProp("text", "two words");
    EXPECT_EQ(refusal(pAnim),
              "FatalErrorException: AnimationSaver : walk.anim : the value of property text cannot be "
              "written as one script token");
    pAnim = new Animation(10);
    pAnim->addFrame("s#1", image(1, 1, 1), 1);
    pAnim->setDefaultSequence("s");
    EXPECT_EQ(refusal(pAnim),
              "FatalErrorException: AnimationSaver : walk.anim : sequence name 's#1' cannot be "
              "written as one script token");
    pAnim = new Animation(10);
    pAnim->addFrame("s", image(1, 1, 1), 1);
    EXPECT_EQ(refusal(pAnim, "my walk.anim"),
              "FatalErrorException: AnimationSaver : my walk.anim : script name 'my "
              "walk.anim' cannot be written as one script token");
    // This mirrors the reader, which refuses "repeat 0": a hold below 1 could be written but not
    // read back.
    pAnim->getSequence("s")->getFrame(0)->setHold(0);
    EXPECT_NE(refusal(pAnim).find("holds 0 periods"), std::string::npos);
    pAnim = new Animation(10);
    pAnim->addFrame("s", image(1, 1, 1), 1);
    pAnim->setSequenceFps("s", std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(refusal(pAnim).find("sequence rate nan cannot be written exactly"), std::string::npos);
    pAnim = new Animation(10);
    SmartPtr<Image> pFaded = image(1, 1, 1);
    // This alpha is a setting on the image as a whole and not part of its pixels, and the writer
    // refuses it instead of dropping it.
    pFaded->setAlpha(128);
    pAnim->addFrame("s", pFaded, 1);
    EXPECT_NE(refusal(pAnim).find("has an image alpha or scale"), std::string::npos);
}

TEST(AnimationRoundTripTest, ThroughAnArchiveRebuildsAnEqualAnimation) {
    qoxtest::SdlImageApp sdl;
    GameApp& app = sdl.app();
    // Unlike the animation's rate of 15, so a rate lost on the way would show up as 60 and not
    // pass by coincidence.
    app.setFrameRate(60);
    // Images: plain with alpha, opaque, flipped, trimmed into a larger canvas, shared.
    auto makeImage = [&](int nW, int nH, bool bAlpha, int nSeed) {
        SmartPtr<Image> pImage = app.createImage(nW, nH, bAlpha ? 1 : 0);
        for (int nY = 0; nY < nH; ++nY) {
            for (int nX = 0; nX < nW; ++nX) {
                Color c = pictureColor(nSeed, nX, nY);
                // The alpha differs from pixel to pixel and stays inside the byte: the largest, at
                // (4, 2) of the 5x3 picture, is 40 + 200 + 2 = 242.
                pImage->setPixel(nX, nY, bAlpha ? Color(c.r, c.g, c.b, 40 + 50 * nX + nY) : c);
            }
        }
        return pImage;
    };
    SmartPtr<Image> pPlain = makeImage(5, 3, true, 1);
    SmartPtr<Image> pOpaque = makeImage(4, 4, false, 2);
    // The flip is applied to a clone, and it may still be pending when the writer gets the image.
    // The insertion point is set after the flip, so (2, 1) is the final value and is not mirrored.
    SmartPtr<Image> pFlipped = makeImage(3, 2, true, 3)->clone();
    pFlipped->flipX();
    pFlipped->setInsPoint(2, 1);
    SmartPtr<Image> pTrimmed = makeImage(2, 2, true, 4);
    pTrimmed->setCanvas(3, 1, 8, 6);
    pTrimmed->setInsPoint(-4, 7);

    SmartPtr<Animation> pAnim(new Animation(15));
    pAnim->setProp("kind", "waitress");
    pAnim->addSequence("walk_n", true, 0);
    // This sequence was added with rate 0, which stands for the animation's 15, whereas "frozen"
    // below has its rate set to a true 0. The two must come back different. The empty value of
    // "doaction" checks that a property without a value survives.
    pAnim->addFrame("walk_n", pPlain, 1);
    pAnim->addFrame("walk_n", pOpaque, 2);
    pAnim->addFrame("walk_n", pPlain, 1);
    pAnim->setFrameProp("walk_n", 1, "doaction", "");
    pAnim->setFrameProp("walk_n", 2, "mugx", "-3");
    pAnim->setFrameProp("walk_n", -1, "sound", "step");
    pAnim->addSequence("serve", false, 9.5f);
    pAnim->addFrame("serve", pFlipped, 4);
    pAnim->addFrame("serve", pTrimmed, 1);
    pAnim->addSequence("frozen", false, 0);
    pAnim->setSequenceFps("frozen", 0);
    pAnim->addFrame("frozen", pTrimmed, 1);
    pAnim->addSequence("empty", true, 30);
    // A second name for the same Sequence object. The writer has to notice this, because writing
    // the frames twice would give two separate sequences after reading.
    pAnim->insertSequence("walk_s", pAnim->getSequence("walk_n"));
    pAnim->setDefaultSequence("serve");

    std::string sPath = sdl.harness().dir() + "/anims.dat";
    {
        // The inner block releases the archive and the file before the application opens the same
        // path for reading.
        SmartPtr<ORV::File> pFile(new ORV::File(sPath.c_str(), 2));
        SmartPtr<ORV::ResourceFileCompiler> pArchive(new ORV::ResourceFileCompiler(pFile.get()));
        pArchive->writeHeader();
        AnimationSaver().save(pAnim, pArchive, "waitress.anim");
        pArchive->finish();
    }
    app.addResourceFile(sPath.c_str(), false);
    SmartPtr<Animation> pBack = app.getAnimation("waitress.anim");
    ASSERT_TRUE(ORV::notNULL(pBack));
    EXPECT_EQ(pBack->getName(), "waitress.anim");

    EXPECT_FLOAT_EQ(pBack->getFps(), 15.0f);
    EXPECT_EQ(pBack->getDefaultSequence(), "serve");
    EXPECT_EQ(pBack->getProp("kind"), "waitress");
    // Just "kind" may be there: neither the writer nor the reader may leave a property of its own
    // behind. The same count check is made below for sequences and frames.
    EXPECT_EQ(pBack->getPropNames().getLength(), 1);
    List<String> lNames = pAnim->getSequenceNames();
    List<String> lBackNames = pBack->getSequenceNames();
    ASSERT_EQ(lBackNames.getLength(), lNames.getLength());
    // Maps each original image to the one read back for it. A repeated original must lead to the
    // same new image, and a first-time one must get an image that no other original has, so
    // sharing is checked in both directions across sequences.
    std::map<Image*, Image*> imageMap;
    for (int i = 0; i < lNames.getLength(); ++i) {
        const char* pSeq = lNames[i].c_str();
        SCOPED_TRACE(pSeq);
        ASSERT_TRUE(pBack->hasSequence(pSeq));
        SmartPtr<Sequence> pOld = pAnim->getSequence(pSeq);
        SmartPtr<Sequence> pNew = pBack->getSequence(pSeq);
        // Compared exactly, without tolerance, since the writer refuses rates that it cannot write
        // exactly.
        EXPECT_EQ(pNew->getFps(), pOld->getFps());
        EXPECT_EQ(pNew->getLoop(), pOld->getLoop());
        List<String> lProps = pOld->getPropNames();
        EXPECT_EQ(pNew->getPropNames().getLength(), lProps.getLength());
        for (int p = 0; p < lProps.getLength(); ++p) {
            EXPECT_EQ(pNew->getProp(lProps[p].c_str()), pOld->getProp(lProps[p].c_str()));
        }
        ASSERT_EQ(pNew->getFrameCount(), pOld->getFrameCount());
        for (int f = 0; f < pOld->getFrameCount(); ++f) {
            SmartPtr<FrameData> pOldFrame = pOld->getFrame(f);
            SmartPtr<FrameData> pNewFrame = pNew->getFrame(f);
            EXPECT_EQ(pNewFrame->getHold(), pOldFrame->getHold());
            List<String> lFrameProps = pOldFrame->getPropNames();
            EXPECT_EQ(pNewFrame->getPropNames().getLength(), lFrameProps.getLength());
            for (int p = 0; p < lFrameProps.getLength(); ++p) {
                EXPECT_TRUE(pNewFrame->hasProp(lFrameProps[p].c_str(), false));
                EXPECT_EQ(pNewFrame->getProp(lFrameProps[p].c_str()),
                          pOldFrame->getProp(lFrameProps[p].c_str()));
            }
            Image* pOldImage = pOldFrame->getImage();
            Image* pNewImage = pNewFrame->getImage();
            // Shared images stay shared, distinct ones distinct.
            if (imageMap.count(pOldImage) != 0) {
                EXPECT_EQ(imageMap[pOldImage], pNewImage);
                continue;
            }
            for (const auto& entry : imageMap) {
                EXPECT_NE(entry.second, pNewImage);
            }
            imageMap[pOldImage] = pNewImage;
            EXPECT_EQ(pNewImage->getWidth(), pOldImage->getWidth());
            EXPECT_EQ(pNewImage->getHeight(), pOldImage->getHeight());
            EXPECT_EQ(pNewImage->getInsPointX(), pOldImage->getInsPointX());
            EXPECT_EQ(pNewImage->getInsPointY(), pOldImage->getInsPointY());
            // The trimmed image must keep its small pixel area inside the larger canvas; pixels
            // alone would not reveal that it had been stored at full size.
            EXPECT_EQ(pNewImage->getPixelRect(), pOldImage->getPixelRect());
            EXPECT_EQ(pNewImage->hasAlpha(), pOldImage->hasAlpha());
            // The old image as it shows, its pending mirrorings applied.
            SmartPtr<Image> pOldCopy = pOldImage->clone();
            pOldCopy->materialize();
            for (int nY = 0; nY < pOldImage->getHeight(); ++nY) {
                for (int nX = 0; nX < pOldImage->getWidth(); ++nX) {
                    ASSERT_EQ(pNewImage->getPixel(nX, nY), pOldCopy->getPixel(nX, nY)) << nX << "," << nY;
                }
            }
        }
    }
    EXPECT_EQ(pBack->getSequence("walk_s").get(), pBack->getSequence("walk_n").get());
}

// ---- GameApp's animation cache and preloader ----

class AnimationCacheTest : public ScriptTest {
protected:
    void SetUp() override {
        // The base must run first: it sets the frame rate and mounts the pictures a, b and c that
        // these scripts load.
        ScriptTest::SetUp();
        // Three steps each: two loads and the rest.
        scripts({{"one.anim", "seq s\nload a\nload b\nadd a\n"},
                 {"two.anim", "seq s\nload a\nload c\nadd c\n"},
                 {"opts.anim", "prop first (0)\nprop second (1)\nseq s\nload a\nadd a\n"}});
    }
    GameApp& app() { return m_harness.app(); }
};

TEST_F(AnimationCacheTest, KeysJoinTheNameWithTheOptions) {
    SmartPtr<Animation> pAnim = app().getAnimation("opts.anim", nullptr, strings({"red", "2"}));
    // Without a key of its own, an animation is cached as its script name followed by the options,
    // each after a "-". Different options therefore give different entries, and the same ones lead
    // back to the same object.
    EXPECT_TRUE(app().hasAnimation("opts.anim-red-2"));
    EXPECT_EQ(pAnim->getName(), "opts.anim-red-2");
    EXPECT_EQ(pAnim->getProp("first"), "red");
    EXPECT_EQ(app().getAnimation("opts.anim", nullptr, strings({"red", "2"})).get(), pAnim.get());
    // An explicit key takes the place of the joined name altogether. Later requests need just the
    // key, without the script name or the options.
    SmartPtr<Animation> pKeyed = app().getAnimation("opts.anim", "mine", strings({"blue"}));
    EXPECT_EQ(pKeyed->getProp("first"), "blue");
    EXPECT_EQ(app().getAnimation("mine").get(), pKeyed.get());
    EXPECT_EQ(app().getAnimation("one.anim").get(), app().getAnimation("one.anim").get());
    // The three entries are opts.anim-red-2, mine and one.anim; the repeated requests added none.
    EXPECT_EQ(app().getAnimationNames().getLength(), 3);
    app().removeAnimation("mine");
    EXPECT_FALSE(app().hasAnimation("mine"));
    // After the removal pKeyed is the sole owner, so the cache had no further reference to the
    // animation.
    EXPECT_EQ(pKeyed->getRefCount(), 1);
    EXPECT_THROW(app().getAnimation("nothing.anim"), ORV::ResourceException);
}

TEST_F(AnimationCacheTest, PreloaderRunsOneStepPerUpdate) {
    app().updatePreloading();
    EXPECT_FALSE(app().isPreloading());
    app().preloadAnimation("one.anim");
    EXPECT_TRUE(app().isPreloading());
    int nUpdates = 0;
    // The three updates match the script's three steps: "seq" with "load a", then "load b", then
    // "add a". The bound inside keeps a preloader that makes no progress from hanging the test.
    while (!app().hasAnimation("one.anim")) {
        app().updatePreloading();
        ++nUpdates;
        ASSERT_LT(nUpdates, 10);
    }
    EXPECT_EQ(nUpdates, 3);
    // The animation is in the cache after its last step, but the preloader reports itself idle
    // after one more update, the one that finds no work left. A caller waiting for one key should
    // ask for the key.
    EXPECT_TRUE(app().isPreloading());
    app().updatePreloading();
    EXPECT_FALSE(app().isPreloading());
    EXPECT_EQ(app().getAnimation("one.anim")->getFrameCount("s"), 1);
    // A preloaded animation keeps its script name.
    EXPECT_EQ(app().getAnimation("one.anim")->getName(), "one.anim");
    // Preloading a cached key changes nothing.
    app().preloadAnimation("one.anim");
    EXPECT_FALSE(app().isPreloading());
    // A missing script is reported by the call that queues it, and does not wait for a later
    // update.
    EXPECT_THROW(app().preloadAnimation("nothing.anim"), ORV::ResourceException);
}

TEST_F(AnimationCacheTest, GetAnimationFinishesTheLoaderAtWorkAndTakesQueuedKeysAtOnce) {
    app().preloadAnimation("one.anim");
    app().preloadAnimation("two.anim");
    app().preloadAnimation("two.anim");
    // The preloader starts the first key of its queue, in the order a hash with those keys shows.
    ORV::Hash<String, int> hOrder(97);
    hOrder.set("one.anim", 0);
    hOrder.set("two.anim", 0);
    String sStarted = hOrder.getKeys().get(0);
    String sQueued = hOrder.getKeys().get(1);
    // One update starts the first key and runs one of its three steps, which leaves one key at
    // work and the other still queued, the two situations tested below.
    app().updatePreloading();
    EXPECT_FALSE(app().hasAnimation(sStarted.c_str()));
    // A queued key is taken out of the queue and loaded at once.
    SmartPtr<Animation> pQueued = app().getAnimation(sQueued.c_str());
    EXPECT_EQ(pQueued->getName(), sQueued);
    EXPECT_EQ(pQueued->getFrameCount("s"), 1);
    // The key at work is finished where the preloader left it.
    SmartPtr<Animation> pStarted = app().getAnimation(sStarted.c_str());
    EXPECT_EQ(pStarted->getName(), sStarted);
    // Exactly one frame shows that the remaining steps ran once: the loader was neither abandoned
    // halfway nor run again over the same animation.
    ASSERT_EQ(pStarted->getFrameCount("s"), 1);
    EXPECT_EQ(pStarted->getFrameImage("s", 0).get(), cached(sStarted == "one.anim" ? "a" : "c").get());
    // Nothing is left for the preloader.
    app().updatePreloading();
    EXPECT_FALSE(app().isPreloading());
    EXPECT_EQ(app().getAnimation(sQueued.c_str()).get(), pQueued.get());
    EXPECT_EQ(app().getAnimation(sStarted.c_str()).get(), pStarted.get());
}

TEST_F(AnimationCacheTest, PreloadingTheKeyAtWorkQueuesASecondLoaderWhoseResultReplacesTheFirst) {
    app().preloadAnimation("one.anim");
    app().updatePreloading();
    // The key has left the queue when its loader started and is not in the cache yet, so this call
    // finds it in neither place and queues it again.
    app().preloadAnimation("one.anim");
    // Two more updates complete the three steps of the first loader. The four below are the three
    // steps of the second one and the update that finds the queue empty.
    for (int i = 0; i < 2; ++i) {
        app().updatePreloading();
    }
    ASSERT_TRUE(app().hasAnimation("one.anim"));
    // Holding the first result keeps it alive after it is replaced, so the new animation cannot
    // reuse its address and the pointer comparison below is sound.
    SmartPtr<Animation> pFirst = app().getAnimation("one.anim");
    for (int i = 0; i < 4; ++i) {
        app().updatePreloading();
    }
    EXPECT_NE(app().getAnimation("one.anim").get(), pFirst.get());
    EXPECT_FALSE(app().isPreloading());
}

TEST_F(AnimationCacheTest, BrokenScriptIsDroppedByThePreloader) {
    scripts({{"broken.anim", "seq s\nload a\nwobble\n"}});
    app().preloadAnimation("broken.anim");
    app().preloadAnimation("one.anim");
    int nErrors = 0;
    // Ten updates are ample in whichever order the two keys are taken: two steps for the broken
    // script, three for the good one and one to go idle. The error leaves updatePreloading() once,
    // and the loop shows that later calls carry on with the other key.
    for (int i = 0; i < 10; ++i) {
        try {
            app().updatePreloading();
        } catch (const AnimationParserException&) {
            ++nErrors;
        }
    }
    EXPECT_EQ(nErrors, 1);
    EXPECT_FALSE(app().hasAnimation("broken.anim"));
    EXPECT_TRUE(app().hasAnimation("one.anim"));
}

TEST_F(AnimationCacheTest, PurgeKeepsAnimationsHeldElsewhereAndStatsEmptyTheCache) {
    SmartPtr<Animation> pHeld = app().getAnimation("one.anim");
    // The returned pointer is dropped at once, so the cache is the one holder of two.anim, as it
    // is of the preloaded animation. That makes them the entries purging removes, while pHeld
    // protects one.anim.
    app().getAnimation("two.anim");
    app().preloadAnimation("opts.anim", "preloaded", strings({"x", "y"}));
    while (app().isPreloading()) {
        app().updatePreloading();
    }
    ASSERT_TRUE(app().hasAnimation("preloaded"));
    app().purgeAllAnimations();
    EXPECT_TRUE(app().hasAnimation("one.anim"));
    EXPECT_FALSE(app().hasAnimation("two.anim"));
    EXPECT_FALSE(app().hasAnimation("preloaded"));

    app().logCacheStats();
    std::string sLog = m_harness.readLog();
    EXPECT_NE(sLog.find("========== Image cache stats ==========\n"), std::string::npos);
    EXPECT_NE(sLog.find("========== Animation cache stats ==========\n"), std::string::npos);
    // The name is right-aligned in 30 columns: 22 blanks and the 8 characters of "one.anim". The
    // few pixels it uses come to less than a kilobyte and are shown as 0 KB.
    EXPECT_NE(sLog.find("    0 KB " + std::string(22, ' ') + "one.anim\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("Total size = 0 KB (0 KB unique)\n"), std::string::npos);
    // Logging the statistics is not a mere report: it clears the animation cache, including
    // one.anim, which pHeld still owns. Code that logs must expect later requests to load again.
    EXPECT_TRUE(app().getAnimationNames().isEmpty());
}

} // namespace
