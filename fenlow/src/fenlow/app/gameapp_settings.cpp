// GameApp: the start-up of the engine (platform, video, audio, caches, built-in resources), the
// theme, and the settings with their file.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/bitmapfont.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/graphics/systemfont.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/dummyaudiodriver.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/safefile.h"
#include "fenlow/platform/sysutil.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/ui/control.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/memstream.h"
#include "orv2/random.h"
#include "orv2/resource.h"
#include "orv2/stream.h"
#include "orv2/zstream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/stat.h>

using ORV::Hash;
using ORV::List;
using ORV::Resource;
using ORV::SmartPtr;
using ORV::String;

namespace {

// A line the player must hear of even where the log cannot be written (it lives beside the
// settings): the log and standard error.
void warn(const String& sLine) {
    GameApp::log("%s", sLine.c_str());
    std::fprintf(stderr, "%s", sLine.c_str());
}

// Writes the table as the settings file pPath (see GameApp::saveSettingsTo); how it ended, and
// for anything but kDone why (sError, also logged) and the same for a person (sRefusal, "" after
// kDone).
FileReplace storeSettings(const Hash<String, String>& hSettings, const char* pPath, String& sError,
                          String& sRefusal) {
    ORV_TRACE("storeSettings");
    ORV::setTraceArg(pPath);
    // The whole file is made in memory first, so that nothing on disk changes before the new
    // content is complete, and then replaces the old file in one step.
    ORV::MemStream bytes;
    {
        ORV::ZStream zip(&bytes, 9);
        {
            ORV::ObjectStreamer objects(&zip, false);
            objects.writeChar(0);
            hSettings.persistTo(objects);
        }
        zip.finish();
    }
    // A folder removed while the program runs is made again, as the start makes it.
    String sFolder = getParentFolder(pPath);
    if (!folderExists(sFolder.c_str()) && createFolderPath(sFolder.c_str())) {
        GameApp::log("G: Settings folder %s was missing : made again\n", sFolder.c_str());
    }
    sRefusal = "";
    FileReplace result = replaceFileContents(pPath, bytes.getData(), bytes.size(), sError, &sRefusal);
    if (result != FileReplace::kDone) {
        GameApp::log("G: Settings not saved : %s\n", sError.c_str());
    }
    return result;
}

} // namespace

// ---- Start-up steps ----

void GameApp::useAudioDriver(IAudioDriver* pDriver, bool bOwned, bool bAvailable) {
    ORV_TRACE("GameApp::useAudioDriver");
    if (m_bOwnsSilentAudio && m_pAudioDriver != pDriver) {
        delete m_pAudioDriver;
    }
    m_pAudioDriver = pDriver;
    m_bOwnsSilentAudio = bOwned;
    m_bAudioAvailable = bAvailable;
}

void GameApp::connectResourceCaches() {
    ORV_TRACE("GameApp::connectResourceCaches");
    ORV_ASSERT(m_pPlatform != nullptr);
    m_rcImages.setLoader(m_pPlatform->getImageFactory());
    if (m_pAudioDriver != nullptr) {
        m_rcSamples.setLoader(m_pAudioDriver->getSampleLoader());
        m_rcMusic.setLoader(m_pAudioDriver->getMusicLoader());
    }
}
// ---- Theme ----

void GameApp::setTheme(SmartPtr<Theme> pTheme) {
    ORV_TRACE("GameApp::setTheme");
    ORV_ASSERT(pTheme.get() != nullptr);
    if (pTheme != m_pTheme) {
        m_pTheme = pTheme;
    }
    setCursorImage(m_pTheme->getDefaultCursor());
}

SmartPtr<Theme> GameApp::getTheme() const {
    return m_pTheme;
}

void GameApp::loadTheme(const char* pFile) {
    ORV_TRACE("GameApp::loadTheme");
    ORV::setTraceArg(pFile);
    SmartPtr<Theme> pTheme(new Theme());
    pTheme->load(pFile);
    setTheme(pTheme);
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        // A flat copy: a control that rebuilds its look may re-sort itself.
        List<SmartPtr<Control>> lControls = pNode->value->getControls();
        for (ORV::ListNode<SmartPtr<Control>>* pControl = lControls.getHeadNode(); pControl != nullptr;
             pControl = pControl->next) {
            pControl->value->onThemeChanged();
        }
    }
}

// ---- Settings ----

const char* GameApp::getSetting(const char* pKey) {
    ORV_TRACE("GameApp::getSetting");
    String sKey(pKey);
    if (!m_hSettings.hasKey(sKey)) {
        return "";
    }
    return m_hSettings.get(sKey).c_str();
}

void GameApp::setSetting(const char* pKey, const char* pValue) {
    ORV_TRACE("GameApp::setSetting");
    m_hSettings.set(String(pKey), String(pValue));
}

bool GameApp::hasSetting(const char* pKey) {
    ORV_TRACE("GameApp::hasSetting");
    return m_hSettings.hasKey(String(pKey));
}

bool GameApp::getFullscreenSetting() {
    ORV_TRACE("GameApp::getFullscreenSetting");
    return String(getSetting("Fullscreen")).toUpper() == "TRUE";
}

