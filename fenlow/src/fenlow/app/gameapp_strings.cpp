// GameApp: the string table (its two file forms, lookups, checked formatting) and the
// language packs.
#include "fenlow/app/gameapp.h"

#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/resource.h"
#include "orv2/xml.h"

#include <cstdarg>
#include <cstring>

using ORV::Hash;
using ORV::List;
using ORV::String;

namespace {

// The four escapes of a value, each replaced everywhere before the next: "\n", "\r", "\t" and
// then "\\" (so "\\n" comes out as a backslash and a line feed).
String unescapeValue(const String& sValue) {
    return sValue.replaceAll("\\n", "\n")
        .replaceAll("\\r", "\r")
        .replaceAll("\\t", "\t")
        .replaceAll("\\\\", "\\");
}

// The line up to its comment, with every "\#" before the comment turned into "#". One pass
// from the left, so that a "#" made from an escape never starts a comment.
String cutComment(const char* pLine, int nLength) {
    // Example: "50\# off # note" gives "50# off ". The blank before the comment stays, since
    // nothing here trims.
    String sOut;
    for (int i = 0; i < nLength; ++i) {
        // Only a backslash directly before "#" is consumed. Any other backslash is copied as it
        // is, because unescapeValue still has to see it.
        if (pLine[i] == '\\' && i + 1 < nLength && pLine[i + 1] == '#') {
            sOut += '#';
            ++i;
        } else if (pLine[i] == '#') {
            break;
        } else {
            sOut += pLine[i];
        }
    }
    return sOut;
}

// Leading spaces and tabs of s removed.
String skipSpacesAndTabs(const String& s) {
    int i = 0;
    while (i < s.length() && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    return s.startingAt(i);
}

// One line of the text form into the table; sPrevKey is the last key that was not ".".
void loadStringLine(const String& sRaw, Hash<String, String>& table, String& sPrevKey) {
    String sLine = cutComment(sRaw.c_str(), sRaw.length());
    // A blank or comment-only line leaves sPrevKey alone, so a "." line may still continue the
    // entry above it.
    if (sLine.trim().length() == 0) {
        return;
    }
    sLine = sLine.trimLeft();
    // The key ends at the first space or tab. With no separator the whole line is the key and its
    // value is empty. Trailing blanks of the value are kept.
    int nSep = sLine.findFirstOf(" \t");
    // Keys are stored in upper case because getString and hasString fold the key they are given in
    // the same way.
    String sKey = (nSep < 0 ? sLine : sLine.left(nSep)).toUpper().trim();
    String sValue = nSep < 0 ? String() : skipSpacesAndTabs(sLine.startingAt(nSep + 1));
    ORV_ASSERT(sKey != "");
    // Unescaping comes after the blanks are cut, so a value that starts with "\t" or "\n" keeps
    // that tab or line feed.
    sValue = unescapeValue(sValue);
    // A "." line is joined to the previous value with nothing between. Its own leading blanks are
    // gone by now, so "HELP Press " followed by ". any key" needs the blank at the end of the
    // first line to give "Press any key".
    if (sKey == ".") {
        String sJoined = table.get(sPrevKey) + sValue;
        table.set(sPrevKey, sJoined);
        return;
    }
    table.set(sKey, sValue);
    sPrevKey = sKey;
}

// The argument one printf conversion consumes, read from p (just after its "%"): 'i' int, 'l'
// long, 'q' long long, 'f' double, 's' text, '%' none, 0 for anything this code never passes
// or that the format cannot take safely. p is left after the conversion.
char readConversion(const char*& p) {
    // The test for 0 must come first, since strchr also finds the terminator of its set. "*" is
    // not accepted as a width or a precision, because it would consume an int of its own; it ends
    // up as an unknown conversion below.
    while (*p != 0 && std::strchr("-+ #0'", *p) != nullptr) {
        ++p;
    }
    while (*p >= '0' && *p <= '9') {
        ++p;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            ++p;
        }
    }
    int nLongs = 0;
    bool bHalf = false;
    for (;; ++p) {
        if (*p == 'l') {
            ++nLongs;
        } else if (*p == 'h') {
            bHalf = true;
        } else if (*p == 'z' || *p == 'j') {
            nLongs = 2;
        } else {
            break;
        }
    }
    char c = *p;
    // The text ended inside a conversion. p stays on the terminator and is not moved past the end.
    if (c == 0) {
        return 0;
    }
    ++p;
    if (c == '%') {
        return nLongs == 0 && !bHalf ? '%' : 0;
    }
    // Example: "%05d" takes "0" as a flag and "5" as the width and gives 'i', while "%lld" counts
    // two 'l' and gives 'q'.
    if (std::strchr("diouxX", c) != nullptr) {
        if (nLongs > 2 || (bHalf && nLongs > 0)) {
            return 0;
        }
        return nLongs == 0 ? 'i' : (nLongs == 1 ? 'l' : 'q');
    }
    // A char is promoted to int when passed through "...", so it counts as 'i'.
    if (c == 'c') {
        return nLongs == 0 && !bHalf ? 'i' : 0;
    }
    // One 'l' changes nothing for printf, where "%lf" and "%f" both take a double. "L" is not
    // among the length letters above, so a long double is refused.
    if (std::strchr("fFeEgGaA", c) != nullptr) {
        return nLongs <= 1 && !bHalf ? 'f' : 0;
    }
    if (c == 's') {
        return nLongs == 0 && !bHalf ? 's' : 0;
    }
    // "%n", "%p" and "*" end here, as does any other letter not handled above.
    return 0;
}

// The arguments pFormat consumes, one letter each (see readConversion); false when one of its
// conversions is not one this code can check.
bool conversionSignature(const char* pFormat, String& sSignature) {
    // Letters are appended in order, so sSignature must come in empty: "%d of %s" gives "is", and
    // "%%" adds nothing. After a false result it may hold the letters found up to that point.
    for (const char* p = pFormat; *p != 0;) {
        if (*p++ != '%') {
            continue;
        }
        char c = readConversion(p);
        if (c == 0) {
            return false;
        }
        if (c != '%') {
            sSignature += c;
        }
    }
    return true;
}

} // namespace

