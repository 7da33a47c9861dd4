/*
 * Forwards locking to an implementation fetched from the application's platform, tried in the
 * constructor and again at each lock until one is obtained.
 */
#include "fenlow/platform/mutex.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/platform/platform.h"
#include "orv2/error.h"

Mutex g_logMutex;

Mutex::Mutex() : m_pImpl(nullptr) {
    ORV_TRACE("Mutex::Mutex");
    obtainImpl();
}

Mutex::~Mutex() {
    delete m_pImpl;
}

bool Mutex::obtainImpl() {
    ORV_TRACE("Mutex::obtainImpl");
    if (m_pImpl == nullptr) {
        GameApp* pApp = GameApp::get();
        IPlatform* pPlatform = pApp != nullptr ? pApp->getPlatform() : nullptr;
        if (pPlatform != nullptr) {
            m_pImpl = pPlatform->createMutexImpl();
        }
    }
    return m_pImpl != nullptr;
}

int Mutex::lock() {
    ORV_TRACE("Mutex::lock");
    if (!obtainImpl()) {
        return -1;
    }
    return m_pImpl->lock();
}

int Mutex::unlock() {
    ORV_TRACE("Mutex::unlock");
    // Unlike lock, this does not try to fetch one: without an implementation no lock can have
    // succeeded, so nothing is held.
    if (m_pImpl == nullptr) {
        return -1;
    }
    return m_pImpl->unlock();
}
