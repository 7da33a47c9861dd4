/*
 * Keeps the players' profiles in memory and stores them as one escaped binary text in the
 * application's settings. A list holds the profiles in order and owns them, while a hash table
 * over the same pointers finds them by normalised name, so both must change together. Loading
 * reads the whole blob into a temporary list first, then admits its records one by one. Two flags
 * remember that stored data was unreadable or partly refused, and the next save then sets the old
 * blob aside before overwriting it. Loading, saving and the current player's name need the
 * application object to exist.
 */
#include "fenlow/app/profilemanager.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/memstream.h"
#include "orv2/stream.h"

#include <cstdlib>
#include <memory>

using ORV::List;
using ORV::String;

namespace {

// The header byte of an object stream; 1 starts the older 26-byte signature, which the
// object stream checks itself.
constexpr unsigned char kStreamHeader = 5;
constexpr unsigned char kOldStreamHeader = 1;

// Empties the list as well, so no pointer to a deleted profile stays behind. Serves both the
// manager's own list and a half-read one.
void deleteProfiles(List<ProfileData*>& lProfiles) {
    for (int i = 0; i < lProfiles.getLength(); ++i) {
        delete lProfiles[i];
    }
    lProfiles.clear();
}

} // namespace

// ---- ProfileData ----

void ProfileData::save(ORV::ObjectStreamer& os) {
    ORV_TRACE("ProfileData::save");
    os.writeString(m_sName);
}

// Must read fields in the order save writes them, since the stream position carries on into the
// next record.
void ProfileData::load(ORV::ObjectStreamer& os) {
    ORV_TRACE("ProfileData::load");
    os.readString(m_sName);
}

// ---- ProfileManager ----

ProfileManager::ProfileManager() : m_hProfiles(97), m_bUnreadData(false), m_bRefusedRecords(false) {}

// Saving comes first because it reads the profiles that deleteAll frees. An exception leaving a
// destructor would end the program, so a failed save is only logged.
ProfileManager::~ProfileManager() {
    ORV_TRACE("ProfileManager::~ProfileManager");
    try {
        saveProfiles();
    } catch (const ORV::Exception& e) {
        GameApp::log("P: Profiles not saved : %s\n", String(e.getMessage()).trim().c_str());
    }
    deleteAll();
}

// Names differing only in case or outer blanks are one profile: " Anna " and "anna" both give
// "anna".
String ProfileManager::makeKey(const char* pName) {
    return String(pName).trim().toLower();
}

bool ProfileManager::hasProfile(const char* pName) {
    ORV_TRACE("ProfileManager::hasProfile");
    return m_hProfiles.hasKey(makeKey(pName));
}

ProfileData* ProfileManager::getProfile(const char* pName) {
    ORV_TRACE("ProfileManager::getProfile");
    ORV::setTraceArg(pName);
    return m_hProfiles.get(makeKey(pName));
}

// The name must not be taken and there must be room, both asserted. The profile keeps the name as
// typed; only the table key is normalised.
ProfileData* ProfileManager::createProfile(const char* pName) {
    ORV_TRACE("ProfileManager::createProfile");
    ORV::setTraceArg(pName);
    ORV_ASSERT(!hasProfile(pName));
    ORV_ASSERT(canCreateProfile());
    ProfileData* pProfile = createProfileData();
    pProfile->setName(pName != nullptr ? pName : "");
    m_hProfiles.set(makeKey(pName), pProfile);
    m_lProfiles.append(pProfile);
    return pProfile;
}

// The name must belong to an existing profile. The profile leaves both containers before it is
// freed, as its own name supplies the key.
void ProfileManager::deleteProfile(const char* pName) {
    ORV_TRACE("ProfileManager::deleteProfile");
    ProfileData* pProfile = getProfile(pName);
    m_lProfiles.removeAt(m_lProfiles.indexOf(pProfile));
    m_hProfiles.remove(makeKey(pProfile->getName().c_str()));
    delete pProfile;
}

