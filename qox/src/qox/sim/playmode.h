// PlayMode: the screen on which a working day is played: one workplace scene, the waitress, the
// mugs and the action targets, the HUD (clock, hand indicators, message line), and the day's
// clock from opening to closing and clean-up.
//
// It builds itself over several frames (setup stages 0..4: day record, preloading, sounds, the
// scene file, the waitress and the HUD), hidden until ready; then every frame runs the waitress
// commands, the highlights, the scene animations, the mugs, the waitress and the clock. It owns
// the day record (PlayState), the walk map and every bar object of the scene; the bar objects
// keep plain pointers to it and call back for sounds, commands, walking and sprites.
//
// Mouse clicks go to the click listener hit deepest (the first on equal depths); while the
// waitress is busy up to four clicks wait in a queue and are replayed when she is free. Arrow
// keys walk her; Ctrl and Alt make her use the nearest target with the left or right hand;
// Escape opens the options dialog as a pause menu (showOptions).
//
// One class, implemented in one file per role: playmode.cpp (set-up, scene and the frame),
// pmclicks.cpp (clicks, keys, walking and the waitress's commands), pmmoney.cpp (money, bonus
// stars, power-ups and cheat words), pmclock.cpp (the day's clock and its end) and pmtutorial.cpp
// (the tutorial).
#pragma once

#include "fenlow/animation/animsprite.h"
#include "fenlow/ui/label.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/random.h"
#include "orv2/str.h"
#include "qox/app/qoxmode.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/command.h"
#include "qox/sim/playstate.h"
#include "qox/sim/pmscene.h"
#include "qox/sim/spawnmanager.h"
#include "qox/sim/walkmap.h"

#include <vector>

class CashDigits;
class LoadingDialog;
class Mug;
class QOXPlayer;
class Sample;
class Character;
class CharacterSpot;
class StoryManagerMode;

// A rising star with its text, shown after a delay (a tip, a serve's stars, a clean glass).
class BonusStar : public ORV::RefCountedObject {
public:
    ORV::SmartPtr<Sprite> m_pText;     // the text picture
    ORV::SmartPtr<AnimSprite> m_pStar; // the star
    float m_fY = 0.0f;                 // current height
    float m_fDelay = 0.0f;             // seconds before it is shown
    bool m_bShown = false;             // visible already
    bool m_bWithSound = false;         // plays the stars sound when shown
};

// One waypoint of a scene path.
struct PathWaypoint {
    int nX;
    int nY;
};

// A scenery sprite hopping along a copy of a named path.
class PathSprite : public ORV::RefCountedObject {
public:
    ORV::SmartPtr<AnimSprite> m_pSprite;    // the sprite
    std::vector<PathWaypoint> m_aWaypoints; // the path
    int m_nIndex = 0;                       // current waypoint
    float m_fTimer = 0.0f;                  // seconds to the next hop
    float m_fInterval = 0.0f;               // seconds between hops; 0 hops on every frame change
};

// A click made while the waitress was busy.
struct ActionQueueItem {
    int nX;
    int nY;
    ORV::SmartPtr<Sprite> pMarker; // its marker on the screen
};

class PlayMode : public QOXMode {
public:
    // The callback ids: the options dialog over a day reports leave the day or continue it, a
    // tutorial step's dialog that it closed.
    static constexpr int kOptionsLeave = 1, kOptionsContinue = 2, kTutorialDialogClosed = 3;
    // The stages of the set-up (getSetupStage): the day record, preloading, the sounds, the
    // scene file, the waitress and the HUD.
    static constexpr int kSetupDayRecord = 0, kSetupPreload = 1, kSetupSounds = 2, kSetupScene = 3,
                         kSetupWaitressAndHud = 4;
    // What the next gain of the focus does (m_nNextOnFocus): nothing, leave the finished day, or
    // show the week-goal card.
    static constexpr int kNextNothing = 0, kNextLeave = 1, kNextWeekGoal = 2;
    // trySpawnPowerup's power-up chosen by chance.
    static constexpr int kPowerupAny = -1;
    // The sample names of the sound events ("" for the event without a sample).
    static const char* const s_apSoundNames[kSoundCount];

