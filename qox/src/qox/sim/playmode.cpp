#include "qox/sim/playmode.h"

#include "fenlow/animation/animation.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/app/helpers.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "qox/app/helpers.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/loadingdialog.h"
#include "qox/screens/powerupinfo.h"
#include "qox/screens/storymanager.h"
#include "qox/screens/weekgoals.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/cashdigits.h"
#include "qox/sim/character.h"
#include "qox/sim/command.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

const char* const PlayMode::s_apSoundNames[kSoundCount] = {
    "snd_sitglas",  "snd_stars", "snd_wash",    "snd_pickup", "snd_beer",      "snd_coffee",
    "snd_register", "",          "snd_powerup", "snd_gong",   "snd_clocktick", "snd_mistake"};

namespace {
// Power-up durations and time-stop scales by difficulty, and which power-ups may appear at each
// difficulty.
const float kPowerupDuration[4] = {60.0f, 30.0f, 15.0f, 5.0f};
const float kTimeStopScale[4] = {6.0f, 4.5f, 3.0f, 1.0f};
bool powerupAllowed(int nPowerup, int nDifficulty) {
    if (nDifficulty == PlayState::kDifficultyImpossible) {
        return false;
    }
    return nPowerup != PlayState::kPowerupTimeStop || nDifficulty == PlayState::kDifficultyHard;
}
// One walking step of the waitress toward the horizontal heading, sideways toward the vertical
// one, or toward the vertical one alone; false (no step) when neither is given.
bool walkToward(Waitress& waitress, int nHorizontal, int nVertical) {
    if (nHorizontal != kNoHeading) {
        waitress.walk(nHorizontal, nVertical);
        return true;
    }
    if (nVertical != kNoHeading) {
        waitress.walk(nVertical, kNoHeading);
        return true;
    }
    return false;
}
int clampDifficulty(int n) {
    return std::min(PlayState::kDifficultyImpossible, std::max(PlayState::kDifficultyEasy, n));
}
// The lowest z of bonus stars.
constexpr int kBonusStarZ = 900;
// Alignment flags of Image::alignInsPoint.
constexpr int kAlignCentre = 0x24;
constexpr int kAlignBottomMiddle = 0x14;
constexpr int kAlignBottomRight = 0x12;
// Keys (SDL key symbols).
constexpr int kKeyEscape = 27, kKeyUp = 273, kKeyDown = 274, kKeyRight = 275, kKeyLeft = 276;
constexpr int kKeyRCtrl = 305, kKeyLCtrl = 306, kKeyRAlt = 307, kKeyLAlt = 308;
} // namespace

PlayMode::PlayMode(const char* pSceneName, int nPlayMode, int nDifficulty, QOXPlayer* pPlayer, int nMinutes)
    : QOXMode(kActive), m_sS(pSceneName), m_pPlayer(pPlayer) {
    m_State.m_nDifficulty = nDifficulty;
    m_State.m_nPlayMode = nPlayMode;
    m_State.m_fDayLength = static_cast<float>(nMinutes) * 60.0f;
    m_State.m_nDayCount = 0;
    m_State.m_bCheated = false;
    m_Random.seed(static_cast<unsigned>(gameRandom().nextU32()));
    m_pSpawner = new SpawnManager(this);
    GameApp::log("B: PMc\n");
}

void PlayMode::setStoryManager(StoryManagerMode* pStory) {
    m_pStoryManager = pStory;
    m_State.m_nDayCount = pStory->getDayCount();
    m_State.m_nSalesGoal = pStory->getSalesGoal();
    m_State.m_nWorkplaceMoney = pStory->getMoney();
    m_State.m_nWorkplace = pStory->getWorkplace();
}

PlayMode::~PlayMode() {
    GameApp::log("B: PMd\n");
    for (auto* pNode = m_lQueuedClicks.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        delete pNode->value;
    }
    m_lQueuedClicks.clear();
    m_lCommands.clear();
    m_pCurCommand = nullptr;
    m_lClickListeners.clear();
    m_lTargets.clear();
    m_State.m_pWaitress = nullptr;
    m_pTutCustomer = nullptr;
    // Customers and pick-ups take their sprites off this mode as well.
    m_State.m_lCharacters.clear();
    m_State.m_lCharSpots.clear();
    m_pSpawner = nullptr;
    m_lBonusStars.clear();
    m_lStarSprites.clear();
    m_pPowerupIcon = nullptr;
    m_State.m_lGlassSpots.clear();
    // Mugs take their sprites off this mode when they go, so they go while it still stands.
    m_State.m_lMugs.clear();
}

// ---- Set-up ----

void PlayMode::onStart() {
    GameApp::log("B: >PM M%d D%d T%d\n", m_State.m_nPlayMode, m_State.m_nDifficulty,
                 static_cast<int>(m_State.m_fDayLength));
    m_bReady = false;
    // Hidden while it builds itself, under the loading dialog, which keeps it ticked.
    m_pLoadingDialog = new LoadingDialog(nullptr);
    removeFlags(kVisible);
    m_pLoadingDialog->setTip(getString("TipToExit"));
    getApp()->startMode(m_pLoadingDialog);
    getApp()->setFrameRate(0);
    m_nSetupStage = 0;
    m_nSoundIndex = 0;
    DialogTimeout::reset();
}

