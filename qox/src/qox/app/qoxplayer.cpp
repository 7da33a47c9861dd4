/*
 * Turns one player's record into a stream and back, and owns the single profile manager that holds
 * the records. The manager is made on first use and lives until releaseProfileManager. Changed
 * records reach the disk in two steps: storeProfiles puts them in the settings table, then
 * writeProfiles has the settings file written.
 */
#include "qox/app/qoxplayer.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/stream.h"

QOXPlayer::QOXPlayer()
    : m_bStoryInProgress(false), m_nStoryMinutes(0), m_nStoryWorkplace(0), m_nStoryDifficulty(0),
      m_nStoryMoney(0), m_nStoryDays(0) {}

QOXPlayer::~QOXPlayer() {}

void QOXPlayer::save(ORV::ObjectStreamer& os) {
    ORV_TRACE("QOXPlayer::save");
    ProfileData::save(os);
    // load must read the fields in exactly this order, so a change to the layout needs a new
    // version number and a matching branch there.
    os.writeInt(kVersion);
    os.writeString(m_sPostName);
    os.writeBool(m_bStoryInProgress);
    if (m_bStoryInProgress) {
        os.writeInt(m_nStoryMinutes);
        os.writeInt(m_nStoryWorkplace);
        os.writeInt(m_nStoryDifficulty);
        os.writeInt(m_nStoryMoney);
        os.writeInt(m_nStoryDays);
    }
    os.writeByte(0);
    m_lFlags.persistTo(os);
}

void QOXPlayer::load(ORV::ObjectStreamer& os) {
    ORV_TRACE("QOXPlayer::load");
    ProfileData::load(os);
    int nVersion = 0;
    os.readInt(nVersion);
    os.readString(m_sPostName);
    os.readBool(m_bStoryInProgress);
    if (m_bStoryInProgress) {
        os.readInt(m_nStoryMinutes);
        os.readInt(m_nStoryWorkplace);
        os.readInt(m_nStoryDifficulty);
        os.readInt(m_nStoryMoney);
        os.readInt(m_nStoryDays);
    }
    // Cleared before the version test, so that loading an old record into a used object does not
    // keep the earlier flags.
    m_lFlags.clear();
    if (nVersion > 1) {
        unsigned char nTag = 0;
        // The tag's value is not checked; reading it moves the stream on to the flag list.
        os.readByte(nTag);
        m_lFlags.persistFrom(os);
    }
}

bool QOXPlayer::testAndSetFlag(int nIndex) {
    ORV_TRACE("QOXPlayer::testAndSetFlag");
    nIndex = nIndex < 0 ? 0 : nIndex >= kFlagCount ? kFlagCount - 1 : nIndex;
    // With an empty list and index 2, three false entries are appended, entry 2 becomes true and
    // false is returned; a second call returns true.
    while (m_lFlags.getLength() <= nIndex) {
        m_lFlags.append(false);
    }
    bool bOld = m_lFlags.get(nIndex);
    m_lFlags.set(nIndex, true);
    return bOld;
}

static ProfileManagerImpl<QOXPlayer>* s_pProfileManager = nullptr;

ProfileManagerImpl<QOXPlayer>* getProfileManager() {
    ORV_TRACE("getProfileManager");
    if (s_pProfileManager == nullptr) {
        s_pProfileManager = new ProfileManagerImpl<QOXPlayer>();
        try {
            s_pProfileManager->loadProfiles();
        } catch (ORV::Exception&) {
            GameApp::log("P: Can't load player data, using an empty list\n");
            delete s_pProfileManager;
            s_pProfileManager = new ProfileManagerImpl<QOXPlayer>();
        }
    }
    return s_pProfileManager;
}

void releaseProfileManager() {
    ORV_TRACE("releaseProfileManager");
    ProfileManagerImpl<QOXPlayer>* pManager = s_pProfileManager;
    // The pointer is cleared before the delete, so code that runs during destruction cannot reach
    // the dying manager through it.
    s_pProfileManager = nullptr;
    delete pManager;
}

void storeProfiles() {
    ORV_TRACE("storeProfiles");
    if (s_pProfileManager != nullptr) {
        s_pProfileManager->saveProfiles();
    }
}

void writeProfiles() {
    ORV_TRACE("writeProfiles");
    // The records must be in the settings table before the file is written, or the file would hold
    // the old ones.
    storeProfiles();
    GameApp::get()->writeSettings();
}
