// Theme: the built-ins of a constructed theme, theme files (every command and font block, read
// from a memory provider with generated images on the in-memory image factory), font lookup,
// button sounds, the frame-style data and the file's errors.
#include "fenlow/ui/theme.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/bitmapfont.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/glyph_sheet.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;

namespace {

// A font that keeps the arguments it was made from; measures nothing, draws nothing.
class ArgsFont : public Font {
public:
    // The list is kept as a member so that a test can later read back which words of a "class"
    // line reached the factory.
    explicit ArgsFont(const List<String>& lArgs) : m_lArgs(lArgs) {}
    // Themes hand out clones, and the tests cast those clones back to ArgsFont, so the copy has to
    // be of this class and carry the same arguments. Colour, shadow, spacing and alignment are not
    // constructor arguments; copyStyle brings them over, and without it a font from getFont would
    // lose what its block had set.
    SmartPtr<Font> clone() override {
        SmartPtr<ArgsFont> pCopy = new ArgsFont(m_lArgs);
        pCopy->copyStyle(*this);
        return pCopy;
    }
    void drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText) override {}
    bool hasGlyph(char c) override { return true; }
    int getTextWidth(const char* pText) override { return 0; }
    int getLineHeight() override { return 10; }

    List<String> m_lArgs; // the factory's arguments
};

// Registered as "TestFont" in the fixture. It receives the words after the class name: "class
// TestFont title.ttf 24 bold" gives a list of three, "title.ttf", "24" and "bold".
class ArgsFontFactory : public FontFactory {
public:
    SmartPtr<Font> createFont(const List<String>& lArgs) override { return new ArgsFont(lArgs); }
};

// A picture resource of one colour.
std::string picture(int nW, int nH, bool bAlpha, Color color = Color(200, 100, 50, 255)) {
    // The encoder takes one Color per pixel, so the vector has nW * nH equal entries; deco_big,
    // the largest picture, needs 300 * 300 = 90000.
    return qoxtest::encodeMemPicture(nW, nH, bAlpha, std::vector<Color>(size_t(nW * nH), color));
}

std::string join(const List<String>& lList) {
    std::string s;
    for (int i = 0; i < lList.getLength(); ++i) {
        s += (i > 0 ? " " : "") + std::string(lList[i].c_str());
    }
    return s;
}

// Every picture the theme files below name, by size.
const std::map<std::string, std::vector<int>> kPictures = {
    // name -> w, h, alpha
    {"btn_n", {40, 20, 0}},       {"btn_p", {40, 20, 0}},        {"btn_h", {40, 20, 0}},
    {"btn_d", {40, 20, 0}},       {"corner", {6, 6, 1}},         {"edge_h", {10, 4, 0}},
    {"edge_h2", {10, 5, 0}},      {"edge_b", {10, 7, 0}},        {"edge_v", {3, 12, 0}},
    {"side", {5, 4, 0}},          {"back", {8, 8, 0}},           {"deco_small", {4, 4, 1}},
    {"deco_big", {300, 300, 1}},  {"cursor", {16, 16, 1}},       {"cursor2", {16, 16, 1}},
    {"sep_long", {50, 2, 0}},     {"sep_short", {20, 2, 0}},     {"slider_empty", {90, 10, 0}},
    {"slider_full", {90, 10, 0}}, {"slider_thumb", {12, 12, 1}}, {"radio_off", {14, 14, 1}},
    {"radio_on", {15, 15, 1}},    {"anchor", {21, 11, 0}},       {"orig", {7, 5, 0}},
};

// A theme file with every command and every font-block command.
const char* const kFullTheme = R"(# every command of the format
frame ul corner                 # before the first framestyle: the default style ""
buttonstyle Main
buttonimage normal btn_n
buttonimage PUSHED btn_p
buttonimage Highlight btn_h
buttonimage disabled btn_d
buttontextoffset highlight 1 -2
buttonfont Title
buttonfont DISABLED Small
buttoncap 6
resizebuttons yes
tilecenter TRUE
buttonsound clicked click1
buttonsound Clicked click2
buttonsound Hover hover1
buttonstyle Other
buttoncap 3 4
resizebuttons FALSE
tilecenter yes
buttonstyle MAIN
buttontextoffset normal 2 2
framestyle Panel
frame ul corner
frame UR corner
frame ll corner
frame lr corner
frame top edge_h
frame top edge_h2
frame down edge_b
frame left edge_v
frame right edge_v
frame tl side fixed
frame tl side
frame tr side extra FIXED
frame back back
decoration ul deco_small
decoration UL deco_big IgnoreSize
decoration top deco_small other
framestyle Bordered
frame back back
border_udlr 1 2 3 4
framestyle Gone
frame top edge_h
framestyle gone
defaultcursor cursor2 7
defaultcursor cursor 3 4
longseparator sep_long
shortseparator sep_short
sliderimages slider_empty slider_full slider_thumb
sliderstyle FrontBack palette_img
sliderrange 10 80
sliderscale 0.5 1.25
radiobuttonimages radio_off radio_on
imagecopy orig copied
imageinspos anchor center bottom-1
font Title
{
class TestFont title.ttf 24 bold
textcolor 10 20 30
shadowcolor 40 50 60
shadowoffset 3
drawshadow TRUE
extralinespacing 4
textalign hcenter BOTTOM
}
font Small
copy Title
extralinespacing 1
}
font Styled
class SimpleFont Fenlow::SystemFont
copysettings Title
}
)";

