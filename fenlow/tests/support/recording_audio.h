// An audio driver for tests that need to see how each sample was asked to play: as the fake
// driver (named silent samples, counted loads), and each playSample call is also kept with its
// loop flag and channel. Installs itself as the application's audio driver in use for its
// lifetime, so it must be made after the application and go before it.
#pragma once

#include "fenlow/app/gameapp.h"
#include "support/fake_drivers.h"

#include <string>
#include <vector>

namespace qoxtest {

class RecordingAudioDriver : public FakeAudioDriver {
public:
    // One playSample call.
    struct Play {
        std::string sName; // the sample's name ("?" for a sample of another kind)
        bool bLoop;        // asked to loop
        int nChannel;      // the channel asked for (-1 any)
        bool operator==(const Play& other) const {
            return sName == other.sName && bLoop == other.bLoop && nChannel == other.nChannel;
        }
    };

    // Becomes the application's audio driver in use (available), with the sample and music
    // caches loading through it.
    explicit RecordingAudioDriver(GameApp& app);
    // Gives the application back the driver it used before (one the application does not own,
    // as the harness's).
    ~RecordingAudioDriver() override;

    int playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel) override;

    std::vector<Play> m_plays; // every playSample call, in order

private:
    GameApp& m_app;            // where it is installed
    IAudioDriver* m_pPrevious; // the driver in use before
    bool m_bPreviousAvailable; // its availability
};

} // namespace qoxtest
