// Pulls every node out of arbitrary text: the parser must neither throw nor read past the end.
#include "orv2/xml.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    ORV::XMLParser parser;
    parser.setText(sText.c_str());
    volatile size_t nTotal = 0;
    while (parser.next()) {
        nTotal = nTotal + static_cast<size_t>(parser.getName().length() + parser.getValue().length());
        nTotal = nTotal + static_cast<size_t>(parser.getTagStack().getLength());
    }
    nTotal = nTotal + static_cast<size_t>(parser.getError().length());
    return 0;
}