// Gives each test its own application harness with the system font, the pictures and both font
// factories in place. The tests then build themes through load() and compare the result with
// image(), which asks the same application for the picture.
class ThemeTest : public ::testing::Test {
protected:
    // Everything a theme refers to has to be there before a theme is made or loaded: the built-in
    // default font uses the system font, frame and button lines name pictures, and a font block's
    // class line looks up a factory.
    void SetUp() override {
        qoxtest::mountSystemFont(m_harness);
        std::map<std::string, std::string> files;
        for (const auto& entry : kPictures) {
            // The resource carries the ".img" ending while theme files and image() use the bare
            // name. The third number of an entry is the alpha flag, 0 for an opaque picture.
            files[entry.first + ".img"] = picture(entry.second[0], entry.second[1], entry.second[2] != 0);
        }
        m_harness.mount(files);
        Theme::registerFontFactory("TestFont", new ArgsFontFactory());
        registerSimpleFontFactory();
    }

    // A theme loaded from the text (mounted under a fresh name).
    SmartPtr<Theme> load(const std::string& sText, const std::string& sName = "") {
        // The counter moves on only when no name is given, so unnamed themes become test1.theme,
        // test2.theme and so on, and one test can load several without mounting over an earlier
        // one. A test that checks the theme's name passes its own.
        std::string sFile = sName.empty() ? "test" + std::to_string(++m_nFiles) + ".theme" : sName;
        m_harness.mount({{sFile, sText}});
        SmartPtr<Theme> pTheme = new Theme();
        // An exception from here passes straight through to the caller and the half-read theme is
        // dropped. The error table relies on the first; a test that wants to look at the half-read
        // theme must call Theme::load itself.
        pTheme->load(sFile.c_str());
        return pTheme;
    }

    // Tests compare the pointer from here with the one in the theme, which shows that the theme
    // holds the application's cached image and not a second one with equal pixels.
    SmartPtr<Image> image(const char* pName) { return m_harness.app().getImage(pName); }

    AppHarness m_harness;
    int m_nFiles = 0;
};

// No file is read here, so what is found comes from the constructor. The unnamed styles "" do not
// exist yet; they appear once a file has been loaded.
TEST_F(ThemeTest, AConstructedThemeHasOnlyTheBuiltIns) {
    SmartPtr<Theme> pTheme = new Theme();
    EXPECT_TRUE(pTheme->hasFont("System::DefaultFont"));
    EXPECT_NE(dynamic_cast<SimpleFont*>(pTheme->getFont("System::DefaultFont").get()), nullptr);
    EXPECT_FALSE(pTheme->hasButtonStyle(""));
    EXPECT_FALSE(pTheme->hasFrameStyle(""));
    EXPECT_EQ(pTheme->getName(), "");

    // Frame style names ignore case: this asks in capitals, the next line in mixed case and the
    // border check below in small letters, all for the same style.
    ASSERT_TRUE(pTheme->hasFrameStyle("SYSTEM::DEFAULTFRAME"));
    FrameStyle* pFrame = pTheme->getFrameStyle("System::DefaultFrame");
    // Edges are 100 long and 5 thick, corners 5 by 5 and the back 100 by 100. The 5s are what give
    // the frame its borders of 5 on each side.
    struct PartSize {
        int nPart, nW, nH;
    } const kParts[] = {
        {FrameStyle::kBack, 100, 100},   {FrameStyle::kTop, 100, 5},     {FrameStyle::kBottom, 100, 5},
        {FrameStyle::kLeft, 5, 100},     {FrameStyle::kRight, 5, 100},   {FrameStyle::kUpperLeft, 5, 5},
        {FrameStyle::kUpperRight, 5, 5}, {FrameStyle::kLowerLeft, 5, 5}, {FrameStyle::kLowerRight, 5, 5}};
    for (const PartSize& part : kParts) {
        ASSERT_TRUE(ORV::notNULL(pFrame->lFramePart[part.nPart])) << part.nPart;
        EXPECT_EQ(pFrame->lFramePart[part.nPart]->getWidth(), part.nW) << part.nPart;
        EXPECT_EQ(pFrame->lFramePart[part.nPart]->getHeight(), part.nH) << part.nPart;
        EXPECT_FALSE(pFrame->bFrameFixed[part.nPart]) << part.nPart;
    }
    // One pixel inside an edge and the last pixel of a corner, (4, 4) of a 5 by 5 image, show that
    // the parts are filled with opaque grey right to the end.
    EXPECT_EQ(pFrame->lFramePart[FrameStyle::kTop]->getPixel(50, 2), Color(128, 128, 128, 255));
    EXPECT_EQ(pFrame->lFramePart[FrameStyle::kLowerRight]->getPixel(4, 4), Color(128, 128, 128, 255));
    EXPECT_TRUE(ORV::isNULL(pFrame->lFramePart[FrameStyle::kTopLeft]));
    EXPECT_TRUE(pFrame->bHasEdges);
    EXPECT_FALSE(pFrame->bHasAlpha);
    Rect borders = pTheme->getFrameBorders("system::defaultframe");
    EXPECT_EQ(borders.toString(), Rect(5, 5, 5, 5).toString());

    int nMin = 0, nMax = 0;
    // Without a range the call returns false but still writes both outputs. They start at 0 here
    // so that the -1 can only have come from the call.
    EXPECT_FALSE(pTheme->getSliderRange(nMin, nMax));
    EXPECT_EQ(nMin, -1);
    EXPECT_EQ(nMax, -1);
    float fMin = 0, fMax = 0;
    pTheme->getSliderScale(fMin, fMax);
    EXPECT_EQ(fMin, 1.0f);
    EXPECT_EQ(fMax, 1.0f);
    EXPECT_EQ(pTheme->getSliderStyle(), Theme::kSliderEmptyFull);
    EXPECT_TRUE(ORV::isNULL(pTheme->getDefaultCursor()));
}