// Returns the normalised keys in list order, not the names as typed.
List<String> ProfileManager::getProfileNames() {
    ORV_TRACE("ProfileManager::getProfileNames");
    List<String> lNames;
    for (int i = 0; i < m_lProfiles.getLength(); ++i) {
        lNames.append(makeKey(m_lProfiles[i]->getName().c_str()));
    }
    return lNames;
}

// The current player is stored as a name, not a pointer, so a blank setting or a deleted profile
// simply gives null.
ProfileData* ProfileManager::getCurrentProfile() {
    ORV_TRACE("ProfileManager::getCurrentProfile");
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    const char* pName = pApp->getSetting(kCurrentPlayerKey);
    if (makeKey(pName) == "" || !hasProfile(pName)) {
        return nullptr;
    }
    return getProfile(pName);
}

void ProfileManager::setCurrentPlayerName(const char* pName) {
    ORV_TRACE("ProfileManager::setCurrentPlayerName");
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    pApp->setSetting(kCurrentPlayerKey, pName != nullptr ? pName : "");
}

String ProfileManager::badDataKey(int nCopy) {
    return nCopy == 0 ? String(kBadDataKey) : String::format("%s_%d", kBadDataKey, nCopy);
}

int ProfileManager::getMaxNameLength() {
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr && pApp->hasString(kMaxNameLengthKey)) {
        // Text that is not a number reads as 0 and so falls through to the default, as a negative
        // limit does.
        int nMax = std::atoi(pApp->getString(kMaxNameLengthKey));
        if (nMax > 0) {
            return nMax;
        }
    }
    return kDefaultMaxNameLength;
}

// The limit counts characters, not bytes: with a limit of 3, "Zoë" stays whole although it takes
// four bytes in UTF-8.
String ProfileManager::fitName(const char* pName) {
    String sName(pName);
    int nMax = getMaxNameLength();
    return sName.utf8Length() > nMax ? sName.utf8Left(nMax) : sName;
}

void ProfileManager::saveProfiles() {
    ORV_TRACE("ProfileManager::saveProfiles");
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    if (m_bUnreadData || m_bRefusedRecords) {
        // With nothing to store, the old blob stays under its own key and the flags stay set, so
        // the next start can try it again.
        if (m_lProfiles.getLength() == 0) {
            return;
        }
        // The stored blob is kept as the newest copy; earlier copies move one number up and the
        // oldest drops out.
        for (int i = kKeptBadCopies - 1; i > 0; --i) {
            // Counting down reads each copy before it is overwritten. With three copies kept, 1
            // goes to 2, then 0 to 1; counting up would spread copy 0 over all of them.
            if (pApp->hasSetting(badDataKey(i - 1).c_str())) {
                pApp->setSetting(badDataKey(i).c_str(), pApp->getSetting(badDataKey(i - 1).c_str()));
            }
        }
        pApp->setSetting(kBadDataKey, pApp->getSetting(kDataKey));
        GameApp::log("P: Stored profiles moved to %s\n", kBadDataKey);
        // Cleared so that later saves do not push good data into the kept copies.
        m_bUnreadData = false;
        m_bRefusedRecords = false;
    }
    ORV::MemStream stream;
    {
        ORV::ObjectStreamer os(&stream, false);
        os.writeInt(m_lProfiles.getLength());
        for (int i = 0; i < m_lProfiles.getLength(); ++i) {
            ProfileData* pProfile = m_lProfiles[i];
            // The name is written here and again by the profile's save, with a zero byte between;
            // readBlob expects exactly this layout.
            os.writeString(pProfile->getName());
            os.writeChar(0);
            pProfile->save(os);
        }
    }
    pApp->setSetting(kDataKey, String::escapeBinary(stream.getData(), stream.size()).c_str());
}

