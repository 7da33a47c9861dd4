// A scripted player for whole-game tests: it runs the game (QOXApp on the repository's real
// content, started in the game's folder with its first screens) on the virtual-clock platform
// with one seed, and acts on it only as a person does, through pointer moves, clicks and keys
// delivered by the platform. Between frames it looks at the topmost screen and at the play state
// of a day to decide what to do next: it types a name into the name entry, sets the difficulty
// in the options, chooses a game on the main menu, skips cutscenes, closes the week card,
// serves the customers (drinks drawn at the tap or the coffee machine, empty mugs taken back and
// washed, money and power-ups picked up), closes the statistics and the boards between days.
// It never calls the game's logic to act.
//
// In a day it clicks as fast as the waitress takes the clicks and knows what every customer
// wants, or, at a human pace, leaves a gap between two clicks and knows a customer's wish only
// once the customer's call balloon has shown.
//
// Every day it plays is written down (workplace, day, sales, earnings, customers served and
// lost); a day can be chosen to be lost on purpose (the player stands still).
#pragma once

#include "qox/app/qoxapp.h"
#include "support/virtual_game.h"
#include "support/virtual_platform.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Button;
class Character;
class Control;
class GameMode;
class PlayMode;
class QOXPlayer;

namespace qoxtest {

class DummyScreen;

// Builds with AddressSanitizer run many times slower: the whole-game tests play less there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

// What the player asks of the main menu.
struct GameChoice {
    enum Kind { kStory = 0, kTimed = 1, kFreePlay = 2 };
    int nKind = kStory;
    int nScene = 0;      // timed and free play: workplace 0..3
    int nMinutes = 3;    // story and timed: 3, 5, 10 or 15
    int nDifficulty = 0; // 0 easy, 1 medium, 2 hard (set in the options before the game)
    int nLeaveAfter = 0; // free play: seconds of the day after which the player leaves it
};

// One day as the player saw it.
struct PlayedDay {
    int nPlayMode = 0;        // 0 story, 1 timed, 2 free play
    std::string sScene;       // the workplace's scene name
    int nDay = 0;             // story: days played before this one
    int nGoal = 0;            // story: the day's sales goal
    int nSales = 0;           // the day's sales at its end
    int nEarnings = 0;        // what the statistics counted (sales and clean-glass bonus)
    int nStoryMoney = 0;      // story: the money at the workplace after the day
    int nServed = 0;          // drinks the customers took
    int nLost = 0;            // customers who left without paying
    int nPowerups = 0;        // power-ups picked up
    int nFrames = 0;          // frames the day ran
    int nIdleFrames = 0;      // frames the waitress was free and the player saw nothing to do
    bool bStatistics = false; // the statistics were shown
};

class ScriptedPlayer {
public:
    // How fast the player acts in a day and what it knows of the customers.
    enum class Pace {
        kInstant, // a click as soon as the waitress is free; every customer's wish is known
        kHuman,   // 0.7 s at least between two clicks; a wish is known once its balloon showed
        kSlow,    // the same with 1.2 s at least between two clicks
    };

    // Enters the game's folder, seeds the game and starts it (a failure is reported by
    // startError); the player's name is typed when the name entry asks for it.
    explicit ScriptedPlayer(const std::string& sName, unsigned nSeed = 7);
    ~ScriptedPlayer();
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    bool isStarted() const { return m_sError.empty(); }
    const std::string& startError() const { return m_sError; }
    QOXApp& app() { return *m_pApp; }
    VirtualPlatform& platform() { return *m_pPlatform; }