// A theme without these images hands out blanks of fixed sizes. Asking twice has to give the same
// pointers, so callers can hold on to an image and compare it later.
TEST_F(ThemeTest, MissingImagesBecomeBlankImagesMadeOnceAndKept) {
    SmartPtr<Theme> pTheme = new Theme();
    SmartPtr<Image> pLong = pTheme->getLongSeparator();
    EXPECT_EQ(pLong->getWidth(), 10);
    EXPECT_EQ(pLong->getHeight(), 10);
    EXPECT_EQ(pTheme->getLongSeparator().get(), pLong.get());
    // With neither separator set, both getters share one blank image.
    EXPECT_EQ(pTheme->getShortSeparator().get(), pLong.get());

    SmartPtr<Image> pEmpty, pFull, pThumb, pUnchecked, pChecked;
    pTheme->getSliderImages(pEmpty, pFull, pThumb);
    pTheme->getRadioButtonImages(pUnchecked, pChecked);
    struct Blank {
        SmartPtr<Image> pImage;
        int nW, nH;
    } const kBlanks[] = {
        {pEmpty, 100, 25}, {pFull, 100, 25}, {pThumb, 25, 25}, {pUnchecked, 25, 25}, {pChecked, 35, 35}};
    for (const Blank& blank : kBlanks) {
        EXPECT_EQ(blank.pImage->getWidth(), blank.nW);
        EXPECT_EQ(blank.pImage->getHeight(), blank.nH);
    }
    // Both slider blanks are 100 by 25, yet they are separate images, unlike the two separators.
    EXPECT_NE(pEmpty.get(), pFull.get());
    SmartPtr<Image> pEmpty2, pFull2, pThumb2, pUnchecked2, pChecked2;
    pTheme->getSliderImages(pEmpty2, pFull2, pThumb2);
    pTheme->getRadioButtonImages(pUnchecked2, pChecked2);
    EXPECT_EQ(pEmpty2.get(), pEmpty.get());
    EXPECT_EQ(pFull2.get(), pFull.get());
    EXPECT_EQ(pThumb2.get(), pThumb.get());
    EXPECT_EQ(pUnchecked2.get(), pUnchecked.get());
    EXPECT_EQ(pChecked2.get(), pChecked.get());
}

