// Helpers for tests of byte streams: byte strings written in hex, the bytes a MemStream holds,
// and a scripted stream that misbehaves in controlled ways (partial reads, refused writes).
#pragma once

#include "orv2/memstream.h"
#include "orv2/stream.h"
#include "support/exception_text.h"

#include <functional>
#include <string>

namespace qoxtest {

// Bytes from hex text; blanks between digit pairs are ignored ("12 03 61").
std::string fromHex(const std::string& sHex);
// Upper-case hex of the bytes, pairs separated by blanks.
std::string toHex(const std::string& sBytes);
// The valid bytes of a memory stream.
std::string bytesOf(ORV::MemStream& stream);

// A stream over a byte string with knobs for the failures real streams show. Reads hand out at
// most nReadPiece bytes per call; writes accept bytes until nWriteLimit have been taken.
class ScriptedStream : public ORV::Stream {
public:
    explicit ScriptedStream(const std::string& sData = std::string(), int nMode = kModeRead);
    ~ScriptedStream() override;

    int read(int nCount, void* pBuffer) override;
    int write(int nCount, const void* pBuffer) override;
    int tell() override { return m_nPosition; }
    void seek(int nPosition) override { m_nPosition = nPosition; }
    int size() override { return static_cast<int>(m_sData.size()); }
    bool hasMode(int nMode) override { return (nMode & m_nMode) == nMode; }

    // Most bytes one read call hands out.
    void setReadPiece(int n) { m_nReadPiece = n; }
    // Total bytes writes accept; later bytes are refused.
    void setWriteLimit(int n) { m_nWriteLimit = n; }
    const std::string& data() const { return m_sData; }
    int getWriteCalls() const { return m_nWriteCalls; }
    // Set to true by the destructor when not null.
    void setDeletedFlag(bool* pFlag) { m_pDeleted = pFlag; }

private:
    std::string m_sData; // the bytes read or written so far
    int m_nMode;         // hasMode bits
    int m_nPosition;     // next byte read
    int m_nReadPiece;    // most bytes per read call
    int m_nWriteLimit;   // total bytes writes accept
    int m_nWriteCalls;   // number of write calls
    bool* m_pDeleted;    // raised by the destructor
};

} // namespace qoxtest
