// QOXExitConfirmMode: the game's quit question. The engine's ExitConfirmMode with the game's
// five question texts ("ECD_QueryExit0" .. "ECD_QueryExit4"); "yes" ends the game with exit
// code 0 and leaves the question on screen until the main loop stops, "no" is the base's (the
// question closes and the next quit request may ask again). Adds no fields. Started by
// QOXApp::showExitConfirm, owned by the application from then on. Main thread only.
#pragma once

#include "fenlow/ui/miscdialogs.h"

class QOXExitConfirmMode : public ExitConfirmMode {
public:
    // The number of question texts the game has.
    static constexpr int kQueryCount = 5;

    // An ExitConfirmMode over kQueryCount questions.
    QOXExitConfirmMode();
    ~QOXExitConfirmMode() override;

    // GameApp::quit(0); the dialog stays on the stack (the loop stops after this frame).
    void confirmExit() override;
};
