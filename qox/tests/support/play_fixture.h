// Stand-in content for running the play screen in tests: plain coloured pictures and small
// animation scripts under every name the play screen, the mugs, the coasters, the waitress and
// a workplace scene load, so that the real scene files can be played before (or without) the
// drawn art. Pictures are MemImage pictures (see fenlow's support/mem_image.h).
//
// writeFrame composites a mode's visible sprites, in the order the video driver draws them,
// into a 24-bit BMP, so that a test can leave a frame to look at.
#pragma once

#include "qox/sim/actionspot.h"
#include "qox/sim/playmode.h"
#include "qox/sim/waitress.h"
#include "support/app_harness.h"

#include <map>
#include <string>
#include <vector>

class GameMode;

namespace qoxtest {

// The common files: HUD pictures, mugs, coasters, sparkle, glow, clock, walk marker and the
// waitress "<letter>_rovia.anim" of each workplace.
std::map<std::string, std::string> playCommonFiles();
// The real scene file "<scene>.scene" of the workplace, with a stand-in for every picture and
// animation it names. No customer table: the floor stays empty unless a test mounts one.
std::map<std::string, std::string> sceneFiles(const std::string& sScene);
// Stand-in customers "ch_<type>.anim" (entering, stand, call, drunk and exiting arms of two
// frames at 10 fps, a drinking arm of three frames whose middle one sips),
// the call balloon, the drunk sign, cash, power-up items, bonus stars and their texts.
std::map<std::string, std::string> customerFiles(const std::vector<std::string>& vTypes);
// A file of the repository's generated content ("" when it cannot be read).
std::string contentFile(const std::string& sArchive, const std::string& sName);

// The click listener among the play screen's targets that a click at (x, y) goes to: the
// deepest hit, the first on ties; null when none is hit.
IClickListener* hitAt(PlayMode& mode, int nX, int nY);
// A point of the rectangle where a click reaches the target (scanned in 3-pixel steps from its
// middle outward); false when none does.
bool pointFor(PlayMode& mode, IActionTarget* pTarget, const Rect& area, int& nX, int& nY);
// The screen rectangle of the sprite's picture; empty without a picture.
Rect canvasOf(Sprite* pSprite);

// Writes the mode's visible sprites, composited in drawing order over black, as a BMP of the
// given size; true when the file was written.
bool writeFrame(GameMode& mode, const std::string& sPath, int nWidth = 640, int nHeight = 480);

// A play screen of the workplace (stand-in art, the extra files mounted in front), started on
// the harness's fake platform and updated until its set-up is complete; the game seed is 7.
// A tutorial day (play mode 3) gets the toolkit tests' theme for its hint line; a story day
// (play mode 0) gets stand-ins for its week card's pictures, and the card is closed with Enter.
class ReadyPlay {
public:
    explicit ReadyPlay(const std::string& sScene, int nPlayMode = 1,
                       const std::map<std::string, std::string>& extra = {}, int nDifficulty = 1);
    PlayMode& mode() { return *m_pMode; }
    PlayState& state() { return *m_pMode->getPlayState(); }
    Waitress& waitress() { return *state().m_pWaitress; }
    AppHarness& harness() { return m_harness; }

    // The action targets of a class, in scene order.
    template <class T>
    std::vector<T*> targets() {
        std::vector<T*> v;
        for (auto* p = m_pMode->getTargets().getHeadNode(); p; p = p->next) {
            if (T* t = dynamic_cast<T*>(p->value.get())) {
                v.push_back(t);
            }
        }
        return v;
    }
    // The first tap (Mug::kBeer) or coffee machine (Mug::kCoffee); null when there is none.
    GlassFiller* filler(int nType);
    // Updates the application n times by a frame (1/60 s).
    void frames(int n);
    // How often the sound was started so far.
    size_t timesPlayed(const std::string& sName);

private:
    AppHarness m_harness;
    PlayMode* m_pMode; // owned by the application
};

} // namespace qoxtest
