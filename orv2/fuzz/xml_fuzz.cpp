// Pulls every node out of arbitrary text: the parser must neither throw nor read past the end.
// Invariants: every node is of a known kind, no name or value is longer than the text, and the
// parser's stack of open tags is the one the nodes describe (an opening tag or processing
// instruction pushes its name, a close pops the same name), and the end of the nodes stays.
#include "orv2/xml.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    const int nTextLength = static_cast<int>(std::strlen(sText.c_str()));
    ORV::XMLParser parser;
    parser.setText(sText.c_str());
    std::vector<std::string> open; // the model's stack, top last
    while (parser.next()) {
        int nType = parser.getNodeType();
        qoxfuzz::check(nType >= ORV::XMLParser::kNodeOpenTag && nType <= ORV::XMLParser::kNodeComment);
        std::string sName = parser.getName().c_str();
        qoxfuzz::check(parser.getName().length() <= nTextLength && parser.getValue().length() <= nTextLength);
        if (nType == ORV::XMLParser::kNodeOpenTag || nType == ORV::XMLParser::kNodePIOpen) {
            open.push_back(sName);
        } else if (nType == ORV::XMLParser::kNodeCloseTag || nType == ORV::XMLParser::kNodePIClose) {
            qoxfuzz::check(!open.empty() && open.back() == sName);
            open.pop_back();
        }
        ORV::List<ORV::String>& lStack = parser.getTagStack();
        qoxfuzz::check(lStack.getLength() == static_cast<int>(open.size()));
        qoxfuzz::check(open.empty() || open.back() == lStack[0].c_str());
    }
    // The end, or an error, stays.
    qoxfuzz::check(!parser.next());
    return 0;
}
