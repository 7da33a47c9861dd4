// The game's application (QOXApp) started from the game's folder with the real archives, theme
// and string tables, on the virtual-clock platform whose images are SDL's, with no first
// screens: a test starts the screens it plays and drives them frame by frame with pointer moves,
// clicks and keys delivered through the platform, as a person does. A DummyScreen (ui_screen.h)
// made after the session draws its modes with the real renderer.
//
// The per-user folders are a temporary user's for the session's lifetime (or a given user's),
// the working folder is the game's folder until the session goes, and the link file the
// application opens when it goes is only recorded. The platform's event pump answers the
// process's requests (a termination signal) as the game's own platform does. A test that uses it is listed
// among the game tests of qox/CMakeLists.txt, which get QOX_GAME_DIR and the game's data built before them.
#pragma once

#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/button.h"
#include "qox/app/qoxapp.h"
#include "support/recording_opener.h"
#include "support/virtual_game.h"
#include "support/virtual_platform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Image;

namespace qoxtest {

class GameSession {
public:
    // Seeds the game's random source with nSeed, enters sGameDir and starts the application
    // (ASSERT-style failures are reported through GoogleTest; see ok()).
    explicit GameSession(const std::string& sGameDir, unsigned nSeed = 7);
    // The same for a user that outlives the session, so that the next session starts the game
    // again on what this one left (a restart); bFirstScreens puts the game's own first screens
    // up (the menu, the logos above it).
    GameSession(const std::string& sGameDir, TempUser& user, bool bFirstScreens, unsigned nSeed = 7);
    // Deletes the application, as the program does after its run.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The application started (init did not throw).
    bool ok() const { return m_bStarted; }
    QOXApp& app() { return *m_pApp; }
    VirtualPlatform& platform() { return *m_pPlatform; }
    // The topmost mode, null for none.
    GameMode* top();

    // Runs n frames of the main loop.
    void frames(int n);
    // Runs frames until the condition holds (checked before each frame) or nMaxFrames have run;
    // whether it holds.
    bool runUntil(const std::function<bool()>& fnDone, int nMaxFrames);
    // The pointer moves to (x, y), then the left button is pressed and released there, one event
    // per frame.
    void click(int nX, int nY);
    // A key press and its release, one frame each.
    void key(int nKey);
    // Each character typed as a person does: its key (lower case) pressed with the character,
    // and released; one frame each.
    void type(const char* pText);
    // A click in the middle of the object on the screen.
    void clickOn(IVisualObject& object);

private:
    // Starts the application for the user.
    void start(TempUser& user, bool bFirstScreens, unsigned nSeed);

    std::unique_ptr<TempUser> m_pOwnUser; // the session's own user, when none was given
    RecordingOpener m_opener;
    GameFolder m_folder;                    // the game's folder, the working folder meanwhile
    QOXApp* m_pApp = nullptr;               // owned
    VirtualPlatform* m_pPlatform = nullptr; // owned by the application
    bool m_bStarted = false;                // init succeeded
    int m_nLast = 0, m_nNext = 0;           // the main loop's frame times
};

// The mode's sprites of the class, in the mode's order.
template <class T>
std::vector<T*> spritesOf(GameMode& mode) {
    std::vector<T*> v;
    ORV::List<ORV::SmartPtr<Sprite>> lSprites = mode.getAllSprites();
    for (auto* p = lSprites.getHeadNode(); p; p = p->next) {
        if (T* t = dynamic_cast<T*>(p->value.get())) {
            v.push_back(t);
        }
    }
    return v;
}

// The mode's button with the id; null when it has none.
Button* buttonWithId(GameMode& mode, int nId);

// A weighted sum of a picture's pixels, to tell pictures apart (copies give the same sum).
long long pictureSum(Image& image);

} // namespace qoxtest
