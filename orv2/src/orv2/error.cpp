/*
 * Records which traced functions are running on each thread and copies that record into
 * exceptions. A TraceScope pushes a frame and its destructor pops it, so scopes must end in the
 * reverse order of their creation; the argument functions write to the innermost frame. StackTrace
 * copies the stored frames, sharing the name and file pointers but owning the argument texts. An
 * Exception takes such a snapshot first, then stores its own texts and calls the hook.
 * visitLiveTrace walks the live frames in place instead of copying them.
 */
#include "orv2/error.h"
#include "orv2/tracevisit.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ORV {

namespace {

// One stack per thread: the main thread's frames are never touched by other threads.
struct TraceStack {
    const char* names[kTraceStackSize];
    const char* files[kTraceStackSize];
    int lines[kTraceStackSize];
    unsigned char flags[kTraceStackSize];
    // The texts are stored inline, so recording one allocates nothing, at the price of 2048 * 256
    // bytes = 512 KiB per thread.
    char args[kTraceStackSize][kTraceArgSize];
    int depth;
};

// Thread-local storage starts zeroed, so every thread begins at depth 0.
thread_local TraceStack t_stack;
thread_local char t_frameNameBuf[1024];

ExceptionHook s_pExceptionHook = nullptr;

// The caller owns the copy and must free it with delete[].
char* duplicate(const char* pText) {
    std::size_t nLen = std::strlen(pText);
    char* pCopy = new char[nLen + 1];
    std::memcpy(pCopy, pText, nLen + 1);
    return pCopy;
}

// The argument text of the current frame, or null when no stored frame is current.
char* currentArg() {
    int nIdx = t_stack.depth - 1;
    // At depth 2049 the index is 2048, which has no slot. Returning null makes the callers drop
    // the text rather than write it to another frame.
    if (nIdx < 0 || nIdx >= kTraceStackSize) {
        return nullptr;
    }
    return t_stack.args[nIdx];
}

void copyCut(char* pDst, std::size_t nUsed, const char* pText) {
    // nUsed must not exceed 255 or the subtraction wraps around. With 250 characters in use there
    // is room for 5 more, and the NUL lands in the last byte.
    std::size_t nRoom = kTraceArgSize - 1 - nUsed;
    std::size_t nLen = std::strlen(pText);
    if (nLen > nRoom) {
        nLen = nRoom;
    }
    std::memcpy(pDst + nUsed, pText, nLen);
    pDst[nUsed + nLen] = 0;
}

} // namespace

char* revealTraceName(const char* pScrambled, char* pBuf, int nBufSize) {
    if (nBufSize <= 0) {
        return pBuf;
    }
    int i = 0;
    for (; i < nBufSize - 1 && pScrambled[i] != 0; ++i) {
        // XOR with the same key restores the byte: at index 0 the key is 0x8B, so 'D' (0x44) is
        // stored as 0xCF and comes back as 0x44.
        pBuf[i] = static_cast<char>(static_cast<unsigned char>(pScrambled[i]) ^ traceNameKey(i));
    }
    pBuf[i] = 0;
    return pBuf;
}

TraceScope::TraceScope(const char* pName, const char* pFile, int nLine) {
    int nIdx = t_stack.depth;
    if (nIdx < kTraceStackSize) {
        t_stack.names[nIdx] = pName;
        t_stack.files[nIdx] = pFile;
        t_stack.lines[nIdx] = nLine;
        t_stack.flags[nIdx] = 1;
        // The slot may still hold the text of an earlier frame at this depth.
        t_stack.args[nIdx][0] = 0;
    }
    // The depth grows even when the frame was not stored, because the destructor decrements it
    // unconditionally; otherwise leaving a deep call would pop a stored frame.
    t_stack.depth = nIdx + 1;
}

TraceScope::~TraceScope() {
    --t_stack.depth;
}

void setTraceArg(const char* pText) {
    char* pArg = currentArg();
    if (pArg != nullptr) {
        copyCut(pArg, 0, pText != nullptr ? pText : "");
    }
}

void appendTraceArg(const char* pText) {
    char* pArg = currentArg();
    if (pArg != nullptr) {
        copyCut(pArg, std::strlen(pArg), pText != nullptr ? pText : "");
    }
}

void clearTraceArg() {
    char* pArg = currentArg();
    if (pArg != nullptr) {
        pArg[0] = 0;
    }
}

int getTraceDepth() {
    return t_stack.depth;
}

StackTrace::StackTrace()
    : m_pNames(nullptr), m_pFiles(nullptr), m_pArgs(nullptr), m_pFlags(nullptr), m_pLines(nullptr),
      m_nCount(0) {
    // Frames past the limit are the innermost ones, so a stack 3000 deep gives a snapshot of its
    // outermost 2048.
    allocate(t_stack.depth < kTraceStackSize ? t_stack.depth : kTraceStackSize);
    for (int i = 0; i < m_nCount; ++i) {
        setFrame(i, t_stack.names[i], t_stack.files[i], t_stack.lines[i], t_stack.flags[i], t_stack.args[i]);
    }
}

StackTrace::StackTrace(const StackTrace& other)
    : m_pNames(nullptr), m_pFiles(nullptr), m_pArgs(nullptr), m_pFlags(nullptr), m_pLines(nullptr),
      m_nCount(0) {
    copyFrom(other);
}

