/*
 * Ends the game from the dialog's destructor, if the application still exists.
 */
#include "qox/app/messageexitmode.h"

#include "fenlow/app/gameapp.h"

MessageExitMode::MessageExitMode(const char* pText) : DlgMessage(nullptr, pText, -1) {}

MessageExitMode::~MessageExitMode() {
    if (GameApp::get() != nullptr) {
        GameApp::get()->quit(1);
    }
}
