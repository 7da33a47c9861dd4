#include "qox/app/singleinstance.h"

#include "orv2/error.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kRaiseRequest[] = "raise";
// Room in sun_path after the leading zero byte, with some to spare.
const int kMaxAddress = 100;

// The abstract address of the name in addr; returns the address length for bind and sendto.
socklen_t makeAddress(const ORV::String& sName, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    size_t nLen = static_cast<size_t>(sName.length());
    std::memcpy(addr.sun_path + 1, sName.c_str(), nLen);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nLen);
}

} // namespace

SingleInstance::SingleInstance(const char* pName) : m_nSocket(-1) {
    ORV::String sName = pName != nullptr ? pName : "";
    m_sAddress = ORV::String::format("fenlow-instance-%u-", static_cast<unsigned>(getuid()));
    if (m_sAddress.length() + sName.length() > kMaxAddress) {
        // FNV-1a over the whole name keeps long names that share a beginning apart.
        unsigned long long nHash = 1469598103934665603ull;
        for (int i = 0; i < sName.length(); ++i) {
            nHash = (nHash ^ static_cast<unsigned char>(sName.c_str()[i])) * 1099511628211ull;
        }
        int nKeep = kMaxAddress - m_sAddress.length() - 17;
        m_sAddress += sName.left(nKeep);
        m_sAddress += ORV::String::format("-%016llx", nHash);
    } else {
        m_sAddress += sName;
    }
}

SingleInstance::~SingleInstance() {
    if (m_nSocket >= 0) {
        close(m_nSocket);
    }
}

bool SingleInstance::acquire() {
    ORV_TRACE("SingleInstance::acquire");
    if (m_nSocket >= 0) {
        return true;
    }
    sockaddr_un addr;
    socklen_t nAddrLen = makeAddress(m_sAddress, addr);
    // Two tries: the owner may end between our failed bind and the request.
    for (int nTry = 0; nTry < 2; ++nTry) {
        int nSocket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (nSocket < 0) {
            return true;
        }
        if (bind(nSocket, reinterpret_cast<sockaddr*>(&addr), nAddrLen) == 0) {
            m_nSocket = nSocket;
            return true;
        }
        int nError = errno;
        if (nError != EADDRINUSE) {
            close(nSocket);
            return true;
        }
        ssize_t nSent = sendto(nSocket, kRaiseRequest, sizeof(kRaiseRequest) - 1, 0,
                               reinterpret_cast<sockaddr*>(&addr), nAddrLen);
        int nSendError = errno;
        close(nSocket);
        if (nSent >= 0 || nSendError == EAGAIN || nSendError == EWOULDBLOCK) {
            // Sent, or the owner's queue is full of requests it has not read yet: it is alive.
            return false;
        }
    }
    return false;
}

bool SingleInstance::pollRaiseRequest() {
    if (m_nSocket < 0) {
        return false;
    }
    bool bRaise = false;
    char aBuffer[64];
    for (;;) {
        ssize_t nRead = recv(m_nSocket, aBuffer, sizeof(aBuffer), MSG_DONTWAIT);
        if (nRead < 0) {
            break;
        }
        if (static_cast<size_t>(nRead) == sizeof(kRaiseRequest) - 1 &&
            std::memcmp(aBuffer, kRaiseRequest, nRead) == 0) {
            bRaise = true;
        }
    }
    return bRaise;
}
