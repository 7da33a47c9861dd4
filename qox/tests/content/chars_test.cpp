// The characters' animations as the game loads them: every script in the committed content
// folders goes through GameApp's animation loader over folder resource providers, with real
// SDL_image decoding. Checked: every sequence the waitress, the customers and their props are
// played by, the sequences that must end, the frame properties the bar reads ("doaction",
// "mugx"/"mugy" on every frame that shows a held mug, "dodrink" and "mug"), that a held mug
// sits at a drawn hand, and that every customer type named by a customer table has its
// animation. A contact sheet of the waitress from four headings and of every customer type is
// written into the test output.
#include "fenlow/animation/animation.h"
#include "fenlow/animation/animationrw.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/sdl/sdl_image.h"
#include "orv2/resource.h"
#include "support/sdl_image_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;

namespace {

namespace fs = std::filesystem;

const char* const kHeadings[] = {"n", "e", "s", "w"};
const char* const kHands[] = {"left", "right"};
const char* const kLoads[] = {"empty", "full"};
const char* const kActions[] = {"serve", "fill", "take", "wash"};
const char* const kWaitresses[] = {"b_rovia.anim", "d_rovia.anim", "r_rovia.anim", "p_rovia.anim"};
const char* const kStates[] = {"entering", "stand", "call", "drink", "drunk", "exiting"};
// A held mug's z relative to its arm, by heading.
const int kHeldMugZ[] = {-4, -1, 1, -1};

fs::path contentData() {
    return fs::path(QOX_SOURCE_DIR) / "qox" / "content" / "data";
}

// Every archive folder of the content, in name order.
std::vector<fs::path> archiveFolders() {
    std::vector<fs::path> folders;
    if (fs::is_directory(contentData())) {
        for (const auto& entry : fs::directory_iterator(contentData())) {
            if (entry.is_directory()) {
                folders.push_back(entry.path());
            }
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The files of the content folders whose names start with the prefix.
std::vector<fs::path> contentFiles(const std::string& sPrefix) {
    std::vector<fs::path> files;
    for (const fs::path& folder : archiveFolders()) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind(sPrefix, 0) == 0) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The type names of a customer table: the first token of every line that is not a comment.
std::vector<std::string> tableTypes(const fs::path& path) {
    std::vector<std::string> types;
    std::istringstream in(qoxtest::readFileBytes(path.string()));
    std::string sLine;
    while (std::getline(in, sLine)) {
        sLine = sLine.substr(0, sLine.find('#'));
        std::istringstream words(sLine);
        std::string sName;
        if (words >> sName) {
            types.push_back(sName);
        }
    }
    return types;
}

// Every customer type named by any customer table, and the scenes that name it.
std::map<std::string, std::set<std::string>> typesInTables() {
    std::map<std::string, std::set<std::string>> types;
    for (const fs::path& table : contentFiles("chars_")) {
        std::string sFile = table.filename().string();
        std::string sScene = sFile.substr(6, sFile.rfind('_') - 6);
        for (const std::string& sType : tableTypes(table)) {
            types[sType].insert(sScene);
        }
    }
    return types;
}

std::vector<std::string> customerTypes() {
    std::vector<std::string> types;
    for (const fs::path& anim : contentFiles("ch_")) {
        std::string sFile = anim.filename().string();
        if (anim.extension() == ".anim") {
            types.push_back(sFile.substr(3, sFile.size() - 3 - 5));
        }
    }
    return types;
}

// The game's resource lookup over the committed content folders.
class CharsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : archiveFolders()) {
            m_app.app().addResourceProvider(new ORV::FilesystemResourceProvider(folder.string().c_str()),
                                            false);
        }
    }

    SmartPtr<Animation> anim(const std::string& sName) { return m_app.app().getAnimation(sName.c_str()); }

    qoxtest::SdlImageApp m_app;
};

// The frame's own property (not inherited from its sequence or the animation).
bool ownProp(SmartPtr<Animation> pAnim, const std::string& sSeq, int nFrame, const char* pName) {
    return pAnim->getFrame(sSeq.c_str(), nFrame)->hasProp(pName, false);
}

int intProp(SmartPtr<Animation> pAnim, const std::string& sSeq, int nFrame, const char* pName) {
    return std::atoi(pAnim->getFrameProp(sSeq.c_str(), nFrame, pName).c_str());
}

// The frames of a sequence carrying their own property.
std::vector<int> framesWith(SmartPtr<Animation> pAnim, const std::string& sSeq, const char* pName) {
    std::vector<int> frames;
    for (int i = 0; i < pAnim->getFrameCount(sSeq.c_str()); ++i) {
        if (ownProp(pAnim, sSeq, i, pName)) {
            frames.push_back(i);
        }
    }
    return frames;
}

// Whether the frame's picture has a drawn pixel within nRadius of the canvas point.
bool drawnNear(SmartPtr<Image> pImage, int nX, int nY, int nRadius) {
    SmartPtr<Image> pShown = pImage->clone();
    pShown->materialize();
    for (int y = nY - nRadius; y <= nY + nRadius; ++y) {
        for (int x = nX - nRadius; x <= nX + nRadius; ++x) {
            if ((x - nX) * (x - nX) + (y - nY) * (y - nY) <= nRadius * nRadius &&
                !pShown->isTransparentAt(x, y, 128)) {
                return true;
            }
        }
    }
    return false;
}

// Each frame of an arm sequence that shows a held mug, for the waitress: the whole of every
// full-handed pose, fill and wash; a serve up to its action frame; a take from its action frame.
std::vector<int> heldMugFrames(SmartPtr<Animation> pAnim, const std::string& sSeq) {
    int nFrames = pAnim->getFrameCount(sSeq.c_str());
    std::vector<int> all;
    for (int i = 0; i < nFrames; ++i) {
        all.push_back(i);
    }
    std::vector<int> act = framesWith(pAnim, sSeq, "doaction");
    if (sSeq.rfind("serve_", 0) == 0 && !act.empty()) {
        all.resize(act.front() + 1);
    } else if (sSeq.rfind("take_", 0) == 0 && !act.empty()) {
        all.erase(all.begin(), all.begin() + act.front());
    }
    return all;
}

TEST_F(CharsTest, TheWaitressHasEverySequenceWithItsFramePropertiesInEveryWorkplace) {
    for (const char* pName : kWaitresses) {
        SCOPED_TRACE(pName);
        SmartPtr<Animation> pAnim = anim(pName);
        std::vector<std::string> held; // arm sequences shown with a mug in the hand
        int nSequences = 0;
        for (const char* h : kHeadings) {
            std::string sH = h;
            std::vector<std::string> body = {"stand_" + sH + "_main", "walk_" + sH + "_main_right",
                                             "walk_" + sH + "_main_left"};
            for (const char* hand : kHands) {
                body.push_back("stand_" + sH + "_arm_idle_" + hand);
                for (const char* load : kLoads) {
                    std::string sStand = "stand_" + sH + "_arm_" + load + "_" + hand;
                    body.push_back(sStand);
                    for (const char* fb : {"front", "back"}) {
                        std::string sWalk = "walk_" + sH + "_arm_" + load + "_" + hand + "_" + fb;
                        body.push_back(sWalk);
                        // A step's arms end with the step; the front swing is also the gesture
                        // that answers a click without a target.
                        EXPECT_FALSE(pAnim->getSequenceLoop(sWalk.c_str())) << sWalk;
                        if (std::string(load) == "full") {
                            held.push_back(sWalk);
                        }
                    }
                    if (std::string(load) == "full") {
                        held.push_back(sStand);
                    }
                }
                for (const char* act : kActions) {
                    std::string sSeq = std::string(act) + "_" + sH + "_" + hand;
                    body.push_back(sSeq);
                    held.push_back(sSeq);
                    // The action takes effect on one frame after the arm has started to move,
                    // and the action state ends with the arm.
                    std::vector<int> frames = framesWith(pAnim, sSeq, "doaction");
                    ASSERT_EQ(1u, frames.size()) << sSeq;
                    EXPECT_GT(frames[0], 0) << sSeq;
                    EXPECT_FALSE(pAnim->getSequenceLoop(sSeq.c_str())) << sSeq;
                }
            }
            for (const std::string& sSeq : body) {
                EXPECT_GT(pAnim->getFrameCount(sSeq.c_str()), 0) << sSeq;
                ++nSequences;
            }
            for (const char* step : {"right", "left"}) {
                std::string sStep = "walk_" + sH + "_main_" + step;
                EXPECT_FALSE(pAnim->getSequenceLoop(sStep.c_str())) << sStep;
            }
        }
        EXPECT_EQ(100, nSequences);
        // Wherever a hand holds a mug, the frame says where the mug goes, and a hand is drawn
        // there (mirrored west pictures included).
        for (const std::string& sSeq : held) {
            for (int i : heldMugFrames(pAnim, sSeq)) {
                int nX = intProp(pAnim, sSeq, i, "mugx");
                int nY = intProp(pAnim, sSeq, i, "mugy");
                ASSERT_NE(0, nY) << sSeq << " frame " << i;
                SmartPtr<Image> pArm = pAnim->getFrameImage(sSeq.c_str(), i);
                EXPECT_TRUE(drawnNear(pArm, nX, nY - 15, 8))
                    << sSeq << " frame " << i << " mug at " << nX << ", " << nY;
            }
        }
    }
}

TEST_F(CharsTest, TheWaitressIsOneFigureOnOneInsertionPoint) {
    // Body and arm sprites stand on one point, and the held mugs are placed from the body's
    // corner: all her pictures share the canvas and insertion point in every workplace.
    SmartPtr<Image> pFirst = anim(kWaitresses[0])->getFrameImage("stand_s_main", 0);
    for (const char* pName : kWaitresses) {
        SmartPtr<Animation> pAnim = anim(pName);
        for (const char* pSeq : {"stand_n_main", "stand_w_main", "walk_e_main_left", "fill_w_left",
                                 "stand_w_arm_full_right", "take_s_right"}) {
            for (int i = 0; i < pAnim->getFrameCount(pSeq); ++i) {
                SmartPtr<Image> pImage = pAnim->getFrameImage(pSeq, i);
                EXPECT_EQ(pFirst->getWidth(), pImage->getWidth()) << pName << " " << pSeq;
                EXPECT_EQ(pFirst->getHeight(), pImage->getHeight()) << pName << " " << pSeq;
                EXPECT_EQ(pFirst->getInsPointX(), pImage->getInsPointX()) << pName << " " << pSeq;
                EXPECT_EQ(pFirst->getInsPointY(), pImage->getInsPointY()) << pName << " " << pSeq;
            }
        }
    }
}

TEST_F(CharsTest, EveryCustomerTypeHasItsStatesADrinkWithOneSipAndAMugPlace) {
    std::vector<std::string> types = customerTypes();
    EXPECT_GE(types.size(), 8u);
    for (const std::string& sType : types) {
        SCOPED_TRACE(sType);
        SmartPtr<Animation> pAnim = anim("ch_" + sType + ".anim");
        for (const char* pState : kStates) {
            std::string sBody = std::string("body_") + pState, sArm = std::string("arm_") + pState;
            EXPECT_GT(pAnim->getFrameCount(sBody.c_str()), 0) << sBody;
            // The body's canvas is where a click finds the customer: it stays within the
            // customer's 90-px column, centred on the seat.
            for (int i = 0; i < pAnim->getFrameCount(sBody.c_str()); ++i) {
                SmartPtr<Image> pBody = pAnim->getFrameImage(sBody.c_str(), i);
                EXPECT_LE(pBody->getWidth(), 90) << sBody << " frame " << i;
                EXPECT_EQ(pBody->getWidth() / 2, pBody->getInsPointX()) << sBody << " frame " << i;
            }
            ASSERT_GT(pAnim->getFrameCount(sArm.c_str()), 0) << sArm;
            // The customer moves on only once the arm has stopped.
            EXPECT_FALSE(pAnim->getSequenceLoop(sArm.c_str())) << sArm;
            // A mug may be held (or given) in any state: every arm frame places it.
            for (int i = 0; i < pAnim->getFrameCount(sArm.c_str()); ++i) {
                EXPECT_NE(0, intProp(pAnim, sArm, i, "mugy")) << sArm << " frame " << i;
            }
        }
        // One sip per drinking sequence (a coffee has only one), on a frame change.
        std::vector<int> sips = framesWith(pAnim, "arm_drink", "dodrink");
        ASSERT_EQ(1u, sips.size());
        EXPECT_GT(sips[0], 0);
        // The mug shows a drinking frame of the mug pictures (1..3) while at the mouth.
        EXPECT_GE(intProp(pAnim, "arm_drink", sips[0], "mug"), 1);
        for (int i = 0; i < pAnim->getFrameCount("arm_drink"); ++i) {
            int nMug = intProp(pAnim, "arm_drink", i, "mug");
            EXPECT_TRUE(nMug >= 0 && nMug <= 3) << "frame " << i << " mug " << nMug;
        }
        // The seat's mug place: the animation's own point, the mug standing 25 px below the
        // row line once the seat adds its 15 px.
        ASSERT_TRUE(pAnim->hasProp("mugx", false));
        ASSERT_TRUE(pAnim->hasProp("mugy", false));
        SmartPtr<Image> pArm = pAnim->getFrameImage("arm_stand", 0);
        EXPECT_EQ(25, std::atoi(pAnim->getProp("mugy").c_str()) + 15 - pArm->getInsPointY());
        EXPECT_EQ(0, std::atoi(pAnim->getProp("mugx").c_str()) - pArm->getInsPointX());
    }
}

TEST_F(CharsTest, ACustomerPreloadedStepByStepIsTheSameAsOneLoadedAtOnce) {
    // The spawner preloads the next customer one loader step per frame and seats it once the
    // animation is cached.
    GameApp& app = m_app.app();
    app.preloadAnimation("ch_preso.anim");
    int nSteps = 0;
    while (!app.hasAnimation("ch_preso.anim") && nSteps < 100000) {
        app.updatePreloading();
        ++nSteps;
    }
    ASSERT_TRUE(app.hasAnimation("ch_preso.anim"));
    EXPECT_GT(nSteps, 1);
    SmartPtr<Animation> pSteps = anim("ch_preso.anim");
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    SmartPtr<Animation> pWhole = pLoader->load("ch_preso.anim");
    ORV::List<String> names = pWhole->getSequenceNames();
    EXPECT_EQ(names.getLength(), pSteps->getSequenceNames().getLength());
    for (int i = 0; i < names.getLength(); ++i) {
        String sSeq = names.get(i);
        const char* pSeq = sSeq.c_str();
        ASSERT_EQ(pWhole->getFrameCount(pSeq), pSteps->getFrameCount(pSeq)) << pSeq;
        for (int f = 0; f < pWhole->getFrameCount(pSeq); ++f) {
            EXPECT_EQ(pWhole->getFrameProp(pSeq, f, "mugy"), pSteps->getFrameProp(pSeq, f, "mugy")) << pSeq;
            EXPECT_EQ(pWhole->getFrameImage(pSeq, f)->getInsPointX(),
                      pSteps->getFrameImage(pSeq, f)->getInsPointX())
                << pSeq;
        }
    }
}

// A day holds every customer type of its workplace at once, so their sheets are packed: each
// frame stores only its drawn pixels (a ".spec" puts them back at their place in the frame's
// canvas), frames keep a transparent pixel between each other so that filtering never reads a
// neighbour, and the sheet has little room besides its frames.
TEST_F(CharsTest, CustomerSheetsArePackedAndEveryFrameKeepsItsCanvas) {
    for (const std::string& sType : customerTypes()) {
        SCOPED_TRACE(sType);
        SmartPtr<Animation> pAnim = anim("ch_" + sType + ".anim");
        std::map<std::string, SmartPtr<Image>> frames;
        ORV::List<String> names = pAnim->getSequenceNames();
        for (int s = 0; s < names.getLength(); ++s) {
            for (int f = 0; f < pAnim->getFrameCount(names.get(s).c_str()); ++f) {
                SmartPtr<Image> pImage = pAnim->getFrameImage(names.get(s).c_str(), f);
                frames[pImage->getName().c_str()] = pImage;
            }
        }
        std::vector<Rect> stored;
        long nStoredArea = 0;
        SmartPtr<Surface> pSheet;
        for (const auto& [sName, pImage] : frames) {
            SCOPED_TRACE(sName);
            // The canvas is the whole cell the frame was drawn in, with the insertion point
            // on the customers' row line.
            EXPECT_EQ(184, pImage->getHeight());
            EXPECT_EQ(119, pImage->getInsPointY());
            int nX = 0, nY = 0, nW = 0, nH = 0;
            pImage->getPixelOffset(nX, nY);
            pImage->getPixelSize(nW, nH);
            ASSERT_TRUE(nX >= 0 && nY >= 0 && nX + nW <= pImage->getWidth() &&
                        nY + nH <= pImage->getHeight());
            // Trimmed: the outer rows and columns of the stored pixels are drawn.
            ASSERT_GT(nW * nH, 0);
            if (nW * nH > 1) {
                EXPECT_FALSE(pImage->isRowTransparent(0, 0));
                EXPECT_FALSE(pImage->isRowTransparent(nH - 1, 0));
                EXPECT_FALSE(pImage->isColumnTransparent(0, 0));
                EXPECT_FALSE(pImage->isColumnTransparent(nW - 1, 0));
            }
            SDLImage* pSdl = dynamic_cast<SDLImage*>(pImage.get());
            ASSERT_NE(nullptr, pSdl);
            if (!pSheet) {
                pSheet = pSdl->getSurface();
            }
            EXPECT_EQ(pSheet.get(), pSdl->getSurface().get()) << "one sheet per customer type";
            int nSX = 0, nSY = 0;
            pImage->getSurfacePosition(nSX, nSY);
            stored.push_back(Rect(nSX, nSY, nSX + nW, nSY + nH));
            nStoredArea += long(nW) * nH;
        }
        for (size_t i = 0; i < stored.size(); ++i) {
            for (size_t j = i + 1; j < stored.size(); ++j) {
                const Rect& a = stored[i];
                const Rect& b = stored[j];
                bool bApart = a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
                EXPECT_TRUE(bApart) << "frames " << i << " and " << j << " touch";
            }
        }
        int nSheetW = 0, nSheetH = 0;
        pSheet->getSize(nSheetW, nSheetH);
        EXPECT_LE(long(nSheetW) * nSheetH, nStoredArea * 5 / 4) << nSheetW << " x " << nSheetH;
    }
}

TEST_F(CharsTest, EveryTypeInTheCustomerTablesHasAnAnimationAndTheTutorialCustomerIsInTheDisco) {
    std::map<std::string, std::set<std::string>> types = typesInTables();
    std::vector<std::string> made = customerTypes();
    for (const auto& entry : types) {
        EXPECT_NE(made.end(), std::find(made.begin(), made.end(), entry.first))
            << "ch_" << entry.first << ".anim for the tables of " << *entry.second.begin();
    }
    if (!types.empty()) {
        EXPECT_EQ(1u, types["preso"].count("disco"));
    }
}

TEST_F(CharsTest, PropsHaveTheFramesAndSequencesTheBarPlays) {
    // The balloon shows frame 0, 1 or 2 by the calls made; the drunk sign plays all the time.
    EXPECT_GE(anim("globos.anim")->getFrameCount(anim("globos.anim")->getDefaultSequence().c_str()), 3);
    SmartPtr<Animation> pDrunk = anim("drunk.anim");
    EXPECT_TRUE(pDrunk->getSequenceLoop(pDrunk->getDefaultSequence().c_str()));
    // Pick-ups play "default" by name and show a random frame of it.
    for (const char* pName :
         {"cash.anim", "powerup_ts.anim", "powerup_hh.anim", "powerup_sh.anim", "powerup_cp.anim"}) {
        EXPECT_GT(anim(pName)->getFrameCount("default"), 0) << pName;
    }
}

// ---- Contact sheet ----

// 24-bit BMP of the image's canvas.
void writeBmp(SmartPtr<Image> pImage, const std::string& sPath) {
    int nW = pImage->getWidth(), nH = pImage->getHeight();
    int nRow = (nW * 3 + 3) & ~3;
    std::string sBytes(54 + nRow * nH, '\0');
    auto put = [&](int nAt, unsigned nValue, int nBytes) {
        for (int i = 0; i < nBytes; ++i) {
            sBytes[nAt + i] = char((nValue >> (8 * i)) & 0xFF);
        }
    };
    sBytes[0] = 'B';
    sBytes[1] = 'M';
    put(2, unsigned(sBytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, unsigned(nW), 4);
    put(22, unsigned(nH), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, unsigned(nRow * nH), 4);
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            Color c = pImage->getPixel(x, y);
            int nAt = 54 + (nH - 1 - y) * nRow + x * 3;
            sBytes[nAt] = char(c.b);
            sBytes[nAt + 1] = char(c.g);
            sBytes[nAt + 2] = char(c.r);
        }
    }
    std::ofstream(sPath, std::ios::binary) << sBytes;
}