    // sceneName: "bar", "disco", "restaurant" or "playa"; playMode one of PlayState's kMode
    // values; difficulty 0..3; the player is not owned; minutes: the day's length.
    PlayMode(const char* pSceneName, int nPlayMode, int nDifficulty, QOXPlayer* pPlayer, int nMinutes);
    ~PlayMode() override;

    // The player whose day this is (not owned; null in free-standing tests).
    QOXPlayer* getPlayer() const { return m_pPlayer; }
    // Story days only, right after construction: the story (borrowed; it stays below this
    // screen) hears the day's earnings and result as soon as the day ends; its day count, sales goal, money
    // at the workplace and workplace go into the play state.
    void setStoryManager(StoryManagerMode* pStory);
    StoryManagerMode* getStoryManager() const { return m_pStoryManager; }

    int callback(int nId, int nData) override;
    void onStart() override;
    void onGainFocus() override;
    void update(float fDt) override;
    bool onKeyDown(int nKey, int nModifiers) override;
    bool onKeyUp(int nKey, int nModifiers) override;
    // The cheat words ("PASS", "SOAPY", "AWAKE", "HAPPY", "SLOWDOWN", any case) at the end of the
    // last ten typed characters; every character is reported as not handled.
    bool onChar(int nChar) override;
    bool onMouseDown(int nButton, int nX, int nY) override;
    // Ends the play screen.
    virtual void exitPlay();

    PlayState* getPlayState() { return &m_State; }
    int getMode() const { return m_State.m_nPlayMode; }
    bool isReady() const { return m_bReady; }
    // Opens the game's options dialog over the day as its pause menu: continue reports
    // kOptionsContinue (the day goes on), leave kOptionsLeave (the day is left).
    void showOptions();
    const ORV::String& getSceneName() const { return m_sS; }
    int getSetupStage() const { return m_nSetupStage; }

    // ---- Services of the bar objects ----

    // Plays the event's sample once, panned by x (0..640 -> 0..255) unless x is -1000.
    void playSound(int nEvent, int nX);
    // The image of that name, or the name drawn in orange on a 400 x 30 picture, on the
    // message line for 6 seconds.
    void showMessage(const char* pName);
    void addAnimatedSprite(ORV::SmartPtr<AnimSprite> pSprite) { m_lAnimSprites.append(pSprite); }
    void removeAnimatedSprite(ORV::SmartPtr<AnimSprite> pSprite);
    // The hand indicators show the held mugs' icons (no picture for an empty hand).
    void refreshHandIcons();
    void queueCommand(ORV::SmartPtr<IWaitressCommand> pCommand) { m_lCommands.append(pCommand); }
    void addClickListener(IClickListener* pListener) { m_lClickListeners.append(pListener); }
    void setSceneSprite(const char* pName, ORV::SmartPtr<Sprite> pSprite);
    // The named scene sprite; an unknown name fails as "Hash key not found : <name>".
    ORV::SmartPtr<Sprite> getSceneSprite(const char* pName);

    // ---- Customers, money and power-ups ----