StackTrace& StackTrace::operator=(const StackTrace& other) {
    // Without this test, self-assignment would free the frames it is about to copy.
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

StackTrace::~StackTrace() {
    release();
}

void StackTrace::copyFrom(const StackTrace& other) {
    allocate(other.m_nCount);
    for (int i = 0; i < m_nCount; ++i) {
        setFrame(i, other.m_pNames[i], other.m_pFiles[i], other.m_pLines[i], other.m_pFlags[i],
                 other.m_pArgs[i]);
    }
}

void StackTrace::allocate(int nCount) {
    if (nCount <= 0) {
        return;
    }
    m_pNames = new const char*[nCount];
    m_pFiles = new const char*[nCount];
    // The pointers start as null so that release can run over slots that setFrame has not filled,
    // should a text copy throw during an assignment.
    m_pArgs = new char*[nCount]();
    m_pFlags = new unsigned char[nCount];
    m_pLines = new int[nCount];
    // Set last: if one of the allocations above throws, the count is still 0 and release does not
    // walk an incomplete array.
    m_nCount = nCount;
}

void StackTrace::setFrame(int i, const char* pName, const char* pFile, int nLine, unsigned char nFlag,
                          const char* pArg) {
    m_pNames[i] = pName;
    m_pFiles[i] = pFile;
    m_pLines[i] = nLine;
    m_pFlags[i] = nFlag;
    // Overwrites the slot without freeing it, so each frame may be set only once after allocate.
    m_pArgs[i] = duplicate(pArg);
}

void StackTrace::release() {
    for (int i = 0; i < m_nCount; ++i) {
        delete[] m_pArgs[i];
    }
    delete[] m_pNames;
    delete[] m_pFiles;
    delete[] m_pArgs;
    delete[] m_pFlags;
    delete[] m_pLines;
    // Nulling the pointers and the count leaves an empty trace, the state allocate requires before
    // operator= copies into it.
    m_pNames = nullptr;
    m_pFiles = nullptr;
    m_pArgs = nullptr;
    m_pFlags = nullptr;
    m_pLines = nullptr;
    m_nCount = 0;
}

void visitLiveTrace(TraceFrameVisitor fnVisit, void* pContext) {
    int nCount = t_stack.depth < kTraceStackSize ? t_stack.depth : kTraceStackSize;
    char name[1024];
    for (int i = 0; i < nCount; ++i) {
        const char* pName = t_stack.names[i];
        if (t_stack.flags[i] != 0) {
            // The buffer is reused for the next frame, so a visitor that keeps the name must copy
            // it before returning.
            pName = revealTraceName(pName, name, sizeof(name));
        }
        fnVisit(pContext, i, nCount, pName, t_stack.files[i], t_stack.lines[i], t_stack.args[i]);
    }
}

const char* StackTrace::getFrameName(int i) const {
    char* pBuf = t_frameNameBuf;
    pBuf[0] = 0;
    if (i < 0 || i >= m_nCount) {
        return pBuf;
    }
    std::size_t nUsed = 0;
    if (m_pFlags[i] != 0) {
        // The mark takes one byte of the buffer, which leaves 1022 for the name before the NUL.
        // The name itself stays scrambled here.
        pBuf[nUsed++] = '$';
    }
    std::size_t nLen = std::strlen(m_pNames[i]);
    if (nLen > sizeof(t_frameNameBuf) - 1 - nUsed) {
        nLen = sizeof(t_frameNameBuf) - 1 - nUsed;
    }
    std::memcpy(pBuf + nUsed, m_pNames[i], nLen);
    pBuf[nUsed + nLen] = 0;
    return pBuf;
}

const char* StackTrace::getPlainFrameName(int i) const {
    char* pBuf = t_frameNameBuf;
    pBuf[0] = 0;
    if (i < 0 || i >= m_nCount) {
        return pBuf;
    }
    if (m_pFlags[i] != 0) {
        return revealTraceName(m_pNames[i], pBuf, sizeof(t_frameNameBuf));
    }
    std::strncpy(pBuf, m_pNames[i], sizeof(t_frameNameBuf) - 1);
    // strncpy writes no NUL when it fills the whole length, so a long name needs one added.
    pBuf[sizeof(t_frameNameBuf) - 1] = 0;
    return pBuf;
}

Exception::Exception(const char* pFile, int nLine, const char* pMessage)
    : m_trace(), m_pMessage(nullptr), m_pFile(nullptr), m_nLine(nLine) {
    // m_trace was filled in the initialiser list, before this frame is pushed, so the snapshot
    // ends at the code that made the exception.
    ORV_TRACE("Exception::Exception");
    setMessage(pMessage);
    m_pFile = duplicate(pFile != nullptr ? pFile : "");
    if (s_pExceptionHook != nullptr) {
        // The derived part does not exist yet, so a hook that calls getClassName gets "Exception"
        // whatever type is being thrown.
        s_pExceptionHook(*this);
    }
}

// Does not call the hook, so an exception is reported when made and not again when copied.
Exception::Exception(const Exception& other)
    : m_trace(), m_pMessage(nullptr), m_pFile(nullptr), m_nLine(other.m_nLine) {
    m_pMessage = duplicate(other.m_pMessage);
    m_pFile = duplicate(other.m_pFile);
}

Exception::~Exception() {
    delete[] m_pMessage;
    delete[] m_pFile;
}

void Exception::setMessage(const char* pMessage) {
    // Copied before the old text is freed, so pMessage may be the current message itself, and a
    // failed allocation leaves the old one in place.
    char* pCopy = duplicate(pMessage != nullptr ? pMessage : "");
    delete[] m_pMessage;
    m_pMessage = pCopy;
}

void setExceptionHook(ExceptionHook pHook) {
    s_pExceptionHook = pHook;
}

} // namespace ORV