TEST_F(ThemeTest, ButtonStylesFromTheFile) {
    SmartPtr<Theme> pTheme = load(kFullTheme, "full.theme");
    EXPECT_EQ(pTheme->getName(), "full.theme");
    // No textprefix line is in this file, so the prefix is made from the theme's name and "::".
    EXPECT_EQ(pTheme->getTextPrefix(), "full.theme::");
    ASSERT_TRUE(pTheme->hasButtonStyle(""));
    // A null name stands for the default style "", which exists after a load even though the file
    // puts no button command before its first buttonstyle line.
    EXPECT_FALSE(pTheme->getButtonStyle(nullptr)->bResize);

    // Style names ignore case, and "buttonstyle MAIN" further down the file reopened Main instead
    // of starting afresh: the offset 2 2 given there sits beside the images and fonts given
    // earlier.
    ButtonStyle* pMain = pTheme->getButtonStyle("mAIN");
    const char* const kImages[] = {"btn_n", "btn_p", "btn_h", "btn_d"};
    // In state order: normal, pushed, highlight, disabled. The file gives offsets for normal (2,
    // 2) and highlight (1, -2). Pushed and disabled have no line of their own and read (3, 3) and
    // (0, 0).
    const int kOffsets[][2] = {{2, 2}, {3, 3}, {1, -2}, {0, 0}};
    // "buttonfont Title" names no state and fills all four; the later "buttonfont DISABLED Small"
    // then replaces one of them. In the other order Small would be lost.
    const char* const kFonts[] = {"Title", "Title", "Title", "Small"};
    for (int i = 0; i < ButtonStyle::kStateCount; ++i) {
        EXPECT_EQ(pMain->pImage[i].get(), image(kImages[i]).get()) << i;
        EXPECT_EQ(pMain->nTextOffsetX[i], kOffsets[i][0]) << i;
        EXPECT_EQ(pMain->nTextOffsetY[i], kOffsets[i][1]) << i;
        EXPECT_EQ(pMain->sFontName[i], kFonts[i]) << i;
        EXPECT_FALSE(pMain->bColorSet[i]);
        EXPECT_EQ(pMain->clrText[i], Color(255, 255, 255, 255));
    }
    // One number after buttoncap serves both sides; with two, as in "buttoncap 3 4" of the style
    // Other, they are left and right.
    EXPECT_EQ(pMain->nLeftCap, 6);
    EXPECT_EQ(pMain->nRightCap, 6);
    EXPECT_TRUE(pMain->bResize);
    EXPECT_TRUE(pMain->bTileCenter);
    EXPECT_EQ(pMain->nPadding, 20);
    // Sound lines add up, and the event name ignores case, so "clicked" and "Clicked" fill one
    // list of two.
    ASSERT_EQ(pMain->hSounds.get("clicked").getLength(), 2);
    EXPECT_TRUE(pMain->hSoundsSet.get("clicked"));
    // The event "highlighted" has an empty list and a false flag although the file does not
    // mention it for this style. The flag tells whether the style has sounds of its own for an
    // event.
    EXPECT_TRUE(pMain->hSounds.get("highlighted").isEmpty());
    EXPECT_FALSE(pMain->hSoundsSet.get("highlighted"));
    EXPECT_EQ(pMain->hSounds.get("hover").getLength(), 1);
    EXPECT_TRUE(pMain->hSoundsSet.get("hover"));

    ButtonStyle* pOther = pTheme->getButtonStyle("other");
    EXPECT_EQ(pOther->nLeftCap, 3);
    EXPECT_EQ(pOther->nRightCap, 4);
    EXPECT_FALSE(pOther->bResize);
    // The line was "tilecenter yes", which does not count as true.
    EXPECT_FALSE(pOther->bTileCenter);
    // The offset 2 2 came after the file had gone back to Main, so Other keeps 0.
    EXPECT_EQ(pOther->nTextOffsetX[ButtonStyle::kNormal], 0);
    // The message shows the key in small letters because the name is lowered before the lookup.
    EXPECT_EQ(qoxtest::exceptionText([&] { pTheme->getButtonStyle("Missing"); }),
              "FatalErrorException: Hash key not found : \"missing\"");
}

