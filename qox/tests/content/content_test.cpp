// The game's data as built: the ten archives and the link file beside the game (this build's
// qox/ folder), opened the way the game opens them. Every archive holds exactly the files of
// its data folder; no name is in two archives; and every name the game loads is there and
// loads: pictures through the SDL image factory, animations through the script loader with the
// sequences, frame counts, loop flags and frame properties the game relies on, samples and
// music through SDL_mixer, the theme with its fonts and styles, the scene files' pictures and
// animations, and the string tables with every key, the right printf placeholders in the
// format strings and texts that fit the labels that show them.
#include "fenlow/animation/animation.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/sdl/sdl_audio.h"
#include "fenlow/sdl/sdl_d3d7video.h"
#include "fenlow/sdl/sdl_platform.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "orv2/resourcefile.h"
#include "qox/screens/savenote.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;

namespace {

// Mount order of the game.
const std::vector<std::string> kArchives = {"lang_en",   "common", "chars0", "scene0", "scene1",
                                            "cutscene0", "chars1", "scene2", "scene3", "cutscene1"};
// Taken from the system into the common archive by the build.
const std::set<std::string> kFonts = {"dejavusans.ttf", "dejavusans-bold.ttf"};

std::string gameDir() {
    return QOX_GAME_DIR;
}

std::string dataDir() {
    return std::string(QOX_SOURCE_DIR) + "/qox/content/data";
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The visible files of a folder, lower-cased.
std::set<std::string> folderFiles(const std::string& sFolder) {
    std::set<std::string> files;
    DIR* pDir = opendir(sFolder.c_str());
    if (pDir == nullptr) {
        return files;
    }
    while (dirent* pEntry = readdir(pDir)) {
        std::string sName = pEntry->d_name;
        if (sName[0] != '.') {
            files.insert(lower(sName));
        }
    }
    closedir(pDir);
    return files;
}

TEST(ContentArchivesTest, EachArchiveHoldsItsFolderAndNoNameIsInTwoArchives) {
    std::map<std::string, std::string> owner; // name -> archive
    for (const std::string& sArchive : kArchives) {
        SCOPED_TRACE(sArchive);
        std::unique_ptr<ORV::ResourceFile> pFile;
        ASSERT_NO_THROW(pFile.reset(new ORV::ResourceFile((gameDir() + "/" + sArchive + ".dat").c_str())));
        std::set<std::string> packed;
        ORV::List<String> lNames = pFile->list();
        for (int i = 0; i < lNames.getLength(); ++i) {
            packed.insert(lNames[i].c_str());
        }
        std::set<std::string> expected = folderFiles(dataDir() + "/" + sArchive);
        if (sArchive == "common") {
            expected.insert(kFonts.begin(), kFonts.end());
        }
        std::vector<std::string> missing, extra;
        std::set_difference(expected.begin(), expected.end(), packed.begin(), packed.end(),
                            std::back_inserter(missing));
        std::set_difference(packed.begin(), packed.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        EXPECT_EQ(std::vector<std::string>(), missing) << "files of the folder that the archive lacks";
        EXPECT_EQ(std::vector<std::string>(), extra) << "entries that are not files of the folder";
        for (const std::string& sName : packed) {
            if (!kFonts.count(sName) && expected.count(sName)) {
                SmartPtr<ORV::Resource> pRes = pFile->load(sName.c_str());
                EXPECT_EQ(qoxtest::readFileBytes(dataDir() + "/" + sArchive + "/" +
                                                 pFile->getPath(sName.c_str()).c_str()),
                          std::string(static_cast<const char*>(pRes->getData()), pRes->getSize()))
                    << sName;
            }
            auto it = owner.find(sName);
            EXPECT_TRUE(it == owner.end()) << sName << " is in " << sArchive << " and " << it->second;
            owner[sName] = sArchive;
        }
    }
}

// The packer refuses a folder whose names would hide one another in an archive (names are
// compared lower-cased there) and leaves no archive behind; a clean folder packs.
TEST(ContentArchivesTest, ThePackerRefusesNamesThatDifferOnlyInCase) {
    char sTemplate[] = "/tmp/qoxpack_XXXXXX";
    std::string sDir = mkdtemp(sTemplate);
    std::string sPack = gameDir() + "/content/qoxpack";
    std::ofstream(sDir + "/Clock.png") << "one";
    std::ofstream(sDir + "/clock.png") << "two";
    std::ofstream(sDir + "/.hidden") << "left out";
    std::string sOut = sDir + "/out.dat";
    EXPECT_NE(0, std::system((sPack + " " + sOut + " " + sDir + " 2>/dev/null").c_str()));
    EXPECT_FALSE(std::ifstream(sOut).good());
    std::remove((sDir + "/Clock.png").c_str());
    ASSERT_EQ(0, std::system((sPack + " " + sOut + " " + sDir).c_str()));
    {
        ORV::ResourceFile archive(sOut.c_str());
        ORV::List<String> lNames = archive.list();
        ASSERT_EQ(1, lNames.getLength());
        EXPECT_STREQ("clock.png", lNames[0].c_str());
    }
    std::system(("rm -rf '" + sDir + "'").c_str());
}

// The link file opened at exit names, relative to itself, the page about the game shipped in the
// game's folder; the page and everything it shows are files there (nothing to fetch from a
// network), and every text the generator was to fill in was filled in.
TEST(ContentArchivesTest, TheLinkFileNamesThePageBesideTheGameWhichReadsOffline) {
    std::string sLink = qoxtest::readFileBytes(gameDir() + "/play.url");
    EXPECT_EQ(0u, sLink.find("[InternetShortcut]\r\n")) << sLink;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(sLink, m, std::regex("\nURL=([^\r\n]*)\r\n"))) << sLink;
    std::string sPage = m[1];
    EXPECT_EQ(std::string::npos, sPage.find(':')) << sPage;
    std::string sHtml = qoxtest::readFileBytes(gameDir() + "/" + sPage);
    ASSERT_FALSE(sHtml.empty()) << sPage;
    EXPECT_EQ(std::string::npos, sHtml.find("{{")) << "a text left unfilled";
    EXPECT_NE(std::string::npos, sHtml.find("Rovia")) << sHtml;
    std::string sFolder = sPage.substr(0, sPage.rfind('/') + 1);
    const std::regex link("(?:src|href)\\s*=\\s*\"([^\"]*)\"", std::regex::icase);
    int nLinks = 0;
    for (auto it = std::sregex_iterator(sHtml.begin(), sHtml.end(), link); it != std::sregex_iterator();
         ++it) {
        std::string sTarget = (*it)[1];
        EXPECT_EQ(std::string::npos, sTarget.find(':')) << sTarget;
        EXPECT_EQ(std::string::npos, sTarget.find("//")) << sTarget;
        EXPECT_FALSE(qoxtest::readFileBytes(gameDir() + "/" + sFolder + sTarget).empty()) << sTarget;
        ++nLinks;
    }
    EXPECT_GE(nLinks, 1);
}

// ---- The game's own start-up, with the archives mounted ----

// The engine on the SDL platform with the game's video and audio drivers on SDL's dummy
// drivers, its per-user folders in a scratch folder, the archives mounted in the game's order.
class ContentApp : public GameApp {
public:
    ContentApp() {
        SDLPlatform* pPlatform = new SDLPlatform();
        setPlatform(pPlatform);
        pPlatform->setVideoDriver(new D3D7VideoDriver());
        pPlatform->setAudioDriver(new SDLAudioDriver());
        initSystems(640, 480, 0, nullptr);
        for (const std::string& sArchive : kArchives) {
            addResourceFile((gameDir() + "/" + sArchive + ".dat").c_str(), false);
        }
    }
};

class ContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char sTemplate[] = "/tmp/qox_content_XXXXXX";
        s_sHome = mkdtemp(sTemplate);
        for (const char* pVar : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            setenv(pVar, s_sHome.c_str(), 1);
        }
        s_pApp = new ContentApp();
        s_pTheme = new Theme();
        s_pTheme->load("bubble.theme");
        // The string tables as the game reads them, in the game's order (later tables win).
        for (const char* pTable :
             {"nontranslated.txt", "tutorial.txt", "messages.txt", "cutscene.txt", "private.txt"}) {
            s_pApp->loadStringTable(pTable);
        }
        ORV::List<String> lKeys = s_pApp->getStringNames();
        for (int i = 0; i < lKeys.getLength(); ++i) {
            s_strings[lKeys.get(i).c_str()] = s_pApp->getString(lKeys.get(i).c_str());
        }
    }
    static void TearDownTestSuite() {
        s_pTheme = nullptr;
        delete s_pApp;
        s_pApp = nullptr;
        std::system(("rm -rf '" + s_sHome + "'").c_str());
    }

