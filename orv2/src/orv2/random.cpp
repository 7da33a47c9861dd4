/*
 * Produces pseudo-random numbers from a block of state words that is regenerated in one pass and
 * then handed out a word at a time. Seeding fills the block and puts the index at its end, so the
 * next draw regenerates the words before using one. The integer, fraction and yes/no draws all go
 * through nextU32 and use up one output each, so a replay stays in step while the order of draws
 * is the same.
 */
#include "orv2/random.h"

#include "orv2/error.h"

#include <cstdlib>
#include <ctime>

namespace ORV {

namespace {

constexpr int kShift = 397; // offset of the word mixed in by the twist
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr std::uint32_t kArraySeed = 19650218u;

// Joins the top bit of one word to the low 31 bits of its successor; the bit shifted out decides
// whether kMatrix is mixed in.
inline std::uint32_t mixWords(std::uint32_t nUpper, std::uint32_t nLower, std::uint32_t nFar) {
    std::uint32_t y = (nUpper & kUpperMask) | (nLower & kLowerMask);
    return nFar ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrix : 0u);
}

} // namespace

Random::Random() : m_nIndex(kStateSize), m_bSeeded(false) {
    ORV_TRACE("Random::Random");
    seed(static_cast<unsigned>(static_cast<std::uint32_t>(time(nullptr))));
}

void Random::seed(unsigned s) {
    ORV_TRACE("Random::seed");
    m_aState[0] = static_cast<std::uint32_t>(s);
    for (int i = 1; i < kStateSize; ++i) {
        std::uint32_t nPrev = m_aState[i - 1];
        m_aState[i] = 1812433253u * (nPrev ^ (nPrev >> 30)) + static_cast<std::uint32_t>(i);
    }
    m_nIndex = kStateSize;
    m_bSeeded = true;
}

void Random::seedArray(const unsigned* pKey, int nLength) {
    ORV_TRACE("Random::seedArray");
    ORV_ASSERT(pKey != nullptr || nLength <= 0);
    seed(kArraySeed);
    if (nLength <= 0) {
        return;
    }
    int i = 1;
    int j = 0;
    // Runs long enough to touch the whole state and the whole key: a 2-word key is cycled through
    // 624 steps, 312 per word.
    for (int k = (kStateSize > nLength ? kStateSize : nLength); k > 0; --k) {
        std::uint32_t nPrev = m_aState[i - 1];
        m_aState[i] = (m_aState[i] ^ ((nPrev ^ (nPrev >> 30)) * 1664525u)) +
                      static_cast<std::uint32_t>(pKey[j]) + static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        if (i >= kStateSize) {
            // Word 0 takes the last word's value so that, with i back at 1, m_aState[i - 1] is
            // still the word just mixed.
            m_aState[0] = m_aState[kStateSize - 1];
            i = 1;
        }
        if (j >= nLength) {
            j = 0;
        }
    }
    // i carries on where the first pass stopped; the 623 steps cover words 1 to 623 once each.
    for (int k = kStateSize - 1; k > 0; --k) {
        std::uint32_t nPrev = m_aState[i - 1];
        m_aState[i] = (m_aState[i] ^ ((nPrev ^ (nPrev >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        ++i;
        if (i >= kStateSize) {
            m_aState[0] = m_aState[kStateSize - 1];
            i = 1;
        }
    }
    // A set top bit keeps the state from being all zero, which the twist could never leave.
    m_aState[0] = 0x80000000u;
    m_nIndex = kStateSize;
}

void Random::twist() {
    int k = 0;
    for (; k < kStateSize - kShift; ++k) {
        m_aState[k] = mixWords(m_aState[k], m_aState[k + 1], m_aState[k + kShift]);
    }
    // From k = 227 the far word wraps to index 0, so these steps read words already regenerated in
    // this pass.
    for (; k < kStateSize - 1; ++k) {
        m_aState[k] = mixWords(m_aState[k], m_aState[k + 1], m_aState[k + kShift - kStateSize]);
    }
    m_aState[kStateSize - 1] = mixWords(m_aState[kStateSize - 1], m_aState[0], m_aState[kShift - 1]);
    m_nIndex = 0;
}

unsigned Random::nextU32() {
    ORV_TRACE("Random::nextU32");
    if (m_nIndex >= kStateSize) {
        twist();
    }
    std::uint32_t y = m_aState[m_nIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return static_cast<unsigned>(y);
}

double Random::nextDouble() {
    ORV_TRACE("Random::nextDouble");
    return toUnit(nextU32());
}

int Random::nextInt(int nMin, int nMax) {
    ORV_TRACE("Random::nextInt");
    // For 1 to 6, a fraction of 0.5 gives 1 + 3 = 4.
    return toRange(nextDouble(), nMin, nMax);
}

double Random::nextFloat(double fMin, double fMax) {
    ORV_TRACE("Random::nextFloat");
    return fMin + nextDouble() * (fMax - fMin);
}

bool Random::nextBool() {
    ORV_TRACE("Random::nextBool");
    return nextDouble() < 0.5;
}

Random& defaultRandom() {
    static Random s_random;
    return s_random;
}

void seedDefaultRandom(unsigned nSeed) {
    ORV_TRACE("seedDefaultRandom");
    defaultRandom().seed(nSeed);
    std::srand(nSeed);
}

} // namespace ORV
