#include "orv2/zstream.h"

#include <cstring>

namespace ORV {

namespace {

const int kBufferSize = 4096;

} // namespace

ZStream::ZStream(Stream* pSource, int nLevel)
    : m_pStream(pSource), m_bOwnsStream(false), m_nTotal(0), m_bReading(false), m_bFinished(false) {
    ORV_TRACE("ZStream::ZStream");
    ORV_ASSERT(m_pStream);
    if (m_pStream->hasMode(kModeRead) && m_pStream->hasMode(kModeWrite)) {
        ORV_THROW(FatalErrorException, "ORV::ZStream : Bidirectional streams not supported");
    }
    std::memset(&m_zs, 0, sizeof m_zs);
    if (nLevel == -1) {
        nLevel = getDefaultLevel();
    }
    ORV_ASSERT(nLevel >= 0);
    ORV_ASSERT(nLevel <= 9);
    m_bReading = m_pStream->hasMode(kModeRead);
    int nErr = m_bReading ? inflateInit(&m_zs) : deflateInit(&m_zs, nLevel);
    if (nErr != Z_OK) {
        ORV_THROW(FatalErrorException, String::format("zlib init filed : %d", nErr).c_str());
    }
    m_nTotal = 0;
}

ZStream::~ZStream() {
    if (m_bReading) {
        if (m_zs.avail_in > 0) {
            try {
                m_pStream->seek(m_pStream->tell() - static_cast<int>(m_zs.avail_in));
            } catch (...) {
                // A source that cannot seek stays where the read-ahead left it.
            }
        }
        inflateEnd(&m_zs);
    } else {
        try {
            finish();
        } catch (...) {
            // Destructors cannot report; callers that care call finish() first.
        }
        deflateEnd(&m_zs);
    }
    if (m_bOwnsStream) {
        delete m_pStream;
    }
    m_pStream = nullptr;
}

int ZStream::read(int nCount, void* pBuffer) {
    ORV_TRACE("ZStream::read");
    if (nCount <= 0 || !m_bReading) {
        return 0;
    }
    m_zs.next_out = static_cast<Bytef*>(pBuffer);
    m_zs.avail_out = static_cast<uInt>(nCount);
    uLong nBefore = m_zs.total_out;
    for (;;) {
        if (m_zs.avail_in == 0) {
            int nGot = m_pStream->read(kBufferSize, m_pBuffer);
            if (nGot <= 0) {
                // The source ended before the compressed data did: hand out what arrived.
                int nProduced = static_cast<int>(m_zs.total_out - nBefore);
                m_nTotal += nProduced;
                return nProduced;
            }
            m_zs.next_in = m_pBuffer;
            m_zs.avail_in = static_cast<uInt>(nGot);
        }
        int nErr = inflate(&m_zs, Z_FULL_FLUSH);
        int nProduced = static_cast<int>(m_zs.total_out - nBefore);
        if (nProduced >= nCount || nErr != Z_OK) {
            m_nTotal += nProduced;
            return nProduced;
        }
    }
}

void ZStream::flushToSource(int nCount, const char* pWho) {
    if (nCount <= 0) {
        return;
    }
    int nWritten = m_pStream->write(nCount, m_pBuffer);
    if (nWritten != nCount) {
        ORV_THROW(FatalErrorException,
                  String::format("%s : the target accepted %d of %d compressed bytes", pWho, nWritten, nCount)
                      .c_str());
    }
}

int ZStream::write(int nCount, const void* pBuffer) {
    ORV_TRACE("ZStream::write");
    if (nCount <= 0) {
        return 0;
    }
    if (m_bReading) {
        return 0;
    }
    m_zs.next_in = static_cast<Bytef*>(const_cast<void*>(pBuffer));
    m_zs.avail_in = static_cast<uInt>(nCount);
    while (m_zs.avail_in > 0) {
        m_zs.next_out = m_pBuffer;
        m_zs.avail_out = kBufferSize;
        int nErr = deflate(&m_zs, Z_NO_FLUSH);
        if (nErr != Z_OK) {
            m_zs.avail_in = 0;
            ORV_THROW(FatalErrorException,
                      String::format("ZStream::write : nErr = %d trying to deflate %d bytes", nErr, nCount)
                          .c_str());
        }
        flushToSource(kBufferSize - static_cast<int>(m_zs.avail_out), "ZStream::write");
    }
    m_nTotal += nCount;
    return nCount;
}

void ZStream::seek(int nPosition) {
    ORV_TRACE("ZStream::seek");
    ORV_THROW(FatalErrorException, "ORV::ZStream : Positioning not implemented");
}

void ZStream::finish() {
    ORV_TRACE("ZStream::finish");
    if (m_bReading || m_bFinished) {
        return;
    }
    // Whatever happens below, the data is not finished twice (the destructor calls this again).
    m_bFinished = true;
    m_zs.next_in = nullptr;
    m_zs.avail_in = 0;
    for (;;) {
        m_zs.next_out = m_pBuffer;
        m_zs.avail_out = kBufferSize;
        int nErr = deflate(&m_zs, Z_FINISH);
        if (nErr != Z_OK && nErr != Z_STREAM_END) {
            ORV_THROW(FatalErrorException, String::format("ZStream::finish : nErr = %d", nErr).c_str());
        }
        flushToSource(kBufferSize - static_cast<int>(m_zs.avail_out), "ZStream::finish");
        if (nErr == Z_STREAM_END) {
            return;
        }
    }
}

} // namespace ORV
