// The game's application on the virtual-clock platform, and what a test needs around it to start
// the game on the repository's real content: the game's folder as the working folder with the
// game's settings file chosen, the reason a start failed told with the game's log, and whether a
// mode is on the game's stack.
#pragma once

#include "qox/app/qoxapp.h"
#include "support/virtual_platform.h"

#include <string>

namespace ORV {
class Exception;
}

namespace qoxtest {

// The game's application on the virtual platform whose images are SDL's, with the TrueType font
// factory registered as the SDL platform does (the theme's fonts are TrueType).
class VirtualQOXApp : public QOXApp {
public:
    // bFirstScreens false: init puts no screen up (the logos, the menu), the test starts its own.
    explicit VirtualQOXApp(bool bFirstScreens = true) : m_bFirstScreens(bFirstScreens) {}

    VirtualPlatform* platform() { return m_pPlatform; }

protected:
    IPlatform* createPlatform() override;
    void startFirstScreens() override;

private:
    VirtualPlatform* m_pPlatform = nullptr; // owned by the application
    bool m_bFirstScreens;                   // init puts the game's first screens up
};

// While it lives, the working folder is the game's folder (the packed archives, the theme, the
// string tables the game opens by relative names) and the game's settings file is the one chosen;
// the working folder before it is entered again when it goes (a failure to is a test failure).
// Declare it before the application it serves, so that it goes after it.
class GameFolder {
public:
    // The game's folder built for the tests.
    GameFolder();
    // Another folder.
    explicit GameFolder(const std::string& sDir);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // The folder was entered.
    bool ok() const { return m_sError.empty(); }
    // Why it was not; empty when it was.
    const std::string& error() const { return m_sError; }

private:
    std::string m_sOldCwd; // the working folder before; empty when it could not be read
    std::string m_sError;  // why the folder was not entered
};

// An exception that stopped the game's start as a test shows it: the message, where it was
// thrown, and the game's log so far.
std::string startFailure(const ORV::Exception& e, const TempUser& user);

// The mode is on the application's stack.
bool isOnStack(GameApp& app, GameMode* pMode);

// A new VirtualQOXApp started (init) in the entered game's folder, owned by the caller; null,
// with why in sError, when the folder was not entered or the start threw.
VirtualQOXApp* startVirtualGame(const GameFolder& folder, const TempUser& user, std::string& sError,
                                bool bFirstScreens = true);

} // namespace qoxtest
