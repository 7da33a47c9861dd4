// The play screen's set-up and scene: the day record, the stages that build the screen over
// several frames, the scene file carried out, the frame that drives the day, and the sounds and
// messages the bar objects ask for. The other roles of PlayMode live beside it: pmclicks.cpp
// (clicks, keys, walking and the waitress's commands), pmmoney.cpp (money, bonus stars,
// power-ups and cheat words), pmclock.cpp (the day's clock, its end and the screens over it) and
// pmtutorial.cpp (the tutorial).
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
#include "qox/screens/loadingdialog.h"
#include "qox/screens/storymanager.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/cashdigits.h"
#include "qox/sim/character.h"
#include "qox/sim/command.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include <algorithm>

// The order is that of the sound events: setup stores the sample of entry i under key i, and
// playSound looks it up by event number. An event that setup passes over has no key, so playSound
// stays silent for it.
const char* const PlayMode::s_apSoundNames[kSoundCount] = {
    "snd_sitglas",  "snd_stars", "snd_wash",    "snd_pickup", "snd_beer",      "snd_coffee",
    "snd_register", "",          "snd_powerup", "snd_gong",   "snd_clocktick", "snd_mistake"};

namespace {
// Alignment flags of Image::alignInsPoint.
constexpr int kAlignCentre = 0x24;
constexpr int kAlignBottomMiddle = 0x14;
constexpr int kAlignBottomRight = 0x12;
} // namespace

PlayMode::PlayMode(const char* pSceneName, int nPlayMode, int nDifficulty, QOXPlayer* pPlayer, int nMinutes)
    : QOXMode(kActive), m_sS(pSceneName), m_pPlayer(pPlayer) {
    m_State.m_nDifficulty = nDifficulty;
    m_State.m_nPlayMode = nPlayMode;
    // Minutes become seconds: 5 gives 300.
    m_State.m_fDayLength = static_cast<float>(nMinutes) * 60.0f;
    m_State.m_nDayCount = 0;
    m_State.m_bCheated = false;
    m_Random.seed(static_cast<unsigned>(gameRandom().nextU32()));
    m_pSpawner = new SpawnManager(this);
    GameApp::log("B: PMc\n");
}

// Has to be called before the last setup stage, which builds the cash digits with the sales goal
// copied here. The setup stages do not reset these four figures.
void PlayMode::setStoryManager(StoryManagerMode* pStory) {
    m_pStoryManager = pStory;
    m_State.m_nDayCount = pStory->getDayCount();
    m_State.m_nSalesGoal = pStory->getSalesGoal();
    m_State.m_nWorkplaceMoney = pStory->getMoney();
    m_State.m_nWorkplace = pStory->getWorkplace();
}

// Empties the containers by hand instead of leaving that to the member destructors: objects that
// go here call back into this mode, which needs its members still alive.
PlayMode::~PlayMode() {
    GameApp::log("B: PMd\n");
    // The queued clicks are plain pointers owned by this list, so each is deleted before clear
    // drops the nodes.
    for (auto* pNode = m_lQueuedClicks.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        delete pNode->value;
    }
    m_lQueuedClicks.clear();
    // Commands hold smart pointers to their targets, so they let go before the target list does.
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
    // While this is false, update builds the screen instead of running the day; the last setup
    // stage sets it.
    m_bReady = false;
    // Hidden while it builds itself, under the loading dialog, which keeps it ticked.
    m_pLoadingDialog = new LoadingDialog(nullptr);
    removeFlags(kVisible);
    m_pLoadingDialog->setTip(getString("TipToExit"));
    getApp()->startMode(m_pLoadingDialog);
    // This rate holds for the setup only; the last stage sets 60.
    getApp()->setFrameRate(0);
    m_nSetupStage = 0;
    m_nSoundIndex = 0;
    DialogTimeout::reset();
}

