// The game's application on the repository's real content, for tests of the game's screens:
// QOXApp started in the game's folder (the packed archives, the theme, the string tables) on the
// virtual-clock platform with SDL images, its start-up screens above the bottom one taken off, a
// recording mode pushed over the start screen that stays at the bottom (never drawn under it),
// so a test pushes the screen it looks at over a known stack.
// Frames run through the real main loop (input scripted on the platform is delivered as a
// person's); pictures are drawn by the real renderer on SDL's dummy video driver and written
// into the test output folder.
#pragma once

#include "fenlow/core/color.h"
#include "qox/app/qoxapp.h"
#include "support/recording_mode.h"
#include "support/recording_opener.h"
#include "support/virtual_game.h"
#include "support/virtual_platform.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Control;

namespace qoxtest {

class DummyScreen;

class GameScreen {
public:
    // Changes to the game's folder, starts the game (a failure is reported through
    // isStarted and startError), takes every mode but the bottom one off, pushes "base" and
    // seeds the game's random source with nSeed, so that every run draws the same pictures.
    explicit GameScreen(unsigned nSeed = 7);
    ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    bool isStarted() const { return m_sError.empty(); }
    const std::string& startError() const { return m_sError; }

    QOXApp& app() { return *m_pApp; }
    VirtualPlatform* platform() { return m_pPlatform; }
    // The journal of the mode at the bottom ("base:gainfocus", ...).
    Journal& journal() { return m_journal; }
    RecordingMode* base() { return m_pBase; }
    // The game's log so far.
    std::string log() const { return m_user.log(); }
    // The targets the game handed to the browser (nothing is ever launched).
    std::vector<std::string>& opened() { return m_opener.m_opened; }
    // A new memory provider with the files (name -> bytes), searched before the archives.
    void mountInFront(const std::map<std::string, std::string>& files);

    // Runs n frames of the main loop (16 ms each on the virtual clock).
    void frames(int n);
    // Runs frames until the mode is no longer on the stack or nMax frames have run; true when it
    // left.
    bool framesUntilGone(GameMode* pMode, int nMax);
    // The mode is on the application's stack.
    bool isOnStack(GameMode* pMode);
    // A key press and release (with the character), delivered at the next frame.
    void key(int nKey, int nChar = 0);
    // Pointer move, press and release of the button at the point, delivered at the next frame.
    void click(int nX, int nY, int nButton = 1);
    // click at the middle of the control.
    void clickControl(Control* pControl);
    // A person answers the dialog: the key, or with nKey 0 a click on the dialog's only control
    // (a test failure when it has another number), then three frames. True when that took the
    // dialog off the stack; a dialog still there is ended and one more frame runs.
    bool closedBy(GameMode* pDialog, int nKey);
    // Draws the stack with the real renderer and writes "<name>.bmp" into the test output
    // folder; false when it could not be written.
    bool savePicture(const std::string& sName);
    // A pixel (alpha 255) of the frame savePicture drew last; black before the first picture.
    Color pixel(int nX, int nY) const;

private:
    TempUser m_user;                        // per-user folders for the run
    RecordingOpener m_opener;               // stands in for the browser
    GameFolder m_folder;                    // the game's folder, the working folder meanwhile
    std::string m_sError;                   // why the start failed; empty when it did not
    std::unique_ptr<DummyScreen> m_pScreen; // the real renderer; made at the first picture
    QOXApp* m_pApp;                         // owned
    VirtualPlatform* m_pPlatform;           // owned by the application
    Journal m_journal;                      // the base mode's calls
    RecordingMode* m_pBase;                 // owned by the application
    int m_nLast;                            // the main loop's frame times
    int m_nNext;
};

} // namespace qoxtest
