// QOXApp: the game's application object. It supplies the game's settings defaults, mounts the
// game's archives, string tables and the "3rdparty" folder, builds the SDL platform with its
// drivers, starts the 640 x 480 video mode, loads the theme, starts the first screens, answers a
// quit request with the game's exit confirmation and opens the link file "play.url" when it is
// deleted. It adds no state the game uses: everything lives in GameApp.
//
// On this desktop it also answers the process's requests, polled once per frame on the main
// thread: a raise request from a second start (SingleInstance) brings the window forward, and
// a termination signal (SIGINT, SIGTERM) ends the run as the exit confirmation does, so the
// settings are saved.
#pragma once

#include "fenlow/app/gameapp.h"
#include "orv2/str.h"

class SingleInstance;
class SplashScreen;

class QOXApp : public GameApp {
public:
    // The game's version, logged at start.
    static constexpr int kVersionMajor = 1, kVersionMinor = 4, kVersionBuild = 10;
    // The crash-report page (the ".example" domain: nothing real is contacted).
    static constexpr const char* kCrashReportURL =
        "https://www.zorbel.example/qox_crash.php?plat=linux&f=qox";
    // The text of the message shown when the link file is missing.
    static constexpr const char* kCorruptFilesText =
        "Some files are corrupt. The game may not run. Please reinstall the game.";

    // GameApp, then the crash report armed with kCrashReportURL.
    QOXApp();
    // Opens "play.url" (the desktop's handler for its link), then GameApp's destructor.
    ~QOXApp() override;

    // The start-up hook: settings, data, platform, video mode, volumes, theme, first screens;
    // then the report a crash left in the last run is offered (GameApp::sendPendingCrashReport,
    // after the log line "B: The last run crashed"). Errors pass through (a missing archive throws
    // FatalErrorException "Resource file %s not found [%d]").
    void init() override;
    // Every player's record into the settings table (storeProfiles), then
    // GameApp::saveSettings: at the end of every run, the quit question, a closed window and a
    // termination signal alike. When that last save is refused, what it held is lost: the log
    // says so ("B: The progress since the last save is lost : <refusal>"), and unless a
    // termination signal ended the run (nobody may be there to close a message), the player is
    // told in a message box (the window's caption, the text "SaveLostText" with where and why)
    // before the window goes.
    void saveSettings() override;
    // Fullscreen reached (by the player's switch, for one) clears the mark "FullScreenFailed"
    // that a fullscreen start which never completed left, so later starts try fullscreen again.
    void onVideoModeChanged() override;
    // GameApp's handling; then, when the topmost mode is a play screen whose set-up is complete,
    // its options dialog opens as a pause menu.
    void onAppDeactivated() override;
    // Starts the game's quit question (QOXExitConfirmMode).
    void showExitConfirm() override;
    // The game's defaults: "Fullscreen" "TRUE", "SoundVolume" "255", "MusicVolume" "48",
    // "LastCutscene" "0", "Difficulty" "1", "VisitUsEnabled" "TRUE" and "FirstRunDate" today
    // (the timestamp of today's local midnight).
    void setDefaultSettings() override;

    // Mounts "lang_en.dat", the nine game archives, loads the five string tables and mounts the
    // folder "3rdparty"; lists every resource and string key in the log when the environment
    // variable QOX_LIST_RESOURCES is exactly "TRUE".
    void mountDataFiles();
    // "custom1=10_<hours>_": the whole hours from "FirstRunDate" to today's local midnight
    // (counted in 64 bits, whatever date is stored).
    ORV::String trackingQuery();
    // Starts a FullPauseDialog on top: the game waits there while a web page is open.
    void showPauseDialog();
    // The start-up logos (not started; the caller owns it): "3p_splash" for 3 s when the image
    // exists, "zorb" for 3 s with the sound "logo", then "pantalla" (no fade-in) for 3 s with the
    // music "st_intro"; fades of 0.5 s otherwise.
    SplashScreen* newSplashScreen();

    // The lock whose raise requests this application answers (not owned; null for none).
    void setInstanceLock(SingleInstance* pLock) { m_pInstanceLock = pLock; }
    // Answers the pending process requests: a raise, and a termination request
    // (fenlow/platform/termination.h), which ends the run after the current frame. Called by the
    // platform's event pump once per frame.
    void pollProcessRequests();
    // The number of raise requests answered so far.
    int getRaiseCount() const { return m_nRaiseCount; }

protected:
    // The platform the game runs on: an SDL platform with the Direct3D 7 video driver and the
    // SDL_mixer audio driver at 44100 Hz, whose event pump also polls the process requests.
    // Tests give another.
    virtual IPlatform* createPlatform();
    // The screens after start-up: the menu at the bottom, the start-up logos (newSplashScreen)
    // above it.
    virtual void startFirstScreens();
    // Brings the window forward; false when the platform cannot.
    virtual bool raiseWindow();

private:
    SingleInstance* m_pInstanceLock; // lock polled for raise requests; not owned
    int m_nRaiseCount;               // raise requests answered
    bool m_bTerminated;              // a termination signal ended the run
};
