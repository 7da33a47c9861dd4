// Reads arbitrary text as a token file: every line and token, then the same text as a table.
// The reader's own errors (a line with too few tokens for the table) are ORV exceptions.
#include "orv2/tokenfilereader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    volatile int nTotal = 0;
    try {
        ORV::TokenFileReader reader(sText.c_str());
        while (!reader.isEmpty()) {
            reader.nextLine();
            ORV::List<ORV::String>& lTokens = reader.getTokens();
            for (int i = 0; i < lTokens.getLength(); ++i) {
                nTotal = nTotal + lTokens[i].length();
            }
            nTotal = nTotal + reader.joinTokens(1).length() + reader.getLineNumber();
        }
    } catch (const ORV::Exception&) {
    }
    try {
        ORV::TokenFileReader tableReader(sText.c_str());
        ORV::Hash<ORV::String, ORV::String> table = tableReader.readAsHash();
        nTotal = nTotal + table.getKeys().getLength();
    } catch (const ORV::Exception&) {
    }
    return 0;
}
