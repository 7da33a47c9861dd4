// MessageExitMode: a message with an "ok" button whose closing ends the game (exit code 1),
// whatever other modes are on the stack. Used when the game's files are found damaged at start.
#pragma once

#include "fenlow/ui/dialogmode.h"

class MessageExitMode : public DlgMessage {
public:
    // A DlgMessage of the text with no target and no result.
    explicit MessageExitMode(const char* pText);
    // GameApp::quit(1): the main loop stops after the frame in which the dialog was closed.
    ~MessageExitMode() override;
};