// Compares the argument types and their order, not the spelling: "Level %03d: %s" matches "%i%s",
// since both give "is". A missing or an extra conversion is a mismatch, and so is a null on either
// side.
bool formatMatches(const char* pFormat, const char* pConversions) {
    ORV_TRACE("formatMatches");
    if (pFormat == nullptr || pConversions == nullptr) {
        return false;
    }
    String sText;
    String sExpected;
    return conversionSignature(pFormat, sText) && conversionSignature(pConversions, sExpected) &&
           sText == sExpected.c_str();
}

void loadStringTableText(const char* pText, Hash<String, String>& table) {
    ORV_TRACE("loadStringTableText");
    if (pText == nullptr) {
        return;
    }
    const char* p = pText;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first key. The &&
    // chain stops at the first byte that differs, so a very short text is not read past its
    // terminator.
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF) {
        p += 3;
    }
    // Lives for one call only, so a "." line cannot continue an entry of a table loaded earlier.
    String sPrevKey;
    while (*p != 0) {
        const char* pEnd = p;
        while (*pEnd != 0 && *pEnd != '\r' && *pEnd != '\n') {
            ++pEnd;
        }
        // A CR LF pair ends two lines, the second of them empty, and that one is dropped here.
        // This way all three line-end styles work without a special case.
        if (pEnd > p) {
            loadStringLine(String(p, static_cast<int>(pEnd - p)), table, sPrevKey);
        }
        p = *pEnd != 0 ? pEnd + 1 : pEnd;
    }
}

void loadStringTableXml(const char* pText, Hash<String, String>& table) {
    ORV_TRACE("loadStringTableXml");
    ORV::XMLParser parser;
    parser.setText(pText);
    // Accepted texts are taken in turn as key and value. The flag flips only for text under data,
    // cell and row, so other text in the document does not upset the pairing.
    bool bKeyNext = true;
    String sKey;
    while (parser.next()) {
        if (parser.getNodeType() != ORV::XMLParser::kNodeText) {
            continue;
        }
        List<String>& lTags = parser.getTagStack();
        if (lTags.getLength() < 3 || lTags[0].toLower() != "data" || lTags[1].toLower() != "cell" ||
            lTags[2].toLower() != "row") {
            continue;
        }
        if (bKeyNext) {
            sKey = parser.getValue().toUpper();
        } else {
            // Values get the same escapes as in the text form, but "#" and "." have no special
            // meaning here.
            table.set(sKey, unescapeValue(parser.getValue().trimLeft()));
        }
        bKeyNext = !bKeyNext;
    }
}