TEST_F(ThemeTest, FrameStylesFromTheFile) {
    SmartPtr<Theme> pTheme = load(kFullTheme);
    // The "frame ul corner" at the head of the file comes before any framestyle line and so lands
    // in the default style "".
    EXPECT_TRUE(pTheme->frameHasEdges(""));
    EXPECT_TRUE(pTheme->hasFrameStyle("System::DefaultFrame"));

    FrameStyle* pPanel = pTheme->getFrameStyle("PANEL");
    // Each line for a part adds to its variants, in file order, and the latest also becomes the
    // part itself: edge_h is variant 0, edge_h2 is what lFramePart holds.
    EXPECT_EQ(pPanel->lFramePart[FrameStyle::kTop].get(), image("edge_h2").get());
    EXPECT_EQ(pPanel->lVariants[FrameStyle::kTop].getLength(), 2);
    EXPECT_EQ(pPanel->lVariants[FrameStyle::kTop][0].get(), image("edge_h").get());
    EXPECT_EQ(pPanel->lFramePart[FrameStyle::kBottom].get(), image("edge_b").get());
    EXPECT_EQ(pPanel->lFramePart[FrameStyle::kUpperRight].get(), image("corner").get());
    // The flag stays once set: the first tl line says "fixed", the second does not, and the part
    // is still fixed. For tr the word comes after another one and in capitals, and is found all
    // the same.
    EXPECT_TRUE(pPanel->bFrameFixed[FrameStyle::kTopLeft]);
    EXPECT_EQ(pPanel->lVariants[FrameStyle::kTopLeft].getLength(), 2);
    EXPECT_TRUE(pPanel->bFrameFixed[FrameStyle::kTopRight]);
    EXPECT_FALSE(pPanel->bFrameFixed[FrameStyle::kTop]);
    EXPECT_TRUE(pPanel->bHasEdges);
    EXPECT_TRUE(pPanel->bHasAlpha);
    EXPECT_FALSE(pPanel->bBordersExplicit);
    // Left, top, right, bottom, taken from the edge images: edge_v is 3 wide, edge_h2 is 5 high
    // and edge_b is 7 high.
    EXPECT_EQ(pTheme->getFrameBorders("Panel").toString(), Rect(3, 5, 3, 7).toString());
    EXPECT_FALSE(pTheme->isPlainBackFrame("Panel"));

    List<Decoration*>& lCorner = pPanel->lDecorations[FrameStyle::kUpperLeft];
    ASSERT_EQ(lCorner.getLength(), 2);
    EXPECT_EQ(lCorner[0]->pImage.get(), image("deco_small").get());
    EXPECT_FALSE(lCorner[0]->bIgnoreSize);
    EXPECT_EQ(lCorner[1]->pImage.get(), image("deco_big").get());
    EXPECT_TRUE(lCorner[1]->bIgnoreSize);
    // The extra word on this line is "other", not IgnoreSize, so it is passed over and the flag
    // stays false.
    ASSERT_EQ(pPanel->lDecorations[FrameStyle::kTop].getLength(), 1);
    EXPECT_FALSE(pPanel->lDecorations[FrameStyle::kTop][0]->bIgnoreSize);

    FrameStyle* pBordered = pTheme->getFrameStyle("bordered");
    EXPECT_TRUE(pBordered->bBordersExplicit);
    // The file's order is up, down, left, right, and Rect's is left, top, right, bottom, so 1 2 3
    // 4 becomes (3, 1, 4, 2).
    EXPECT_EQ(pTheme->getFrameBorders("Bordered").toString(), Rect(3, 1, 4, 2).toString());
    // Explicit borders do not stop a frame from being plain; it has a back image and no edges.
    // Panel has a back too, but its edges rule it out.
    EXPECT_TRUE(pTheme->isPlainBackFrame("Bordered"));
    EXPECT_FALSE(pTheme->frameHasEdges("Bordered"));
    EXPECT_EQ(pTheme->getFrameBackImage("Bordered").get(), image("back").get());

    // The second "framestyle gone" started a new, empty style.
    EXPECT_FALSE(pTheme->frameHasEdges("Gone"));
    EXPECT_TRUE(ORV::isNULL(pTheme->getFrameBackImage("Gone")));
    // No edges is not enough: without a back image the style is not a plain back frame.
    EXPECT_FALSE(pTheme->isPlainBackFrame("Gone"));

    EXPECT_EQ(qoxtest::exceptionText([&] { pTheme->getFrameStyle("nothing"); }),
              "AssertFailException: Assertion failed : m_hFrmStyle.hasKey(sKey)");
}

TEST_F(ThemeTest, ImagesAndSliderSettingsFromTheFile) {
    SmartPtr<Theme> pTheme = load(kFullTheme);
    // The file has two defaultcursor lines and the later one wins. Its numbers 3 4 are written to
    // the cached image itself, which is why they can be read from image("cursor").
    ASSERT_EQ(pTheme->getDefaultCursor().get(), image("cursor").get());
    EXPECT_EQ(image("cursor")->getInsPointX(), 3);
    EXPECT_EQ(image("cursor")->getInsPointY(), 4);
    // Three tokens: the image keeps its own insertion point.
    EXPECT_EQ(image("cursor2")->getInsPointX(), 0);
    EXPECT_EQ(image("cursor2")->getInsPointY(), 0);

    EXPECT_EQ(pTheme->getLongSeparator().get(), image("sep_long").get());
    EXPECT_EQ(pTheme->getShortSeparator().get(), image("sep_short").get());
    SmartPtr<Image> pEmpty, pFull, pThumb, pUnchecked, pChecked;
    pTheme->getSliderImages(pEmpty, pFull, pThumb);
    EXPECT_EQ(pEmpty.get(), image("slider_empty").get());
    EXPECT_EQ(pFull.get(), image("slider_full").get());
    EXPECT_EQ(pThumb.get(), image("slider_thumb").get());
    pTheme->getRadioButtonImages(pUnchecked, pChecked);
    EXPECT_EQ(pUnchecked.get(), image("radio_off").get());
    EXPECT_EQ(pChecked.get(), image("radio_on").get());

    EXPECT_EQ(pTheme->getSliderStyle(), Theme::kSliderFrontBack);
    EXPECT_EQ(pTheme->getSliderPaletteName(), "palette_img");
    int nMin = 0, nMax = 0;
    EXPECT_TRUE(pTheme->getSliderRange(nMin, nMax));
    EXPECT_EQ(nMin, 10);
    EXPECT_EQ(nMax, 80);
    float fMin = 0, fMax = 0;
    pTheme->getSliderScale(fMin, fMax);
    EXPECT_FLOAT_EQ(fMin, 0.5f);
    EXPECT_FLOAT_EQ(fMax, 1.25f);

    // imagecopy puts the copy into the application's cache under the new name, so it is reached
    // without the theme. It is a separate image of the same 7 by 5 size; (6, 4) is its last pixel.
    ASSERT_TRUE(m_harness.app().isImageCached("copied"));
    EXPECT_NE(image("copied").get(), image("orig").get());
    EXPECT_EQ(image("copied")->getWidth(), 7);
    EXPECT_EQ(image("copied")->getPixel(6, 4), image("orig")->getPixel(6, 4));
    // The picture is 21 by 11. "center" gives 10 across, and "bottom-1" is the height less one, 11
    // - 1 = 10.
    EXPECT_EQ(image("anchor")->getInsPointX(), 10);
    EXPECT_EQ(image("anchor")->getInsPointY(), 10);

    // A later sliderstyle replaces an earlier one. The last line has no line end and is still
    // read, and an explicit textprefix takes the place of the one made from the file name.
    SmartPtr<Theme> pEmptyFull = load("sliderstyle frontback pal\nsliderstyle EmptyFull\ntextprefix Cap::");
    EXPECT_EQ(pEmptyFull->getSliderStyle(), Theme::kSliderEmptyFull);
    EXPECT_EQ(pEmptyFull->getTextPrefix(), "Cap::");
}