    static std::string text(const std::string& sKey) { return s_strings.at(upper(sKey)); }

    static std::string s_sHome;
    static ContentApp* s_pApp;
    static SmartPtr<Theme> s_pTheme;
    static std::map<std::string, std::string> s_strings;
};

std::string ContentTest::s_sHome;
ContentApp* ContentTest::s_pApp = nullptr;
SmartPtr<Theme> ContentTest::s_pTheme;
std::map<std::string, std::string> ContentTest::s_strings;

// Pictures the game loads by fixed name (the tiles and pictures of the scene files, the
// theme's pictures and the characters' frames are checked through their own files).
std::vector<std::string> fixedImages() {
    std::vector<std::string> names = {"icon",
                                      "zorb",
                                      "pantalla",
                                      "credits_back",
                                      "bubble_frame_back",
                                      "qox_main",
                                      "qox_leftimage",
                                      "cork_pin",
                                      "cork_pin1",
                                      "cork_notme",
                                      "cork_pap_grande",
                                      "cork_pap_notice",
                                      "cork_cork",
                                      "text_scenario",
                                      "text_bar",
                                      "text_disco",
                                      "text_restaurant",
                                      "text_beach",
                                      "screenframe",
                                      "text_playtime",
                                      "text_3min",
                                      "text_5min",
                                      "text_10min",
                                      "text_15min",
                                      "clock_1",
                                      "clock_b",
                                      "clock_c",
                                      "clock_d",
                                      "clock",
                                      "bigbutton_active",
                                      "bigbutton_highlight",
                                      "bigbutton_pushed",
                                      "qox_small",
                                      "welcome",
                                      "text_difficulty",
                                      "text_easy",
                                      "text_medium",
                                      "text_hard",
                                      "text_impossible",
                                      "text_design_g",
                                      "text_programming_g",
                                      "text_art_g",
                                      "text_musicsfx_g",
                                      "text_business_g",
                                      "text_acknow_g",
                                      "historieta_fondo",
                                      "album_prev",
                                      "album_stop",
                                      "album_next",
                                      "littlebutton_active",
                                      "littlebutton_highlight",
                                      "littlebutton_pushed",
                                      "text_loading",
                                      "burbuja_4",
                                      "text_sales",
                                      "burbuja_2",
                                      "text_freeplay1",
                                      "burbuja_3",
                                      "text_left",
                                      "text_right",
                                      "cash_digits",
                                      "text_closing",
                                      "text_cleanup",
                                      "text_powerup_ts",
                                      "text_powerup_hh",
                                      "text_powerup_sh",
                                      "text_powerup_cp",
                                      "text_bonus_bt",
                                      "text_bonus_fs",
                                      "text_bonus_cc",
                                      "empty",
                                      "queued_1",
                                      "queued_2",
                                      "queued_3",
                                      "queued_4",
                                      "queued_5",
                                      "queued_extra",
                                      "powerup_ts",
                                      "powerup_hh",
                                      "powerup_sh",
                                      "powerup_cp",
                                      "text_beercharged",
                                      "text_salesgoal",
                                      "bubble_separator",
                                      "text_cleanglass",
                                      "text_cleanbonus",
                                      "text_timeplayed",
                                      "text_totalearning",
                                      "text_thisdays",
                                      "cork",
                                      "papel",
                                      "pin",
                                      "graph",
                                      "dollarstack_1",
                                      "dollarstack_2",
                                      "text_week",
                                      "text_workplace",
                                      "text_time"};
    for (int i = 0; i <= 20; ++i) {
        names.push_back("clock_" + std::to_string(i));
    }
    return names;
}

