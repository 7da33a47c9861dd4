// StartMenuMode: the screen the game rests on after its logos until the full main menu exists:
// the menu backdrop with the game's title picture and two buttons, "Free play" (a free-play day
// at the bar) and "Quit" (the exit confirmation, which Escape opens too). It stays at the bottom
// of the mode stack for the whole run; a day started from it returns to it.
#pragma once

#include "qox/app/qoxmode.h"

class StartMenuMode : public QOXMode {
public:
    // Command ids of the buttons.
    enum Command { kCmdFreePlay = 1, kCmdExit = 2 };

    // Active and visible; the screen is built in onStart.
    StartMenuMode();
    ~StartMenuMode() override;

    // The backdrop, the title picture and the buttons.
    void onStart() override;
    // The menu music plays (again) whenever the menu is on top.
    void onGainFocus() override;
    // kCmdFreePlay starts a free-play day at the bar with the difficulty of the settings;
    // kCmdExit asks the application's exit confirmation.
    int callback(int nId, int nData) override;
    // Escape asks the exit confirmation.
    bool onKeyDown(int nKey, int nModifiers) override;
};