int GameApp::getVideoFlagsFromSettings() {
    ORV_TRACE("GameApp::getVideoFlagsFromSettings");
    int nFlags = getFullscreenSetting() ? 1 : 0;
    return nFlags | bppToModeFlags(ORV::toInt(getSetting("BPP")));
}

void GameApp::setDefaultSettings() {
    ORV_TRACE("GameApp::setDefaultSettings");
    setSetting("Fullscreen", "TRUE");
    setSetting("SoundVolume", "255");
    setSetting("MusicVolume", "255");
}

void GameApp::clearSettings() {
    ORV_TRACE("GameApp::clearSettings");
    m_hSettings.clear();
}

void GameApp::loadSettings() {
    ORV_TRACE("GameApp::loadSettings");
    clearSettings();
    setDefaultSettings();
    String sFile = getConfigFile();
    loadSettingsFrom(sFile.c_str());
    static const char* const kVolumeKeys[] = {"MusicVolume", "SoundVolume"};
    for (const char* pKey : kVolumeKeys) {
        int nVolume = ORV::toInt(getSetting(pKey));
        nVolume = nVolume < 0 ? 0 : (nVolume > 255 ? 255 : nVolume);
        setSetting(pKey, String::format("%d", nVolume).c_str());
    }
    if (s_bSettingsSaveDisabled) {
        return;
    }
    String sError;
    if (storeSettings(m_hSettings, sFile.c_str(), sError, m_sSaveRefusal) != FileReplace::kNotCreated) {
        return;
    }
    // A folder that is there but refuses the file (made read-only, on a disk mounted read-only)
    // still holds the player's progress, read above: the game plays on it, and the player hears
    // why nothing will be kept. Without a folder there is no place for the settings at all.
    if (!folderExists(getParentFolder(sFile.c_str()).c_str())) {
        ORV_THROW(ORV::FileAccessException,
                  String::format("GameApp::saveSettingsTo : %s", sError.c_str()).c_str());
    }
    warn(String::format("G: Saves will be refused while the settings folder cannot be written : %s\n",
                        sError.c_str()));
}

void GameApp::loadSettingsFrom(const char* pPath) {
    ORV_TRACE("GameApp::loadSettingsFrom");
    ORV::setTraceArg(pPath);
    // Only a regular file is opened: a pipe would block the start for ever, and a folder or a
    // device holds no settings. What stands there stays.
    struct stat info;
    if (stat(pPath, &info) != 0) {
        // A folder that cannot be searched hides the file; only a missing one is silent.
        if (errno != ENOENT && errno != ENOTDIR) {
            warn(String::format("G: %s cannot be read (%s); using defaults\n", pPath, std::strerror(errno)));
        }
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        log("G: %s is not a regular file, left in place; using defaults\n", pPath);
        return;
    }
    // The second attempt reads the older big-endian forms; the file counts as damaged only when
    // both fail, and the log says why.
    String aReasons[2];
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt) {
        std::unique_ptr<ORV::File> pFile;
        std::unique_ptr<ORV::ZStream> pZip;
        std::unique_ptr<ORV::ObjectStreamer> pObjects;
        bool bRead = false;
        try {
            Hash<String, String> hRead(97);
            pFile.reset(new ORV::File(pPath, 1));
            pZip.reset(new ORV::ZStream(pFile.get()));
            if (nAttempt == 1) {
                pZip->setLittleEndian(false);
            }
            pObjects.reset(new ORV::ObjectStreamer(pZip.get(), false));
            char cTag = 0;
            pObjects->readChar(cTag);
            hRead.persistFrom(*pObjects);
            m_hSettings.setAll(hRead);
            bRead = true;
        } catch (ORV::Exception& e) {
            aReasons[nAttempt] = e.getMessage();
        }
        pObjects.reset();
        pZip.reset();
        pFile.reset();
        if (bRead) {
            return;
        }
    }
    String sReason = aReasons[0];
    if (aReasons[1] != aReasons[0]) {
        sReason += String::format("; read big-endian : %s", aReasons[1].c_str());
    }
    log("G: ** Bad config, using defaults ** : %s\n", sReason.c_str());
    // The damaged file is kept for whoever wants to look at it; the caller writes a clean one.
    keepDamagedSettings(pPath);
}

void GameApp::keepDamagedSettings(const char* pPath) {
    ORV_TRACE("GameApp::keepDamagedSettings");
    // The copies move one number up, the oldest drops out: ".bad" is always the newest.
    auto copyName = [pPath](int i) {
        return i == 0 ? String(pPath) + ".bad" : String::format("%s.bad.%d", pPath, i);
    };
    std::remove(copyName(kKeptDamagedCopies - 1).c_str());
    for (int i = kKeptDamagedCopies - 2; i >= 0; --i) {
        std::rename(copyName(i).c_str(), copyName(i + 1).c_str());
    }
    String sKept = copyName(0);
    if (std::rename(pPath, sKept.c_str()) == 0) {
        log("G: Damaged settings kept as %s\n", sKept.c_str());
    } else {
        log("G: Damaged settings could not be kept as %s (%s)\n", sKept.c_str(), std::strerror(errno));
    }
}

