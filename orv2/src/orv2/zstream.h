// A zlib filter over another stream: over a readable source it inflates, over a writable one it
// deflates (the zlib format: header and Adler-32 trailer). Compressed bytes pass through one
// inline 4096-byte buffer. The source is borrowed unless setOwnsStream(true).
//
// Damaged compressed data is an error, not a short read: zlib's data errors (a bad header, a
// bad code, a distance too far back, and the Adler-32 trailer not matching what was inflated)
// throw BadStreamFormatException. A reader that takes a known number of bytes has not reached
// the trailer yet; checkEnd then proves that the data ends there, whole and with its checksum.
//
// A reading ZStream reads ahead; its destructor seeks the source back over the bytes it read
// but did not use, so the source can go on being read right after the compressed data. A
// writing ZStream completes the compressed data in finish() or, failing that, its destructor.
#pragma once

#include "orv2/stream.h"

#include <zlib.h>

namespace ORV {

class ZStream : public Stream {
public:
    // Level -1 means getDefaultLevel(); other levels must lie in 0..9 (AssertFailException).
    // Throws FatalErrorException for a source that can both read and write and when zlib cannot
    // start ("zlib init filed : %d").
    explicit ZStream(Stream* pSource, int nLevel = -1);
    // Reading: seeks the source back over unused read-ahead. Writing: finish(). Then deletes the
    // source when owned. Failures here are swallowed; call finish() to see them.
    ~ZStream() override;
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    // Inflates up to nCount bytes; returns how many arrived: fewer at the end of the compressed
    // data and when the source ends early. Damaged data throws BadStreamFormatException
    // "ZStream::read : damaged data (<zlib's reason>)", also when the trailer's checksum does
    // not match; the bytes inflated before the damage are then lost to the caller.
    int read(int nCount, void* pBuffer) override;
    // Deflates nCount bytes and hands what comes out to the source; returns nCount. Throws
    // FatalErrorException when zlib fails or the source accepts fewer bytes than it was given.
    int write(int nCount, const void* pBuffer) override;
    // Uncompressed bytes read or written so far.
    int tell() override { return m_nTotal; }
    // Always throws FatalErrorException "ORV::ZStream : Positioning not implemented".
    void seek(int nPosition) override;
    // The source's size: compressed bytes, not the uncompressed size.
    int size() override { return m_pStream->size(); }
    bool hasMode(int nMode) override { return m_pStream->hasMode(nMode); }

    // Writing: compresses what is left and ends the zlib data; later calls do nothing. Throws
    // FatalErrorException when zlib fails or the source does not accept the output. Reading:
    // does nothing.
    virtual void finish();
    // Reading: the compressed data must end where the reads so far stopped: inflates on through
    // the end of the data and its checksum. Throws BadStreamFormatException "ZStream::checkEnd :
    // <reason>" when more uncompressed bytes follow, when the source ends before the data does
    // (a cut stream, a missing checksum) and, as read does, on damaged data. Writing: nothing.
    void checkEnd();
    // Reading: the end of the compressed data was reached and its checksum matched.
    bool isAtEnd() const { return m_bAtEnd; }

    Stream* getStream() const { return m_pStream; }
    void setOwnsStream(bool bOwnsStream) { m_bOwnsStream = bOwnsStream; }
    // 9; used for level -1.
    static int getDefaultLevel() { return 9; }

private:
    // Hands the nCount compressed bytes at the start of m_pBuffer to the source.
    void flushToSource(int nCount, const char* pWho);
    // Refills the input from the source when zlib holds none; false when the source has no more.
    bool fillInput();
    // One inflate call; notes the end of the data, and throws for zlib's errors as pWho.
    int inflateStep(const char* pWho);

    Stream* m_pStream;             // the wrapped stream
    bool m_bOwnsStream;            // the destructor deletes m_pStream
    z_stream m_zs;                 // zlib's state
    unsigned char m_pBuffer[4096]; // compressed bytes read ahead (inflating) or to be written (deflating)
    int m_nTotal;                  // uncompressed bytes passed through so far
    bool m_bReading;               // inflating (else deflating)
    bool m_bFinished;              // writing: the zlib data has been completed
    bool m_bAtEnd;                 // reading: the data ended with a matching checksum
};

} // namespace ORV
