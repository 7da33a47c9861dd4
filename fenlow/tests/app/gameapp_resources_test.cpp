// The resource road of GameApp: aliases, providers in lookup order with suffixes, resources,
// and the caches of images, samples and music.
#include "fenlow/app/gameapp.h"

#include "orv2/list_impl.h"
#include "orv2/resource.h"
#include "support/app_harness.h"
#include "support/fake_drivers.h"
#include "support/mem_image.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::FakeSample;
using qoxtest::MemImage;

// Checks how GameApp finds resources by name and how it caches images, samples and music, with
// AppHarness supplying the application and its fake drivers. Lookup tests mount small in-memory
// providers, a folder or an archive, then compare the bytes or the path that comes back; the order
// of the mounts matters there, because it sets which provider answers first. Cache tests compare
// the pointers of two requests and the load counters of the fake loaders, so a cached answer shows
// as the same object with no further load. Holding or releasing a SmartPtr decides whether a purge
// may drop an entry.
static void PrintTo(const Color& c, std::ostream* pOut) {
    *pOut << c.toString().c_str();
}

namespace {

// Takes the length from getSize(), so zero bytes inside the data survive the copy; the folder test
// depends on this.
std::string bytesOf(const SmartPtr<ORV::Resource>& pRes) {
    return std::string(pRes->getData(), pRes->getSize());
}

// Keeps the order of the list, so tests that don't mean to check the order sort the names first.
std::string joined(const List<String>& lNames) {
    return lNames.join(",").c_str();
}

// Encodes a picture with the same colour in each pixel, so a test may read back whichever one it
// likes. The width is widened to size_t before the multiplication so that the product is not
// computed in int.
std::string picture(int nW, int nH, Color color) {
    return qoxtest::encodeMemPicture(nW, nH, false, std::vector<Color>(size_t(nW) * nH, color));
}

// gtest builds a new fixture for each test, so mounts, caches and load counters start afresh and
// tests can compare against absolute counts.
class GameAppResourcesTest : public ::testing::Test {
protected:
    GameApp& app() { return m_harness.app(); }
    AppHarness m_harness;
};

// ---- Lookup ----

TEST_F(GameAppResourcesTest, EarlierProviderWinsAndFrontMountsComeFirst) {
    m_harness.mount({{"logo.txt", "first"}});
    // Mounted behind the first provider: its logo.txt is shadowed, while only2.txt is still
    // reached because the first provider lacks it.
    m_harness.mount({{"logo.txt", "second"}, {"only2.txt", "two"}});
    EXPECT_EQ("first", bytesOf(app().getResource("logo.txt")));
    EXPECT_EQ("two", bytesOf(app().getResource("only2.txt")));
    // The true argument puts this provider ahead of the two already mounted. The request in
    // capitals also shows that memory providers match names without regard to case.
    m_harness.mount({{"logo.txt", "builtin"}}, true);
    EXPECT_EQ("builtin", bytesOf(app().getResource("LOGO.TXT")));
    // The path repeats the spelling of the request, not the stored lower-case name.
    EXPECT_EQ(String("LOGO.TXT"), app().getResourcePath("LOGO.TXT"));
    // Names are gathered from the providers without merging duplicates: three mounts hold
    // logo.txt, so it is listed three times.
    EXPECT_EQ("logo.txt,logo.txt,logo.txt,only2.txt", [&] {
        List<String> lNames = app().getResourceNames();
        lNames.sort();
        return joined(lNames);
    }());
}

TEST_F(GameAppResourcesTest, ProvidersAreTheOuterLoopOfTheSuffixSearch) {
    m_harness.mount({{"hero.jpg", "jpeg in first"}});
    m_harness.mount({{"hero.png", "png in second"}});
    const char* pSuffixes[] = {".png", ".jpg", nullptr};
    // Each provider is tried with the whole suffix list before the next one is asked. So hero.jpg
    // in the first provider beats hero.png in the second, although .png stands first in the list.
    EXPECT_EQ(String("hero.jpg"), app().getResourcePath("hero", pSuffixes));
    // With no suffixes only the bare name can match: "hero" finds nothing and gives an empty path,
    // while the full name "hero.png" is found.
    const char* pNone[] = {nullptr};
    EXPECT_EQ(String(""), app().getResourcePath("hero", pNone));
    EXPECT_EQ(String("hero.png"), app().getResourcePath("hero.png", pNone));
    const char* pPngOnly[] = {".png", nullptr};
    EXPECT_EQ(String("hero.png"), app().getResourcePath("hero", pPngOnly));
    EXPECT_FALSE(app().hasResource("hero"));
    EXPECT_TRUE(app().hasResource("hero.jpg"));
}

TEST_F(GameAppResourcesTest, FindResourceNamesTheProvider) {
    ORV::MemoryResourceProvider* pFirst = m_harness.mount({{"a", "1"}});
    ORV::MemoryResourceProvider* pSecond = m_harness.mount({{"b", "2"}});
    String sPath;
    // Starts at the wrong provider on purpose, so the checks below prove that a hit overwrites the
    // pointer and a miss resets it to null.
    ORV::ResourceProvider* pFound = pFirst;
    app().findResource(sPath, "b", &pFound, nullptr);
    EXPECT_EQ(String("b"), sPath);
    EXPECT_EQ(pSecond, pFound);
    app().findResource(sPath, "zzz", &pFound, nullptr);
    EXPECT_EQ(String(""), sPath);
    EXPECT_EQ(nullptr, pFound);
    // The place for the provider is mandatory: null trips the assertion even though "a" exists.
    EXPECT_EQ("Assertion failed : pResFile", qoxtest::thrownMessage<ORV::AssertFailException>(
                                                 [&] { app().findResource(sPath, "a", nullptr, nullptr); }));
}

TEST_F(GameAppResourcesTest, MissingResourceThrowsWithTheNameAsAsked) {
    m_harness.mount({{"a", "1"}});
    EXPECT_EQ("GameApp::getResource() : Resource 'Nope.Ogg' not found",
              qoxtest::thrownMessage<ORV::ResourceException>([&] { app().getResource("Nope.Ogg"); }));
}

TEST_F(GameAppResourcesTest, ResourceAliasesApplyToLowerCaseNamesOnly) {
    // Each alias line holds a name and its target, and the line starting with # is skipped. Both
    // "level1" and its target exist as resources, so the bytes tell whether the alias was applied.
    m_harness.mount({{"resource-alias.txt", "# music\nIntro Music/Final.ogg\nlevel1 level1_v2\n"},
                     {"music/final.ogg", "the final cut"},
                     {"level1_v2", "v2"},
                     {"level1", "v1"}});
    EXPECT_EQ("the final cut", bytesOf(app().getResource("intro")));
    EXPECT_EQ(String("music/final.ogg"), app().getResourcePath("intro"));
    EXPECT_EQ("v2", bytesOf(app().getResource("level1")));
    // The alias table is matched by exact case against lower-case names, so INTRO misses it, and
    // no provider has a resource of that name.
    EXPECT_FALSE(app().hasResource("INTRO"));
    // The capitals bypass the alias to level1_v2, but the provider still ignores case and returns
    // its own level1.
    EXPECT_EQ("v1", bytesOf(app().getResource("LEVEL1")));
}

TEST_F(GameAppResourcesTest, LaterAliasFilesOverrideEarlierOnes) {
    m_harness.mount(
        {{"resource-alias.txt", "theme theme_a\nfont font_a\n"}, {"theme_a", "A"}, {"font_a", "fa"}});
    // Aliases merge entry by entry: this file replaces "theme" and leaves "font" from the first
    // one. Precedence runs opposite to resource lookup, where the earlier provider wins.
    m_harness.mount({{"resource-alias.txt", "theme theme_b\n"}, {"theme_b", "B"}});
    EXPECT_EQ("B", bytesOf(app().getResource("theme")));
    EXPECT_EQ("fa", bytesOf(app().getResource("font")));
}

TEST_F(GameAppResourcesTest, AliasLineWithOneTokenFailsTheMount) {
    // The line splits into a list of one item, so reading the target at index 1 fails, and the
    // exception leaves the mount call itself.
    EXPECT_EQ("List index out of range : 1 (have 1)", qoxtest::thrownMessage<ORV::FatalErrorException>([&] {
                  m_harness.mount({{"image-alias.txt", "lonely\n"}});
              }));
}

TEST_F(GameAppResourcesTest, RemovedProviderIsNoLongerAsked) {
    ORV::MemoryResourceProvider* pProvider = new ORV::MemoryResourceProvider();
    pProvider->add("x", SmartPtr<ORV::Resource>(new ORV::Resource(1, nullptr, true)));
    // The returned list node is the handle that removeResourceProvider needs later, so it has to
    // be kept.
    ORV::ListNode<ORV::ResourceProvider*>* pNode = app().addResourceProvider(pProvider, false);
    EXPECT_TRUE(app().hasResource("x"));
    app().removeResourceProvider(pNode);
    EXPECT_FALSE(app().hasResource("x"));
    // Removal only unlinks the provider, so the test still has to delete it, and does so after the
    // application has stopped using it.
    delete pProvider;
}

TEST_F(GameAppResourcesTest, FolderProviderReadsFilesAndLogsTheMount) {
    std::string sFolder = m_harness.dir() + "/data";
    mkdir(sFolder.c_str(), 0700);
    // The length is given explicitly, 5 + 1 + 6 = 12 bytes, because a string built from the bare
    // literal would end at the zero byte.
    qoxtest::writeFileBytes(sFolder + "/readme.txt", std::string("bytes\0inside", 12));
    app().addResourceFolder(sFolder.c_str(), false);
    SmartPtr<ORV::Resource> pRes = app().getResource("readme.txt");
    EXPECT_EQ(std::string("bytes\0inside", 12), bytesOf(pRes));
    // A folder provider reports the full path on disk, where a memory provider gives back the
    // requested name.
    EXPECT_EQ(String((sFolder + "/readme.txt").c_str()), app().getResourcePath("readme.txt"));
    EXPECT_NE(std::string::npos, m_harness.readLog().find("G: +" + sFolder + "\n"));
}

TEST_F(GameAppResourcesTest, ArchiveIsMountedAndMissingArchiveNamesTheError) {
    // The archive is written by the format's independent Python writer.
    std::string sSpec = m_harness.dir() + "/spec.json";
    std::string sArchive = m_harness.dir() + "/data.dat";
    qoxtest::writeFileBytes(sSpec, "{\"entries\": [[\"" + std::string("4c6f676f2e706e67") + "\", \"" +
                                       std::string("6172636869766564") + "\"]]}");
    // Stops the test on failure, since the steps below need the archive on disk.
    ASSERT_EQ(0,
              qoxtest::runPythonFile(std::string(QOX_SOURCE_DIR) + "/orv2/tests/support/resource_archive.py",
                                     {"write", sSpec, sArchive})
                  .nExitCode);
    m_harness.mount({{"logo.png", "memory"}});
    // Mounted in front, so the archive's logo.png hides the one already in memory.
    app().addResourceFile(sArchive.c_str(), true);
    EXPECT_EQ("archived", bytesOf(app().getResource("logo.png")));
    EXPECT_NE(std::string::npos, m_harness.readLog().find("G: +" + sArchive + "\n"));

    std::string sMissing = m_harness.dir() + "/missing.dat";
    EXPECT_EQ("Resource file " + sMissing + " not found [2]",
              qoxtest::thrownMessage<ORV::FatalErrorException>(
                  [&] { app().addResourceFile(sMissing.c_str(), false); }));
    // An archive that does not open is named with the archive's own reason.
    std::string sDamaged = m_harness.dir() + "/damaged.dat";
    qoxtest::writeFileBytes(sDamaged, "ORX not an archive");
    EXPECT_EQ("Resource file " + sDamaged + " is damaged : ResourceFile::ResourceFile : bad header",
              qoxtest::thrownMessage<ORV::FatalErrorException>(
                  [&] { app().addResourceFile(sDamaged.c_str(), false); }));
}

TEST_F(GameAppResourcesTest, DumpResourceNamesLogsEveryName) {
    // The %d in the name shows that names are logged as plain data; used as a format string it
    // would come out changed. The capital B is listed in lower case.
    m_harness.mount({{"B%d.txt", "x"}});
    app().dumpResourceNames();
    EXPECT_NE(std::string::npos, m_harness.readLog().find("U: ----- Resource names -----\nU: b%d.txt\n"
                                                          "U: --------------------------\n"));
}

// ---- Images ----

TEST_F(GameAppResourcesTest, ImageNamesIgnoreCaseAndAreLoadedOnce) {
    m_harness.mount({{"hero.img", picture(2, 2, Color(1, 2, 3, 255))}});
    SmartPtr<Image> pA = app().getImage("HeRo");
    SmartPtr<Image> pB = app().getImage("hero");
    // Both spellings share one cache entry, so the second request returns the same object and the
    // loader runs once.
    EXPECT_EQ(pA.get(), pB.get());
    EXPECT_EQ(1, m_harness.factory()->m_nLoads);
    EXPECT_EQ(Color(1, 2, 3, 255), pA->getPixel(1, 1));
    EXPECT_TRUE(app().isImageCached("HERO"));
    EXPECT_EQ("hero", joined(app().getCachedImageNames()));
}

TEST_F(GameAppResourcesTest, ImageAliasesAreLowerCasedOnBothSides) {
    // Both the alias and its target are written with capitals here, yet the image is cached under
    // "logo". Unlike resource aliases, image aliases also match requests in other cases.
    m_harness.mount(
        {{"image-alias.txt", "Logo_Small Logo\n"}, {"logo.img", picture(1, 1, Color(9, 9, 9, 255))}});
    SmartPtr<Image> pAliased = app().getImage("LOGO_SMALL");
    EXPECT_EQ(pAliased.get(), app().getImage("logo").get());
    EXPECT_EQ(String("logo"), pAliased->getName());
    EXPECT_EQ(1, m_harness.factory()->m_nLoads);
    EXPECT_TRUE(app().imageExists("Logo_Small"));
    EXPECT_FALSE(app().imageExists("nothing"));
}

TEST_F(GameAppResourcesTest, ImageWithFlagPrefersCachedImages) {
    m_harness.mount({{"image-alias.txt", "icon_alias icon\n"},
                     {"icon.img", picture(1, 1, Color(5, 5, 5, 255))},
                     {"Window.img", picture(1, 1, Color(7, 7, 7, 255))}});
    SmartPtr<Image> pIcon = app().getImage("icon");
    // The alias leads to the icon already in the cache, so the load count stays at 1.
    EXPECT_EQ(pIcon.get(), app().getImageWithFlag("ICON_ALIAS", 0).get());
    EXPECT_EQ(1, m_harness.factory()->m_nLoads);
    SmartPtr<Image> pWindow = app().getImageWithFlag("Window", 0);
    EXPECT_EQ(2, m_harness.factory()->m_nLoads);
    // On a miss the loader receives the name exactly as asked, capital included, while the cache
    // entry is filed so that "window" finds it on the next line.
    EXPECT_EQ("Window", m_harness.factory()->m_names.back());
    EXPECT_EQ(pWindow.get(), app().getImage("window").get());
    EXPECT_EQ(Color(7, 7, 7, 255), pWindow->getPixel(0, 0));
}

TEST_F(GameAppResourcesTest, PurgeDropsImagesNobodyHolds) {
    m_harness.mount({{"a.img", picture(1, 1, Color())}, {"b.img", picture(1, 1, Color())}});
    SmartPtr<Image> pHeld = app().getImage("a");
    // The returned pointer dies at the end of this statement, which leaves the cache as the only
    // holder of "b".
    app().getImage("b");
    // pHeld still refers to this image, so the purge refuses and reports false. The second purge
    // of "b" below is false for another reason: the entry is already gone.
    EXPECT_FALSE(app().purgeImage("A"));
    EXPECT_TRUE(app().purgeImage("B"));
    EXPECT_FALSE(app().purgeImage("b"));
    EXPECT_EQ("a", joined(app().getCachedImageNames()));
    app().getImage("b");
    // Three loads: "a", "b", and "b" again after its purge.
    EXPECT_EQ(3, m_harness.factory()->m_nLoads);
    pHeld = nullptr;
    app().purgeAllImages();
    EXPECT_TRUE(app().getCachedImageNames().isEmpty());
}

TEST_F(GameAppResourcesTest, PurgeImagesNotInDropsOnlyLaterImages) {
    m_harness.mount({{"old1.img", picture(1, 1, Color())},
                     {"old2.img", picture(1, 1, Color())},
                     {"new1.img", picture(1, 1, Color())},
                     {"new2.img", picture(1, 1, Color())},
                     {"new3.img", picture(1, 1, Color())}});
    // Added with the last argument true, this image outlasts even the purge with an empty list
    // below, although the test keeps no pointer to it.
    app().addImage("Overlay", app().createImage(4, 4, 0), true);
    app().getImage("old1");
    app().getImage("old2");
    // A snapshot of the names; images loaded after this line are the candidates for the first
    // purge.
    List<String> lBefore = app().getCachedImageNames();
    app().getImage("new1");
    SmartPtr<Image> pHeld = app().getImage("new2");
    app().getImage("new3");
    // new1 and new3 are dropped, being absent from the snapshot and unheld; new2 is absent too but
    // survives because pHeld refers to it.
    app().purgeImagesNotIn(lBefore);
    List<String> lLeft = app().getCachedImageNames();
    lLeft.sort();
    EXPECT_EQ("new2,old1,old2,overlay", joined(lLeft));
    // An empty list protects no name, so old1 and old2 go as well, and new2 again stays only while
    // it is held.
    app().purgeImagesNotIn(List<String>());
    EXPECT_EQ("overlay,new2", [&] {
        List<String> lNames = app().getCachedImageNames();
        lNames.sort();
        lNames.reverse();
        return joined(lNames);
    }());
}

TEST_F(GameAppResourcesTest, DisabledImageCacheLoadsWithoutKeeping) {
    m_harness.mount({{"temp.img", picture(1, 1, Color())}, {"kept.img", picture(1, 1, Color())}});
    SmartPtr<Image> pKept = app().getImage("kept");
    {
        // Switches caching off until the end of the block. New images are loaded afresh for each
        // request, but ones cached earlier are still served, as "kept" shows.
        DisableImageCache guard;
        SmartPtr<Image> pA = app().getImage("temp");
        SmartPtr<Image> pB = app().getImage("temp");
        EXPECT_NE(pA.get(), pB.get());
        EXPECT_EQ(pKept.get(), app().getImage("kept").get());
        { DisableImageCache inner; }
        // setImageCacheEnabled returns the former state, so this reads the switch without changing
        // it. The inner guard restored the state it found instead of turning the cache on.
        EXPECT_FALSE(app().setImageCacheEnabled(false)); // still off after the inner guard
    }
    EXPECT_FALSE(app().isImageCached("temp"));
    // True here means the outer guard had already switched the cache back on.
    EXPECT_TRUE(app().setImageCacheEnabled(true));
    app().getImage("temp");
    EXPECT_TRUE(app().isImageCached("temp"));
}

TEST_F(GameAppResourcesTest, MadeImagesAreBlankAndNotCached) {
    // A width of 0 is raised to 1, which is why the size below is 1 by 3.
    SmartPtr<Image> pOpaque = app().createImage(0, 3, 0);
    SmartPtr<Image> pAlpha = app().createImage(2, 2, 1);
    EXPECT_EQ(Point(1, 3), pOpaque->getSize());
    EXPECT_FALSE(pOpaque->hasAlpha());
    // A blank image without alpha is opaque black, while one with alpha is fully transparent.
    EXPECT_EQ(Color(0, 0, 0, 255), pOpaque->getPixel(0, 2));
    EXPECT_TRUE(pAlpha->hasAlpha());
    EXPECT_EQ(Color(0, 0, 0, 0), pAlpha->getPixel(1, 1));
    EXPECT_TRUE(app().getCachedImageNames().isEmpty());

    // The masks pick the channels out of each value: 0x80FF2010 gives red 0xFF, green 0x20, blue
    // 0x10 and alpha 0x80. A row of two 32-bit pixels takes 8 bytes.
    uint32_t pPixels[2] = {0x80FF2010u, 0xFF000000u};
    SmartPtr<Image> pWrapped =
        app().createImageFromPixels(pPixels, 2, 1, 32, 8, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    EXPECT_EQ(Color(0xFF, 0x20, 0x10, 0x80), pWrapped->getPixel(0, 0));
    EXPECT_EQ(Color(0, 0, 0, 255), pWrapped->getPixel(1, 0));
}

// ---- Samples and music ----

TEST_F(GameAppResourcesTest, SamplesAreCachedUnderTheirExactName) {
    qoxtest::FakeAudioDriver* pAudio = m_harness.audio();
    SmartPtr<Sample> pA = app().getSample("Ding");
    EXPECT_EQ(pA.get(), app().getSample("Ding").get());
    // Case counts for samples, unlike images, so "ding" is a second entry with its own load.
    EXPECT_NE(pA.get(), app().getSample("ding").get());
    EXPECT_EQ(2, pAudio->m_sampleLoader.m_nLoads);
    EXPECT_EQ(String("Ding"), static_cast<FakeSample*>(pA.get())->m_sName);
    EXPECT_TRUE(app().sampleExists("Ding"));
    // Makes the fake loader treat this name as absent, so the existence check answers false while
    // fetching the sample throws.
    pAudio->m_sampleLoader.m_missing.insert("gone");
    EXPECT_FALSE(app().sampleExists("gone"));
    EXPECT_THROW(app().getSample("gone"), ORV::ResourceException);

    EXPECT_FALSE(app().purgeSample("Ding"));
    // Releases the last reference outside the cache; until then the purge is refused.
    pA = nullptr;
    EXPECT_TRUE(app().purgeSample("Ding"));
    EXPECT_FALSE(app().purgeSample("Ding"));
    app().purgeAllSamples();
    // "ding" was still cached until purgeAllSamples, so a live count of zero shows that the cache
    // gave up its reference too.
    EXPECT_EQ(0, FakeSample::s_nLive);
}

TEST_F(GameAppResourcesTest, MusicIsCachedAndPurged) {
    SmartPtr<Music> pSong = app().getMusic("Song");
    EXPECT_EQ(pSong.get(), app().getMusic("Song").get());
    EXPECT_EQ(1, m_harness.audio()->m_musicLoader.m_nLoads);
    EXPECT_TRUE(app().musicExists("Song"));
    EXPECT_FALSE(app().purgeMusic("Song"));
    pSong = nullptr;
    app().purgeAllMusic();
    // False because purgeAllMusic has already removed the entry; the next request therefore loads
    // the song a second time.
    EXPECT_FALSE(app().purgeMusic("Song"));
    app().getMusic("Song");
    EXPECT_EQ(2, m_harness.audio()->m_musicLoader.m_nLoads);
}

TEST_F(GameAppResourcesTest, PlayingASampleCentresItsChannel) {
    qoxtest::FakeAudioDriver* pAudio = m_harness.audio();
    EXPECT_EQ(3, app().playSample(app().getSample("ding"), false, -1));
    ASSERT_EQ(1u, pAudio->m_panning.size());
    // A new sample gets both volumes at 255 on the channel that the driver returned, here 3.
    EXPECT_EQ((std::vector<int>{3, 255, 255}), pAudio->m_panning[0]);
    // With -1 there is no channel to set, so the panning list must stay at one entry, although the
    // driver still records the attempt to play.
    pAudio->m_nNextChannel = -1;
    EXPECT_EQ(-1, app().playSample(app().getSample("ding"), false, -1));
    EXPECT_EQ(1u, pAudio->m_panning.size());
    EXPECT_EQ((std::vector<std::string>{"ding", "ding"}), pAudio->m_played);

    app().setSamplePanning(5, 0);
    // The two volumes are 255 minus the panning and the panning itself: 200 gives 55 and 200, and
    // 0 gives 255 and 0.
    app().setSamplePanning(6, 200);
    EXPECT_EQ((std::vector<int>{5, 255, 0}), pAudio->m_panning[1]);
    EXPECT_EQ((std::vector<int>{6, 55, 200}), pAudio->m_panning[2]);
}

} // namespace
