#include "qox/app/qoxapp.h"

#include "fenlow/app/links.h"
#include "fenlow/graphics/font.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/sysutil.h"
#include "fenlow/platform/termination.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/sdl/sdl_audio.h"
#include "fenlow/sdl/sdl_d3d7video.h"
#include "fenlow/sdl/sdl_platform.h"
#include "fenlow/ui/splashscreen.h"
#include "fenlow/ui/theme.h"
#include "orv2/date.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "qox/app/helpers.h"
#include "qox/app/messageexitmode.h"
#include "qox/app/qoxexitconfirmmode.h"
#include "qox/app/qoxplayer.h"
#include "qox/app/singleinstance.h"
#include "qox/screens/fullpause.h"
#include "qox/screens/menumode.h"
#include "qox/sim/playmode.h"

#include <cstdlib>

using ORV::SmartPtr;
using ORV::String;

namespace {

// The SDL platform whose event pump also answers the process's requests.
class QOXPlatform : public SDLPlatform {
public:
    explicit QOXPlatform(QOXApp* pApp) : m_pApp(pApp) {}
    void processEvents() override {
        SDLPlatform::processEvents();
        m_pApp->pollProcessRequests();
    }

private:
    QOXApp* m_pApp; // the application; not owned
};

// Today's local midnight as a timestamp.
int todayTimestamp() {
    ORV::Date today;
    today.setToday();
    return today.toTimestamp();
}

} // namespace

QOXApp::QOXApp() : m_pInstanceLock(nullptr), m_nRaiseCount(0), m_bTerminated(false) {
    ORV_TRACE("QOXApp::QOXApp");
    setCrashReport(true, kCrashReportURL);
}

QOXApp::~QOXApp() {
    ORV_TRACE("QOXApp::~QOXApp");
    // openURL wants an existing local file as an absolute path.
    String sLink = getCurrentFolder() + "play.url";
    if (ORV::File::exists(sLink.c_str())) {
        openURL(sLink.c_str());
    }
}

void QOXApp::setDefaultSettings() {
    ORV_TRACE("QOXApp::setDefaultSettings");
    setSetting("Fullscreen", "TRUE");
    setSetting("SoundVolume", "255");
    setSetting("MusicVolume", "48");
    setSetting("LastCutscene", "0");
    setSetting("Difficulty", "1");
    setSetting("VisitUsEnabled", "TRUE");
    setSetting("FirstRunDate", String::format("%d", todayTimestamp()).c_str());
}

void QOXApp::saveSettings() {
    ORV_TRACE("QOXApp::saveSettings");
    // The players' records join the last write, however the run ends.
    storeProfiles();
    GameApp::saveSettings();
    if (!isSaveRefused()) {
        return;
    }
    log("B: The progress since the last save is lost : %s\n", getSaveRefusal().c_str());
    if (!m_bTerminated) {
        showMessageBox(getString("Caption"),
                       formatString("SaveLostText", "%s", getSaveRefusal().c_str()).c_str());
    }
}

void QOXApp::mountDataFiles() {
    ORV_TRACE("QOXApp::mountDataFiles");
    addResourceFile(String::format("lang_%s.dat", "en").c_str(), false);
    for (const char* pArchive : {"common.dat", "chars0.dat", "scene0.dat", "scene1.dat", "cutscene0.dat",
                                 "chars1.dat", "scene2.dat", "scene3.dat", "cutscene1.dat"}) {
        addResourceFile(pArchive, false);
    }
    for (const char* pTable :
         {"nontranslated.txt", "tutorial.txt", "messages.txt", "cutscene.txt", "private.txt"}) {
        loadStringTable(pTable);
    }
    addResourceFolder("3rdparty", false);
    if (getEnvironmentVariable("QOX_LIST_RESOURCES") == "TRUE") {
        dumpResourceNames();
        dumpStringNames();
    }
}

IPlatform* QOXApp::createPlatform() {
    ORV_TRACE("QOXApp::createPlatform");
    SDLPlatform* pPlatform = new QOXPlatform(this);
    pPlatform->setVideoDriver(new D3D7VideoDriver());
    SDLAudioDriver* pAudio = new SDLAudioDriver();
    pAudio->setFrequency(44100);
    pPlatform->setAudioDriver(pAudio);
    return pPlatform;
}

