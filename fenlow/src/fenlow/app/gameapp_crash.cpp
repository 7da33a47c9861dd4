// GameApp: the crash report, sent at once for an escaped exception or kept by the crash
// handler for the next start.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/internet.h"
#include "fenlow/app/links.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/logfile.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using ORV::String;

namespace {

// Seconds the crash handler's steps may take before SIGALRM ends the process.
constexpr unsigned kCrashWatchdogSeconds = 5;

// The watchdog's end of a crash that its unsafe steps hung (the sound device, for one, cannot be
// closed while the crashed thread holds its lock): the crash's own exit code, as emergencyExit
// gives it, not death by SIGALRM.
extern "C" void endHungCrash(int) {
    std::_Exit(1);
}

// Hands the report of the text to the report page; true when the hand-off succeeded.
bool sendReport(const char* pBaseUrl, const String& sText) {
    String sUrl = buildCrashReportURL(pBaseUrl, sText);
    GameApp::log("U: URL size %d\n", sUrl.length());
    return openURL(sUrl.c_str());
}

} // namespace

bool GameApp::s_bCrashReportEnabled = false;
String GameApp::s_sCrashReportURL;

void GameApp::setCrashReport(bool bEnabled, const char* sURL) {
    ORV_TRACE("GameApp::setCrashReport");
    if (bEnabled) {
        ORV_ASSERT(sURL);
        s_sCrashReportURL = sURL;
    }
    s_bCrashReportEnabled = bEnabled;
    setCrashRecordPaths(s_pLogFile != nullptr ? s_pLogFile->getPath().c_str() : nullptr, bEnabled);
}

bool GameApp::sendCrashLog() {
    ORV_TRACE("GameApp::sendCrashLog");
    if (!s_bCrashReportEnabled) {
        return false;
    }
    s_bCrashReportEnabled = false;
    log("U: Collecting log\n");
    String sLogPath = getLogFilePath();
    String sText = collectCrashLogText(s_pLogFile != nullptr ? sLogPath.c_str() : nullptr);
    if (!sendReport(s_sCrashReportURL.c_str(), sText)) {
        log("U: Log not sent\n");
        return false;
    }
    if (s_pLogFile != nullptr) {
        ORV::File::remove(sLogPath.c_str());
    }
    log("U: Log reset\n");
    log("U: Log sent\n");
    return true;
}

void GameApp::recordCrash(int nCode) {
    writeCrashRecord(nCode);
}

void GameApp::handleCrash(int nCode) {
    // The watchdog first: every step after it, the crash record's files included, may hang.
    struct sigaction watchdog = {};
    watchdog.sa_handler = endHungCrash;
    sigemptyset(&watchdog.sa_mask);
    sigaction(SIGALRM, &watchdog, nullptr);
    alarm(kCrashWatchdogSeconds);
    recordCrash(nCode);
    try {
        if (s_pInstance != nullptr && s_pInstance->getVideoDriver() != nullptr) {
            s_pInstance->setFullscreen(false);
        }
    } catch (...) {
        // The process ends below whatever happened.
    }
    emergencyExit();
}

bool GameApp::hasPendingCrashReport() {
    ORV_TRACE("GameApp::hasPendingCrashReport");
    return s_pLogFile != nullptr && ORV::File::exists(pendingReportPath(getLogFilePath().c_str()).c_str());
}

bool GameApp::sendPendingCrashReport() {
    ORV_TRACE("GameApp::sendPendingCrashReport");
    if (!s_bCrashReportEnabled || !hasPendingCrashReport()) {
        return false;
    }
    String sPending = pendingReportPath(getLogFilePath().c_str());
    if (!sendReport(s_sCrashReportURL.c_str(), collectCrashLogText(sPending.c_str()))) {
        log("U: Pending crash report not sent\n");
        return false;
    }
    ORV::File::remove(sPending.c_str());
    log("U: Pending crash report sent\n");
    return true;
}

void GameApp::discardPendingCrashReport() {
    ORV_TRACE("GameApp::discardPendingCrashReport");
    if (s_pLogFile != nullptr) {
        ORV::File::remove(pendingReportPath(getLogFilePath().c_str()).c_str());
    }
}
