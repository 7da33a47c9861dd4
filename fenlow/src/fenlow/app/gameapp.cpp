// GameApp: construction and shutdown, the screen and sound facade over the platform, the
// process utilities (log, message box, memory, emergency exit), the main loop and the mode
// stack. Input dispatch, resources, settings and start-up live in the gameapp_*.cpp files.
#include "fenlow/app/gameapp.h"

#include "fenlow/animation/animation.h"
#include "fenlow/animation/animationrw.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/app/internet.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/sysutil.h"
#include "fenlow/platform/termination.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/logfile.h"
#include "orv2/resource.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

const char* const kEngineVersion = "1.4.0";

} // namespace

GameApp* GameApp::s_pInstance = nullptr;
// Static, as are the flags below, so that log and openLog work without an instance; log drops its
// text while this is null.
ORV::LogFile* GameApp::s_pLogFile = nullptr;
bool GameApp::s_bLoggingDisabled = false;
bool GameApp::s_bEmergencyExitDone = false;
bool GameApp::s_bSettingsSaveDisabled = false;
GameApp::MessageBoxPresenter GameApp::s_pMessageBoxPresenter = nullptr;
String GameApp::s_sConfigFile;

GameApp::GameApp()
    : m_pPlatform(nullptr), m_pAudioDriver(nullptr), m_bOwnsSilentAudio(false), m_bQuitRequested(false),
      m_nExitCode(0), m_bAudioAvailable(false), m_hImageAliases(97), m_hResourceAliases(97),
      m_nSoundVolume(0), m_nMusicVolume(0), m_bExitConfirmShown(false), m_bExitConfirmEnabled(false),
      m_bRestoreFullscreen(false), m_bFocusHooksDisabled(false), m_bSwallowUps(false), m_nFrameRate(0),
      m_nFramePeriod(0), m_nFrameCounter(0), m_bDrawEnabled(true), m_bSkipNextUpdate(false),
      m_fMaxFrameTime(100.0f), m_nLongFramePolicy(kLongFrameKeep), m_hSettings(97), m_bPreloading(false) {
    ORV_TRACE("GameApp::GameApp");
    s_pInstance = this;
    // A log opened before construction is kept. When no data folder is found, no log is opened
    // here and the log calls below write nothing.
    if (s_pLogFile == nullptr) {
        String sFolder = getAppDataFolder("Fenlow");
        if (sFolder != "") {
            openLog((sFolder + "fenlow.log").c_str());
        }
    }
    log("G: Init Zorbel Fenlow %s\n", kEngineVersion);
    log("G: OS %s\n", getOSText().c_str());
    log("G: RAM %d/%d\n", getFreeMemoryMB(), getTotalMemoryMB());
}

// Tears down the modes first, then the resource providers, then the platform, then the silent
// audio driver if the application owns it. The log stays open to the last line, and s_pInstance
// stays set until these objects are gone.
GameApp::~GameApp() {
    log("\n");
    log("G: Shutdown\n");
    log("G: RAM %d/%d\n", getFreeMemoryMB(), getTotalMemoryMB());
    log("G: ...modes\n");
    // The member list is emptied before the modes are deleted, so a mode destructor that looks at
    // the stack finds no half-deleted entries.
    List<GameMode*> lModes = m_lModes;
    m_lModes.clear();
    lModes.clearAndDelete();
    // Modes that ended outside a frame (or in modal frames just before the end) would otherwise
    // never be freed.
    List<GameMode*> lEnded = m_lEndedModes;
    m_lEndedModes.clear();
    lEnded.clearAndDelete();
    log("G: ...resources\n");
    m_lResourceProviders.clearAndDelete();
    log("G: ...platform\n");
    if (m_pPlatform != nullptr && Sprite::getVideoDriver() == m_pPlatform->getVideoDriver()) {
        // The driver goes with the platform: sprites must not keep it.
        Sprite::setVideoDriver(nullptr);
    }
    delete m_pPlatform;
    m_pPlatform = nullptr;
    if (m_bOwnsSilentAudio) {
        delete m_pAudioDriver;
    }
    m_pAudioDriver = nullptr;
    m_bOwnsSilentAudio = false;
    m_bAudioAvailable = false;
    s_pInstance = nullptr;
    m_pTheme = nullptr;
    m_bQuitRequested = false;
    m_nExitCode = 0;
    log("G: Quit\n");
}