// Story panels with the point where the slideshow puts their top-left corner.
struct Panel {
    const char* pName;
    int nX, nY;
};
const Panel kPanels[] = {{"historieta_a", 30, 10},   {"historieta_b", 20, 230},  {"historieta_c", 340, 40},
                         {"historieta_d", 155, 100}, {"historieta_e", 10, 10},   {"historieta_h", 320, 10},
                         {"historieta_g", 10, 240},  {"historieta_f", 320, 240}, {"historieta_j", 15, 10},
                         {"historieta_l", 240, 80},  {"historieta_m", 20, 30},   {"historieta_n", 310, 200},
                         {"historieta_o", 160, 10},  {"historieta_p", 20, 10},   {"historieta_i", 160, 115},
                         {"historieta_r", 310, 230}, {"historieta_q", 20, 10},   {"historieta_go", 60, 30}};

TEST_F(ContentTest, EveryFixedPictureIsStoredAsTheGameLooksForItAndDecodes) {
    for (const std::string& sName : fixedImages()) {
        SCOPED_TRACE(sName);
        // The game tests several of these with imageExists, which knows .png, .jpg and .subimage.
        EXPECT_TRUE(s_pApp->imageExists(sName.c_str()));
        SmartPtr<Image> pImage;
        ASSERT_NO_THROW(pImage = s_pApp->getImage(sName.c_str()));
        EXPECT_GT(pImage->getWidth(), 0);
        EXPECT_GT(pImage->getHeight(), 0);
    }
}

TEST_F(ContentTest, PicturesHaveTheSizesTheirScreensAreLaidOutFor) {
    auto size = [](const char* pName) {
        SmartPtr<Image> p = s_pApp->getImage(pName);
        return std::make_pair(p->getWidth(), p->getHeight());
    };
    EXPECT_EQ(std::make_pair(640, 480), size("bubble_frame_back"));
    // The title picture fills the screen; the credits cut strips of 640 x 480 out of theirs.
    for (const char* pName : {"pantalla", "credits_back"}) {
        EXPECT_GE(size(pName).first, 640) << pName;
        EXPECT_GE(size(pName).second, 480) << pName;
    }
    // The clock face is drawn over the hand frames and the menu pictures at the same point.
    for (const char* pName :
         {"clock_0", "clock_10", "clock_20", "clock_1", "clock_b", "clock_c", "clock_d"}) {
        EXPECT_EQ(size("clock"), size(pName)) << pName;
    }
    // The four workplace buttons sit 200 x 177 apart.
    for (const char* pName : {"bigbutton_active", "bigbutton_highlight", "bigbutton_pushed"}) {
        EXPECT_LE(size(pName).first, 200) << pName;
        EXPECT_LE(size(pName).second, 177) << pName;
    }
    EXPECT_GE(size("cash_digits").first, 10);
    // The note about refused saves hangs over the heroine's picture from its lower edge, centred
    // on the menu's left panel (200 px from x 15): it stays left of the workplace buttons (from
    // x 230, with its shadow) and below her face (the upper 100 rows of her picture).
    EXPECT_LE(15 + (200 + size("cork_pap_notice").first) / 2 + 3, 228);
    EXPECT_LE(size("cork_pap_notice").second, size("qox_leftimage").second - 100);
    // Each panel stays on the screen and above the caption line.
    for (const Panel& panel : kPanels) {
        EXPECT_LE(panel.nX + size(panel.pName).first, 640) << panel.pName;
        EXPECT_LE(panel.nY + size(panel.pName).second, 455) << panel.pName;
    }
}

// ---- Clocks ----

// What a clock picture shows, read off its pixels on two rings around the dial's centre (inside
// the face's tick marks and outside its centre cap): the hand is the dark ink, the slice of the
// dial filled in is warm amber, the rest of the dial pale paper. Angles are degrees clockwise
// from twelve o'clock.
struct ClockReading {
    double fHand = -1;  // where the hand points (-1: no hand found)
    double fSlice = 0;  // where the filled slice that starts at twelve ends (0: none)
    int nStrayFill = 0; // samples of fill found after that slice and the hand
};

ClockReading readClock(Image& image) {
    const double kPi = 3.14159265358979323846;
    const double fCx = image.getWidth() / 2.0, fCy = image.getHeight() / 2.0;
    const double fR = std::min(fCx, fCy);
    enum Look { kPaper, kFill, kInk };
    const int nSteps = 720;
    std::vector<Look> looks(nSteps);
    double fSumX = 0, fSumY = 0;
    int nInk = 0;
    for (int i = 0; i < nSteps; ++i) {
        const double fDeg = i * 360.0 / nSteps;
        const double fRad = (fDeg - 90.0) * kPi / 180.0;
        Look look = kPaper;
        for (double fRing : {0.38, 0.47}) {
            Color c = image.getPixel(int(fCx + fR * fRing * std::cos(fRad)),
                                     int(fCy + fR * fRing * std::sin(fRad)));
            if (c.a > 128 && (c.r + c.g + c.b) / 3 < 110) {
                look = kInk;
            } else if (c.a > 128 && c.r - c.b > 100 && look == kPaper) {
                look = kFill;
            }
        }
        looks[i] = look;
        if (look == kInk) {
            fSumX += std::sin(fDeg * kPi / 180.0);
            fSumY += std::cos(fDeg * kPi / 180.0);
            ++nInk;
        }
    }
    ClockReading reading;
    if (nInk > 0) {
        reading.fHand = std::fmod(std::atan2(fSumX, fSumY) * 180.0 / kPi + 360.0, 360.0);
    }
    // The slice runs clockwise from twelve; the hand lies on its edge and may cover twelve.
    int nEnd = 0;
    while (nEnd < nSteps && looks[nEnd] != kPaper) {
        if (looks[nEnd] == kFill) {
            reading.fSlice = (nEnd + 1) * 360.0 / nSteps;
        }
        ++nEnd;
    }
    for (int i = nEnd; i < nSteps; ++i) {
        // Fill that the hand's far edge shades into at twelve is the slice of a full dial.
        reading.nStrayFill += looks[i] == kFill && i < nSteps - 20 ? 1 : 0;
    }
    return reading;
}

// Degrees between two directions on the dial.
double dialGap(double fA, double fB) {
    double fGap = std::fmod(std::fabs(fA - fB), 360.0);
    return std::min(fGap, 360.0 - fGap);
}

