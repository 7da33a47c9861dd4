/*
 * Swaps itself in as the application's driver and puts the former one back at the end,
 * reconnecting the resource caches after each switch.
 */
#include "support/recording_audio.h"

namespace qoxtest {

RecordingAudioDriver::RecordingAudioDriver(GameApp& app)
    : m_app(app), m_pPrevious(app.getAudioDriver()), m_bPreviousAvailable(app.isAudioAvailable()) {
    m_app.useAudioDriver(this, false, true);
    m_app.connectResourceCaches();
}

RecordingAudioDriver::~RecordingAudioDriver() {
    m_app.useAudioDriver(m_pPrevious, false, m_bPreviousAvailable);
    m_app.connectResourceCaches();
}

int RecordingAudioDriver::playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel) {
    int nUsed = FakeAudioDriver::playSample(pSample, bLoop, nChannel);
    // The base call must come first: its newest m_played entry supplies the name.
    m_plays.push_back(Play{m_played.back(), bLoop, nChannel});
    return nUsed;
}

} // namespace qoxtest