TEST_F(ThemeTest, FontBlocksFromTheFile) {
    SmartPtr<Theme> pTheme = load(kFullTheme);
    SmartPtr<Font> pTitle = pTheme->getFont("Title");
    ArgsFont* pArgs = dynamic_cast<ArgsFont*>(pTitle.get());
    ASSERT_NE(pArgs, nullptr);
    EXPECT_EQ(join(pArgs->m_lArgs), "title.ttf 24 bold");
    // textcolor has three numbers; the alpha is always 255 here.
    EXPECT_EQ(pTitle->getColor(), Color(10, 20, 30, 255));
    EXPECT_EQ(pTitle->getShadowColor(), Color(40, 50, 60, 255));
    EXPECT_EQ(pTitle->getShadowOffset(), 3);
    EXPECT_TRUE(pTitle->hasShadow());
    EXPECT_EQ(pTitle->getLineSpacing(), 4);
    // hcenter is 4 and BOTTOM is 0x10, which together make 0x14.
    EXPECT_EQ(pTitle->getAlignment(), 0x14);

    // A copy, with its own line spacing.
    SmartPtr<Font> pSmall = pTheme->getFont("Small");
    // "copy Title" takes over the class as well as the settings, so this block needs no class
    // line.
    ASSERT_NE(dynamic_cast<ArgsFont*>(pSmall.get()), nullptr);
    EXPECT_EQ(pSmall->getColor(), Color(10, 20, 30, 255));
    EXPECT_EQ(pSmall->getLineSpacing(), 1);
    EXPECT_EQ(pTheme->getFont("Title")->getLineSpacing(), 4);

    // Another class, with the settings of Title.
    SmartPtr<Font> pStyled = pTheme->getFont("Styled");
    // copysettings takes over colour, shadow and alignment but leaves the font made by the block's
    // own class line, here a SimpleFont.
    ASSERT_NE(dynamic_cast<SimpleFont*>(pStyled.get()), nullptr);
    EXPECT_EQ(pStyled->getColor(), Color(10, 20, 30, 255));
    EXPECT_EQ(pStyled->getAlignment(), 0x14);
    EXPECT_EQ(pStyled->getShadowOffset(), 3);

    // Names are case-sensitive: "title" is not Title and falls back to the default font.
    EXPECT_TRUE(pTheme->hasFont("Title"));
    EXPECT_FALSE(pTheme->hasFont("title"));
    EXPECT_NE(dynamic_cast<SimpleFont*>(pTheme->getFont("title").get()), nullptr);
}

// The words on a textalign line are combined as bits, read from left to right. "Middle" is hcenter
// with vcenter, 4 + 0x20 = 0x24; repeated words change nothing and unknown ones are skipped.
// "justify" sets the whole value to 7, so a bottom before it is lost, while a top after it is
// added: 7 + 8 = 0x0F.
TEST_F(ThemeTest, TextAlignWordsMakeFlags) {
    const struct {
        const char* pWords;
        int nFlags;
    } kCases[] = {{"", 0},
                  {"left", 1},
                  {"right", 2},
                  {"hcenter", 4},
                  {"top", 8},
                  {"bottom", 0x10},
                  {"vcenter", 0x20},
                  {"Middle", 0x24},
                  {"RIGHT top", 0x0A},
                  {"middle hcenter", 0x24},
                  {"left left", 1},
                  {"sideways left", 1},
                  {"justify", 7},
                  {"left bottom justify", 7},
                  {"justify top", 0x0F}};
    std::string sText;
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        // Each case becomes its own font, F0 to F14, so one load covers the table. The opening
        // brace is left out, which the format allows; the closing one ends the block.
        sText += "font F" + std::to_string(i) + "\nclass TestFont\ntextalign " + kCases[i].pWords + "\n}\n";
    }
    SmartPtr<Theme> pTheme = load(sText);
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        EXPECT_EQ(pTheme->getFont(("F" + std::to_string(i)).c_str())->getAlignment(), kCases[i].nFlags)
            << kCases[i].pWords;
    }
}