// Runs one stage per call, once a frame from update, so the loading dialog gets its frames in
// between. A stage stays current until it raises m_nSetupStage: the day record and the scene take
// one call each, preloading and the sounds may take several. The last stage raises nothing; it
// sets m_bReady, after which update no longer comes here.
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
        // One null entry per spot in both lists, so that an index is a spot number. The charspots
        // line later sets its spots into these entries, and update skips the customer entries that
        // are null.
        for (int i = 0; i < PlayState::kSpotCount; ++i) {
            m_State.m_lCharacters.append(ORV::SmartPtr<Character>());
            m_State.m_lCharSpots.append(ORV::SmartPtr<CharacterSpot>());
        }
        ORV::setTraceArg(ORV::String::format("m_sS '%s'", m_sS.c_str()).c_str());
        // The first letter of the scene name picks the waitress: a scene named "bar" gives
        // "b_rovia.anim". The last stage builds her from the same name, so the two formats must
        // stay alike.
        pApp->preloadAnimation(ORV::String::format("%c_rovia.anim", m_sS[0]).c_str());
        ++m_nSetupStage;
        break;
    case kSetupPreload: {
        // Preloads for about 150 ticks, then gives the frame back; the next call goes on from
        // there. The limit is looked at between steps only, so one long step can overrun it.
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
        // Tested again because the skip above may have reached the end of the table.
        if (m_nSoundIndex < kSoundCount) {
            m_hSounds.set(m_nSoundIndex, pApp->getSample(s_apSoundNames[m_nSoundIndex]));
            ++m_nSoundIndex;
        }
        // Comes after the load, so the frame that loads the last sound also ends the stage.
        if (m_nSoundIndex >= kSoundCount) {
            ++m_nSetupStage;
        }
        break;
    case kSetupScene:
        loadScene();
        // Only after loadScene: the charposy and chardepth lines of the scene set the two values
        // handed over here.
        m_pSpawner->setSpots(kCustomerX, PlayState::kSpotCount, m_nCharPosY, m_nCharDepth);
        ++m_nSetupStage;
        break;
    case kSetupWaitressAndHud: {
        m_State.m_pWaitress = new Waitress(this, ORV::String::format("%c_rovia", m_sS[0]).c_str(),
                                           SceneFile::kStartX, SceneFile::kStartY);
        clearArrowKeys();
        m_pSpawner->resetTimer();
        // The HUD is layered by z: bubbles at 1000; labels, hand icons and the clock hand at 1001;
        // the clock picture at 1002; the cash digits and the free play text at 1003; messages
        // above them at 1010.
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
        // Only a story day passes a goal; the other modes pass 0.
        m_pCashDigits =
            new CashDigits(this, 6, m_State.m_nPlayMode == PlayState::kModeStory ? m_State.m_nSalesGoal : 0);
        {
            int nW = 0, nH = 0;
            // The layout is brought up to date before the size is asked, since the size centres
            // the digits on (320, 440): 90 by 20 gives position (275, 430).
            m_pCashDigits->updateLayout();
            m_pCashDigits->getSize(nW, nH);
            m_pCashDigits->setPosition(320 - nW / 2, 440 - nH / 2);
            m_pCashDigits->setZ(1003);
        }
        updateMoneyDisplay();
        // showMessage needs m_pMessage, which is made just below, so setupTutorial must not show a
        // message.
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
        // From the next frame on, update runs the day. The rest of this case is still carried out
        // first, so the walk marker exists by then.
        m_bReady = true;
        DialogTimeout::reset();
        addFlags(kVisible);
        if (m_State.m_nPlayMode == PlayState::kModeStory) {
            m_nNextOnFocus = kNextWeekGoal;
        }
        m_pWalkMarker = new AnimSprite(pApp->getAnimation("walk_marker.anim"), 160, 240, 3);
        addSprite(m_pWalkMarker.get());
        // Being in this list gets it advanced by updateSceneAnimations, hidden or not.
        m_lAnimSprites.append(m_pWalkMarker);
        m_pWalkMarker->setVisible(false);
        break;
    }
    }
}