// Adds to m_hStrings without clearing it, so several tables can be loaded one over another; where
// a key repeats, the later load wins.
void GameApp::loadStringTable(const char* pResourceName) {
    ORV_TRACE("GameApp::loadStringTable");
    ORV::setTraceArg(pResourceName);
    ORV::SmartPtr<ORV::Resource> pRes = getResource(pResourceName);
    String sName(pResourceName);
    String sText = pRes->toString();
    // The text has been taken out, so the resource is let go before parsing starts.
    pRes = nullptr;
    if (sName.right(4).toLower() == ".xml") {
        loadStringTableXml(sText.c_str(), m_hStrings);
    } else {
        loadStringTableText(sText.c_str(), m_hStrings);
    }
}

// An unknown key comes back as the caller's own pointer, so the key itself shows up as the text. A
// known key gives a pointer into the table's string, which should not be kept across a load that
// may set that key again.
const char* GameApp::getString(const char* pKey) {
    ORV_TRACE("GameApp::getString");
    if (pKey == nullptr) {
        return pKey;
    }
    String sKey = String(pKey).toUpper();
    if (!m_hStrings.hasKey(sKey)) {
        return pKey;
    }
    return m_hStrings.get(sKey).c_str();
}

bool GameApp::hasString(const char* pKey) {
    ORV_TRACE("GameApp::hasString");
    return pKey != nullptr && m_hStrings.hasKey(String(pKey).toUpper());
}

// The names come in upper case, the form in which both loaders store them.
List<String> GameApp::getStringNames() {
    ORV_TRACE("GameApp::getStringNames");
    return m_hStrings.getKeys();
}

void GameApp::dumpStringNames() {
    ORV_TRACE("GameApp::dumpStringNames");
    List<String> lNames = getStringNames();
    log("U: ----- String names -----\n");
    for (int i = 0; i < lNames.getLength(); ++i) {
        log("U: ");
        // The name is passed as an argument and not as the format, so a "%" in it is printed as it
        // stands.
        log("%s", lNames[i].c_str());
        log("\n");
    }
    log("U: ------------------------\n");
}

