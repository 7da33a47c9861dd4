// WelcomeDialog: greets a new player over the main menu: the game's small logo with the
// "welcome" picture under it on the left, the localized welcome text (wrapped at 400 pixels in
// the game's dialog style) and an OK button on the right. OK, Enter, Space and keypad Enter
// close it; Escape does not. It tells nobody when it ends. Main thread only.
#pragma once

#include "qox/app/qoxdialog.h"

class Label;

class WelcomeDialog : public QOXDialog {
public:
    // Id of the OK button.
    static constexpr int kIdOk = 1;
    // Width the welcome text is wrapped at.
    static constexpr int kTextWidth = 400;
    // Keys that press OK (SDL key symbols).
    enum Key { kKeyEnter = 13, kKeySpace = 32, kKeyPadEnter = 271 };

    // Stops the modes below.
    WelcomeDialog();
    ~WelcomeDialog() override;

    // The shade, then the two blocks side by side, centred on the screen.
    void onStart() override;
    // Cursor shown.
    void onGainFocus() override;
    // Enter, Space and keypad Enter press OK; every key then goes to the base, whose answer is
    // returned.
    bool onKeyDown(int nKey, int nModifiers) override;
    // Any id ends the dialog (once). Returns 0.
    int callback(int nId, int nData) override;

    // The welcome text's label (null before the start).
    ORV::SmartPtr<Label> getTextLabel() const { return m_pText; }

private:
    ORV::SmartPtr<Label> m_pText; // the welcome text
};
