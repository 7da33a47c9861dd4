/*
 * Runs the application from start-up to shutdown: it owns the platform, the mode stack, the
 * resource providers and the caches, and passes frames and input to the modes. The platform must
 * be set before initSystems, which brings up video, then audio, then the caches, built-in
 * resources and theme that rely on them. After that, run repeats runFrame (wait, update, events,
 * draw) until quit sets a flag. Index 0 of m_lModes is the top mode; input, updates and drawing
 * reach lower modes through flags of the modes above. The log, the config path and the instance
 * pointer are static, so parts of the code work without an instance.
 */
#include "fenlow/app/gameapp.h"

#include "fenlow/animation/animation.h"
#include "fenlow/animation/animationrw.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/bitmapfont.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/graphics/systemfont.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/dummyaudiodriver.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/sysutil.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/ui/control.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/logfile.h"
#include "orv2/resource.h"
#include "orv2/resourcefile.h"
#include "orv2/stream.h"
#include "orv2/tokenfilereader.h"
#include "orv2/zstream.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

using ORV::Hash;
using ORV::List;
using ORV::Resource;
using ORV::ResourceProvider;
using ORV::SmartPtr;
using ORV::String;

namespace {

const char* const kEngineVersion = "1.4.0";

// "<system> <release> [<machine>]", or "Unknown".
String getOSText() {
    struct utsname info;
    if (uname(&info) != 0) {
        return "Unknown";
    }
    return String::format("%s %s [%s]", info.sysname, info.release, info.machine);
}

// Total (bTotal) or free physical memory in MB from sysinfo; 0 when it cannot be read.
int memoryMB(bool bTotal) {
    // The word struct is needed: the function sysinfo has the same name and would otherwise hide
    // the type.
    struct sysinfo info;
    if (sysinfo(&info) != 0) {
        return 0;
    }
    // The kernel counts in units of mem_unit bytes. The cast comes before the multiplication, so
    // the product is formed in 64 bits even where long has 32. Shifting by 20 gives whole
    // megabytes: 8 GiB becomes 8192.
    unsigned long long nBytes =
        static_cast<unsigned long long>(bTotal ? info.totalram : info.freeram) * info.mem_unit;
    return static_cast<int>(nBytes >> 20);
}

} // namespace

// Set by the constructor and cleared by the destructor. Static functions such as emergencyExit
// must expect null here before and after the application's life.
GameApp* GameApp::s_pInstance = nullptr;
// Belongs to the process rather than to an instance: it can be opened before the application is
// constructed, and the destructor writes its last lines to it and leaves it open.
ORV::LogFile* GameApp::s_pLogFile = nullptr;
bool GameApp::s_bLoggingDisabled = false;
bool GameApp::s_bEmergencyExitDone = false;
bool GameApp::s_bSettingsSaveDisabled = false;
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
    // A log chosen earlier through setLogFile or openLog is kept. Without a data folder no log is
    // opened, and log() then drops its text. This stands before the first log lines, which would
    // otherwise be lost.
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

