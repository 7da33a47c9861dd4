// QOXGameOptions: the game's options dialog. The engine's options dialog with the volume sliders
// and the fullscreen/windowed choice only, the sample "snd_register" played whenever the sound
// volume changes. Opened by the play screen as its pause menu (with a target: continue and exit
// buttons); opened by the main menu without a target, it also offers the difficulty of the next
// games (easy, medium, hard: the setting "Difficulty", written at once) and a button that starts
// the scrolling credits over it.
//
// The dialog owns its radio group; the target is borrowed. Main thread only.
#pragma once

#include "fenlow/ui/gameoptions.h"
#include "fenlow/ui/radiobutton.h"

class CreditsMode;

class QOXGameOptions : public GameOptionsDialog {
public:
    // Ids of the controls it adds.
    enum ControlId { kIdEasy = 2000, kIdMedium = 2001, kIdHard = 2002, kIdCredits = 3000 };

    // GameOptionsDialog (target may be null; continue and exit results), sections volumes and
    // display, the test sound.
    QOXGameOptions(ICallbackTarget* pTarget, int nContinueResult, int nExitResult);
    ~QOXGameOptions() override;

    // The base's content; without a target, the difficulty block under the display choice (the
    // button of the setting's value checked; none for a value outside 0..2) and the credits
    // button beside OK.
    void onStart() override;
    // The base's handling, then: a difficulty button checks itself alone and stores its value in
    // "Difficulty"; the credits button starts the credits screen. Returns 0.
    int callback(int nId, int nData) override;

    RadioGroup& getDifficultyGroup() { return m_rgDifficulty; }
    // The credits screen over the title picture without its title ("credits_back"), set up and
    // queued, not started.
    static CreditsMode* newCredits();

private:
    RadioGroup m_rgDifficulty; // easy, medium, hard
    bool m_bHasTarget;         // opened by the play screen
};