// ---- Arguments, platform, clock ----

void GameApp::setArguments(const List<String>& lArgs) {
    ORV_TRACE("GameApp::setArguments");
    m_lArguments = lArgs;
}

IVideoDriver* GameApp::getVideoDriver() const {
    return m_pPlatform != nullptr ? m_pPlatform->getVideoDriver() : nullptr;
}

int GameApp::getTicks() {
    ORV_TRACE("GameApp::getTicks");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getTicks();
}

void GameApp::setFrameRate(int nFps) {
    ORV_TRACE("GameApp::setFrameRate");
    m_nFrameRate = nFps;
    // Whole milliseconds: 60 gives 1000 / 60 = 16, a little faster than asked. Rates of 0 or
    // below, and those above 1000, give a period of 0, so runFrame does not wait.
    m_nFramePeriod = nFps > 0 ? 1000 / nFps : 0;
}

// ---- Screen ----

namespace {

// The video driver of the application's platform; a missing one fails an assertion rather
// than crashing.
IVideoDriver* requireVideo(const GameApp* pApp) {
    IVideoDriver* pVideo = pApp->getVideoDriver();
    ORV_ASSERT(pVideo != nullptr);
    return pVideo;
}

} // namespace

void GameApp::setFullscreen(bool bFullscreen) {
    ORV_TRACE("GameApp::setFullscreen");
    if (m_pPlatform == nullptr) {
        return;
    }
    requireVideo(this)->setFullscreen(bFullscreen);
    onVideoModeChanged();
}

bool GameApp::isFullscreen() {
    ORV_TRACE("GameApp::isFullscreen");
    if (m_pPlatform == nullptr) {
        return false;
    }
    return requireVideo(this)->isFullscreen();
}

void GameApp::toggleFullscreen() {
    ORV_TRACE("GameApp::toggleFullscreen");
    requireVideo(this)->toggleFullscreen();
    onVideoModeChanged();
}

void GameApp::minimize() {
    ORV_TRACE("GameApp::minimize");
    requireVideo(this)->minimize();
    onVideoModeChanged();
}

void GameApp::minimizeApp() {
    ORV_TRACE("GameApp::minimizeApp");
    GameApp* pApp = get();
    if (pApp == nullptr) {
        return;
    }
    if (pApp->isFullscreen()) {
        pApp->setRestoreFullscreen();
        pApp->setFullscreen(false);
    }
    pApp->minimize();
}

int GameApp::getScreenWidth() {
    ORV_TRACE("GameApp::getScreenWidth");
    return requireVideo(this)->getWidth();
}

int GameApp::getScreenHeight() {
    ORV_TRACE("GameApp::getScreenHeight");
    return requireVideo(this)->getHeight();
}

void GameApp::getScreenSize(int* pW, int* pH) {
    ORV_TRACE("GameApp::getScreenSize");
    requireVideo(this)->getSize(pW, pH);
}

void GameApp::setWindowCaption(const char* pUtf8) {
    ORV_TRACE("GameApp::setWindowCaption");
    requireVideo(this)->setCaption(pUtf8);
}

void GameApp::setCursorImage(SmartPtr<Image> pImage) {
    ORV_TRACE("GameApp::setCursorImage");
    requireVideo(this)->setCursorImage(pImage);
}

void GameApp::showCursor(bool bVisible) {
    ORV_TRACE("GameApp::showCursor");
    requireVideo(this)->setCursorVisible(bVisible);
}

bool GameApp::isCursorVisible() {
    ORV_TRACE("GameApp::isCursorVisible");
    return requireVideo(this)->isCursorVisible();
}

