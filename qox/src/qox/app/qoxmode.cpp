/*
 * Forces the visible flag onto modes that are built with explicit flags.
 */
#include "qox/app/qoxmode.h"

#include "fenlow/app/gameapp.h"

QOXMode::QOXMode(int nFlags) {
    setFlags(nFlags | kVisible);
}

QOXMode::QOXMode() {}

QOXMode::~QOXMode() {}

GameApp* QOXMode::getApp() {
    return GameApp::get();
}
