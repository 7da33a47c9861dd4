// Mutex: the engine's lock. Its implementation comes from the platform
// (IPlatform::createMutexImpl), obtained lazily because a Mutex may be a global object made
// before the application and its platform exist.
//
// A Mutex owns its implementation. Creating the implementation is not itself locked: the first
// lock of a Mutex made before the application must happen before a second thread uses it.
#pragma once

// What a platform supplies for a Mutex: a lock that one thread holds at a time.
class MutexImpl {
public:
    virtual ~MutexImpl() {}
    // Waits until the lock is free and takes it; 0 on success, -1 on error.
    virtual int lock() = 0;
    // Frees the lock taken by this thread; 0 on success, -1 on error.
    virtual int unlock() = 0;
};

class Mutex {
public:
    // Takes its implementation from the platform at once when an application with a platform
    // exists; otherwise it waits for the first lock.
    Mutex();
    // Deletes the implementation.
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Obtains the implementation when there is none yet, then locks it. -1 when no
    // implementation can be obtained (no application or no platform yet).
    virtual int lock();
    // Unlocks the implementation; -1 when there is none.
    virtual int unlock();

private:
    // Asks the application's platform for an implementation; false when none can be had.
    bool obtainImpl();

    MutexImpl* m_pImpl; // owned; null until the platform can supply one
};

// The process-wide lock of the log lines written both by the main thread and by the audio
// thread (video playback). Made during static initialisation, so it gets its implementation at
// its first lock, which happens on the main thread while the application runs.
extern Mutex g_logMutex;
