// Reads arbitrary text as a token file: every line and token, then the same text as a table.
// The reader's own errors (a line with too few tokens for the table) are ORV exceptions.
// Invariants: lines come trimmed and non-empty with rising line numbers no higher than the
// text's count of CR and LF; tokens are non-empty, hold no blank, tab, CR or LF, and joined
// with single blanks they give joinTokens(0).
#include "orv2/tokenfilereader.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    int nBreaks = 0;
    for (const char* p = sText.c_str(); *p != '\0'; ++p) {
        nBreaks += *p == '\r' || *p == '\n' ? 1 : 0;
    }
    try {
        ORV::TokenFileReader reader(sText.c_str());
        int nLastLine = -1;
        while (!reader.isEmpty()) {
            reader.nextLine();
            std::string sLine = reader.getLine().c_str();
            qoxfuzz::check(!sLine.empty() && !isBlank(sLine.front()) && !isBlank(sLine.back()));
            qoxfuzz::check(reader.getLineNumber() > nLastLine && reader.getLineNumber() <= nBreaks);
            nLastLine = reader.getLineNumber();
            ORV::List<ORV::String>& lTokens = reader.getTokens();
            std::string sJoined;
            for (int i = 0; i < lTokens.getLength(); ++i) {
                std::string sToken = lTokens[i].c_str();
                qoxfuzz::check(!sToken.empty());
                for (char c : sToken) {
                    qoxfuzz::check(!isBlank(c));
                }
                sJoined += (i > 0 ? " " : "") + sToken;
            }
            qoxfuzz::check(sJoined == reader.joinTokens(0).c_str());
        }
    } catch (const ORV::Exception&) {
    }
    try {
        ORV::TokenFileReader tableReader(sText.c_str());
        ORV::Hash<ORV::String, ORV::String> table = tableReader.readAsHash();
        (void)table.getKeys().getLength();
    } catch (const ORV::Exception&) {
    }
    return 0;
}