    // A customer has gone: the spawner frees its spot.
    void removeCharacter(ORV::SmartPtr<Character> pChar);
    // Sales += tip + amount; a tip shows a money star; the mistake sound for a negative amount,
    // else the cash register; at the placement of the spot; the money display follows.
    void addMoney(int nSpot, int nTip, int nAmount);
    // The money display shows the day's sales.
    void updateMoneyDisplay();
    // A gold (2) or silver (1) star for the serve, then a bubble for a clean glass.
    void showServeBonus(int nSpot, int nStars, bool bClean);
    void spawnBonusStar(int nX, int nY, int nZ, const char* pKind, ORV::SmartPtr<Image> pText, float fDelay,
                        bool bWithSound);
    // A customer emptied a mug: a chance of a power-up at its spot.
    void onMugEmptied(ORV::SmartPtr<Character> pChar);
    // 5 % (or surely, for a given power-up) when none lies or is active: a power-up item at the
    // spot; kPowerupAny chooses one the difficulty allows, never the last one again.
    void trySpawnPowerup(ORV::SmartPtr<CharacterSpot> pSpot, int nPowerup);
    // The power-up item was picked up: it takes effect for the difficulty's duration.
    void activatePowerup(int nPowerup);
    SpawnManager* getSpawner() const { return m_pSpawner.get(); }
    const ORV::List<ORV::SmartPtr<BonusStar>>& getBonusStars() const { return m_lBonusStars; }
    ORV::SmartPtr<Sprite> getPowerupIcon() const { return m_pPowerupIcon; }
    float getPowerupTimeLeft() const { return m_fPowerupTimeLeft; }
    ORV::SmartPtr<CashDigits> getCashDigits() const;
    // The loading dialog while the day builds itself; null before the start and once ready.
    LoadingDialog* getLoadingDialog() const { return m_pLoadingDialog; }
    // Where the customers of the spots sit, spot by spot: 90 px apart from x 45 (the spots'
    // columns are a seventh of the screen wide, so the customers drift left of their middles).
    static constexpr int kCustomerX[PlayState::kSpotCount] = {45, 135, 225, 315, 405, 495, 585};

    // ---- Scene and walking ----

    // Reads "<scene>.scene", checks it as a whole, then carries it out line by line and routes
    // the walk areas.
    void loadScene();
    int getWalkAreaDepth(int nX, int nY) const { return m_walkMap.getDepth(nX, nY); }
    ORV::SmartPtr<WalkArea> findWalkArea(int nX, int nY) const { return m_walkMap.findArea(nX, nY); }
    const WalkMap& getWalkMap() const { return m_walkMap; }
    void applyPreferredLines(int& nX, int& nY, int nNoHeading, int nHeading) const {
        m_walkMap.applyPreferredLines(nX, nY, nNoHeading, nHeading);
    }
    void clampStep(float fX, float fY, float& fDx, float& fDy) const {
        m_walkMap.clampStep(fX, fY, fDx, fDy);
    }
    // A path walk of the waitress to the point; false (and no walk) when the point is off the
    // walk areas or no route leads there; true without a walk on her own pixel.
    bool startWalk(int nX, int nY);
    // The target of the pending commands cannot be reached: they are dropped and the hand of
    // their use makes the "no usable target" gesture.
    void abandonCommands();
    void stopPathWalk();
    bool isPathWalking() const { return m_bPathWalking; }
    // One frame of a path walk.
    void followPath(float fDt);

    // ---- Clicks, keys and commands ----

    void clearCommands();
    void runCommands();
    bool isWaitressFree();
    // Chooses the hand for the target and starts the action; with no usable target the given
    // hand makes the empty gesture.
    void useTarget(int nHand, ORV::SmartPtr<IActionTarget> pTarget);
    bool isArrowKeyHeld() const { return m_bKeyUp || m_bKeyRight || m_bKeyDown || m_bKeyLeft; }
    void clearArrowKeys() { m_bKeyUp = m_bKeyRight = m_bKeyDown = m_bKeyLeft = false; }
    // The target with the smallest distance below nMaxDistance that can act with either hand and
    // is not marked; the first on ties.
    ORV::SmartPtr<IActionTarget> findNearestTarget(int nMaxDistance);
    void useNearestTarget(int nHand);
    void updateWaitress(float fDt);
    void updateHighlights();
    void queueClick(int nX, int nY);
    int getQueuedClickCount() const { return m_lQueuedClicks.getLength(); }
    int getLastHand() const { return m_nLastHand; }
    int getLastActionKind() const { return m_nLastActionKind; }

