/*
 * Manages the lifetime of the two loaders: init builds them and shutdown deletes them, with the
 * destructor and a repeated init both going through shutdown.
 */
#include "fenlow/platform/dummyaudiodriver.h"

#include "orv2/error.h"

DummyAudioDriver::DummyAudioDriver()
    : m_fSoundVolume(1.0f), m_fMusicVolume(1.0f), m_pSampleLoader(nullptr), m_pMusicLoader(nullptr) {
    ORV_TRACE("DummyAudioDriver::DummyAudioDriver");
}

DummyAudioDriver::~DummyAudioDriver() {
    shutdown();
}

bool DummyAudioDriver::init() {
    ORV_TRACE("DummyAudioDriver::init");
    // A second init replaces the loaders rather than leaking them.
    shutdown();
    m_pSampleLoader = new ResourceLoaderImpl<Sample, DummySample>(nullptr);
    m_pMusicLoader = new ResourceLoaderImpl<Music, DummyMusic>(nullptr);
    return true;
}

void DummyAudioDriver::shutdown() {
    ORV_TRACE("DummyAudioDriver::shutdown");
    delete m_pSampleLoader;
    // Nulling after the delete lets shutdown run again, as the destructor does after an explicit
    // call.
    m_pSampleLoader = nullptr;
    delete m_pMusicLoader;
    m_pMusicLoader = nullptr;
}
