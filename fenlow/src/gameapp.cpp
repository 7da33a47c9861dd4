/*
 * Provides the application-wide services of a game through a single GameApp object: screen, input,
 * sound, resource lookup, caches for images, samples, music and animations, the log and process
 * helpers. Screen, input and sound calls are mostly forwarded to the platform and the audio
 * driver, which have to be set before these calls have any effect. Resource names pass through
 * alias tables and then an ordered list of providers, while images and sounds go through caches
 * whose loaders come from the image factory and the audio driver. Background animation loading
 * advances one step per updatePreloading call, and getAnimation finishes or replaces such a load
 * when the result is needed at once. The log lives in static state and therefore outlasts the
 * object.
 */
#include "fenlow/gameapp.h"

#include "fenlow/animation.h"
#include "fenlow/animationrw.h"
#include "fenlow/audiodriver.h"
#include "fenlow/gamemode.h"
#include "fenlow/platform.h"
#include "fenlow/sysutil.h"
#include "fenlow/videodriver.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/logfile.h"
#include "orv2/resource.h"
#include "orv2/resourcefile.h"
#include "orv2/tokenfilereader.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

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

// Converts a page count from sysconf to whole megabytes, rounding down. sysconf reports failure as
// -1, which gives 0 here.
int pagesToMB(long nPages) {
    long nPageSize = sysconf(_SC_PAGESIZE);
    if (nPages < 0 || nPageSize < 0) {
        return 0;
    }
    // The cast widens the page count before the multiplication, so the byte total is not limited
    // to the range of long. With 4096-byte pages, 262144 pages make 2^30 bytes, and the shift by
    // 20 gives 1024.
    return static_cast<int>((static_cast<unsigned long long>(nPages) * nPageSize) >> 20);
}

} // namespace

// Set by the constructor and cleared near the end of the destructor, so code reached through get()
// has to allow for null outside that span.
GameApp* GameApp::s_pInstance = nullptr;
// Owned here and replaced through openLog and closeLog. The destructor leaves it open, which is
// why the final "Quit" line can still be written.
ORV::LogFile* GameApp::s_pLogFile = nullptr;
bool GameApp::s_bLoggingDisabled = false;
// Set by the first emergencyExit call so that a second one skips the platform shutdown.
bool GameApp::s_bEmergencyExitDone = false;