    // ---- Tutorial (pmtutorial.cpp) ----

    // The tutorial's hint line at the top of the screen, hidden; the first step comes a second
    // after the screen is ready.
    void setupTutorial();
    // Shows the step's dialog (the step machine waits for it to close), or goes on at once for
    // a step without one.
    void startTutorialStep(int nStep);
    // The step's dialog closed: its hint shows, and the step's goal is watched after a pause.
    void onTutorialDialogClosed();
    // One frame of the step machine: markers, the tutorial customer and the step's goal.
    void updateTutorial(float fDt);
    int getTutorialStep() const { return m_nTutStep; }
    bool isTutorialDialogOpen() const { return m_bTutDialogOpen; }
    ORV::SmartPtr<Label> getTutorialLabel() const { return m_pTutLabel; }
    ORV::SmartPtr<AnimSprite> getTutorialMarker() const { return m_pTutMarker; }
    ORV::SmartPtr<Character> getTutorialCustomer() const;
    // Where the tutorial's arrow shows a thing of the disco's floor: the point its tip touches,
    // and its sequence ("point_r" from the left of the thing, "point_l" from its right).
    struct TutorialPoint {
        int nX;
        int nY;
        const char* pSequence;
    };
    // The things the tutorial shows: the beer glasses, the free coaster, the tap, the washer,
    // the coffee cups, the coffee machine, and its guest's head (from its right for the beer,
    // from its left for the coffee), mug and money.
    enum TutorialThing {
        kTutGlasses,
        kTutFreeCoaster,
        kTutTap,
        kTutWasher,
        kTutCups,
        kTutCoffeeMachine,
        kTutGuestFromRight,
        kTutGuestFromLeft,
        kTutGuestMug,
        kTutGuestMoney,
        kTutThingCount
    };
    // The steps of the tutorial (getTutorialStep; kTutStepNone before the first). Each opens its
    // dialog, then waits for its goal; the tutorial ends when the last step's dialog closes.
    enum TutorialStep {
        kTutStepNone = -1,
        kTutStepTakeGlass,
        kTutStepPutGlass,
        kTutStepFillGlass,
        kTutStepWaitCustomer,
        kTutStepServeBeer,
        kTutStepWaitBeer,
        kTutStepCleanMug,
        kTutStepTakeCup,
        kTutStepFillCup,
        kTutStepWaitCoffee,
        kTutStepCollect,
        kTutStepCashDesc,
        kTutStepBonusDesc,
        kTutStepEnd,
        kTutStepCount
    };
    // The spot where the tutorial's guest sits.
    static constexpr int kTutorialSpot = 3;
    // The fixed point of each thing (a TutorialThing); the disco's floor is laid out round them.
    static const TutorialPoint& getTutorialPoint(int nThing);

    // ---- Read by tests and the HUD ----

