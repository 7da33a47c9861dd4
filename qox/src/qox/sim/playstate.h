// PlayState: the record of one working day, embedded in the play screen and shared with every
// bar object (which keeps a plain pointer to it for its whole life), the day statistics and the
// week-goal card. It holds no logic: the play screen fills and resets it, the bar objects read
// and update its fields directly.
#pragma once

#include "orv2/list_impl.h"
#include "orv2/refcount.h"

class Waitress;
class GlassSpot;
class Mug;
class Character;
class CharacterSpot;

// Sound events: the keys of the play screen's sound table (event 7 has no sample), and their
// count.
enum EventSound {
    kSoundSetGlass = 0,
    kSoundStars = 1,
    kSoundWash = 2,
    kSoundPickup = 3,
    kSoundBeer = 4,
    kSoundCoffee = 5,
    kSoundRegister = 6,
    kSoundSip = 7,
    kSoundPowerup = 8,
    kSoundGong = 9,
    kSoundClockTick = 10,
    kSoundMistake = 11,
    kSoundCount = 12
};

struct PlayState {
    PlayState();
    ~PlayState();
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;

    // The play modes (m_nPlayMode).
    static constexpr int kModeStory = 0, kModeTimed = 1, kModeFreePlay = 2, kModeTutorial = 3;
    // The difficulties (m_nDifficulty).
    static constexpr int kDifficultyEasy = 0, kDifficultyMedium = 1, kDifficultyHard = 2,
                         kDifficultyImpossible = 3;
    // The power-ups (m_nActivePowerup; kPowerupNone while none is in effect).
    static constexpr int kPowerupNone = -1, kPowerupTimeStop = 0, kPowerupHappyHour = 1,
                         kPowerupSoapHands = 2, kPowerupCoffeePill = 3;
    static constexpr int kPowerupCount = 4;
    // The customer spots of every floor, side by side across the screen: spot indexes run
    // 0..kSpotCount-1 in both spot-indexed lists.
    static constexpr int kSpotCount = 7;

    ORV::SmartPtr<Waitress> m_pWaitress;                  // made in set-up stage 4; null before
    int m_nActivePowerup = kPowerupNone;                  // the kPowerup value in effect
    ORV::List<ORV::SmartPtr<Character>> m_lCharacters;    // by spot index; null = free (kSpotCount)
    ORV::List<ORV::SmartPtr<CharacterSpot>> m_lCharSpots; // by spot index (kSpotCount after stage 0)
    ORV::List<ORV::SmartPtr<GlassSpot>> m_lGlassSpots;    // every coaster, scene order
    int m_nDifficulty = 0;                                // a kDifficulty value
    int m_nPlayMode = 0;                                  // a kMode value
    int m_nDayCount = 0;                                  // story: days played over the whole story
    int m_nSalesGoal = 0;                                 // story: the day's goal
    int m_nWorkplace = 0;                                 // story: 0 bar, 1 disco, 2 restaurant, 3 beach
    bool m_bCheated = false;                              // a cheat word placed a power-up today
    ORV::List<ORV::SmartPtr<Mug>> m_lMugs;                // every glass and cup, creation order
    float m_fElapsed = 0.0f;                              // play time of the day, seconds
    float m_fDayLength = 0.0f;                            // length of the day, seconds
    int m_nClockFrame = -1;                               // clock hand frame 0..20; -1 forces a redraw
    int m_nDrinkPrice = 100;                              // money for one drink
    int m_nTipPerStar = 10;                               // tip per star of a serve
    int m_nCleanGlassBonus = 15;                          // extra tip for a clean glass
    int m_nSales = 0;                                     // money taken today (may fall below 0)
    int m_nBeerFills = 0;                                 // beers drawn today
    bool m_bClosing = false;                              // closing time reached
    float m_fCleanupTime = 0.0f;                          // seconds left of the clean-up
    bool m_bCleanupShown = false;                         // the clean-up has started
    int m_nWorkplaceMoney = 0;                            // story: earned at the workplace before today
    int m_nDayEarnings = 0;                               // written by the statistics dialog
    float m_fTimeScale = 1.0f;                            // divisor of the frame time of the simulation
};
