/*
 * Keeps a byte stream in memory, with one position shared by read and write. The mode set by the
 * constructor decides ownership: a write stream allocates, grows and frees its buffer, while a
 * read stream borrows the caller's bytes and refuses writes. createReader joins the two by handing
 * the writer's buffer to a borrowing stream.
 */
#include "orv2/memstream.h"

#include <climits>
#include <cstring>

namespace ORV {

namespace {

// First allocation of a write-mode stream.
const int kInitialCapacity = 0x8000;

} // namespace

MemStream::MemStream() : m_nCapacity(0), m_nSize(0), m_nPosition(0), m_pData(nullptr), m_nMode(kModeWrite) {
    ORV_TRACE("MemStream::MemStream");
}

MemStream::MemStream(const void* pData, int nSize)
    : m_nCapacity(nSize), m_nSize(nSize), m_nPosition(0),
      m_pData(static_cast<char*>(const_cast<void*>(pData))), m_nMode(kModeRead) {
    ORV_TRACE("MemStream::MemStream");
}

MemStream::~MemStream() {
    if (m_nMode == kModeWrite) {
        delete[] m_pData;
    }
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nSize = 0;
    m_nPosition = 0;
    m_nMode = 0;
}

int MemStream::read(int nCount, void* pBuffer) {
    ORV_TRACE("MemStream::read");
    if (nCount <= 0 || m_nPosition < 0 || m_nPosition >= m_nSize) {
        return 0;
    }
    int nAvail = m_nSize - m_nPosition;
    int n = nCount < nAvail ? nCount : nAvail;
    std::memcpy(pBuffer, m_pData + m_nPosition, n);
    m_nPosition += n;
    return n;
}

int MemStream::write(int nCount, const void* pBuffer) {
    ORV_TRACE("MemStream::write");
    // Comparing with INT_MAX - m_nPosition keeps the sum below from overflowing.
    if (m_nMode != kModeWrite || nCount <= 0 || m_nPosition < 0 || nCount > INT_MAX - m_nPosition) {
        return 0;
    }
    int nEnd = m_nPosition + nCount;
    if (nEnd >= m_nSize) {
        // An end that just meets the capacity also grows the buffer: a write ending at 32768 in
        // 32768 bytes reallocates to 32768 * 1.75 + 1 = 57345.
        if (nEnd >= m_nCapacity) {
            long long nNew =
                m_nCapacity == 0 ? kInitialCapacity : static_cast<long long>(m_nCapacity * 1.75 + 1);
            if (nNew < nEnd) {
                nNew = nEnd;
            }
            if (nNew > INT_MAX) {
                nNew = INT_MAX;
            }
            char* pNew = new char[nNew];
            if (m_nSize > 0) {
                std::memcpy(pNew, m_pData, m_nSize);
            }
            delete[] m_pData;
            m_pData = pNew;
            m_nCapacity = static_cast<int>(nNew);
        }
        // Bytes skipped by a seek past the end are zeros, never leftovers of the allocator.
        if (m_nPosition > m_nSize) {
            std::memset(m_pData + m_nSize, 0, m_nPosition - m_nSize);
        }
        m_nSize = nEnd;
    }
    std::memcpy(m_pData + m_nPosition, pBuffer, nCount);
    m_nPosition = nEnd;
    return nCount;
}

// The reader borrows the current buffer and size, so use it only while this stream lives and
// before a write reallocates; bytes appended later stay outside its size.
MemStream* MemStream::createReader() {
    ORV_TRACE("MemStream::createReader");
    return new MemStream(m_pData, m_nSize);
}

} // namespace ORV