    const ORV::List<ORV::SmartPtr<IActionTarget>>& getTargets() const { return m_lTargets; }
    const ORV::List<ORV::SmartPtr<AnimSprite>>& getAnimSprites() const { return m_lAnimSprites; }
    const ORV::List<ORV::SmartPtr<PathSprite>>& getPathSprites() const { return m_lPathSprites; }
    // The customer spots' rectangles of the "charspots" line, in spot order.
    const std::vector<Rect>& getSpotRects() const { return m_aSpotRects; }
    int getCharPosY() const { return m_nCharPosY; }
    int getCharDepth() const { return m_nCharDepth; }
    ORV::SmartPtr<Sprite> getMessageSprite() const { return m_pMessage; }
    ORV::SmartPtr<AnimSprite> getWalkMarker() const { return m_pWalkMarker; }
    ORV::SmartPtr<AnimSprite> getClockHand() const { return m_pClockHand; }
    ORV::SmartPtr<Sprite> getHandIcon(int nHand) const { return m_pHandIcons[nHand]; }

private:
    // One stage of the set-up.
    void runSetupStage();
    // Carries out one checked scene line.
    void runSceneLine(const SceneLine& line, const char* pFileName,
                      ORV::Hash<ORV::String, ORV::SmartPtr<Image>>& hImages,
                      ORV::Hash<ORV::String, ORV::SmartPtr<Animation>>& hAnimations,
                      ORV::Hash<ORV::String, std::vector<PathWaypoint>>& hPaths, ORV::String& sCurrentPath);
    void runBackground(const SceneLine& line);
    // One frame of the tutorial's current step: its marker and its customer; true once the
    // step's goal is reached.
    bool runTutorialStep();
    // The steps of the first beer: a glass taken, put on a free coaster, filled at the tap.
    bool runTutorialBeerStep(const ORV::SmartPtr<Mug>& pHeld);
    // The steps around the customer: it comes in, takes its beer, drinks.
    bool runTutorialGuestStep();
    // The steps of the coffee: the empty mug taken and washed, a cup taken, filled and served.
    bool runTutorialCoffeeStep(const ORV::SmartPtr<Mug>& pHeld);
    // The last step of play: the customer goes home and its money is collected.
    bool runTutorialCollectStep();
    // The next step, once the pause after the step's dialog has passed.
    void advanceTutorial(float fDt);
    // The marker points at the thing (a TutorialThing) from its side, visible; a marker that
    // already does keeps its animation running.
    void showTutorialMarker(int nThing);
    // The tutorial's customer holds a mug of the type (Mug::Type), waiting to drink.
    bool isTutorialGuestHolding(int nType) const;
    // The waitress steps aside to the left of the customer and turns to watch.
    void watchTutorialGuest();
    // A hand for the target when both could act; true when an action started.
    bool chooseHandAndUse(ORV::SmartPtr<IActionTarget> pTarget);
    // Scene animations, then the path sprites' hops.
    void updateSceneAnimations(float fDt);
    // The day's clock; true at the end of the day.
    bool updateClock(float fSdt);
    // Each frame after the clock reported the end of the day.
    void runClosing(float fSdt);
    // The day is over: its result goes to the story at once (StoryManagerMode::closeDay; other
    // days write the player's record), the statistics dialog comes next, and the play screen
    // leaves when it regains the focus.
    void finishDay();
    // A power-up placed by a cheat word at a random spot; the cheat flag is set either way.
    void cheatPowerup(int nPowerup);
    void collectPickables();
    void updateBonusStars(float fDt);
    // The highest a bonus star's picture and text may rise: the top of the screen, on a
    // tutorial day the bottom of the hint line.
    int bonusCeiling() const;
    void updatePowerupIcon(float fDt);
    void updateQueueMarkers();
    void replayQueuedClick();
    // The listener with the highest hit depth at the point (the first on ties); null for none.
    IClickListener* findClickListener(int nX, int nY);
    // A HUD picture with its insertion point aligned, added at (x, y, z).
    ORV::SmartPtr<Sprite> addHudSprite(const char* pImage, int nAlign, int nX, int nY, int nZ);