// A clock showing fTurns of its dial (0..1): the hand points there, the slice reaches the hand
// and nothing is filled beyond it.
void expectClockShows(Image& image, double fTurns, const std::string& sWhat) {
    SCOPED_TRACE(sWhat);
    const ClockReading reading = readClock(image);
    const double fAt = fTurns * 360.0;
    ASSERT_GE(reading.fHand, 0.0) << "no hand";
    EXPECT_LE(dialGap(reading.fHand, fAt), 4.0)
        << "the hand points at " << reading.fHand << " degrees, not " << fAt;
    // The slice ends under the hand: at most its half width (the stroke is a seventh of the inner
    // ring's radius, some 8 degrees) short of the hand's middle and never beyond its far edge.
    EXPECT_GE(reading.fSlice, fAt - 12.0) << "the slice ends at " << reading.fSlice << " degrees";
    EXPECT_LE(reading.fSlice, std::max(fAt, 0.0) + 4.0)
        << "the slice ends at " << reading.fSlice << " degrees";
    EXPECT_EQ(0, reading.nStrayFill) << "fill beyond the hand";
}

// The play screen's clock counts the working day in twentieths: frame k of its animation has
// the hand and the filled slice at k / 20 of the dial (the loading dialog turns the same
// pictures, "clock_<k>"). The menu's day-length pictures, the face drawn over them as the menu
// draws it, read as the minute hand of a real clock: the hand and the slice at the day's minutes
// on the hour's dial.
TEST_F(ContentTest, EveryClockPictureShowsItsTimeWithHandAndSliceTogether) {
    SmartPtr<Animation> pHud = s_pApp->getAnimation("clock.anim");
    const String sSeq = pHud->getDefaultSequence();
    for (int k = 0; k <= 20; ++k) {
        expectClockShows(*pHud->getFrameImage(sSeq.c_str(), k), k / 20.0,
                         "clock.anim frame " + std::to_string(k));
        expectClockShows(*s_pApp->getImage(("clock_" + std::to_string(k)).c_str()), k / 20.0,
                         "clock_" + std::to_string(k));
    }
    const std::pair<const char*, int> kMenu[] = {
        {"clock_1", 3}, {"clock_b", 5}, {"clock_c", 10}, {"clock_d", 15}};
    SmartPtr<Image> pFace = s_pApp->getImage("clock")->clone();
    pFace->setInsPoint(0, 0);
    for (const auto& picture : kMenu) {
        SmartPtr<Image> pPicture = s_pApp->getImage(picture.first)->clone();
        pPicture->setInsPoint(0, 0);
        pPicture->blit(pFace.get(), 0, 0);
        expectClockShows(*pPicture, picture.second / 60.0,
                         std::string(picture.first) + ", " + std::to_string(picture.second) + " minutes");
    }
}

// An animation's sequence the game plays: its name, the least number of frames, and whether
// it must end (the game waits for it to stop).
struct SequenceNeed {
    std::string sSeq; // "" for the default sequence
    int nMinFrames;
    bool bMustEnd;
};

struct AnimationNeed {
    const char* pName;
    std::vector<SequenceNeed> seqs;
};

std::vector<SequenceNeed> mugSequences(int nCanonical) {
    std::vector<SequenceNeed> seqs;
    for (const char* pWord : {"vacio", "medio", "lleno", "espuma", "limpio"}) {
        seqs.push_back({std::string("stand_") + pWord, 4, false});
    }
    for (const char* pWord : {"vacio", "medio", "lleno", "espuma"}) {
        seqs.push_back({std::string("drink_") + pWord, 1, false});
    }
    seqs.push_back({"canonical", nCanonical, false});
    return seqs;
}

TEST_F(ContentTest, AnimationsHaveTheSequencesTheGamePlays) {
    const std::vector<AnimationNeed> needs = {
        {"jarro.anim", mugSequences(5)},
        {"cafe.anim", mugSequences(3)},
        {"blink.anim", {{"", 1, true}}},
        {"jarro_brillo.anim", {{"", 1, false}}},
        {"posavasos0.anim", {{"", 1, false}, {"highlight", 1, false}}},
        {"posavasos1.anim", {{"", 1, false}, {"highlight", 1, false}}},
        {"bonus_money.anim", {{"", 1, false}}},
        {"bonus_gold.anim", {{"", 1, false}}},
        {"bonus_silver.anim", {{"", 1, false}}},
        {"bonus_bubble.anim", {{"", 1, false}}},
        {"clock.anim", {{"", 21, false}}},
        {"walk_marker.anim", {{"", 1, false}}},
        {"tutorial_marker.anim", {{"point_r", 1, false}, {"point_l", 1, false}}},
        {"snaps_bar.anim", {{"", 1, false}}},
        {"snaps_disco.anim", {{"", 1, false}}},
        {"snaps_rest.anim", {{"", 1, false}}},
        {"snaps_playa.anim", {{"", 1, false}}},
    };
    for (const AnimationNeed& need : needs) {
        SCOPED_TRACE(need.pName);
        SmartPtr<Animation> pAnim;
        ASSERT_NO_THROW(pAnim = s_pApp->getAnimation(need.pName));
        for (const SequenceNeed& seq : need.seqs) {
            String sSeq = !seq.sSeq.empty() ? String(seq.sSeq.c_str()) : pAnim->getDefaultSequence();
            SCOPED_TRACE(sSeq.c_str());
            ASSERT_TRUE(pAnim->hasSequence(sSeq.c_str()));
            EXPECT_GE(pAnim->getFrameCount(sSeq.c_str()), seq.nMinFrames);
            if (seq.bMustEnd) {
                EXPECT_FALSE(pAnim->getSequenceLoop(sSeq.c_str()));
            }
        }
    }
    // A free coaster glows only while highlighted.
    for (const char* pName : {"posavasos0.anim", "posavasos1.anim"}) {
        EXPECT_STRNE("highlight", s_pApp->getAnimation(pName)->getDefaultSequence().c_str()) << pName;
    }
    // The hand indicators show exactly the canonical frames.
    EXPECT_EQ(5, s_pApp->getAnimation("jarro.anim")->getFrameCount("canonical"));
    EXPECT_EQ(3, s_pApp->getAnimation("cafe.anim")->getFrameCount("canonical"));
}

