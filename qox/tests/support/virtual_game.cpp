/*
 * Starts the game's application inside a test, from the game's own folder. GameFolder enters that
 * folder and records an error if it cannot; startVirtualGame checks this before it builds and
 * initialises the application. A start that throws comes back as text in sError, not as an
 * exception.
 */
#include "support/virtual_game.h"

#include "fenlow/sdl/sdl_truetype.h"
#include "orv2/error.h"
#include "qox/app/entry.h"

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace qoxtest {

IPlatform* VirtualQOXApp::createPlatform() {
    // The pointer is kept as well as returned, so that platform() can give the test the virtual
    // type.
    m_pPlatform = VirtualPlatform::withSdlImages();
    registerTrueTypeFontFactory();
    return m_pPlatform;
}

void VirtualQOXApp::startFirstScreens() {
    if (m_bFirstScreens) {
        QOXApp::startFirstScreens();
    }
}

GameFolder::GameFolder() : GameFolder(QOX_GAME_DIR) {}

GameFolder::GameFolder(const std::string& sDir) {
    char aCwd[4096];
    if (getcwd(aCwd, sizeof(aCwd)) == nullptr) {
        m_sError = "cannot read the working folder";
        return;
    }
    // Stays empty when the folder could not be read, which tells the destructor there is nowhere
    // to return to.
    m_sOldCwd = aCwd;
    if (chdir(sDir.c_str()) != 0) {
        m_sError = "cannot enter " + sDir;
        return;
    }
    GameApp::setConfigFile(kProductPrefix, kProductFolder);
}

GameFolder::~GameFolder() {
    if (!m_sOldCwd.empty() && chdir(m_sOldCwd.c_str()) != 0) {
        ADD_FAILURE() << "cannot go back to " << m_sOldCwd;
    }
}

std::string startFailure(const ORV::Exception& e, const TempUser& user) {
    return std::string(e.getMessage()) + " [" + e.getFile() + ":" + std::to_string(e.getLine()) + "]\n" +
           user.log();
}

bool isOnStack(GameApp& app, GameMode* pMode) {
    for (int i = 0; i < app.getModeCount(); ++i) {
        if (app.getMode(i) == pMode) {
            return true;
        }
    }
    return false;
}

VirtualQOXApp* startVirtualGame(const GameFolder& folder, const TempUser& user, std::string& sError,
                                bool bFirstScreens) {
    if (!folder.ok()) {
        sError = folder.error();
        return nullptr;
    }
    // Held here so that a throwing init still destroys the application; release hands it to the
    // caller only after success.
    std::unique_ptr<VirtualQOXApp> pApp(new VirtualQOXApp(bFirstScreens));
    try {
        pApp->init();
    } catch (ORV::Exception& e) {
        sError = startFailure(e, user);
        return nullptr;
    }
    return pApp.release();
}

} // namespace qoxtest
