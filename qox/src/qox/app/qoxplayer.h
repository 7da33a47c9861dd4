// QOXPlayer: what the game remembers about one player from one run to the next: the name under
// which scores are posted, the state of the story career and which power-up explanations the
// player has seen. Kept by the game-wide profile manager (getProfileManager), which stores every
// record in the settings table.
//
// Persisted form (after the name that ProfileData writes): version int32 2, the post name as a
// tagged string, the story flag as one byte (1 or 0), the five story integers only when that
// byte is 1, a tag byte 0, then the seen flags as a persisted List<bool>. A record of version 1
// or less ends after the story fields.
//
// Main thread only.
#pragma once

#include "fenlow/app/profilemanager.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

class QOXPlayer : public ProfileData {
public:
    // The version save writes.
    static constexpr int kVersion = 2;
    // Power-ups with a seen flag: 0 time stop, 1 happy hour, 2 soap hands, 3 coffee pill.
    static constexpr int kFlagCount = 4;

    // Empty name and post name, no story in progress (its integers 0), no flags.
    QOXPlayer();
    ~QOXPlayer() override;

    // ProfileData::save, then the fields in the persisted form.
    void save(ORV::ObjectStreamer& os) override;
    // ProfileData::load, then the fields; the stream's exceptions leave. The story integers are
    // read only when the story flag is set (left as they are otherwise); a version of 1 or less
    // leaves the flags empty.
    void load(ORV::ObjectStreamer& os) override;

    // The flag of the power-up (nIndex clamped to 0..3) before it is set: false the first time,
    // true ever after. The flag list grows with false entries to reach the index.
    bool testAndSetFlag(int nIndex);
    const ORV::List<bool>& getFlags() const { return m_lFlags; }

    // Story fields, read and written by the story manager and the main menu; the five integers
    // mean something only while m_bStoryInProgress.
    ORV::String m_sPostName; // name under which scores are posted
    bool m_bStoryInProgress; // a story career is running
    int m_nStoryMinutes;     // minutes per working day: 3, 5, 10 or 15
    int m_nStoryWorkplace;   // 0 bar, 1 disco, 2 restaurant, 3 beach, 4 story finished
    int m_nStoryDifficulty;  // 0..3
    int m_nStoryMoney;       // money earned so far at the current workplace
    int m_nStoryDays;        // days played in the career, all workplaces together

private:
    ORV::List<bool> m_lFlags; // per power-up: its explanation was shown; at most kFlagCount
};

// The game's profile manager: its records are QOXPlayer objects.
template <class T>
class ProfileManagerImpl : public ProfileManager {
public:
    ProfileData* createProfileData() override { return new T(); }
};

// The game-wide manager: made and loaded from the settings key
// "PLAYER_MANAGER_PLAYER_PROFILE_DATA" on first use; when loading throws (no application, for
// one), "P: Can't load player data, using an empty list" is logged and an empty manager is used.
ProfileManagerImpl<QOXPlayer>* getProfileManager();
// Deletes the game-wide manager (which stores every profile in the settings table) and forgets
// it; the next getProfileManager makes and loads a new one.
void releaseProfileManager();
// Stores every profile in the settings table when the game-wide manager exists; nothing when
// it does not (then nothing was loaded that could have changed). The file is not written.
void storeProfiles();
// storeProfiles, then the settings file written (GameApp::writeSettings), so that the records
// survive whatever ends the program next.
void writeProfiles();