TEST_F(ContentTest, SamplesAndMusicDecode) {
    ASSERT_TRUE(s_pApp->isAudioAvailable()) << "SDL's dummy audio driver should open";
    for (const char* pName : {"snd_sitglas", "snd_stars", "snd_wash", "snd_pickup", "snd_beer", "snd_coffee",
                              "snd_register", "snd_powerup", "snd_gong", "snd_clocktick", "snd_mistake"}) {
        EXPECT_NO_THROW(s_pApp->getSample(pName)) << pName;
    }
    for (const char* pName : {"logo", "st_intro", "st_story"}) {
        EXPECT_NO_THROW(s_pApp->getMusic(pName)) << pName;
    }
}

// The scene files' own names: every picture, tile set and animation they load, the music
// they play, and a "highlight" sequence on every animation a tap, machine or washer shows.
// The lines of a scene file split into tokens (comments and blank lines left out), the command
// lower-cased; empty when the game has no such scene.
std::vector<std::vector<std::string>> sceneTokens(GameApp& app, const char* pScene) {
    std::vector<std::vector<std::string>> lines;
    if (!app.hasResource(pScene)) {
        return lines;
    }
    SmartPtr<ORV::Resource> pRes = app.getResource(pScene);
    std::stringstream text(std::string(static_cast<const char*>(pRes->getData()), pRes->getSize()));
    std::string sLine;
    while (std::getline(text, sLine)) {
        std::stringstream words(sLine.substr(0, sLine.find('#')));
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) {
            tokens.push_back(w);
        }
        if (!tokens.empty()) {
            tokens[0] = lower(tokens[0]);
            lines.push_back(tokens);
        }
    }
    return lines;
}

const char* const kSceneFiles[] = {"bar.scene", "disco.scene", "restaurant.scene", "playa.scene"};

TEST_F(ContentTest, EverySceneFileFindsWhatItLoads) {
    int nScenes = 0;
    for (const char* pScene : kSceneFiles) {
        SCOPED_TRACE(pScene);
        std::vector<std::vector<std::string>> lines = sceneTokens(*s_pApp, pScene);
        if (lines.empty()) {
            continue;
        }
        ++nScenes;
        std::map<std::string, std::string> spriteAnims; // sprite name -> animation
        for (const std::vector<std::string>& tokens : lines) {
            if (tokens.size() < 2) {
                continue;
            }
            const std::string& sCmd = tokens[0];
            SCOPED_TRACE(tokens[0] + " " + tokens[1]);
            if (sCmd == "image") {
                EXPECT_NO_THROW(s_pApp->getImage(tokens[1].c_str()));
            } else if (sCmd == "background") {
                EXPECT_TRUE(s_pApp->imageExists((tokens[1] + "1").c_str()));
            } else if (sCmd == "animation") {
                EXPECT_NO_THROW(s_pApp->getAnimation(tokens[1].c_str()));
            } else if (sCmd == "soundtrack") {
                EXPECT_NO_THROW(s_pApp->getMusic(tokens[1].c_str()));
            } else if (sCmd == "animsprite" && tokens.size() >= 6) {
                spriteAnims[tokens[5]] = tokens[1];
            } else if (sCmd == "actionspot" &&
                       (lower(tokens[1]) == "filler" || lower(tokens[1]) == "washer")) {
                size_t nSprite = lower(tokens[1]) == "filler" ? 11 : 7;
                ASSERT_GT(tokens.size(), nSprite);
                ASSERT_TRUE(spriteAnims.count(tokens[nSprite]));
                SmartPtr<Animation> pAnim = s_pApp->getAnimation(spriteAnims[tokens[nSprite]].c_str());
                EXPECT_TRUE(pAnim->hasSequence("highlight"));
                // Shown still until highlighted: the default look is never the glow.
                EXPECT_STRNE("highlight", pAnim->getDefaultSequence().c_str());
            }
        }
    }
    EXPECT_EQ(4, nScenes);
}

