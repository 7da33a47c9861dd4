// Player profiles: ProfileData, the base of one player's record, and ProfileManager, which
// holds every profile by name and keeps them all in one key of the application's settings
// table, so that they live inside the settings file. A game derives its own record from
// ProfileData and its own manager from ProfileManager, which supplies that record
// (createProfileData).
//
// Names: a profile keeps its name as typed; it is found by its key, the name trimmed (blanks,
// tabs, CR and LF) and lower-cased (makeKey), so names differing only in case or surrounding
// blanks are one profile. The settings key "CurrentPlayerName" holds the current player's name
// as typed; it is matched against the profiles through the same key (getCurrentProfile).
//
// Profile blob (the settings value "PLAYER_MANAGER_PLAYER_PROFILE_DATA", in the NUL-free form
// of String::escapeBinary): an object stream (header byte 5), the number of profiles as a
// 32-bit little-endian integer, then per profile in list order its name as a tagged string,
// the byte 0 and what the record's save writes (the base writes the name again). A count
// outside 0..kMaxProfiles is read once more with big-endian integers (an older writer's order).
//
// Stored names are read under the rules of typed ones: a name longer than typing allows
// (getMaxNameLength) is shortened to it, and a record whose name is empty (after trimming) or
// whose key an earlier record has is refused, while the other records load. A blob that cannot
// be read at all (bad header, short data, bad tags, a count outside 0..100 in both byte orders)
// leaves the manager empty. Either way the stored blob is never overwritten by what the manager
// holds while that is nothing: it stays in its key for the next start. Only when profiles are
// saved again is it moved to "PLAYER_MANAGER_PLAYER_PROFILE_DATA_BAD", the copies kept before
// moving on to "..._BAD_1" .. "..._BAD_<kKeptBadCopies - 1>" (the oldest drops out), so that
// neither the player's new profiles nor the old bytes are lost. Each case is logged ("P: ").
//
// The manager owns its profile objects. Main thread only; saving and loading need the
// application (GameApp::get).
#pragma once

#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

namespace ORV {
class ObjectStreamer;
}

class ProfileData {
public:
    // Empty name.
    ProfileData() {}
    virtual ~ProfileData() {}
    ProfileData(const ProfileData&) = delete;
    ProfileData& operator=(const ProfileData&) = delete;

    // Writes the name as a tagged string; a derived record calls this first, then writes its
    // own fields.
    virtual void save(ORV::ObjectStreamer& os);
    // Reads what save wrote; the stream's exceptions leave.
    virtual void load(ORV::ObjectStreamer& os);

    const ORV::String& getName() const { return m_sName; }
    void setName(const char* pName) { m_sName = pName; }

private:
    ORV::String m_sName; // the name as typed
};

class ProfileManager {
public:
    // The most profiles a blob may hold; createProfile refuses more.
    static constexpr int kMaxProfiles = 100;
    // The settings keys.
    static constexpr const char* kDataKey = "PLAYER_MANAGER_PLAYER_PROFILE_DATA";
    static constexpr const char* kBadDataKey = "PLAYER_MANAGER_PLAYER_PROFILE_DATA_BAD";
    static constexpr const char* kCurrentPlayerKey = "CurrentPlayerName";
    // Copies of stored blobs that could not be taken over whole, the newest in kBadDataKey.
    static constexpr int kKeptBadCopies = 5;
    // The longest name typing allows: the string "CPD_MaxNameLength" when the application has
    // it (and it is a positive number), else this.
    static constexpr int kDefaultMaxNameLength = 20;
    static constexpr const char* kMaxNameLengthKey = "CPD_MaxNameLength";

    // Empty; nothing is loaded.
    ProfileManager();
    // saveProfiles (into the settings table; the file is not written), then every profile is
    // deleted. An error while saving is logged and the profiles are deleted all the same.
    virtual ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // The key of a name: trimmed, lower-cased. Null gives "".
    static ORV::String makeKey(const char* pName);
    // The longest name typing allows, in characters (see kDefaultMaxNameLength).
    static int getMaxNameLength();
    // The name cut to getMaxNameLength characters (whole UTF-8 characters); unchanged when it
    // is not longer.
    static ORV::String fitName(const char* pName);
    // The settings key of the kept blob copy nCopy (0 the newest: kBadDataKey, then "_1" ...).
    static ORV::String badDataKey(int nCopy);

    // A profile of that key exists.
    bool hasProfile(const char* pName);
    // The profile of that key (the name goes into the trace frame's argument text); a missing
    // one throws the table's FatalErrorException "Hash key not found : <key>".
    virtual ProfileData* getProfile(const char* pName);
    // A new record (createProfileData) named pName as given, stored and appended. Throws
    // "Assertion failed : !hasProfile(pName)" for an existing key and "Assertion failed :
    // canCreateProfile()" when kMaxProfiles exist.
    virtual ProfileData* createProfile(const char* pName);
    // A new empty record of the game's type, owned by the caller until the manager adopts it.
    virtual ProfileData* createProfileData() = 0;
    // Fewer than kMaxProfiles profiles exist.
    bool canCreateProfile() const { return m_lProfiles.getLength() < kMaxProfiles; }
    // getProfile (a missing name throws the same), then the profile leaves both containers
    // and is deleted.
    void deleteProfile(const char* pName);
    // The keys of all profiles in list order.
    ORV::List<ORV::String> getProfileNames();
    int getProfileCount() const { return m_lProfiles.getLength(); }

    // The profile named by the setting "CurrentPlayerName" (compared by key); null when the
    // setting is empty or names no profile. Needs the application.
    ProfileData* getCurrentProfile();
    // The setting "CurrentPlayerName" becomes the name (as given; null or "" for none). Needs
    // the application; the settings file is not written.
    static void setCurrentPlayerName(const char* pName);

    // Stores all profiles as the blob's text form in the settings key (the file is not
    // written; GameApp::writeSettings does that). After a load that could not take the stored
    // blob over whole, with no profile held since, nothing is stored, so that blob stays; with
    // profiles, it moves to the "..._BAD" key first (see the copies above). Needs the
    // application ("Assertion failed : pApp").
    void saveProfiles();
    // Replaces the profiles by those of the settings key. A missing or empty key changes
    // nothing. A blob that cannot be read leaves the manager empty (nothing is thrown), logs
    // "P: Profiles could not be read (<reason>), kept for the next start" and keeps the blob.
    // A name too long is shortened (logged "P: Profile <n> : a name of <length> characters
    // shortened to "<name>""), a record without a name or with a name used before is left out
    // (logged "P: Profile <n> refused (<reason>), ..."); the setting "CurrentPlayerName" is
    // shortened the same way. Needs the application ("Assertion failed : pApp").
    void loadProfiles();
    // The last loadProfiles found a blob it could not read.
    bool hasUnreadData() const { return m_bUnreadData; }
    // The last loadProfiles left records of the blob out.
    bool hasRefusedRecords() const { return m_bRefusedRecords; }

private:
    // Reads the profiles of the blob bytes with the given byte order into lRead (created with
    // createProfileData); throws on damage. The count must lie in 0..kMaxProfiles.
    void readBlob(const ORV::String& sText, bool bLittleEndian, ORV::List<ProfileData*>& lRead);
    // Deletes every profile and empties both containers.
    void deleteAll();

    ORV::Hash<ORV::String, ProfileData*> m_hProfiles; // key -> profile; owned
    ORV::List<ProfileData*> m_lProfiles;              // profiles in creation or load order
    bool m_bUnreadData;                               // the stored blob could not be read
    bool m_bRefusedRecords;                           // records of the stored blob were left out
};
