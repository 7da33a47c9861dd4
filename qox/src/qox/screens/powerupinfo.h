// PowerupInfoMode: the explanation of a power-up that the play screen shows the first time the
// player picks that power-up up: its icon, its title picture, a two-line text and an OK button,
// over the frozen play screen. Any answer (OK, Enter, Space, keypad Enter) closes it; Escape
// does not. While it is open the mouse cursor shows; it is hidden again when the dialog ends.
//
// The whole content is built at construction. Made with new and handed to GameApp::startMode,
// which owns it from then on.
#pragma once

#include "qox/app/qoxdialog.h"
#include "qox/sim/playstate.h"

class PowerupInfoMode : public QOXDialog {
public:
    // The power-ups by index: time stop, happy hour, soap hands, coffee pill.
    static constexpr int kPowerupCount = PlayState::kPowerupCount;
    // Their codes, which name the icon "powerup_<code>" and the title "text_powerup_<code>".
    static const char* const s_apCodes[kPowerupCount];
    // The string-table keys of their explanations.
    static const char* const s_apTextKeys[kPowerupCount];
    // The width of the explanation, which is always two lines high.
    static constexpr int kTextWidth = 500;
    static constexpr int kTextLines = 2;

    // nPowerup 0..3 (other values are clamped). Stops the modes below; the shade, the icon, the
    // title, the text and the OK button on the framed layout table.
    explicit PowerupInfoMode(int nPowerup);
    ~PowerupInfoMode() override;

    // Any id ends the dialog. Returns 0.
    int callback(int nId, int nData) override;
    // Shows the mouse cursor and places and shows the layout table in the middle of the screen.
    void onStart() override;
    // Hides the layout table and the mouse cursor.
    void onEnd() override;
    // Ends the dialog when the dialog inactivity timer expires (it never does in this game).
    void update(float fDt) override;
    // Enter, Space and keypad Enter close the dialog; every key then goes to the base, whose
    // answer is returned.
    bool onKeyDown(int nKey, int nModifiers) override;
};