    bool m_bReady = false;                                         // the set-up is complete
    int m_nSetupStage = 0;                                         // the next set-up stage, 0..4
    int m_nSoundIndex = 0;                                         // the next sound of stage 2
    ORV::String m_sS;                                              // the scene name
    PlayState m_State;                                             // the day record
    ORV::List<ORV::SmartPtr<AnimSprite>> m_lAnimSprites;           // advanced every frame
    ORV::List<ORV::SmartPtr<PathSprite>> m_lPathSprites;           // scenery on paths
    WalkMap m_walkMap;                                             // walk areas, routes and preferred lines
    std::vector<Rect> m_aSpotRects;                                // the customer spots' rectangles
    ORV::List<ORV::SmartPtr<IActionTarget>> m_lTargets;            // every action target, scene order
    ORV::List<IClickListener*> m_lClickListeners;                  // registration order; not owned
    ORV::List<ORV::SmartPtr<IWaitressCommand>> m_lCommands;        // pending, oldest first
    ORV::SmartPtr<IWaitressCommand> m_pCurCommand;                 // running; null none
    ORV::List<ActionQueueItem*> m_lQueuedClicks;                   // clicks waiting; owned
    ORV::Hash<ORV::String, ORV::SmartPtr<Sprite>> m_hSceneSprites; // sprites named by the scene
    ORV::Hash<int, ORV::SmartPtr<Sample>> m_hSounds;               // the sound table by event
    ORV::SmartPtr<Sprite> m_pHandIcons[2];                         // hand indicators of the HUD
    ORV::SmartPtr<AnimSprite> m_pClockHand;                        // the HUD clock
    ORV::SmartPtr<Sprite> m_pMessage;                              // the message line
    float m_fMessageTime = -1.0f;                                  // seconds the message stays
    ORV::SmartPtr<AnimSprite> m_pWalkMarker;                       // where a path walk ends
    ORV::SmartPtr<Sprite> m_pQueueMarker;                          // at the last click acted on
    int m_nNextOnFocus = kNextNothing;                             // what the next focus does
    int m_nCharPosY = 0;                                           // customers' row y
    int m_nCharDepth = 0;                                          // customers' z
    ORV::Random m_Random;                                          // the play screen's own generator
    QOXPlayer* m_pPlayer;                                          // not owned
    StoryManagerMode* m_pStoryManager = nullptr;                   // story days only; not owned
    int m_nLastPowerup = PlayState::kPowerupNone;                  // the last power-up shown
    ORV::SmartPtr<SpawnManager> m_pSpawner;                        // the customer spawner
    ORV::List<ORV::SmartPtr<AnimSprite>> m_lStarSprites;           // star animations of bonus stars
    ORV::List<ORV::SmartPtr<BonusStar>> m_lBonusStars;             // rising bonus stars
    ORV::SmartPtr<Sprite> m_pPowerupIcon;                          // lying item or HUD icon; null none
    ORV::SmartPtr<CashDigits> m_pCashDigits;                       // the money display
    LoadingDialog* m_pLoadingDialog = nullptr;                     // while loading; owned by the application
    ORV::String m_sTyped;                                          // the last typed characters, upper-cased
    float m_fBobPhase = 0.0f;                                      // bobbing of a lying item, radians
    int m_nBobBaseY = 0;                                           // y it bobs around
    float m_fPowerupTimeLeft = 0.0f;                               // seconds left of the active power-up
    // Walking
    bool m_bPathWalking = false;                           // a path walk goes on
    bool m_bFirstStep = false;                             // it has made no step yet
    int m_nTargetX = 0, m_nTargetY = 0, m_nTargetArea = 0; // where it ends, and the cell
    float m_fWaypointX = 0, m_fWaypointY = 0;              // the point walked to now
    int m_nCurArea = 0;                                    // the cell of that point
    int m_nStepDirX = 0, m_nStepDirY = 0;                  // offset to the waypoint when chosen
    // Keys, hands, highlights
    bool m_bKeyUp = false, m_bKeyRight = false, m_bKeyDown = false, m_bKeyLeft = false;
    int m_nLastClickX = 0, m_nLastClickY = 0; // the last click acted on
    int m_nLastHand = 0;                      // hand of the last action started
    int m_nLastActionKind = -1;               // its kind; -1 none
    int m_nHighlightTime = 0;                 // ticks of the last highlight refresh
    // Tutorial
    int m_nTutStep = kTutStepNone;           // current step (TutorialStep)
    bool m_bTutDialogOpen = false;           // a step's dialog is open: the steps wait
    float m_fTutDelay = 0.0f;                // seconds before the next step may start
    ORV::SmartPtr<Label> m_pTutLabel;        // the hint line
    ORV::SmartPtr<AnimSprite> m_pTutMarker;  // the pointing marker
    ORV::SmartPtr<Character> m_pTutCustomer; // the tutorial's customer
};
