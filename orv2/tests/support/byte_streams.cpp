/*
 * Turns bytes into hex text and back, and implements a stream over a string that cuts reads and
 * writes short on demand. Reading moves a position through the string while writing appends to its
 * end, so the two do not disturb each other.
 */
#include "support/byte_streams.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace qoxtest {

std::string fromHex(const std::string& sHex) {
    std::string sBytes;
    std::string sDigits;
    for (char c : sHex) {
        if (c == ' ') {
            continue;
        }
        sDigits += c;
        if (sDigits.size() == 2) {
            // Two digits make one byte; a single digit left at the end of the text is dropped.
            sBytes += static_cast<char>(std::stoi(sDigits, nullptr, 16));
            sDigits.clear();
        }
    }
    return sBytes;
}

std::string toHex(const std::string& sBytes) {
    std::string sHex;
    char pPair[4];
    // Unsigned, because a negative char would be widened and print as FFFFFFFE and not FE.
    for (unsigned char c : sBytes) {
        std::snprintf(pPair, sizeof pPair, "%02X", c);
        if (!sHex.empty()) {
            sHex += ' ';
        }
        sHex += pPair;
    }
    return sHex;
}

std::string bytesOf(ORV::MemStream& stream) {
    // A std::string must not be built from a null pointer.
    return std::string(stream.getData() != nullptr ? stream.getData() : "",
                       static_cast<std::size_t>(stream.size()));
}

ScriptedStream::ScriptedStream(const std::string& sData, int nMode)
    : m_sData(sData), m_nMode(nMode), m_nPosition(0), m_nReadPiece(INT_MAX), m_nWriteLimit(INT_MAX),
      m_nWriteCalls(0), m_pDeleted(nullptr) {}

ScriptedStream::~ScriptedStream() {
    if (m_pDeleted != nullptr) {
        *m_pDeleted = true;
    }
}

int ScriptedStream::read(int nCount, void* pBuffer) {
    // Negative after a seek past the end; the read then returns 0.
    int nLeft = static_cast<int>(m_sData.size()) - m_nPosition;
    int n = nCount;
    if (n > nLeft) {
        n = nLeft;
    }
    if (n > m_nReadPiece) {
        n = m_nReadPiece;
    }
    if (n <= 0) {
        return 0;
    }
    std::memcpy(pBuffer, m_sData.data() + m_nPosition, n);
    m_nPosition += n;
    return n;
}

int ScriptedStream::write(int nCount, const void* pBuffer) {
    // Refused calls count too.
    ++m_nWriteCalls;
    // The limit covers the whole string, including bytes given to the constructor: with limit 4
    // and 2 bytes held, a write of 3 takes 2.
    int nRoom = m_nWriteLimit - static_cast<int>(m_sData.size());
    int n = nCount < nRoom ? nCount : nRoom;
    if (n <= 0) {
        return 0;
    }
    m_sData.append(static_cast<const char*>(pBuffer), n);
    return n;
}

} // namespace qoxtest