void GameApp::onMouseFocusGained() {
    ORV_TRACE("GameApp::onMouseFocusGained");
    requireVideo(this)->updateSystemCursor(false);
}

void GameApp::onMouseFocusLost() {
    ORV_TRACE("GameApp::onMouseFocusLost");
    requireVideo(this)->updateSystemCursor(true);
}
// ---- Sound and music: nothing reaches a driver before start-up has chosen one ----

int GameApp::playSample(SmartPtr<Sample> pSample, bool bLoop, int nChannel) {
    ORV_TRACE("GameApp::playSample");
    if (m_pAudioDriver == nullptr) {
        return -1;
    }
    int nUsed = m_pAudioDriver->playSample(pSample, bLoop, nChannel);
    // A channel may still have the panning a former sample was given by setSamplePanning, so it is
    // reset to full on both sides. -1 is no channel, the same answer as without a driver.
    if (nUsed != -1) {
        m_pAudioDriver->setChannelPanning(nUsed, 255, 255);
    }
    return nUsed;
}

void GameApp::setSamplePanning(int nChannel, int nPan) {
    ORV_TRACE("GameApp::setSamplePanning");
    if (m_pAudioDriver != nullptr) {
        // The two sides add up to 255: a pan of 64 gives 191 and 64. The value is passed on
        // unchecked, so it has to lie within 0 to 255.
        m_pAudioDriver->setChannelPanning(nChannel, 255 - nPan, nPan);
    }
}

void GameApp::stopSample(int nChannel) {
    ORV_TRACE("GameApp::stopSample");
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->stopChannel(nChannel, 0.0f);
    }
}

void GameApp::stopMusic() {
    ORV_TRACE("GameApp::stopMusic");
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->stopMusic();
    }
}

void GameApp::stopAllSounds() {
    ORV_TRACE("GameApp::stopAllSounds");
    stopSample(-1);
    stopMusic();
}

void GameApp::haltMusic() {
    ORV_TRACE("GameApp::haltMusic");
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->stopMusicPlayback(0.0f);
    }
}

void GameApp::playMusic(const char* pName, bool bLoop) {
    ORV_TRACE("GameApp::playMusic");
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->playMusic(pName, bLoop);
    }
}

void GameApp::startMusic(SmartPtr<Music> pMusic, bool bLoop) {
    ORV_TRACE("GameApp::startMusic");
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->startMusic(pMusic, bLoop);
    }
}

String GameApp::getCurrentMusic() {
    ORV_TRACE("GameApp::getCurrentMusic");
    return m_pAudioDriver != nullptr ? m_pAudioDriver->getCurrentMusic() : String();
}

void GameApp::setMusicVolume(int nVolume) {
    ORV_TRACE("GameApp::setMusicVolume");
    // Kept even without a driver. The driver takes a fraction: 255 becomes 1.0 and 51 becomes 0.2.
    m_nMusicVolume = nVolume;
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->setMusicVolume(nVolume / 255.0f);
    }
}

void GameApp::setSoundVolume(int nVolume) {
    ORV_TRACE("GameApp::setSoundVolume");
    m_nSoundVolume = nVolume;
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->setSoundVolume(nVolume / 255.0f);
    }
}
// ---- Process utilities ----

void GameApp::log(const char* pFormat, ...) {
    ORV_TRACE("GameApp::log");
    if (s_pLogFile == nullptr || pFormat == nullptr) {
        return;
    }
    va_list args;
    va_start(args, pFormat);
    String sText = String::formatV(pFormat, args);
    va_end(args);
    s_pLogFile->write(sText.length(), sText.c_str());
}

