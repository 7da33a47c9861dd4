/*
 * Turns heading text into indices, measures distances, encodes bytes and wraps the shared random
 * generator, settings and font drawing. Both heading parsers use one letter table, whose order
 * must match the Heading values. settingInt and baselineOf go through GameApp::get(), so the
 * application must exist first.
 */
#include "qox/app/helpers.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

static const char* const s_apHeadingLetters[4] = {"n", "e", "s", "w"};

void parseHeadingLetters(const char* pText, bool abFlags[4]) {
    for (int i = 0; i < 4; ++i) {
        abFlags[i] = pText != nullptr && std::strstr(pText, s_apHeadingLetters[i]) != nullptr;
    }
}

int abbrToHeading(const char* pText) {
    for (int i = 0; i < 4; ++i) {
        if (pText != nullptr && std::strcmp(pText, s_apHeadingLetters[i]) == 0) {
            return i;
        }
    }
    ORV_THROW(ORV::BadParmException,
              ORV::String::format("abbrToHeading : bad abbreviation '%s'", pText ? pText : "").c_str());
}

int distance(int nX1, int nY1, int nX2, int nY2) {
    // Squared in 64 bits: a difference of 50000 gives 2500000000, beyond int.
    long long nDx = nX1 - nX2, nDy = nY1 - nY2;
    return static_cast<int>(std::sqrt(static_cast<float>(nDx * nDx + nDy * nDy)));
}

int manhattanDistance(int nX1, int nY1, int nX2, int nY2) {
    return std::abs(nX1 - nX2) + std::abs(nY1 - nY2);
}

ORV::String encodeNibbles(const char* pData, int nLength) {
    if (nLength < 0) {
        nLength = static_cast<int>(std::strlen(pData));
    }
    ORV::String sOut;
    for (int i = 0; i < nLength; ++i) {
        // Unsigned, so the shift stays in 0..15: 0xE9 gives 9 then 14, "JO".
        unsigned char c = static_cast<unsigned char>(pData[i]);
        sOut += static_cast<char>('A' + (c & 0xF));
        sOut += static_cast<char>('A' + (c >> 4));
    }
    return sOut;
}

void setGameSeed(unsigned nSeed) {
    ORV::seedDefaultRandom(nSeed);
}

ORV::Random& gameRandom() {
    return ORV::defaultRandom();
}

int gameRand() {
    // Dropping one bit keeps the result non-negative, so a modulo of it is too.
    return static_cast<int>(gameRandom().nextU32() >> 1);
}

int settingInt(const char* pKey) {
    ORV_TRACE("settingInt");
    long nValue = std::strtol(GameApp::get()->getSetting(pKey), nullptr, 10);
    return nValue > INT_MAX ? INT_MAX : nValue < INT_MIN ? INT_MIN : static_cast<int>(nValue);
}

int baselineOf(Font& font) {
    ORV_TRACE("baselineOf");
    int nHeight = std::max(1, font.getLineHeight());
    ORV::SmartPtr<Image> pProbe =
        GameApp::get()->createImage(std::max(1, font.getTextWidth("H")), nHeight, 1);
    font.drawString(pProbe, 0, 0, "H");
    // Scans upwards: H has no descender, so its lowest inked row ends at the baseline; ink down to
    // row 11 gives 12.
    for (int nY = nHeight - 1; nY >= 0; --nY) {
        for (int nX = 0; nX < pProbe->getWidth(); ++nX) {
            if (pProbe->getPixel(nX, nY).a != 0) {
                return nY + 1;
            }
        }
    }
    // No inked pixel was found: the whole line height stands in.
    return nHeight;
}