void PlayMode::runSetupStage() {
    GameApp* pApp = getApp();
    switch (m_nSetupStage) {
    case kSetupDayRecord:
        m_pSpawner->loadCharacters(m_sS.c_str());
        m_State.m_fElapsed = 0.0f;
        m_State.m_nActivePowerup = PlayState::kPowerupNone;
        m_State.m_fTimeScale = 1.0f;
        m_State.m_nDayEarnings = 0;
        m_State.m_nDrinkPrice = 100;
        m_State.m_nTipPerStar = 10;
        m_State.m_nCleanGlassBonus = 15;
        m_State.m_nBeerFills = 0;
        m_State.m_nSales = 0;
        m_State.m_bClosing = false;
        m_State.m_bCleanupShown = false;
        m_State.m_nClockFrame = -1;
        m_State.m_lCharacters.clear();
        m_State.m_lCharSpots.clear();
        for (int i = 0; i < SceneFile::kDefaultSpotCount; ++i) {
            m_State.m_lCharacters.append(ORV::SmartPtr<Character>());
            m_State.m_lCharSpots.append(ORV::SmartPtr<CharacterSpot>());
        }
        ORV::setTraceArg(ORV::String::format("m_sS '%s'", m_sS.c_str()).c_str());
        pApp->preloadAnimation(ORV::String::format("%c_rovia.anim", m_sS[0]).c_str());
        ++m_nSetupStage;
        break;
    case kSetupPreload: {
        int nStart = pApp->getTicks();
        while (pApp->isPreloading() && pApp->getTicks() - nStart < 150) {
            pApp->updatePreloading();
        }
        if (!pApp->isPreloading()) {
            ++m_nSetupStage;
        }
        break;
    }
    case kSetupSounds:
        // One sound per frame; the event without a sample is passed over.
        while (m_nSoundIndex < kSoundCount && s_apSoundNames[m_nSoundIndex][0] == '\0') {
            ++m_nSoundIndex;
        }
        if (m_nSoundIndex < kSoundCount) {
            m_hSounds.set(m_nSoundIndex, pApp->getSample(s_apSoundNames[m_nSoundIndex]));
            ++m_nSoundIndex;
        }
        if (m_nSoundIndex >= kSoundCount) {
            ++m_nSetupStage;
        }
        break;
    case kSetupScene:
        loadScene();
        m_pSpawner->setSpots(m_vSpotX.data(), static_cast<int>(m_vSpotX.size()), m_nCharPosY, m_nCharDepth);
        ++m_nSetupStage;
        break;
    case kSetupWaitressAndHud: {
        m_State.m_pWaitress = new Waitress(this, ORV::String::format("%c_rovia", m_sS[0]).c_str(),
                                           SceneFile::kStartX, SceneFile::kStartY);
        clearArrowKeys();
        m_pSpawner->resetTimer();
        addHudSprite("burbuja_4", kAlignCentre, 320, 440, 1000);
        addHudSprite("text_sales", kAlignBottomMiddle, 320, 427, 1001);
        addHudSprite("burbuja_2", kAlignCentre, 60, 435, 1000);
        addHudSprite("burbuja_2", kAlignCentre, 580, 435, 1000);
        addHudSprite("clock", kAlignCentre, 61, 434, 1002);
        m_pClockHand = new AnimSprite(pApp->getAnimation("clock.anim"), 60, 435, 1001);
        addSprite(m_pClockHand.get());
        if (m_State.m_nPlayMode == PlayState::kModeFreePlay) {
            addHudSprite("text_freeplay1", kAlignCentre, 60, 435, 1003);
        }
        m_pHandIcons[H_LEFT] = new Sprite(220, 440, 1001);
        m_pHandIcons[H_RIGHT] = new Sprite(420, 440, 1001);
        addSprite(m_pHandIcons[H_LEFT].get());
        addSprite(m_pHandIcons[H_RIGHT].get());
        addHudSprite("burbuja_3", kAlignCentre, 220, 440, 1000);
        addHudSprite("burbuja_3", kAlignCentre, 420, 440, 1000);
        addHudSprite("text_left", kAlignBottomRight, 240, 431, 1001);
        addHudSprite("text_right", kAlignBottomRight, 465, 440, 1001);
        m_pCashDigits =
            new CashDigits(this, 6, m_State.m_nPlayMode == PlayState::kModeStory ? m_State.m_nSalesGoal : 0);
        {
            int nW = 0, nH = 0;
            m_pCashDigits->updateLayout();
            m_pCashDigits->getSize(nW, nH);
            m_pCashDigits->setPosition(320 - nW / 2, 440 - nH / 2);
            m_pCashDigits->setZ(1003);
        }
        updateMoneyDisplay();
        if (m_State.m_nPlayMode == PlayState::kModeTutorial) {
            setupTutorial();
        }
        m_pMessage = new Sprite(pApp->getScreenWidth() / 2, pApp->getScreenHeight() - 100, 1010);
        addSprite(m_pMessage.get());
        pApp->setFrameRate(60);
        if (m_pLoadingDialog != nullptr) {
            m_pLoadingDialog->finish();
            m_pLoadingDialog = nullptr;
        }
        m_bReady = true;
        DialogTimeout::reset();
        addFlags(kVisible);
        if (m_State.m_nPlayMode == PlayState::kModeStory) {
            m_nNextOnFocus = kNextWeekGoal;
        }
        m_pWalkMarker = new AnimSprite(pApp->getAnimation("walk_marker.anim"), 160, 240, 3);
        addSprite(m_pWalkMarker.get());
        m_lAnimSprites.append(m_pWalkMarker);
        m_pWalkMarker->setVisible(false);
        break;
    }
    }
}

ORV::SmartPtr<Sprite> PlayMode::addHudSprite(const char* pImage, int nAlign, int nX, int nY, int nZ) {
    ORV::SmartPtr<Image> pPicture = getImage(pImage);
    pPicture->alignInsPoint(nAlign);
    ORV::SmartPtr<Sprite> pSprite(new Sprite(pPicture, nX, nY, nZ));
    addSprite(pSprite);
    return pSprite;
}

// ---- Scene ----

void PlayMode::setSceneSprite(const char* pName, ORV::SmartPtr<Sprite> pSprite) {
    m_hSceneSprites.set(ORV::String(pName), pSprite);
}

ORV::SmartPtr<Sprite> PlayMode::getSceneSprite(const char* pName) {
    ORV::setTraceArg(pName);
    return m_hSceneSprites.get(ORV::String(pName));
}

void PlayMode::loadScene() {
    ORV_TRACE("PlayMode::loadScene");
    ORV::String sFile = m_sS + ".scene";
    m_State.m_bCheated = false;
    ORV::String sText = getApp()->getResource(sFile.c_str())->toString();
    std::vector<SceneLine> vLines = SceneFile::parse(sText.c_str(), sFile.c_str());
    // The whole file is checked before any of it is carried out; the walk map comes from the
    // check already routed.
    clockCheckpoint("Calculating paths");
    SceneFile::check(vLines, sFile.c_str(), getApp()->getScreenWidth(), m_WalkMap);
    clockCheckpoint("END calculating paths");
    ORV::Hash<ORV::String, ORV::SmartPtr<Image>> hImages(97);
    ORV::Hash<ORV::String, ORV::SmartPtr<Animation>> hAnimations(97);
    ORV::Hash<ORV::String, std::vector<PathWaypoint>> hPaths(97);
    ORV::String sCurrentPath;
    for (const SceneLine& line : vLines) {
        runSceneLine(line, sFile.c_str(), hImages, hAnimations, hPaths, sCurrentPath);
    }
}