// The two commands read their word differently. resizebuttons is on unless the word is "false", so
// "no" and "0" turn it on; tilecenter is on for "true" alone, so "yes" and "1" leave it off. Case
// does not matter to either.
TEST_F(ThemeTest, ResizeAndTileCenterWords) {
    const struct {
        const char* pLine;
        bool bResize, bTileCenter;
    } kCases[] = {{"resizebuttons false", false, false}, {"resizebuttons FaLsE", false, false},
                  {"resizebuttons true", true, false},   {"resizebuttons no", true, false},
                  {"resizebuttons 0", true, false},      {"tilecenter true", false, true},
                  {"tilecenter True", false, true},      {"tilecenter yes", false, false},
                  {"tilecenter 1", false, false}};
    for (const auto& test : kCases) {
        SmartPtr<Theme> pTheme = load(std::string("buttonstyle s\n") + test.pLine);
        EXPECT_EQ(pTheme->getButtonStyle("s")->bResize, test.bResize) << test.pLine;
        EXPECT_EQ(pTheme->getButtonStyle("s")->bTileCenter, test.bTileCenter) << test.pLine;
    }
}

// A caller may restyle the font it was given, so neither the theme's font nor another caller's
// copy may change with it.
TEST_F(ThemeTest, FontsAreHandedOutAsIndependentCopies) {
    SmartPtr<Theme> pTheme = load("font Plain\nclass TestFont\ntextcolor 1 2 3\n}\nfont Plain_big\nclass "
                                  "TestFont big\n}\nfont Loud\nclass TestFont\ntextcolor 300 -5 255\n}\n");
    SmartPtr<Font> pFirst = pTheme->getFont("Plain");
    SmartPtr<Font> pSecond = pTheme->getFont("Plain");
    EXPECT_NE(pFirst.get(), pSecond.get());
    pFirst->setColor(Color(9, 9, 9, 255));
    EXPECT_EQ(pSecond->getColor(), Color(1, 2, 3, 255));
    EXPECT_EQ(pTheme->getFont("Plain")->getColor(), Color(1, 2, 3, 255));
    // Channels beyond 0..255 are held at the ends.
    EXPECT_EQ(pTheme->getFont("Loud")->getColor(), Color(255, 0, 255, 255));

    // The suffix is tried first, the plain name after it.
    pTheme->setFontSuffix("_big");
    // With the suffix, "Plain" finds Plain_big and its argument "big". There is no Loud_big, so
    // "Loud" finds the plain font, whose argument list is empty. The font from getFont lives to
    // the end of the statement, so its list has to be read within it.
    EXPECT_EQ(join(dynamic_cast<ArgsFont*>(pTheme->getFont("Plain").get())->m_lArgs), "big");
    EXPECT_EQ(join(dynamic_cast<ArgsFont*>(pTheme->getFont("Loud").get())->m_lArgs), "");
    EXPECT_TRUE(pTheme->hasFont("Plain"));
    EXPECT_FALSE(pTheme->hasFont("Quiet"));

    SmartPtr<Font> pAdded = new ArgsFont(List<String>("added"));
    pTheme->addFont("Added", pAdded);
    // A font put in by code is handed out as a copy too, just like one from a file.
    EXPECT_NE(pTheme->getFont("Added").get(), pAdded.get());
    EXPECT_EQ(join(dynamic_cast<ArgsFont*>(pTheme->getFont("Added").get())->m_lArgs), "added");
}

