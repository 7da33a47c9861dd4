/*
 * Cuts a whole text into cleaned lines up front, then hands them out one at a time as tokens. Both
 * constructors end in parse, which fills two parallel lists, the lines and their numbers; nextLine
 * takes the front entry of each and splits the line, and joinTokens and readAsHash work on the
 * resulting tokens.
 */
#include "orv2/tokenfilereader.h"

#include <vector>

#include "orv2/error.h"
#include "orv2/stream.h"

namespace ORV {

TokenFileReader::TokenFileReader(const char* sChunk) : m_nLineNumber(0) {
    ORV_TRACE("TokenFileReader::TokenFileReader");
    ORV_ASSERT(sChunk);
    parse(sChunk);
}

TokenFileReader::TokenFileReader(Stream* pFile) : m_nLineNumber(0) {
    ORV_TRACE("TokenFileReader::TokenFileReader");
    ORV_ASSERT(pFile);
    int nSize = pFile->size();
    if (nSize < 0) {
        nSize = 0;
    }
    // The extra byte holds the terminator, since parse takes a C string.
    std::vector<char> buffer(static_cast<size_t>(nSize) + 1);
    int nRead = nSize > 0 ? pFile->read(nSize, buffer.data()) : 0;
    // A short read (the stream was not at its start, or it failed) keeps only what arrived.
    if (nRead < 0) {
        nRead = 0;
    }
    buffer[static_cast<size_t>(nRead)] = 0;
    parse(buffer.data());
}

void TokenFileReader::parse(const char* sText) {
    ORV_TRACE("TokenFileReader::parse");
    List<String> lPieces = String(sText).split("\r\n");
    for (int i = 0; i < lPieces.getLength(); ++i) {
        String s = lPieces[i];
        int nComment = -1;
        for (int nPos = s.findChar('#'); nPos >= 0; nPos = s.findChar('#', nPos + 1)) {
            if (nPos == 0 || s[nPos - 1] != '\\') {
                nComment = nPos;
                break;
            }
        }
        // The comment is cut before escapes are resolved, or an escaped '#' would start one: a\#b
        // # c is cut to a\#b and then becomes a#b.
        if (nComment >= 0) {
            s = s.left(nComment);
        }
        s = s.replaceAll("\\#", "#").trim();
        if (s.length() > 0) {
            m_lLines.append(s);
            m_lLineNumbers.append(i);
        }
    }
    m_sLine = "";
    m_nLineNumber = 0;
}

void TokenFileReader::nextLine() {
    ORV_TRACE("TokenFileReader::nextLine");
    // removeAt checks the index, so an exhausted reader throws the list's range error.
    m_sLine = m_lLines.removeAt(0);
    m_nLineNumber = m_lLineNumbers.removeAt(0);
    m_lTokens = m_sLine.split(" \t");
}

String TokenFileReader::joinTokens(int nFirst) {
    ORV_TRACE("TokenFileReader::joinTokens");
    String sResult;
    for (int i = nFirst; i < m_lTokens.getLength(); ++i) {
        if (i > nFirst) {
            sResult += " ";
        }
        sResult += m_lTokens[i];
    }
    return sResult;
}

Hash<String, String> TokenFileReader::readAsHash() {
    ORV_TRACE("TokenFileReader::readAsHash");
    Hash<String, String> table(97);
    while (!isEmpty()) {
        nextLine();
        // When a one-token line throws here it is already the current line, so getLineNumber()
        // gives its number.
        table.set(m_lTokens[0], m_lTokens[1]);
    }
    return table;
}

} // namespace ORV