void PlayMode::runSceneLine(const SceneLine& line, const char* pFileName,
                            ORV::Hash<ORV::String, ORV::SmartPtr<Image>>& hImages,
                            ORV::Hash<ORV::String, ORV::SmartPtr<Animation>>& hAnimations,
                            ORV::Hash<ORV::String, std::vector<PathWaypoint>>& hPaths,
                            ORV::String& sCurrentPath) {
    GameApp* pApp = getApp();
    const ORV::String& c = line.sCommand;
    if (c == "background") {
        runBackground(line);
    } else if (c == "image") {
        hImages.set(line.token(1), getImage(line.token(1).c_str()));
    } else if (c == "soundtrack") {
        pApp->playMusic(line.token(1).c_str(), true);
    } else if (c == "animation") {
        hAnimations.set(line.token(1), pApp->getAnimation(line.token(1).c_str()));
    } else if (c == "clone") {
        ORV::SmartPtr<Image> pCopy = hImages.get(line.token(1))->clone();
        hImages.set(line.count() > 2 ? line.token(2) : line.token(1), pCopy);
    } else if (c == "hflip") {
        hImages.get(line.token(1))->flipX();
    } else if (c == "sprite") {
        ORV::SmartPtr<Sprite> pSprite(
            new Sprite(hImages.get(line.token(1)), line.number(2), line.number(3), line.number(4)));
        addSprite(pSprite);
        if (line.count() > 5) {
            setSceneSprite(line.token(5).c_str(), pSprite);
        }
    } else if (c == "animsprite") {
        ORV::SmartPtr<AnimSprite> pSprite(
            new AnimSprite(hAnimations.get(line.token(1)), line.number(2), line.number(3), line.number(4)));
        addSprite(pSprite.get());
        m_lAnimSprites.append(pSprite);
        if (line.count() > 5) {
            setSceneSprite(line.token(5).c_str(), pSprite.get());
        }
    } else if (c == "inspos") {
        ORV::SmartPtr<Image> pImage = hImages.get(line.token(3));
        const ORV::String& sX = line.token(1);
        const ORV::String& sY = line.token(2);
        int nX = sX == "center"  ? pImage->getWidth() / 2
                 : sX == "right" ? pImage->getWidth()
                                 : line.number(1);
        int nY = sY == "center"   ? pImage->getHeight() / 2
                 : sY == "bottom" ? pImage->getHeight()
                                  : line.number(2);
        pImage->setInsPoint(nX, nY);
    } else if (c == "charposy") {
        m_nCharPosY = line.number(1);
    } else if (c == "chardepth") {
        m_nCharDepth = line.number(1);
    } else if (c == "charspots") {
        // The customer and spot lists take the line's number of spots; the customers sit in the
        // middles of the spots' columns.
        const int nCount = SceneFile::spotCount(line);
        m_State.m_lCharacters.clear();
        m_State.m_lCharSpots.clear();
        m_vSpotRects.clear();
        m_vSpotX.clear();
        for (int i = 0; i < nCount; ++i) {
            Rect rect =
                SceneFile::spotRect(i, nCount, line.number(1), line.number(2), pApp->getScreenWidth());
            const int nCentreX = (rect.left + rect.right) / 2;
            m_vSpotRects.push_back(rect);
            m_vSpotX.push_back(nCentreX);
            ORV::SmartPtr<CharacterSpot> pSpot(
                new CharacterSpot(this, rect, "s", i, nCentreX, m_nCharPosY + 25, 3, m_nCharPosY));
            m_State.m_lCharacters.append(ORV::SmartPtr<Character>());
            m_State.m_lCharSpots.append(pSpot);
            m_lTargets.append(pSpot.get());
            addClickListener(pSpot.get());
        }
    } else if (c == "walkarea" || c == "preferred") {
        // Routed by the check already.
    } else if (c == "actionspot") {
        ORV::List<ORV::String> lTokens = line.lTokens;
        lTokens.removeAt(0);
        ORV::SmartPtr<IActionTarget> pTarget = ActionTarget::create(this, lTokens);
        m_lTargets.append(pTarget);
        if (GlassSpot* pSpot = dynamic_cast<GlassSpot*>(pTarget.get())) {
            m_State.m_lGlassSpots.append(pSpot);
        }
    } else if (c == "path") {
        sCurrentPath = line.token(1);
        hPaths.set(sCurrentPath, std::vector<PathWaypoint>());
    } else if (c == "waypoint") {
        hPaths.get(sCurrentPath).push_back(PathWaypoint{line.number(1), line.number(2)});
    } else if (c == "pathsprite") {
        const std::vector<PathWaypoint>& vPath = hPaths.get(line.token(2));
        ORV::SmartPtr<AnimSprite> pSprite(
            new AnimSprite(hAnimations.get(line.token(1)), vPath[0].nX, vPath[0].nY, line.number(3)));
        addSprite(pSprite.get());
        m_lAnimSprites.append(pSprite);
        ORV::SmartPtr<PathSprite> pPath(new PathSprite());
        pPath->m_pSprite = pSprite;
        pPath->m_vWaypoints = vPath;
        pPath->m_nIndex = line.number(5);
        float fRate = ORV::toFloat(line.token(4).c_str());
        pPath->m_fInterval = fRate != 0.0f ? 1.0f / fRate : 0.0f;
        m_lPathSprites.append(pPath);
    }
    (void)pFileName;
}

void PlayMode::runBackground(const SceneLine& line) {
    GameApp* pApp = getApp();
    bool bDesaturate = line.count() >= 4 && line.token(3) == "desaturate";
    bool bFull = line.token(line.count() - 1) == "full";
    ORV::List<ORV::SmartPtr<Image>> lTiles;
    for (int i = 1; pApp->imageExists(ORV::String::format("%s%d", line.token(1).c_str(), i).c_str()); ++i) {
        lTiles.append(getImage(ORV::String::format("%s%d", line.token(1).c_str(), i).c_str()));
    }
    ORV::SmartPtr<Image> pTile = lTiles.get(0);
    int nW = pTile->getWidth(), nH = pTile->getHeight();
    if (nW <= 0 || nH <= 0) {
        return;
    }
    ORV::SmartPtr<Image> pCanvas = createImage(5 * nW, 7 * nW, 0);
    for (int x = 0; x < pCanvas->getWidth(); x += nW) {
        for (int y = 0; y < pCanvas->getHeight(); y += nH) {
            pCanvas->blit(lTiles.get(gameRand() % lTiles.getLength()).get(), x, y);
        }
    }
    ORV::SmartPtr<Image> pShade = createImage(nW, nH, 0);
    pShade->fill(Color(128, 128, 128, 255));
    int nBand = 0;
    int nZ = line.number(2);
    for (int y = bFull ? 0 : 200; y < pApp->getScreenHeight(); y += pCanvas->getHeight()) {
        if (bDesaturate) {
            pCanvas = pCanvas->clone();
            for (int nTop = 0; nTop < pCanvas->getHeight(); nTop += pShade->getHeight()) {
                ++nBand;
                pShade->setAlpha(std::max(0, 128 - 8 * nBand));
                for (int x = 0; x < pCanvas->getWidth(); x += pShade->getWidth()) {
                    pCanvas->blit(pShade.get(), x, nTop);
                }
            }
        }
        for (int x = 0; x < pApp->getScreenWidth(); x += pCanvas->getWidth()) {
            addSprite(new Sprite(pCanvas, x, y, nZ));
        }
    }
}

// ---- Frame ----

void PlayMode::update(float fDt) {
    if (!m_bReady) {
        runSetupStage();
        return;
    }
    float fSdt = fDt / m_State.m_fTimeScale;
    runCommands();
    updatePowerupIcon(fDt);
    updateHighlights();
    if (m_fMessageTime > 0.0f) {
        m_fMessageTime -= fDt;
        if (m_fMessageTime < 0.0f) {
            m_pMessage->setImage(ORV::SmartPtr<Image>());
        }
    }
    if (m_State.m_nPlayMode != PlayState::kModeTutorial && !m_State.m_bClosing) {
        m_pSpawner->update(fSdt);
    }
    updateSceneAnimations(fSdt);
    // A snapshot: customers who go are taken out of the list meanwhile.
    ORV::List<ORV::SmartPtr<Character>> lCustomers = m_State.m_lCharacters;
    for (auto* pNode = lCustomers.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (pNode->value) {
            pNode->value->update(fSdt);
        }
    }
    for (auto* pNode = m_State.m_lMugs.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->update(fSdt);
    }
    updateWaitress(fDt);
    updateBonusStars(fDt);
    if (m_State.m_nPlayMode == PlayState::kModeTutorial) {
        updateTutorial(fDt);
        if (getState() != kStateRunning) {
            return;
        }
    } else if (updateClock(fSdt)) {
        runClosing(fSdt);
    }
    if (isWaitressFree()) {
        replayQueuedClick();
    }
}

