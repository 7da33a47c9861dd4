// QOXMode: the base of the game's full-screen modes (main menu, play screen, loading screen,
// inter-level board, story manager, slideshow). It adds no fields: the flags it is built with
// always include visible, and its application is the one GameApp::get gives.
#pragma once

#include "fenlow/app/gamemode.h"

class QOXMode : public GameMode {
public:
    // GameMode, then the flags nFlags | kVisible (a mode built with 0 is visible but not
    // active, so neither ticked nor drawn until kActive is added).
    explicit QOXMode(int nFlags);
    // GameMode only: active and visible.
    QOXMode();
    ~QOXMode() override;

    // The one application, GameApp::get.
    GameApp* getApp() override;
};