void QOXApp::init() {
    ORV_TRACE("QOXApp::init");
    log("B: >oIA\n");
    log("B: QOX %d.%d.%d %s [%s]\n", kVersionMajor, kVersionMinor, kVersionBuild, "", "ZORB/LINUX");
    loadSettings();
    log("B: CFG OK\n");
    log("B: Init FULL\n");
    mountDataFiles();

    // A fullscreen start that never completed (a crash or a hang in the video mode) leaves the
    // mark set: this start is windowed. The mark goes again once fullscreen is reached, here or
    // when the player switches later (onVideoModeChanged).
    bool bFullscreen = getFullscreenSetting();
    if (bFullscreen) {
        if (String(getSetting("FullScreenFailed")) == "TRUE") {
            bFullscreen = false;
        } else {
            setSetting("FullScreenFailed", "TRUE");
            writeSettings();
        }
    }
    int nFlags = bppToModeFlags(settingInt("BPP")) | (bFullscreen ? 1 : 0);

    setPlatform(createPlatform());
    SmartPtr<Image> pIcon = getImageWithFlag("icon", 0);
    initSystems(640, 480, nFlags, pIcon);
    if (bFullscreen) {
        setSetting("FullScreenFailed", "FALSE");
        writeSettings();
    }
    setWindowCaption(getString("CaptionLoading"));
    setMusicVolume(settingInt("MusicVolume"));
    setSoundVolume(settingInt("SoundVolume"));

    SmartPtr<Theme> pTheme = new Theme();
    pTheme->load("bubble.theme");
    setTheme(pTheme);
    SmartPtr<Font> pDefault = pTheme->getFont("Theme::Default");
    pTheme->addFont("Theme::Button", pDefault);
    pTheme->addFont("Theme::DialogTitle", pDefault);
    setWindowCaption(getString("Caption"));

    startFirstScreens();
    // The crash handler can only keep the log of a run it ended; its report is offered now, in
    // the browser, as the report of an escaped exception is at once.
    if (hasPendingCrashReport()) {
        log("B: The last run crashed\n");
        sendPendingCrashReport();
    }
    log("B: <oIA\n");
    // The link file ships beside the archives: without it the installation is incomplete.
    if (!ORV::File::exists("play.url")) {
        startMode(new MessageExitMode(kCorruptFilesText));
    }
}

void QOXApp::startFirstScreens() {
    ORV_TRACE("QOXApp::startFirstScreens");
    startMode(new MenuMode());
    startMode(newSplashScreen());
}

SplashScreen* QOXApp::newSplashScreen() {
    ORV_TRACE("QOXApp::newSplashScreen");
    SplashScreen* pSplash = new SplashScreen();
    if (imageExists("3p_splash")) {
        pSplash->addImageLogo("3p_splash", 3.0f, nullptr);
    }
    pSplash->addImageLogo("zorb", 3.0f, "logo");
    pSplash->addImageLogo("pantalla", 0.0f, 3.0f, 0.5f, "st_intro");
    return pSplash;
}

void QOXApp::showExitConfirm() {
    ORV_TRACE("QOXApp::showExitConfirm");
    startMode(new QOXExitConfirmMode());
}

void QOXApp::onAppDeactivated() {
    ORV_TRACE("QOXApp::onAppDeactivated");
    GameApp::onAppDeactivated();
    PlayMode* pPlay = dynamic_cast<PlayMode*>(getTopMode());
    if (pPlay != nullptr && pPlay->isReady()) {
        pPlay->showOptions();
    }
}

void QOXApp::onVideoModeChanged() {
    ORV_TRACE("QOXApp::onVideoModeChanged");
    if (isFullscreen() && String(getSetting("FullScreenFailed")) == "TRUE") {
        setSetting("FullScreenFailed", "FALSE");
        writeSettings();
    }
}

void QOXApp::showPauseDialog() {
    startMode(new FullPauseDialog());
}

String QOXApp::trackingQuery() {
    ORV_TRACE("QOXApp::trackingQuery");
    // In 64 bits: a stored date far in the past or the future must not overflow.
    long long nHours = (static_cast<long long>(todayTimestamp()) - settingInt("FirstRunDate")) / 3600;
    return String::format("custom1=%d_%lld_", 10, nHours);
}

bool QOXApp::raiseWindow() {
    IPlatform* pPlatform = getPlatform();
    return pPlatform != nullptr && pPlatform->raiseWindow();
}

void QOXApp::pollProcessRequests() {
    if (m_pInstanceLock != nullptr && m_pInstanceLock->pollRaiseRequest()) {
        ++m_nRaiseCount;
        log("B: Raise requested by another start\n");
        if (getVideoDriver() != nullptr && isFullscreen()) {
            // Already in front of everything.
        } else {
            raiseWindow();
        }
    }
    if (takeTerminationRequest()) {
        if (!isQuitRequested()) {
            log("B: Termination requested\n");
            m_bTerminated = true;
            quit(0);
        }
    }
}