void PlayMode::updateSceneAnimations(float fDt) {
    // A snapshot: bar objects may add or remove animations meanwhile.
    ORV::List<ORV::SmartPtr<AnimSprite>> lAnims = m_lAnimSprites;
    for (auto* pNode = lAnims.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->update(fDt);
    }
    for (auto* pNode = m_lPathSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        PathSprite& path = *pNode->value;
        bool bHop;
        if (path.m_fInterval == 0.0f) {
            bHop = path.m_pSprite->getFrame() != path.m_pSprite->getPreviousFrame();
        } else {
            path.m_fTimer -= fDt;
            bHop = path.m_fTimer < 0.0f;
            if (bHop) {
                path.m_fTimer = path.m_fInterval;
            }
        }
        if (bHop && !path.m_vWaypoints.empty()) {
            int nCount = static_cast<int>(path.m_vWaypoints.size());
            path.m_nIndex = ((path.m_nIndex + 1) % nCount + nCount) % nCount;
            path.m_pSprite->setPosition(path.m_vWaypoints[path.m_nIndex].nX,
                                        path.m_vWaypoints[path.m_nIndex].nY);
        }
    }
}

bool PlayMode::updateClock(float fSdt) {
    if (m_State.m_nPlayMode == PlayState::kModeFreePlay) {
        m_State.m_fElapsed += fSdt;
        return false;
    }
    int nFrame;
    if (m_State.m_bCleanupShown) {
        nFrame = static_cast<int>((10.0f - m_State.m_fCleanupTime) * 20.0f / 10.0f);
    } else {
        m_State.m_fElapsed += fSdt;
        nFrame = m_State.m_fDayLength > 0.0f
                     ? static_cast<int>(m_State.m_fElapsed / m_State.m_fDayLength * 20.0f)
                     : 20;
    }
    if (nFrame != m_State.m_nClockFrame) {
        m_State.m_nClockFrame = nFrame;
        m_pClockHand->setFrame(nFrame, -1.0f);
    }
    return m_State.m_fDayLength <= m_State.m_fElapsed;
}

void PlayMode::runClosing(float fSdt) {
    if (!m_State.m_bClosing) {
        showMessage("text_closing");
        playSound(kSoundGong, 320);
        ORV::List<ORV::SmartPtr<Character>> lCustomers = m_State.m_lCharacters;
        for (auto* pNode = lCustomers.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            if (pNode->value) {
                pNode->value->wrapUp();
            }
        }
        m_State.m_bClosing = true;
    }
    if (m_pSpawner->countCustomers() > 0) {
        return;
    }
    if (!m_State.m_bCleanupShown) {
        m_State.m_fCleanupTime = 10.0f;
        m_State.m_bCleanupShown = true;
        showMessage("text_cleanup");
    }
    bool bAllClean = true;
    for (auto* pNode = m_State.m_lMugs.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        bAllClean = bAllClean && pNode->value->isClean() && pNode->value->isEmpty();
    }
    if (bAllClean) {
        m_State.m_fCleanupTime = -0.1f;
    }
    m_State.m_fCleanupTime -= fSdt;
    if (m_State.m_fCleanupTime < 0.0f && m_nNextOnFocus != kNextLeave) {
        finishDay();
    }
}

void PlayMode::finishDay() {
    m_nNextOnFocus = kNextLeave;
    getApp()->startMode(new GameStatsMode(&m_State, m_pPlayer));
}

void PlayMode::showOptions() {
    ORV_TRACE("PlayMode::showOptions");
    getApp()->startMode(new QOXGameOptions(this, kOptionsContinue, kOptionsLeave));
}

void PlayMode::exitPlay() {
    if (getState() == kStateRunning) {
        endMode();
    }
}

int PlayMode::callback(int nId, int nData) {
    if (nId == kOptionsLeave) {
        if (m_State.m_nPlayMode == PlayState::kModeFreePlay) {
            finishDay();
        } else {
            // A story hears that the day was left, so it goes back to the menu instead of
            // counting the day.
            if (m_State.m_nPlayMode == PlayState::kModeStory && m_pStoryManager != nullptr) {
                m_pStoryManager->setDayResult(StoryManagerMode::kResultLeave);
            }
            exitPlay();
        }
    } else if (nId == kTutorialDialogClosed && m_State.m_nPlayMode == PlayState::kModeTutorial) {
        onTutorialDialogClosed();
    }
    return 0;
}

void PlayMode::onGainFocus() {
    if (m_nNextOnFocus == kNextLeave) {
        // The day's statistics are closed: a story hears the earnings, and the firing when the
        // sales stayed below the goal.
        if (m_pStoryManager != nullptr && m_State.m_nPlayMode == PlayState::kModeStory) {
            m_pStoryManager->addMoney(m_State.m_nDayEarnings);
            if (m_State.m_nSales < m_State.m_nSalesGoal) {
                m_pStoryManager->setDayResult(StoryManagerMode::kResultFired);
            }
        }
        // The day leaves the stack; the screen that follows (a cutscene hides the pointer)
        // decides about the pointer.
        exitPlay();
        return;
    } else if (m_nNextOnFocus == kNextWeekGoal) {
        // A story day opens with its week card; the day waits under it until "go".
        m_nNextOnFocus = kNextNothing;
        getApp()->startMode(new WeekGoalDialog(&m_State));
    }
    getApp()->showCursor(true);
    clearArrowKeys();
}

// ---- Services ----

void PlayMode::playSound(int nEvent, int nX) {
    if (!m_hSounds.hasKey(nEvent) || !m_hSounds.get(nEvent)) {
        return;
    }
    int nChannel = getApp()->playSample(m_hSounds.get(nEvent), false, -1);
    if (nChannel >= 0 && nX != -1000) {
        int nClamped = nX < 0 ? 0 : nX >= 640 ? 640 : nX;
        int nPan = static_cast<int>(nClamped / 640.0 * 255.0);
        getApp()->setSamplePanning(nChannel, nPan < 0 ? 0 : nPan > 255 ? 255 : nPan);
    }
}