TEST_F(CharsTest, ContactSheetOfTheWaitressFromFourHeadingsAndOfEveryCustomer) {
    std::vector<std::string> types = customerTypes();
    const int nCellW = 128, nCellH = 170;
    int nCols = 8;
    int nRows = 4 + int(types.size() + 1) / 2;
    SmartPtr<Image> pSheet = m_app.app().createImage(nCols * nCellW, nRows * nCellH, 1);
    pSheet->fill(Color(214, 200, 172, 255));
    SmartPtr<Animation> pBeer;
    if (m_app.app().hasResource("jarro.anim")) {
        pBeer = anim("jarro.anim");
    }
    // Draws a held mug at the arm frame's point (the mug's own picture when there is one).
    auto drawMug = [&](SmartPtr<Animation> pAnim, const std::string& sSeq, int nFrame, int nLeft, int nTop,
                       int nStandFrame) {
        int nX = nLeft + intProp(pAnim, sSeq, nFrame, "mugx");
        int nY = nTop + intProp(pAnim, sSeq, nFrame, "mugy");
        if (pBeer && pBeer->hasFrame("stand_espuma", nStandFrame)) {
            pSheet->drawImage(pBeer->getFrameImage("stand_espuma", nStandFrame).get(), nX, nY);
            return;
        }
        SmartPtr<Image> pMark = m_app.app().createImage(14, 18, 1);
        pMark->fill(Color(242, 179, 61, 255));
        pMark->setInsPoint(7, 18);
        pSheet->drawImage(pMark.get(), nX, nY);
    };
    // Row per workplace: four headings holding mugs (mug behind the body facing north), then a
    // step, an action and the idle arms.
    int nRow = 0;
    for (const char* pName : kWaitresses) {
        SmartPtr<Animation> pAnim = anim(pName);
        int nCol = 0;
        auto pose = [&](const std::string& sBody, int nBodyFrame, const std::string& sLeft,
                        const std::string& sRight, int nArmFrame, int nHeading, bool bLeftMug,
                        bool bRightMug) {
            int nX = nCol * nCellW + nCellW / 2, nY = nRow * nCellH + nCellH - 14;
            SmartPtr<Image> pBody = pAnim->getFrameImage(sBody.c_str(), nBodyFrame);
            int nLeft = nX - pBody->getInsPointX(), nTop = nY - pBody->getInsPointY();
            const std::string* arms[] = {&sLeft, &sRight};
            bool mugs[] = {bLeftMug, bRightMug};
            // Drawn in the game's z order: the arm tables put one arm behind the body facing
            // east or west, and a held mug behind its arm except facing south.
            int armZ[2] = {(nHeading == 1) ? -1 : 2, (nHeading == 3) ? -1 : 2};
            for (int nLayer = -6; nLayer <= 4; ++nLayer) {
                if (nLayer == 0) {
                    pSheet->drawImage(pBody.get(), nX, nY);
                }
                for (int h = 0; h < 2; ++h) {
                    int nFrame = std::min(nArmFrame, pAnim->getFrameCount(arms[h]->c_str()) - 1);
                    int nMugZ = armZ[h] + kHeldMugZ[nHeading];
                    if (armZ[h] == nLayer) {
                        pSheet->drawImage(pAnim->getFrameImage(arms[h]->c_str(), nFrame).get(), nX, nY);
                    }
                    if (mugs[h] && nMugZ == nLayer) {
                        drawMug(pAnim, *arms[h], nFrame, nLeft, nTop, nHeading);
                    }
                }
            }
            ++nCol;
        };
        for (int h = 0; h < 4; ++h) {
            std::string sH = kHeadings[h];
            pose("stand_" + sH + "_main", 0, "stand_" + sH + "_arm_full_left",
                 "stand_" + sH + "_arm_full_right", 0, h, true, true);
        }
        pose("walk_e_main_right", 2, "walk_e_arm_full_left_front", "walk_e_arm_empty_right_back", 2, 1, true,
             false);
        pose("walk_s_main_left", 1, "walk_s_arm_empty_left_back", "walk_s_arm_full_right_front", 1, 2, false,
             true);
        pose("stand_n_main", 0, "fill_n_left", "stand_n_arm_empty_right", 5, 0, true, false);
        pose("stand_s_main", 0, "stand_s_arm_idle_left", "stand_s_arm_idle_right", 9, 2, false, false);
        ++nRow;
    }
    // Customers, two to a row: waiting, calling, drinking (at the sip) and drunk.
    for (size_t t = 0; t < types.size(); ++t) {
        SmartPtr<Animation> pAnim = anim("ch_" + types[t] + ".anim");
        int nSip = framesWith(pAnim, "arm_drink", "dodrink").front();
        struct Shot {
            const char* pState;
            int nFrame;
        } shots[] = {{"stand", 0}, {"call", 3}, {"drink", nSip}, {"drunk", 3}};
        for (int s = 0; s < 4; ++s) {
            int nX = (int(t % 2) * 4 + s) * nCellW + nCellW / 2;
            int nY = (nRow + int(t / 2)) * nCellH + 130;
            std::string sBody = std::string("body_") + shots[s].pState;
            std::string sArm = std::string("arm_") + shots[s].pState;
            int nBody = std::min(shots[s].nFrame, pAnim->getFrameCount(sBody.c_str()) - 1);
            SmartPtr<Image> pBody = pAnim->getFrameImage(sBody.c_str(), nBody);
            SmartPtr<Image> pArm = pAnim->getFrameImage(sArm.c_str(), shots[s].nFrame);
            pSheet->drawImage(pBody.get(), nX, nY);
            int nLeft = nX - pArm->getInsPointX(), nTop = nY - pArm->getInsPointY();
            bool bDrinking = std::string(shots[s].pState) == "drink";
            if (bDrinking) {
                drawMug(pAnim, sArm, shots[s].nFrame, nLeft, nTop, 1);
            }
            pSheet->drawImage(pArm.get(), nX, nY);
            if (s == 0) {
                drawMug(pAnim, sArm, 0, nLeft, nTop, 1);
            }
        }
    }
    fs::create_directories(QOX_TEST_OUT_DIR);
    std::string sPath = std::string(QOX_TEST_OUT_DIR) + "/chars_contact_sheet.bmp";
    writeBmp(pSheet, sPath);
    EXPECT_EQ(fs::file_size(sPath), 54u + ((nCols * nCellW * 3 + 3) & ~3u) * nRows * nCellH);
}

} // namespace
