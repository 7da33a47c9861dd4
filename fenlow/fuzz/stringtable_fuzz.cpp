// Feeds string tables to both readers. The first byte chooses the form (even: text, odd:
// spreadsheet XML); the rest is the table. Exceptions of the foundation library are expected
// (a continuation line before any key); crashes, hangs and leaks are not.
//
// Checked on every table read: keys are stored upper-cased; a text-form key is never empty,
// never ".", and holds no blank, tab or line end; reading the same text again gives the same
// table.
//
// Seeds (corpus/stringtable_fuzz/) are written by make_framework_seeds.py: text tables with
// comments, escapes, continuations and a byte-order mark, and small spreadsheets.
#include "fenlow/app/gameapp.h"
#include "fuzz_support.h"
#include "orv2/error.h"

#include <cstdint>
#include <string>

using ORV::Hash;
using ORV::String;

namespace {

// Reads the text in the chosen form; false when the reader threw.
bool readTable(bool bXml, const std::string& sText, Hash<String, String>& table) {
    try {
        if (bXml) {
            loadStringTableXml(sText.c_str(), table);
        } else {
            loadStringTableText(sText.c_str(), table);
        }
    } catch (const ORV::Exception&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 8192) {
        return 0;
    }
    bool bXml = (pData[0] & 1) != 0;
    std::string sText(reinterpret_cast<const char*>(pData + 1), nSize - 1);

    Hash<String, String> table(97);
    bool bRead = readTable(bXml, sText, table);
    ORV::List<String> lKeys = table.getKeys();
    for (int i = 0; i < lKeys.getLength(); ++i) {
        const String& sKey = lKeys[i];
        qoxfuzz::check(sKey == sKey.toUpper().c_str());
        if (!bXml) {
            qoxfuzz::check(sKey.length() > 0 && sKey != ".");
            qoxfuzz::check(sKey.findFirstOf(" \t\r\n") < 0);
        }
    }

    Hash<String, String> again(97);
    qoxfuzz::check(readTable(bXml, sText, again) == bRead);
    qoxfuzz::check(again.getKeys().getLength() == lKeys.getLength());
    for (int i = 0; i < lKeys.getLength(); ++i) {
        qoxfuzz::check(again.hasKey(lKeys[i]) && again.get(lKeys[i]) == table.get(lKeys[i]).c_str());
    }
    return 0;
}