void PlayMode::showMessage(const char* pName) {
    GameApp* pApp = getApp();
    ORV::SmartPtr<Image> pImage;
    if (pApp->imageExists(pName)) {
        pImage = getImage(pName);
    } else {
        pImage = createImage(400, 30, 0);
        // Without a theme (tools and tests) the picture stays blank.
        ORV::SmartPtr<Font> pFont = pApp->getTheme() ? getFont("Theme::Default") : ORV::SmartPtr<Font>();
        if (pFont) {
            pFont = pFont->clone();
            pFont->setColor(Color(255, 192, 128, 255));
            pFont->setShadow(true);
            pFont->setShadowColor(Color(0, 0, 0, 255));
            pFont->setAlignment(kAlignCentre);
            pFont->drawText(pImage, Rect(0, 0, 400, 30), pName);
        }
    }
    pImage->setInsPoint(pImage->getWidth() / 2, pImage->getHeight() / 2);
    m_pMessage->setImage(pImage);
    m_fMessageTime = 6.0f;
}

// ---- Customers, money and power-ups ----

void PlayMode::removeCharacter(ORV::SmartPtr<Character> pChar) {
    m_pSpawner->release(pChar);
}

void PlayMode::addMoney(int nSpot, int nTip, int nAmount) {
    int nX = 320, nY = 240, nZ = 3;
    if (nSpot >= 0 && nSpot < m_State.m_lCharSpots.getLength() && m_State.m_lCharSpots.get(nSpot)) {
        m_State.m_lCharSpots.get(nSpot)->getPlacement(nX, nY, nZ);
    }
    m_State.m_nSales += nTip + nAmount;
    if (nTip != 0) {
        spawnBonusStar(nX, nY, nZ, "money", getImage("text_bonus_bt"), 0.0f, false);
    }
    playSound(nAmount < 0 ? kSoundMistake : kSoundRegister, nX);
    updateMoneyDisplay();
}

void PlayMode::updateMoneyDisplay() {
    if (m_pCashDigits) {
        m_pCashDigits->setValue(m_State.m_nSales);
    }
}

ORV::SmartPtr<CashDigits> PlayMode::getCashDigits() const {
    return m_pCashDigits;
}

void PlayMode::showServeBonus(int nSpot, int nStars, bool bClean) {
    int nX, nY, nZ;
    m_State.m_lCharSpots.get(nSpot)->getPlacement(nX, nY, nZ);
    float fDelay = 0.0f;
    if (nStars == 2 || nStars == 1) {
        spawnBonusStar(nX, nY, nZ, nStars == 2 ? "gold" : "silver", getImage("text_bonus_fs"), 0.0f, true);
        fDelay = 0.6f;
    }
    if (bClean) {
        spawnBonusStar(nX, nY, nZ, "bubble", getImage("text_bonus_cc"), fDelay, true);
    }
}

void PlayMode::spawnBonusStar(int nX, int nY, int nZ, const char* pKind, ORV::SmartPtr<Image> pText,
                              float fDelay, bool bWithSound) {
    // The counter's taps and machines stand in front of the customers' row: a star and its
    // text rise above the scenery (below the HUD) so that they stay readable.
    nZ = std::max(nZ, kBonusStarZ);
    ORV::SmartPtr<BonusStar> pStar(new BonusStar());
    pStar->m_pStar = new AnimSprite(
        getApp()->getAnimation(ORV::String::format("bonus_%s.anim", pKind).c_str()), nX, nY, nZ);
    m_lStarSprites.append(pStar->m_pStar);
    addSprite(pStar->m_pStar.get());
    pText->setInsPoint(pText->getWidth() / 2, pText->getHeight() / 2);
    // Over a customer at either end of the row a text is wider than the room beside the star:
    // it is moved in to stay whole on the screen (the star stays over the customer).
    const int nTextX =
        std::max(pText->getWidth() / 2,
                 std::min(nX, getApp()->getScreenWidth() - (pText->getWidth() - pText->getWidth() / 2)));
    pStar->m_pText = new Sprite(pText, nTextX, nY, nZ + 1);
    addSprite(pStar->m_pText);
    pStar->m_fY = static_cast<float>(nY);
    pStar->m_fDelay = fDelay;
    pStar->m_bShown = fDelay < 0.001f;
    pStar->m_bWithSound = bWithSound;
    pStar->m_pStar->setVisible(pStar->m_bShown);
    pStar->m_pText->setVisible(pStar->m_bShown);
    if (pStar->m_bShown && bWithSound) {
        playSound(kSoundStars, nX);
    }
    m_lBonusStars.append(pStar);
}

void PlayMode::updateBonusStars(float fDt) {
    for (auto* pNode = m_lStarSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->update(fDt);
    }
    for (int i = m_lBonusStars.getLength() - 1; i >= 0; --i) {
        BonusStar& star = *m_lBonusStars.get(i);
        if (star.m_fDelay > 0.0f) {
            star.m_fDelay -= fDt;
            continue;
        }
        if (!star.m_bShown) {
            star.m_pStar->setVisible(true);
            star.m_pText->setVisible(true);
            star.m_bShown = true;
            if (star.m_bWithSound) {
                playSound(kSoundStars, star.m_pStar->getX());
            }
        }
        star.m_fY -= fDt * 80.0f;
        int nY = static_cast<int>(star.m_fY);
        if (nY != star.m_pStar->getY()) {
            star.m_pStar->setPosition(star.m_pStar->getX(), nY);
            star.m_pText->setPosition(star.m_pText->getX(), nY);
        }
        // A star ends when its picture or its text would leave the top of the screen, or, on a
        // tutorial day, reach the hint line there: both stay whole and readable to the end.
        const int nHalf = std::max(star.m_pText->getImage() ? star.m_pText->getImage()->getHeight() : 0,
                                   star.m_pStar->getImage() ? star.m_pStar->getImage()->getHeight() : 0) /
                          2;
        if (star.m_fY - static_cast<float>(nHalf) < static_cast<float>(bonusCeiling())) {
            int nIndex = m_lStarSprites.indexOf(star.m_pStar);
            if (nIndex >= 0) {
                m_lStarSprites.removeAt(nIndex);
            }
            removeSprite(star.m_pStar.get());
            removeSprite(star.m_pText);
            m_lBonusStars.removeAt(i);
        }
    }
}

