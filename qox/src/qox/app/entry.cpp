#include "qox/app/entry.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"
#include "fenlow/platform/crashsignals.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/termination.h"
#include "fenlow/sdl/sdl_messagebox.h"
#include "orv2/error.h"
#include "qox/app/qoxapp.h"
#include "qox/app/singleinstance.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

using ORV::List;
using ORV::String;

namespace {

// Longest window class taken from the command line.
const int kMaxClassLength = 260;

// SIGINT and SIGTERM end the run cleanly (settings saved) once the application runs, and close
// the message box of an error; before that they end the process as they normally would.
void onTerminationSignal(int nSignal) {
    if (GameApp::get() == nullptr) {
        std::signal(nSignal, SIG_DFL);
        std::raise(nSignal);
        return;
    }
    requestTermination();
}

// The folder of the running executable (from /proc/self/exe), without a trailing "/"; "" when
// it cannot be read.
String executableFolder() {
    char aPath[4096];
    ssize_t nLen = readlink("/proc/self/exe", aPath, sizeof(aPath) - 1);
    if (nLen <= 0) {
        return "";
    }
    aPath[nLen] = 0;
    char* pSlash = std::strrchr(aPath, '/');
    if (pSlash == nullptr) {
        return "";
    }
    *pSlash = 0;
    return aPath[0] != 0 ? String(aPath) : String("/");
}

// The type's readable name ("std::bad_alloc"); the compiler's own when it cannot be made.
String typeName(const std::type_info& type) {
    int nStatus = 0;
    char* pName = abi::__cxa_demangle(type.name(), nullptr, nullptr, &nStatus);
    String sName = pName != nullptr && nStatus == 0 ? String(pName) : String(type.name());
    std::free(pName);
    return sName;
}

// Reports an exception that escaped the application: the exception block in the log with the
// error text and the trace stack (null: not available), the message box, the platform shut
// down and the crash report. Returns kExitException.
int reportEscapedException(const String& sError, const ORV::StackTrace* pTrace) {
    GameApp::log("\n");
    GameApp::log("M: ******************** EXCEPTION ********************\n");
    GameApp::log("M:\n");
    GameApp::log("M: ");
    GameApp::log("%s", sError.c_str());
    GameApp::log("M:\n");
    dumpStackTrace(pTrace);
    GameApp::log("M:\n");
    GameApp::log("M: ***************************************************\n");
    // The person at the desktop sees the message too, not only the report page.
    GameApp::showMessageBox("QOX", sError.c_str());
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr && pApp->getPlatform() != nullptr) {
        pApp->getPlatform()->shutdown();
    }
    GameApp::sendCrashLog();
    return kExitException;
}

} // namespace

int runApplication(int argc, char** argv, SingleInstance* pLock) {
    try {
        QOXApp* pApp = new QOXApp();
        pApp->setInstanceLock(pLock);
        List<String> lArgs;
        for (int i = 1; i < argc; ++i) {
            lArgs.append(argv[i]);
        }
        pApp->setArguments(lArgs);
        int nCode = pApp->run();
        delete pApp;
        return nCode;
    } catch (ORV::Exception& e) {
        ORV::StackTrace trace(e.getTrace());
        return reportEscapedException(
            String::format("Error : %s [%s:%d]\n", e.getMessage(), e.getFile(), e.getLine()), &trace);
    } catch (std::exception& e) {
        // No trace stack was taken when it was thrown.
        return reportEscapedException(
            String::format("Error : %s [%s]\n", e.what(), typeName(typeid(e)).c_str()), nullptr);
    }
}

void installTerminationHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

String windowClassFromArgs(const List<String>& lArgs) {
    String sClass = String("Zorbel::") + kProductPrefix;
    for (int i = 0; i < lArgs.getLength(); ++i) {
        if (lArgs.get(i) == "--wndclass") {
            if (i + 1 < lArgs.getLength()) {
                sClass = lArgs.get(i + 1).left(kMaxClassLength);
            }
            break;
        }
    }
    return sClass;
}

bool trimLogFile(const char* pPath) {
    struct stat info;
    if (pPath == nullptr || stat(pPath, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= kMaxLogSize) {
        return false;
    }
    return unlink(pPath) == 0;
}

int runProgram(int argc, char** argv) {
    List<String> lArgs;
    for (int i = 1; i < argc; ++i) {
        lArgs.append(argv[i]);
    }
    String sClass = windowClassFromArgs(lArgs);
    // Before anything touches the per-user files: a second start must not trim or write the
    // first one's log (its crash report is collected from it).
    SingleInstance lock(sClass.c_str());
    if (!lock.acquire()) {
        std::fprintf(stderr, "The game is running already (%s): it was asked to come forward.\n",
                     sClass.c_str());
        return 1;
    }

    // A failure that ends the game is shown in a window, not only on a terminal nobody sees
    // when the game was started from the desktop.
    GameApp::setMessageBoxPresenter(SDLMessageBox::present);
    GameApp::setConfigFile(kProductPrefix, kProductFolder);
    GameApp::setLogFile(kProductPrefix, kProductFolder);
    trimLogFile(GameApp::getLogFilePath().c_str());

    // The data archives and "play.url" sit beside the executable.
    String sFolder = executableFolder();
    if (sFolder != "" && chdir(sFolder.c_str()) != 0) {
        sFolder = "";
    }
    GameApp::log("\n");
    GameApp::log("M: == STARTUP ==\n");
    GameApp::log("M: chdir(%s)\n", sFolder.c_str());
    char aCwd[4096];
    GameApp::log("M: CWD %s\n", getcwd(aCwd, sizeof(aCwd)) != nullptr ? aCwd : "");

    installSignalHandlers(onSignal);
    GameApp::log("M: initSignals\n");

    int nCode = 0;
    if (argc > 1 && (std::strcmp(argv[1], "-visit") == 0 || std::strcmp(argv[1], "-highscore") == 0)) {
        GameApp::log("M: Have args\n");
        if (std::strcmp(argv[1], "-visit") == 0) {
            openHomePage("");
        } else {
            openHighScorePage("");
        }
        GameApp::log("M: After launch [%s]\n", argv[1]);
    } else {
        if (argc > 1) {
            GameApp::log("M: Have args\n");
        }
        // SDL 1.2 names the window's class after this variable.
        setenv("SDL_VIDEO_X11_WMCLASS", sClass.c_str(), 1);
        installTerminationHandlers();
        nCode = runApplication(argc, argv, &lock);
    }
    GameApp::log("M: == END ==\n");
    GameApp::log("\n");
    GameApp::closeLog();
    return nCode;
}

void dumpStackTrace(const ORV::StackTrace* pTrace) {
    if (pTrace == nullptr) {
        GameApp::log("M: ----- Stack trace not available -----\n");
        return;
    }
    GameApp::log("M: ----- Stack trace -----\n");
    int nCount = pTrace->getCount();
    for (int i = 0; i < nCount; ++i) {
        String sLine = String::format("M: [%02d] %s [%s %d]", nCount - 1 - i, pTrace->getPlainFrameName(i),
                                      pTrace->getFile(i), pTrace->getLine(i));
        const char* pArg = pTrace->getArg(i);
        if (pArg != nullptr && pArg[0] != 0) {
            sLine += " - ";
            sLine += pArg;
        }
        sLine += "\n";
        GameApp::log("%s", sLine.c_str());
    }
}

void onSignal(int nCode) {
    GameApp::handleCrash(nCode);
}
