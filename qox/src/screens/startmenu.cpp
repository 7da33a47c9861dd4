/*
 * Fills the menu screen with two pictures and two buttons, then turns input into mode changes.
 * Each button carries a command id from its construction, and callback picks the action by
 * comparing that id. Escape reaches the exit confirmation through onKeyDown instead, without a
 * button command.
 */
#include "qox/screens/startmenu.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "orv2/error.h"
#include "qox/sim/playmode.h"

#include <cstdlib>

using ORV::SmartPtr;

namespace {

const int kKeyEscape = 27;

} // namespace

StartMenuMode::StartMenuMode() : QOXMode(kActive) {}

StartMenuMode::~StartMenuMode() {}

void StartMenuMode::onStart() {
    ORV_TRACE("StartMenuMode::onStart");
    GameApp* pApp = getApp();
    addSprite(new Sprite(getImage("bubble_frame_back"), 0, 0, 0));
    SmartPtr<Image> pTitle = getImage("qox_main");
    addSprite(new Sprite(pTitle, 15, 240 - pTitle->getHeight() / 2, 1));

    // The buttons in a column, centred in the room right of the title.
    int nCentre = (15 + pTitle->getWidth() + pApp->getScreenWidth()) / 2;
    SmartPtr<Button> pPlay = new Button("freeplay", kCmdFreePlay);
    pPlay->setStyle("PaperButton");
    SmartPtr<Button> pExit = new Button("exit", kCmdExit);
    pExit->setStyle("LongButton");
    // Both buttons and the 30 pixel gap are centred on y 240 as one block: heights 60 and 40 give
    // 240 - 130 / 2 = 175, and the second button starts at 265.
    int nY = 240 - (pPlay->getHeight() + 30 + pExit->getHeight()) / 2;
    pPlay->setPosition(nCentre - pPlay->getWidth() / 2, nY);
    pExit->setPosition(nCentre - pExit->getWidth() / 2, nY + pPlay->getHeight() + 30);
    pPlay->setZ(2);
    pExit->setZ(2);
    addControl(pPlay.get());
    addControl(pExit.get());
}

void StartMenuMode::onGainFocus() {
    ORV_TRACE("StartMenuMode::onGainFocus");
    getApp()->playMusic("st_intro", true);
}

// Ids other than the two commands do nothing; the result is 0 in every case.
int StartMenuMode::callback(int nId, int nData) {
    ORV_TRACE("StartMenuMode::callback");
    GameApp* pApp = getApp();
    if (nId == kCmdFreePlay) {
        // atoi yields 0 for a setting that does not start with a number.
        pApp->startMode(new PlayMode("bar", 2, std::atoi(pApp->getSetting("Difficulty")), nullptr, 0));
    } else if (nId == kCmdExit) {
        pApp->showExitConfirm();
    }
    return 0;
}

bool StartMenuMode::onKeyDown(int nKey, int nModifiers) {
    ORV_TRACE("StartMenuMode::onKeyDown");
    if (nKey == kKeyEscape) {
        getApp()->showExitConfirm();
        return true;
    }
    return QOXMode::onKeyDown(nKey, nModifiers);
}
