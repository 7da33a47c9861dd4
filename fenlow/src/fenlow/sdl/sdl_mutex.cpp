/*
 * Forwards the platform's mutex calls to one SDL mutex held for the object's lifetime; SDL's
 * mutexes are recursive, so a thread that locks twice must unlock twice.
 */
#include "fenlow/sdl/sdl_mutex.h"

#include "orv2/error.h"

#include <SDL/SDL_mutex.h>

SDLMutexImpl::SDLMutexImpl() : m_pMutex(nullptr) {
    ORV_TRACE("SDLMutexImpl::SDLMutexImpl");
    m_pMutex = SDL_CreateMutex();
    ORV_ASSERT(m_pMutex);
}

SDLMutexImpl::~SDLMutexImpl() {
    if (m_pMutex != nullptr) {
        SDL_DestroyMutex(m_pMutex);
    }
}

int SDLMutexImpl::lock() {
    ORV_TRACE("SDLMutexImpl::lock");
    return SDL_mutexP(m_pMutex);
}

int SDLMutexImpl::unlock() {
    ORV_TRACE("SDLMutexImpl::unlock");
    return SDL_mutexV(m_pMutex);
}
