// Feeds arbitrary bytes to String's escaping, UTF-8 stepping, substrings and splitting, and checks
// the invariants that hold for any text: escaping is NUL-free and reversible, character pointers
// stay inside the text, a text splits back into its halves.
#include "fuzz_support.h"
#include "orv2/list_impl.h"
#include "orv2/memstream.h"
#include "orv2/str.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace ORV;
using qoxfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    // The loop further down builds whole-text strings for each character, so its work grows with
    // the square of the length; this limit bounds it.
    if (nSize > 4096) {
        return 0;
    }
    const char* pBytes = reinterpret_cast<const char*>(pData);
    int nBytes = static_cast<int>(nSize);

    String sEscaped = String::escapeBinary(pBytes, nBytes);
    // The escaped form takes one or two characters per byte, so 3 bytes must give between 3 and 6.
    check(sEscaped.length() >= nBytes && sEscaped.length() <= 2 * nBytes);
    SmartPtr<MemStream> pBack(String::unescapeBinary(sEscaped.c_str()));
    // Empty input skips memcmp, whose pointers must be valid even for a length of zero.
    check(pBack->size() == nBytes && (nBytes == 0 || std::memcmp(pBack->getData(), pBytes, nSize) == 0));

    std::string sText(pBytes, nSize);
    // Building from a C string ends the text at the first NUL, so s can be shorter than the input
    // and the checks below measure against s.length(), not nBytes.
    String s(sText.c_str());
    const char* pStart = s.c_str();
    const char* pEnd = pStart + s.length();
    int nChars = s.utf8Length();
    check(nChars <= s.length());
    // The range goes one step past each end: for "ab" it is -1 to 3, and utf8Ptr must keep the
    // pointer within the text for both strays.
    for (int i = -1; i <= nChars + 1; ++i) {
        const char* p = s.utf8Ptr(i);
        check(p >= pStart && p <= pEnd);
        if (i >= 0) {
            check((p == pEnd) == (i >= nChars));
            check(s.utf8Left(i) + s.utf8StartingAt(i) == s);
            check(s.left(i) + s.startingAt(i) == s);
        }
    }
    // Both numbers come from the input and lie in 0..15, so they may well point past the end of a
    // short text.
    int nFrom = nSize > 0 ? pData[0] % 16 : 0;
    int nTo = nSize > 1 ? pData[1] % 16 : 0;
    check(s.mid(nFrom, nTo).length() <= s.length());
    check(s.utf8Mid(nFrom, nTo).utf8Length() <= nChars);
    check(s.utf8Right(nTo).length() <= s.length());

    List<String> lParts = s.split(" \n");
    for (int i = 0; i < lParts.getLength(); ++i) {
        check(lParts.get(i).length() > 0 && lParts.get(i).findFirstOf(" \n") < 0);
    }
    List<String> lTokens = s.tokenize(List<String>(String(" \t")), "\n");
    String sJoined;
    for (int i = 0; i < lTokens.getLength(); ++i) {
        check(lTokens.get(i).length() > 0);
        // Unlike split above, tokenize must lose nothing: the tokens in order have to give back
        // the whole text, separators included.
        sJoined += lTokens.get(i);
    }
    check(sJoined == s);
    String sTwice = s.replaceAll("a", "aa");
    // Removing every "a" shortens the text by the number of "a"s, and doubling them lengthens it
    // by the same number. For "banana" that is 6 + 6 - 3 = 9.
    check(sTwice.length() == s.length() + s.length() - s.replaceAll("a", "").length());
    return 0;
}
