/*
 * Moves bytes through zlib between the caller's memory and a wrapped stream, in one direction that
 * the constructor fixes from the stream's mode. When reading, read() and checkEnd() loop over
 * fillInput(), which supplies compressed bytes, and inflateStep(), which turns zlib's result into
 * a return value or an exception. When writing, write() and finish() deflate into the same buffer
 * and empty it through flushToSource() after each step. The zlib state lives across calls, so
 * input left over from one read serves the next.
 */
#include "orv2/zstream.h"

#include <cstring>

namespace ORV {

namespace {

// Must not exceed the size of m_pBuffer in the header: both the source reads and deflate's output
// are allowed to fill this many bytes there.
const int kBufferSize = 4096;

// zlib's own words for an error, or a stand-in when it gives none.
const char* zlibReason(const z_stream& zs, int nErr) {
    if (zs.msg != nullptr) {
        return zs.msg;
    }
    switch (nErr) {
    case Z_NEED_DICT:
        return "a preset dictionary is needed";
    case Z_MEM_ERROR:
        return "out of memory";
    default:
        return "invalid data";
    }
}

} // namespace

ZStream::ZStream(Stream* pSource, int nLevel)
    : m_pStream(pSource), m_bOwnsStream(false), m_nTotal(0), m_bReading(false), m_bFinished(false),
      m_bAtEnd(false) {
    ORV_TRACE("ZStream::ZStream");
    ORV_ASSERT(m_pStream);
    // Checked before zlib allocates anything, because the destructor does not run for an object
    // whose constructor throws.
    if (m_pStream->hasMode(kModeRead) && m_pStream->hasMode(kModeWrite)) {
        ORV_THROW(FatalErrorException, "ORV::ZStream : Bidirectional streams not supported");
    }
    // Null allocator fields make zlib use its own default allocation, and inflateInit also looks
    // at the input fields, so all of them must be set before the init call.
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
                // If the source delivered 4096 bytes and the compressed data ended after 1000,
                // avail_in is 3096 and the source goes back from 4096 to 1000.
                m_pStream->seek(m_pStream->tell() - static_cast<int>(m_zs.avail_in));
            } catch (...) {
                // A source that cannot seek stays where the read-ahead left it.
            }
        }
        inflateEnd(&m_zs);
    } else {
        try {
            // Has to come before deflateEnd() and before the source is deleted, since it needs
            // both. In a destructor this call reaches ZStream's own finish(), even if a derived
            // class overrides it.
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
    // total_out counts over the whole life of the stream, so only the difference from this value
    // belongs to the current call.
    uLong nBefore = m_zs.total_out;
    // Ends at the end of the data, when nCount bytes arrived and when the source ends before the
    // data does (what arrived is handed out).
    while (!m_bAtEnd && fillInput()) {
        int nErr = inflateStep("ZStream::read");
        int nProduced = static_cast<int>(m_zs.total_out - nBefore);
        // Z_BUF_ERROR means that inflate made no progress. With no input left the next fillInput()
        // can help; with input still waiting another round would change nothing, so the loop
        // stops.
        if (nProduced >= nCount || (nErr == Z_BUF_ERROR && m_zs.avail_in > 0)) {
            break;
        }
    }
    int nProduced = static_cast<int>(m_zs.total_out - nBefore);
    // Not reached when inflateStep() throws, so tell() does not count the bytes of a failed read.
    m_nTotal += nProduced;
    return nProduced;
}

void ZStream::checkEnd() {
    ORV_TRACE("ZStream::checkEnd");
    if (!m_bReading) {
        return;
    }
    Bytef cExtra = 0;
    while (!m_bAtEnd) {
        if (!fillInput()) {
            ORV_THROW(BadStreamFormatException,
                      "ZStream::checkEnd : the data ends early (its end or its checksum is missing)");
        }
        // One byte of room is enough to tell the cases apart: if inflate fills it, uncompressed
        // data remains; if only the trailer is left, total_out stays put and m_bAtEnd ends the
        // loop.
        m_zs.next_out = &cExtra;
        m_zs.avail_out = 1;
        uLong nBefore = m_zs.total_out;
        int nErr = inflateStep("ZStream::checkEnd");
        if (m_zs.total_out != nBefore) {
            ORV_THROW(BadStreamFormatException, "ZStream::checkEnd : more data follows");
        }
        if (nErr == Z_BUF_ERROR && m_zs.avail_in > 0) {
            ORV_THROW(BadStreamFormatException, "ZStream::checkEnd : the data does not end");
        }
    }
}

bool ZStream::fillInput() {
    // next_in points into m_pBuffer, so refilling before zlib has used up everything would
    // overwrite unread bytes.
    if (m_zs.avail_in > 0) {
        return true;
    }
    int nGot = m_pStream->read(kBufferSize, m_pBuffer);
    if (nGot <= 0) {
        return false;
    }
    m_zs.next_in = m_pBuffer;
    m_zs.avail_in = static_cast<uInt>(nGot);
    return true;
}

int ZStream::inflateStep(const char* pWho) {
    int nErr = inflate(&m_zs, Z_FULL_FLUSH);
    if (nErr == Z_STREAM_END) {
        m_bAtEnd = true;
    } else if (nErr == Z_DATA_ERROR || nErr == Z_NEED_DICT) {
        ORV_THROW(BadStreamFormatException,
                  String::format("%s : damaged data (%s)", pWho, zlibReason(m_zs, nErr)).c_str());
    } else if (nErr != Z_OK && nErr != Z_BUF_ERROR) {
        ORV_THROW(BadStreamFormatException,
                  String::format("%s : zlib error %d (%s)", pWho, nErr, zlibReason(m_zs, nErr)).c_str());
    }
    // Z_BUF_ERROR is returned rather than thrown because it can simply mean that more input is
    // needed; the callers judge it by avail_in.
    return nErr;
}

void ZStream::flushToSource(int nCount, const char* pWho) {
    // An empty step is normal: deflate often keeps small input to itself and puts nothing out yet.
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
    // Each round offers an empty buffer, so input whose output exceeds 4096 bytes takes several
    // rounds. Output that zlib still holds when the input is used up comes out in a later write()
    // or in finish().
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
    // next_in may still point at the memory of the last write(), which belongs to the caller.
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
        // Z_OK here means the buffer was too small for the rest, so another round follows. The
        // flush comes before this test so that the last piece, with the trailer, also reaches the
        // source.
        if (nErr == Z_STREAM_END) {
            return;
        }
    }
}

} // namespace ORV
