// Feeds player-profile blobs to the profile manager. The input is the blob's bytes; it is
// stored in the settings key in its NUL-free text form and loaded by a manager whose record
// holds, after the name, a 32-bit number and a tagged string. Exceptions must not leave the
// loader; crashes, hangs and leaks are not expected either.
//
// Checked on every blob: the manager holds at most 100 profiles under distinct keys; a blob
// that was read is written back and read again to the same names; a blob that was not read
// leaves the manager empty and stays stored, byte for byte, through a save.
//
// Seeds (corpus/profileblob_fuzz/) are written by make_framework_seeds.py: blobs of 0, 1 and 3
// profiles in both byte orders, a cut one and one with a bad tag.
#include "fenlow/app/gameapp.h"
#include "fenlow/app/profilemanager.h"
#include "fuzz_support.h"
#include "orv2/stream.h"

#include <cstdint>
#include <string>

using ORV::String;

namespace {

class FuzzRecord : public ProfileData {
public:
    void save(ORV::ObjectStreamer& os) override {
        ProfileData::save(os);
        os.writeInt(m_nNumber);
        os.writeString(m_sNote);
    }
    void load(ORV::ObjectStreamer& os) override {
        ProfileData::load(os);
        os.readInt(m_nNumber);
        os.readString(m_sNote);
    }

private:
    int m_nNumber = 0;
    String m_sNote;
};

class FuzzManager : public ProfileManager {
public:
    ProfileData* createProfileData() override { return new FuzzRecord(); }
};

GameApp* application() {
    static GameApp* s_pApp = nullptr;
    if (s_pApp == nullptr) {
        GameApp::openLog("/dev/null");
        s_pApp = new GameApp();
    }
    return s_pApp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 16384) {
        return 0;
    }
    GameApp* pApp = application();
    String sText = String::escapeBinary(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    pApp->setSetting(ProfileManager::kDataKey, sText.c_str());

    FuzzManager manager;
    manager.loadProfiles();
    ORV::List<String> lNames = manager.getProfileNames();
    qoxfuzz::check(lNames.getLength() <= ProfileManager::kMaxProfiles);
    for (int i = 0; i < lNames.getLength(); ++i) {
        qoxfuzz::check(lNames.indexOf(lNames[i]) == i);
    }
    manager.saveProfiles();
    if (manager.hasUnreadData()) {
        qoxfuzz::check(lNames.getLength() == 0);
        qoxfuzz::check(String(pApp->getSetting(ProfileManager::kDataKey)) == sText.c_str());
        return 0;
    }
    FuzzManager reread;
    reread.loadProfiles();
    qoxfuzz::check(!reread.hasUnreadData());
    ORV::List<String> lAgain = reread.getProfileNames();
    qoxfuzz::check(lAgain.getLength() == lNames.getLength());
    for (int i = 0; i < lNames.getLength(); ++i) {
        qoxfuzz::check(lAgain[i] == lNames[i].c_str());
    }
    return 0;
}
