/*
 * Records what the engine asks of its video, audio and platform drivers, and answers from plain
 * fields that tests can set. Nothing is shown or played: calls end up as counters, lists or
 * changed fields. The platform deletes its drivers and image factory when it is destroyed.
 */
#include "support/fake_drivers.h"

#include "fenlow/graphics/sprite.h"
#include "support/mem_image.h"

namespace qoxtest {

int FakeSample::s_nLive = 0;
// Static, so the count carries over from one test to the next; compare it with an earlier reading.
int FakePlatform::s_nDeleted = 0;

FakeVideoDriver::FakeVideoDriver()
    : m_opaque(32, 0, 0x00FF0000u, 0x0000FF00u, 0x000000FFu),
      m_alpha(32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu), m_bFullscreen(false), m_nWidth(640),
      m_nHeight(480), m_nMinimizes(0), m_nShutdowns(0), m_bCursorVisible(true) {}

bool FakeVideoDriver::setVideoMode(int nWidth, int nHeight, int nFlags) {
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Only the lowest bit decides: flags of 3 give fullscreen, flags of 2 a window.
    m_bFullscreen = (nFlags & 1) != 0;
    return true;
}

ORV::SmartPtr<Sprite> FakeVideoDriver::getCursorSprite() {
    return nullptr;
}

void FakeVideoDriver::getSize(int* pW, int* pH) {
    *pW = m_nWidth;
    *pH = m_nHeight;
}

FakeAudioDriver::FakeAudioDriver()
    : m_nNextChannel(3), m_nMusicHalts(0), m_bMusicPlaying(false), m_fSoundVolume(1.0f),
      m_fMusicVolume(1.0f) {}

int FakeAudioDriver::playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel) {
    FakeSample* pFake = dynamic_cast<FakeSample*>(pSample.get());
    // A null sample, or one of another class, is listed as "?", so the list still has one entry
    // per call.
    m_played.push_back(pFake != nullptr ? pFake->m_sName.c_str() : "?");
    // The requested nChannel and bLoop have no influence on the answer.
    return m_nNextChannel;
}

void FakeAudioDriver::startMusic(ORV::SmartPtr<Music> pMusic, bool bLoop) {
    FakeMusic* pFake = dynamic_cast<FakeMusic*>(pMusic.get());
    // m_bMusicPlaying is left alone here; a test that wants isMusicPlaying to answer true sets it.
    m_started.push_back(pFake != nullptr ? pFake->m_sName.c_str() : "?");
}

void FakeAudioDriver::setChannelPanning(int nChannel, int nLeft, int nRight) {
    m_panning.push_back({nChannel, nLeft, nRight});
}

void FakeAudioDriver::stopMusicPlayback(float fFadeSeconds) {
    ++m_nMusicHalts;
    // The music stops at once, whatever fade time was asked for.
    m_bMusicPlaying = false;
}

FakePlatform::FakePlatform(FakeVideoDriver* pVideo, IAudioDriver* pAudio, ImageFactory* pFactory)
    : m_pVideo(pVideo), m_pAudio(pAudio), m_pFactory(pFactory != nullptr ? pFactory : new MemImageFactory()),
      m_nTicks(0), m_nMouseX(0), m_nMouseY(0), m_nButtonDown(0), m_nKeyDown(0), m_nModifiers(0),
      m_nShutdowns(0), m_nRaises(0) {}

FakePlatform::~FakePlatform() {
    delete m_pFactory;
    delete m_pAudio;
    delete m_pVideo;
    ++s_nDeleted;
}

void FakePlatform::getMousePosition(int* pX, int* pY) {
    *pX = m_nMouseX;
    *pY = m_nMouseY;
}

void FakePlatform::setMousePosition(int nX, int nY) {
    m_nMouseX = nX;
    m_nMouseY = nY;
}

} // namespace qoxtest
