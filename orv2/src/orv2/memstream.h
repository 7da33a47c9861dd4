// A stream over bytes in memory, in one of two modes:
//  - write mode (the default constructor): a growable buffer the stream owns; it can also be
//    read from its position on;
//  - read mode: a view over foreign bytes, which are neither copied nor owned and must outlive
//    the view; a view is never written to.
#pragma once

#include "orv2/stream.h"

namespace ORV {

class MemStream : public Stream {
public:
    // An empty write-mode stream; nothing is allocated until the first write.
    MemStream();
    // A read-mode view over nSize bytes at pData.
    MemStream(const void* pData, int nSize);
    // Frees the buffer in write mode.
    ~MemStream() override;
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;

    // Copies the bytes from the position on, at most to the end; returns how many (0 at or past
    // the end, and for a position below 0).
    int read(int nCount, void* pBuffer) override;
    // Write mode: stores the bytes at the position, growing the buffer when the end reaches the
    // capacity (to 32768 bytes at first, then by 1.75, at least to what the write needs); a gap
    // left by seeking past the end reads as zero bytes. Returns nCount. A read view or a
    // position below 0 accepts nothing and returns 0.
    int write(int nCount, const void* pBuffer) override;
    int tell() override { return m_nPosition; }
    // Any position is taken; reads and writes check it.
    void seek(int nPosition) override { m_nPosition = nPosition; }
    int size() override { return m_nSize; }
    // A write-mode stream answers true to kModeWrite only, a view to kModeRead only.
    bool hasMode(int nMode) override { return (nMode & m_nMode) == nMode; }

    // The bytes; size() of them are valid.
    char* getData() { return m_pData; }
    // A new read-mode view (reference count 0) over this stream's bytes; valid while this stream
    // lives and does not grow.
    MemStream* createReader();
    // Bytes allocated (write mode) or the view's size.
    int getCapacity() const { return m_nCapacity; }

private:
    int m_nCapacity; // bytes allocated (write mode) or the view's size (read mode)
    int m_nSize;     // bytes of valid data
    int m_nPosition; // next byte read or written
    char* m_pData;   // the bytes: owned in write mode, foreign in read mode
    int m_nMode;     // kModeWrite (owns m_pData), kModeRead (a view), 0 after destruction
};

} // namespace ORV