bool GameApp::saveSettingsTo(const char* pPath) {
    ORV_TRACE("GameApp::saveSettingsTo");
    if (s_bSettingsSaveDisabled) {
        return false;
    }
    String sError;
    return storeSettings(m_hSettings, pPath, sError, m_sSaveRefusal) == FileReplace::kDone;
}

bool GameApp::writeSettings() {
    ORV_TRACE("GameApp::writeSettings");
    return saveSettingsTo(getConfigFile().c_str());
}

void GameApp::saveSettings() {
    ORV_TRACE("GameApp::saveSettings");
    tellEveryMode(&GameMode::onSaveSettings);
    setSetting("Fullscreen", isFullscreen() ? "TRUE" : "FALSE");
    if (m_bAudioAvailable) {
        setSetting("SoundVolume", String::format("%d", m_nSoundVolume).c_str());
        setSetting("MusicVolume", String::format("%d", m_nMusicVolume).c_str());
    }
    writeSettings();
}

void GameApp::setConfigFile(const char* pPrefix, const char* pAppFolder) {
    ORV_TRACE("GameApp::setConfigFile");
    s_sConfigFile = getAppDataFolder(pAppFolder) + String::format("%sconfig.dat", pPrefix ? pPrefix : "");
}

String GameApp::getConfigFile() {
    ORV_TRACE("GameApp::getConfigFile");
    if (s_sConfigFile == "") {
        // Settings belong to the user's data folder, not to whatever folder the program runs in;
        // looked up each time, so that it follows the user's folders until a file is chosen.
        return getAppDataFolder("Fenlow") + "config.dat";
    }
    return s_sConfigFile;
}

// ---- Engine start-up ----

void GameApp::initSystems(int nWidth, int nHeight, int nVideoFlags, SmartPtr<Image> pIcon) {
    ORV_TRACE("GameApp::initSystems");
    if (nVideoFlags == kVideoFlagsFromSettings) {
        nVideoFlags = getVideoFlagsFromSettings();
    }
    if (m_pPlatform == nullptr) {
        ORV_THROW(ORV::FatalErrorException, "No platform specified");
    }
    log("G: Init platform : ");
    log("%s", m_pPlatform->getName());
    log("\n");
    m_pPlatform->init();

    IVideoDriver* pVideo = m_pPlatform->getVideoDriver();
    if (pVideo == nullptr) {
        ORV_THROW(ORV::FatalErrorException, "No video driver specified");
    }
    log("G: Init video : ");
    log("%s", pVideo->getName());
    log("\n");
    pVideo->init(pIcon);
    pVideo->setVideoMode(nWidth, nHeight, nVideoFlags);
    Sprite::setVideoDriver(pVideo);

    const char* pOutcome = "DISABLED";
    bool bAvailable = false;
    IAudioDriver* pAudio = nullptr;
    if ((nVideoFlags & kVideoFlagNoAudio) == 0) {
        pAudio = m_pPlatform->getAudioDriver();
        if (pAudio != nullptr) {
            bAvailable = pAudio->init();
            pOutcome = bAvailable ? "OK" : "FAIL";
        }
    }
    log("G: Init audio : %s\n", pOutcome);
    if (bAvailable) {
        useAudioDriver(pAudio, false, true);
    } else {
        IAudioDriver* pSilent = new DummyAudioDriver();
        useAudioDriver(pSilent, true, false);
        pSilent->init();
        log("G: Using dummy audio driver\n");
    }

    connectResourceCaches();
    registerBitmapFontFactory();
    registerSimpleFontFactory();
    addBuiltinResources();
    setTheme(SmartPtr<Theme>(new Theme()));
    setMusicVolume(ORV::toInt(getSetting("MusicVolume")));
    setSoundVolume(ORV::toInt(getSetting("SoundVolume")));
    // The C library's rand follows the default generator, so one seed (ORV::seedDefaultRandom,
    // before or after this) replays both.
    std::srand(ORV::defaultRandom().nextU32());
    setFrameRate(60);
    setMaxFrameTime(0.05f, kLongFrameClamp);
    log("G: Init done\n");
}

void GameApp::addBuiltinResources() {
    ORV_TRACE("GameApp::addBuiltinResources");
    SmartPtr<Image> pPatch = createImage(80, 60, 0);
    pPatch->setAlpha(128);
    addImage("greyoverlaypatch", pPatch, true);

    ORV::MemoryResourceProvider* pProvider = new ORV::MemoryResourceProvider();
    addResourceProvider(pProvider, true);
    int nSize = 0;
    const unsigned char* pBytes = getSystemFontSheet(&nSize);
    // The bytes live as long as the program: the resource only views them.
    SmartPtr<Resource> pSheet(
        new Resource(nSize, reinterpret_cast<char*>(const_cast<unsigned char*>(pBytes)), false));
    pProvider->add("Fenlow::SystemFont.png", pSheet);
}
