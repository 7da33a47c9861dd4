// Feeds arbitrary text to the customer-table reader as one "chars_<scene>_<i>" table: every type
// line it hands on has at least two tokens, none of them empty or holding a blank, a tab, a line
// end or a comment mark; a line with one token fails as the list's bounds check. The weights are
// then normalised as the spawner does; exceptions other than the reader's are faults.
//
// Seeds (corpus/chars_fuzz/): the four workplace tables and small variants, written by
// make_chars_seeds.py.
#include "fuzz_support.h"
#include "orv2/error.h"
#include "qox/sim/spawnmanager.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    sText = sText.c_str(); // the resource text ends at its first NUL
    std::vector<float> vWeights;
    try {
        SpawnManager::parseTable(sText.c_str(), [&](const ORV::List<ORV::String>& lTokens) {
            qoxfuzz::check(lTokens.getLength() >= 2);
            for (auto* pNode = lTokens.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
                const ORV::String& sToken = pNode->value;
                qoxfuzz::check(sToken.length() > 0);
                qoxfuzz::check(std::strpbrk(sToken.c_str(), " \t\r\n#") == nullptr);
            }
            vWeights.push_back(ORV::toFloat(lTokens.get(1).c_str()));
        });
    } catch (const ORV::FatalErrorException& e) {
        qoxfuzz::check(std::strstr(e.getMessage(), "List index out of range : 1 (have 1)") != nullptr);
        return 0;
    }
    float fTotal = 0.0f;
    for (float f : vWeights) {
        fTotal += f;
    }
    if (std::isfinite(fTotal) && fTotal > 0.0f) {
        float fSum = 0.0f;
        bool bFinite = true;
        for (float f : vWeights) {
            bFinite = bFinite && std::isfinite(f) && f >= 0.0f;
            fSum += f / fTotal;
        }
        qoxfuzz::check(!bFinite || std::fabs(fSum - 1.0f) < 1e-3f);
    }
    return 0;
}