// The point nX, nY is where the picture's insertion point goes, and nAlign moves that point within
// the picture first: with kAlignBottomRight, (240, 431) is the picture's bottom right corner.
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
    std::vector<SceneLine> aLines = SceneFile::parse(sText.c_str(), sFile.c_str());
    // The whole file is checked before any of it is carried out; the walk map comes from the
    // check already routed.
    clockCheckpoint("Calculating paths");
    SceneFile::check(aLines, sFile.c_str(), getApp()->getScreenWidth(), m_walkMap);
    clockCheckpoint("END calculating paths");
    // These tables last for this load only. Lines refer by name to images, animations and paths
    // that earlier lines entered, so the order of the scene file matters; sCurrentPath carries the
    // name from a path line to the waypoint lines after it.
    ORV::Hash<ORV::String, ORV::SmartPtr<Image>> hImages(97);
    ORV::Hash<ORV::String, ORV::SmartPtr<Animation>> hAnimations(97);
    ORV::Hash<ORV::String, std::vector<PathWaypoint>> hPaths(97);
    ORV::String sCurrentPath;
    for (const SceneLine& line : aLines) {
        runSceneLine(line, sFile.c_str(), hImages, hAnimations, hPaths, sCurrentPath);
    }
}

// Carries out one line and relies on the check made beforehand: apart from optional tokens it
// tests neither counts nor names, and an unknown command has no effect. Animated sprites go both
// to the play screen, to be drawn, and into m_lAnimSprites, without which updateSceneAnimations
// would not advance them.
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
        // The copy can be flipped or given another insertion point while the original stays as it
        // is. Without a second name it takes over the original's entry, and later lines get the
        // copy.
        ORV::SmartPtr<Image> pCopy = hImages.get(line.token(1))->clone();
        hImages.set(line.count() > 2 ? line.token(2) : line.token(1), pCopy);
    } else if (c == "hflip") {
        // Changes the image in the table itself; a clone line before it keeps an unflipped one.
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
        // A word stands for a place in the picture: at a width of 64, "center" gives 32 and
        // "right" 64. Other text is read as a number.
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
        // The spots replace the empty entries of both spot lists; a spot's own mug stands in the
        // middle of its column, on the counter 25 px below the customers' row.
        m_aSpotRects.clear();
        for (int i = 0; i < PlayState::kSpotCount; ++i) {
            Rect rect = SceneFile::spotRect(i, line.number(1), line.number(2), pApp->getScreenWidth());
            m_aSpotRects.push_back(rect);
            // m_nCharPosY is read here, so the charposy line has to stand before charspots in the
            // file. A spot from x 100 to 180 with the row at 200 gets its mug at (140, 225).
            ORV::SmartPtr<CharacterSpot> pSpot(new CharacterSpot(
                this, rect, "s", i, (rect.left + rect.right) / 2, m_nCharPosY + 25, 3, m_nCharPosY));
            m_State.m_lCharSpots.set(i, pSpot);
            m_lTargets.append(pSpot.get());
            addClickListener(pSpot.get());
        }
    } else if (c == "walkarea" || c == "preferred") {
        // Routed by the check already.
    } else if (c == "actionspot") {
        // A copy, since the line is const; create gets the arguments without the command word.
        ORV::List<ORV::String> lTokens = line.lTokens;
        lTokens.removeAt(0);
        ORV::SmartPtr<IActionTarget> pTarget = ActionTarget::create(this, lTokens);
        m_lTargets.append(pTarget);
        // Glass spots are kept in a list of their own as well, so the same object is held by both
        // lists.
        if (GlassSpot* pSpot = dynamic_cast<GlassSpot*>(pTarget.get())) {
            m_State.m_lGlassSpots.append(pSpot);
        }
    } else if (c == "path") {
        sCurrentPath = line.token(1);
        // The entry has to exist before its waypoint lines, which append to it in place. A path
        // name used twice starts over empty.
        hPaths.set(sCurrentPath, std::vector<PathWaypoint>());
    } else if (c == "waypoint") {
        hPaths.get(sCurrentPath).push_back(PathWaypoint{line.number(1), line.number(2)});
    } else if (c == "pathsprite") {
        // Needs at least one waypoint, as the sprite is put on the first. The waypoints are copied
        // below, so lines that extend the path later do not reach this sprite.
        const std::vector<PathWaypoint>& aPath = hPaths.get(line.token(2));
        ORV::SmartPtr<AnimSprite> pSprite(
            new AnimSprite(hAnimations.get(line.token(1)), aPath[0].nX, aPath[0].nY, line.number(3)));
        addSprite(pSprite.get());
        m_lAnimSprites.append(pSprite);
        ORV::SmartPtr<PathSprite> pPath(new PathSprite());
        pPath->m_pSprite = pSprite;
        pPath->m_aWaypoints = aPath;
        // The sprite stands on waypoint 0 until its first hop, which goes to the one after this
        // index: 2 on a path of 4 sends it to waypoint 3.
        pPath->m_nIndex = line.number(5);
        float fRate = ORV::toFloat(line.token(4).c_str());
        // The rate is in hops per second: 4 gives 0.25 s. A rate of 0 leaves the interval at 0,
        // which updateSceneAnimations takes as one hop per change of animation frame.
        pPath->m_fInterval = fRate != 0.0f ? 1.0f / fRate : 0.0f;
        m_lPathSprites.append(pPath);
    }
    (void)pFileName;
}

