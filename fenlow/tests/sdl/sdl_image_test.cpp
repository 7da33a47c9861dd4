// Surface, SDLImage and SDLImageFactory over real picture files (tests/data/images, made by
// make_images.py there): every kind the game ships, decoded by SDL_image and checked pixel by
// pixel against the formulas the pictures were written from.
#include "fenlow/sdl/sdl_image.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/sdl_image_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::readFileBytes;

namespace {

// ---- The pixel formulas of make_images.py ----

Color rgbaPixel(int x, int y) {
    // On the 5 x 3 picture red, green and blue stay within a byte, but the alpha sum can pass 255
    // and is clamped: (0, 0) has alpha 0, (1, 1) has 140, and (4, 2) would reach 360 and becomes
    // 255.
    return Color(10 + 60 * x, 20 + 100 * y, 250 - 50 * x, std::min(255, 40 * x + 100 * y));
}

Color rgbPixel(int x, int y) {
    // Red changes with the column alone and green with the row alone, so a shifted, mirrored or
    // channel-swapped result cannot match. The bottom-left pixel (0, 2) is (30, 20, 120), the
    // colour the marker test expects as key.
    return Color(30 + 50 * x, 200 - 90 * y, 15 * x + 60 * y, 255);
}

const Color kPalette[] = {Color(255, 0, 255), Color(200, 30, 40), Color(20, 180, 60), Color(40, 50, 220)};

int palIndex(int x, int y) {
    // Rows 0 and 2 read 0 1 2 3 0 and row 1 reads 2 3 0 1 2, so all four palette entries occur and
    // index 0 falls on (0, 0), (4, 0), (2, 1), (0, 2) and (4, 2).
    return (x + 2 * y) % 4;
}

Color palKeyPixel(int x, int y) {
    return kPalette[palIndex(x, y)];
}

Color palTransPixel(int x, int y) {
    // One alpha for each palette entry, in the order of kPalette: index 0 is clear, index 1 half
    // transparent, the other two opaque.
    const int kTrns[] = {0, 128, 255, 255};
    Color c = kPalette[palIndex(x, y)];
    c.a = static_cast<unsigned char>(kTrns[palIndex(x, y)]);
    return c;
}

Color greyPixel(int x, int y) {
    // The largest value is 5 + 120 + 120 = 245 at (4, 2), so no pixel of the 5 x 3 picture leaves
    // the byte range.
    int v = 5 + 30 * x + 60 * y;
    return Color(v, v, v, 255);
}

// photo.jpg (24 x 8) and its mask photo.alpha.jpg.
Color photoPixel(int x, int y) {
    const Color kBlocks[] = {Color(200, 40, 40), Color(40, 190, 60), Color(30, 60, 220)};
    // Integer division gives three upright bands 8 pixels wide: x = 7 is still band 0 and x = 8
    // starts band 1. An x of 24 or more would index past the array; the row plays no part.
    return kBlocks[x / 8];
}

int photoMask(int x, int y) {
    const int kAlpha[] = {0, 128, 255};
    // Uses the same 8-pixel bands as photoPixel, so each colour block has a single alpha: 0, then
    // 128, then 255.
    return kAlpha[x / 8];
}

Color withAlpha(Color c, int a) {
    // The colour came by value, so the caller's copy keeps its alpha.
    c.a = static_cast<unsigned char>(a);
    return c;
}

const PixelFormat& kOpaque = qoxtest::kSdlOpaqueFormat;
const PixelFormat& kAlpha = qoxtest::kSdlAlphaFormat;

::testing::AssertionResult colorNear(const Color& actual, const Color& expected, int nTolerance) {
    // Each channel is judged by itself and the limit is inclusive: with a tolerance of 2, 198
    // passes against 200 and 197 does not. Tolerance 0 demands equality.
    if (std::abs(actual.r - expected.r) <= nTolerance && std::abs(actual.g - expected.g) <= nTolerance &&
        std::abs(actual.b - expected.b) <= nTolerance && std::abs(actual.a - expected.a) <= nTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.toString().c_str() << " is not within " << nTolerance
                                         << " of " << expected.toString().c_str();
}

// Every canvas pixel of the image against the formula (canvas coordinates).
void expectPixels(Image* pImage, const std::function<Color(int, int)>& expected, int nTolerance = 0) {
    // The bounds come from the image, so a wrong size is not noticed here, and an empty canvas
    // would pass without one comparison. Tests that care about the size check it separately.
    for (int y = 0; y < pImage->getHeight(); ++y) {
        for (int x = 0; x < pImage->getWidth(); ++x) {
            // EXPECT rather than ASSERT lets the loop go on, so a failure lists each wrong pixel
            // with its place, which shows shifts and flips at a glance.
            EXPECT_TRUE(colorNear(pImage->getPixel(x, y), expected(x, y), nTolerance))
                << "at " << x << ", " << y;
        }
    }
}

SmartPtr<Surface> surfaceOf(const SmartPtr<Image>& pImage) {
    // An image that is not an SDLImage gives a null pointer instead of a failure. Tests compare
    // the results by address to tell a shared surface from a separate one.
    SmartPtr<SDLImage> pSDL = ORV::dynamicCast<SDLImage>(pImage);
    return notNULL(pSDL) ? pSDL->getSurface() : SmartPtr<Surface>();
}

std::string picture(const char* pFile) {
    return readFileBytes(std::string(QOX_TEST_DATA_DIR) + "/images/" + pFile);
}

// Driver data that records nothing but its stamp.
struct StampData : DrvSurfaceData {};

// The SDL image factory as the image cache's loader, and the picture folder mounted.
class SdlImageTest : public ::testing::Test {
protected:
    // Both references are taken from m_sdl, so it must be built before them. Members are
    // initialised in the order of their declaration, whatever the order written here.
    SdlImageTest() : h(m_sdl.harness()), m_factory(m_sdl.factory()) {
        // GoogleTest builds a new fixture for each test, so each starts with the picture folder
        // mounted and without the files another test mounted.
        h.app().addResourceFolder((std::string(QOX_TEST_DATA_DIR) + "/images").c_str(), false);
    }

    SmartPtr<Image> load(const char* pName, bool bDisplayFormat = true) {
        // Asks the factory directly instead of going through getImage, and hands on its
        // exceptions, which the failure tests catch.
        return m_factory.load(pName, bDisplayFormat);
    }

    qoxtest::SdlImageApp m_sdl; // application, fake drivers, SDL image factory
    AppHarness& h;              // its harness
    SDLImageFactory& m_factory; // its factory
};

// ---- Loading ----

struct PictureCase {
    const char* pName;                    // image name (found with its suffix)
    // A layout with a red mask of 0 stands for a palette; then the depth is compared but not the
    // masks.
    PixelFormat format;                   // layout after loading in display format
    bool bColorKey;                       // a colour key came with the picture
    std::function<Color(int, int)> pixel; // expected canvas pixels
    int nTolerance;                       // JPEG decoding is not exact
    int nW, nH;                           // size
};

TEST_F(SdlImageTest, EveryPictureKindLoadsThroughTheImageCacheWithItsPixels) {
    // Eight bits with all masks 0. The zero red mask also tells the loop below to skip the full
    // comparison of formats.
    const PixelFormat kPalette8(8, 0, 0, 0, 0);
    std::vector<PictureCase> cases = {
        {"RGBA", kAlpha, false, rgbaPixel, 0, 5, 3},
        {"rgb", kOpaque, false, rgbPixel, 0, 5, 3},
        {"truecolor", kOpaque, false, rgbPixel, 0, 5, 3},
        {"grey", kOpaque, false, greyPixel, 0, 5, 3},
        // rgb.png followed by bytes that are no part of it.
        {"trailing", kOpaque, false, rgbPixel, 0, 5, 3},
        {"paltrans", kAlpha, false, palTransPixel, 0, 5, 3},
        // A single transparent palette entry comes as a colour key; keyed pictures keep the
        // decoded layout.
        {"palkey", kPalette8, true, palKeyPixel, 0, 5, 3},
        // photo.jpg merged with photo.alpha.jpg: the mask's red channel is the alpha.
        {"photo", kAlpha, false, [](int x, int y) { return withAlpha(photoPixel(x, y), photoMask(x, y)); }, 2,
         24, 8},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Image> pImage = h.app().getImage(c.pName);
        // A fatal assertion leaves the whole test, not just this turn, because the lines below
        // would use a null image.
        ASSERT_TRUE(notNULL(pImage));
        EXPECT_EQ(pImage->getWidth(), c.nW);
        EXPECT_EQ(pImage->getHeight(), c.nH);
        EXPECT_EQ(pImage->getPixelWidth(), c.nW);
        PixelFormat format = pImage->getPixelFormat();
        EXPECT_EQ(format.m_nBitsPerPixel, c.format.m_nBitsPerPixel);
        // Only layouts with channel masks are compared in full; for the 8-bit palette picture the
        // depth above has to do.
        if (c.format.m_nRMask != 0) {
            EXPECT_TRUE(format == c.format);
        }
        EXPECT_EQ(pImage->hasAlpha(), c.format.hasAlpha());
        EXPECT_EQ(pImage->hasColorKey(), c.bColorKey);
        expectPixels(pImage, c.pixel, c.nTolerance);
        // The cache shares the loaded image.
        EXPECT_EQ(h.app().getImage(c.pName).get(), pImage.get());
    }
    SmartPtr<Image> pKeyed = h.app().getImage("palkey");
    EXPECT_EQ(pKeyed->getColorKey(), kPalette[0]);
    // The key is the colour of palette entry 0, so (0, 0) with index 0 counts as transparent and
    // (1, 0) with index 1 does not.
    EXPECT_TRUE(pKeyed->isTransparentAt(0, 0, 0));  // index 0
    EXPECT_FALSE(pKeyed->isTransparentAt(1, 0, 0)); // index 1
}

TEST_F(SdlImageTest, WithoutDisplayFormatPicturesKeepTheirDecodedLayouts) {
    struct Case {
        const char* pName;
        int nBits;
        // Where red sits in the pixel value: 0x000000FF is the lowest byte, 0x00FF0000 the third.
        // A 0 marks the 8-bit picture, for which the mask check is skipped.
        uint32_t nRMask;
        std::function<Color(int, int)> pixel;
    };
    // One, three and four bytes per pixel, RGB and BGR byte orders.
    std::vector<Case> cases = {
        {"rgba", 32, 0x000000FFu, rgbaPixel},
        {"rgb", 24, 0x000000FFu, rgbPixel},
        {"truecolor", 24, 0x00FF0000u, rgbPixel},
        {"grey", 8, 0, greyPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Image> pImage = load(c.pName, false);
        EXPECT_EQ(pImage->getPixelFormat().m_nBitsPerPixel, c.nBits);
        if (c.nRMask != 0) {
            EXPECT_EQ(pImage->getPixelFormat().m_nRMask, c.nRMask);
        }
        expectPixels(pImage, c.pixel);
    }
}

TEST_F(SdlImageTest, AlphaMaskTakesTheMasksAlphaElseItsRed) {
    // A picture's mask is the resource with ".alpha" before the suffix. One mask here has an alpha
    // channel of its own, the other is plain grey, and nocompanion.png has no mask at all.
    h.mount({{"withalpha.png", picture("rgb.png")},
             {"withalpha.alpha.png", picture("rgba.png")},
             {"withgrey.png", picture("rgb.png")},
             {"withgrey.alpha.png", picture("grey.png")},
             {"nocompanion.png", picture("rgb.png")}});
    // The mask's own alpha wins over its red: at (1, 1) the result has alpha 40 + 100 = 140, while
    // the mask's red there is 70.
    expectPixels(load("withalpha"),
                 [](int x, int y) { return withAlpha(rgbPixel(x, y), rgbaPixel(x, y).a); });
    // The grey mask has no alpha channel, so its red is taken: at (1, 1) that is 5 + 30 + 60 = 95.
    expectPixels(load("withgrey"), [](int x, int y) { return withAlpha(rgbPixel(x, y), greyPixel(x, y).r); });
    // Without display format the merge still adds the alpha channel.
    SmartPtr<Image> pRaw = load("withgrey", false);
    EXPECT_TRUE(pRaw->hasAlpha());
    expectPixels(pRaw, [](int x, int y) { return withAlpha(rgbPixel(x, y), greyPixel(x, y).r); });
    // The factory's plain load allows companions; an image made without them ignores the mask.
    SmartPtr<Image> pNoMask(new SDLImage("withgrey", true, false));
    // This is the same picture that received an alpha channel above, so only the last constructor
    // argument accounts for the difference.
    EXPECT_FALSE(pNoMask->hasAlpha());
    EXPECT_FALSE(load("nocompanion")->hasAlpha());
}

TEST_F(SdlImageTest, AMaskIsNeverLookedForBesideAMask) {
    // The third file is the bait: if a mask were itself given a mask, m.alpha would pick up the
    // alpha channel of rgba.png and both checks below would fail.
    h.mount({{"m.png", picture("rgb.png")},
             {"m.alpha.png", picture("grey.png")},
             {"m.alpha.alpha.png", picture("rgba.png")}});
    SmartPtr<Image> pMask = load("m.alpha");
    EXPECT_FALSE(pMask->hasAlpha());
    expectPixels(pMask, greyPixel);
}

TEST_F(SdlImageTest, MaskSmallerThanItsPictureIsRefused) {
    // The picture is 5 x 3 and the mask 2 x 2, so the mask has no alpha for most of the picture's
    // pixels.
    h.mount({{"small.png", picture("rgb.png")}, {"small.alpha.png", picture("mask2x2.png")}});
    try {
        load("small");
        // FAIL leaves the test at once, so a load that wrongly succeeds is reported here.
        FAIL() << "no exception";
    } catch (const ORV::ResourceException& e) {
        EXPECT_STREQ(
            e.getMessage(),
            "Surface::mergeAlpha : alpha mask small.alpha.png is 2x2, smaller than its picture (5x3)");
        // The crash report shows the picture and its mask.
        bool bShown = false;
        // The whole trace is searched because the test does not fix which entry carries the names,
        // only that one of them reads exactly like this.
        for (int i = 0; i < e.getTrace().getCount(); ++i) {
            bShown = bShown || std::string(e.getTrace().getArg(i)) == "small; small.alpha.png";
        }
        EXPECT_TRUE(bShown);
    }
}

TEST_F(SdlImageTest, ColorKeyMarkerKeysTheBottomLeftColour) {
    struct Case {
        const char* pPicture; // resource holding the picture
        const char* pMarker;  // the marker resource mounted beside it
        const char* pName;    // name loaded
        bool bKeyed;          // expected
    };
    std::vector<Case> cases = {
        {"keyed.tga", "keyed.colorkey", "keyed", true},
        {"keyedpng.png", "keyedpng.colorkey", "keyedpng", true},
        // Found under its name alone: the marker is the whole name + ".colorkey".
        {"plain", "plain.colorkey", "plain", true},
        {"plainer", "p.colorkey", "plainer", false},
        {"unmarked.png", "unmarked.png.colorkey", "unmarked", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The suffix in the resource name chooses the bytes, TGA or PNG. Both follow rgbPixel, so
        // one expectation serves all cases. The load after the loop needs the files of the first
        // turn to be still mounted.
        h.mount(
            {{c.pPicture, std::strstr(c.pPicture, ".tga") ? picture("truecolor.tga") : picture("rgb.png")},
             {c.pMarker, "x"}});
        SmartPtr<Image> pImage = load(c.pName);
        // The two unkeyed cases fix the naming rule: "p.colorkey" is a mere prefix of "plainer",
        // and "unmarked.png.colorkey" puts the suffix inside the marker's name.
        EXPECT_EQ(pImage->hasColorKey(), c.bKeyed);
        if (c.bKeyed) {
            // Row 2 is the last of the three rows, so (0, 2) is the bottom-left pixel, (30, 20,
            // 120). Its neighbour (1, 2) is (80, 20, 135) and must stay visible.
            EXPECT_EQ(pImage->getColorKey(), rgbPixel(0, 2));
            EXPECT_TRUE(pImage->isTransparentAt(0, 2, 0));
            EXPECT_FALSE(pImage->isTransparentAt(1, 2, 0));
            expectPixels(pImage, rgbPixel);
        }
    }
    // A keyed picture is not converted: the TGA keeps its BGR layout.
    EXPECT_EQ(load("keyed")->getPixelFormat().m_nRMask, 0x00FF0000u);
}

TEST_F(SdlImageTest, LoadFailuresNameTheResource) {
    // The resource exists but cannot be decoded, so the two loads below fail at different stages
    // and throw different exception types.
    h.mount({{"junk.png", "not a picture"}});
    try {
        load("nowhere");
        FAIL() << "no exception";
    } catch (const ORV::BadParmException& e) {
        EXPECT_STREQ(e.getMessage(), "Surface::loadFromFiles : resource nowhere not found");
    }
    try {
        load("junk");
        FAIL() << "no exception";
    } catch (const ORV::ResourceException& e) {
        // rfind with position 0 finds the text only at the very start, so this is a prefix test.
        // What follows the bracket is the reason for the failure and is not compared.
        EXPECT_EQ(std::string(e.getMessage()).rfind("Surface::loadFromResource : Can't load junk.png [", 0),
                  0u)
            << e.getMessage();
    }
}

// A picture whose header promises more than its bytes hold never reaches its decoder, which
// would read memory past the bytes as data, spin over the missing pixels for seconds, crash or
// loop for ever (each fixture does one of these without the check); the same goes for a mask.
TEST_F(SdlImageTest, PicturesPromisingMoreThanTheirBytesHoldAreRefused) {
    // The expected message quotes the file's size, so it is measured here and stays right when the
    // fixture is generated anew.
    const std::string kJpegBytes = std::to_string(picture("bad_frame.jpg").size());
    struct Case {
        const char* pFile;   // the fixture, mounted under its own name
        // PNG, JPEG and TGA fixtures are asked for without their suffix, the other kinds by their
        // full file name.
        const char* pName;   // the name loaded
        std::string sReason; // the fault named in the message
    };
    // Byte 33 in the PNG messages is where the first chunk after the header starts: 8 bytes of
    // signature and 25 bytes of IHDR chunk.
    std::vector<Case> cases = {
        {"bad_idatlength.png", "bad_idatlength",
         "PNG chunk IDAT at byte 33 claims 1761607796 bytes, 79 are left"},
        {"bad_textlength.png", "bad_textlength",
         "PNG chunk tEXt at byte 33 claims 2147483632 bytes, 0 are left"},
        {"bad_noiend.png", "bad_noiend", "PNG ends after 102 bytes without its IEND chunk"},
        {"bad_signature.png", "bad_signature", "PNG signature cut short or damaged"},
        {"bad_frame.jpg", "bad_frame",
         "JPEG of 12000x12000 pixels in " + kJpegBytes + " bytes: too few for its pixels"},
        {"bad_wide.gif", "bad_wide.gif", "GIF image 16384 pixels wide: no surface is that wide"},
        {"bad_empty.gif", "bad_empty.gif", "GIF image of 0x2 pixels is empty"},
        {"bad_extension.gif", "bad_extension.gif", "GIF extension at byte 19 runs past the end"},
        {"bad_large.gif", "bad_large.gif",
         "GIF image of 11776x59647 pixels in 45 bytes: too few for its pixels"},
        {"bad_codesize.gif", "bad_codesize.gif",
         "GIF image data of 47-bit codes: GIF codes have at most 12 bits"},
        {"bad_plain.pgm", "bad_plain.pgm",
         "plain PNM of 16000x16000 pixels in 25 bytes: too few for its samples"},
        {"bad_cut.xpm", "bad_cut.xpm", "XPM pictures are not read"},
        {"bad_cut.xcf", "bad_cut.xcf", "XCF pictures are not read"},
        {"bad_stored.tga", "bad_stored", "TGA of 16000x16000 pixels in 48 bytes: too few for its pixels"},
        {"bad_runs.tga", "bad_runs", "TGA of 16000x16000 pixels in 48 bytes: too few for its pixels"},
    };
    // The picture the fuzz run found, as a mask.
    std::map<std::string, std::string> files = {{"masked.png", picture("rgb.png")},
                                                {"masked.alpha.png", picture("bad_idatlength.png")}};
    // Each fixture goes in under its own name, so one mount serves all cases.
    for (const Case& c : cases) {
        files[c.pFile] = picture(c.pFile);
    }
    h.mount(files, true);
    // Added only after the fixtures are gathered, since masked.alpha.png is no file on disk and
    // the loop above would try to read it. The bytes are those of the first case, hence its
    // reason.
    cases.push_back({"masked.alpha.png", "masked", cases[0].sReason});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The message must name the resource that holds the fault: for the picture "masked" that
        // is masked.alpha.png, not masked.png.
        EXPECT_EQ(qoxtest::thrownMessage<ORV::ResourceException>([&] { h.app().getImage(c.pName); }),
                  std::string("Surface::loadFromResource : Can't load ") + c.pFile + " [" + c.sReason + "]");
    }
}

TEST_F(SdlImageTest, FactoryExistsLooksForJpgPngAndSubimageOnly) {
    // The text names the source image, then left, top, width and height: the view starts at (1, 1)
    // of "rgb" and is 3 x 2.
    h.mount({{"onlysub.subimage", "rgb 1 1 3 2"},
             {"onlytga.tga", picture("truecolor.tga")},
             {"bare", picture("rgb.png")}});
    EXPECT_TRUE(m_factory.exists("onlysub"));
    // This one comes from the picture folder mounted by the fixture; the other names rely on the
    // files mounted just above.
    EXPECT_TRUE(m_factory.exists("photo"));
    EXPECT_FALSE(m_factory.exists("onlytga"));
    EXPECT_FALSE(m_factory.exists("bare"));
    EXPECT_FALSE(m_factory.exists("nowhere"));
    // load still finds the two that exists denies.
    expectPixels(SmartPtr<Image>(m_factory.load(String("onlytga"))), rgbPixel);
    expectPixels(SmartPtr<Image>(m_factory.load(String("bare"))), rgbPixel);
    // The sub-image views the cached source's surface.
    SmartPtr<Image> pSub(m_factory.load(String("onlysub")));
    EXPECT_EQ(pSub->getWidth(), 3);
    EXPECT_EQ(pSub->getHeight(), 2);
    expectPixels(pSub, [](int x, int y) { return rgbPixel(x + 1, y + 1); });
    // Equal addresses show that no pixels were copied: the sub-image and the image from the cache
    // stand on one surface.
    EXPECT_EQ(surfaceOf(pSub).get(), surfaceOf(h.app().getImage("rgb")).get());
}

// ---- Made images ----

TEST_F(SdlImageTest, BlankImagesAreAtLeastOnePixelAndClear) {
    // Sizes below 1 are raised to 1, each side by itself: 0 x 5 becomes 1 x 5 here, and 3 x -2
    // becomes 3 x 1 further down.
    SmartPtr<Image> pAlpha = m_factory.createImage(0, 5, true);
    EXPECT_EQ(pAlpha->getWidth(), 1);
    EXPECT_EQ(pAlpha->getHeight(), 5);
    EXPECT_TRUE(pAlpha->getPixelFormat() == kAlpha);
    expectPixels(pAlpha, [](int, int) { return Color(0, 0, 0, 0); });
    SmartPtr<Image> pOpaque = m_factory.createImage(3, -2, false);
    EXPECT_EQ(pOpaque->getHeight(), 1);
    EXPECT_TRUE(pOpaque->getPixelFormat() == kOpaque);
    // Without an alpha channel a zeroed pixel reads as opaque black, where the image with alpha
    // reads as fully clear.
    expectPixels(pOpaque, [](int, int) { return Color(0, 0, 0, 255); });
    // A blank image has no resource to be read again from, so its surface has to hold on to its
    // pixels.
    EXPECT_TRUE(surfaceOf(pOpaque)->keepsPixels());
}

TEST_F(SdlImageTest, PixelsOfCallerMemoryAreReadAndWrittenInPlace) {
    struct Case {
        int nDepth;
        uint32_t nR, nG, nB, nA;
        Color color;                      // written at (1, 1)
        // The bytes stand in memory order, lowest first: magenta in 5-6-5 bits is 0xF81F and is
        // stored as 1F F8.
        std::vector<unsigned char> bytes; // expected bytes of that pixel
        Color readBack;                   // the colour read back (lossy layouts round)
    };
    std::vector<Case> cases = {
        {16, 0xF800, 0x07E0, 0x001F, 0, Color(255, 0, 255), {0x1F, 0xF8}, Color(255, 0, 255)},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, Color(0x11, 0x22, 0x33), {0x33, 0x22, 0x11}, Color(0x11, 0x22, 0x33)},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, Color(1, 2, 3, 4), {3, 2, 1, 4}, Color(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nDepth);
        int nBpp = c.nDepth / 8;
        // The five spare bytes make the rows longer than 3 pixels: 11, 14 and 17 bytes for the
        // three depths. Code that took the row length from the width would hit the wrong bytes.
        int nPitch = 3 * nBpp + 5; // rows padded beyond the pixels
        std::vector<unsigned char> buf(nPitch * 3, 0);
        // The image works on buf without copying it, so buf must outlive it; being declared first,
        // it is destroyed last.
        SmartPtr<Image> pImage =
            m_factory.createFromPixels(buf.data(), 3, 3, c.nDepth, nPitch, c.nR, c.nG, c.nB, c.nA);
        pImage->setPixel(1, 1, c.color);
        // Row 1, column 1 starts at nPitch + nBpp: for 24 bits that is 14 + 3 = 17, and the pixel
        // takes bytes 17 to 19.
        std::vector<unsigned char> written(buf.begin() + nPitch + nBpp, buf.begin() + nPitch + 2 * nBpp);
        EXPECT_EQ(written, c.bytes);
        EXPECT_EQ(pImage->getPixel(1, 1), c.readBack);
        // The image reads the caller's memory, not a copy.
        std::copy(c.bytes.begin(), c.bytes.end(), buf.begin() + 2 * nPitch + 2 * nBpp);
        EXPECT_EQ(pImage->getPixel(2, 2), c.readBack);
        // This pixel was never written. Its zero bytes read as alpha 0 when the layout has an
        // alpha mask and as 255 when it has none.
        EXPECT_EQ(pImage->getPixel(0, 0), Color(0, 0, 0, c.nA != 0 ? 0 : 255));
    }
}

TEST_F(SdlImageTest, BlendAlphaComposites) {
    SmartPtr<Image> pDst = m_factory.createImage(3, 1, true);
    pDst->setPixel(0, 0, Color(0, 0, 255, 255));
    pDst->setPixel(1, 0, Color(10, 20, 30, 0));
    pDst->setPixel(2, 0, Color(0, 0, 255, 255));
    SmartPtr<Image> pSrc = m_factory.createImage(3, 1, true);
    pSrc->setPixel(0, 0, Color(255, 0, 0, 128));
    pSrc->setPixel(1, 0, Color(255, 0, 0, 128));
    pSrc->setPixel(2, 0, Color(255, 255, 255, 0));
    // At (0, 0) the source weighs 128 of 255 and the target the remaining 127, so red 255 gives
    // 128 and blue 255 gives 127. At (1, 0) the target's alpha is 0, so its colour (10, 20, 30)
    // must not tint the result.
    pDst->drawImage(pSrc, 0, 0);
    EXPECT_EQ(pDst->getPixel(0, 0), Color(128, 0, 127, 255)); // o = 127, u = 255
    EXPECT_EQ(pDst->getPixel(1, 0), Color(255, 0, 0, 128));   // over nothing: the source
    EXPECT_EQ(pDst->getPixel(2, 0), Color(0, 0, 255, 255));   // source alpha 0: untouched
}

// ---- Surfaces dropped and reloaded ----

TEST_F(SdlImageTest, ResourceSurfacesDropTheirPixelsAfterUploadAndReloadThemOnDemand) {
    SmartPtr<Image> pImage = load("truecolor");
    SmartPtr<Surface> pSurface = surfaceOf(pImage);
    // Alpha and key are set on the image and are not part of the picture file, so a reload that
    // only decoded the file again would lose them.
    pImage->setAlpha(100);
    pImage->setColorKey(rgbPixel(2, 1));
    StampData* pData = new StampData();
    // A marker value: it has to survive the drop, the reload and all reading, and give way to the
    // frame counter at the first real change.
    pData->m_nChangeStamp = -7;
    pSurface->setDriverData(pData);

    EXPECT_FALSE(pSurface->keepsPixels());
    pSurface->releasePixels();
    EXPECT_FALSE(pSurface->hasPixels());
    // Attributes answer from the kept format while the pixels are away.
    EXPECT_TRUE(pImage->getPixelFormat() == kOpaque);
    EXPECT_EQ(pImage->getAlpha(), 100);
    EXPECT_EQ(pImage->getColorKey(), rgbPixel(2, 1));

    // The first pixel read brings the dropped pixels back; nothing here asks for a reload
    // explicitly.
    expectPixels(pImage, rgbPixel);
    EXPECT_TRUE(pSurface->hasPixels());
    EXPECT_EQ(pImage->getAlpha(), 100);
    EXPECT_TRUE(pImage->hasColorKey());
    EXPECT_EQ(pImage->getColorKey(), rgbPixel(2, 1));
    EXPECT_EQ(pData->m_nChangeStamp, -7); // reading changes nothing

    // A change in memory keeps the pixels for good and stamps the driver data.
    pImage->fill(Color(9, 8, 7));
    EXPECT_EQ(pData->m_nChangeStamp, h.app().getFrameCounter());
    EXPECT_TRUE(pSurface->keepsPixels());
    pSurface->releasePixels();
    EXPECT_TRUE(pSurface->hasPixels());
    expectPixels(pImage, [](int, int) { return Color(9, 8, 7); });

    // Surfaces made in memory never drop theirs.
    SmartPtr<Surface> pMade = surfaceOf(m_factory.createImage(2, 2, true));
    pMade->releasePixels();
    EXPECT_TRUE(pMade->hasPixels());
}

TEST_F(SdlImageTest, MaskedPictureReloadsWithItsMask) {
    SmartPtr<Image> pImage = load("photo");
    surfaceOf(pImage)->releasePixels();
    // Without this check the test could pass on pixels that were never dropped. The alpha comes
    // from a second file, so a reload of photo.jpg alone would read 255 everywhere.
    ASSERT_FALSE(surfaceOf(pImage)->hasPixels());
    expectPixels(
        pImage, [](int x, int y) { return withAlpha(photoPixel(x, y), photoMask(x, y)); }, 2);
}

// ---- Sharing, flips and transfers ----

TEST_F(SdlImageTest, SubImagesShareTheSurfaceUntilTheyChange) {
    SmartPtr<Image> pSheet = load("rgba");
    SmartPtr<Image> pSub = pSheet->createSubImage(1, 1, 3, 2);
    EXPECT_EQ(surfaceOf(pSub).get(), surfaceOf(pSheet).get());
    expectPixels(pSub, [](int x, int y) { return rgbaPixel(x + 1, y + 1); });

    SmartPtr<Image> pDot = m_factory.createImage(1, 1, false);
    pDot->fill(Color(1, 2, 3));
    // Writing to the view gives it a surface of its own first; otherwise the dot would also appear
    // on the sheet at (1, 1).
    pSub->blit(pDot, 0, 0);
    EXPECT_NE(surfaceOf(pSub).get(), surfaceOf(pSheet).get());
    EXPECT_EQ(pSub->getPixel(0, 0), Color(1, 2, 3, 255));
    // The sum is 0 at the top-left pixel alone, where the dot went. The other pixels must have
    // been carried over to the new surface.
    expectPixels(pSub,
                 [](int x, int y) { return x + y == 0 ? Color(1, 2, 3, 255) : rgbaPixel(x + 1, y + 1); });
    expectPixels(pSheet, rgbaPixel);

    // The constructor over a rectangle views the same surface too.
    SDLImage view(ORV::dynamicCast<SDLImage>(pSheet), Rect(2, 0, 5, 3));
    EXPECT_EQ(view.getSurface().get(), surfaceOf(pSheet).get());
    // Column 0 of this view is column 2 of the sheet. The view lives on the stack, so its plain
    // address is passed.
    expectPixels(&view, [](int x, int y) { return rgbaPixel(x + 2, y); });
}

TEST_F(SdlImageTest, UnsharedPaletteImagesKeepTheirColoursAndKey) {
    SmartPtr<Image> pSheet = load("palkey");
    SmartPtr<Image> pSub = pSheet->createSubImage(1, 0, 4, 3);
    // Forces the view to own its pixels, though nothing was drawn. The copied bytes are only
    // palette indices, so palette and colour key have to come along for the colours below to
    // match.
    pSub->materialize();
    EXPECT_NE(surfaceOf(pSub).get(), surfaceOf(pSheet).get());
    EXPECT_EQ(pSub->getPixelFormat().m_nBitsPerPixel, 8);
    expectPixels(pSub, [](int x, int y) { return palKeyPixel(x + 1, y); });
    EXPECT_TRUE(pSub->hasColorKey());
    EXPECT_EQ(pSub->getColorKey(), kPalette[0]);
}

TEST_F(SdlImageTest, PendingFlipsReachThePixels) {
    struct Case {
        const char* pName;
        std::function<Color(int, int)> pixel;
    };
    std::vector<Case> cases = {{"rgb", rgbPixel}, {"rgba", rgbaPixel}, {"grey", greyPixel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Grey is loaded without display format to stay at 8 bits, so the flips also run on
        // one-byte pixels. The std::string makes the comparison one of text, not of pointers.
        SmartPtr<Image> pImage = load(c.pName, c.pName != std::string("grey"));
        SmartPtr<Image> pFlipped = pImage->clone();
        pFlipped->flipX();
        pFlipped->materialize();
        // With five columns, column 0 shows the source's column 4 and column 2 stays in place.
        expectPixels(pFlipped, [&](int x, int y) { return c.pixel(4 - x, y); });
        pFlipped->flipY();
        pFlipped->materialize();
        // The first flip is already in the pixels, so the second adds to it and the result is
        // mirrored both ways.
        expectPixels(pFlipped, [&](int x, int y) { return c.pixel(4 - x, 2 - y); });
        expectPixels(pImage, c.pixel);
        // A view of part of the sheet mirrors only its own rectangle.
        SmartPtr<Image> pPart = pImage->createSubImage(1, 1, 3, 2);
        pPart->flipX();
        pPart->flipY();
        pPart->materialize();
        // The part covers columns 1 to 3 and rows 1 to 2. Mirrored, its column x shows 1 + (2 - x)
        // = 3 - x and its row y shows 1 + (1 - y) = 2 - y.
        expectPixels(pPart, [&](int x, int y) { return c.pixel(3 - x, 2 - y); });
    }
}

TEST_F(SdlImageTest, BlitBlendsAndKeysWhileCopyTransfersAlpha) {
    SmartPtr<Image> pSrc = load("rgba");
    SmartPtr<Image> pCopied = m_factory.createImage(5, 3, true);
    // The opaque grey makes blending visible: copy must replace it along with its alpha, so that
    // even the clear source pixel (0, 0) arrives with alpha 0.
    pCopied->fill(Color(7, 7, 7, 255));
    pCopied->copy(pSrc, 0, 0);
    expectPixels(pCopied, rgbaPixel);

    SmartPtr<Image> pOpaque = m_factory.createImage(5, 3, false);
    pOpaque->fill(Color(0, 0, 0));
    pOpaque->blit(pSrc, 0, 0);
    expectPixels(
        pOpaque,
        [](int x, int y) {
            Color s = rgbaPixel(x, y);
            // Over black only the source's share remains: at (1, 1) red 70 with alpha 140 gives 70
            // * 140 / 255 = 38. The tolerance of 2 allows for other ways of rounding.
            return Color(s.r * s.a / 255, s.g * s.a / 255, s.b * s.a / 255, 255);
        },
        2);

    SmartPtr<Image> pKeyed = load("palkey");
    SmartPtr<Image> pBack = m_factory.createImage(5, 3, false);
    pBack->fill(Color(1, 2, 3));
    pBack->blit(pKeyed, 0, 0);
    expectPixels(pBack,
                 [](int x, int y) { return palIndex(x, y) == 0 ? Color(1, 2, 3) : palKeyPixel(x, y); });

    // A source rectangle, the source's insertion point and a target past the edge.
    SmartPtr<Image> pTarget = m_factory.createImage(3, 3, true);
    // The insertion point is subtracted from the target position: (2, 2) becomes (1, 2). The first
    // row of the rectangle therefore lands on (1, 2) and (2, 2), and its second row would be row 3
    // of a 3 x 3 image and is cut off.
    pSrc->setInsPoint(1, 0);
    pTarget->copy(pSrc, Rect(2, 1, 4, 3), 2, 2);
    pSrc->setInsPoint(0, 0);
    expectPixels(pTarget, [](int x, int y) {
        return x == 1 && y == 2 ? rgbaPixel(2, 1) : (x == 2 && y == 2 ? rgbaPixel(3, 1) : Color(0, 0, 0, 0));
    });
}

TEST_F(SdlImageTest, BlitBeyondTheStoredPixelsEnlargesThem) {
    SmartPtr<Image> pDot = m_factory.createImage(1, 1, false);
    pDot->fill(Color(0, 200, 0));
    // Without a colour key the enlarged area is black; with one it takes the key.
    for (bool bKey : {false, true}) {
        SCOPED_TRACE(bKey);
        SmartPtr<Image> pImage = m_factory.createImage(2, 2, false);
        pImage->fill(Color(200, 0, 0));
        if (bKey) {
            pImage->setColorKey(Color(9, 9, 9));
        }
        // The 2 x 2 stored pixels now sit at (1, 1) of a 5 x 4 canvas, so canvas and stored
        // coordinates differ by one.
        pImage->setCanvas(1, 1, 5, 4);
        // Canvas (4, 3) is stored pixel (3, 2), outside the 2 x 2 block, so the storage has to
        // grow to 4 x 3. It grows to the right and downwards only as far as the dot needs.
        pImage->blit(pDot, 4, 3);
        EXPECT_EQ(pImage->getPixelWidth(), 4);
        EXPECT_EQ(pImage->getPixelHeight(), 3);
        Color outside = bKey ? Color(9, 9, 9) : Color(0, 0, 0);
        expectPixels(pImage, [&](int x, int y) {
            if (x == 0 || y == 0) {
                return Color(0, 0, 0, 255); // outside the stored pixels
            }
            // Columns and rows 1 to 2 hold the original block, which must keep its place when the
            // storage grows.
            if (x <= 2 && y <= 2) {
                return Color(200, 0, 0);
            }
            return x == 4 && y == 3 ? Color(0, 200, 0) : outside;
        });
        EXPECT_EQ(pImage->hasColorKey(), bKey);
        // The new area stays transparent where the image has a key.
        EXPECT_EQ(pImage->isTransparentAt(3, 1, 0), bKey);
    }
}

// ---- Conversions ----

TEST_F(SdlImageTest, ConvertToFormatConvertsTheImagesOwnPixels) {
    const PixelFormat k565(16, 0, 0xF800, 0x07E0, 0x001F);
    auto to565 = [](Color c) {
        // Each channel is cut to 5 or 6 bits and stretched back to 0..255: red 200 gives 25 and
        // then 25 * 255 / 31 = 205, green 200 gives 50 and then 202. The check allows 1 for
        // rounding.
        return Color((c.r >> 3) * 255 / 31, (c.g >> 2) * 255 / 63, (c.b >> 3) * 255 / 31);
    };
    SmartPtr<Image> pImage = load("rgb");
    pImage->setInsPoint(2, 1);
    SmartPtr<Image> pConverted = pImage->convertToFormat(k565);
    EXPECT_TRUE(pConverted->getPixelFormat() == k565);
    EXPECT_EQ(pConverted->getInsPointX(), 2);
    EXPECT_EQ(pConverted->getInsPointY(), 1);
    expectPixels(
        pConverted, [&](int x, int y) { return to565(rgbPixel(x, y)); }, 1);

    // The part is 2 x 2 out of a 5 x 3 surface. Converting it must yield those four pixels alone,
    // with (0, 0) taken from (2, 1).
    SmartPtr<Image> pPart = pImage->createSubImage(2, 1, 2, 2);
    SmartPtr<Image> pPartConverted = pPart->convertToFormat(kAlpha);
    EXPECT_EQ(pPartConverted->getWidth(), 2);
    expectPixels(pPartConverted, [](int x, int y) { return rgbPixel(x + 2, y + 1); });
}

TEST_F(SdlImageTest, AlphaChannelComesAndGoes) {
    SmartPtr<Image> pImage = load("rgb");
    pImage->addAlpha();
    EXPECT_TRUE(pImage->getPixelFormat() == kAlpha);
    // rgbPixel has alpha 255 throughout, so this also shows that the added channel starts out
    // opaque.
    expectPixels(pImage, rgbPixel);
    SmartPtr<Image> pAlpha = load("rgba");
    pAlpha->removeAlpha();
    EXPECT_TRUE(pAlpha->getPixelFormat() == kOpaque);
    EXPECT_FALSE(pAlpha->hasAlpha());
    // The colours stay as they were, even at (0, 0) where the alpha was 0: dropping the channel
    // neither blends nor blackens the pixel.
    expectPixels(pAlpha, [](int x, int y) { return withAlpha(rgbaPixel(x, y), 255); });
    // The file still has its alpha, so a reload would undo the change; the surface must keep its
    // pixels instead.
    EXPECT_TRUE(surfaceOf(pAlpha)->keepsPixels());
}

TEST_F(SdlImageTest, DisplayFormatOfAKeyedPaletteSurface) {
    SmartPtr<Surface> pSurface = surfaceOf(load("palkey"));
    // A scale other than the usual 1 shows whether the conversion carries it over.
    pSurface->setScale(2.0f);
    SmartPtr<Surface> pConverted = pSurface->displayFormat();
    EXPECT_TRUE(pConverted->hasAlpha());
    EXPECT_FALSE(pConverted->hasPalette());
    // The conversion returns another surface and leaves this one with its palette.
    EXPECT_TRUE(pSurface->hasPalette());
    EXPECT_TRUE(pConverted->hasColorKey());
    EXPECT_EQ(pConverted->getColorKey(), kPalette[0]);
    EXPECT_EQ(pConverted->getScale(), 2.0f);
    // A Surface is read here rather than an Image, so the picture's size of 5 x 3 is written out.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            Color c = pConverted->getPixel(x, y);
            if (palIndex(x, y) == 0) {
                // Keyed pixels stay transparent, by their alpha or by the key.
                EXPECT_TRUE(c.a == 0 || withAlpha(c, 255) == kPalette[0]) << c.toString().c_str();
            } else {
                EXPECT_EQ(c, palKeyPixel(x, y));
            }
        }
    }
}

TEST_F(SdlImageTest, NullSurfacesAndSourcesFailTheirAssertions) {
    try {
        SDLImage image(nullptr, true);
        FAIL() << "no exception";
    } catch (const ORV::AssertFailException& e) {
        // The text is the failed condition itself, so it tells the two constructors apart: pSurf
        // for the one over a surface, pImage for the one over a rectangle of an image.
        EXPECT_STREQ(e.getMessage(), "Assertion failed : pSurf");
    }
    try {
        SDLImage image(SmartPtr<SDLImage>(), Rect(0, 0, 1, 1));
        FAIL() << "no exception";
    } catch (const ORV::AssertFailException& e) {
        EXPECT_STREQ(e.getMessage(), "Assertion failed : pImage");
    }
}

} // namespace