// The screen rectangle an image covers when placed at (x, y) by its insertion point (ix, iy).
Rect placed(Image& image, int nX, int nY, int nInsX, int nInsY) {
    return Rect(nX - nInsX, nY - nInsY, nX - nInsX + image.getWidth(), nY - nInsY + image.getHeight());
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The union of the stored pixels' rectangles of every frame of the animation's sequences (all of
// them for an empty list), placed at (x, y).
Rect animationArea(GameApp& app, const std::string& sAnim, const std::vector<std::string>& seqs, int nX,
                   int nY) {
    SmartPtr<Animation> pAnim = app.getAnimation(sAnim.c_str());
    std::vector<std::string> names = seqs;
    if (names.empty()) {
        ORV::List<String> lNames = pAnim->getSequenceNames();
        for (int i = 0; i < lNames.getLength(); ++i) {
            names.push_back(lNames.get(i).c_str());
        }
    }
    Rect area;
    bool bFirst = true;
    for (const std::string& sSeq : names) {
        for (int i = 0; pAnim->hasSequence(sSeq.c_str()) && i < pAnim->getFrameCount(sSeq.c_str()); ++i) {
            // The pixels the frame stores (a packed frame keeps only its drawn part).
            const Rect pixels = pAnim->getFrame(sSeq.c_str(), i)->getImage()->getPixelRect();
            Rect r(nX + pixels.left, nY + pixels.top, nX + pixels.right, nY + pixels.bottom);
            area = bFirst ? r
                          : Rect(std::min(area.left, r.left), std::min(area.top, r.top),
                                 std::max(area.right, r.right), std::max(area.bottom, r.bottom));
            bFirst = false;
        }
    }
    return area;
}

TEST_F(ContentTest, NoPropLiesOverACustomer) {
    // Where every customer of a workplace is drawn while it sits at its spot (the body and arm
    // pictures of its standing, calling and drinking poses, a served beer or coffee on the
    // counter in front of it, the money it leaves), no picture of the scene that overlaps it may
    // lie above it: the scenery's z is below the customers' row there.
    const std::vector<std::string> kPoses = {"body_stand", "arm_stand",  "body_call",
                                             "arm_call",   "body_drink", "arm_drink"};
    for (const char* pScene : kSceneFiles) {
        SCOPED_TRACE(pScene);
        std::vector<std::vector<std::string>> lines = sceneTokens(*s_pApp, pScene);
        ASSERT_FALSE(lines.empty());
        const std::string sScene = std::string(pScene).substr(0, std::string(pScene).find('.'));
        // The props: every picture the scene places, with its rectangle and z.
        struct Prop {
            std::string sWhat;
            Rect area;
            int nZ;
        };
        std::vector<Prop> props;
        std::map<std::string, std::pair<int, int>> insPoints; // set by "inspos" lines
        int nRow = 0, nDepth = 0, nSpots = 0;
        for (const std::vector<std::string>& t : lines) {
            const std::string& c = t[0];
            auto number = [&](size_t i) { return i < t.size() ? std::atoi(t[i].c_str()) : 0; };
            if (c == "inspos" && t.size() >= 4) {
                SmartPtr<Image> pImage = s_pApp->getImage(t[3].c_str());
                int nX = t[1] == "center"  ? pImage->getWidth() / 2
                         : t[1] == "right" ? pImage->getWidth()
                                           : number(1);
                int nY = t[2] == "center"   ? pImage->getHeight() / 2
                         : t[2] == "bottom" ? pImage->getHeight()
                                            : number(2);
                insPoints[t[3]] = {nX, nY};
            } else if (c == "sprite" && t.size() >= 5) {
                SmartPtr<Image> pImage = s_pApp->getImage(t[1].c_str());
                std::pair<int, int> ins =
                    insPoints.count(t[1]) ? insPoints[t[1]]
                                          : std::make_pair(pImage->getInsPointX(), pImage->getInsPointY());
                props.push_back({"sprite " + t[1],
                                 placed(*pImage, number(2), number(3), ins.first, ins.second), number(4)});
            } else if (c == "animsprite" && t.size() >= 5) {
                props.push_back({"animsprite " + t[1], animationArea(*s_pApp, t[1], {}, number(2), number(3)),
                                 number(4)});
            } else if (c == "actionspot" && t.size() >= 8 && t[1] == "glassspot") {
                // The coaster 2 below the spot's z, its mug at the z.
                props.push_back({"coaster",
                                 animationArea(*s_pApp, "posavasos0.anim", {}, number(2), number(3)),
                                 number(4) - 2});
                if (t.size() >= 9) {
                    props.push_back({"mug on a coaster",
                                     animationArea(*s_pApp, t[8] == "coffee" ? "cafe.anim" : "jarro.anim",
                                                   {"stand_limpio"}, number(2), number(3)),
                                     number(4)});
                }
            } else if (c == "charposy") {
                nRow = number(1);
            } else if (c == "chardepth") {
                nDepth = number(1);
            } else if (c == "charspots") {
                nSpots = 7;
            }
        }
        ASSERT_GT(nSpots, 0);
        // The customers of the workplace's table.
        std::vector<std::string> types;
        SmartPtr<ORV::Resource> pTable = s_pApp->getResource(("chars_" + sScene + "_0").c_str());
        std::stringstream table(std::string(static_cast<const char*>(pTable->getData()), pTable->getSize()));
        for (std::string sLine; std::getline(table, sLine);) {
            std::stringstream words(sLine.substr(0, sLine.find('#')));
            std::string sType;
            if (words >> sType) {
                types.push_back(sType);
            }
        }
        ASSERT_FALSE(types.empty());
        for (int i = 0; i < nSpots; ++i) {
            // The customers sit 90 px apart from x 45; a served mug stands with its bottom 25 px
            // below the row, a spot's own mug in the middle of its column (a seventh of the screen
            // wide), and the money a customer leaves 20 px right of its mug and 12 px lower.
            const int nX = 45 + 90 * i, nSpotX = 640 / 7 / 2 + i * (640 / 7);
            Rect area = animationArea(*s_pApp, "jarro.anim", {"stand_espuma"}, nX, nRow + 25);
            for (const Rect& mug : {animationArea(*s_pApp, "cafe.anim", {"stand_medio"}, nX, nRow + 25),
                                    animationArea(*s_pApp, "jarro.anim", {"stand_espuma"}, nSpotX, nRow + 25),
                                    animationArea(*s_pApp, "cash.anim", {}, nX + 20, nRow + 25 + 12)}) {
                area = Rect(std::min(area.left, mug.left), std::min(area.top, mug.top),
                            std::max(area.right, mug.right), std::max(area.bottom, mug.bottom));
            }
            for (const std::string& sType : types) {
                Rect body = animationArea(*s_pApp, "ch_" + sType + ".anim", kPoses, nX, nRow);
                area = Rect(std::min(area.left, body.left), std::min(area.top, body.top),
                            std::max(area.right, body.right), std::max(area.bottom, body.bottom));
            }
            for (const Prop& prop : props) {
                EXPECT_FALSE(overlap(prop.area, area) && prop.nZ >= nDepth)
                    << prop.sWhat << " at z " << prop.nZ << " (" << prop.area.left << ", " << prop.area.top
                    << ", " << prop.area.right << ", " << prop.area.bottom << ") over the customer of spot "
                    << i << " (" << area.left << ", " << area.top << ", " << area.right << ", " << area.bottom
                    << ")";
            }
        }
    }
}

TEST_F(ContentTest, TheThemeHasEveryStyleAndFontTheGameAsksFor) {
    for (const char* pStyle : {"", "PaperButtonLong", "PaperButton", "LongButton"}) {
        EXPECT_TRUE(s_pTheme->hasButtonStyle(pStyle)) << pStyle;
    }
    EXPECT_TRUE(s_pTheme->hasFrameStyle(""));
    for (const char* pFont : {"Theme::Default", "Theme::Button", "Theme::DialogTitle", "Rovia::Tutorial",
                              "Rovia::Copyright", "Rovia::ModeDescLabel", "Rovia::Story", "Rovia::CardValue",
                              "Rovia::NoteTitle", "Rovia::NoteText"}) {
        SCOPED_TRACE(pFont);
        ASSERT_TRUE(s_pTheme->hasFont(pFont));
        SmartPtr<Font> pFontObj = s_pTheme->getFont(pFont);
        // TrueType from the archive (the copyright line is shrunk to fit, which only a sized
        // font can do).
        ORV::List<String> lArgs = pFontObj->getFactoryArgs();
        ASSERT_GE(lArgs.getLength(), 2);
        EXPECT_TRUE(kFonts.count(lower(lArgs[0].c_str()))) << lArgs[0].c_str();
        EXPECT_GT(pFontObj->getTextWidth("Rovia $0123456789_"), 0);
    }
    EXPECT_NE(nullptr, s_pTheme->getDefaultCursor().get());
}

// ---- String tables ----

// The printf conversions of a text, one letter each: "d" for an integer, "s" for a string,
// "?" for anything else.
std::string conversions(const std::string& sText) {
    std::string sOut;
    std::regex conv("%([-+ #0]*[0-9]*(\\.[0-9]+)?)(hh|h|ll|l|z)?([a-zA-Z%])");
    for (auto it = std::sregex_iterator(sText.begin(), sText.end(), conv); it != std::sregex_iterator();
         ++it) {
        char c = (*it)[4].str()[0];
        if (c == '%') {
            continue;
        }
        sOut += std::string("diuxXoc").find(c) != std::string::npos ? 'd' : c == 's' ? 's' : '?';
    }
    return sOut;
}

std::vector<std::string> numbered(const std::string& sPrefix, int nFirst, int nLast) {
    std::vector<std::string> keys;
    for (int i = nFirst; i <= nLast; ++i) {
        keys.push_back(sPrefix + std::to_string(i));
    }
    return keys;
}

TEST_F(ContentTest, EveryKeyIsThereAndFormatStringsTakeWhatTheCodePasses) {
    std::vector<std::string> keys = {"Caption",
                                     "CaptionLoading",
                                     "TipToExit",
                                     "SPD_SelectProfile",
                                     "SPD_CreateNew",
                                     "SPD_Up",
                                     "SPD_Down",
                                     "SPD_Select",
                                     "SPD_Delete",
                                     "SPD_Cancel",
                                     "SPD_DeleteProfile",
                                     "SPD_ConfirmDelete",
                                     "SPD_BtnConfirmDelete",
                                     "SPD_BtnCancelDelete",
                                     "CPD_CreateProfile",
                                     "CPD_EnterYourName",
                                     "CPD_OK",
                                     "CPD_Cancel",
                                     "yes",
                                     "no",
                                     "ok",
                                     "SAD_Title",
                                     "SAD_MainText",
                                     "SAD_Continue",
                                     "SAD_StartNew",
                                     "SAD_Cancel",
                                     "GOD_SoundVolume",
                                     "GOD_MusicVolume",
                                     "GOD_FullScreen",
                                     "GOD_Windowed",
                                     "GOD_BtnContinue",
                                     "GOD_BtnExit",
                                     "GOD_BtnOK",
                                     "GOD_CantToggle",
                                     "credits",
                                     "AboutVerFmt",
                                     "Copyright",
                                     "CredLibraries",
                                     "ModeNone",
                                     "ModeStory",
                                     "ModeTimed",
                                     "ModeFreePlay",
                                     "WelcomeFmt",
                                     "SaveNoteTitle",
                                     "SaveNoteText",
                                     "SaveLostText",
                                     "career",
                                     "timed",
                                     "freeplay",
                                     "viewphoto",
                                     "options",
                                     "tutorial",
                                     "exit",
                                     "back",
                                     "Welcome",
                                     "WaitForURL",
                                     "ToUnpause",
                                     "PowerupTimestop",
                                     "PowerupHappyHour",
                                     "PowerupSoapHands",
                                     "PowerupCoffeePill",
                                     "StatTimePlayed",
                                     "CleanGlassCount",
                                     "continue",
                                     "Needed",
                                     "Savings",
                                     "WeekSingle",
                                     "WeekPlural",
                                     "go",
                                     "CutFired"};
    for (const char* pFamily : {"ECD_QueryExit"}) {
        for (const std::string& k : numbered(pFamily, 0, 4)) {
            keys.push_back(k);
        }
    }
    for (const char* pFamily : {"ILLeft", "ILMiss", "ILColl", "ILNeed", "CutIntro", "CutBarToDisco",
                                "CutDiscoToRest", "CutRestToBeach"}) {
        for (const std::string& k : numbered(pFamily, 1, 4)) {
            keys.push_back(k);
        }
    }
    for (int w = 1; w <= 4; ++w) {
        for (const std::string& k : numbered("ILGoal" + std::to_string(w) + "_", 1, 4)) {
            keys.push_back(k);
        }
    }
    for (const std::string& k : numbered("Scene", 0, 3)) {
        keys.push_back(k);
    }
    for (const std::string& k : numbered("CutEnding", 1, 13)) {
        keys.push_back(k);
    }
    for (const char* pStep : {"TakeGlass", "PutGlass", "FillGlass", "WaitCust", "ServeBeer", "WaitBeer",
                              "CleanMug", "TakeCup", "WaitCoffee", "Collect"}) {
        keys.push_back(std::string("Tut") + pStep);
        keys.push_back(std::string("Tsh") + pStep);
    }
    for (const char* pKey : {"TutCashDesc", "TutBonusDesc", "TutEndText", "TshFillCup"}) {
        keys.push_back(pKey);
    }
    for (const std::string& sKey : keys) {
        EXPECT_TRUE(s_strings.count(upper(sKey))) << sKey;
        EXPECT_FALSE(s_strings.count(upper(sKey)) && text(sKey).empty()) << sKey;
    }

    // What the code hands to each format string.
    std::map<std::string, std::string> formats = {{"WelcomeFmt", "s"},       {"StatTimePlayed", "dd"},
                                                  {"CleanGlassCount", "dd"}, {"AboutVerFmt", "ddd"},
                                                  {"SaveNoteText", "s"},     {"SaveLostText", "s"}};
    for (int i = 1; i <= 4; ++i) {
        formats["ILLeft" + std::to_string(i)] = "ds";
        formats["ILColl" + std::to_string(i)] = "d";
        formats["ILNeed" + std::to_string(i)] = "d";
    }
    for (const auto& f : formats) {
        EXPECT_EQ(f.second, conversions(text(f.first))) << f.first << ": " << text(f.first);
    }
    // Texts shown as they are must not look like format strings to a reader of the tables either.
    for (const std::string& sKey : keys) {
        if (!formats.count(sKey) && s_strings.count(upper(sKey))) {
            EXPECT_EQ("", conversions(text(sKey))) << sKey;
        }
    }
    // The tutorial dialog shows the power-up icons for a text that ends in the marker.
    EXPECT_EQ("<POWERUPS>", text("TutBonusDesc").substr(text("TutBonusDesc").size() - 10));
}

TEST_F(ContentTest, TextsFitTheLabelsThatShowThem) {
    auto lines = [](const char* pFont, const std::string& sText, int nWidth) {
        return s_pTheme->getFont(pFont)->wrapText(sText.c_str(), nWidth).getLength();
    };
    // One-line labels: the tutorial hints and the story captions, 630 px wide.
    for (const auto& entry : s_strings) {
        const std::string& sKey = entry.first;
        if (sKey.compare(0, 3, "TSH") == 0) {
            EXPECT_EQ(1, lines("Rovia::Tutorial", entry.second, 630)) << sKey;
        } else if (sKey.compare(0, 3, "CUT") == 0) {
            EXPECT_EQ(1, lines("Rovia::Story", entry.second, 630)) << sKey;
        }
    }
    for (const char* pKey :
         {"PowerupTimestop", "PowerupHappyHour", "PowerupSoapHands", "PowerupCoffeePill"}) {
        EXPECT_LE(lines("Theme::Default", text(pKey), 500), 2) << pKey;
    }
    EXPECT_LE(lines("Theme::Default", text("TipToExit"), 300), 3);
    int nPaper = s_pApp->getImage("cork_pap_grande")->getWidth() - 20;
    for (const char* pKey : {"ModeNone", "ModeStory", "ModeTimed", "ModeFreePlay"}) {
        EXPECT_LE(lines("Rovia::ModeDescLabel", text(pKey), nPaper), 4) << pKey;
    }
    // The back-from-the-web text keeps the label made for the waiting text.
    EXPECT_LE(lines("Theme::Default", text("ToUnpause"), 500),
              lines("Theme::Default", text("WaitForURL"), 500));
    // The copyright fits its 210 x 60 box in two lines (before any shrinking).
    EXPECT_LE(lines("Rovia::Copyright", text("Copyright"), 210), 2);
    // The heading of the note about refused saves fits between its pins (its text, with the
    // folder, is checked on the menu).
    EXPECT_LE(s_pTheme->getFont("Rovia::NoteTitle")->getTextWidth(text("SaveNoteTitle").c_str()),
              SaveNote::kWritingRight - SaveNote::kWritingLeft);

    // The board's note: every combination of the four variants of each sentence, with a long day
    // count and large sums, in 13 lines of 180 px.
    auto fill = [](const std::string& sFormat, int nValue, const char* pWord) {
        char buf[512];
        if (pWord != nullptr) {
            std::snprintf(buf, sizeof buf, sFormat.c_str(), nValue, pWord);
        } else {
            std::snprintf(buf, sizeof buf, sFormat.c_str(), nValue);
        }
        return std::string(buf);
    };
    int nWorst = 0;
    for (int w = 1; w <= 4; ++w) {
        for (int a = 1; a <= 4; ++a) {
            for (int b = 1; b <= 4; ++b) {
                for (int c = 1; c <= 4; ++c) {
                    for (int d = 1; d <= 4; ++d) {
                        for (int g = 1; g <= 4; ++g) {
                            std::string sNote =
                                fill(text("ILLeft" + std::to_string(a)), 888, text("WeekPlural").c_str()) +
                                " " + text("ILMiss" + std::to_string(b)) + "\n\n" +
                                fill(text("ILColl" + std::to_string(c)), 149999, nullptr) + " " +
                                fill(text("ILNeed" + std::to_string(d)), 149999, nullptr) + " " +
                                text("ILGoal" + std::to_string(w) + "_" + std::to_string(g));
                            nWorst = std::max(nWorst, lines("Theme::Default", sNote, 180));
                        }
                    }
                }
            }
        }
    }
    EXPECT_LE(nWorst, 13);
}

// Texts that name things the player sees or does: the tutorial calls the beer mug by one name
// in every step (the day's HUD and statistics say "mug" too), the fired caption tells where the
// difficulty is lowered, and the ending's last caption says that the story is complete.
TEST_F(ContentTest, TextsNameThingsTheWayTheGameShowsThem) {
    for (const auto& entry : s_strings) {
        if (entry.first.compare(0, 3, "TUT") == 0 || entry.first.compare(0, 3, "TSH") == 0) {
            EXPECT_EQ(std::string::npos, lower(entry.second).find("glass"))
                << entry.first << ": " << entry.second;
        }
    }
    EXPECT_NE(std::string::npos, text("CutFired").find("Options")) << text("CutFired");
    EXPECT_NE(std::string::npos, text("CutEnding13").find("story is complete")) << text("CutEnding13");
}

// Each workplace goes by one name: the week card's name (Scene0..Scene3) is the title the menu
// shows over the workplace's picture (a text picture drawn from the labels list beside the
// tables), and every text that uses the name's own word ("Barrel", "Palms"...) says the whole
// name, so that no text calls a workplace something the others do not.
TEST_F(ContentTest, EachWorkplaceGoesByOneNameEverywhere) {
    std::map<std::string, std::string> labels; // picture -> its text
    std::ifstream list(std::string(QOX_SOURCE_DIR) + "/qox/content/src/text/labels.txt");
    for (std::string sLine; std::getline(list, sLine);) {
        std::smatch m;
        if (std::regex_match(sLine, m, std::regex("\\s*(\\w+)\\s+\\w+\\s+([^#]*?)\\s*(#.*)?"))) {
            labels[m[1]] = m[2];
        }
    }
    const char* const apTitles[] = {"text_bar", "text_disco", "text_restaurant", "text_beach"};
    for (int i = 0; i < 4; ++i) {
        const std::string sName = text("Scene" + std::to_string(i));
        SCOPED_TRACE(sName);
        ASSERT_TRUE(labels.count(apTitles[i])) << apTitles[i];
        EXPECT_EQ(sName, labels[apTitles[i]]) << "the menu's title picture " << apTitles[i];
        // The name without its article, and its last word, capitalised as a name (the ending's
        // "palms" are trees).
        const std::string sBare = sName.compare(0, 4, "The ") == 0 ? sName.substr(4) : sName;
        const std::string sWord = sBare.substr(sBare.rfind(' ') + 1);
        for (const auto& entry : s_strings) {
            if (entry.second.find(sWord) != std::string::npos) {
                EXPECT_NE(std::string::npos, entry.second.find(sBare)) << entry.first << ": " << entry.second;
            }
        }
    }
}

} // namespace
