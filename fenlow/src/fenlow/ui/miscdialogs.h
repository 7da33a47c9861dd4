// The engine's stock dialogs, built from string-table texts on DialogMode's layout table:
//
// - StartAgainDlg asks whether to continue a game in progress, start a new one or cancel
//   ("SAD_Title", "SAD_MainText", "SAD_Continue", "SAD_StartNew", "SAD_Cancel", and the optional
//   "SAD_ButtonStyle", a theme button style for the three buttons); it reports the answer to a
//   borrowed target after it has ended;
// - GamePausedDlg shows a game-paused notice ("GPD_Title", an optional message, the image
//   "separator", "GPD_Text") that a key or a click dismisses, as its flags allow; it tells
//   nobody, whoever opened it sees it end;
// - ExitConfirmMode asks whether to quit the program with a question picked at random from the
//   texts "ECD_QueryExit0" to "ECD_QueryExit<count - 1>" (the process's default generator,
//   ORV::defaultRandom, modulo the count, so a seed set with ORV::seedDefaultRandom decides it);
//   yes quits (or starts the next mode given instead), no closes it and lets the next quit
//   request ask again.
//
// Titles use the theme's font "Theme::DialogTitle". All three are made with new and handed to
// GameApp::startMode, which owns them from then on. Main thread only.
#pragma once

#include "fenlow/ui/dialogmode.h"
#include "orv2/str.h"

class StartAgainDlg : public DialogMode {
public:
    // Button ids, which are also the ids of the dialog's own callback.
    enum ButtonId { kIdCancel = 0, kIdStartNew = 1, kIdContinue = 2 };

    // Stops the modes below. The target must not be null ("Assertion failed : pTarget"). The
    // extra text (shown under the buttons; none when null) is copied.
    StartAgainDlg(ICallbackTarget* pTarget, int nCancelResult, int nStartNewResult, int nContinueResult,
                  const char* pExtraText);
    ~StartAgainDlg() override {}

    // 0 cancel, 1 start new, 2 continue: the dialog ends, then the target hears that answer's
    // result whatever its value. Other ids are ignored. Returns 0.
    int callback(int nId, int nData) override;
    // The shade; then, with labels wrapped at 300 pixels: the title, the long separator, the
    // main text, addExtraContent, the three buttons (continue, start new, cancel) a row each,
    // and the extra text; the lines of the two texts are centred.
    void onStart() override;
    // Escape cancels; every key is then left unhandled (false).
    bool onKeyDown(int nKey, int nModifiers) override;

    // A hook for subclasses, called between the main text and the buttons; nothing here.
    virtual void addExtraContent(ORV::SmartPtr<Table> pLayoutTable) {}

private:
    int m_nCancelResult;        // sent for cancel
    int m_nStartNewResult;      // sent for start new
    int m_nContinueResult;      // sent for continue
    ICallbackTarget* m_pTarget; // receives the answer; borrowed; not null
    bool m_bHasExtraText;       // an extra text was given
    ORV::String m_sExtraText;   // the dialog's own copy of the extra text
};

class GamePausedDlg : public DialogMode {
public:
    // Stops the modes below; the text (null counts as none) is an optional message.
    GamePausedDlg(const char* pText, bool bAnyKeyResumes, bool bAnyClickResumes);
    ~GamePausedDlg() override {}

    // The shade; then, with labels wrapped at 300 pixels: the title, the message unless it is
    // only blanks, the "separator" image and the "GPD_Text" text, each on a row of its own.
    void onStart() override;
    // Nothing: the layout stays as it is.
    void onEnd() override {}
    // With "any key resumes", ends the dialog and is handled; else not handled.
    bool onKeyDown(int nKey, int nModifiers) override;
    // With "any click resumes", ends the dialog and is handled; else not handled.
    bool onMouseDown(int nButton, int nX, int nY) override;

private:
    bool m_bAnyKeyResumes;   // a key press ends the dialog
    bool m_bAnyClickResumes; // a mouse press ends the dialog
    ORV::String m_sText;     // the message; may be empty
};

class ExitConfirmMode : public DialogMode {
public:
    // Button ids, which are also the ids of the dialog's own callback.
    enum ButtonId { kIdYes = 0, kIdNo = 1 };

    // Stops the modes below; nQueryCount question texts to choose from (a count below 1 counts
    // as 1); no next mode.
    explicit ExitConfirmMode(int nQueryCount);
    // Deletes a next mode that was never started.
    ~ExitConfirmMode() override;

    // The mode (owned until it is started) that yes starts instead of quitting; an earlier one
    // is deleted.
    void setNextMode(GameMode* pMode);
    // 0 confirmExit, 1 cancelExit; other ids are ignored. Returns 0.
    int callback(int nId, int nData) override;
    // The shade, a random question across both columns, "yes" and "no" side by side under it;
    // the cursor shown and the layout centred.
    void onStart() override;
    // Enter, Space and the keypad's Enter confirm (handled); other keys are not handled.
    bool onKeyDown(int nKey, int nModifiers) override;

    // With a next mode, starts it over the question; else the application quits with code 0
    // (the question stays on screen until the loop stops).
    virtual void confirmExit();
    // Deletes the next mode, lets the next quit request ask again, and ends the dialog.
    virtual void cancelExit();

private:
    int m_nQueryCount;     // question texts to choose from; at least 1
    GameMode* m_pNextMode; // started by confirmExit instead of quitting; owned until then; may be null
};
