// SDLMutexImpl: the platform's mutex implementation over an SDL mutex.
#pragma once

#include "fenlow/platform/mutex.h"

struct SDL_mutex;

class SDLMutexImpl : public MutexImpl {
public:
    // Creates the SDL mutex; throws AssertFailException "Assertion failed : m_pMutex" when SDL
    // cannot make one.
    SDLMutexImpl();
    // Destroys the SDL mutex.
    ~SDLMutexImpl() override;
    SDLMutexImpl(const SDLMutexImpl&) = delete;
    SDLMutexImpl& operator=(const SDLMutexImpl&) = delete;

    // SDL's results: 0 on success, -1 on error.
    int lock() override;
    int unlock() override;

private:
    SDL_mutex* m_pMutex; // the SDL mutex, owned
};