void ProfileManager::loadProfiles() {
    ORV_TRACE("ProfileManager::loadProfiles");
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    String sText = pApp->getSetting(kDataKey);
    if (sText.length() == 0) {
        return;
    }
    // Reached only when there is stored text; with none, the profiles in memory stay as they are.
    deleteAll();
    m_bUnreadData = false;
    m_bRefusedRecords = false;
    List<ProfileData*> lRead;
    try {
        readBlob(sText, true, lRead);
    } catch (const ORV::Exception& e) {
        // Includes the record whose load failed, because readBlob lists each profile before
        // filling it.
        deleteProfiles(lRead);
        m_bUnreadData = true;
        GameApp::log("P: Profiles could not be read (%s), kept for the next start\n",
                     String(e.getMessage()).trim().c_str());
        return;
    }
    // Stored names follow the rules of typed ones: too long a name is shortened, a record
    // without a name or with the name of an earlier one is refused (the blob is kept).
    for (int i = 0; i < lRead.getLength(); ++i) {
        ProfileData* pProfile = lRead[i];
        String sName = fitName(pProfile->getName().c_str());
        if (sName != pProfile->getName()) {
            GameApp::log("P: Profile %d : a name of %d characters shortened to \"%s\"\n", i + 1,
                         pProfile->getName().utf8Length(), sName.c_str());
            pProfile->setName(sName.c_str());
        }
        // Checked after shortening, which can make names collide: with a limit of 3, "Anna" and
        // "Annb" both become "Ann", and the second is refused.
        String sKey = makeKey(sName.c_str());
        const char* pRefused =
            sKey == "" ? "no name" : (m_hProfiles.hasKey(sKey) ? "a name used before" : nullptr);
        if (pRefused != nullptr) {
            GameApp::log("P: Profile %d refused (%s), the stored profiles kept for %s\n", i + 1, pRefused,
                         kBadDataKey);
            delete pProfile;
            m_bRefusedRecords = true;
            continue;
        }
        m_hProfiles.set(sKey, pProfile);
        m_lProfiles.append(pProfile);
    }
    // The current player's name is held to the same length, so that it still names its profile.
    String sCurrent = pApp->getSetting(kCurrentPlayerKey);
    String sFitted = fitName(sCurrent.c_str());
    if (sFitted != sCurrent) {
        setCurrentPlayerName(sFitted.c_str());
    }
}

void ProfileManager::readBlob(const String& sText, bool bLittleEndian, List<ProfileData*>& lRead) {
    ORV_TRACE("ProfileManager::readBlob");
    std::unique_ptr<ORV::MemStream> pBytes(String::unescapeBinary(sText.c_str()));
    std::unique_ptr<ORV::MemStream> pReader(pBytes->createReader());
    // Peeks at the bytes without moving the reader, so the object stream still sees the header. An
    // empty blob counts as header 0 and is rejected.
    unsigned char nHeader = pBytes->size() > 0 ? static_cast<unsigned char>(pBytes->getData()[0]) : 0;
    if (nHeader != kStreamHeader && nHeader != kOldStreamHeader) {
        ORV_THROW(ORV::BadStreamFormatException, String::format("bad header byte %d", nHeader).c_str());
    }
    pReader->setLittleEndian(bLittleEndian);
    ORV::ObjectStreamer os(pReader.get(), false);
    int nCount = 0;
    os.readInt(nCount);
    // An impossible count suggests the other byte order: 3 stored in four bytes reads as 50331648
    // when reversed. No profile has been added yet, and the second pass throws instead of
    // retrying, so the recursion ends.
    if (nCount < 0 || nCount > kMaxProfiles) {
        if (bLittleEndian) {
            // An older writer's byte order: the whole blob is read again.
            readBlob(sText, false, lRead);
            return;
        }
        ORV_THROW(ORV::BadStreamFormatException, String::format("profile count %d", nCount).c_str());
    }
    for (int i = 0; i < nCount; ++i) {
        String sLeadingName;
        // Read only to move past it; the name that counts comes from load, and the tag byte is
        // likewise skipped.
        os.readString(sLeadingName);
        ProfileData* pProfile = createProfileData();
        lRead.append(pProfile);
        char cTag = 0;
        os.readChar(cTag);
        pProfile->load(os);
    }
}

// The table only borrows the pointers, so it is cleared before the list frees them.
void ProfileManager::deleteAll() {
    m_hProfiles.clear();
    deleteProfiles(m_lProfiles);
}