void GameApp::openLog(const char* pPath) {
    ORV_TRACE("GameApp::openLog");
    // Returns before closeLog, so a log that is already open stays in use.
    if (s_bLoggingDisabled) {
        return;
    }
    closeLog();
    // The log never opens a pipe or a folder (ORV::File::openFile): its lines are lost, which
    // the terminal hears of, since the log cannot.
    struct stat info;
    if (pPath != nullptr && stat(pPath, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
        std::fprintf(stderr, "G: %s is not a regular file, left in place; nothing is logged\n", pPath);
    }
    s_pLogFile = new ORV::LogFile(pPath);
    setCrashRecordPaths(pPath, s_bCrashReportEnabled);
}

void GameApp::closeLog() {
    ORV_TRACE("GameApp::closeLog");
    delete s_pLogFile;
    s_pLogFile = nullptr;
    // Takes back the path that openLog registered together with the log.
    setCrashRecordPaths(nullptr, false);
}

void GameApp::setLogFile(const char* pPrefix, const char* pAppFolder) {
    ORV_TRACE("GameApp::setLogFile");
    String sPath = getAppDataFolder(pAppFolder) + String::format("%s.log", pPrefix);
    openLog(sPath.c_str());
}

String GameApp::getLogFilePath() {
    return s_pLogFile != nullptr ? s_pLogFile->getPath() : String("dummy.log");
}

void GameApp::showMessageBox(const char* pCaption, const char* pText) {
    ORV_TRACE("GameApp::showMessageBox");
    const char* pShownCaption = pCaption != nullptr ? pCaption : "";
    const char* pShownText = pText != nullptr ? pText : "";
    // Written to the terminal and the log before the presenter is asked, so the text is kept even
    // when no presenter is set.
    std::fprintf(stderr, "%s: %s\n", pShownCaption, pShownText);
    std::fflush(stderr);
    log("G: Message box : %s : %s\n", pShownCaption, pShownText);
    if (s_pMessageBoxPresenter != nullptr && s_pMessageBoxPresenter(pShownCaption, pShownText) &&
        isTerminationRequested()) {
        log("G: Message box closed by a termination request\n");
    }
}

String GameApp::getEnvironmentVariable(const char* pName) {
    ORV_TRACE("GameApp::getEnvironmentVariable");
    const char* pValue = pName != nullptr ? std::getenv(pName) : nullptr;
    // Values of 1024 bytes or more count as unset; 1023 is the longest returned. An empty result
    // may also mean a variable that is set but empty.
    if (pValue == nullptr || String(pValue).length() >= 1024) {
        return String();
    }
    return String(pValue);
}

int GameApp::getTotalMemoryMB() {
    ORV_TRACE("GameApp::getTotalMemoryMB");
    return getPhysicalMemoryMB(true);
}

int GameApp::getFreeMemoryMB() {
    ORV_TRACE("GameApp::getFreeMemoryMB");
    return getPhysicalMemoryMB(false);
}

void GameApp::emergencyExit() {
    ORV_TRACE("GameApp::emergencyExit");
    if (!s_bEmergencyExitDone) {
        // Set before shutdown runs, so that a failure inside it that calls emergencyExit again
        // goes straight to _Exit.
        s_bEmergencyExitDone = true;
        if (s_pInstance != nullptr && s_pInstance->m_pPlatform != nullptr) {
            try {
                s_pInstance->m_pPlatform->shutdown();
            } catch (...) {
                // The process ends anyway; a failing shutdown must not stop that.
            }
        }
    }
    // Ends the process without running destructors or atexit handlers; settings are not saved on
    // this path.
    std::_Exit(1);
}

// ---- Main loop ----

int GameApp::run() {
    ORV_TRACE("GameApp::run");
    init();
    ORV_ASSERT(getPlatform() != NULL);
    int nLast = getTicks();
    int nNext = nLast + m_nFramePeriod;
    // Tested between frames only: a quit request lets the current frame finish, and one made in
    // init means no frame runs.
    while (!m_bQuitRequested) {
        runFrame(nLast, nNext, false);
    }
    return finishRun();
}

int GameApp::finishRun() {
    ORV_TRACE("GameApp::finishRun");
    saveSettings();
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->clear(Color(0, 0, 0, 255));
        pVideo->flipScreen();
    }
    return m_nExitCode;
}