GameApp::GameApp()
    : m_pPlatform(nullptr), m_pAudioDriver(nullptr), m_bOwnsSilentAudio(false), m_bAudioAvailable(false),
      m_hImageAliases(97), m_hResourceAliases(97), m_nSoundVolume(0), m_nMusicVolume(0),
      m_bRestoreFullscreen(false), m_nFrameRate(0), m_nFramePeriod(0), m_nFrameCounter(0),
      m_bPreloading(false) {
    ORV_TRACE("GameApp::GameApp");
    s_pInstance = this;
    // A log opened before the object was built is kept; the default one is only a fallback. The
    // file name is joined straight onto the folder, so the folder text has to end with its
    // separator.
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

// Tears down in dependency order: modes first, while providers, platform and audio still exist,
// then the providers, then the platform. The instance pointer is cleared only after that, so
// destructors running on the way can still reach the application.
GameApp::~GameApp() {
    log("\n");
    log("G: Shutdown\n");
    log("G: RAM %d/%d\n", getFreeMemoryMB(), getTotalMemoryMB());
    log("G: ...modes\n");
    // The modes are deleted from a copy after the member list has been emptied. A mode's
    // destructor that looks at the stack then finds it empty instead of meeting modes that are
    // already deleted.
    List<GameMode*> lModes = m_lModes;
    m_lModes.clear();
    lModes.clearAndDelete();
    log("G: ...resources\n");
    m_lResourceProviders.clearAndDelete();
    log("G: ...platform\n");
    delete m_pPlatform;
    m_pPlatform = nullptr;
    // The audio driver is deleted only when useAudioDriver was told that it is owned; otherwise
    // the pointer is merely forgotten.
    if (m_bOwnsSilentAudio) {
        delete m_pAudioDriver;
    }
    m_pAudioDriver = nullptr;
    m_bOwnsSilentAudio = false;
    m_bAudioAvailable = false;
    s_pInstance = nullptr;
    log("G: Quit\n");
}

// ---- Arguments, platform, clock ----

void GameApp::setArguments(const List<String>& lArgs) {
    ORV_TRACE("GameApp::setArguments");
    m_lArguments = lArgs;
}

// Null before a platform is set. The screen methods go through requireVideo, which turns that null
// into a failed assertion.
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
    // Whole milliseconds per frame, rounded down: 60 gives 16 and 30 gives 33. A rate of 0 or less
    // gives a period of 0 and avoids the division.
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

// Does nothing before a platform exists, unlike toggleFullscreen and minimize, which assert.
// onVideoModeChanged has to follow the driver call so that it sees the new mode.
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
    // Fullscreen is left before the window is minimized, and the wish to return to it is recorded
    // first. Without that record the switch to windowed mode would lose the earlier state.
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

// ---- Input state ----

void GameApp::getMousePosition(int* pX, int* pY) {
    ORV_TRACE("GameApp::getMousePosition");
    ORV_ASSERT(m_pPlatform != nullptr);
    // The platform always writes to locals, so a caller may pass null for a coordinate it does not
    // need.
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

// The arguments change places on the way: callers give the joystick first, while the platform is
// handed the axis first. Both are int, so the compiler would not notice a mix-up.
// isJoystickButtonDown swaps its arguments in the same way.
float GameApp::getJoystickAxis(int nJoystick, int nAxis) {
    ORV_TRACE("GameApp::getJoystickAxis");
    ORV_ASSERT(m_pPlatform != nullptr);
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
        // Puts both panning values back to full, because a channel may still carry what
        // setSamplePanning gave it for an earlier sample.
        m_pAudioDriver->setChannelPanning(nUsed, 255, 255);
    }
    return nUsed;
}

void GameApp::setSamplePanning(int nChannel, int nPan) {
    ORV_TRACE("GameApp::setSamplePanning");
    if (m_pAudioDriver != nullptr) {
        // The two values add up to 255: a pan of 0 gives 255 and 0, 128 gives 127 and 128, and 255
        // gives 0 and 255. nPan is not clamped, so callers keep it within 0 to 255.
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

// An empty string when no audio driver has been chosen.
String GameApp::getCurrentMusic() {
    ORV_TRACE("GameApp::getCurrentMusic");
    return m_pAudioDriver != nullptr ? m_pAudioDriver->getCurrentMusic() : String();
}

void GameApp::setMusicVolume(int nVolume) {
    ORV_TRACE("GameApp::setMusicVolume");
    // The value is stored even without a driver. The driver gets it scaled from 0..255 to 0..1, so
    // 51 becomes 0.2; the float divisor is what prevents an integer division.
    m_nMusicVolume = nVolume;
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->setMusicVolume(nVolume / 255.0f);
    }
}

void GameApp::setSoundVolume(int nVolume) {
    ORV_TRACE("GameApp::setSoundVolume");
    // Stored and scaled in the same way as the music volume.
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
    loadAliasFiles(pProvider);
    return pNode;
}

void GameApp::addResourceFile(const char* pPath, bool bAtFront) {
    ORV_TRACE("GameApp::addResourceFile");
    log("G: +%s\n", pPath);
    // Cleared first so that the number in the message cannot be left over from an earlier,
    // unrelated call.
    errno = 0;
    if (!ORV::File::exists(pPath)) {
        // Copied at once, because building the message could change errno again.
        int nErr = errno;
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Resource file %s not found [%d]", pPath, nErr).c_str());
    }
    addResourceProvider(new ORV::ResourceFile(pPath), bAtFront);
}

// Unlike addResourceFile, this does not check here that the path exists.
void GameApp::addResourceFolder(const char* pPath, bool bAtFront) {
    ORV_TRACE("GameApp::addResourceFolder");
    log("G: +%s\n", pPath);
    addResourceProvider(new ORV::FilesystemResourceProvider(pPath), bAtFront);
}

// Takes the provider out of the lookup only. Aliases read from it stay in both tables, because
// these do not record where an entry came from.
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
    // The whole text is lowercased before parsing, so alias names and their targets are both
    // lowercase. imageKey relies on this when it lowercases a name before looking it up.
    String sText = pResource->toString().toLower();
    ORV::TokenFileReader reader(sText.c_str());
    Hash<String, String> hRead = reader.readAsHash();
    // Entries are merged into the shared table, so each provider's aliases add to those loaded
    // before it.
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
    // An alias is followed one step only; a target that is itself an alias is not looked up again.
    if (m_hResourceAliases.hasKey(sName)) {
        sName = m_hResourceAliases.get(sName);
    }
    static const char* const kNameAlone[] = {"", nullptr};
    // A missing or empty suffix list means the bare name is tried. When suffixes are given, the
    // bare name is tried only if "" is one of them.
    const char* const* pTry = (pSuffixes == nullptr || pSuffixes[0] == nullptr) ? kNameAlone : pSuffixes;
    for (ORV::ListNode<ResourceProvider*>* pNode = m_lResourceProviders.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        ResourceProvider* pProvider = pNode->value;
        // Suffixes are the inner loop, so provider order outweighs suffix order. With ".ogg" and
        // ".wav", a first provider holding only x.wav wins over a second one holding x.ogg.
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

// Never returns null: a name that is not found, or whose provider yields nothing on loading, ends
// in a ResourceException. A failed load does not fall through to the next provider.
SmartPtr<Resource> GameApp::getResource(const char* pName) {
    ORV_TRACE("GameApp::getResource");
    ORV::setTraceArg(pName);
    String sPath;
    ResourceProvider* pProvider = nullptr;
    findResource(sPath, pName, &pProvider, nullptr);
    if (sPath != "" && pProvider != nullptr) {
        SmartPtr<Resource> pRes(pProvider->load(sPath.c_str()));
        if (ORV::notNULL(pRes)) {
            return pRes;
        }
    }
    ORV_THROW(ORV::ResourceException,
              String::format("GameApp::getResource() : Resource '%s' not found", pName ? pName : "").c_str());
}

// Joins the providers' lists in lookup order without filtering, so a name offered by two providers
// is listed for each of them.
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
        // printed as it stands.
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

// Stores under the lowercased name without following aliases, whereas getImage does follow them.
// An image meant to be reached through an alias is therefore added under the alias's target name.
void GameApp::addImage(const char* pName, SmartPtr<Image> pImage, bool bKeep) {
    ORV_TRACE("GameApp::addImage");
    m_rcImages.add(String(pName).toLower(), pImage, bKeep);
}

bool GameApp::imageExists(const char* pName) {
    ORV_TRACE("GameApp::imageExists");
    String sKey = imageKey(pName);
    // The factory is asked only when the cache has no such image, so a name that was added by hand
    // counts as existing too.
    return m_rcImages.has(sKey) || getImageFactory()->exists(sKey);
}

// Looks up the lowercased name itself and ignores aliases, as purgeImage does; for an aliased
// image, pass the target's name.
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

// Walks both lists once, side by side, so lKeep must follow the order of getCachedImageNames and
// hold only names that are still cached. With a, b, c, d cached and b, d to keep, a and c are
// purged. A kept name that is never met would hold the position, and everything after that point
// would be purged.
void GameApp::purgeImagesNotIn(const List<String>& lKeep) {
    ORV_TRACE("GameApp::purgeImagesNotIn");
    // A separate list of names, so purging inside the loop does not disturb the walk.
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
    // Only the lowest bit of nFlags is looked at.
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

// True when the sample is cached or the loader can find it. Before a loader is connected only the
// cache counts. Sample and music names are used as given, without the lowercasing and aliases that
// images get.
bool GameApp::sampleExists(const char* pName) {
    ORV_TRACE("GameApp::sampleExists");
    String sName(pName);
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
    // The old driver is deleted only when it is owned and really being replaced. Passing the
    // current driver again just updates the two flags and does not destroy the object still in
    // use.
    if (m_bOwnsSilentAudio && m_pAudioDriver != pDriver) {
        delete m_pAudioDriver;
    }
    m_pAudioDriver = pDriver;
    m_bOwnsSilentAudio = bOwned;
    m_bAudioAvailable = bAvailable;
}

// Hands the caches their loaders. The platform must be set; without an audio driver the sample and
// music caches keep whatever loader they had.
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
    // Checked before closeLog, so a log that is already open stays open when logging is disabled.
    if (s_bLoggingDisabled) {
        return;
    }
    // Only one log is kept at a time; without this the previous LogFile would be lost undeleted.
    closeLog();
    s_pLogFile = new ORV::LogFile(pPath);
}

void GameApp::closeLog() {
    ORV_TRACE("GameApp::closeLog");
    delete s_pLogFile;
    // Must be reset after the delete, because log() and getLogFilePath() take any non-null pointer
    // as an open log.
    s_pLogFile = nullptr;
}

void GameApp::setLogFile(const char* pPrefix, const char* pAppFolder) {
    ORV_TRACE("GameApp::setLogFile");
    String sPath = getAppDataFolder(pAppFolder) + String::format("%s.log", pPrefix);
    openLog(sPath.c_str());
}

String GameApp::getLogFilePath() {
    // Without an open log the caller still gets a usable name, but no file is created for it.
    return s_pLogFile != nullptr ? s_pLogFile->getPath() : String("dummy.log");
}

void GameApp::showMessageBox(const char* pCaption, const char* pText) {
    ORV_TRACE("GameApp::showMessageBox");
    std::fprintf(stderr, "%s: %s\n", pCaption ? pCaption : "", pText ? pText : "");
    std::fflush(stderr);
}

// Returns an empty string for a null name, an unset variable and a value of 1024 characters or
// more, so callers cannot tell these cases from a variable that is set but empty.
String GameApp::getEnvironmentVariable(const char* pName) {
    ORV_TRACE("GameApp::getEnvironmentVariable");
    const char* pValue = pName != nullptr ? std::getenv(pName) : nullptr;
    if (pValue == nullptr || String(pValue).length() >= 1024) {
        return String();
    }
    return String(pValue);
}

int GameApp::getTotalMemoryMB() {
    ORV_TRACE("GameApp::getTotalMemoryMB");
    return pagesToMB(sysconf(_SC_PHYS_PAGES));
}

int GameApp::getFreeMemoryMB() {
    ORV_TRACE("GameApp::getFreeMemoryMB");
    return pagesToMB(sysconf(_SC_AVPHYS_PAGES));
}

void GameApp::emergencyExit() {
    ORV_TRACE("GameApp::emergencyExit");
    if (!s_bEmergencyExitDone) {
        // Set before the shutdown starts: if the shutdown itself leads back here, the second call
        // goes straight to the exit instead of recursing.
        s_bEmergencyExitDone = true;
        if (s_pInstance != nullptr && s_pInstance->m_pPlatform != nullptr) {
            try {
                s_pInstance->m_pPlatform->shutdown();
            } catch (...) {
                // The process ends anyway; a failing shutdown must not stop that.
            }
        }
    }
    // Ends the process without running static destructors or atexit handlers, which might touch
    // state that is already broken.
    std::_Exit(1);
}

// ---- Mode stack ----

GameMode* GameApp::getMode(int nIndex) {
    ORV_TRACE("GameApp::getMode");
    return m_lModes.get(nIndex);
}

// Scans from index 0 for the first mode without kDrawBelow. If modes 0 and 1 have the flag and
// mode 2 does not, the result is 2. When every mode has it the last index is returned, and an
// empty stack gives -1.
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
    int nBytesPerPixel = pImage->getPixelFormat().m_nBitsPerPixel / 8;
    if (pBytesPerPixel != nullptr) {
        *pBytesPerPixel = nBytesPerPixel;
    }
    // For example, a 64 x 48 image at 32 bits per pixel counts as 64 * 4 * 48 = 12288 bytes.
    return pImage->getWidth() * nBytesPerPixel * pImage->getHeight();
}

} // namespace

void GameApp::preloadAnimation(const char* pName) {
    ORV_TRACE("GameApp::preloadAnimation");
    preloadAnimation(pName, nullptr, List<String>());
}

// Prepares a loader and queues it under the cache key; the parsing itself is left to
// updatePreloading. Names already cached or queued are skipped, so repeated calls cost little.
void GameApp::preloadAnimation(const char* pName, const char* pKey, const List<String>& lOptions) {
    ORV_TRACE("GameApp::preloadAnimation");
    ORV::setTraceArg(pName);
    String sKey = animationKey(pName, pKey, lOptions);
    if (m_hAnimations.hasKey(sKey) || m_hPreloadQueue.hasKey(sKey)) {
        return;
    }
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    // The options are set before begin, so the loader has them by the time it starts on the
    // script.
    pLoader->setParams(lOptions);
    pLoader->begin(pName);
    m_hPreloadQueue.set(sKey, pLoader);
    m_bPreloading = true;
}

// Does one parsing step per call, which spreads a load over many calls. A script that needs 200
// steps takes 200 calls, as the call that picks it also does its first step. With nothing else
// queued, call 201 finds the queue empty and clears the flag.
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
        // The loader leaves the queue as it becomes the current one. After an error it is
        // therefore not picked again, and the next call goes on with another queued script.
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

// Returns the cached animation or loads it before returning. There are three ways: a cache hit,
// finishing the current background load, or a fresh load. With an explicit key, a cache hit
// ignores the name and the options, so one key must always stand for the same combination.
SmartPtr<Animation> GameApp::getAnimation(const char* pName, const char* pKey, const List<String>& lOptions) {
    ORV_TRACE("GameApp::getAnimation");
    ORV::setTraceArg(pName);
    String sKey = animationKey(pName, pKey, lOptions);
    if (m_hAnimations.hasKey(sKey)) {
        return m_hAnimations.get(sKey);
    }
    // The background loader is halfway through this very animation, so it is run to its end here
    // and the lines already parsed are not read again.
    if (ORV::notNULL(m_pCurrentLoader) && m_sCurrentLoaderKey == sKey) {
        SmartPtr<AnimationLoader> pLoader = m_pCurrentLoader;
        // Detached before parsing goes on. If parseLine throws, updatePreloading does not find a
        // loader that stopped in the middle.
        m_pCurrentLoader = nullptr;
        while (!pLoader->isDone()) {
            pLoader->parseLine();
        }
        SmartPtr<Animation> pAnimation = pLoader->getAnimation();
        pAnimation->setName(sKey.c_str());
        m_hAnimations.set(sKey, pAnimation);
    } else {
        // A load still waiting in the queue is dropped; otherwise the background would later parse
        // the same script again and replace the entry stored below.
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

// Releases only the cache's reference; whoever still holds the animation keeps it alive.
void GameApp::removeAnimation(const char* pKey) {
    ORV_TRACE("GameApp::removeAnimation");
    m_hAnimations.remove(pKey);
}

// Drops only animations that nobody outside the cache refers to; a count of 3 or more means that
// one is in use and stays. The key list is fetched beforehand, so entries can be removed during
// the loop.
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
    long long nTotal = 0;
    for (int i = 0; i < lImages.getLength(); ++i) {
        SmartPtr<Image> pImage = getImage(lImages[i].c_str());
        int nBytesPerPixel = 0;
        int nBytes = imageBytes(pImage, &nBytesPerPixel);
        nTotal += nBytes;
        // The 2 taken off the count are the cache's reference and the local pImage, which leaves
        // the users outside.
        log("%5d KB %30s  %3dx%3d  %2d BPP [%d refs]\n", nBytes / 1024, lImages[i].c_str(),
            pImage->getWidth(), pImage->getHeight(), nBytesPerPixel * 8, pImage->getRefCount() - 2);
    }
    log("Total size = %d KB\n", static_cast<int>(nTotal / 1024));
    log("\n\n");
    log("========== Animation cache stats ==========\n");
    List<String> lKeys = getAnimationNames();
    // Remembers which images have been counted, by address, so that a frame shared by several
    // animations enters the unique total once. Two animations sharing one 10 KB frame add 20 KB to
    // the full total and 10 KB to the unique one.
    Hash<Image*, bool> hCounted(97);
    long long nAllTotal = 0;
    long long nUniqueTotal = 0;
    for (int i = 0; i < lKeys.getLength(); ++i) {
        // The stored key works as a name here: without an explicit key or options, animationKey
        // returns it unchanged, so this is a cache hit and not a load.
        SmartPtr<Animation> pAnimation = getAnimation(lKeys[i].c_str());
        List<SmartPtr<Image>> lFrames = pAnimation->getAllImages();
        long long nSum = 0;
        for (int j = 0; j < lFrames.getLength(); ++j) {
            int nBytes = imageBytes(lFrames[j], nullptr);
            nSum += nBytes;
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

DisableImageCache::~DisableImageCache() {
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr) {
        // Restores the remembered state instead of simply enabling, so guards can be nested: the
        // inner one puts back false, and only the outer one puts back true.
        pApp->setImageCacheEnabled(m_bWasEnabled);
    }
}