// A style with sounds of its own for an event uses those; otherwise the default style's are used,
// and if it has none nothing plays. Own has a click sound but no highlight sound, so its highlight
// is def_hl.
TEST_F(ThemeTest, ButtonSoundsComeFromTheStyleOrTheDefaultStyle) {
    SmartPtr<Theme> pWithDefaults =
        load("buttonsound clicked def_click\nbuttonsound highlighted def_hl\n"
             "buttonstyle Own\nbuttonsound CLICKED own_click\nbuttonstyle Plain\n");
    SmartPtr<Theme> pSilent = load("buttonstyle Plain\n");
    const struct {
        // A plain pointer is enough, as the two themes above outlive the table.
        Theme* pTheme;
        const char* pStyle;
        bool bClick;
        const char* pPlayed; // "" for nothing
    } kCases[] = {{pWithDefaults.get(), "own", true, "own_click"},
                  {pWithDefaults.get(), "Own", false, "def_hl"},
                  {pWithDefaults.get(), "plain", true, "def_click"},
                  {pWithDefaults.get(), "", false, "def_hl"},
                  {pSilent.get(), "Plain", true, ""},
                  {pSilent.get(), "Plain", false, ""}};
    for (const auto& test : kCases) {
        // The harness keeps adding to this list, so it is emptied for each row; otherwise the
        // sounds of earlier rows would be compared too.
        m_harness.audio()->m_played.clear();
        if (test.bClick) {
            test.pTheme->playClickSound(test.pStyle);
        } else {
            test.pTheme->playHighlightSound(test.pStyle);
        }
        std::vector<std::string> expected;
        if (*test.pPlayed != '\0') {
            expected.push_back(test.pPlayed);
        }
        EXPECT_EQ(m_harness.audio()->m_played, expected)
            << test.pStyle << (test.bClick ? " click" : " highlight");
    }

    // One of the list at random: over many clicks both samples play.
    SmartPtr<Theme> pTwo = load("buttonstyle Two\nbuttonsound clicked a\nbuttonsound clicked b\n");
    m_harness.audio()->m_played.clear();
    // With an even choice between two samples, the chance that 64 clicks leave one of them out is
    // 2 in 2^64, so the check does not fail by luck in practice.
    for (int i = 0; i < 64; ++i) {
        pTwo->playClickSound("two");
    }
    std::vector<std::string>& played = m_harness.audio()->m_played;
    // Each click plays one sample, not the whole list.
    EXPECT_EQ(played.size(), 64u);
    EXPECT_NE(std::count(played.begin(), played.end(), "a"), 0);
    EXPECT_NE(std::count(played.begin(), played.end(), "b"), 0);
}

// Commands, states and font classes appear in small letters in the messages, while the font name F
// and the slider style keep theirs. The rows with %s, %n or %x check that text from the file
// reaches the message unchanged and is not taken as a format. "List index" rows count the command
// as token 0: "buttonimage normal" has two tokens and lacks index 2.
TEST_F(ThemeTest, ErrorsOfTheFile) {
    const struct {
        const char* pText;
        const char* pError;
    } kCases[] = {
        {"Bogus 1", "BadStateException: Theme::load : Unknown command bogus"},
        {"b%s%n%x 1", "BadStateException: Theme::load : Unknown command b%s%n%x"},
        {"buttonimage normal", "FatalErrorException: List index out of range : 2 (have 2)"},
        {"border_udlr 1 2 3", "FatalErrorException: List index out of range : 4 (have 4)"},
        {"buttonimage hover btn_n", "FatalErrorException: Hash key not found : \"hover\""},
        {"buttonfont Hover %s", "FatalErrorException: Hash key not found : \"hover\""},
        {"buttontextoffset Hover 1 2", "FatalErrorException: Hash key not found : \"hover\""},
        {"frame middle back", "FatalErrorException: Hash key not found : \"middle\""},
        {"decoration Side deco_small", "FatalErrorException: Hash key not found : \"side\""},
        {"sliderstyle Fancy%s", "FatalErrorException: Unknown slider style 'Fancy%s'"},
        {"sliderstyle frontback", "FatalErrorException: List index out of range : 2 (have 2)"},
        {"font F\n{\nclass TestFont a", "FatalErrorException: List index out of range : 0 (have 0)"},
        {"font F\nclass TestFont\nBold%s\n}",
         "BadStateException: Theme::loadFontSpec : Unknown command bold%s"},
        {"font F\ntextcolor 1 2 3\n}",
         "BadStateException: Theme::loadFontSpec : textcolor before the copy or class line of font F"},
        {"font F\n{\n}", "BadStateException: Theme::loadFontSpec : Font F has no copy or class line"},
        {"font F\nclass NoSuch%sClass\n}",
         "FatalErrorException: Can't find factory for font class 'nosuch%sclass'"},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(qoxtest::exceptionText([&] { load(test.pText); }), test.pError) << test.pText;
    }
    // Done without the fixture's load(), which would mount the file first and so make it exist.
    EXPECT_EQ(qoxtest::exceptionText([&] {
                  SmartPtr<Theme> pTheme = new Theme();
                  pTheme->load("missing.theme");
              }),
              "ResourceException: GameApp::getResource() : Resource 'missing.theme' not found");
}

TEST_F(ThemeTest, LoadingStopsAtTheFirstErrorAndKeepsWhatWasRead) {
    m_harness.mount(
        {{"broken.theme", "buttonstyle a\nframestyle f\nframe top edge_h\nbogus\nbuttonstyle b\n"}});
    // The theme is made outside the lambda so that it is still there to look at after load has
    // thrown.
    SmartPtr<Theme> pTheme = new Theme();
    EXPECT_EQ(qoxtest::exceptionText([&] { pTheme->load("broken.theme"); }),
              "BadStateException: Theme::load : Unknown command bogus");
    // Style a stands before the bad line and b after it, so the pair shows where reading stopped.
    EXPECT_TRUE(pTheme->hasButtonStyle("a"));
    EXPECT_FALSE(pTheme->hasButtonStyle("b"));
    // The style read so far got its borders all the same.
    EXPECT_EQ(pTheme->getFrameBorders("f").top, 4);
}

} // namespace
