// FullPauseDialog: holds the game while a web page is open in the player's browser. It comes up
// before the window leaves fullscreen and is minimized, so it records the fullscreen state of
// that moment; it pauses all audio and says the game waits for the page ("WaitForURL"). After
// five seconds of frames it shows its OK button and asks the player to resume ("ToUnpause").
// Resuming (the button, or any key but Enter alone, also before the button shows) restores the
// recorded fullscreen state, resumes the audio and ends the dialog. Main thread only.
#pragma once

#include "qox/app/qoxdialog.h"

class Button;
class Label;

class FullPauseDialog : public QOXDialog {
public:
    // Id of the resume button (and of a resuming key).
    static constexpr int kIdResume = 1;
    // Seconds of frames before the resume button shows.
    static constexpr float kWaitSeconds = 5.0f;
    // Width the message is wrapped at.
    static constexpr int kTextWidth = 500;

    // Stops the modes below (they are drawn, not ticked); no label or button yet.
    FullPauseDialog();
    ~FullPauseDialog() override;

    // kIdResume: the recorded fullscreen state, the audio resumed, the dialog ended. Other ids
    // are ignored. Returns 0.
    int callback(int nId, int nData) override;
    // The shade, the message over the (hidden) OK button, centred on the screen.
    void onStart() override;
    // Records the fullscreen state, pauses the audio, hides the button for five seconds and
    // shows the cursor.
    void onGainFocus() override;
    // Counts the wait down; when it runs out the button shows and the message asks to resume.
    void update(float fDt) override;
    // Enter without Alt is not handled; every other key resumes and is handled.
    bool onKeyDown(int nKey, int nModifiers) override;

    // ---- Read by tests ----
    ORV::SmartPtr<Label> getLabel() const { return m_pLabel; }
    ORV::SmartPtr<Button> getButton() const { return m_pButton; }
    bool wasFullscreen() const { return m_bWasFullscreen; }

private:
    bool m_bWasFullscreen;           // fullscreen when the dialog came on top
    float m_fWaitLeft;               // seconds until the button shows; -1 once it shows
    ORV::SmartPtr<Label> m_pLabel;   // the message
    ORV::SmartPtr<Button> m_pButton; // "OK", kIdResume
};