// One frame: wait until nNext, advance the playlist and the modes, handle events, draw, then free
// ended modes. Events come after the update, so input can affect this frame's drawing but reaches
// a tick only in the next frame. Each loop owns its nLast and nNext, which lets runModal nest
// inside a frame of run.
void GameApp::runFrame(int& nLast, int& nNext, bool bModal) {
    ORV_TRACE("GameApp::runFrame");
    ORV_ASSERT(m_pPlatform != nullptr);
    int nNow = getTicks();
    if (nNow < nNext) {
        m_pPlatform->delay(nNext - nNow);
    }
    int nTime = getTicks();
    // Measured from frame start to frame start. With a period of 16, a last start at 1000 and a
    // call at 1005, the wait is 11 ms and fDt about 0.016 s.
    float fDt = (nTime - nLast) / 1000.0f;

    if (m_bAudioAvailable && m_pAudioDriver != nullptr) {
        m_pAudioDriver->updatePlaylist(fDt);
    }
    if (!m_bSkipNextUpdate && !m_lModes.isEmpty()) {
        bool bUpdate = true;
        // Compared in seconds. With a limit of 0.1 and a stall of 2.5 s, clamp ticks the modes by
        // 0.1, skip leaves them out for this frame and any other policy passes 2.5. The playlist
        // above has already had the full time.
        if (fDt > m_fMaxFrameTime) {
            if (m_nLongFramePolicy == kLongFrameSkip) {
                bUpdate = false;
            } else if (m_nLongFramePolicy == kLongFrameClamp) {
                fDt = m_fMaxFrameTime;
            }
        }
        if (bUpdate) {
            update(fDt);
        }
    }
    m_bSkipNextUpdate = false;

    m_pPlatform->processEvents();

    // Raised before and after drawing, so the counter is odd while the frame is rendered and even
    // between frames.
    ++m_nFrameCounter;
    if (m_bDrawEnabled && !m_lModes.isEmpty()) {
        IVideoDriver* pVideo = getVideoDriver();
        if (pVideo != nullptr) {
            pVideo->renderFrame();
        }
    }
    ++m_nFrameCounter;

    // Counted from this frame's start, not from the planned time, so a late frame is not followed
    // by a rush to catch up.
    nNext = nTime + m_nFramePeriod;
    nLast = nTime;

    // A modal frame may run inside a method of a mode that has already ended, so modes are freed
    // only by the outer loop. The list is copied and cleared first because a mode destructor may
    // end further modes.
    if (!bModal) {
        List<GameMode*> lEnded = m_lEndedModes;
        m_lEndedModes.clear();
        lEnded.clearAndDelete();
    }
}

void GameApp::quit(int nCode) {
    ORV_TRACE("GameApp::quit");
    m_nExitCode = nCode;
    m_bQuitRequested = true;
}

void GameApp::setMaxFrameTime(float fSeconds, int nPolicy) {
    ORV_TRACE("GameApp::setMaxFrameTime");
    m_fMaxFrameTime = fSeconds;
    m_nLongFramePolicy = nPolicy;
}

void GameApp::update(float fDt) {
    ORV_TRACE("GameApp::update");
    int nIndex = 0;
    while (nIndex < m_lModes.getLength()) {
        GameMode* pMode = m_lModes.get(nIndex);
        // Read before the tick, which may change the flags. An inactive mode is not ticked but
        // still decides whether those below are reached.
        bool bBelow = (pMode->getFlags() & GameMode::kUpdateBelow) != 0;
        if (pMode->isActive()) {
            pMode->tick(fDt);
        }
        if (!bBelow) {
            break;
        }
        // A mode pushed during the tick moved this one down: it is not ticked twice.
        ++nIndex;
        // Example: A ticks at index 0 and pushes B, so the list is now B, A, C; index 1 is A
        // again, and the walk goes on at C. B is not ticked in this walk.
        while (nIndex < m_lModes.getLength() && m_lModes.get(nIndex) == pMode) {
            ++nIndex;
        }
    }
}