void PlayMode::runBackground(const SceneLine& line) {
    GameApp* pApp = getApp();
    bool bDesaturate = line.count() >= 4 && line.token(3) == "desaturate";
    // Looked for in the last token, so it works with or without "desaturate" before it; it starts
    // the background at y 0 instead of 200.
    bool bFull = line.token(line.count() - 1) == "full";
    ORV::List<ORV::SmartPtr<Image>> lTiles;
    // Tiles are numbered from 1 without gaps: with wall1, wall2 and wall4 present, the search ends
    // at 3 and uses two. At least one has to exist, as its size sets the grid.
    for (int i = 1; pApp->imageExists(ORV::String::format("%s%d", line.token(1).c_str(), i).c_str()); ++i) {
        lTiles.append(getImage(ORV::String::format("%s%d", line.token(1).c_str(), i).c_str()));
    }
    ORV::SmartPtr<Image> pTile = lTiles.get(0);
    int nW = pTile->getWidth(), nH = pTile->getHeight();
    // A step of 0 would keep the loops below from ending.
    if (nW <= 0 || nH <= 0) {
        return;
    }
    ORV::SmartPtr<Image> pCanvas = createImage(5 * nW, 7 * nW, 0);
    for (int x = 0; x < pCanvas->getWidth(); x += nW) {
        for (int y = 0; y < pCanvas->getHeight(); y += nH) {
            // The tiles are drawn at random once, into the canvas; the canvas is then repeated
            // over the screen, which takes far fewer sprites than one per tile.
            pCanvas->blit(lTiles.get(gameRand() % lTiles.getLength()).get(), x, y);
        }
    }
    ORV::SmartPtr<Image> pShade = createImage(nW, nH, 0);
    pShade->fill(Color(128, 128, 128, 255));
    int nBand = 0;
    int nZ = line.number(2);
    for (int y = bFull ? 0 : 200; y < pApp->getScreenHeight(); y += pCanvas->getHeight()) {
        if (bDesaturate) {
            // The sprites of the row above already use the current canvas, so this row is shaded
            // on a clone.
            pCanvas = pCanvas->clone();
            for (int nTop = 0; nTop < pCanvas->getHeight(); nTop += pShade->getHeight()) {
                ++nBand;
                // nBand runs on from one canvas row to the next, so the grey thins out down the
                // screen: alpha 120 in band 1, 88 in band 5 and 0 from band 16 on.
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
    // Scaled time: a scale of 2 turns a frame of 0.02 s into 0.01 s for the spawner, scene,
    // customers, mugs and clock. The waitress, stars, messages, power-up icon and tutorial get the
    // real time. The scale must not be 0.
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
    // The spawner gets no time in the tutorial or once closing has begun.
    if (m_State.m_nPlayMode != PlayState::kModeTutorial && !m_State.m_bClosing) {
        m_pSpawner->update(fSdt);
    }
    updateSceneAnimations(fSdt);
    // A snapshot: customers who go are taken out of the list meanwhile.
    ORV::List<ORV::SmartPtr<Character>> lCustomers = m_State.m_lCharacters;
    for (auto* pNode = lCustomers.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        // An entry is null when its spot is free. The snapshot's smart pointers also keep a
        // customer alive until its own update has returned, even if it leaves the list during it.
        if (pNode->value) {
            pNode->value->update(fSdt);
        }
    }
    // Walks the list itself, not a snapshot, so a mug's update must not add or take out mugs;
    // Mug::update touches only its sprites and timers.
    for (auto* pNode = m_State.m_lMugs.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->update(fSdt);
    }
    updateWaitress(fDt);
    updateBonusStars(fDt);
    if (m_State.m_nPlayMode == PlayState::kModeTutorial) {
        updateTutorial(fDt);
        // The tutorial may have taken this mode out of its running state, and then no queued click
        // is replayed.
        if (getState() != kStateRunning) {
            return;
        }
    } else if (updateClock(fSdt)) {
        runClosing(fSdt);
    }
    // Asked last, when this frame's updates have settled whether she is free; until then the click
    // stays queued.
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
        // With interval 0 the sprite hops when its animation changed frame, so the loop above,
        // which advances that animation, has to run first.
        if (path.m_fInterval == 0.0f) {
            bHop = path.m_pSprite->getFrame() != path.m_pSprite->getPreviousFrame();
        } else {
            path.m_fTimer -= fDt;
            bHop = path.m_fTimer < 0.0f;
            if (bHop) {
                // Starts over from the full interval without carrying the overshoot, so there is
                // at most one hop per frame: an interval of 0.1 s and a step of 0.25 s give one.
                path.m_fTimer = path.m_fInterval;
            }
        }
        if (bHop && !path.m_aWaypoints.empty()) {
            int nCount = static_cast<int>(path.m_aWaypoints.size());
            // The second modulo keeps the index in range when the scene gives a negative start:
            // with 4 waypoints, -6 becomes (-5 % 4 + 4) % 4 = 3.
            path.m_nIndex = ((path.m_nIndex + 1) % nCount + nCount) % nCount;
            path.m_pSprite->setPosition(path.m_aWaypoints[path.m_nIndex].nX,
                                        path.m_aWaypoints[path.m_nIndex].nY);
        }
    }
}

// ---- Services ----

void PlayMode::playSound(int nEvent, int nX) {
    // Covers both an event that has no entry and one whose sample is null.
    if (!m_hSounds.hasKey(nEvent) || !m_hSounds.get(nEvent)) {
        return;
    }
    int nChannel = getApp()->playSample(m_hSounds.get(nEvent), false, -1);
    // A negative channel means nothing plays that could be panned, and an nX of -1000 stands for a
    // sound without a place, whose panning is left alone.
    if (nChannel >= 0 && nX != -1000) {
        int nClamped = nX < 0 ? 0 : nX >= 640 ? 640 : nX;
        // Maps x 0..640 to 0..255: 320 gives 127.5, cut to 127. Positions beyond the screen were
        // pulled to its edges above.
        int nPan = static_cast<int>(nClamped / 640.0 * 255.0);
        getApp()->setSamplePanning(nChannel, nPan < 0 ? 0 : nPan > 255 ? 255 : nPan);
    }
}

// pName is the name of a picture or, when no such picture exists, the text to draw. It needs
// m_pMessage, so it works only once the last setup stage has made it.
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
            // The colour, shadow and alignment set below would otherwise change the font that
            // getFont returned, which others may share.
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
    // A new message replaces the one on show and starts the six seconds over; update counts them
    // in real time, whatever the time scale.
    m_fMessageTime = 6.0f;
}

// Only ends the animating: the sprite stays on the play screen until removeSprite takes it off.
// One that is not in the list is passed over. updateSceneAnimations walks a snapshot, so this may
// be called while it runs.
void PlayMode::removeAnimatedSprite(ORV::SmartPtr<AnimSprite> pSprite) {
    int i = m_lAnimSprites.indexOf(pSprite);
    if (i >= 0) {
        m_lAnimSprites.removeAt(i);
    }
}