// Takes things down in the reverse order of need: modes first, while resources and platform still
// exist, then the providers, then the platform with its drivers, and the theme after that.
GameApp::~GameApp() {
    log("\n");
    log("G: Shutdown\n");
    log("G: RAM %d/%d\n", getFreeMemoryMB(), getTotalMemoryMB());
    log("G: ...modes\n");
    // The modes are deleted from a copy after the member list is emptied, so a mode's destructor
    // that looks at the stack finds no half-deleted entries. The list of ended modes gets the same
    // treatment below.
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
    // Only the dummy driver is owned here. A real one came from the platform, which has just been
    // deleted, so its pointer is merely dropped and must not be used in between.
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

// Milliseconds on the platform's clock: runFrame divides differences by 1000 to get seconds. A
// platform must be set.
int GameApp::getTicks() {
    ORV_TRACE("GameApp::getTicks");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getTicks();
}

// Sets the shortest time between frames in whole milliseconds. The division rounds down: 60 gives
// 16 ms, which allows slightly more than 60 frames per second. Zero, a negative rate or one above
// 1000 gives a period of 0, so runFrame does not wait at all.
void GameApp::setFrameRate(int nFps) {
    ORV_TRACE("GameApp::setFrameRate");
    m_nFrameRate = nFps;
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

// Does nothing without a platform, unlike toggleFullscreen and minimize, where requireVideo
// asserts. onVideoModeChanged follows the driver call, so it sees the new mode.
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
    // Full screen is left before minimizing. The restore flag has to be set here, since
    // onAppDeactivated sets it only if the application is still in full screen by then;
    // onAppActivated later reads it and switches back.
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

// Both pointers go to the driver unchecked, unlike getMousePosition, which accepts null for a
// coordinate the caller does not want.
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

// ---- Input state ----

void GameApp::getMousePosition(int* pX, int* pY) {
    ORV_TRACE("GameApp::getMousePosition");
    ORV_ASSERT(m_pPlatform != nullptr);
    // Local variables take the platform's answer, so that the platform gets two valid pointers
    // even when the caller passes null for one or both.
    int nX = 0;
    int nY = 0;
    m_pPlatform->getMousePosition(&nX, &nY);
    if (pX != nullptr) {
        *pX = nX;
    }
    if (pY != nullptr) {
        *pY = nY;
    }
}

Point GameApp::getMousePoint() {
    ORV_TRACE("GameApp::getMousePoint");
    int nX = 0;
    int nY = 0;
    getMousePosition(&nX, &nY);
    return Point(float(nX), float(nY));
}

void GameApp::setMousePosition(int nX, int nY) {
    ORV_TRACE("GameApp::setMousePosition");
    ORV_ASSERT(m_pPlatform != nullptr);
    m_pPlatform->setMousePosition(nX, nY);
}

bool GameApp::isMouseButtonDown(int nButton) {
    ORV_TRACE("GameApp::isMouseButtonDown");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->isMouseButtonDown(nButton);
}

bool GameApp::isKeyDown(int nKey) {
    ORV_TRACE("GameApp::isKeyDown");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->isKeyDown(nKey);
}

int GameApp::getModifiers() {
    ORV_TRACE("GameApp::getModifiers");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getModifiers();
}

int GameApp::getJoystickCount() {
    ORV_TRACE("GameApp::getJoystickCount");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getJoystickCount();
}

String GameApp::getJoystickName(int nJoystick) {
    ORV_TRACE("GameApp::getJoystickName");
    ORV_ASSERT(m_pPlatform != nullptr);
    return String(m_pPlatform->getJoystickName(nJoystick));
}

int GameApp::getJoystickAxisCount(int nJoystick) {
    ORV_TRACE("GameApp::getJoystickAxisCount");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getJoystickAxisCount(nJoystick);
}

int GameApp::getJoystickButtonCount(int nJoystick) {
    ORV_TRACE("GameApp::getJoystickButtonCount");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getJoystickButtonCount(nJoystick);
}

float GameApp::getJoystickAxis(int nJoystick, int nAxis) {
    ORV_TRACE("GameApp::getJoystickAxis");
    ORV_ASSERT(m_pPlatform != nullptr);
    // The platform takes the axis first and the joystick second, the reverse of this method. Both
    // are int, so the compiler would not notice a swap. isJoystickButtonDown turns its arguments
    // round in the same way.
    return m_pPlatform->getJoystickAxis(nAxis, nJoystick);
}

bool GameApp::isJoystickButtonDown(int nJoystick, int nButton) {
    ORV_TRACE("GameApp::isJoystickButtonDown");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->isJoystickButtonDown(nButton, nJoystick);
}

// ---- Sound and music: nothing reaches a driver before start-up has chosen one ----

int GameApp::playSample(SmartPtr<Sample> pSample, bool bLoop, int nChannel) {
    ORV_TRACE("GameApp::playSample");
    if (m_pAudioDriver == nullptr) {
        return -1;
    }
    int nUsed = m_pAudioDriver->playSample(pSample, bLoop, nChannel);
    if (nUsed != -1) {
        // Both sides are set to full, so that a panning given to an earlier sound on this channel
        // does not carry over to the new one.
        m_pAudioDriver->setChannelPanning(nUsed, 255, 255);
    }
    return nUsed;
}

void GameApp::setSamplePanning(int nChannel, int nPan) {
    ORV_TRACE("GameApp::setSamplePanning");
    if (m_pAudioDriver != nullptr) {
        // The two sides add up to 255: a pan of 0 gives 255 and 0, 128 gives 127 and 128, 255
        // gives 0 and 255. The value is not limited here, so callers must stay within 0 to 255.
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
    // The value is remembered even without a driver, in the 0 to 255 scale of the settings; the
    // driver gets a fraction, so 51 becomes 0.2. initSystems sets both volumes from the settings,
    // which replaces anything set before it. saveSettings reads the members back.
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

// ---- Resource providers ----

ORV::ListNode<ResourceProvider*>* GameApp::addResourceProvider(ResourceProvider* pProvider, bool bAtFront) {
    ORV_TRACE("GameApp::addResourceProvider");
    ORV::ListNode<ResourceProvider*>* pNode =
        bAtFront ? m_lResourceProviders.prepend(pProvider) : m_lResourceProviders.append(pProvider);
    // Aliases go into two tables shared by the whole application, whatever the provider's position
    // in the list. They are read only at this moment, so alias files that appear in a provider
    // later have no effect.
    loadAliasFiles(pProvider);
    return pNode;
}

void GameApp::addResourceFile(const char* pPath, bool bAtFront) {
    ORV_TRACE("GameApp::addResourceFile");
    log("G: +%s\n", pPath);
    // errno is cleared first and copied straight after the check, so that the message shows the
    // error of this check and not one left by an earlier call or caused by formatting.
    errno = 0;
    if (!ORV::File::exists(pPath)) {
        int nErr = errno;
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Resource file %s not found [%d]", pPath, nErr).c_str());
    }
    addResourceProvider(new ORV::ResourceFile(pPath), bAtFront);
}

void GameApp::addResourceFolder(const char* pPath, bool bAtFront) {
    ORV_TRACE("GameApp::addResourceFolder");
    log("G: +%s\n", pPath);
    addResourceProvider(new ORV::FilesystemResourceProvider(pPath), bAtFront);
}

// pNode must be a node that addResourceProvider returned and that is still in the list. Aliases
// the provider brought stay in the tables.
void GameApp::removeResourceProvider(ORV::ListNode<ResourceProvider*>* pNode) {
    ORV_TRACE("GameApp::removeResourceProvider");
    m_lResourceProviders.removeNode(pNode);
}

void GameApp::loadAliasFiles(ResourceProvider* pProvider) {
    ORV_TRACE("GameApp::loadAliasFiles");
    if (pProvider->exists("image-alias.txt")) {
        SmartPtr<Resource> pRes(pProvider->load("image-alias.txt"));
        loadAliasFile(pRes, m_hImageAliases);
    }
    if (pProvider->exists("resource-alias.txt")) {
        SmartPtr<Resource> pRes(pProvider->load("resource-alias.txt"));
        loadAliasFile(pRes, m_hResourceAliases);
    }
}

void GameApp::loadAliasFile(Resource* pResource, Hash<String, String>& hAliases) {
    ORV_TRACE("GameApp::loadAliasFile");
    // The whole text is put in lower case, names and targets alike. imageKey relies on this: it
    // lowers the requested name before it looks it up here and uses the target directly as a cache
    // key.
    String sText = pResource->toString().toLower();
    ORV::TokenFileReader reader(sText.c_str());
    Hash<String, String> hRead = reader.readAsHash();
    hAliases.setAll(hRead);
    hAliases.rehash();
}

// ---- Resource lookup ----

void GameApp::findResource(String& sPath, const char* pName, ResourceProvider** pResFile,
                           const char** pSuffixes) {
    ORV_TRACE("GameApp::findResource");
    ORV_ASSERT(pResFile);
    *pResFile = nullptr;
    String sName(pName);
    if (m_hResourceAliases.hasKey(sName)) {
        sName = m_hResourceAliases.get(sName);
    }
    static const char* const kNameAlone[] = {"", nullptr};
    // Without suffixes the name is tried exactly as it stands, through a list holding one empty
    // suffix. A caller's own list must end in a null pointer and needs an empty entry if the bare
    // name is to be tried too.
    const char* const* pTry = (pSuffixes == nullptr || pSuffixes[0] == nullptr) ? kNameAlone : pSuffixes;
    for (ORV::ListNode<ResourceProvider*>* pNode = m_lResourceProviders.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        ResourceProvider* pProvider = pNode->value;
        // Suffixes are tried within a provider before the next provider is asked. With the
        // suffixes .png and .jpg, a first provider holding a.jpg therefore wins over a second one
        // holding a.png.
        for (int i = 0; pTry[i] != nullptr; ++i) {
            String sCandidate = sName + pTry[i];
            if (pProvider->exists(sCandidate.c_str())) {
                *pResFile = pProvider;
                sPath = pProvider->getPath(sCandidate.c_str());
                return;
            }
        }
    }
    sPath = "";
}

String GameApp::getResourcePath(const char* pName, const char** pSuffixes) {
    ORV_TRACE("GameApp::getResourcePath");
    String sPath;
    ResourceProvider* pProvider = nullptr;
    findResource(sPath, pName, &pProvider, pSuffixes);
    return sPath;
}

bool GameApp::hasResource(const char* pName) {
    ORV_TRACE("GameApp::hasResource");
    return getResourcePath(pName) != "";
}

SmartPtr<Resource> GameApp::getResource(const char* pName) {
    ORV_TRACE("GameApp::getResource");
    ORV::setTraceArg(pName);
    String sPath;
    ResourceProvider* pProvider = nullptr;
    findResource(sPath, pName, &pProvider, nullptr);
    // The provider that answered the search also does the loading. A load that yields null is
    // treated like a name that was not found: both end in the exception below, so callers get a
    // valid pointer or an exception.
    if (sPath != "" && pProvider != nullptr) {
        SmartPtr<Resource> pRes(pProvider->load(sPath.c_str()));
        if (ORV::notNULL(pRes)) {
            return pRes;
        }
    }
    ORV_THROW(ORV::ResourceException,
              String::format("GameApp::getResource() : Resource '%s' not found", pName ? pName : "").c_str());
}

// Names are joined in search order without removing repeats, so a name held by two providers is
// listed twice; findResource would use the earlier one.
List<String> GameApp::getResourceNames() {
    ORV_TRACE("GameApp::getResourceNames");
    List<String> lNames;
    for (ORV::ListNode<ResourceProvider*>* pNode = m_lResourceProviders.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        lNames.appendAll(pNode->value->list());
    }
    return lNames;
}

void GameApp::dumpResourceNames() {
    ORV_TRACE("GameApp::dumpResourceNames");
    List<String> lNames = getResourceNames();
    log("U: ----- Resource names -----\n");
    for (int i = 0; i < lNames.getLength(); ++i) {
        log("U: ");
        // The name is passed as an argument and not as the format, so a percent sign in it is
        // written out and not read as a conversion.
        log("%s", lNames[i].c_str());
        log("\n");
    }
    log("U: --------------------------\n");
}

// ---- Images ----

String GameApp::imageKey(const char* pName) {
    ORV_TRACE("GameApp::imageKey");
    String sKey = String(pName).toLower();
    if (m_hImageAliases.hasKey(sKey)) {
        sKey = m_hImageAliases.get(sKey);
    }
    return sKey;
}

ImageFactory* GameApp::getImageFactory() {
    ORV_TRACE("GameApp::getImageFactory");
    ORV_ASSERT(m_pPlatform != nullptr);
    ImageFactory* pFactory = m_pPlatform->getImageFactory();
    ORV_ASSERT(pFactory);
    return pFactory;
}

SmartPtr<Image> GameApp::getImage(const char* pName) {
    ORV_TRACE("GameApp::getImage");
    ORV::setTraceArg(pName);
    return m_rcImages.get(imageKey(pName));
}

SmartPtr<Image> GameApp::getImageWithFlag(const char* pName, int nFlag) {
    ORV_TRACE("GameApp::getImageWithFlag");
    ORV::setTraceArg(pName);
    String sLower = String(pName).toLower();
    if (m_hImageAliases.hasKey(sLower)) {
        String sTarget = m_hImageAliases.get(sLower);
        if (m_rcImages.has(sTarget)) {
            return m_rcImages.get(sTarget);
        }
    }
    String sName(pName);
    if (m_rcImages.has(sName)) {
        return m_rcImages.get(sName);
    }
    SmartPtr<Image> pImage = getImageFactory()->load(sName, nFlag != 0);
    addImage(pName, pImage, false);
    return pImage;
}

// Stores under the lower-case name itself, without following aliases; isImageCached and purgeImage
// do the same. With an alias from "ok" to "button", getImage("ok") asks the cache for "button", so
// purging that picture takes the name "button".
void GameApp::addImage(const char* pName, SmartPtr<Image> pImage, bool bKeep) {
    ORV_TRACE("GameApp::addImage");
    m_rcImages.add(String(pName).toLower(), pImage, bKeep);
}

bool GameApp::imageExists(const char* pName) {
    ORV_TRACE("GameApp::imageExists");
    String sKey = imageKey(pName);
    // The cache is asked first because pictures made in memory and put in with addImage have no
    // file that the factory could find.
    return m_rcImages.has(sKey) || getImageFactory()->exists(sKey);
}

bool GameApp::isImageCached(const char* pName) {
    ORV_TRACE("GameApp::isImageCached");
    return m_rcImages.has(String(pName).toLower());
}

bool GameApp::purgeImage(const char* pName) {
    ORV_TRACE("GameApp::purgeImage");
    return m_rcImages.purge(String(pName).toLower());
}

void GameApp::purgeAllImages() {
    ORV_TRACE("GameApp::purgeAllImages");
    m_rcImages.purgeAll();
}

List<String> GameApp::getCachedImageNames() {
    ORV_TRACE("GameApp::getCachedImageNames");
    return m_rcImages.getNames();
}

// Walks the cached names and lKeep side by side in one pass, so lKeep must list its names in the
// cache's own order. With a, b and c cached, keeping a and c purges b; given as c and a, it would
// purge a as well. An empty list purges every cached name in turn.
void GameApp::purgeImagesNotIn(const List<String>& lKeep) {
    ORV_TRACE("GameApp::purgeImagesNotIn");
    List<String> lCached = getCachedImageNames();
    int nKeep = 0;
    int nKeepCount = lKeep.getLength();
    for (int i = 0; i < lCached.getLength(); ++i) {
        if (nKeep < nKeepCount && lCached[i] == lKeep[nKeep]) {
            ++nKeep;
        } else {
            purgeImage(lCached[i].c_str());
        }
    }
}

bool GameApp::setImageCacheEnabled(bool bEnabled) {
    ORV_TRACE("GameApp::setImageCacheEnabled");
    return m_rcImages.setEnabled(bEnabled);
}

SmartPtr<Image> GameApp::createImage(int nW, int nH, int nFlags) {
    ORV_TRACE("GameApp::createImage");
    // Only the lowest bit of nFlags counts; the other bits are ignored.
    return getImageFactory()->createImage(nW, nH, (nFlags & 1) != 0);
}

SmartPtr<Image> GameApp::createImageFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                               unsigned nRMask, unsigned nGMask, unsigned nBMask,
                                               unsigned nAMask) {
    ORV_TRACE("GameApp::createImageFromPixels");
    return getImageFactory()->createFromPixels(pPixels, nW, nH, nDepth, nPitch, nRMask, nGMask, nBMask,
                                               nAMask);
}

// ---- Samples and music ----

SmartPtr<Sample> GameApp::getSample(const char* pName) {
    ORV_TRACE("GameApp::getSample");
    ORV::setTraceArg(pName);
    return m_rcSamples.get(String(pName));
}

SmartPtr<Music> GameApp::getMusic(const char* pName) {
    ORV_TRACE("GameApp::getMusic");
    ORV::setTraceArg(pName);
    return m_rcMusic.get(String(pName));
}

bool GameApp::sampleExists(const char* pName) {
    ORV_TRACE("GameApp::sampleExists");
    String sName(pName);
    // The loader stays null until connectResourceCaches has run, so before start-up a sample
    // exists only if it is already in the cache. Unlike picture names, sample and music names are
    // used with their case unchanged.
    IResourceLoader<Sample>* pLoader = m_rcSamples.getLoader();
    return m_rcSamples.has(sName) || (pLoader != nullptr && pLoader->exists(sName));
}

bool GameApp::musicExists(const char* pName) {
    ORV_TRACE("GameApp::musicExists");
    String sName(pName);
    IResourceLoader<Music>* pLoader = m_rcMusic.getLoader();
    return m_rcMusic.has(sName) || (pLoader != nullptr && pLoader->exists(sName));
}

bool GameApp::purgeSample(const char* pName) {
    ORV_TRACE("GameApp::purgeSample");
    return m_rcSamples.purge(String(pName));
}

bool GameApp::purgeMusic(const char* pName) {
    ORV_TRACE("GameApp::purgeMusic");
    return m_rcMusic.purge(String(pName));
}

void GameApp::purgeAllSamples() {
    ORV_TRACE("GameApp::purgeAllSamples");
    m_rcSamples.purgeAll();
}

void GameApp::purgeAllMusic() {
    ORV_TRACE("GameApp::purgeAllMusic");
    m_rcMusic.purgeAll();
}

// ---- Start-up steps ----

void GameApp::useAudioDriver(IAudioDriver* pDriver, bool bOwned, bool bAvailable) {
    ORV_TRACE("GameApp::useAudioDriver");
    // An owned dummy driver is freed on replacement. The comparison keeps a repeated call with the
    // same driver from deleting the very object it is about to install.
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

// ---- Process utilities ----

void GameApp::log(const char* pFormat, ...) {
    ORV_TRACE("GameApp::log");
    // Text logged while no file is open is dropped without an error, so logging is possible at
    // every stage, including before openLog and after closeLog.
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
    if (s_bLoggingDisabled) {
        return;
    }
    // The old log is closed before the new one is created, so the same path can be opened again
    // without two objects writing to it. While logging is disabled the function has already
    // returned, and a log that is open stays open.
    closeLog();
    s_pLogFile = new ORV::LogFile(pPath);
}

void GameApp::closeLog() {
    ORV_TRACE("GameApp::closeLog");
    delete s_pLogFile;
    s_pLogFile = nullptr;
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
    // A null string must not reach a %s conversion, where its effect is undefined, so it is shown
    // as empty text in both outputs.
    const char* pShownCaption = pCaption != nullptr ? pCaption : "";
    const char* pShownText = pText != nullptr ? pText : "";
    std::fprintf(stderr, "%s: %s\n", pShownCaption, pShownText);
    std::fflush(stderr);
    log("G: Message box : %s : %s\n", pShownCaption, pShownText);
}

String GameApp::getEnvironmentVariable(const char* pName) {
    ORV_TRACE("GameApp::getEnvironmentVariable");
    const char* pValue = pName != nullptr ? std::getenv(pName) : nullptr;
    // An empty result can mean a null name, an unset or empty variable, or a value of 1024
    // characters or more. A value of 1023 characters is still returned whole.
    if (pValue == nullptr || String(pValue).length() >= 1024) {
        return String();
    }
    return String(pValue);
}

int GameApp::getTotalMemoryMB() {
    ORV_TRACE("GameApp::getTotalMemoryMB");
    return memoryMB(true);
}

int GameApp::getFreeMemoryMB() {
    ORV_TRACE("GameApp::getFreeMemoryMB");
    return memoryMB(false);
}

void GameApp::emergencyExit() {
    ORV_TRACE("GameApp::emergencyExit");
    if (!s_bEmergencyExitDone) {
        // The flag is set before shutdown starts. If shutting down fails in a way that calls
        // emergencyExit again, the second call skips the platform and goes straight to ending the
        // process.
        s_bEmergencyExitDone = true;
        if (s_pInstance != nullptr && s_pInstance->m_pPlatform != nullptr) {
            try {
                s_pInstance->m_pPlatform->shutdown();
            } catch (...) {
                // The process ends anyway; a failing shutdown must not stop that.
            }
        }
    }
    // Ends the process at once with code 1, without running exit handlers or destructors of static
    // objects, which might depend on the state that failed.
    std::_Exit(1);
}

// ---- Main loop ----

int GameApp::run() {
    ORV_TRACE("GameApp::run");
    init();
    ORV_ASSERT(getPlatform() != NULL);
    int nLast = getTicks();
    int nNext = nLast + m_nFramePeriod;
    while (!m_bQuitRequested) {
        runFrame(nLast, nNext, false);
    }
    // Saved while the modes are still on the stack, because saveSettings lets them store their
    // values first, and while the video driver can still report whether it is in full screen.
    saveSettings();
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->clear(Color(0, 0, 0, 255));
        pVideo->flipScreen();
    }
    return m_nExitCode;
}

// Runs one frame and moves the caller's clock on. With a period of 16, nLast 1000 and nNext 1016,
// a call at 1005 waits 11 ms and updates by about 0.016 seconds. nNext then follows from the time
// after the wait, so a late frame shifts the later ones and is not caught up by a burst.
void GameApp::runFrame(int& nLast, int& nNext, bool bModal) {
    ORV_TRACE("GameApp::runFrame");
    ORV_ASSERT(m_pPlatform != nullptr);
    int nNow = getTicks();
    if (nNow < nNext) {
        m_pPlatform->delay(nNext - nNow);
    }
    int nTime = getTicks();
    float fDt = (nTime - nLast) / 1000.0f;

    if (m_bAudioAvailable && m_pAudioDriver != nullptr) {
        // The playlist gets the real elapsed time, before the limit on long frames is applied to
        // the modes.
        m_pAudioDriver->updatePlaylist(fDt);
    }
    if (!m_bSkipNextUpdate && !m_lModes.isEmpty()) {
        bool bUpdate = true;
        // Keeps one long pause from becoming one huge step in the modes. Under the limit of 0.05
        // with clamping that initSystems sets, a frame of 0.2 seconds updates by 0.05. Skipping
        // leaves the update out altogether, and keeping passes the long time on unchanged.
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
    // The request to skip covers one frame only and is used up even if there was no mode to
    // update.
    m_bSkipNextUpdate = false;

    m_pPlatform->processEvents();

    // The counter goes up once before and once after drawing, thus by two in each frame. A value
    // read while drawing differs from the values read during the updates and events on either
    // side.
    ++m_nFrameCounter;
    if (m_bDrawEnabled && !m_lModes.isEmpty()) {
        IVideoDriver* pVideo = getVideoDriver();
        if (pVideo != nullptr) {
            pVideo->renderFrame();
        }
    }
    ++m_nFrameCounter;

    nNext = nTime + m_nFramePeriod;
    nLast = nTime;

    // Ended modes are deleted here, when no handler of this frame is running any more. A modal
    // frame runs inside a handler of an outer frame, whose mode may be the one that has ended, so
    // it leaves them for that outer frame. The copy lets a destructor end further modes without
    // disturbing the list being deleted.
    if (!bModal) {
        List<GameMode*> lEnded = m_lEndedModes;
        m_lEndedModes.clear();
        lEnded.clearAndDelete();
    }
}

void GameApp::quit(int nCode) {
    ORV_TRACE("GameApp::quit");
    // Only records the request: run finishes the current frame, then saves the settings and
    // returns nCode. If several calls come in, the last code counts.
    m_nExitCode = nCode;
    m_bQuitRequested = true;
}

void GameApp::setMaxFrameTime(float fSeconds, int nPolicy) {
    ORV_TRACE("GameApp::setMaxFrameTime");
    m_fMaxFrameTime = fSeconds;
    m_nLongFramePolicy = nPolicy;
}

// Ticks modes from the top down until one lacks kUpdateBelow. An inactive mode is not ticked, but
// its flag still decides whether the walk goes on.
void GameApp::update(float fDt) {
    ORV_TRACE("GameApp::update");
    int nIndex = 0;
    while (nIndex < m_lModes.getLength()) {
        GameMode* pMode = m_lModes.get(nIndex);
        // Read before the tick, so the decision rests on the flag as it was when the mode's turn
        // came, whatever the tick changes.
        bool bBelow = (pMode->getFlags() & GameMode::kUpdateBelow) != 0;
        if (pMode->isActive()) {
            pMode->tick(fDt);
        }
        if (!bBelow) {
            break;
        }
        // A mode pushed during the tick moved this one down: it is not ticked twice.
        ++nIndex;
        // Example: with B over C, a tick of B that pushes N makes the stack N, B, C. Index 1 is
        // then B again and is stepped over, so C comes next. N gets its first tick in the next
        // frame.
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
    // Releases of keys and buttons are ignored until the next press, so the new top mode does not
    // get the release of a press that was meant for the old one. popTopMode does the same.
    m_bSwallowUps = true;
    if (pMode->getState() == GameMode::kStateNew) {
        pMode->onStart();
    }
    pMode->setState(GameMode::kStateRunning);
    // onStart may itself have started another mode or removed this one. The focus goes to pMode
    // only if it is still on top.
    if (getTopMode() == pMode && !m_bFocusHooksDisabled) {
        pMode->gainFocus();
    }
    // The pointer has not moved, but the controls under it have changed, so the hovered control
    // has to be worked out again.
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
    // A mode that has ended is queued rather than deleted, since this call may come from one of
    // its own handlers; runFrame frees it later. A mode in another state only leaves the stack and
    // is not deleted from here.
    if (pMode->getState() == GameMode::kStateEnded) {
        m_lEndedModes.append(pMode);
    }
    // Emptying the stack does not end the program: run goes on until quit is called, with nothing
    // to update or draw.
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

// Runs frames of its own until pMode is no longer on top, so the caller is held up meanwhile. This
// also ends when another mode is put above pMode. The result is the mode then on top, or null for
// an empty stack.
GameMode* GameApp::runModal(GameMode* pMode) {
    ORV_TRACE("GameApp::runModal");
    ORV_ASSERT(pMode);
    // The modes below stay visible, but the flags leave out kUpdateBelow and kInputBelow, so they
    // are neither ticked nor given input while pMode is on top.
    pMode->setFlags(GameMode::kActive | GameMode::kVisible | GameMode::kDrawBelow);
    startMode(pMode);
    // The modal loop keeps a clock of its own. The outer frame's clock stands still meanwhile, so
    // the outer loop's next frame sees the whole modal time as elapsed; the limit on long frames
    // cuts that down for the modes.
    int nLast = getTicks();
    int nNext = nLast + m_nFramePeriod;
    while (getTopMode() == pMode) {
        runFrame(nLast, nNext, true);
    }
    return getTopMode();
}

void GameApp::startModeWithTransition(GameMode* pMode, GameMode* pTransition) {
    ORV_TRACE("GameApp::startModeWithTransition");
    ORV_ASSERT(pTransition);
    // The transition is told about pMode before it starts, because startMode may call its onStart
    // at once. Only the transition goes onto the stack here.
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

// Finds how far down drawing has to begin: the first mode from the top that hides what is below
// it. If the top mode lets lower ones show and the second does not, the answer is 1. If all of
// them let lower ones show it is the bottom index, and for an empty stack -1.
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

// ---- Input dispatch ----

namespace {

// The walk goes on below the mode only when it passes its unused input down.
bool passesInputBelow(GameMode* pMode) {
    return (pMode->getFlags() & GameMode::kInputBelow) != 0;
}

// A mode of an event's snapshot that an earlier handler took off the stack.
bool isOffStack(const List<GameMode*>& lLive, GameMode* pMode) {
    return lLive.indexOf(pMode) < 0;
}

// Offers a key or character event down a snapshot of the stack: each active mode's focused
// control (fnControl), then the mode (fnMode), until one takes it; the walk goes below a mode
// only through its input-below flag. True when taken.
bool offerKeyEvent(const List<GameMode*>& lModes, const std::function<bool(Control*)>& fnControl,
                   const std::function<bool(GameMode*)>& fnMode) {
    for (const ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        // An inactive mode gets no event, but its flag still decides whether the modes under it
        // do, so an inactive mode without kInputBelow blocks the input.
        if (pMode->isActive()) {
            SmartPtr<Control> pFocused = pMode->getFocusedControl();
            if (notNULL(pFocused) && fnControl(pFocused)) {
                return true;
            }
            if (fnMode(pMode)) {
                return true;
            }
        }
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
    return false;
}

// Gives every mode of the snapshot, top first, active or not, the hook.
void tellEveryMode(const List<GameMode*>& lModes, void (GameMode::*pHook)()) {
    for (const ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        (pNode->value->*pHook)();
    }
}

const int kKeyReturn = 13; // SDLK_RETURN
const int kKeyF12 = 293;   // SDLK_F12
const int kModAlt = 0x300; // KMOD_LALT | KMOD_RALT

} // namespace

// Takes the full-screen keys, F12 or Return with either Alt key, before a control or mode sees
// them. The modifier value is a set of bits, so one common bit with the mask is enough and other
// modifiers held at the same time do not matter.
bool GameApp::handleFullscreenKey(int nKey, int nModifiers) {
    ORV_TRACE("GameApp::handleFullscreenKey");
    if (nKey == kKeyF12 || (nKey == kKeyReturn && (nModifiers & kModAlt) != 0)) {
        toggleFullscreen();
        return true;
    }
    return false;
}

bool GameApp::onKeyDown(int nKey, int nModifiers) {
    ORV_TRACE("GameApp::onKeyDown");
    if (handleFullscreenKey(nKey, nModifiers)) {
        return true;
    }
    // A fresh press belongs to the modes now on the stack, so its release may be delivered again.
    m_bSwallowUps = false;
    if (offerKeyEvent(
            snapshotModes(), [&](Control* pControl) { return pControl->onKeyDown(nKey, nModifiers); },
            [&](GameMode* pMode) { return pMode->onKeyDown(nKey, nModifiers); })) {
        return true;
    }
    return onUnhandledKeyDown(nKey, nModifiers);
}

void GameApp::onKeyUp(int nKey, int nModifiers) {
    ORV_TRACE("GameApp::onKeyUp");
    if (m_bSwallowUps) {
        return;
    }
    if (!offerKeyEvent(
            snapshotModes(), [&](Control* pControl) { return pControl->onKeyUp(nKey, nModifiers); },
            [&](GameMode* pMode) { return pMode->onKeyUp(nKey, nModifiers); })) {
        onUnhandledKeyUp(nKey, nModifiers);
    }
}

void GameApp::onChar(int nChar) {
    ORV_TRACE("GameApp::onChar");
    // A character nobody takes is dropped.
    offerKeyEvent(
        snapshotModes(), [&](Control* pControl) { return pControl->onChar(nChar); },
        [&](GameMode* pMode) { return pMode->onChar(nChar); });
}

// Updates the hovered control of the active modes it reaches and passes the movement on. bIsMotion
// is false when resendMousePosition calls it after a stack change: hovering is then brought up to
// date, but handleMouseMove is not called.
void GameApp::onMouseMove(int nX, int nY, bool bIsMotion) {
    ORV_TRACE("GameApp::onMouseMove");
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        if (pMode->isActive()) {
            // The focused control hears of the movement even when the pointer is elsewhere, so one
            // that is being dragged can follow it beyond its own area.
            SmartPtr<Control> pFocused = pMode->getFocusedControl();
            if (notNULL(pFocused)) {
                pFocused->onMouseMove(nX, nY);
            }
            SmartPtr<Control> pHit = pMode->getControlAt(nX, nY);
            SmartPtr<Control> pHovered = pMode->getHoveredControl();
            // Enter and leave are sent only on a change, the leave first. The new control is
            // recorded after both calls, so a handler that asks for the hovered control still gets
            // the old one.
            if (pHit != pHovered) {
                if (notNULL(pHovered)) {
                    pHovered->onMouseLeave();
                }
                if (notNULL(pHit)) {
                    pHit->onMouseEnter();
                }
                pMode->setHoveredControl(pHit);
            }
            if (notNULL(pHit)) {
                pHit->onMouseMove(nX, nY);
            }
            if (bIsMotion && pMode->handleMouseMove(nX, nY)) {
                return;
            }
        }
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
}

void GameApp::onMouseDown(int nButton, int nX, int nY) {
    ORV_TRACE("GameApp::onMouseDown");
    m_bSwallowUps = false;
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        // An earlier handler of this event may have taken the mode off the stack, and it must then
        // get no click. The test compares only the pointer and does not touch the mode.
        if (isOffStack(m_lModes, pMode)) {
            continue;
        }
        // The mask holds one bit for each button the mode wants: a mask of 5 accepts buttons 1 and
        // 4 but not 2. A mode that does not want the button is passed over, controls included.
        if (pMode->isActive() && (pMode->getMouseButtonMask() & nButton) != 0) {
            // The target is the control that the last mouse movement recorded, not one looked up
            // from nX and nY. This is why stack changes resend the pointer position.
            SmartPtr<Control> pHovered = pMode->getHoveredControl();
            if (notNULL(pHovered)) {
                if (pHovered->onMouseDown(nButton)) {
                    return;
                }
            } else {
                // A click beside every control takes the keyboard focus away.
                pMode->setFocusedControl(nullptr);
            }
            // Reached when no control was hovered or the hovered one did not take the click, so
            // the mode acts as the fallback for its own controls.
            if (pMode->onMouseDown(nButton, nX, nY)) {
                return;
            }
        }
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
}

void GameApp::onMouseUp(int nButton, int nX, int nY) {
    ORV_TRACE("GameApp::onMouseUp");
    if (m_bSwallowUps) {
        return;
    }
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        if (isOffStack(m_lModes, pMode)) {
            continue;
        }
        if (pMode->isActive() && (pMode->getMouseButtonMask() & nButton) != 0) {
            bool bHandled = false;
            SmartPtr<Control> pHovered = pMode->getHoveredControl();
            if (notNULL(pHovered)) {
                bHandled = pHovered->onMouseUp(nButton);
            }
            // The focused control is told too, so that one pressed earlier learns of the release
            // when the pointer has left it meanwhile. The mode is asked only if neither control
            // took the event.
            SmartPtr<Control> pFocused = pMode->getFocusedControl();
            if (notNULL(pFocused)) {
                // The call stands before bHandled so that it is made in every case; the other way
                // round, a hovered control that took the release would keep the focused one from
                // hearing of it.
                bHandled = pFocused->onMouseUp(nButton) || bHandled;
            }
            if (bHandled || pMode->onMouseUp(nButton, nX, nY)) {
                return;
            }
        }
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
}

// Every active mode in turn may stop the quitting by returning true, even one below a mode that
// blocks input. Only if none does is the quit requested.
void GameApp::onQuitEvent() {
    ORV_TRACE("GameApp::onQuitEvent");
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (pNode->value->isActive() && pNode->value->onQuitRequested()) {
            return;
        }
    }
    requestQuit();
}

void GameApp::requestQuit() {
    ORV_TRACE("GameApp::requestQuit");
    // With confirmation enabled the question is shown once; further requests do nothing while the
    // flag stays set. Without it the program ends with exit code 1.
    if (m_bExitConfirmEnabled) {
        if (!m_bExitConfirmShown) {
            m_bExitConfirmShown = true;
            showExitConfirm();
        }
    } else {
        quit(1);
    }
}

void GameApp::onAppActivated() {
    ORV_TRACE("GameApp::onAppActivated");
    if (m_bRestoreFullscreen) {
        // Cleared before the switch, so that the request is carried out once and a later
        // activation leaves a window as it is.
        m_bRestoreFullscreen = false;
        setFullscreen(true);
    }
    m_bSwallowUps = false;
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->invalidateScreen();
        pVideo->updateSystemCursor(false);
    }
    tellEveryMode(snapshotModes(), &GameMode::onAppActivated);
}

void GameApp::onAppDeactivated() {
    ORV_TRACE("GameApp::onAppDeactivated");
    // Remembers full screen so that the next activation restores it. The flag is not cleared in
    // windowed mode, because minimizeApp may have set it just before leaving full screen.
    if (isFullscreen()) {
        m_bRestoreFullscreen = true;
    }
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->updateSystemCursor(true);
    }
    tellEveryMode(snapshotModes(), &GameMode::onAppDeactivated);
}

void GameApp::resendMousePosition() {
    ORV_TRACE("GameApp::resendMousePosition");
    if (m_pPlatform == nullptr) {
        // Nothing to read the pointer from yet (modes set up before start-up).
        return;
    }
    int nX = 0;
    int nY = 0;
    getMousePosition(&nX, &nY);
    onMouseMove(nX, nY, false);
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
    // The file is read into a separate theme first. If loading throws, the current theme stays in
    // use and no control has been told of a change.
    SmartPtr<Theme> pTheme(new Theme());
    pTheme->load(pFile);
    setTheme(pTheme);
    // Controls are told only after setTheme, so that one asking the application for its theme
    // while rebuilding gets the new one. Modes lower in the stack and inactive ones are included,
    // as they may be shown again later.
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
    // Only the word TRUE counts, in whatever case: "true" turns full screen on, while "1" or "yes"
    // leaves it off.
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

// Fills the table with defaults, lets the file override them, corrects the volumes and writes the
// result back. A missing or unreadable file thus leaves the defaults, and afterwards the file
// holds corrected values, unless saving is disabled.
void GameApp::loadSettings() {
    ORV_TRACE("GameApp::loadSettings");
    clearSettings();
    setDefaultSettings();
    loadSettingsFrom(getConfigFile().c_str());
    static const char* const kVolumeKeys[] = {"MusicVolume", "SoundVolume"};
    for (const char* pKey : kVolumeKeys) {
        int nVolume = ORV::toInt(getSetting(pKey));
        // Brings a volume into the range 0 to 255: "300" is stored as "255" and "-5" as "0".
        nVolume = nVolume < 0 ? 0 : (nVolume > 255 ? 255 : nVolume);
        setSetting(pKey, String::format("%d", nVolume).c_str());
    }
    writeSettings();
}

void GameApp::loadSettingsFrom(const char* pPath) {
    ORV_TRACE("GameApp::loadSettingsFrom");
    ORV::setTraceArg(pPath);
    if (!ORV::File::exists(pPath)) {
        return;
    }
    // The second attempt reads the older big-endian forms.
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt) {
        std::unique_ptr<ORV::File> pFile;
        std::unique_ptr<ORV::ZStream> pZip;
        std::unique_ptr<ORV::ObjectStreamer> pObjects;
        bool bRead = false;
        try {
            // Entries are collected in a table of their own and reach the settings only once the
            // whole file has been read. A file that breaks off halfway therefore leaves no partial
            // values behind.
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
        } catch (ORV::Exception&) {
            log("G: ** Bad config, using defaults **\n");
        }
        // Each object reads from the one below it, so they are released from the top down. The
        // file is closed before the second attempt opens it again.
        pObjects.reset();
        pZip.reset();
        pFile.reset();
        if (bRead) {
            return;
        }
    }
}

void GameApp::saveSettingsTo(const char* pPath) {
    ORV_TRACE("GameApp::saveSettingsTo");
    ORV::setTraceArg(pPath);
    if (s_bSettingsSaveDisabled) {
        return;
    }
    std::unique_ptr<ORV::File> pFile(new ORV::File(pPath, 2));
    std::unique_ptr<ORV::ZStream> pZip(new ORV::ZStream(pFile.get(), 9));
    std::unique_ptr<ORV::ObjectStreamer> pObjects(new ORV::ObjectStreamer(pZip.get(), false));
    // Writes the single leading character that loadSettingsFrom reads before the table. The two
    // must stay in step, or the table would be read one character off.
    pObjects->writeChar(0);
    m_hSettings.persistTo(*pObjects);
    // The streams are released in the order of their use, the file last, so whatever an upper one
    // still writes when it goes finds the lower ones open.
    pObjects.reset();
    pZip.reset();
    pFile.reset();
}

void GameApp::writeSettings() {
    ORV_TRACE("GameApp::writeSettings");
    saveSettingsTo(getConfigFile().c_str());
}

void GameApp::saveSettings() {
    ORV_TRACE("GameApp::saveSettings");
    // The modes store their values first. The application's own keys are set after them and so
    // have the last word on full screen and volumes.
    tellEveryMode(snapshotModes(), &GameMode::onSaveSettings);
    setSetting("Fullscreen", isFullscreen() ? "TRUE" : "FALSE");
    // With the dummy driver the stored volumes stay as they are, so a session without sound does
    // not change the user's levels.
    if (m_bAudioAvailable) {
        setSetting("SoundVolume", String::format("%d", m_nSoundVolume).c_str());
        setSetting("MusicVolume", String::format("%d", m_nMusicVolume).c_str());
    }
    writeSettings();
}

void GameApp::setConfigFile(const char* pPrefix, const char* pAppFolder) {
    ORV_TRACE("GameApp::setConfigFile");
    // The prefix is joined directly to the name: "demo_" gives demo_config.dat, and null gives
    // config.dat. Call this before loadSettings, or the default file is read.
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
    // Sprites keep a pointer to the driver that outlasts this call; the destructor takes it back
    // before the platform goes.
    Sprite::setVideoDriver(pVideo);

    // DISABLED in the log covers both the flag that turns sound off and a platform without an
    // audio driver; FAIL means that a driver was there but did not start.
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
        // The dummy driver takes the place of a missing one, so the rest of the program has a
        // driver to call. It is created here and therefore marked as owned.
        IAudioDriver* pSilent = new DummyAudioDriver();
        useAudioDriver(pSilent, true, false);
        pSilent->init();
        log("G: Using dummy audio driver\n");
    }

    // This must follow the choice of audio driver, as the caches take their loaders from it. The
    // built-in resources come before the theme, which may then use the system font sheet they
    // provide.
    connectResourceCaches();
    registerBitmapFontFactory();
    registerSimpleFontFactory();
    addBuiltinResources();
    setTheme(SmartPtr<Theme>(new Theme()));
    setMusicVolume(ORV::toInt(getSetting("MusicVolume")));
    setSoundVolume(ORV::toInt(getSetting("SoundVolume")));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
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
    // Added at the front, so the built-in sheet is found before a resource of the same name in
    // providers added earlier. The provider is still empty at this point, so the search for alias
    // files finds none.
    addResourceProvider(pProvider, true);
    int nSize = 0;
    const unsigned char* pBytes = getSystemFontSheet(&nSize);
    // The bytes live as long as the program: the resource only views them.
    SmartPtr<Resource> pSheet(
        new Resource(nSize, reinterpret_cast<char*>(const_cast<unsigned char*>(pBytes)), false));
    pProvider->add("Fenlow::SystemFont.png", pSheet);
}

// ---- Animations ----

namespace {

// The animation cache key: the explicit key, else the name with "-" and each option appended.
String animationKey(const char* pName, const char* pKey, const List<String>& lOptions) {
    if (pKey != nullptr && pKey[0] != '\0') {
        return pKey;
    }
    String sKey(pName);
    for (int i = 0; i < lOptions.getLength(); ++i) {
        sKey += "-";
        sKey += lOptions[i];
    }
    return sKey;
}

// Bytes of an image's logical size at its pixel depth, and that depth in whole bytes.
int imageBytes(Image* pImage, int* pBytesPerPixel) {
    // Whole bytes only: 32 bits give 4, while 15 bits are rounded down to 1. A picture of 80 by 60
    // at 32 bits comes to 19200 bytes.
    int nBytesPerPixel = pImage->getPixelFormat().m_nBitsPerPixel / 8;
    if (pBytesPerPixel != nullptr) {
        *pBytesPerPixel = nBytesPerPixel;
    }
    return pImage->getWidth() * nBytesPerPixel * pImage->getHeight();
}

} // namespace

void GameApp::preloadAnimation(const char* pName) {
    ORV_TRACE("GameApp::preloadAnimation");
    preloadAnimation(pName, nullptr, List<String>());
}

// Queues a script to be read piece by piece in updatePreloading, so that loading is spread over
// many calls. An animation that is already cached or queued is left alone.
void GameApp::preloadAnimation(const char* pName, const char* pKey, const List<String>& lOptions) {
    ORV_TRACE("GameApp::preloadAnimation");
    ORV::setTraceArg(pName);
    String sKey = animationKey(pName, pKey, lOptions);
    if (m_hAnimations.hasKey(sKey) || m_hPreloadQueue.hasKey(sKey)) {
        return;
    }
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    pLoader->setParams(lOptions);
    pLoader->begin(pName);
    m_hPreloadQueue.set(sKey, pLoader);
    m_bPreloading = true;
}

// Does one small step per call: it takes a loader from the queue if none is in work, then parses
// one line of its script. The preloading flag is cleared only by a call that finds no loader in
// work and an empty queue.
void GameApp::updatePreloading() {
    ORV_TRACE("GameApp::updatePreloading");
    if (!m_bPreloading) {
        return;
    }
    if (ORV::isNULL(m_pCurrentLoader)) {
        List<String> lKeys = m_hPreloadQueue.getKeys();
        if (lKeys.isEmpty()) {
            m_bPreloading = false;
            return;
        }
        m_sCurrentLoaderKey = lKeys[0];
        m_pCurrentLoader = m_hPreloadQueue.remove(m_sCurrentLoaderKey);
    }
    try {
        m_pCurrentLoader->parseLine();
    } catch (...) {
        // A broken script is not resumed after its error: the next step would build on it.
        m_pCurrentLoader = nullptr;
        throw;
    }
    if (m_pCurrentLoader->isDone()) {
        m_hAnimations.set(m_sCurrentLoaderKey, m_pCurrentLoader->getAnimation());
        m_pCurrentLoader = nullptr;
    }
}

SmartPtr<Animation> GameApp::getAnimation(const char* pName) {
    ORV_TRACE("GameApp::getAnimation");
    return getAnimation(pName, nullptr, List<String>());
}

// Returns the animation at once, whatever state it is in. A cached one is shared, one being
// preloaded is finished on the spot, and another is loaded in full, which may take noticeably
// longer.
SmartPtr<Animation> GameApp::getAnimation(const char* pName, const char* pKey, const List<String>& lOptions) {
    ORV_TRACE("GameApp::getAnimation");
    ORV::setTraceArg(pName);
    String sKey = animationKey(pName, pKey, lOptions);
    if (m_hAnimations.hasKey(sKey)) {
        return m_hAnimations.get(sKey);
    }
    if (ORV::notNULL(m_pCurrentLoader) && m_sCurrentLoaderKey == sKey) {
        SmartPtr<AnimationLoader> pLoader = m_pCurrentLoader;
        // The loader is detached before it is run to its end. If a line throws, or loading asks
        // for animations itself, updatePreloading does not find the half-used loader and continue
        // with it.
        m_pCurrentLoader = nullptr;
        while (!pLoader->isDone()) {
            pLoader->parseLine();
        }
        SmartPtr<Animation> pAnimation = pLoader->getAnimation();
        pAnimation->setName(sKey.c_str());
        m_hAnimations.set(sKey, pAnimation);
    } else {
        // Takes a waiting preload out of the queue, since the full load below makes it needless.
        m_hPreloadQueue.remove(sKey);
        SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
        pLoader->setParams(lOptions);
        SmartPtr<Animation> pAnimation = pLoader->load(pName);
        pAnimation->setName(sKey.c_str());
        m_hAnimations.set(sKey, pAnimation);
    }
    return m_hAnimations.get(sKey);
}

bool GameApp::hasAnimation(const char* pKey) {
    ORV_TRACE("GameApp::hasAnimation");
    return m_hAnimations.hasKey(pKey);
}

void GameApp::removeAnimation(const char* pKey) {
    ORV_TRACE("GameApp::removeAnimation");
    m_hAnimations.remove(pKey);
}

// Drops the animations that nobody outside the cache holds. One still in use has a reference count
// of at least 3 here and stays, so the next request shares it instead of loading a second copy.
void GameApp::purgeAllAnimations() {
    ORV_TRACE("GameApp::purgeAllAnimations");
    // By key: an animation finished in the background keeps its script name, not its key.
    List<String> lKeys = m_hAnimations.getKeys();
    for (int i = 0; i < lKeys.getLength(); ++i) {
        SmartPtr<Animation> pAnimation = m_hAnimations.get(lKeys[i]);
        // The cache and this reference account for 2.
        if (pAnimation->getRefCount() <= 2) {
            m_hAnimations.remove(lKeys[i]);
        }
    }
}

List<String> GameApp::getAnimationNames() {
    ORV_TRACE("GameApp::getAnimationNames");
    return m_hAnimations.getKeys();
}

void GameApp::logCacheStats() {
    ORV_TRACE("GameApp::logCacheStats");
    log("========== Image cache stats ==========\n");
    List<String> lImages = getCachedImageNames();
    // Sums are kept in 64 bits, as the bytes of many pictures can exceed an int; only the value in
    // KB is cast down for the log.
    long long nTotal = 0;
    for (int i = 0; i < lImages.getLength(); ++i) {
        SmartPtr<Image> pImage = getImage(lImages[i].c_str());
        int nBytesPerPixel = 0;
        int nBytes = imageBytes(pImage, &nBytesPerPixel);
        nTotal += nBytes;
        // Two references are left out of the logged count: the cache's own and the local pImage. A
        // count of 0 therefore means that nobody else uses the picture.
        log("%5d KB %30s  %3dx%3d  %2d BPP [%d refs]\n", nBytes / 1024, lImages[i].c_str(),
            pImage->getWidth(), pImage->getHeight(), nBytesPerPixel * 8, pImage->getRefCount() - 2);
    }
    log("Total size = %d KB\n", static_cast<int>(nTotal / 1024));
    log("\n\n");
    log("========== Animation cache stats ==========\n");
    List<String> lKeys = getAnimationNames();
    Hash<Image*, bool> hCounted(97);
    long long nAllTotal = 0;
    long long nUniqueTotal = 0;
    for (int i = 0; i < lKeys.getLength(); ++i) {
        SmartPtr<Animation> pAnimation = getAnimation(lKeys[i].c_str());
        List<SmartPtr<Image>> lFrames = pAnimation->getAllImages();
        long long nSum = 0;
        for (int j = 0; j < lFrames.getLength(); ++j) {
            int nBytes = imageBytes(lFrames[j], nullptr);
            nSum += nBytes;
            // Pictures are told apart by address. A frame shared by two animations counts twice in
            // the full total but once in the unique one, so the gap between the two shows how much
            // sharing saves.
            if (!hCounted.hasKey(lFrames[j].get())) {
                hCounted.set(lFrames[j].get(), true);
                nUniqueTotal += nBytes;
            }
        }
        nAllTotal += nSum;
        log("%5d KB %30s\n", static_cast<int>(nSum / 1024), lKeys[i].c_str());
        removeAnimation(lKeys[i].c_str());
    }
    log("Total size = %d KB (%d KB unique)\n", static_cast<int>(nAllTotal / 1024),
        static_cast<int>(nUniqueTotal / 1024));
    log("\n\n");
}

// ---- DisableImageCache ----

DisableImageCache::DisableImageCache() : m_bWasEnabled(true) {
    ORV_TRACE("DisableImageCache::DisableImageCache");
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr) {
        m_bWasEnabled = pApp->setImageCacheEnabled(false);
    }
}

// Looks the application up again rather than keeping a pointer, so an object that outlives the
// application does nothing here.
DisableImageCache::~DisableImageCache() {
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr) {
        pApp->setImageCacheEnabled(m_bWasEnabled);
    }
}