// ---- Mode stack ----

void GameApp::startMode(GameMode* pMode) {
    ORV_TRACE("GameApp::startMode");
    ORV_ASSERT(pMode);
    if (!m_lModes.isEmpty() && !m_bFocusHooksDisabled) {
        m_lModes.get(0)->loseFocus(pMode);
    }
    m_lModes.prepend(pMode);
    m_bSwallowUps = true;
    // Only a new mode is started, so one that has run before can be put back on the stack without
    // a second onStart.
    if (pMode->getState() == GameMode::kStateNew) {
        pMode->onStart();
    }
    pMode->setState(GameMode::kStateRunning);
    // onStart may itself start another mode; that one then has the focus already, and this one
    // must not take it.
    if (getTopMode() == pMode && !m_bFocusHooksDisabled) {
        pMode->gainFocus();
    }
    resendMousePosition();
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->invalidateScreen();
    }
}

void GameApp::popTopMode() {
    ORV_TRACE("GameApp::popTopMode");
    ORV_ASSERT(!m_lModes.isEmpty());
    GameMode* pMode = m_lModes.removeAt(0);
    m_bSwallowUps = true;
    // The mode may be the one whose code is running, so it is queued for runFrame to delete. A
    // mode in another state is not queued and stays with whoever holds it.
    if (pMode->getState() == GameMode::kStateEnded) {
        m_lEndedModes.append(pMode);
    }
    if (m_lModes.isEmpty()) {
        return;
    }
    if (!m_bFocusHooksDisabled) {
        m_lModes.get(0)->gainFocus();
    }
    resendMousePosition();
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->invalidateScreen();
    }
}

GameMode* GameApp::runModal(GameMode* pMode) {
    ORV_TRACE("GameApp::runModal");
    ORV_ASSERT(pMode);
    // Replaces the mode's earlier flags. kUpdateBelow is left out, so the modes below can be drawn
    // but are not ticked while this one is on top.
    pMode->setFlags(GameMode::kActive | GameMode::kVisible | GameMode::kDrawBelow);
    startMode(pMode);
    int nLast = getTicks();
    int nNext = nLast + m_nFramePeriod;
    // Ends as soon as this mode is no longer on top, whether it was popped or covered by another.
    // The frames run as modal, so ended modes, this one included, are not freed before the caller
    // gets back.
    while (getTopMode() == pMode) {
        runFrame(nLast, nNext, true);
    }
    return getTopMode();
}

void GameApp::startModeWithTransition(GameMode* pMode, GameMode* pTransition) {
    ORV_TRACE("GameApp::startModeWithTransition");
    ORV_ASSERT(pTransition);
    pTransition->initTransition(1, pMode, 0);
    startMode(pTransition);
}

GameMode* GameApp::getTopMode() {
    ORV_TRACE("GameApp::getTopMode");
    return m_lModes.isEmpty() ? nullptr : m_lModes.get(0);
}

GameMode* GameApp::getMode(int nIndex) {
    ORV_TRACE("GameApp::getMode");
    return m_lModes.get(nIndex);
}

void GameApp::tellEveryMode(void (GameMode::*pHook)()) {
    // Hooks may push or pop modes, so the walk goes over a copy; a mode popped on the way is still
    // called.
    List<GameMode*> lModes = snapshotModes();
    for (const ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        (pNode->value->*pHook)();
    }
}

// Drawing can start at this index and go up to 0, since the first mode without kDrawBelow needs
// nothing drawn under it. For a dialog with the flag over a game without it the result is 1. If
// all modes have the flag the lowest one is returned, and an empty stack gives -1.
int GameApp::getLowestDrawnModeIndex() {
    ORV_TRACE("GameApp::getLowestDrawnModeIndex");
    int nCount = m_lModes.getLength();
    for (int i = 0; i < nCount; ++i) {
        if ((m_lModes.get(i)->getFlags() & GameMode::kDrawBelow) == 0) {
            return i;
        }
    }
    return nCount - 1;
}