    // Chooses the game on the main menu (the options first when the difficulty differs) and
    // plays it until the menu is on top again or nMaxFrames have run; true when the menu came
    // back. Faults seen on the way are collected (faults()).
    bool playGame(const GameChoice& choice, int nMaxFrames);
    // The story day with this day count (days played before it) is lost on purpose: the player
    // stands still the whole day. -1 (the default) loses none.
    void setLoseDay(int nDay) { m_nLoseDay = nDay; }
    // The pace of the days played from now on (kInstant at first).
    void setPace(Pace ePace) { m_ePace = ePace; }
    // The days played so far, in order.
    const std::vector<PlayedDay>& days() const { return m_aDays; }
    // The screens that were on top, by class name, each run of one screen once, in order.
    const std::vector<std::string>& screens() const { return m_aScreens; }
    // Things a player would call faults: a screen that could not be left, an exception.
    const std::vector<std::string>& faults() const { return m_aFaults; }
    // The log of days: one line per day (play mode, workplace, day, goal, sales, earnings, money
    // at the workplace after the day, customers served and lost, power-ups, idle seconds).
    std::string dayLog() const;
    // The current player's record in the game (null while the menu has none).
    QOXPlayer* record();
    // Frames of the main loop run so far.
    int framesRun() const { return m_nFrames; }
    // Called after every frame of a day with the day and the frames it has run since it became
    // ready (a test takes its pictures of a day in play there).
    void setDayWatcher(std::function<void(PlayMode&, int)> fnWatcher) {
        m_fnDayWatcher = std::move(fnWatcher);
    }
    // Draws the stack with the real renderer and writes "<name>.bmp" into the test output
    // folder; false when it could not be written.
    bool savePicture(const std::string& sName);

private:
    // One frame of the main loop, then the player looks and acts.
    void frame();
    void look();
    // Acting on each kind of screen.
    void onMenu(GameMode& menu);
    void onDay(PlayMode& day);
    void serve(PlayMode& day);
    // The player knows what the customer wants: at the instant pace always, else once the
    // customer's call balloon has shown since its last drink was served.
    bool knowsWish(Character* pChar) const;
    // Bookkeeping of the day on top.
    void watchDay(PlayMode& day);
    void closeDay();
    // Input as a person gives it: the pointer moves, the button goes down, then up, one pump
    // each; the player waits until the events are out and a few frames more.
    void clickAt(int nX, int nY, int nSettle = 8);
    void clickControl(Control& control, int nSettle = 8);
    void press(int nKey, int nChar = 0, int nSettle = 8);
    void type(const std::string& sText);
    // The enabled, visible button of the mode with the id (any id for kAnyId) that lies on the
    // screen, the first in the mode's order; null when there is none.
    static constexpr int kAnyId = -1;
    Button* buttonWithId(GameMode& mode, int nId);
    bool isOnStack(GameMode* pMode);
    void fault(const std::string& sText);

    TempUser m_user;                        // per-user folders for the run
    GameFolder m_folder;                    // the game's folder, the working folder meanwhile
    std::string m_sError;                   // why the start failed; empty when it did not
    std::string m_sName;                    // typed into the name entry
    QOXApp* m_pApp = nullptr;               // owned
    VirtualPlatform* m_pPlatform = nullptr; // owned by the application
    int m_nLast = 0, m_nNext = 0;           // the main loop's frame times
    int m_nFrames = 0;                      // frames run
    int m_nBusyUntil = 0;                   // no decision before this frame (input on its way)

    GameChoice m_choice;            // the game asked of the menu
    bool m_bChoosing = false;       // the game has not started yet
    bool m_bGameDone = false;       // the game started and the menu is on top again
    GameMode* m_pLastTop = nullptr; // the screen on top at the last look
    int m_nTopSince = 0;            // frame at which it came on top
    std::string m_sWaitingFor;      // what the player waits to see on that screen

    PlayMode* m_pDay = nullptr;       // the day being played; null between days
    PlayedDay m_current;              // its record
    int m_nDayStart = 0;              // frame at which it became ready
    std::set<Character*> m_served;    // customers now holding a drink they were served
    std::set<Character*> m_lost;      // customers counted as lost
    std::set<Character*> m_present;   // customers seen at the last look
    int m_nActivePowerup = -1;        // the day's power-up at the last look
    bool m_bLeaving = false;          // the player asked to leave the day
    int m_nLoseDay = -1;              // the story day lost on purpose
    Pace m_ePace = Pace::kInstant;    // the pace of the days
    int m_nLastClickTicks = -1000000; // the game's clock at the last click
    std::set<Character*> m_called;    // customers whose balloon showed since their last serve

    std::vector<PlayedDay> m_aDays;
    std::vector<std::string> m_aScreens;
    std::vector<std::string> m_aFaults;
    std::function<void(PlayMode&, int)> m_fnDayWatcher; // told of every frame of a day
    std::unique_ptr<DummyScreen> m_pScreen;             // the real renderer; made at the first picture
};

} // namespace qoxtest
