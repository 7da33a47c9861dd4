// TutorialDialog: one step text of the guided tutorial over the frozen play screen, with an OK
// button and, when the text ends with the marker "<POWERUPS>", a row of the four power-up icons
// (time stop, happy hour, soap hands, coffee pill) under the text instead of the marker.
//
// Closing it (OK, Enter, Space or keypad Enter) tells the target with the callback id given at
// construction before the dialog ends. The target is borrowed and must outlive the dialog; it
// must start no mode from that callback, since the dialog is still the topmost mode then and
// ends itself right after.
//
// Made with new and handed to GameApp::startMode, which owns it from then on.
#pragma once

#include "orv2/str.h"
#include "qox/app/qoxdialog.h"

class TutorialDialog : public QOXDialog {
public:
    // The marker that asks for the icon row when it ends the text.
    static constexpr const char* kPowerupsMarker = "<POWERUPS>";
    // The width of the text, whatever its length.
    static constexpr int kTextWidth = 500;
    // How far above the screen's centre the dialog stands unless it is centred.
    static constexpr int kRaise = 40;

    // Stops the modes below. pText is copied (null is empty); bCentered false raises the dialog
    // by kRaise pixels.
    TutorialDialog(GameMode* pTarget, const char* pText, int nCallbackId, bool bCentered);
    ~TutorialDialog() override;

    // Any id (the OK button's, the keys'): the target hears (callback id, 0), then the dialog
    // ends. Returns 0.
    int callback(int nId, int nData) override;
    // The shade, the text, the icon row when asked for, the OK button; centred, then raised.
    void onStart() override;
    // Shows the mouse cursor; the position set at the start is kept.
    void onGainFocus() override;
    // Ends the dialog when the dialog inactivity timer expires (it never does in this game).
    void update(float fDt) override;
    // Enter, Space and keypad Enter close the dialog; every key then goes to the base, whose
    // answer is returned.
    bool onKeyDown(int nKey, int nModifiers) override;

    // The text the dialog shows (the marker cut off once it has started).
    const ORV::String& getText() const { return m_sText; }
    // The icon row was built.
    bool hasPowerupRow() const { return m_bPowerupRow; }

private:
    int m_nCallbackId;   // sent to the target when the dialog closes
    GameMode* m_pTarget; // told of the closing; not owned
    bool m_bCentered;    // false: raised by kRaise pixels
    ORV::String m_sText; // the step text
    bool m_bPowerupRow;  // the text asked for the icon row
};
