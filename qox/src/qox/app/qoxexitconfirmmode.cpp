/*
 * Ends the game with exit code 0 once the player confirms quitting.
 */
#include "qox/app/qoxexitconfirmmode.h"

#include "fenlow/app/gameapp.h"

QOXExitConfirmMode::QOXExitConfirmMode() : ExitConfirmMode(kQueryCount) {}

QOXExitConfirmMode::~QOXExitConfirmMode() {}

void QOXExitConfirmMode::confirmExit() {
    getApp()->quit(0);
}