// pConversions states the types of the arguments that follow, for example formatString("SCORE",
// "%d", nScore) for the text "Score: %d". The text comes from a data file, so it is compared with
// pConversions before the argument list is read. An unknown key or a mismatch returns the key.
String GameApp::formatString(const char* pKey, const char* pConversions, ...) {
    ORV_TRACE("GameApp::formatString");
    ORV::setTraceArg(pKey);
    if (!hasString(pKey)) {
        return String(pKey);
    }
    const char* pFormat = getString(pKey);
    if (!formatMatches(pFormat, pConversions)) {
        log("G: String %s does not take %s\n", pKey, pConversions != nullptr ? pConversions : "");
        return String(pKey);
    }
    va_list args;
    va_start(args, pConversions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format is no literal, so the compiler cannot check it; formatMatches above has done that
    // in its place.
    String sText = String::formatV(pFormat, args);
#pragma GCC diagnostic pop
    va_end(args);
    return sText;
}

// ---- Language packs ----

Hash<String, List<String>> GameApp::scanLanguagePacks(const List<String>& lPrefixes,
                                                      const char* pDefaultLanguage, bool bAllowIncomplete) {
    // Looks at the current folder only. With the prefixes "text" and "voice", "text_french.dat"
    // fills slot 0 of "french", and "voice.dat", having no underscore, fills slot 1 of the default
    // language. Names taken from files are in lower case, while pDefaultLanguage is used as given.
    ORV_TRACE("GameApp::scanLanguagePacks");
    Hash<String, List<String>> hInstalled(97);
    ORV::SmartPtr<ORV::Directory> pFolder = new ORV::Directory(".");
    List<ORV::SmartPtr<ORV::DirEntry>> lEntries = pFolder->getEntries();
    for (int i = 0; i < lEntries.getLength(); ++i) {
        if (lEntries[i]->isFolder()) {
            continue;
        }
        const String& sName = lEntries[i]->getName();
        String sBase = sName.replaceAll(".dat", "").toLower();
        int nUnderscore = sBase.findChar('_');
        String sLanguage = nUnderscore < 0 ? String(pDefaultLanguage) : sBase.startingAt(nUnderscore + 1);
        // The first prefix that fits takes the file, so a prefix that begins with another one must
        // stand before it: "data2" before "data".
        for (int nSlot = 0; nSlot < lPrefixes.getLength(); ++nSlot) {
            String sPrefix = lPrefixes[nSlot].toLower();
            if (sBase.left(sPrefix.length()) != sPrefix.c_str()) {
                continue;
            }
            // A new language starts with one empty name for each prefix. Slots can then be set by
            // index, and an empty name marks a pack that was not found.
            if (!hInstalled.hasKey(sLanguage)) {
                List<String> lEmpty;
                for (int j = 0; j < lPrefixes.getLength(); ++j) {
                    lEmpty.append(String());
                }
                hInstalled.set(sLanguage, lEmpty);
            }
            // Stores the name as the folder gives it, not the lower-case form used for matching.
            hInstalled.get(sLanguage).set(nSlot, sName);
            break;
        }
    }
    if (!bAllowIncomplete) {
        // Walks a separate list of keys, so that removing a language does not disturb the loop.
        List<String> lLanguages = hInstalled.getKeys();
        for (int i = 0; i < lLanguages.getLength(); ++i) {
            if (hInstalled.get(lLanguages[i]).indexOf(String()) >= 0) {
                hInstalled.remove(lLanguages[i]);
            }
        }
    }
    return hInstalled;
}

// The order of lPreferred decides, and names must match the table's keys exactly, case included.
// With no match the first key of the hash is taken, and with an empty table the result is an empty
// string.
String GameApp::pickLanguage(Hash<String, List<String>>& hInstalled, const List<String>& lPreferred) {
    ORV_TRACE("GameApp::pickLanguage");
    for (int i = 0; i < lPreferred.getLength(); ++i) {
        if (hInstalled.hasKey(lPreferred[i])) {
            return lPreferred[i];
        }
    }
    List<String> lLanguages = hInstalled.getKeys();
    return lLanguages.getLength() > 0 ? lLanguages[0] : String();
}

namespace {

// The language picked among the complete ones, with hInstalled filled by the scan.
String pickCompleteLanguage(const List<String>& lPrefixes, const List<String>& lPreferred,
                            const char* pDefaultLanguage, Hash<String, List<String>>& hInstalled) {
    hInstalled = GameApp::scanLanguagePacks(lPrefixes, pDefaultLanguage, false);
    String sLanguage = GameApp::pickLanguage(hInstalled, lPreferred);
    // With no complete language the table is empty, so whatever pickLanguage returned is not in
    // it. Past this test the callers can look the language up without a check.
    if (!hInstalled.hasKey(sLanguage)) {
        ORV_THROW(ORV::FatalErrorException, "No installed languages found");
    }
    return sLanguage;
}

} // namespace

List<String> GameApp::findLanguageFiles(const List<String>& lPrefixes, const List<String>& lPreferred,
                                        const char* pDefaultLanguage) {
    ORV_TRACE("GameApp::findLanguageFiles");
    Hash<String, List<String>> hInstalled(97);
    String sLanguage = pickCompleteLanguage(lPrefixes, lPreferred, pDefaultLanguage, hInstalled);
    // The names stand in the order of lPrefixes, one for each prefix.
    return hInstalled.get(sLanguage);
}

String GameApp::findLanguage(const List<String>& lPrefixes, const List<String>& lPreferred,
                             const char* pDefaultLanguage) {
    ORV_TRACE("GameApp::findLanguage");
    Hash<String, List<String>> hInstalled(97);
    return pickCompleteLanguage(lPrefixes, lPreferred, pDefaultLanguage, hInstalled);
}
