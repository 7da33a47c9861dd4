// Feeds arbitrary bytes to the crash-report byte coding: as text to decodeBytes, which must read
// nothing beyond the text and give three bytes per (started) group of four symbols, and as
// data to encodeBytes, whose text must decode back to the data followed by the zero fill.
// Seeds (corpus/sysutil_fuzz/): printf 'AAAA' > symbols; printf '\x00\x01\xfe\xff' > bytes;
// printf 'a-_Z9*' > mixed; printf '' > empty.
#include "fenlow/platform/sysutil.h"
#include "fuzz_support.h"
#include "orv2/memstream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using qoxfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 4096) {
        return 0;
    }
    // As text: exactly the bytes before the first NUL, in a buffer of their own size.
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    sText.resize(std::strlen(sText.c_str()));
    std::unique_ptr<ORV::MemStream> pDecoded(decodeBytes(sText.c_str()));
    check(pDecoded->size() == static_cast<int>((sText.size() + 3) / 4 * 3));
    // Text made only of alphabet symbols in whole groups encodes back to itself.
    if (sText.size() % 4 == 0 &&
        sText.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
            std::string::npos) {
        ORV::String sAgain =
            encodeBytes(reinterpret_cast<const unsigned char*>(pDecoded->getData()), pDecoded->size());
        check(sText == sAgain.c_str());
    }

    // As data: the encoding has 4 symbols per started group and decodes to data + zero fill.
    int nBytes = static_cast<int>(nSize);
    ORV::String sEncoded = encodeBytes(pData, nBytes);
    check(sEncoded.length() == (nBytes + 2) / 3 * 4);
    std::unique_ptr<ORV::MemStream> pBack(decodeBytes(sEncoded.c_str()));
    check(pBack->size() == (nBytes + 2) / 3 * 3);
    check(nBytes == 0 || std::memcmp(pBack->getData(), pData, nSize) == 0);
    for (int i = nBytes; i < pBack->size(); ++i) {
        check(pBack->getData()[i] == 0);
    }
    return 0;
}
