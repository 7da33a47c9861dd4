// Random numbers: a Mersenne Twister generator (MT19937 with the reference initialisation, so a
// given seed yields the reference genrand_int32 sequence) with integer, floating-point and
// yes/no draws, and pickRandom, which draws one element of a list.
//
// A Random owns its state and nothing else; it allocates nothing after construction. A
// generator is used by one thread at a time.
//
// The process has one default generator (defaultRandom) that every draw without a generator of
// its own takes from: pickRandom, the particle emitters, the theme's random sounds and pieces, the
// music playlist. seedDefaultRandom seeds it and the C library's rand with one value, so a
// program or a test that sets one seed replays every random choice.
#pragma once

#include <cstdint>

namespace ORV {

template <class T>
class List;

class Random {
public:
    // Words of generator state.
    static constexpr int kStateSize = 624;

    // Seeded with the current calendar time in seconds: generators made in the same second
    // produce the same sequence.
    Random();
    virtual ~Random() {}

    // Reference init_genrand: the sequence of std::mt19937 seeded with s.
    void seed(unsigned s);
    // Reference init_by_array over length key words (the seeding of Python's random module
    // for integer seeds); a length of 0 or less leaves the init_genrand(19650218) state.
    void seedArray(const unsigned* pKey, int nLength);

    // The next 32-bit output.
    unsigned nextU32();
    // One output divided by 2^32: in [0, 1), never 1.
    double nextDouble();
    // Uniform in [nMin, nMax], both bounds included; nMin when nMax == nMin. Ranges may span
    // the whole int range. For nMax < nMin the result is nMax.
    int nextInt(int nMin, int nMax);
    // nMin + nextDouble() * (nMax - nMin): in [nMin, nMax).
    double nextFloat(double fMin, double fMax);
    // nextDouble() < 0.5.
    bool nextBool();

    bool isSeeded() const { return m_bSeeded; }

    // The mappings the draws use, exposed so their extremes can be checked without hunting
    // for seeds: an output as a fraction in [0, 1), and a fraction onto [nMin, nMax].
    static double toUnit(unsigned nBits) { return static_cast<double>(nBits) / 4294967296.0; }
    static int toRange(double fUnit, int nMin, int nMax) {
        // In double and 64 bits, so that ranges wider than an int cannot overflow; the
        // integer part is taken toward zero.
        double fSpan = static_cast<double>(nMax) - static_cast<double>(nMin) + 1.0;
        long long nValue = static_cast<long long>(nMin) + static_cast<long long>(fUnit * fSpan);
        return nValue > nMax ? nMax : static_cast<int>(nValue);
    }

private:
    // Regenerates all state words (the twist).
    void twist();

    std::uint32_t m_aState[kStateSize]; // the MT19937 state
    int m_nIndex;                       // next state word to temper; kStateSize means twist first
    bool m_bSeeded;                     // set by seeding; every constructed generator is seeded
};

// The process-wide default generator, made and seeded with the calendar time on first use.
// Main thread only.
Random& defaultRandom();
// Seeds the default generator with nSeed and the C library's rand with the same value.
void seedDefaultRandom(unsigned nSeed);

// Draws one element of list with random. An empty list asks the list for index -1, which throws
// the list's index error.
template <class T>
T pickRandom(const List<T>& list, Random& random) {
    return list.get(random.nextInt(0, list.getLength() - 1));
}

// Draws one element of list with the default generator. Main thread only.
template <class T>
T pickRandom(const List<T>& list) {
    return pickRandom(list, defaultRandom());
}

} // namespace ORV