bool PlayMode::onChar(int nChar) {
    m_sTyped = m_sTyped + ORV::String::format("%c", static_cast<char>(nChar));
    std::string sTyped(m_sTyped.c_str());
    if (sTyped.size() > 10) {
        sTyped.erase(0, sTyped.size() - 10);
    }
    std::transform(sTyped.begin(), sTyped.end(), sTyped.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    m_sTyped = sTyped.c_str();
    auto typed = [&](const char* pWord) {
        size_t nLength = std::strlen(pWord);
        if (sTyped.size() < nLength || sTyped.compare(sTyped.size() - nLength, nLength, pWord) != 0) {
            return false;
        }
        m_sTyped = "";
        return true;
    };
    if (typed("PASS")) {
        if (m_State.m_nPlayMode == PlayState::kModeStory && m_nNextOnFocus != kNextLeave) {
            m_State.m_fElapsed = m_State.m_fDayLength;
            m_State.m_nSales = m_State.m_nSalesGoal;
            updateMoneyDisplay();
            finishDay();
        }
    } else if (typed("SOAPY")) {
        cheatPowerup(PlayState::kPowerupSoapHands);
    } else if (typed("AWAKE")) {
        cheatPowerup(PlayState::kPowerupCoffeePill);
    } else if (typed("HAPPY")) {
        cheatPowerup(PlayState::kPowerupHappyHour);
    } else if (typed("SLOWDOWN")) {
        cheatPowerup(PlayState::kPowerupTimeStop);
    }
    return false;
}

void PlayMode::cheatPowerup(int nPowerup) {
    trySpawnPowerup(m_State.m_lCharSpots.get(m_Random.nextInt(0, getSpotCount() - 1)), nPowerup);
    m_State.m_bCheated = true;
}

void PlayMode::onMugEmptied(ORV::SmartPtr<Character> pChar) {
    int i = m_State.m_lCharacters.indexOf(pChar);
    if (i >= 0) {
        trySpawnPowerup(m_State.m_lCharSpots.get(i), kPowerupAny);
    }
}

void PlayMode::trySpawnPowerup(ORV::SmartPtr<CharacterSpot> pSpot, int nPowerup) {
    if (m_State.m_nPlayMode == PlayState::kModeTutorial || !pSpot) {
        return;
    }
    // Drawn also for a given power-up, so that a cheat word moves the generator the same way.
    double r = m_Random.nextDouble();
    if (nPowerup != kPowerupAny) {
        r = 0.0;
    }
    if (m_pPowerupIcon || m_State.m_nActivePowerup != PlayState::kPowerupNone || r >= 0.05) {
        return;
    }
    int nDifficulty = clampDifficulty(m_State.m_nDifficulty);
    int nX, nY, nZ;
    pSpot->getPlacement(nX, nY, nZ);
    int c = nPowerup;
    if (c == kPowerupAny) {
        bool bAny = false;
        for (int i = 0; i < PlayState::kPowerupCount; ++i) {
            bAny = bAny || (powerupAllowed(i, nDifficulty) && i != m_nLastPowerup);
        }
        if (!bAny) {
            return;
        }
        do {
            c = gameRand() % PlayState::kPowerupCount;
        } while (c == m_nLastPowerup || !powerupAllowed(c, nDifficulty));
    }
    if (!powerupAllowed(c, nDifficulty)) {
        return;
    }
    m_nLastPowerup = c;
    ORV::SmartPtr<PowerupObject> pObject(new PowerupObject(this, nX, nY, nZ + 2, c));
    pSpot->addPickable(pObject.get());
    m_pPowerupIcon = pObject->getSprite().get();
    m_fBobPhase = 0.0f;
    m_nBobBaseY = nY;
}

void PlayMode::activatePowerup(int nPowerup) {
    int nDifficulty = clampDifficulty(m_State.m_nDifficulty);
    m_State.m_nActivePowerup = nPowerup;
    m_fPowerupTimeLeft = kPowerupDuration[nDifficulty];
    if (m_pPowerupIcon) {
        m_pPowerupIcon->setPosition(580, 435);
        m_pPowerupIcon->setZ(1002);
    }
    showMessage(ORV::String::format("text_powerup_%s", PowerupInfoMode::s_apCodes[nPowerup & 3]).c_str());
    if (m_pPlayer != nullptr && !m_pPlayer->testAndSetFlag(nPowerup)) {
        getApp()->startMode(new PowerupInfoMode(nPowerup));
    }
    playSound(kSoundPowerup, 320);
    Waitress* pWaitress = m_State.m_pWaitress.get();
    if (nPowerup == PlayState::kPowerupTimeStop) {
        m_State.m_fTimeScale = kTimeStopScale[nDifficulty];
    } else if (nPowerup == PlayState::kPowerupSoapHands && pWaitress != nullptr) {
        for (int h = H_RIGHT; h >= H_LEFT; --h) {
            if (!pWaitress->isHandEmpty(h)) {
                pWaitress->getMug(h)->setClean();
            }
        }
        pWaitress->updateMugPositions();
        refreshHandIcons();
    } else if (nPowerup == PlayState::kPowerupCoffeePill) {
        for (auto* pNode = m_State.m_lMugs.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            if (pNode->value->getType() == Mug::kBeer) {
                pNode->value->setSobering(true);
            }
        }
    }
}

void PlayMode::updatePowerupIcon(float fDt) {
    if (!m_pPowerupIcon) {
        return;
    }
    if (m_State.m_nActivePowerup == PlayState::kPowerupNone) {
        m_pPowerupIcon->setPosition(m_pPowerupIcon->getX(),
                                    static_cast<int>(std::sin(m_fBobPhase) * 15.0f + m_nBobBaseY));
        m_fBobPhase += fDt * 2.0f;
        return;
    }
    m_fPowerupTimeLeft -= fDt;
    if (m_fPowerupTimeLeft < 2.0f) {
        m_pPowerupIcon->setVisible(static_cast<int>(m_fPowerupTimeLeft * 4.0f) % 2 == 0);
    }
    if (m_fPowerupTimeLeft <= 0.0f) {
        removeSprite(m_pPowerupIcon);
        m_pPowerupIcon = nullptr;
        if (m_State.m_nActivePowerup == PlayState::kPowerupTimeStop) {
            m_State.m_fTimeScale = 1.0f;
        }
        m_State.m_nActivePowerup = PlayState::kPowerupNone;
    }
}

void PlayMode::removeAnimatedSprite(ORV::SmartPtr<AnimSprite> pSprite) {
    int i = m_lAnimSprites.indexOf(pSprite);
    if (i >= 0) {
        m_lAnimSprites.removeAt(i);
    }
}

void PlayMode::refreshHandIcons() {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    for (int h = H_LEFT; h < kHandCount; ++h) {
        if (!m_pHandIcons[h]) {
            continue;
        }
        ORV::SmartPtr<Mug> pMug = pWaitress ? pWaitress->getMug(h) : nullptr;
        m_pHandIcons[h]->setImage(pMug ? pMug->getIconImage() : ORV::SmartPtr<Image>());
    }
}

// ---- Walking ----

bool PlayMode::startWalk(int nX, int nY) {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    if (nX == pWaitress->getX() && nY == pWaitress->getY()) {
        return true;
    }
    ORV::SmartPtr<WalkArea> pTo = findWalkArea(nX, nY);
    ORV::SmartPtr<WalkArea> pFrom = findWalkArea(pWaitress->getX(), pWaitress->getY());
    if (!pTo || !pFrom || (pTo != pFrom && m_WalkMap.nextCell(pFrom->m_nIndex, pTo->m_nIndex) == -1)) {
        return false;
    }
    m_nTargetX = nX;
    m_nTargetY = nY;
    m_nTargetArea = pTo->m_nIndex;
    pWaitress->getPosition(m_fWaypointX, m_fWaypointY);
    m_nCurArea = pFrom->m_nIndex;
    m_nStepDirX = m_nStepDirY = 0;
    m_pWalkMarker->setPosition(nX, nY);
    m_pWalkMarker->setVisible(true);
    m_pWalkMarker->setFrame(0, -1.0f);
    m_bPathWalking = true;
    m_bFirstStep = true;
    return true;
}

void PlayMode::abandonCommands() {
    int nHand = H_LEFT;
    for (auto* pNode = m_lCommands.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (CmdUseTarget* pUse = dynamic_cast<CmdUseTarget*>(pNode->value.get())) {
            nHand = pUse->m_nHand;
        }
    }
    m_lCommands.clear();
    m_State.m_pWaitress->useTarget(nHand, nullptr);
    m_nLastActionKind = -1;
}

void PlayMode::stopPathWalk() {
    if (!m_bPathWalking) {
        return;
    }
    m_bPathWalking = false;
    m_State.m_pWaitress->stop();
    m_pWalkMarker->setVisible(false);
    m_pCurCommand = nullptr;
    clearArrowKeys();
}

void PlayMode::followPath(float fDt) {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    float fX, fY;
    pWaitress->getPosition(fX, fY);
    float fDx = m_fWaypointX - fX, fDy = m_fWaypointY - fY;
    int nIx = static_cast<int>(fDx), nIy = static_cast<int>(fDy);
    if (fDx * m_nStepDirX < 0) {
        fX = m_fWaypointX;
        nIx = 0;
    }
    if (fDy * m_nStepDirY < 0) {
        fY = m_fWaypointY;
        nIy = 0;
    }
    if (std::abs(nIx) < 2 && std::abs(nIy) < 2) {
        if (m_nCurArea == m_nTargetArea && !m_bFirstStep) {
            stopPathWalk();
            return;
        }
        int r = m_WalkMap.nextCell(m_nCurArea, m_nTargetArea);
        if (r == -1) {
            // No route (the scene check refuses floors where this can happen).
            stopPathWalk();
            return;
        }
        const WalkArea& cell = *m_WalkMap.getAreas()[r];
        if (r == m_nTargetArea) {
            m_fWaypointX = static_cast<float>(m_nTargetX);
            m_fWaypointY = static_cast<float>(m_nTargetY);
        } else {
            m_fWaypointX = static_cast<float>(cell.m_nCentreX);
            m_fWaypointY = static_cast<float>(cell.m_nCentreY);
        }
        m_nCurArea = r;
        m_nStepDirX = nIx = static_cast<int>(m_fWaypointX - fX);
        m_nStepDirY = nIy = static_cast<int>(m_fWaypointY - fY);
    }
    int nHorizontal = nIx > 0 ? kEast : nIx < 0 ? kWest : kNoHeading;
    int nVertical = nIy < 0 ? kNorth : nIy > 0 ? kSouth : kNoHeading;
    if (!walkToward(*pWaitress, nHorizontal, nVertical)) {
        stopPathWalk();
        return;
    }
    float fSx, fSy;
    pWaitress->computeStep(fDt, fSx, fSy);
    clampStep(fX, fY, fSx, fSy);
    pWaitress->moveTo(fX + fSx, fY + fSy);
    m_bFirstStep = false;
}

// ---- Clicks, keys and commands ----

IClickListener* PlayMode::findClickListener(int nX, int nY) {
    IClickListener* pBest = nullptr;
    int nBest = -1;
    for (auto* pNode = m_lClickListeners.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        int nDepth = pNode->value->getHitDepth(nX, nY);
        if (nDepth != -1 && (pBest == nullptr || nDepth > nBest)) {
            pBest = pNode->value;
            nBest = nDepth;
        }
    }
    return pBest;
}

bool PlayMode::onMouseDown(int nButton, int nX, int nY) {
    DialogTimeout::reset();
    if (!m_bReady) {
        return true;
    }
    IClickListener* pListener = findClickListener(nX, nY);
    if (pListener == nullptr) {
        return true;
    }
    if (isWaitressFree()) {
        clearCommands();
        stopPathWalk();
        pListener->onClick(nX, nY, nButton);
        m_nLastClickX = nX;
        m_nLastClickY = nY;
    } else {
        queueClick(nX, nY);
    }
    return true;
}

void PlayMode::queueClick(int nX, int nY) {
    if (m_lQueuedClicks.getLength() >= 4) {
        return;
    }
    ActionQueueItem* pItem = new ActionQueueItem{nX, nY, new Sprite("empty", nX, nY, 10000)};
    addSprite(pItem->pMarker);
    m_lQueuedClicks.append(pItem);
    updateQueueMarkers();
}

void PlayMode::updateQueueMarkers() {
    if (m_lQueuedClicks.isEmpty()) {
        return;
    }
    if (!m_pQueueMarker) {
        m_pQueueMarker = new Sprite("queued_1", m_nLastClickX, m_nLastClickY, 10000);
        addSprite(m_pQueueMarker);
    }
    int i = 0;
    for (auto* pNode = m_lQueuedClicks.getHeadNode(); pNode != nullptr; pNode = pNode->next, ++i) {
        ORV::String sName = ORV::String::format("queued_%d", i + 2);
        ORV::SmartPtr<Image> pImage =
            getImage(getApp()->imageExists(sName.c_str()) ? sName.c_str() : "queued_extra");
        pImage->alignInsPoint(kAlignCentre);
        pNode->value->pMarker->setImage(pImage);
    }
}

void PlayMode::replayQueuedClick() {
    if (m_pQueueMarker) {
        removeSprite(m_pQueueMarker);
        m_pQueueMarker = nullptr;
    }
    if (m_lQueuedClicks.isEmpty()) {
        return;
    }
    ActionQueueItem* pItem = m_lQueuedClicks.removeAt(0);
    onMouseDown(1, pItem->nX, pItem->nY);
    removeSprite(pItem->pMarker);
    delete pItem;
    updateQueueMarkers();
}

void PlayMode::clearCommands() {
    m_lCommands.clear();
    m_pCurCommand = nullptr;
}

void PlayMode::runCommands() {
    if (m_pCurCommand && !m_pCurCommand->isDone(this)) {
        return;
    }
    m_pCurCommand = nullptr;
    if (!m_lCommands.isEmpty()) {
        m_pCurCommand = m_lCommands.removeAt(0);
        m_pCurCommand->start(this);
    }
}

bool PlayMode::isWaitressFree() {
    return m_State.m_pWaitress && m_State.m_pWaitress->isFree() && !m_bPathWalking && m_lCommands.isEmpty();
}

void PlayMode::useTarget(int nHand, ORV::SmartPtr<IActionTarget> pTarget) {
    if (!(pTarget && (pTarget->canDoAction(H_RIGHT) || pTarget->canDoAction(H_LEFT)) &&
          chooseHandAndUse(pTarget))) {
        m_State.m_pWaitress->useTarget(nHand, nullptr);
        m_nLastActionKind = -1;
    }
    refreshHandIcons();
}

bool PlayMode::chooseHandAndUse(ORV::SmartPtr<IActionTarget> pTarget) {
    Waitress* pRovia = m_State.m_pWaitress.get();
    bool bLeft = pTarget->canDoAction(H_LEFT), bRight = pTarget->canDoAction(H_RIGHT);
    auto use = [&](int nHand) {
        m_nLastActionKind = pRovia->useTarget(nHand, pTarget);
        m_nLastHand = nHand;
        return true;
    };
    if (bLeft && !bRight) {
        return use(H_LEFT);
    }
    if (bRight && !bLeft) {
        return use(H_RIGHT);
    }
    ORV_ASSERT(bLeft && bRight);
    ORV::SmartPtr<Mug> pMugL = pRovia->getMug(H_LEFT), pMugR = pRovia->getMug(H_RIGHT);
    if (GlassSpot* pSpot = dynamic_cast<GlassSpot*>(pTarget.get())) {
        if (pSpot->hasMug()) {
            ORV_ASSERT(pRovia->isHandEmpty(H_LEFT) && pRovia->isHandEmpty(H_RIGHT));
            return use(H_RIGHT);
        }
        ORV_ASSERT(!pRovia->isHandEmpty(H_LEFT) && !pRovia->isHandEmpty(H_RIGHT));
        if (pMugR->isEmpty()) {
            return use(H_RIGHT);
        }
        if (pMugL->isEmpty()) {
            return use(H_LEFT);
        }
        if (!pMugR->isFull()) {
            return use(H_RIGHT);
        }
        if (!pMugL->isFull()) {
            return use(H_LEFT);
        }
        return use(pMugL->getType() == Mug::kCoffee ? H_LEFT : H_RIGHT);
    }
    if (dynamic_cast<GlassFiller*>(pTarget.get()) != nullptr) {
        return use(H_RIGHT);
    }
    if (dynamic_cast<GlassWasher*>(pTarget.get()) != nullptr) {
        ORV_ASSERT(!pRovia->isHandEmpty(H_LEFT) && !pRovia->isHandEmpty(H_RIGHT));
        return use(pMugR->isEmpty() ? H_RIGHT : H_LEFT);
    }
    if (CharacterSpot* pSpot = dynamic_cast<CharacterSpot*>(pTarget.get())) {
        if (!pMugL && !pMugR) {
            return use(H_RIGHT);
        }
        auto isFullOf = [](const ORV::SmartPtr<Mug>& pMug, int nType) {
            return pMug && pMug->getType() == nType && pMug->isFull();
        };
        ORV::SmartPtr<Character> pChar = pSpot->getCharacter();
        using ORV::notNULL;
        if (!pChar) {
            ORV_ASSERT(notNULL(pMugR) && notNULL(pMugL));
            if (isFullOf(pMugR, Mug::kBeer)) {
                return use(H_RIGHT);
            }
            if (isFullOf(pMugL, Mug::kBeer)) {
                return use(H_LEFT);
            }
            if (pMugR->isEmpty()) {
                return use(H_RIGHT);
            }
            if (pMugL->isEmpty()) {
                return use(H_LEFT);
            }
            return false;
        }
        if (pChar->hasMug()) {
            ORV_ASSERT(!pMugR && !pMugL);
        }
        bool bHard = m_State.m_nDifficulty == PlayState::kDifficultyHard;
        if (!(pMugR && pMugR->isFull()) && !(pMugL && pMugL->isFull()) && !bHard) {
            return false;
        }
        int nWanted = pChar->isDrunk() ? Mug::kCoffee : Mug::kBeer;
        if (isFullOf(pMugR, nWanted)) {
            return use(H_RIGHT);
        }
        if (isFullOf(pMugL, nWanted)) {
            return use(H_LEFT);
        }
        return bHard ? use(H_RIGHT) : false;
    }
    ORV_ASSERT(false);
    return false;
}

bool PlayMode::onKeyDown(int nKey, int nModifiers) {
    DialogTimeout::reset();
    clearCommands();
    stopPathWalk();
    if (!m_bReady) {
        return GameMode::onKeyDown(nKey, nModifiers);
    }
    switch (nKey) {
    case kKeyEscape:
        showOptions();
        break;
    case kKeyUp:
        m_bKeyUp = true;
        break;
    case kKeyDown:
        m_bKeyDown = true;
        break;
    case kKeyRight:
        m_bKeyRight = true;
        break;
    case kKeyLeft:
        m_bKeyLeft = true;
        break;
    case kKeyRCtrl:
    case kKeyLCtrl:
        useNearestTarget(H_LEFT);
        break;
    case kKeyRAlt:
    case kKeyLAlt:
        useNearestTarget(H_RIGHT);
        break;
    }
    return GameMode::onKeyDown(nKey, nModifiers);
}

bool PlayMode::onKeyUp(int nKey, int nModifiers) {
    switch (nKey) {
    case kKeyUp:
        m_bKeyUp = false;
        break;
    case kKeyDown:
        m_bKeyDown = false;
        break;
    case kKeyRight:
        m_bKeyRight = false;
        break;
    case kKeyLeft:
        m_bKeyLeft = false;
        break;
    }
    return true;
}

void PlayMode::useNearestTarget(int nHand) {
    useTarget(nHand, findNearestTarget(40));
}

ORV::SmartPtr<IActionTarget> PlayMode::findNearestTarget(int nMaxDistance) {
    ORV::SmartPtr<IActionTarget> pBest;
    int nBest = 0;
    for (auto* pNode = m_lTargets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        IActionTarget* pTarget = pNode->value.get();
        for (int h = H_LEFT; h < kHandCount; ++h) {
            if (!pTarget->canDoAction(h) || pTarget->isMarked()) {
                continue;
            }
            int d = pTarget->getDistance(h);
            if (d < nMaxDistance && (!pBest || d < nBest)) {
                pBest = pTarget;
                nBest = d;
            }
        }
    }
    return pBest;
}

void PlayMode::updateWaitress(float fDt) {
    Waitress* pWaitress = m_State.m_pWaitress.get();
    if (m_bPathWalking) {
        followPath(fDt);
    } else {
        walkToward(*pWaitress,
                   m_bKeyRight  ? kEast
                   : m_bKeyLeft ? kWest
                                : kNoHeading,
                   m_bKeyUp     ? kNorth
                   : m_bKeyDown ? kSouth
                                : kNoHeading);
    }
    pWaitress->update(fDt);
    if (pWaitress->hasJustStoppedWalking()) {
        collectPickables();
    }
}

void PlayMode::collectPickables() {
    for (auto* pNode = m_lTargets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (pNode->value->hasPickables()) {
            pNode->value->collectPickables();
        }
    }
}

void PlayMode::updateHighlights() {
    GameApp* pApp = getApp();
    pApp->showCursor(true);
    int nNow = pApp->getTicks();
    if (nNow - m_nHighlightTime < 150) {
        return;
    }
    m_nHighlightTime = nNow;
    int nX, nY;
    pApp->getMousePosition(&nX, &nY);
    IActionTarget* pHovered = dynamic_cast<IActionTarget*>(findClickListener(nX, nY));
    ORV::SmartPtr<IActionTarget> pNearest = findNearestTarget(40);
    for (auto* pNode = m_lTargets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        IActionTarget* pTarget = pNode->value.get();
        pTarget->setHighlight(pTarget == pHovered || pTarget == pNearest.get());
    }
}
