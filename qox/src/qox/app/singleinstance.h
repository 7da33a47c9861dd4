// SingleInstance: the lock that keeps one copy of the game running per user and window class.
//
// The lock is an abstract Unix datagram socket (it lives only as long as the process that bound
// it, so a crash never leaves a stale lock) whose address is made of the user id and the lock
// name. The first start binds it and keeps it; a later start of the same user and name finds the
// address taken, sends the owner a raise request and gives up. The owner polls for requests
// once per frame and brings its window forward.
//
// Main thread only; the socket is closed on exec.
#pragma once

#include "orv2/str.h"

class SingleInstance {
public:
    // Nothing is bound yet.
    explicit SingleInstance(const char* pName);
    // Closes the socket (releasing the lock when it was held).
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (or the system offers no such sockets, so that
    // the game still starts). False when another process holds it; that process has then been
    // sent a raise request.
    bool acquire();
    // Drains the pending requests without waiting; true when at least one raise request came.
    bool pollRaiseRequest();
    bool isHeld() const { return m_nSocket >= 0; }
    // The socket address (without its leading zero byte): "fenlow-instance-<uid>-" and the name,
    // a long name cut and followed by a hash of the whole name so that it fits the address.
    const ORV::String& getAddressName() const { return m_sAddress; }

private:
    ORV::String m_sAddress; // abstract socket name
    int m_nSocket;          // bound socket while the lock is held; -1 otherwise
};
